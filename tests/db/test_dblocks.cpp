#include "dbfixture.h"
#include "data/dbtraffic.h"

#include <QProcess>

using namespace plat;

namespace {
class OtherProcess {
public:
    OtherProcess(const QString& folder, const QString& code, const char* mode, const QStringList& more = {})
    {
        p.setProgram(QStringLiteral(DB_LOCK_HELPER));
        p.setArguments(QStringList{folder, QStringLiteral("PESSOA.db"), code, QString::fromUtf8(mode)} + more);
        p.start();
    }
    ~OtherProcess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.closeWriteChannel();
            if (!p.waitForFinished(5000)) p.kill();
            p.waitForFinished(5000);
        }
    }
    QString line(int waitMs = 10000)
    {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(waitMs)) return QStringLiteral("timeout; stderr: ") + p.readAllStandardError();
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    void say(const char* s) { p.write(s); p.write("\n"); p.waitForBytesWritten(); }
    QProcess p;
};
}

// Two helpers told to go at once.
static bool startTogether(OtherProcess& a, OtherProcess& b)
{
    if (!a.p.waitForStarted(10000) || !b.p.waitForStarted(10000)) return false;
    a.say("go");
    b.say("go");
    return true;
}

class DbLockTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Database(folder).createTable(pessoaDef());
        addRows({"000001", "000002"});
    }
    // A checked cursor `t` whose range follows the lock of the owner row 000009, taken here by
    // `dono` (both opened here, inside the caller's batch).
    void lockOwnerFollowed(Table& t, Table& dono, const FieldValues& de, const FieldValues& ate)
    {
        t.setCheckedEdits(true);
        t.open();
        dono.open();
        t.setRangeAfterNextLock(de, ate);
        ASSERT_TRUE(dono.findKey({{"CODIGO", "000009"}}));
        dono.edit();
    }
    void addRows(std::initializer_list<const char*> codes)
    {
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        for (const char* c : codes) {
            t.append();
            t.fieldByName("CODIGO").setAsString(QString::fromUtf8(c));
            t.fieldByName("NOME").setAsString(QStringLiteral("A"));
            t.post();
        }
    }
};

TEST_F(DbLockTest, ARecordHeldByAnotherProcessConflictsUntilItPosts)
{
    OtherProcess other(folder, QStringLiteral("000001"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA.db"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_THROW(t.edit(), LockConflict);
    EXPECT_EQ(t.state(), DataSetState::Browse);
    // Other rows stay free.
    t.next();
    EXPECT_NO_THROW(t.edit());
    t.cancel();

    other.say("post");
    ASSERT_EQ(other.line(), QStringLiteral("POSTED"));
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));   // read afresh under the lock
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();
}

TEST_F(DbLockTest, AnEditInsideABatchSeesWhatAnotherProcessStoredBeforeTheBatch)
{
    OtherProcess other(folder, QStringLiteral("000001"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA.db"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));   // read before the other process stores "B"
    other.say("post");
    ASSERT_EQ(other.line(), QStringLiteral("POSTED"));
    WriteBatch lote(folder);
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));
    t.cancel();
    // A row read inside the batch is taken as read.
    t.next();
    t.edit();
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();
    lote.commit();
}

// A cursor that checks its record locks inside a batch: a record another process holds still
// refuses the edit, and while its own edit lasts the process's other cursors meet the record
// as locked.
TEST_F(DbLockTest, CheckedEditsInABatchMeetHeldRecordsAndHoldTheirOwn)
{
    OtherProcess other(folder, QStringLiteral("000001"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA.db"));
    t.setCheckedEdits(true);
    t.open();
    Table u(folder, QStringLiteral("PESSOA.db"));
    u.open();
    {
        WriteBatch lote(folder);
        t.first();
        EXPECT_THROW(t.edit(), LockConflict);
        t.next();
        t.edit();
        ASSERT_TRUE(u.findKey({{"CODIGO", "000002"}}));
        EXPECT_THROW(u.edit(), LockConflict);
        EXPECT_THROW(u.deleteRecord(), LockConflict);
        t.fieldByName("NOME").setAsString(QStringLiteral("C"));
        t.post();
        u.edit();
        u.cancel();
        lote.commit();
    }
    other.say("post");
    ASSERT_EQ(other.line(), QStringLiteral("POSTED"));
    // Nobody else holds a row now.
    WriteBatch lote(folder);
    t.first();
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));
    ASSERT_TRUE(u.findKey({{"CODIGO", "000001"}}));
    EXPECT_THROW(u.edit(), LockConflict);
    t.cancel();
    u.edit();
    u.cancel();
    lote.commit();
}

