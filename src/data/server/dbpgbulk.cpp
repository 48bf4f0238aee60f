// Bulk appends of the PostgreSQL driver, and inserts sent without waiting.
#include "data/server/dbpg_p.h"

namespace plat::pg {

// Rows go in groups, each one COPY under a savepoint. A group is sent without waiting for
// its end, so the server stores it while the next one is gathered; the next use of the
// connection collects it. A group that fails (a key violation) is undone to its savepoint and
// its rows go in one by one, with the insert that skips an existing key, up to the row that
// fails. A group of few rows (the rows of one employee) goes instead as one insert of arrays
// of its values in one round trip (a COPY waits for the server before its rows can go and
// again for its end), which skips rows whose key is taken and returns the rowids it stored:
// no savepoint, whose subtransaction each group would pay for. When it stored fewer rows than
// it was given, those it stored are deleted and the group goes in one by one as a failed COPY
// does. Sent by another statement, such a group goes into the pipeline ahead of it, in the
// same round trip; the replay follows that round trip (see PgDriver::readGroup), and the batch
// is doomed.
class PgBulk : public DbBulk {
public:
    static constexpr size_t kGroupRows = 2000;
    static constexpr qsizetype kGroupBytes = 2 << 20;
    static constexpr size_t kFewRows = 3;           // fewer go alone between the statements that need them
    static constexpr size_t kArrayRows = 256;       // fewer go as arrays, not by a COPY

