#include "dbfixture.h"
#include "data/dbtraffic.h"
#include "support/rele.h"
#include "data/dbtraffic.h"

#include <QProcess>
#include <functional>
#include <map>
#include <optional>
#include <csignal>

using namespace plat;

namespace {
void addPessoa(Table& t, const char* code, const char* nome = "A")
{
    t.append();
    t.fieldByName("CODIGO").setAsString(QString::fromUtf8(code));
    t.fieldByName("NOME").setAsString(QString::fromUtf8(nome));
    t.post();
}

int rows(const QString& folder, const char* table)
{
    Table t(folder, QString::fromUtf8(table));
    t.open();
    return t.recordCount();
}

// Appends a row whose key is taken: SQLite refuses it at once, a server batch only later.
bool refusedAtOnce(BulkAppend& in, const std::vector<QVariant>& row)
{
    try {
        in.append(row);
    } catch (const KeyViolation&) {
        return true;
    }
    return false;
}

// What a doomed batch's commit reports; a commit that goes through fails the test.
QString commitFailure(WriteBatch& b)
{
    try {
        b.commit();
    } catch (const DbError& e) {
        return e.text();
    }
    ADD_FAILURE() << "a doomed batch committed";
    return QString();
}
}

class DbBatchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Database db(folder);
        db.createTable(pessoaDef());
        db.createTable(ocorrencDef());
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        addPessoa(t, "000001");
        addPessoa(t, "000002");
    }
    // Writes on both tables: one insert, one edit, one insert into OCORRENC.
    void writeBoth()
    {
        Table p(folder, QStringLiteral("PESSOA"));
        p.open();
        addPessoa(p, "000003");
        ASSERT_TRUE(p.findKey({{"CODIGO", "000001"}}));
        p.edit();
        p.fieldByName("NOME").setAsString(QStringLiteral("B"));
        p.post();
        Table o(folder, QStringLiteral("OCORRENC"));
        o.open();
        addOcorr(o, "2026", "11", "M", "001", "000001", 10);
    }
    // Every session of this program on the test database ended by the server, as a restart or
    // a dropped network would.
    static void endOurSessions(testserver::Database& server)
    {
        server.exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                   " WHERE datname = current_database() AND application_name LIKE 'test_db %'"));
    }
    // Six rows of one employee in OCORRENC: HCODIGO "001" to "006", VALOR 1 to 6.
    void seisOcorrencias()
    {
        Table o(folder, QStringLiteral("OCORRENC"));
        o.open();
        for (int i = 1; i <= 6; ++i) addOcorr(o, "2026", "11", "M", QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')), "000001", i);
    }
    // Their VALOR in HCODIGO order, -1 for a row that is gone.
    QList<double> valores()
    {
        Table o(folder, QStringLiteral("OCORRENC"));
        o.open();
        QList<double> out;
        for (int i = 1; i <= 6; ++i)
            out << (o.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "11"}, {"TIPOFOLHA", "M"},
                               {"HCODIGO", QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'))}, {"CODFUN", "000001"}})
                        ? o.fieldByName("VALOR").asFloat() : -1);
        return out;
    }
    // A walk of the employee's rows (checked edits: it holds them all from its first edit, with
    // no round trip for the others) that runs `cadaLinha` at each (HCODIGO 1 to 6).
    void andando(const std::function<void(Table&, int)>& cadaLinha)
    {
        Table o(folder, QStringLiteral("OCORRENC"));
        o.setIndexName(QStringLiteral("id_ocor_func"));
        o.setCheckedEdits(true);
        o.open();
        o.setRange({{"OCORRANO", "2026"}, {"OCORRMES", "11"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000001"}},
                   {{"OCORRANO", "2026"}, {"OCORRMES", "11"}, {"TIPOFOLHA", "M"}, {"CODFUN", "000001"}});
        for (o.first(); !o.eof(); o.next()) cadaLinha(o, o.fieldByName("HCODIGO").asString().toInt());
    }
    // Such a walk that sets VALOR of each row to what `novo` says for it; `antes` runs before
    // each edit.
    void editaAndando(const std::function<double(int)>& novo, const std::function<void(int)>& antes = {})
    {
        andando([&](Table& o, int h) {
            if (antes) antes(h);
            o.edit();
            o.fieldByName("VALOR").setAsFloat(novo(h));
            o.post();
        });
    }
    // On the server: a trigger refuses an update of the table's rows where `when` holds, with
    // `message`. The folder's schema.
    QString refusesUpdate(const char* table, const char* when, const char* message)
    {
        Query sql(folder);
        sql.setSql(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                  " IF %1 THEN RAISE EXCEPTION '%2'; END IF; RETURN NEW; END $$")
                       .arg(QString::fromUtf8(when), QString::fromUtf8(message)));
        sql.execSQL();
        sql.setSql(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION recusa()").arg(QString::fromUtf8(table)));
        sql.execSQL();
        return serverSchema(folder);
    }
    QString nome(const char* code)
    {
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        return t.findKey({{"CODIGO", QString::fromUtf8(code)}}) ? t.fieldByName("NOME").asString() : QStringLiteral("-");
    }
};

// Inside a batch no other process commits: what keeps a cursor's rows read ahead current is
// the process's own writes, those of its table by cursors and bulk appends and any by SQL.
TEST_F(DbBatchTest, RowsReadAheadFollowTheBatchsOwnWritesOfTheirTable)
{
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    for (const char* c : {"000003", "000004", "000005"}) addPessoa(p, c);
    WriteBatch lote(folder);
    Table a(folder, QStringLiteral("PESSOA"));
    a.open();                                    // reads the rows ahead
    Table o(folder, QStringLiteral("OCORRENC"));
    o.open();
    addOcorr(o, "2026", "11", "M", "001", "000001", 10);
    BulkAppend(folder, QStringLiteral("OCORRENC")).append({"2026", "11", "M", "002", "000001"});
    ASSERT_TRUE(p.findKey({{"CODIGO", "000002"}}));
    p.edit();
    p.fieldByName("NOME").setAsString(QStringLiteral("B"));
    p.post();
    a.next();
    EXPECT_EQ(a.fieldByName("NOME").asString(), QStringLiteral("B"));

    // A savepoint and its release change no row; a rollback to it does.
    Query marca(folder), desfaz(folder);
    marca.setSql(QStringLiteral("SAVEPOINT sp"));
    desfaz.setSql(QStringLiteral("ROLLBACK TO sp; RELEASE sp"));
    marca.execSQL();
    ASSERT_TRUE(p.findKey({{"CODIGO", "000004"}}));
    p.edit();
    p.fieldByName("NOME").setAsString(QStringLiteral("C"));
    p.post();
    a.next();                                    // 000003, reading 000004 as changed
    desfaz.execSQL();
    a.next();
    EXPECT_EQ(a.fieldByName("NOME").asString(), QStringLiteral("A"));
    // A walk read to its end in one go meets a row appended after its last one.
    Table z(folder, QStringLiteral("PESSOA"));
    z.open();
    BulkAppend(folder, QStringLiteral("PESSOA")).append({"000006", "D"});
    QStringList codigos;
    for (; !z.eof(); z.next()) codigos << z.fieldByName("CODIGO").asString();
    EXPECT_EQ(codigos, (QStringList{"000001", "000002", "000003", "000004", "000005", "000006"}));
    lote.commit();
}

// A cursor's rows read inside a batch hold past its commit and go with its rollback, the
// batch's own rows among them.
TEST_F(DbBatchTest, RowsReadInABatchHoldPastItsCommitAndGoWithItsRollback)
{
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    const auto codigos = [](Table& t) {
        QStringList r;
        for (; !t.eof(); t.next()) r << t.fieldByName("CODIGO").asString() + t.fieldByName("NOME").asString();
        return r;
    };
    {
        WriteBatch lote(folder);
        addPessoa(p, "000003", "B");
        Table a(folder, QStringLiteral("PESSOA"));
        a.open();
        lote.rollback();
        EXPECT_EQ(codigos(a), (QStringList{"000001A", "000002A"}));
    }
    WriteBatch lote(folder);
    addPessoa(p, "000004", "C");
    Table a(folder, QStringLiteral("PESSOA"));
    a.open();
    lote.commit();
    EXPECT_EQ(codigos(a), (QStringList{"000001A", "000002A", "000004C"}));
    WriteBatch outro(folder);
    ASSERT_TRUE(p.findKey({{"CODIGO", "000002"}}));
    p.edit();
    p.fieldByName("NOME").setAsString(QStringLiteral("D"));
    p.post();
    outro.commit();
    a.first();
    EXPECT_EQ(codigos(a), (QStringList{"000001A", "000002D", "000004C"}));
}

TEST_F(DbBatchTest, PostsOnTwoTablesAreUndoneTogether)
{
    enum Ending { Rollback, Destruction, Exception };
    for (Ending e : {Rollback, Destruction, Exception}) {
        SCOPED_TRACE(int(e));
        try {
            WriteBatch b(folder);
            EXPECT_TRUE(b.active());
            writeBoth();
            // Inside the batch this process reads its own writes.
            EXPECT_EQ(rows(folder, "PESSOA"), 3);
            if (e == Rollback) { b.rollback(); EXPECT_FALSE(b.active()); }
            if (e == Exception) throw DbError(QStringLiteral("falha no meio do lote"));
        } catch (const DbError&) {
        }
        EXPECT_EQ(rows(folder, "PESSOA"), 2);
        EXPECT_EQ(rows(folder, "OCORRENC"), 0);
        EXPECT_EQ(nome("000001"), QStringLiteral("A"));
    }
}

TEST_F(DbBatchTest, CommitStoresEverythingAndAFailedWriteOnlyItself)
{
    WriteBatch b(folder);
    writeBoth();
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    EXPECT_THROW(addPessoa(p, "000002"), KeyViolation);   // the batch goes on
    p.cancel();
    addPessoa(p, "000004");
    b.commit();
    EXPECT_FALSE(b.active());
    EXPECT_THROW(b.commit(), DbError);
    EXPECT_EQ(rows(folder, "PESSOA"), 4);
    EXPECT_EQ(rows(folder, "OCORRENC"), 1);
    EXPECT_EQ(nome("000001"), QStringLiteral("B"));
    EXPECT_EQ(nome("000002"), QStringLiteral("A"));
}

TEST_F(DbBatchTest, TablesDroppedAndCreatedInABatchComeBackOnRollback)
{
    {
        WriteBatch b(folder);
        Database db(folder);
        db.dropTable(QStringLiteral("PESSOA"));
        db.createTable(cargosDef());
        TableDef p = pessoaDef();
        p.fields.push_back(fd("IDADE", FieldType::Short));
        db.createTable(p);
        EXPECT_EQ(db.tableDef(QStringLiteral("PESSOA")).fields.size(), 3u);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        addPessoa(t, "000009");
    }
    Database db(folder);
    EXPECT_FALSE(db.tableExists(QStringLiteral("CARGOS")));
    EXPECT_EQ(db.tableDef(QStringLiteral("PESSOA")).fields.size(), 2u);
    EXPECT_EQ(rows(folder, "PESSOA"), 2);
    EXPECT_EQ(nome("000009"), QStringLiteral("-"));
}

TEST_F(DbBatchTest, OneBatchPerFolderAndAnUnsyncedCommitIsFlushedLater)
{
    WriteBatch b(QStringLiteral("c:\\DADOS"));   // the same folder in other letters
    EXPECT_THROW(WriteBatch second(folder), DbError);
    writeBoth();
    b.commit(false);
    EXPECT_NO_THROW(Database(folder).flush());
    EXPECT_EQ(rows(folder, "PESSOA"), 3);
    WriteBatch again(folder);                    // the first one ended
    again.commit();
}

TEST_F(DbBatchTest, AProcessKilledMidBatchLeavesNoneOfItAndItsLocksFree)
{
    QProcess other;
    other.setProgram(QStringLiteral(DB_LOCK_HELPER));
    other.setArguments({folder, QStringLiteral("PESSOA"), QStringLiteral("000007"), QStringLiteral("batch")});
    other.start();
    ASSERT_TRUE(other.waitForStarted(5000));
    while (!other.canReadLine()) ASSERT_TRUE(other.waitForReadyRead(10000)) << other.readAllStandardError().constData();
    ASSERT_EQ(QString::fromUtf8(other.readLine()).trimmed(), QStringLiteral("BATCH"));

    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_THROW(t.edit(), LockConflict);
    EXPECT_EQ(t.recordCount(), 2);                // the batch is not visible from outside

    ::kill(pid_t(other.processId()), SIGKILL);
    ASSERT_TRUE(other.waitForFinished(5000));

    EXPECT_TRUE(editWithin(t, 1000));           // the lock died with the process
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("A"));
    t.fieldByName("NOME").setAsString(QStringLiteral("C"));
    t.post();                                    // and so did its write transaction
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(nome("000002"), QStringLiteral("A"));
    EXPECT_FALSE(Database(folder).tableExists(QStringLiteral("NOVA")));
    EXPECT_EQ(Database(folder).integrityCheck(), QStringList());
}

TEST_F(DbBatchTest, BulkAppendThenKeysAndIndexesInOneBatch)
{
    TableDef semChave = ocorrencDef();
    semChave.primaryKey.clear();
    semChave.indexes.clear();
    semChave.name = QStringLiteral("OCORR2");
    {
        WriteBatch b(folder);
        Database db(folder);
        db.createTable(semChave);
        BulkAppend in(folder, QStringLiteral("ocorr2.db"));
        in.append({QStringLiteral("2026"), QStringLiteral("11"), QStringLiteral("F"), QStringLiteral("002"), QStringLiteral("000001"), 1.5});
        in.append({QStringLiteral("2026"), QStringLiteral("11"), QStringLiteral("F"), QStringLiteral("001"), QStringLiteral("000001")});
        EXPECT_THROW(in.append({QStringLiteral("20261")}), DbError);      // too long: nothing stored
        EXPECT_EQ(in.count(), 2);
        db.addPrimaryKey(QStringLiteral("OCORR2"), ocorrencDef().primaryKey);
        db.addIndex(QStringLiteral("OCORR2"), ocorrencDef().indexes.front());
        EXPECT_THROW(db.addIndex(QStringLiteral("OCORR2"), ocorrencDef().indexes.front()), DbError);
        EXPECT_TRUE(db.integrityCheck().isEmpty()) << db.integrityCheck().join(u'\n').toStdString();
        b.commit();
    }
    Table t(folder, QStringLiteral("OCORR2"));
    t.open();
    EXPECT_EQ(t.fieldByName("HCODIGO").asString(), QStringLiteral("001"));   // primary key order
    EXPECT_TRUE(t.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "11"}, {"TIPOFOLHA", "F"}, {"HCODIGO", "002"}, {"CODFUN", "000001"}}));
    EXPECT_EQ(t.fieldByName("REFER").asFloat(), 1.5);
    t.setIndexName(QStringLiteral("id_ocor_func"));
    EXPECT_EQ(t.indexFieldNames().first(), QStringLiteral("OCORRANO"));
    t.close();
    BulkAppend again(folder, QStringLiteral("OCORR2"));
    EXPECT_THROW(again.append({QStringLiteral("2026"), QStringLiteral("11"), QStringLiteral("F"), QStringLiteral("001"), QStringLiteral("000001")}), KeyViolation);
}