// On a server a walk with checked edits inside a batch takes the locks of the rest of its range
// at its first edit and reads those rows again under them: each row it edits is as stored
// before that edit, a row held elsewhere still refuses its edit, and a row it passes is free
// for the other workstations again while the batch goes on.
TEST_F(DbLockTest, ServerOnly_ACheckedWalkInAServerBatchEditsRowsAsStoredAndFreesThoseItPasses)
{
    if (!onServer()) GTEST_SKIP() << "a batch that lets other workstations write";
    addRows({"000003", "000004"});
    OtherProcess holds2(folder, QStringLiteral("000002"), "hold");
    ASSERT_EQ(holds2.line(), QStringLiteral("LOCKED"));
    OtherProcess holds4(folder, QStringLiteral("000004"), "hold");
    ASSERT_EQ(holds4.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA.db"));
    t.setCheckedEdits(true);
    t.open();
    WriteBatch lote(folder);
    t.setRange({{"CODIGO", "000001"}}, {{"CODIGO", "000004"}});
    holds2.say("post");                          // stored after the walk read its rows
    ASSERT_EQ(holds2.line(), QStringLiteral("POSTED"));
    t.edit();
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();
    t.next();
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));
    t.cancel();
    t.next();                                    // 000003, left alone
    t.next();
    EXPECT_EQ(t.recordCount(), 4);
    OtherProcess takes3(folder, QStringLiteral("000003"), "hold");
    EXPECT_EQ(takes3.line(), QStringLiteral("LOCKED"));
    EXPECT_THROW(t.edit(), LockConflict);        // 000004
    lote.commit();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("C"));
}

// A checked walk whose range follows another record's lock (a calculation's walk of an
// employee's events under her record's lock): its rows are locked in that lock's round trip,
// so that no other workstation takes one meanwhile and the walk's edits need no round trip.
TEST_F(DbLockTest, ServerOnly_ACheckedRangeThatFollowsALockHoldsItsRowsFromThatRoundTrip)
{
    if (!onServer()) GTEST_SKIP() << "a batch that lets other workstations write";
    addRows({"000003", "000004", "000009"});
    OtherProcess holds4(folder, QStringLiteral("000004"), "hold");
    ASSERT_EQ(holds4.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA.db")), dono(folder, QStringLiteral("PESSOA.db"));
    WriteBatch lote(folder);
    const FieldValues de = {{"CODIGO", "000001"}}, ate = {{"CODIGO", "000004"}};
    ASSERT_NO_FATAL_FAILURE(lockOwnerFollowed(t, dono, de, ate));
    OtherProcess takes3(folder, QStringLiteral("000003"), "hold");
    EXPECT_TRUE(takes3.line().startsWith(QStringLiteral("ERROR")));
    // The rows and their locks came with the owner's lock: the walk's edits wait for nothing.
    const auto idas = [] { return serverTraffic().roundTrips.load(); };
    long long antes = idas();
    t.setRange(de, ate);
    t.edit();
    EXPECT_EQ(idas() - antes, 0);
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();
    antes = idas();
    t.next();
    t.edit();
    t.cancel();
    t.next();                                    // 000003, left alone
    t.next();
    EXPECT_EQ(idas() - antes, 0);
    EXPECT_THROW(t.edit(), LockConflict);        // 000004
    dono.cancel();
    lote.commit();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("C"));
    OtherProcess takes1(folder, QStringLiteral("000001"), "hold");
    EXPECT_EQ(takes1.line(), QStringLiteral("LOCKED"));   // the batch's end let go of the walk's rows
}