    PgBulk(PgDriver& d, const QString& quotedTable, const std::vector<FieldDef>& fields, const QString& label)
        : d(d), table(quotedTable), label(label), columns(fields.size())
    {
        QStringList names, lowered, arrays;
        for (const FieldDef& f : fields) {
            names << quoted(f.name);
            lowered << quoted(f.name.toLower());
            // As the columns hold them (see columnSql).
            const bool integer = f.type == FieldType::Short || f.type == FieldType::Long ||
                                 f.type == FieldType::AutoInc || f.type == FieldType::Logical;
            arrays << QStringLiteral("$%1::%2[]").arg(arrays.size() + 1).arg(
                f.type == FieldType::Number ? QStringLiteral("double precision") : integer ? QStringLiteral("integer") : QStringLiteral("text"));
        }
        copy = "SAVEPOINT pm_bulk; " +
               translate(tokenize(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, names.join(u',')))).sql;
        bareName = QString(table).remove(u'"').toLower().toUtf8();
        fromArrays = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3) ON CONFLICT DO NOTHING RETURNING rowid")
                         .arg(quoted(QString::fromUtf8(bareName)), lowered.join(u','), arrays.join(u','))
                         .toUtf8();
        undo = QStringLiteral("DELETE FROM %1 WHERE rowid = ANY($1::bigint[])").arg(quoted(QString::fromUtf8(bareName))).toUtf8();
        // Prepared once for the connection: sent as text, the server parses and plans it again
        // for every group. Without it the text goes as before.
        Result failed;
        arraysStmt = d.serverStatement(fromArrays, false, failed);
        d.bulks.push_back(this);
    }
    ~PgBulk() override
    {
        unhold();
        d.bulks.erase(std::remove(d.bulks.begin(), d.bulks.end(), this), d.bulks.end());
        if (d.flying == this || !held.rows.empty()) sendFromElsewhere();
        if (!inPipeline.empty()) d.collect();
    }
    // Whether a statement of the (translated) text reads or writes the table by its name;
    // another name that contains it counts too.
    bool needs(const QByteArray& sql) const
    {
        // Asked before every statement, of the few texts a run sends again and again: the
        // answer is kept by text, a text held (shared, so unchanged) while it is kept.
        for (const auto& [text, answer] : asked)
            if (text.constData() == sql.constData() && text.size() == sql.size()) return answer;
        const bool answer = sql.contains(bareName);
        asked[nextAsked] = {sql, answer};
        nextAsked = (nextAsked + 1) % asked.size();
        return answer;
    }
    bool holds() const { return !held.rows.empty(); }
    // A statement that needs the rows ran (or would have sent them).
    void touch() { touched = true; }
    void add(const std::vector<QVariant>& row, qint64 ordinal) override
    {
        if (held.rows.empty()) d.holding.push_back(this);
        held.rows.push_back(row);
        held.ordinals.push_back(ordinal);
        // What the row's text takes at most (a text's UTF-8 three bytes a letter): most groups
        // go as arrays, and only a COPY needs the text.
        for (const QVariant& v : row) held.bytes += v.typeId() == QMetaType::QString ? 3 * static_cast<const QString*>(v.constData())->size() + 1 : 26;
        if (held.rows.size() >= kGroupRows || held.bytes >= kGroupBytes) sendGroup(false);
    }
    void send() override { sendGroup(true); }
    bool gathering() override
    {
        if (alone && !touched) alone = false;   // nothing that needs the rows ran since the last row
        return !alone;
    }
    void wentAlone() override
    {
        alone = true;
        touched = false;
    }
    // Collected or sent by another use of the connection: a row that could not be stored
    // dooms the batch.
    void sendFromElsewhere() noexcept
    {
        // A row or two at a time: statements that need them come between the rows.
        if (held.rows.size() < kFewRows) alone = true;
        touched = true;
        elsewhere = true;
        try {
            sendGroup(true);
        } catch (const DbError& e) {
            if (failure.isEmpty()) failure = e.text();
        }
        elsewhere = false;
        doomIfFailed();
    }
    // The outcome of a group sent into the pipeline, read in order: stored, skipped by the
    // server after an earlier failure (its rows are lost with the batch), or failed (kept for
    // replay()). `r`: the insert's result.
    enum class Outcome { Stored, Skipped, Failed };
    void landed(Outcome o, const PGresult* r = nullptr) noexcept
    {
        if (inPipeline.empty()) return;
        Group g = std::move(inPipeline.front());
        inPipeline.pop_front();
        if (o == Outcome::Failed) {
            toReplay = std::move(g);
            toReplay.stored = storedBy(r);
        } else if (o == Outcome::Skipped) {
            skippedRows += qint64(g.rows.size());
        }
    }
    // Whether the insert of a group of `rows` stored them all.
    static bool storedAll(const PGresult* r, size_t rows) { return PQresultStatus(r) == PGRES_TUPLES_OK && size_t(PQntuples(r)) == rows; }
    // After the pipeline in which the group fell short: the rows it stored deleted, then row by
    // row as any failed group; doomed: the server skipped statements of the batch after it.
    void replay(const QString& why, bool doomed) noexcept
    {
        Group g = std::move(toReplay);
        toReplay = {};
        try {
            // Straight to the connection: rows held since then go after the replay.
            undoStored(g);
            if (!failedRow) oneByOne(g);
        } catch (const DbError& e) {
            if (failure.isEmpty()) failure = e.text();
        }
        if (failedRow) notStored += skippedRows;
        skippedRows = 0;
        if (doomed && failure.isEmpty()) failure = why;
        doomIfFailed();
    }
    // The transaction rolls back: nothing held or sent counts.
    void drop() noexcept
    {
        inPipeline.clear();
        toReplay = {};
        skippedRows = 0;
        unhold();
        if (d.flying == this) {
            d.flying = nullptr;
            while (PGresult* r = PQgetResult(d.conn)) PQclear(r);
        }
        held = {};
        sent = {};
    }