TEST_F(DbBatchTest, DuplicateKeyValuesRefuseThePrimaryKeyNamingTheTable)
{
    TableDef p = pessoaDef();
    p.name = QStringLiteral("PESSOA2");
    p.primaryKey.clear();
    Database db(folder);
    db.createTable(p);
    BulkAppend in(folder, QStringLiteral("PESSOA2"));
    in.append({QStringLiteral("000001"), QStringLiteral("A")});
    in.append({QStringLiteral("000001"), QStringLiteral("B")});
    try {
        db.addPrimaryKey(QStringLiteral("pessoa2"), {QStringLiteral("codigo")});
        FAIL() << "no key violation";
    } catch (const KeyViolation& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("PESSOA2"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("000001"))) << e.what();
    }
    EXPECT_TRUE(db.tableDef(QStringLiteral("PESSOA2")).primaryKey.isEmpty());
    // Blank keys repeat too, as Post counts them.
    p.name = QStringLiteral("PESSOA3");
    db.createTable(p);
    BulkAppend blanks(folder, QStringLiteral("PESSOA3"));
    blanks.append({QVariant(), QStringLiteral("A")});
    blanks.append({QVariant(), QStringLiteral("B")});
    EXPECT_THROW(db.addPrimaryKey(QStringLiteral("PESSOA3"), {QStringLiteral("CODIGO")}), KeyViolation);
    Table other(folder, QStringLiteral("PESSOA2"));
    other.open();
    EXPECT_THROW(db.addIndex(QStringLiteral("PESSOA2"), IndexDef{QStringLiteral("Nome"), {QStringLiteral("NOME")}}), TableInUse);
}