// A write between the lock and the range's read: the rows are read again, and the locks taken
// with the lock go back, so that another workstation may take a row the walk never edits.
TEST_F(DbLockTest, ServerOnly_ARangeReadAgainAfterAWriteGivesBackTheLocksTakenForIt)
{
    if (!onServer()) GTEST_SKIP() << "a batch that lets other workstations write";
    addRows({"000003", "000009"});
    Table t(folder, QStringLiteral("PESSOA.db")), dono(folder, QStringLiteral("PESSOA.db"));
    WriteBatch lote(folder);
    const FieldValues de = {{"CODIGO", "000001"}}, ate = {{"CODIGO", "000003"}};
    ASSERT_NO_FATAL_FAILURE(lockOwnerFollowed(t, dono, de, ate));
    dono.fieldByName("NOME").setAsString(QStringLiteral("D"));
    dono.post();
    t.setRange(de, ate);
    EXPECT_EQ(t.recordCount(), 3);
    OtherProcess takes3(folder, QStringLiteral("000003"), "hold");
    EXPECT_EQ(takes3.line(), QStringLiteral("LOCKED"));
    t.edit();                                    // 000001: locked now, with the rows after it but 000003
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();
    t.next();
    t.next();
    EXPECT_THROW(t.edit(), LockConflict);        // 000003
    lote.commit();
}

TEST_F(DbLockTest, LocksOfAKilledProcessAreReclaimed)
{
    OtherProcess other(folder, QStringLiteral("000002"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000002"}}));
    EXPECT_THROW(t.edit(), LockConflict);
    other.p.kill();
    ASSERT_TRUE(other.p.waitForFinished(5000));
    // A server ends the dead workstation's session, and its locks, moments later.
    EXPECT_TRUE(editWithin(t, 1000));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("A"));   // the killed edit stored nothing
    t.post();
}

TEST_F(DbLockTest, ExclusiveOpenElsewhereFailsTheOpen)
{
    {
        OtherProcess other(folder, QStringLiteral("-"), "exclusive");
        ASSERT_EQ(other.line(), QStringLiteral("OPEN"));
        Table t(folder, QStringLiteral("PESSOA"));
        EXPECT_THROW(t.open(), TableInUse);
        EXPECT_FALSE(t.active());
    }
    Table t(folder, QStringLiteral("PESSOA"));
    EXPECT_NO_THROW(t.open());
    Table ex(folder, QStringLiteral("PESSOA"));
    ex.setExclusive(true);
    EXPECT_THROW(ex.open(), TableInUse);   // in use by t
}

TEST_F(DbLockTest, TwoCursorsOfOneProcessLockEachOtherAndCloseReleases)
{
    Table a(folder, QStringLiteral("PESSOA"));
    Table b(folder, QStringLiteral("PESSOA"));
    a.open();
    b.open();
    a.edit();
    EXPECT_THROW(b.edit(), LockConflict);
    EXPECT_THROW(b.deleteRecord(), LockConflict);
    a.cancel();
    b.edit();
    b.cancel();
    a.edit();
    a.close();                   // closing releases the lock
    EXPECT_NO_THROW(b.edit());
    b.post();
}

TEST_F(DbLockTest, APostedRowOutlivesTheKilledProcessThatPostedIt)
{
    OtherProcess other(folder, QStringLiteral("000009"), "insert");
    ASSERT_EQ(other.line(), QStringLiteral("POSTED"));
    other.p.kill();
    ASSERT_TRUE(other.p.waitForFinished(5000));
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_TRUE(t.findKey({{"CODIGO", "000009"}}));
    EXPECT_EQ(t.recordCount(), 3);
}

// Two workstations appending at full speed: each waits its turn for the database, so no Post
// of either fails while the other one keeps writing.
TEST_F(DbLockTest, TwoProcessesAppendingAtOnceBothFinishWithoutAFailedPost)
{
    const int rows = 8000;
    OtherProcess a(folder, QStringLiteral("A"), "append", {QString::number(rows)});
    OtherProcess b(folder, QStringLiteral("B"), "append", {QString::number(rows)});
    ASSERT_TRUE(startTogether(a, b));
    const std::string expected = "POSTED " + std::to_string(rows);
    EXPECT_EQ(a.line(60000).toStdString(), expected);
    EXPECT_EQ(b.line(60000).toStdString(), expected);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2 + 2 * rows);
}