private:
    struct Group {
        std::vector<std::vector<QVariant>> rows;   // for a replay one by one
        std::vector<qint64> ordinals;              // what errors name
        qint64 bytes = 0;                          // the most its COPY text takes
        QByteArray stored;                         // rowids an insert that fell short stored, as an array
    };

    // The rowids a result of the insert over arrays returns, as an array's text.
    static QByteArray storedBy(const PGresult* r)
    {
        QByteArray ids("{");
        const int n = r && PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0;
        for (int i = 0; i < n; ++i) {
            if (i) ids += ',';
            ids += PQgetvalue(r, i, 0);
        }
        return ids + '}';
    }
    // The rows in COPY's text form: tab between values, \N for NULL, backslash escapes.
    QByteArray copyText(const Group& g)
    {
        QByteArray data;
        data.reserve(qsizetype(std::min<qint64>(g.bytes, kGroupBytes)));
        for (const std::vector<QVariant>& row : g.rows) {
            addCopyRow(data, row);
            data += '\n';
        }
        return data;
    }
    void addCopyRow(QByteArray& data, const std::vector<QVariant>& row)
    {
        for (size_t i = 0; i < columns; ++i) {
            if (i) data += '\t';
            const QVariant& v = row[i];
            if (v.isNull() || !v.isValid()) { data += "\\N"; continue; }
            setParamText(text, v);
            const auto special = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
            if (std::none_of(text.cbegin(), text.cend(), special)) {
                data += text;
                continue;
            }
            for (char c : std::as_const(text)) {
                switch (c) {
                case '\\': data += "\\\\"; break;
                case '\t': data += "\\t"; break;
                case '\n': data += "\\n"; break;
                case '\r': data += "\\r"; break;
                default: data += c;
                }
            }
        }
    }
    // The rows of a group that fell short, deleted: the group is replayed as if it had failed.
    void undoStored(const Group& g)
    {
        if (g.stored.isEmpty() || g.stored == "{}") return;
        const char* v[] = {g.stored.constData()};
        Result r(pqExecParams(d.conn, undo.constData(), 1, nullptr, v, nullptr, nullptr, 0));
        if (!r.ok()) d.fail(r, label);
    }

    void unhold() { d.holding.erase(std::remove(d.holding.begin(), d.holding.end(), this), d.holding.end()); }
    void doomIfFailed() noexcept
    {
        if (failure.isEmpty()) return;
        d.batchBroken = true;
        if (d.brokenWhy.isEmpty()) d.brokenWhy = failure;
    }
    // Sends the held rows; `wait`: until they are stored.
    void sendGroup(bool wait)
    {
        unhold();
        Group g = std::move(held);
        held = {};
        land();
        if (failedRow) {
            notStored += qint64(g.rows.size());
            return;
        }
        if (g.rows.empty()) return;
        if (g.rows.size() < kArrayRows) {
            if (elsewhere) sendArraysAhead(std::move(g));
            else sendArrays(g);
            return;
        }
        PGconn* c = d.check();
        Result r(pqExec(c, copy.constData()));
        if (PQresultStatus(r.r) != PGRES_COPY_IN) d.fail(r, label);
        const QByteArray data = copyText(g);
        if (PQputCopyData(c, data.constData(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1) d.lost();
        sent = std::move(g);
        d.flying = this;
        if (wait) land();
    }
    // Collects the group sent last.
    void land()
    {
        if (d.flying != this) return;
        d.flying = nullptr;
        PGconn* c = d.conn;
        sentStatements(0, true);       // the wait for the COPY's end
        Result done(PQgetResult(c));
        while (PGresult* more = PQgetResult(c)) PQclear(more);
        const Group g = std::move(sent);
        sent = {};
        if (done.ok()) {
            // Nobody waits for it; a failure dooms the batch.
            PGconn* pc = d.pipeline(QByteArray(""));
            if (!pqSendQueryParams(pc, "RELEASE SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0)) d.lost();
            d.sentLater({label, QString()});
            return;
        }
        if (PQstatus(c) != CONNECTION_OK) d.lost();
        d.runText("ROLLBACK TO SAVEPOINT pm_bulk");
        d.runText("RELEASE SAVEPOINT pm_bulk");
        oneByOne(g);
    }
    // A column's values as an array's text each.
    std::vector<QByteArray> arraysOf(const Group& g) const
    {
        std::vector<QByteArray> arrays(columns, QByteArray("{"));
        QByteArray text;
        for (const std::vector<QVariant>& row : g.rows) {
            for (size_t i = 0; i < columns; ++i) {
                const QVariant& v = row[i];
                const bool null = v.isNull() || !v.isValid();
                if (!null) setParamText(text, v);
                addElement(arrays[i], text, null);
            }
        }
        for (QByteArray& a : arrays) a += '}';
        return arrays;
    }
    bool sendFromArrays(PGconn* c, const std::vector<const char*>& v)
    {
        if (arraysStmt) return pqSendQueryPrepared(c, arraysStmt->name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
        return pqSendQueryParams(c, fromArrays.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    }
    // The group as one insert of arrays, into the pipeline ahead of the statement that sends
    // it; its outcome is read with that statement's.
    void sendArraysAhead(Group g)
    {
        const std::vector<QByteArray> arrays = arraysOf(g);
        std::vector<const char*> v;
        for (const QByteArray& a : arrays) v.push_back(a.constData());
        PGconn* c = d.conn;
        if (!d.piped) {
            if (!d.enterPipeline()) d.lost();
            d.piped = true;
        }
        if (!sendFromArrays(c, v)) d.lost();
        const int rows = int(g.rows.size());
        inPipeline.push_back(std::move(g));
        d.later.push_back({.what = label, .noRows = QString(), .rows = rows, .group = this});
    }
    // The group as one insert of arrays, sent with what waits to be sent.
    void sendArrays(Group& g)
    {
        const std::vector<QByteArray> arrays = arraysOf(g);
        std::vector<const char*> v;
        for (const QByteArray& a : arrays) v.push_back(a.constData());
        d.joinFor(fromArrays);
        Result out;
        if (!d.pipelined([&](PGconn* pc) { return sendFromArrays(pc, v); }, &out, 1))
            d.lost();
        if (storedAll(out.r, g.rows.size())) return;
        if (!out.ok()) d.fail(out, label);
        g.stored = storedBy(out.r);
        undoStored(g);
        oneByOne(g);
    }
    // Each row with the insert that skips an existing key, up to the first it skips.
    void oneByOne(const Group& g)
    {
        if (!one) {
            one = d.prepare(d.insertSql(table, int(columns)));
            one->label = label;
        }
        for (size_t r = 0; r < g.rows.size(); ++r) {
            one->reset();
            for (size_t i = 0; i < columns; ++i) one->bind(int(i) + 1, g.rows[r][i]);
            const bool stored = one->step();
            while (one->step()) {}
            one->reset();
            if (!stored) {
                failedRow = g.ordinals[r];
                notStored = qint64(g.rows.size() - r - 1);
                failure = QStringLiteral("Violação de chave: %1 (linha %2 da carga)").arg(label).arg(failedRow);
                return;
            }
        }
    }

    PgDriver& d;
    const QString table, label;
    const size_t columns;
    QByteArray text;                  // a value's text, its buffer used again for the next
    QByteArray copy;                  // the savepoint and the COPY statement
    QByteArray fromArrays;            // the insert of a group's values as one array a column
    std::shared_ptr<Prepared> arraysStmt;   // fromArrays on the server; null: sent as text
    QByteArray undo;                  // the delete of the rows such an insert stored
    std::unique_ptr<DbStmt> one;      // one row, skipping an existing key
    Group held;                       // not sent yet
    Group sent;                       // sent, not collected yet
    QByteArray bareName;              // the table's name as statements spell it
    mutable std::array<std::pair<QByteArray, bool>, 8> asked;   // texts asked of needs() lately
    mutable size_t nextAsked = 0;
    bool alone = true;                // rows go on their own, not held
    bool touched = true;              // a statement that needs the rows ran since the last row
    bool elsewhere = false;           // another statement sends the group
    std::deque<Group> inPipeline;     // sent ahead of another statement, outcome not read yet
    Group toReplay;                   // failed there
    qint64 skippedRows = 0;           // rows of groups the server skipped after it
};

bool PgDriver::readGroup(const Later& l) noexcept
{
    PGconn* c = conn;
    Result out(PQgetResult(c));
    if (!out.r || PQstatus(c) != CONNECTION_OK) {
        connectionGone();
        return false;
    }
    while (PGresult* end = PQgetResult(c)) PQclear(end);
    if (PQresultStatus(out.r) == PGRES_PIPELINE_ABORTED) {
        l.group->landed(PgBulk::Outcome::Skipped);
        skipped(l.what);
    } else if (PgBulk::storedAll(out.r, size_t(l.rows))) {
        l.group->landed(PgBulk::Outcome::Stored);
    } else {
        // A row skipped for its key (a failure of another kind leaves the transaction failed,
        // and the replay says so).
        l.group->landed(PgBulk::Outcome::Failed, out.r);
        groupFailed = l.group;
        groupFailure = out.ok() ? QStringLiteral("Violação de chave: %1").arg(l.what) : failureText(out, l.what);
        groupErred = !out.ok();
        skippedAfterGroup = false;
    }
    return true;
}

void PgDriver::replayGroup() noexcept
{
    PgBulk* b = std::exchange(groupFailed, nullptr);
    const bool doomed = std::exchange(skippedAfterGroup, false);
    if (rollingBack || !b) return;
    b->replay(groupFailure, doomed);
}

DbStmt& PgDriver::Drawn::withId(DbStmt& st)
{
    auto& from = static_cast<PgStmt&>(st);
    auto& to = static_cast<PgStmt&>(*insert);
    to.reset();
    // Swapped, not copied: the texts bound to `from` next reuse buffers that nobody shares.
    std::swap_ranges(from.values.begin(), from.values.end(), to.values.begin());
    std::copy(from.nulls.begin(), from.nulls.end(), to.nulls.begin());
    to.bind(int(from.values.size()) + 1, ids.front());
    ids.pop_front();
    from.reset();
    return to;
}

qint64 PgDriver::drawId(Drawn& d, const QString& quotedTable, const QString& table)
{
    // Runs a statement after what was sent without waiting.
    const auto run = [&](const char* sql, const std::vector<const char*>& v) {
        Result r;
        if (!pipelined([&](PGconn* pc) { return pqSendQueryParams(pc, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0); },
                       &r, 1))
            lost();
        if (!r.ok()) fail(r, table);
        return r;
    };
    if (d.sequence.isEmpty()) {
        const QByteArray name = quoted(QString(quotedTable).remove(u'"').toLower()).toUtf8();
        const Result r = run("SELECT pg_get_serial_sequence($1, 'rowid')", {name.constData()});
        d.sequence = PQgetvalue(r.r, 0, 0);
        if (d.sequence.isEmpty()) throw DbError(QStringLiteral("Erro do banco de dados (%1): sem sequência de identidades").arg(table));
    }
    if (d.ids.empty()) {
        const QByteArray n = QByteArray::number(d.block);
        const Result r = run("SELECT nextval($1::regclass) FROM generate_series(1, $2::int)", {d.sequence.constData(), n.constData()});
        for (int i = 0; i < PQntuples(r.r); ++i) d.ids.push_back(QByteArray(PQgetvalue(r.r, i, 0)).toLongLong());
        std::sort(d.ids.begin(), d.ids.end());
        d.block = std::min(d.block * 2, kMostDrawn);
        if (d.ids.empty()) throw DbError(QStringLiteral("Erro do banco de dados (%1): sem sequência de identidades").arg(table));
    }
    return d.ids.front();
}

qint64 PgDriver::insertLater(DbStmt& st, const QString& quotedTable, const QString& table)
{
    auto* from = dynamic_cast<PgStmt*>(&st);
    if (!inBatch || dead || !from || !from->isInsert || from->user) return 0;
    forgetStaleIds();
    Drawn& d = drawn[table];
    if (!d.insert) {
        d.insert = prepare(QStringLiteral("INSERT INTO %1 VALUES (%2) ON CONFLICT DO NOTHING RETURNING rowid")
                               .arg(quotedTable, QStringList(qsizetype(from->values.size() + 1), QStringLiteral("?")).join(u',')));
        d.insert->label = table;
    }
    auto& ins = static_cast<PgStmt&>(*d.insert);
    const Shape* s = insertShapeOf(ins);
    // Rows that bulk appends hold for the table go before it, as before any statement on it.
    if (!s || flying || needsHeld(ins.t.sql)) joinFor(ins.t.sql);
    else if (!bulks.empty()) touchBulks(&ins.t.sql);
    const qint64 id = drawId(d, quotedTable, table);
    d.withId(st);
    if (d.keyTaken.isEmpty()) d.keyTaken = QStringLiteral("Violação de chave: %1").arg(table);
    const QString& noRows = d.keyTaken;
    if (s) {
        queueWrite(ins, *s, ins.named(), noRows, true);
    } else {
        const std::vector<const char*> v = ins.params();
        PGconn* c = pipeline(ins.t.sql);
        if (!pqSendQueryPrepared(c, ins.ps->name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) lost();
        sentLater({.what = ins.named(), .noRows = noRows, .key = true});
    }
    ins.take(Result());
    return id;
}

std::unique_ptr<DbBulk> PgDriver::bulk(const QString& quotedTable, const std::vector<FieldDef>& fields, const QString& label)
{
    return std::make_unique<PgBulk>(*this, quotedTable, fields, label);
}

namespace {
// Statements that end or mark a part of the transaction: rows held before them belong before
// them (a savepoint undone later keeps them; one undone now takes them back).
bool controlsTransaction(const QByteArray& sql)
{
    // The leading word read in place, in lower case: every statement sent asks.
    const char* p = sql.constData();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '(')) ++i;
    char w[10];
    size_t len = 0;
    for (; i < n && ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')); ++i)
        if (len < sizeof w) w[len++] = char(p[i] | 0x20);
    if (len < sizeof w)
        for (const std::string_view c : {"savepoint", "rollback", "commit", "end", "abort", "begin", "start", "prepare"})
            if (c.size() == len && std::memcmp(c.data(), w, len) == 0) return true;
    // More than one statement: any of them might.
    const void* semi = std::memchr(p + i, ';', size_t(n - i));
    if (!semi) return false;
    for (const char* q = static_cast<const char*>(semi) + 1; q < p + n; ++q)
        if (!std::isspace(static_cast<unsigned char>(*q))) return true;
    return false;
}
}

bool PgDriver::needsHeld(const QByteArray& sql) const
{
    if (holding.empty()) return false;
    if (controlsTransaction(sql)) return true;
    for (const PgBulk* b : holding)
        if (b->needs(sql)) return true;
    return false;
}

void PgDriver::touchBulks(const QByteArray* sql) noexcept
{
    const bool all = !sql || controlsTransaction(*sql);
    for (PgBulk* b : bulks)
        if (all || b->needs(*sql)) b->touch();
}

void PgDriver::sendHeld(const QByteArray* sql) noexcept
{
    if (flying) flying->sendFromElsewhere();
    const bool all = !sql || controlsTransaction(*sql);
    for (PgBulk* b : std::vector<PgBulk*>(bulks)) {
        if (!all && !b->needs(*sql)) continue;
        if (b->holds()) b->sendFromElsewhere();
        else b->touch();
    }
}

void PgDriver::dropHeld() noexcept
{
    if (flying) flying->drop();
    while (!holding.empty()) holding.back()->drop();
}


} // namespace plat::pg