TEST_F(DbBatchTest, AWalkEditingItsRowsInABatchSeesEveryRowOnceAndOtherCursorsWrites)
{
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    for (const char* c : {"000003", "000004", "000005", "000006"}) addPessoa(p, c);
    WriteBatch b(folder);
    Table outro(folder, QStringLiteral("PESSOA"));
    outro.open();
    QStringList vistos;
    for (p.first(); !p.eof(); p.next()) {
        vistos << p.fieldByName("CODIGO").asString() + p.fieldByName("NOME").asString();
        p.edit();
        p.fieldByName("NOME").setAsString(QStringLiteral("W"));
        p.post();
        if (vistos.size() == 2) {
            ASSERT_TRUE(outro.findKey({{"CODIGO", "000005"}}));
            outro.edit();
            outro.fieldByName("NOME").setAsString(QStringLiteral("X"));
            outro.post();
        }
    }
    b.commit();
    EXPECT_EQ(vistos, (QStringList{"000001A", "000002A", "000003A", "000004A", "000005X", "000006A"}));
    EXPECT_EQ(nome("000006"), QStringLiteral("W"));
}

// The server ends the connection mid-batch (a restart, a dropped network): the next call says
// so naming the server, nothing of the batch is stored, and the next open connects again.
TEST_F(DbBatchTest, ServerOnly_ALostServerConnectionLosesTheBatchWholeAndTheNextOpenReconnects)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        addPessoa(t, "000050");
        ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
        t.edit();
        t.fieldByName("NOME").setAsString(QStringLiteral("B"));
        t.post();
        endOurSessions(*server);
        try {
            addPessoa(t, "000051");
            b.commit();
            ADD_FAILURE() << "the batch went on";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Conexão com o servidor perdida: localhost: "))) << e.what();
        }
        EXPECT_THROW(b.commit(), DbError);
    }
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(t.findKey({{"CODIGO", "000050"}}));
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("A"));
    t.edit();                                    // the lock went with the old connection
    t.post();
}

// The server ends the batch's session between two employees of a calculation: once a write has
// found it lost, the savepoint prepared before the batch and a query opened anew each say the
// connection was lost, and none of them goes on a new connection (where a savepoint is refused outside a
// transaction and a row would be stored on its own); after the batch the folder connects again.
TEST_F(DbBatchTest, ServerOnly_InsideABatchALostConnectionIsToldAsTheLossAndNothingGoesOnANewOne)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    Query marca(folder), fecha(folder);
    marca.setSql(QStringLiteral("SAVEPOINT pm_funcionario"));
    fecha.setSql(QStringLiteral("RELEASE pm_funcionario"));
    marca.prepare();
    fecha.prepare();
    const auto sessoes = [&] {
        return server->exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                           " AND application_name LIKE 'test_db %'")).toInt();
    };
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        marca.execSQL();
        addPessoa(t, "000050");
        fecha.execSQL();
        endOurSessions(*server);
        const std::function<void()> passos[] = {
            [&] { addPessoa(t, "000051"); },
            [&] { marca.execSQL(); },
            [&] {
                Query q(folder);
                q.setSql(QStringLiteral("SELECT count(*) FROM PESSOA"));
                q.open();
            },
            [&] {
                Query q(folder);
                q.setSql(QStringLiteral("INSERT INTO PESSOA (CODIGO, NOME) VALUES ('000052', 'C')"));
                q.execSQL();
            },
        };
        int passo = 0;
        for (const auto& p : passos) {
            SCOPED_TRACE(++passo);
            try {
                p();
                ADD_FAILURE() << "went on";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("Conexão com o servidor perdida: localhost: "))) << e.what();
            }
            EXPECT_EQ(sessoes(), 0);
        }
        EXPECT_THROW(b.commit(), DbError);
    }
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(t.findKey({{"CODIGO", "000050"}}));
    EXPECT_FALSE(t.findKey({{"CODIGO", "000052"}}));
}

// The server goes away with no word (a restart, a dropped network: the relay cuts every
// connection) while the workstation is idle, with tables open on two folders of that server (a
// screen's list, the company's row the menu keeps). The first call on an open table says so
// once, naming the server and not the statement; every other call connects again with no
// message of its own: the other folder's open table, a walk on, new handles, and the open table
// that told, which stays where it stood, in its range, without being opened again.
TEST_F(DbBatchTest, ServerOnly_AServerGoneWhileIdleIsToldOnceAndTheNextCallsConnectAgain)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    testserver::Rele rele;
    writeHostFile(prefix.host(QStringLiteral("c/Paymora/Servidor.ini")),
                  QStringLiteral("[Servidor]\r\nConexao=host=127.0.0.1 port=%1 %2 sslmode=disable\r\nPastas=C:\\RELE\\\r\n")
                      .arg(rele.porta())
                      .arg(server->conninfo())
                      .toUtf8());
    const QString a = QStringLiteral("c:\\rele\\a\\"), b = QStringLiteral("c:\\rele\\b\\");
    for (const QString& pasta : {a, b}) {
        forceDirectories(pasta);
        Database(pasta).createTable(pessoaDef());
        Table t(pasta, QStringLiteral("PESSOA"));
        t.open();
        for (const char* c : {"000001", "000002", "000003"}) addPessoa(t, c);
    }
    Table aberta(a, QStringLiteral("PESSOA"));
    aberta.open();
    aberta.setRange({{"CODIGO", "000002"}}, {{"CODIGO", "000003"}});
    ASSERT_EQ(aberta.fieldByName("CODIGO").asString(), QStringLiteral("000002"));
    Table outra(b, QStringLiteral("PESSOA"));
    outra.open();
    ASSERT_TRUE(outra.findKey({{"CODIGO", "000002"}}));
    ASSERT_EQ(rows(b, "PESSOA"), 3);

    rele.corta();
    QStringList erros;
    const auto conta = [&](const QString& pasta) {
        try {
            Query q(pasta);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM PESSOA"));
            q.open();
            return int(q.field(0).asInteger());
        } catch (const DbError& e) {
            erros << e.text();
            return -1;
        }
    };
    const auto chamada = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            erros << e.text();
        }
    };
    try {
        (void)aberta.snapshot();
        ADD_FAILURE() << "the lost connection went unnoticed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Conexão com o servidor perdida: 127.0.0.1: "))) << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)) << e.what();
    }
    // The other folder's open table: its row, then the next, on a new connection.
    chamada([&] { outra.next(); });
    EXPECT_EQ(outra.fieldByName("CODIGO").asString(), QStringLiteral("000003"));
    chamada([&] { EXPECT_EQ(outra.recordCount(), 3); });
    EXPECT_EQ(conta(b), 3);
    EXPECT_EQ(conta(a), 3);
    // The table that told: still on its row and in its range.
    EXPECT_FALSE(aberta.connectionLost());
    EXPECT_EQ(aberta.fieldByName("CODIGO").asString(), QStringLiteral("000002"));
    chamada([&] { EXPECT_EQ(aberta.recordCount(), 2); });
    chamada([&] { aberta.next(); });
    EXPECT_EQ(aberta.fieldByName("CODIGO").asString(), QStringLiteral("000003"));
    chamada([&] {
        aberta.edit();
        aberta.fieldByName("NOME").setAsString(QStringLiteral("C"));
        aberta.post();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
    Query q(a);
    q.setSql(QStringLiteral("SELECT NOME FROM PESSOA WHERE CODIGO = '000003'"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("C"));
}

// An edit open when the connection goes keeps nothing it cannot hold (its lock went with the
// connection): its post says that the connection was lost, and the table reads again after.
TEST_F(DbBatchTest, ServerOnly_AnEditOpenWhenTheServerGoesIsRefusedAndTheTableReadsAgain)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", "000001"}}));
    t.edit();
    t.fieldByName("NOME").setAsString(QStringLiteral("Z"));
    endOurSessions(*server);
    try {
        t.post();
        ADD_FAILURE() << "an edit without its lock was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Conexão com o servidor perdida: localhost: "))) << e.what();
    }
    if (t.state() != DataSetState::Browse) t.cancel();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(nome("000001"), QStringLiteral("A"));
}