// Two workstations adding to one row: each Edit reads the row afresh under its lock, so no
// update is lost.
TEST_F(DbLockTest, TwoProcessesIncrementingOneRowLoseNoUpdate)
{
    {
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
        t.edit();
        t.fieldByName("NOME").setAsInteger(0);
        t.post();
    }
    const int each = 4000;
    OtherProcess a(folder, QStringLiteral("000001"), "increment", {QString::number(each)});
    OtherProcess b(folder, QStringLiteral("000001"), "increment", {QString::number(each)});
    ASSERT_TRUE(startTogether(a, b));
    const std::string done = "DONE " + std::to_string(each);
    EXPECT_EQ(a.line(120000).toStdString(), done);
    EXPECT_EQ(b.line(120000).toStdString(), done);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_EQ(t.fieldByName("NOME").asInteger(), 2 * each);
}

// Rows read ahead by a walk, then posted by another workstation: the walk's edit of each starts
// from what is stored, before and after the walk's own posts.
TEST_F(DbLockTest, AnEditOfARowReadAheadStartsFromWhatAnotherProcessPostedSince)
{
    addRows({"000003"});
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();                                      // reads all three rows
    OtherProcess other(folder, QStringLiteral("000002"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    t.edit();
    t.fieldByName("NOME").setAsString(QStringLiteral("X"));
    t.post();
    t.next();
    EXPECT_THROW(t.edit(), LockConflict);
    other.say("post");
    ASSERT_EQ(other.line(), QStringLiteral("POSTED"));
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));
    t.cancel();

    t.first();                                     // reads all three rows again
    OtherProcess third(folder, QStringLiteral("000003"), "hold");
    ASSERT_EQ(third.line(), QStringLiteral("LOCKED"));
    third.say("post");
    ASSERT_EQ(third.line(), QStringLiteral("POSTED"));
    t.next();
    t.next();
    t.edit();
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("B"));
    t.cancel();
}

// Two workstations walking the same rows, each adding to every row it passes: the rows each
// walk read ahead go stale under the other's posts, and no update is lost.
TEST_F(DbLockTest, TwoProcessesWalkingAndIncrementingTheSameRowsLoseNoUpdate)
{
    const int rows = 100, passes = 40;
    {
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName("NOME").setAsInteger(0);
            t.post();
        }
        for (int i = 3; i <= rows; ++i) {
            t.append();
            t.fieldByName("CODIGO").setAsString(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            t.fieldByName("NOME").setAsInteger(0);
            t.post();
        }
    }
    OtherProcess a(folder, QStringLiteral("-"), "walk", {QString::number(passes)});
    OtherProcess b(folder, QStringLiteral("-"), "walk", {QString::number(passes)});
    ASSERT_TRUE(startTogether(a, b));
    const std::string done = "DONE " + std::to_string(passes);
    EXPECT_EQ(a.line(120000).toStdString(), done);
    EXPECT_EQ(b.line(120000).toStdString(), done);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    int seen = 0;
    for (t.first(); !t.eof(); t.next(), ++seen)
        EXPECT_EQ(t.fieldByName("NOME").asInteger(), 2 * passes) << t.fieldByName("CODIGO").asString().toStdString();
    EXPECT_EQ(seen, rows);
}

// Two workstations appending the same keys at once: each key is stored once, and the other
// workstation is told that it was taken.
TEST_F(DbLockTest, TheSameKeysFromTwoProcessesAreStoredOnceAndRefusedOnce)
{
    const int rows = 2000;
    OtherProcess a(folder, QStringLiteral("K"), "claim", {QString::number(rows)});
    OtherProcess b(folder, QStringLiteral("K"), "claim", {QString::number(rows)});
    ASSERT_TRUE(startTogether(a, b));
    const QStringList ra = a.line(120000).split(u' '), rb = b.line(120000).split(u' ');
    ASSERT_EQ(ra.size(), 4) << ra.join(u' ').toStdString();
    ASSERT_EQ(rb.size(), 4) << rb.join(u' ').toStdString();
    EXPECT_EQ(ra[1].toInt() + ra[3].toInt(), rows);
    EXPECT_EQ(rb[1].toInt() + rb[3].toInt(), rows);
    EXPECT_EQ(ra[1].toInt() + rb[1].toInt(), rows);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2 + rows);
}