// Server connections stay open while the process runs; one the server ended since (a restart, a
// database dropped) must not fail a later change of durability, which asks each open session.
TEST_F(DbBatchTest, ServerOnly_AKeptConnectionTheServerEndedDoesNotFailAChangeOfDurability)
{
    if (!onServer()) GTEST_SKIP() << "a server connection";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    {
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
    }
    const Durability antes = durability();
    endOurSessions(*server);
    // Whatever the session was set to, one of the two changes asks it again.
    EXPECT_NO_THROW(setDurability(Durability::PowerSafe));
    EXPECT_NO_THROW(setDurability(Durability::CrashSafe));
    setDurability(antes);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
}

// A server's batch sends an edit's write without waiting for it. When the server refuses it
// later (a trigger here) or finds the row gone (another workstation deleted it meanwhile), the
// batch is doomed: the next statement or the commit says why, and nothing of it is stored.
TEST_F(DbBatchTest, ServerOnly_AWriteRefusedAfterThePostReturnedDoomsTheServerBatch)
{
    if (!onServer()) GTEST_SKIP() << "writes sent without waiting";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = refusesUpdate("PESSOA", "NEW.nome = 'X'", "nome recusado");

    const auto editOf = [&](Table& t, const char* codigo, const char* novo) {
        ASSERT_TRUE(t.findKey({{"CODIGO", QString::fromUtf8(codigo)}}));
        t.edit();
        t.fieldByName("NOME").setAsString(QString::fromUtf8(novo));
        t.post();
    };
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        editOf(t, "000002", "B");
        editOf(t, "000001", "X");                 // returns before the server refuses it
        try {
            addPessoa(t, "000003");
            ADD_FAILURE() << "the batch went on";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("O lote de gravação foi desfeito por um erro anterior: "
                                               "Erro do banco de dados (PESSOA): nome recusado"));
        }
        const QString failure = commitFailure(b);
        EXPECT_TRUE(failure.endsWith(QStringLiteral("nome recusado"))) << failure.toStdString();
    }
    EXPECT_EQ(nome("000001"), QStringLiteral("A"));
    EXPECT_EQ(nome("000002"), QStringLiteral("A"));
    EXPECT_EQ(nome("000003"), QStringLiteral("-"));
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        editOf(t, "000001", "B");
        addPessoa(t, "000004");
        ASSERT_TRUE(t.findKey({{"CODIGO", "000002"}}));
        t.edit();
        t.fieldByName("NOME").setAsString(QStringLiteral("C"));
        // SQL heeds no record lock.
        server->exec(QStringLiteral("DELETE FROM \"%1\".pessoa WHERE codigo = '000002'").arg(schema));
        t.post();
        EXPECT_EQ(commitFailure(b), QStringLiteral("O lote de gravação foi desfeito por um erro anterior: "
                                                   "O registro foi excluído por outro usuário (tabela PESSOA)"));
    }
    EXPECT_EQ(nome("000001"), QStringLiteral("A"));
    EXPECT_EQ(nome("000004"), QStringLiteral("-"));
    EXPECT_EQ(rows(folder, "PESSOA"), 1);
    // The locks went with the batch: the row is free for an edit now.
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    editOf(t, "000001", "D");
    EXPECT_EQ(nome("000001"), QStringLiteral("D"));
}

namespace {
QString code(int i) { return QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')); }

int countIn(const QString& folder, const char* table)
{
    Query q(folder);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM \"%1.db\"").arg(QString::fromUtf8(table)));
    q.open();
    return int(q.field(0).asInteger());
}
}

// Rows of a bulk append over several of the server's groups: each statement of the batch sees
// every row appended before it, a savepoint undone takes back the rows appended after it,
// and a rollback stores none of them, even when the appender lives on.
// An insert posted as new (its key vouched free) is stored and edited as any other. On a
// server it goes without waiting: a key that another workstation stored first fails the
// batch's commit with KeyViolation, and nothing of the batch is stored. The identities drawn
// ahead for it do not outlive the table: one dropped and made again takes its rows as before.
TEST_F(DbBatchTest, AnInsertPostedAsNewIsStoredAndATakenKeyFailsTheCommit)
{
    const auto postNew = [](Table& t, const char* codigo, const char* nome) {
        t.append();
        t.fieldByName("CODIGO").setAsString(QString::fromUtf8(codigo));
        t.fieldByName("NOME").setAsString(QString::fromUtf8(nome));
        t.postNew();
    };
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        postNew(t, "000010", "N");
        t.edit();                                 // the row as posted, by its identity
        t.fieldByName("NOME").setAsString(QStringLiteral("M"));
        t.post();
        addPessoa(t, "000011");
        b.commit();
    }
    EXPECT_EQ(nome("000010"), QStringLiteral("M"));
    EXPECT_EQ(nome("000011"), QStringLiteral("A"));
    if (!onServer()) return;
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = serverSchema(folder);
    {
        WriteBatch b(folder);
        Table t(folder, QStringLiteral("PESSOA"));
        t.open();
        addPessoa(t, "000020");
        server->exec(QStringLiteral("INSERT INTO \"%1\".pessoa (codigo, nome) VALUES ('000021', 'X')").arg(schema));
        postNew(t, "000021", "N");                // returns before the server met the key
        try {
            b.commit();
            ADD_FAILURE() << "a doomed batch committed";
        } catch (const KeyViolation& e) {
            EXPECT_EQ(e.text(), QStringLiteral("O lote de gravação foi desfeito por um erro anterior: Violação de chave: PESSOA"));
        }
    }
    EXPECT_EQ(nome("000020"), QStringLiteral("-"));
    EXPECT_EQ(nome("000021"), QStringLiteral("X"));
    Database db(folder);
    db.dropTable(QStringLiteral("PESSOA"));
    db.createTable(pessoaDef());
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    addPessoa(t, "000030");
    server->exec(QStringLiteral("INSERT INTO \"%1\".pessoa (codigo) SELECT to_char(n, 'FM000000') FROM generate_series(100, 199) n").arg(schema));
    EXPECT_EQ(rows(folder, "PESSOA"), 101);
}

// Writes posted without waiting go to the server by table and fields, each row's in the order
// posted: inserts between the edits of another table, a row edited with other fields and then
// its first fields again, a row posted as new and then edited. A key found taken among the
// inserts dooms the whole batch. A savepoint undone keeps what was posted before it.
TEST_F(DbBatchTest, WritesPostedTogetherKeepEachRowsOrderAndASavepointsPlace)
{
    seisOcorrencias();
    const auto centros = [&] {
        Table o(folder, QStringLiteral("OCORRENC"));
        o.open();
        QStringList out;
        for (o.first(); !o.eof(); o.next()) out << o.fieldByName("CENTCUSTO").asString();
        return out;
    };
    const auto edita = [](Table& o, std::optional<double> valor, const QString& centro) {
        o.edit();
        if (valor) o.fieldByName("VALOR").setAsFloat(*valor);
        o.fieldByName("CENTCUSTO").setAsString(centro);
        o.post();
    };
    Query sql(folder);
    const auto executa = [&](const char* texto) {
        sql.setSql(QString::fromLatin1(texto));
        sql.execSQL();
    };
    // Row h: VALOR and CENTCUSTO; odd rows CENTCUSTO again; row 3 both again. A new PESSOA
    // row at each and, from `ponto` on (when set), under a savepoint undone after row 4.
    const auto lote = [&](int ponto) {
        WriteBatch b(folder);
        Table p(folder, QStringLiteral("PESSOA"));
        p.open();
        andando([&](Table& o, int h) {
            if (h == ponto) executa("SAVEPOINT antes");
            edita(o, 10.0 * h, QStringLiteral("v%1").arg(h));
            p.append();
            p.fieldByName("CODIGO").setAsString(QStringLiteral("00010%1").arg(h));
            p.fieldByName("NOME").setAsString(QStringLiteral("N%1").arg(h));
            p.postNew();
            if (h % 2) edita(o, std::nullopt, QStringLiteral("c%1").arg(h));
            if (h == 3) edita(o, 33, QStringLiteral("d3"));
            if (h == 4 && ponto) executa("ROLLBACK TO SAVEPOINT antes");
        });
        p.edit();                                 // the last row posted as new, by its identity
        p.fieldByName("NOME").setAsString(QStringLiteral("M6"));
        p.post();
        b.commit();
    };
    const auto novos = [&] {
        QStringList out;
        for (int h = 1; h <= 6; ++h) out << nome(QStringLiteral("00010%1").arg(h).toLatin1().constData());
        return out;
    };
    lote(0);
    EXPECT_EQ(valores(), (QList<double>{10, 20, 33, 40, 50, 60}));
    EXPECT_EQ(centros(), (QStringList{"c1", "v2", "d3", "v4", "c5", "v6"}));
    EXPECT_EQ(novos(), (QStringList{"N1", "N2", "N3", "N4", "N5", "M6"}));

    const auto limpa = [&] {
        executa("DELETE FROM PESSOA");
        executa("UPDATE OCORRENC SET VALOR = 0, CENTCUSTO = ''");
    };
    limpa();
    lote(3);
    EXPECT_EQ(valores(), (QList<double>{10, 20, 0, 0, 50, 60}));
    EXPECT_EQ(centros(), (QStringList{"c1", "v2", "", "", "c5", "v6"}));
    EXPECT_EQ(novos(), (QStringList{"N1", "N2", "-", "-", "N5", "M6"}));
    if (!onServer()) return;
    // Another workstation stored the fourth new key meanwhile: nothing of the batch stays.
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString schema = serverSchema(folder);
    limpa();
    server->exec(QStringLiteral("INSERT INTO \"%1\".pessoa (codigo, nome) VALUES ('000104', 'X')").arg(schema));
    try {
        lote(0);
        ADD_FAILURE() << "a doomed batch committed";
    } catch (const KeyViolation& e) {
        EXPECT_EQ(e.text(), QStringLiteral("O lote de gravação foi desfeito por um erro anterior: Violação de chave: PESSOA"));
    }
    EXPECT_EQ(valores(), (QList<double>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rows(folder, "PESSOA"), 1);
}

// Edits of one walk that set different fields of their rows, one row written twice: each
// row ends with what its own writes set, in their order, and keeps the fields none of them
// set (a blank among them), whichever way the server groups them.
TEST_F(DbBatchTest, EditsOfOtherFieldsOfTheirRowsStoreEachRowsOwnWrites)
{
    seisOcorrencias();
    Query sql(folder);
    sql.setSql(QStringLiteral("UPDATE OCORRENC SET CENTCUSTO = 'i' || HCODIGO, FLAG = 'F', REFER = 7 WHERE HCODIGO <> '004'"));
    sql.execSQL();
    using Escrita = std::vector<std::pair<const char*, QVariant>>;   // one post: field, value (null: blank)
    const std::map<int, std::vector<Escrita>> escritas = {
        {1, {{{"VALOR", 11.0}, {"CENTCUSTO", "c1"}}}},
        {2, {{{"CENTCUSTO", "c2"}}}},
        {3, {{{"VALOR", 33.0}}, {{"CENTCUSTO", "c3"}, {"VALOR", 34.0}}}},
        {4, {{{"FLAG", "X"}, {"REFER", 1.5}}}},
        {5, {{{"CENTCUSTO", QVariant()}}, {{"FLAG", QVariant()}}}},
        {6, {{{"VALOR", 66.0}}}},
    };
    {
        WriteBatch b(folder);
        andando([&](Table& o, int h) {
            for (const Escrita& e : escritas.at(h)) {
                o.edit();
                for (const auto& [campo, valor] : e) {
                    const Field f = o.fieldByName(QString::fromLatin1(campo));
                    if (valor.isNull()) f.clear();
                    else if (valor.typeId() == QMetaType::Double) f.setAsFloat(valor.toDouble());
                    else f.setAsString(valor.toString());
                }
                o.post();
            }
        });
        b.commit();
    }
    Table o(folder, QStringLiteral("OCORRENC"));
    o.open();
    QStringList linhas;
    for (o.first(); !o.eof(); o.next()) {
        const auto texto = [&](const char* campo) {
            const Field f = o.fieldByName(QString::fromLatin1(campo));
            return f.isNull() ? QStringLiteral("-") : f.asString();
        };
        linhas << QStringLiteral("%1 %2 %3 %4 %5").arg(texto("HCODIGO"), texto("VALOR"), texto("CENTCUSTO"), texto("FLAG"), texto("REFER"));
    }
    EXPECT_EQ(linhas, (QStringList{"001 11 c1 F 7", "002 2 c2 F 7", "003 34 c3 F 7", "004 4 - X 1,5", "005 5 - - 7", "006 66 i006 F 7"}));
}

// A key taken inside a group of a few bulk rows (the first row goes alone, the others
// together): the rows before it are stored, it and those after it are not, the error names its
// row; when the group goes at the appender's own flush the batch goes on, and the group that
// stores all its rows is one statement on a server (no savepoint of its own). SQLite refuses
// the row at its own append.
TEST_F(DbBatchTest, AKeyTakenInAGroupOfFewBulkRowsStopsAtItsRowAndTheBatchGoesOn)
{
    struct Caso {
        const char* nome;
        std::vector<int> codigos;     // 1 and 2 are stored already
        int ruim;                     // the row (from 1) whose key is taken
    };
    const Caso casos[] = {
        {"stored before, mid group", {30, 31, 2, 32, 33}, 3},
        {"stored before, last", {30, 31, 32, 1}, 4},
        {"twice in the group", {30, 31, 32, 31, 33}, 4},
        {"second row, first of the group", {30, 1, 31}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Query sql(folder);
        sql.setSql(QStringLiteral("DELETE FROM PESSOA WHERE CODIGO > '000002'"));
        sql.execSQL();
        WriteBatch b(folder);
        BulkAppend in(folder, QStringLiteral("PESSOA"));
        QString erro;
        size_t lidas = 0;
        try {
            for (; lidas < c.codigos.size(); ++lidas) in.append({code(c.codigos[lidas])});
            in.flush();
        } catch (const KeyViolation& e) {
            erro = e.text();
        }
        ASSERT_FALSE(erro.isEmpty());
        if (onServer()) {
            EXPECT_EQ(lidas, c.codigos.size()) << "a server finds the key when the group goes";
            EXPECT_TRUE(erro.startsWith(QStringLiteral("Violação de chave: PESSOA (linha %1 da carga)").arg(c.ruim))) << erro.toStdString();
            const int depois = int(c.codigos.size()) - c.ruim;
            EXPECT_EQ(erro.contains(QStringLiteral("as %1 linhas seguintes").arg(depois)), depois > 0) << erro.toStdString();
        } else {
            EXPECT_EQ(lidas, size_t(c.ruim - 1));
        }
        EXPECT_EQ(in.count(), c.ruim - 1);
        EXPECT_EQ(countIn(folder, "PESSOA"), 2 + c.ruim - 1);
        Table p(folder, QStringLiteral("PESSOA"));
        p.open();
        addPessoa(p, "000099");                      // the batch goes on
        b.commit();
        QStringList guardadas;
        for (p.first(); !p.eof(); p.next()) guardadas << p.fieldByName("CODIGO").asString() + u'=' + p.fieldByName("NOME").asString();
        QStringList esperadas{"000001=A", "000002=A"};
        for (int i = 0; i < c.ruim - 1; ++i) esperadas << code(c.codigos[size_t(i)]) + u'=';
        esperadas << QStringLiteral("000099=A");
        esperadas.sort();
        EXPECT_EQ(guardadas, esperadas);
    }
    if (!onServer()) return;
    WriteBatch b(folder);
    BulkAppend in(folder, QStringLiteral("PESSOA"));
    for (int grupo = 0; grupo < 2; ++grupo) {
        for (int i = 0; i < 3; ++i) in.append({code(40 + 3 * grupo + i)});
        const long long antes = serverTraffic().statements.load();
        in.flush();
        if (grupo) EXPECT_EQ(serverTraffic().statements.load() - antes, 1);
    }
    b.commit();
    EXPECT_EQ(in.count(), 6);
}

// A handful of bulk rows (a server sends them with one statement, not a COPY) store every
// type as appended: texts with quotes, backslashes, commas and braces, a text that reads
// "NULL", blanks of every type.
TEST_F(DbBatchTest, AFewBulkRowsStoreEveryValueAsAppended)
{
    Database(folder).createTable(cargosDef());
    // The first row goes alone (nothing was gathered yet), the others together.
    const std::vector<std::vector<QVariant>> linhas = {
        {1, QStringLiteral("um"), 1.0, QDate(2026, 3, 1), true, 1},
        {2, QStringLiteral("a \"b\" \\c, {d} é"), 1234.5678, QDate(2026, 3, 31), true, 70000},
        {3, QStringLiteral("NULL"), -0.25, QVariant(), false, QVariant()},
        {4, QVariant(), QVariant(), QDate(1899, 12, 30), QVariant(), -5},
    };
    {
        WriteBatch b(folder);
        BulkAppend in(folder, QStringLiteral("CARGOS"));
        for (const auto& l : linhas) in.append(l);
        in.flush();
        b.commit();
    }
    Table t(folder, QStringLiteral("CARGOS"));
    t.open();
    ASSERT_EQ(t.recordCount(), 4);
    for (const auto& l : linhas) {
        SCOPED_TRACE(l[0].toInt());
        ASSERT_TRUE(t.findKey({{"COD_CARGOS", l[0]}}));
        for (int i = 1; i < 6; ++i) {
            const Field f = t.field(i);
            const QVariant& v = l[size_t(i)];
            if (v.isNull()) EXPECT_TRUE(f.isNull()) << i;
            else if (i == 1) EXPECT_EQ(f.asString(), v.toString());
            else if (i == 2) EXPECT_EQ(f.asFloat(), v.toDouble());
            else if (i == 3) EXPECT_EQ(f.asDate(), v.toDate());
            else if (i == 4) EXPECT_EQ(f.asBoolean(), v.toBool());
            else EXPECT_EQ(f.asInteger(), v.toLongLong());
        }
    }
}

TEST_F(DbBatchTest, ABulkAppendOverManyGroupsIsSeenInOrderAndUndoneWithItsBatch)
{
    const int n = 12345;
    {
        WriteBatch b(folder);
        BulkAppend in(folder, QStringLiteral("PESSOA"));
        for (int i = 100; i < 100 + n; ++i) in.append({code(i), QStringLiteral("N%1").arg(i)});
        EXPECT_EQ(in.count(), n);
        EXPECT_EQ(countIn(folder, "PESSOA"), n + 2);
        Query sql(folder);
        sql.setSql(QStringLiteral("SAVEPOINT parte"));
        sql.execSQL();
        for (int i = 200000; i < 200010; ++i) in.append({code(i)});
        sql.setSql(QStringLiteral("ROLLBACK TO parte"));
        sql.execSQL();
        in.append({code(300000), QStringLiteral("fim")});
        b.commit();
    }
    EXPECT_EQ(countIn(folder, "PESSOA"), n + 3);
    Table t(folder, QStringLiteral("PESSOA"));
    t.open();
    ASSERT_TRUE(t.findKey({{"CODIGO", code(99 + n)}}));
    EXPECT_EQ(t.fieldByName("NOME").asString(), QStringLiteral("N%1").arg(99 + n));
    EXPECT_FALSE(t.findKey({{"CODIGO", code(200000)}}));
    EXPECT_TRUE(t.findKey({{"CODIGO", code(300000)}}));
    t.close();

    BulkAppend lives(folder, QStringLiteral("PESSOA"));
    {
        WriteBatch b(folder);
        for (int i = 400000; i < 403000; ++i) lives.append({code(i)});
        b.rollback();
    }
    lives.flush();
    EXPECT_EQ(countIn(folder, "PESSOA"), n + 3);
    lives.append({code(500000)});                // outside a batch: stored at once
    EXPECT_EQ(countIn(folder, "PESSOA"), n + 4);
}

// A key violation in the middle of a big append: the rows before it are stored, it is not,
// and the error names the table and the row. It comes at the row's own append (SQLite) or at
// a later append or flush (the server, which then takes no more rows); the batch goes on.
// A value that does not convert fails at its own append on both, and only that row.
TEST_F(DbBatchTest, AKeyViolationMidBulkAppendStoresTheRowsBeforeItAndTheBatchGoesOn)
{
    const int bad = 7000, n = 12000;
    WriteBatch b(folder);
    BulkAppend in(folder, QStringLiteral("PESSOA"));
    int appended = 0, thrownAt = -1;
    QString error;
    try {
        for (int i = 0; i < n; ++i) {
            if (i == 10) {
                EXPECT_THROW(in.append({code(900000), QStringLiteral("nome longo demais para o campo NOME")}), DbError);
            }
            in.append({i == bad ? QStringLiteral("000002") : code(1000 + i)});
            ++appended;
        }
        in.flush();
    } catch (const KeyViolation& e) {
        thrownAt = appended;
        error = e.text();
    }
    ASSERT_GE(thrownAt, bad) << "thrown before the bad row was appended";
    if (!onServer()) {
        EXPECT_EQ(thrownAt, bad);
    }
    EXPECT_TRUE(error.contains(QStringLiteral("PESSOA"))) << error.toStdString();
    if (onServer()) {
        EXPECT_TRUE(error.contains(QStringLiteral("linha %1 da carga").arg(bad + 1))) << error.toStdString();
        EXPECT_THROW(in.append({code(800000)}), DbError);
        EXPECT_THROW(in.flush(), DbError);
    }
    EXPECT_EQ(in.count(), bad);
    EXPECT_EQ(countIn(folder, "PESSOA"), bad + 2);
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    addPessoa(p, "999999");                      // the batch goes on
    b.commit();
    EXPECT_EQ(countIn(folder, "PESSOA"), bad + 3);
    ASSERT_TRUE(p.findKey({{"CODIGO", code(1000 + bad - 1)}}));
    EXPECT_FALSE(p.findKey({{"CODIGO", code(1000 + bad + 1)}}));
    EXPECT_FALSE(p.findKey({{"CODIGO", code(900000)}}));
    ASSERT_TRUE(p.findKey({{"CODIGO", "000002"}}));
    EXPECT_EQ(p.fieldByName("NOME").asString(), QStringLiteral("A"));
}

// A key violation that only the server finds when another statement sends the rows dooms the
// batch: nothing of it is stored, and the appender and the commit say why. On SQLite the
// row fails at its own append and the batch goes on. A row with a blank key part is checked
// at its own append on both.
TEST_F(DbBatchTest, AKeyViolationFoundByAnotherStatementDoomsTheServerBatch)
{
    WriteBatch b(folder);
    BulkAppend in(folder, QStringLiteral("PESSOA"));
    in.append({QVariant(), QStringLiteral("sem código")});
    EXPECT_THROW(in.append({QVariant(), QStringLiteral("outro")}), KeyViolation);
    in.append({code(10)});
    EXPECT_EQ(refusedAtOnce(in, {code(10)}), !onServer());
    in.append({code(11)});
    const int seen = countIn(folder, "PESSOA");     // sends the rows on a server
    if (!onServer()) {
        EXPECT_EQ(seen, 5);
        b.commit();
        EXPECT_EQ(countIn(folder, "PESSOA"), 5);
        return;
    }
    EXPECT_EQ(seen, 4);                               // the rows before the bad one
    EXPECT_THROW(in.append({code(12)}), KeyViolation);
    const QString failure = commitFailure(b);
    EXPECT_TRUE(failure.contains(QStringLiteral("Violação de chave: PESSOA (linha 3 da carga)"))) << failure.toStdString();
    EXPECT_EQ(countIn(folder, "PESSOA"), 2);
}

// A range read sent with another cursor's record lock gives what a read at setRange would:
// the rows as stored when nothing was written since, and a write made after the lock too.
TEST_F(DbBatchTest, ARangeSentWithAnotherCursorsLockReadsTheRowsAsStoredWhenItIsSet)
{
    WriteBatch b(folder);
    Table walk(folder, QStringLiteral("PESSOA"));
    walk.open();
    Table range(folder, QStringLiteral("PESSOA"));
    range.open();
    const FieldValues lo = {{"CODIGO", "000001"}}, hi = {{"CODIGO", "000009"}};
    auto names = [&] {
        range.setRange(lo, hi);
        QStringList r;
        for (; !range.eof(); range.next()) r << range.fieldByName("CODIGO").asString() + u'=' + range.fieldByName("NOME").asString();
        return r;
    };
    for (const bool writeAfter : {false, true}) {
        SCOPED_TRACE(writeAfter ? "a write after the lock" : "nothing written");
        range.setRangeAfterNextLock(lo, hi);
        ASSERT_TRUE(walk.findKey({{"CODIGO", "000002"}}));
        walk.edit();
        if (writeAfter) {
            walk.fieldByName("NOME").setAsString(QStringLiteral("B"));
            walk.post();
        } else {
            walk.cancel();
        }
        EXPECT_EQ(names(), (QStringList{"000001=A", writeAfter ? "000002=B" : "000002=A"}));
    }
    b.commit();
}

// Rows held for a table go ahead of a savepoint that the batch sets and of the next read of
// the table in one round trip; when one of them violates a key the server skips the savepoint
// too. The read still sees the rows before the bad one, and the batch is doomed for the row,
// not for the savepoint.
TEST_F(DbBatchTest, AKeyViolationSentAheadOfASavepointDoomsTheBatchForTheRow)
{
    WriteBatch b(folder);
    BulkAppend in(folder, QStringLiteral("PESSOA"));
    in.append({code(20)});
    in.append({code(21)});
    EXPECT_EQ(refusedAtOnce(in, {code(20)}), !onServer());
    Query sp(folder);
    sp.setSql(QStringLiteral("SAVEPOINT pm_teste"));
    sp.execSQL();
    EXPECT_EQ(countIn(folder, "PESSOA"), 4);        // the two rows before the bad one
    if (!onServer()) {
        b.commit();
        EXPECT_EQ(countIn(folder, "PESSOA"), 4);
        return;
    }
    const QString failure = commitFailure(b);
    EXPECT_TRUE(failure.contains(QStringLiteral("Violação de chave: PESSOA (linha 3 da carga)"))) << failure.toStdString();
    EXPECT_EQ(countIn(folder, "PESSOA"), 2);
}

// An edit that fails inside a batch (its new key is taken) undoes itself alone: the writes
// before and after it are stored, the failed one is not.
TEST_F(DbBatchTest, AFailedEditInABatchUndoesItselfAlone)
{
    WriteBatch b(folder);
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    addPessoa(p, "000003");
    ASSERT_TRUE(p.findKey({{"CODIGO", "000001"}}));
    p.edit();
    p.fieldByName("CODIGO").setAsString(QStringLiteral("000002"));
    p.fieldByName("NOME").setAsString(QStringLiteral("X"));
    EXPECT_THROW(p.post(), KeyViolation);
    p.cancel();
    ASSERT_TRUE(p.findKey({{"CODIGO", "000001"}}));
    p.edit();
    p.fieldByName("NOME").setAsString(QStringLiteral("B"));
    p.post();
    b.commit();
    EXPECT_EQ(rows(folder, "PESSOA"), 3);
    EXPECT_EQ(nome("000001"), QStringLiteral("B"));
    EXPECT_EQ(nome("000002"), QStringLiteral("A"));
    EXPECT_EQ(nome("000003"), QStringLiteral("A"));
}

// Appends that other statements follow one by one (a calculation recording its rows) fail
// at their own append on both backends, and the batch goes on.
TEST_F(DbBatchTest, AppendsBetweenOtherStatementsFailAtTheirOwnAppend)
{
    WriteBatch b(folder);
    BulkAppend in(folder, QStringLiteral("PESSOA"));
    Table p(folder, QStringLiteral("PESSOA"));
    p.open();
    for (int i = 20; i < 30; ++i) {
        ASSERT_FALSE(p.findKey({{"CODIGO", code(i)}}));
        if (i == 25) EXPECT_THROW(in.append({code(22)}), KeyViolation);
        else in.append({code(i)});
    }
    EXPECT_EQ(in.count(), 9);
    in.append({code(30)});
    b.commit();
    EXPECT_EQ(countIn(folder, "PESSOA"), 12);
}


// Edits that a walk posts one after another in a server batch go to the server together. A
// row the server refuses, or one deleted before the edits reach it, dooms the batch as alone;
// nothing of it is stored.
TEST_F(DbBatchTest, ServerOnly_EditsSentTogetherDoomTheBatchForARowRefusedOrGone)
{
    if (!onServer()) GTEST_SKIP() << "writes sent without waiting";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    seisOcorrencias();
    const QString schema = refusesUpdate("OCORRENC", "NEW.valor = 13", "valor recusado");
    const QString apagaQuinta = QStringLiteral("DELETE FROM \"%1\".ocorrenc WHERE hcodigo = '005'").arg(schema);
    struct Caso {
        const char* nome;
        std::function<double(int)> novo;
        std::function<void(int)> antes;
        QString motivo;
        QList<double> depois;
    };
    const Caso casos[] = {
        {"a third row refused", [](int h) { return h == 3 ? 13.0 : 10.0 * h; }, {},
         QStringLiteral("Erro do banco de dados (OCORRENC): valor recusado"), {1, 2, 3, 4, 5, 6}},
        // SQL heeds no record lock: the walk holds the row and read it, yet it goes.
        {"a fifth row deleted", [](int h) { return 10.0 * h; }, [&](int h) { if (h == 2) server->exec(apagaQuinta); },
         QStringLiteral("O registro foi excluído por outro usuário (tabela OCORRENC)"), {1, 2, 3, 4, -1, 6}},
        // Writes handed to the server, without waiting, before the batch's next round trip:
        // their outcome still counts, at the commit.
        {"a third row refused, sent ahead", [](int h) { return h == 3 ? 13.0 : 10.0 * h; },
         [&](int h) {
             if (h != 4) return;
             const ServerTraffic& t = serverTraffic();
             const long long idas = t.roundTrips, enviados = t.statements;
             Database(folder).sendWrites();
             EXPECT_EQ(t.roundTrips - idas, 0);
             EXPECT_GT(t.statements - enviados, 0);
         },
         QStringLiteral("Erro do banco de dados (OCORRENC): valor recusado"), {1, 2, 3, 4, -1, 6}},
    };
    for (const Caso& c : casos) {
        {
            WriteBatch b(folder);
            editaAndando(c.novo, c.antes);
            EXPECT_EQ(commitFailure(b), QStringLiteral("O lote de gravação foi desfeito por um erro anterior: ") + c.motivo) << c.nome;
        }
        EXPECT_EQ(valores(), c.depois) << c.nome;
    }
    // The rows are free again and the next batch stores its edits.
    {
        WriteBatch b(folder);
        editaAndando([](int h) { return 100.0 + h; });
        b.commit();
    }
    EXPECT_EQ(valores(), (QList<double>{101, 102, 103, 104, -1, 106}));
}

// Edits posted one after another keep their place among the batch's other statements: a
// statement between them sees the edits before it and not those after it, and a row edited
// twice keeps its last value.
TEST_F(DbBatchTest, EditsPostedTogetherKeepTheirPlaceAmongOtherStatements)
{
    seisOcorrencias();
    {
        WriteBatch b(folder);
        Query soma(folder);
        soma.setSql(QStringLiteral("UPDATE OCORRENC SET VALOR = VALOR + 0.5 WHERE CODFUN = '000001'"));
        Table o(folder, QStringLiteral("OCORRENC"));
        o.open();
        editaAndando([](int h) { return 10.0 * h; }, [&](int h) { if (h == 3) soma.execSQL(); });
        ASSERT_TRUE(o.findKey({{"OCORRANO", "2026"}, {"OCORRMES", "11"}, {"TIPOFOLHA", "M"}, {"HCODIGO", "004"}, {"CODFUN", "000001"}}));
        for (double v : {7.0, 8.0}) {
            o.edit();
            o.fieldByName("VALOR").setAsFloat(v);
            o.post();
        }
        b.commit();
    }
    EXPECT_EQ(valores(), (QList<double>{10.5, 20.5, 30, 8, 50, 60}));
}

// A table made again with another type for a field is written and read by its new definition:
// nothing prepared for the table as it was (a read, an edit, edits sent together over arrays
// of the old type) runs against it. Made again by this connection, and on a server by another
// workstation, whose change this connection learns from the server.
TEST_F(DbBatchTest, ATableMadeAgainWithOtherTypesIsWrittenAndReadByItsNewDefinition)
{
    auto def = [](FieldType valor) {
        TableDef d;
        d.name = QStringLiteral("PRECO");
        d.fields = {fd("CODIGO", FieldType::Alpha, 6), fd("VALOR", valor, valor == FieldType::Alpha ? 10 : 0)};
        d.primaryKey = {"CODIGO"};
        return d;
    };
    // Two rows stored, then both edited in one batch; what a read by SQL finds after.
    auto escreveLe = [&](const QVariant& primeiro, const QVariant& segundo) {
        Table t(folder, QStringLiteral("PRECO"));
        t.open();
        for (const char* c : {"000001", "000002"}) {
            t.append();
            t.fieldByName("CODIGO").setAsString(QString::fromLatin1(c));
            t.post();
        }
        {
            WriteBatch b(folder);
            for (const auto& [c, v] : {std::pair{"000001", primeiro}, std::pair{"000002", segundo}}) {
                EXPECT_TRUE(t.findKey({{"CODIGO", QString::fromLatin1(c)}}));
                t.edit();
                t.fieldByName("VALOR").setValue(v);
                t.post();
            }
            b.commit();
        }
        Query q(folder);
        q.setSql(QStringLiteral("SELECT VALOR FROM PRECO ORDER BY CODIGO"));
        q.open();
        QList<QVariant> out;
        for (; !q.eof(); q.next()) out << q.field(0).value();
        return out;
    };
    Database db(folder);
    db.createTable(def(FieldType::Number));
    EXPECT_EQ(escreveLe(1.5, 2.25), (QList<QVariant>{1.5, 2.25}));
    db.dropTable(QStringLiteral("PRECO"));
    db.createTable(def(FieldType::Alpha));
    EXPECT_EQ(escreveLe(QStringLiteral("0012"), QStringLiteral("007")), (QList<QVariant>{QStringLiteral("0012"), QStringLiteral("007")}));
    if (!onServer()) return;

    // Another workstation gives the field back its number type, as its layer would: the column,
    // the catalogue and the notification that tells the others.
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString s = serverSchema(folder);
    server->exec(QStringLiteral("BEGIN; DELETE FROM \"%1\".preco;"
                                "ALTER TABLE \"%1\".preco DROP CONSTRAINT preco_valor_check,"
                                " ALTER COLUMN valor TYPE double precision USING NULL;"
                                "UPDATE \"%1\"._pm_fields SET type = 'N', size = 0 WHERE name = 'VALOR'"
                                " AND tid = (SELECT id FROM \"%1\"._pm_tables WHERE name = 'PRECO');"
                                "SELECT pg_notify('paymora', '%1 ddl'); COMMIT")
                     .arg(s));
    EXPECT_EQ(escreveLe(3.5, 4.75), (QList<QVariant>{3.5, 4.75}));
}

// A table of tens of megabytes dropped in a batch that already wrote: SQLite's statement
// journal for it, kept in memory, grows past SQLite's spill size without failing.
TEST_F(DbBatchTest, ALargeTableIsReplacedInsideABatch)
{
    constexpr int kLinhas = 120000;
    {
        WriteBatch b(folder);
        BulkAppend in(folder, QStringLiteral("OCORRENC"));
        const QString centro(10, u'C');
        for (int i = 0; i < kLinhas; ++i)
            in.append({QStringLiteral("2026"), QStringLiteral("11"), QStringLiteral("M"), QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0')),
                       QStringLiteral("%1").arg(i / 1000, 6, 10, QChar(u'0')), i, i * 1.25, centro, QStringLiteral("S")});
        b.commit();
    }
    {
        WriteBatch b(folder);
        Table p(folder, QStringLiteral("PESSOA"));
        p.open();
        addPessoa(p, "000003");
        Database db(folder);
        ASSERT_NO_THROW(db.dropTable(QStringLiteral("OCORRENC")));
        db.createTable(ocorrencDef());
        b.commit();
    }
    EXPECT_EQ(rows(folder, "OCORRENC"), 0);
    EXPECT_EQ(rows(folder, "PESSOA"), 3);
}