// An open edit of an employee's events row holds her events key shared: a cursor that asks
// for it exclusively with its record (a calculation's employee, inside its batch) is refused
// until the edit posts; other employees' keys, "1" apart from "000001" too, are free.
TEST_F(DbLockTest, AnOpenEditOfAnEventsRowHoldsItsEmployeesEventsKey)
{
    Database(folder).createTable(ocorrencDef());
    Table ev(folder, QStringLiteral("OCORRENC.db"));
    ev.open();
    for (const char* item : {"601", "602"}) {
        ev.append();
        for (const auto& [campo, valor] : {std::pair{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", item}, {"CODFUN", "000001"}})
            ev.fieldByName(QString::fromLatin1(campo)).setAsString(QString::fromLatin1(valor));
        ev.post();
    }
    const auto linha = [&](Table& t, const char* item) {
        t.open();
        return t.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", item}, {"CODFUN", "000001"}});
    };
    Table escrivao(folder, QStringLiteral("OCORRENC.db")), outro(folder, QStringLiteral("OCORRENC.db"));
    ASSERT_TRUE(linha(escrivao, "601"));
    escrivao.edit();
    ASSERT_TRUE(linha(outro, "602"));
    EXPECT_NO_THROW(outro.edit());                 // shared: another row of hers is edited too
    outro.cancel();
    Table dono(folder, QStringLiteral("PESSOA.db"));
    dono.open();
    ASSERT_TRUE(dono.findKey({{"CODIGO", "000001"}}));
    const struct {
        const char* codfun;
        bool recusa;
    } casos[] = {{"000001", true}, {"000002", false}, {"1", false}};
    for (const auto& c : casos) {
        WriteBatch lote(folder);
        dono.lockEventsWithNextEdit(QString::fromLatin1(c.codfun), true);
        if (c.recusa) {
            EXPECT_THROW(dono.edit(), LockConflict) << c.codfun;
        } else {
            EXPECT_NO_THROW(dono.edit()) << c.codfun;
            dono.cancel();
        }
        lote.commit();
    }
    // A hold beside a record (an event's save, an undo) is shared as well.
    dono.lockEventsWithNextEdit(QStringLiteral("000001"), false);
    EXPECT_NO_THROW(dono.edit());
    dono.cancel();
    escrivao.fieldByName("REFER").setAsFloat(20);
    escrivao.post();
    {
        WriteBatch lote(folder);
        dono.lockEventsWithNextEdit(QStringLiteral("000001"), true);
        EXPECT_NO_THROW(dono.edit());
        dono.cancel();
        lote.commit();
    }
    // Taken outside a batch and given up before any began, the key is let go with the record.
    if (onServer()) {
        const auto travas = [] { return testserver::Database::current()->advisoryLocks(); };
        const int antes = travas();
        dono.lockEventsWithNextEdit(QStringLiteral("000002"), true);
        dono.edit();
        EXPECT_EQ(travas(), antes + 2);   // her record's and her events key
        dono.cancel();
        EXPECT_EQ(travas(), antes);
    }
}

// A stretch of a walk inside a server's batch: the record and events keys of its rows, but one
// another workstation holds, taken to the batch's end (an undone savepoint keeps them), with
// their rows and events read in the same round trip and handed out with no statement; a write
// of a row of the stretch has that employee's rows read again. SQLite: nothing done.
TEST_F(DbLockTest, AStretchOfAWalkHoldsItsKeysToTheBatchsEndAndHandsOutItsRows)
{
    addRows({"000003", "000004"});
    Database(folder).createTable(ocorrencDef());
    const FieldValues periodo = {{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}};
    const auto doFuncionario = [&](const char* codfun) {
        FieldValues k = periodo;
        k.emplace_back(QStringLiteral("CODFUN"), QString::fromLatin1(codfun));
        return k;
    };
    {
        Table ev(folder, QStringLiteral("OCORRENC.db"));
        ev.open();
        // 000001 two events, 000002 one, 000004 none; one of another month.
        for (const auto& [mes, item, codfun] : {std::tuple{"03", "601", "000001"}, {"03", "602", "000001"}, {"03", "601", "000002"},
                                                {"02", "601", "000004"}, {"03", "601", "000003"}}) {
            ev.append();
            for (const auto& [campo, valor] : {std::pair{"OCORRANO", "2026"}, {"OCORRMES", mes}, {"TIPOFOLHA", "F"}, {"HCODIGO", item}, {"CODFUN", codfun}})
                ev.fieldByName(QString::fromLatin1(campo)).setAsString(QString::fromLatin1(valor));
            ev.fieldByName("VALOR").setAsFloat(10);
            ev.post();
        }
    }
    OtherProcess other(folder, QStringLiteral("000003"), "hold");
    ASSERT_EQ(other.line(), QStringLiteral("LOCKED"));
    const auto refusedElsewhere = [&](const char* code) {
        OtherProcess p(folder, QString::fromLatin1(code), "hold");
        return p.line().startsWith(QLatin1String("ERROR"));
    };
    Table walk(folder, QStringLiteral("PESSOA")), ev(folder, QStringLiteral("OCORRENC.db")), escrita(folder, QStringLiteral("OCORRENC.db"));
    walk.open();
    ev.setIndexName(QStringLiteral("id_ocor_func"));
    ev.open();
    escrita.open();
    WriteBatch b(folder);
    walk.first();
    EXPECT_TRUE(walk.lockStretch({0, 1}, 1, {{&ev, periodo}}).isEmpty());   // NOME: not the walk's order
    const QStringList tomados = walk.lockStretch({0, 1, 2, 3}, 0, {{&ev, periodo}});
    if (!onServer()) {
        EXPECT_TRUE(tomados.isEmpty());
        return;
    }
    EXPECT_EQ(tomados, (QStringList{"000001", "000002", "000004"}));
    Query sp(folder);
    sp.setSql(QStringLiteral("SAVEPOINT pm_teste"));
    sp.execSQL();
    sp.setSql(QStringLiteral("ROLLBACK TO pm_teste"));
    sp.execSQL();
    EXPECT_TRUE(refusedElsewhere("000002"));
    EXPECT_TRUE(refusedElsewhere("000004"));
    const auto statements = [] { return serverTraffic().statements.load(); };
    const auto itens = [&](const char* codfun) {
        QStringList out;
        ev.setRange(doFuncionario(codfun), doFuncionario(codfun));
        for (; !ev.eof(); ev.next()) out << ev.fieldByName("HCODIGO").asString() + u'=' + ev.fieldByName("VALOR").asString();
        return out;
    };
    // The savepoint's undo moved what names no row: the stretch's rows are read again, its keys stay.
    const QStringList feitos = walk.lockStretch({0, 1, 3}, 0, {{&ev, periodo}});
    EXPECT_EQ(feitos, (QStringList{"000001", "000002", "000004"}));
    const long long antes = statements();
    EXPECT_EQ(itens("000001"), (QStringList{"601=10", "602=10"}));
    EXPECT_EQ(itens("000004"), QStringList());
    walk.edit();
    EXPECT_EQ(statements(), antes);
    walk.fieldByName("NOME").setAsString(QStringLiteral("C"));
    walk.post();
    // Another cursor of this process writes 000002's event: her rows are read again.
    ASSERT_TRUE(escrita.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "601"}, {"CODFUN", "000002"}}));
    escrita.edit();
    escrita.fieldByName("VALOR").setAsFloat(25);
    escrita.post();
    EXPECT_EQ(itens("000002"), QStringList{"601=25"});
    walk.next();
    walk.edit();
    walk.cancel();
    b.commit();
    EXPECT_FALSE(refusedElsewhere("000002"));
    ASSERT_TRUE(walk.findKey({{"CODIGO", "000001"}}));
    EXPECT_EQ(walk.fieldByName("NOME").asString(), QStringLiteral("C"));
    // Sent, then 000001's event written here before it is taken: her rows are read again when
    // asked for, the others' handed out as the server read them.
    WriteBatch b2(folder);
    walk.first();
    ASSERT_TRUE(walk.sendStretch({0, 1, 3}, 0, {{&ev, periodo}}));
    ASSERT_TRUE(escrita.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "602"}, {"CODFUN", "000001"}}));
    escrita.edit();
    escrita.fieldByName("VALOR").setAsFloat(30);
    escrita.post();
    EXPECT_EQ(walk.takeStretch(), (QStringList{"000001", "000002", "000004"}));
    const long long depois = statements();
    EXPECT_EQ(itens("000002"), QStringList{"601=25"});
    EXPECT_EQ(statements(), depois);
    EXPECT_EQ(itens("000001"), (QStringList{"601=10", "602=30"}));
    // One of its tables closed before it is taken: it goes with it.
    walk.first();
    ASSERT_TRUE(walk.sendStretch({0, 1}, 0, {{&ev, periodo}}));
    ev.close();
    EXPECT_TRUE(walk.takeStretch().isEmpty());
    b2.commit();
}
