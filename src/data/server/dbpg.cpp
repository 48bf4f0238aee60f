// The PostgreSQL driver's statements and connection use (see dbpg_p.h).
#include "data/server/dbpg_p.h"

#include <cerrno>
#include <poll.h>

namespace plat::pg {

PgDriver::~PgDriver()
{
    if (conn) PQfinish(conn);
}

void PgDriver::opening(const QString& table)
{
    // Once a connection, outside a transaction (one would hold the table's statistics lock to
    // its end); a table another session is counting is left to it.
    const QString name = table.toLower();
    if (counted.contains(name) || inTransaction()) return;
    counted.insert(name);
    const QByteArray q = quoted(name).toUtf8();
    const char* v[] = {q.constData()};
    Result r(pqExecParams(check(), "SELECT pg_relation_size(c.oid) > 0 AND (c.reltuples < 0 OR c.relpages = 0)"
                                   " FROM pg_catalog.pg_class c WHERE c.oid = to_regclass($1)", 1, nullptr, v, nullptr, nullptr, 0));
    if (r.ok() && PQntuples(r.r) == 1 && PQgetvalue(r.r, 0, 0)[0] == 't') PQclear(pqExec(conn, "ANALYZE (SKIP_LOCKED) " + q));
}

std::unique_ptr<DbStmt> PgDriver::prepare(const QString& sql)
{
    const LayerText& l = layerText(sql);
    Result failed;
    std::shared_ptr<Prepared> p = serverStatement(l.t.sql, false, failed);
    if (!p) fail(failed, sql);
    auto st = std::make_unique<PgStmt>(*this, std::move(p), l.t, l.ro, l.isInsert);
    st->hideRowid = l.hideRowid;
    return st;
}

const PgDriver::LayerText& PgDriver::layerText(const QString& sql)
{
    if (auto it = texts.constFind(sql); it != texts.constEnd()) return *it;
    if (texts.size() >= kMostTexts) texts.clear();
    const auto toks = tokenize(sql);
    LayerText l{translate(toks), readsOnly(toks), firstWord(toks) == u"insert", false};
    l.hideRowid = l.ro && !namesRowid(toks);
    return *texts.insert(sql, std::move(l));
}

qint64 PgDriver::definitionsEpoch()
{
    drainNotifies(false);
    return ddlVersion + ownDdl;
}

qint64 PgDriver::statementsEpoch()
{
    const qint64 epoch = definitionsEpoch();
    if (epoch != preparedEpoch) retireStatements(epoch);
    return epoch;
}

std::shared_ptr<Prepared> PgDriver::serverStatement(const QByteArray& sql, bool restricted, Result& failed)
{
    const qint64 epoch = statementsEpoch();
    const QByteArray key = restricted ? "r:" + sql : sql;
    if (auto it = preparedByText.find(key); it != preparedByText.end()) {
        it->second->lastUse = ++useSeq;
        return it->second;
    }
    if (preparedByText.size() >= kMostPrepared) evictStatements();
    auto p = std::make_shared<Prepared>();
    p->name = "pm" + QByteArray::number(++stmtSeq);
    p->epoch = epoch;
    p->lastUse = ++useSeq;
    PGconn* c = checkFor(QByteArray(""));
    deallocateUnused(c);
    Result r(pqPrepare(c, p->name.constData(), sql.constData(), 0, nullptr));
    if (!r.ok()) {
        failed = std::move(r);
        return nullptr;
    }
    preparedByText.emplace(key, p);
    return p;
}

void PgDriver::retireStatements(qint64 epoch)
{
    for (auto& [text, p] : preparedByText) {
        if (p.use_count() == 1) unused.push_back(p->name);
        else retired.push_back(std::move(p));
    }
    preparedByText.clear();
    // The statements over arrays were made from the single ones: they go too. The queued
    // writes may still point at them; they go once nothing is queued.
    retiredShapes.push_back(std::move(shapes));
    shapes.clear();
    ++shapeGen;
    relNames.clear();
    preparedEpoch = epoch;
}

void PgDriver::evictStatements()
{
    std::vector<std::pair<quint64, QByteArray>> idle;
    for (const auto& [text, p] : preparedByText)
        if (p.use_count() == 1) idle.emplace_back(p->lastUse, text);
    std::sort(idle.begin(), idle.end());
    for (size_t i = 0; i < idle.size() && i < kMostPrepared / 4; ++i) {
        auto it = preparedByText.find(idle[i].second);
        unused.push_back(it->second->name);
        preparedByText.erase(it);
    }
}

void PgDriver::deallocateUnused(PGconn* c)
{
    for (auto it = retired.begin(); it != retired.end();) {
        if (it->use_count() == 1) {
            unused.push_back((*it)->name);
            it = retired.erase(it);
        } else {
            ++it;
        }
    }
    if (unused.empty() || PQtransactionStatus(c) == PQTRANS_INERROR) return;
    QByteArray sql;
    for (const QByteArray& n : unused) sql += "DEALLOCATE " + n + ';';
    unused.clear();
    PQclear(pqExec(c, sql.constData()));
}

void PgDriver::reprepare(PgStmt& st)
{
    Result failed;
    std::shared_ptr<Prepared> p = serverStatement(st.t.sql, st.restricted, failed);
    if (!p) fail(failed, st.named());
    st.ps = std::move(p);
    st.mapped = false;
    st.shown.clear();
}

void PgDriver::exec(const QString& sql)
{
    if (sql.isEmpty()) return;
    const auto toks = tokenize(sql);
    const Translated t = translate(toks);
    run(t.sql, sql);
    if (changesDefinitions(toks)) definitionsChanged(sql);
}

bool PgDriver::changesDefinitions(const std::vector<Token>& toks)
{
    const QString w = firstWord(toks);
    return w == u"create" || w == u"drop" || w == u"alter";
}

void PgDriver::definitionsChanged(const QString& what)
{
    ++ownDdl;
    drawn.clear();
    const QByteArray payload = schemaUtf8 + " ddl";
    const char* v[] = {payload.constData()};
    Result r(pqExecParams(check(), "SELECT pg_notify('paymora', $1)", 1, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok()) fail(r, what);
}

qint64 PgDriver::insert(DbStmt& st, const QString& table)
{
    // While identities drawn ahead for the table are left, the rows this connection inserts
    // take them, so that their identities keep the order they were inserted in.
    forgetStaleIds();
    const auto b = drawn.find(table);
    DbStmt& run = b != drawn.end() && !b->second.ids.empty() ? b->second.withId(st) : st;
    if (!run.step()) throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(table));
    const qint64 id = run.column(0).toLongLong();
    while (run.step()) {}
    return id;
}

void PgDriver::forgetStaleIds()
{
    const qint64 epoch = definitionsEpoch();
    if (drawnDdl == epoch) return;
    drawn.clear();
    drawnDdl = epoch;
}

QString PgDriver::insertSql(const QString& quotedTable, int fields)
{
    return QStringLiteral("INSERT INTO %1 VALUES (%2) ON CONFLICT DO NOTHING RETURNING rowid")
        .arg(quotedTable, QStringList(qsizetype(fields), QStringLiteral("?")).join(u','));
}

void PgDriver::rollback() noexcept
{
    dropQueuedWrites();           // undone anyway; the unlocks still go
    rollingBack = true;
    collect();
    rollingBack = false;
    dropAheadQuietly();           // its reads may have seen what is undone
    dropHeld();
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) == PQTRANS_IDLE) return;
    PQclear(pqExec(conn, "ROLLBACK"));
    unlockStale();
}

bool PgDriver::inTransaction()
{
    collect();
    if (flying) {
        sendHeld();
        collect();
    }
    return conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE;
}

void PgDriver::commitBatch(bool sync)
{
    check();                      // rows held by bulk appends go first; they may doom the batch
    if (batchBroken) {
        const QString text = QStringLiteral("O lote de gravação foi desfeito por um erro anterior: %1").arg(brokenWhy);
        if (brokenByKey) throw KeyViolation(text);
        throw DbError(text);
    }
    // A batch handed to the OS only may commit without waiting for the server's sync: where
    // the session waits for it, the setting for this transaction and the commit go in one
    // round trip.
    if (sync && durability() == Durability::PowerSafe) return commit();
    if (syncApplied == 0) {
        // The session commits unsynced already.
        commit();
        unsynced = true;
        return;
    }
    Result out[2];
    checkFor(QByteArray("COMMIT"));
    if (!pipelined([&](PGconn* pc) {
            return pqSendQueryParams(pc, "SET LOCAL synchronous_commit = off", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                   pqSendQueryParams(pc, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        }, out, 2))
        lost();
    if (!out[0].ok()) fail(out[0], QStringLiteral("SET LOCAL synchronous_commit = off"));
    if (!out[1].ok()) fail(out[1], QStringLiteral("COMMIT"));
    unsynced = true;
}

quint32 PgDriver::dataVersion()
{
    drainNotifies(false);
    return version;
}

qint64 PgDriver::schemaVersion()
{
    drainNotifies(true);
    return ddlVersion + ownDdl;
}

bool PgDriver::followNextLock(DbStmt* st)
{
    if (!st) return true;
    auto* p = dynamic_cast<PgStmt*>(st);
    if (!p || p->user) return false;
    if (std::find(followers.begin(), followers.end(), p) == followers.end()) followers.push_back(p);
    return true;
}

void PgDriver::unfollow(DbStmt* st)
{
    followers.erase(std::remove(followers.begin(), followers.end(), st), followers.end());
    std::erase_if(rowLocks, [&](const RowLocks& r) { return r.st == st; });
}

void PgDriver::applyDurability()
{
    if (inBatch || !conn) return;
    // Set once for the session while it holds: a batch's end asks again each time.
    const int wanted = durability() == Durability::PowerSafe ? 1 : 0;
    if (wanted == syncApplied) return;
    const bool lasting = !inTransaction();   // a SET in a transaction is undone with it
    runText(wanted ? "SET synchronous_commit = on" : "SET synchronous_commit = off");
    syncApplied = lasting ? wanted : -1;
}

QString PgDriver::columnSql(const FieldDef& f)
{
    const QString q = quoted(f.name.toLower());
    switch (f.type) {
    case FieldType::Alpha: return q + QStringLiteral(" text COLLATE \"C\" CHECK (char_length(%1) <= %2)").arg(q).arg(f.size);
    case FieldType::Number: return q + QStringLiteral(" double precision");
    case FieldType::Short: return q + QStringLiteral(" integer CHECK (%1 BETWEEN -32768 AND 32767)").arg(q);
    case FieldType::Long:
    case FieldType::AutoInc: return q + QStringLiteral(" integer");
    case FieldType::Date:
    case FieldType::Time: return q + QStringLiteral(" text COLLATE \"C\"");
    case FieldType::Logical: return q + QStringLiteral(" integer");
    }
    return q;
}

namespace {
// Tables made as an older version made them, for the tests and benchmarks that compare the
// two or move a folder from one to the other (a test hook, see tests/README.md).
bool oldLayout() { return qEnvironmentVariableIntValue("PAYMORA_SERVER_OLD_LAYOUT") == 1; }

bool isEvents(const QString& table) { return table.compare(QLatin1String("OCORRENC"), Qt::CaseInsensitive) == 0; }
} // namespace

// The events table is the one whose rows a batch rewrites by the thousand: the month's run
// updates nearly every event of its month in one batch, and a row's old version keeps its
// place until the batch ends, so an update stays on its page (touching no index) only where
// the page has room for a second version of the row. Measured with the run's libpq floor (the
// run's writes replayed on the same layout) at 1,000 employees x 30 events, median of three
// runs, as a multiple of SQLite's first run:
// - fillfactor 85 (the layout before): 17% of the updates in place, floor 1.25x;
// - fillfactor 50: 93% in place, floor 0.75x; at 10,000 the first run took 21.5 s against
//   28.7 s. The payroll sheet (read by index) took as long, 1.8 to 2.7 s against 2.2 to
//   2.5 s; SEFIP's year read, which walks
//   every page of the year, 3.7 to 4.1 s against 2.0 to 2.3 s (once 2.2 s; its page bitmap
//   gets the memory it needs, see PgUserSql::readsMany): a cost of one file a month against
//   every run's. SEFIP has since read the year of the 13th-salary base alone and its other
//   items in the period's month, and asks each worker for one calculated row instead of
//   reading the month's: at 10,000 its run took 0.76 to 0.84 s against SQLite's 0.46 to
//   0.50 s, and the heap's size no longer weighs on it;
// - 50 and the key kept unique by id_ocor_func made unique in its place (one index fewer for
//   each insert): floor 0.68x, but the key's own order then has no index, and a cursor on the
//   primary index (the averages, the events form) sorts a whole month for its first page.
// The catalogue's indexes keep their own form (one for those of the same fields): SEFIP and the
// other periods' reads go by id_ocor_ano_hcod. None takes VALOR as a covering column: an
// update of a column an index holds never stays in place, and the run rewrites VALOR.
// Other tables, whose rows change one at a time, keep room for a sixth of each page.
QString PgDriver::storageOf(const QString& table) const
{
    if (isEvents(table) && !oldLayout()) return QStringLiteral("fillfactor=50");
    return QStringLiteral("fillfactor=85");
}

QString PgDriver::tableSql(const QString& quotedTable, const QStringList& columns)
{
    const QString t = quotedTable;
    QString name = t.mid(1, t.size() - 2);
    name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return QStringLiteral("CREATE TABLE %1 (%2, rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY) WITH (%3);"
                          "CREATE TRIGGER pm_notify AFTER INSERT OR UPDATE OR DELETE ON %1 "
                          "FOR EACH STATEMENT EXECUTE FUNCTION paymora.pm_notify()")
        .arg(t, columns.join(u','), storageOf(name));
}

std::unique_ptr<DbStmt> PgDriver::tableIndexes(const QString& table)
{
    auto st = prepare(QStringLiteral("SELECT c.relname, i.indisunique, i.indisprimary FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                                     " JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace"
                                     " WHERE n.nspname = current_schema() AND t.relname = ?"));
    st->bind(1, table.toLower());
    return st;
}

std::map<QString, bool> PgDriver::layerIndexes(const QString& table)
{
    std::map<QString, bool> out;
    auto st = tableIndexes(table);
    const QString mine = table.toLower() + u'$';
    while (st->step())
        if (const QString name = st->column(0).toString(); !st->column(2).toBool() && name.startsWith(mine))
            out[name] = st->column(1).toBool();
    return out;
}

QString PgDriver::storedStorage(const QString& table)
{
    auto st = prepare(QStringLiteral("SELECT coalesce(array_to_string(c.reloptions, ','), '') FROM pg_class c"
                                     " JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = ?"));
    st->bind(1, table.toLower());
    return st->step() ? st->column(0).toString() : QString();
}

void PgDriver::restore(const QString& table, const QString& storage)
{
    const QString q = quoted(table.toLower());
    QString byRowid;
    for (auto st = tableIndexes(table); byRowid.isEmpty() && st->step();)
        if (st->column(2).toBool()) byRowid = quoted(st->column(0).toString());
    if (byRowid.isEmpty()) throw DbError(QStringLiteral("Tabela %1: sem a chave de linhas no servidor").arg(table));
    // Rows keep their order; only a rewrite puts the new room on the pages already written.
    exec(QStringLiteral("ALTER TABLE %1 RESET (fillfactor); ALTER TABLE %1 SET (%2); CLUSTER %1 USING %3;"
                        " ALTER TABLE %1 SET WITHOUT CLUSTER; ANALYZE %1").arg(q, storage, byRowid));
}

QStringList PgDriver::storageCheck()
{
    QStringList out;
    Result r(pqExec(check(), "SELECT count(*) FROM pg_namespace WHERE nspname = current_schema()"));
    if (!r.ok() || QByteArray(PQgetvalue(r.r, 0, 0)) != "1")
        out << QStringLiteral("Banco de dados: o esquema %1 não existe no servidor %2").arg(schema, host);
    return out;
}

QStringList PgDriver::storedColumns(const QString& table)
{
    QStringList out;
    auto st = prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema()"
                                     " AND table_name = ? AND column_name <> 'rowid'"));
    st->bind(1, table.toLower());
    while (st->step()) out << st->column(0).toString();
    return out;
}

bool PgDriver::indexExists(const QString& name)
{
    auto st = prepare(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"));
    st->bind(1, name.toLower());
    return st->step();
}

PGconn* PgDriver::readyFor(const QByteArray* sql, bool join)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK) lost();
    sendQueued();
    if (dead) lost();
    const bool sends = flying || (sql ? needsHeld(*sql) : !holding.empty());
    if (!join) collect();
    if (sends) {
        // A few held rows go into the pipeline ahead of a statement that joins it.
        sendHeld(sql);
        if (!join) collect();     // what sending them left unread
    } else if (!bulks.empty()) {
        touchBulks(sql);
    }
    return conn;
}

bool PgDriver::pipelined(const std::function<bool(PGconn*)>& send, Result* out, int n)
{
    PGconn* c = conn;
    if (!piped && !enterPipeline()) return false;
    piped = true;
    const bool sent = send(c) && pqPipelineSync(c);
    bool all = sent && readLater();
    for (int i = 0; i < n && all; ++i) {
        out[i] = Result(PQgetResult(c));
        if (!out[i].r) { all = false; break; }
        while (PGresult* end = PQgetResult(c)) PQclear(end);   // up to the command's end
    }
    // Up to the pipeline's end.
    while (sent) {
        PGresult* r = PQgetResult(c);
        if (!r) { if (PQstatus(c) != CONNECTION_OK) break; continue; }
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    piped = false;
    later.clear();
    const bool ok = PQexitPipelineMode(c) && all;
    if (!staleUnlocks.empty() && PQtransactionStatus(c) == PQTRANS_IDLE) unlockStale();
    if (ok && groupFailed) {
        // A group that failed on the server made it skip the commands after it: they go again.
        // One that fell short of its rows let them run.
        const bool again = groupErred;
        replayGroup();
        if (again) return pipelined(send, out, n);
    }
    return ok;
}

Result PgDriver::execPrepared(PGconn* c, const char* name, const std::vector<const char*>& v, bool binary)
{
    const int format = binary ? 1 : 0;
    if (!piped) return Result(pqExecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, format));
    Result r;
    if (!pipelined([&](PGconn* pc) { return pqSendQueryPrepared(pc, name, int(v.size()), v.data(), nullptr, nullptr, format); }, &r, 1))
        lost();
    return r;
}

Result PgDriver::runGuarded(const QByteArray& stmt, const std::vector<const char*>& v)
{
    PGconn* c = conn;
    Result out[3];
    const bool ok = pipelined([&](PGconn* pc) {
        return pqSendQueryParams(pc, "SAVEPOINT pm_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0)
               && pqSendQueryPrepared(pc, stmt.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)
               && pqSendQueryParams(pc, "RELEASE SAVEPOINT pm_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
    }, out, 3);
    if (!ok) lost();
    if (!out[0].ok()) return std::move(out[0]);
    if (!out[1].ok()) {
        if (PQstatus(c) == CONNECTION_OK) PQclear(pqExec(c, "ROLLBACK TO SAVEPOINT pm_stmt; RELEASE SAVEPOINT pm_stmt"));
        return std::move(out[1]);
    }
    if (!out[2].ok()) return std::move(out[2]);
    return std::move(out[1]);
}

bool PgDriver::enterPipeline()
{
    if (!PQenterPipelineMode(conn)) return false;
    if (std::exchange(singleRowLeft, false)) {
        if (!pqSendQueryParams(conn, "", 0, nullptr, nullptr, nullptr, nullptr, 0)) return false;
        later.push_back({.what = QString(), .noRows = QString(), .discard = true});
    }
    return true;
}

PGconn* PgDriver::pipeline(const QByteArray& sql)
{
    PGconn* c = joinFor(sql);
    if (!piped) {
        if (!enterPipeline()) lost();
        piped = true;
    }
    return c;
}

void PgDriver::sentLater(Later l)
{
    if (l.unlockKeys.empty() && !sendSome()) lost();
    later.push_back(std::move(l));
    if (later.size() >= kMostLater) collect();
}

bool PgDriver::sendSome() noexcept
{
    if (++unsent < kSendEvery) return true;
    unsent = 0;
    return PQflush(conn) >= 0;
}

void PgDriver::queueUnlock(qint64 key, bool shared)
{
    std::vector<qint64>& keys = unlocksQueued[shared ? 1 : 0];
    keys.push_back(key);
    if (keys.size() >= kMostLater) sendQueued(true);
    if (later.size() >= kMostLater) collect();
}

void PgDriver::sendQueued(bool early) noexcept
{
    if (queued.empty() && unlocksQueued[0].empty() && unlocksQueued[1].empty()) return;
    if (dead || !conn) {
        dropQueued();
        return;
    }
    // A bulk append's group on its way goes first: they wait for it to land.
    if (flying) return;
    if (!piped && !enterPipeline()) {
        connectionGone();
        return;
    }
    piped = true;
    bool ok = true;
    for (size_t r = 0; r < queued.size() && ok; ++r) {
        Run& run = queued[r];
        std::vector<const char*> v;
        if (run.rows == 1) {
            for (size_t i = 0; i < run.first.size(); ++i) v.push_back(run.firstNull[i] ? nullptr : run.first[i].constData());
            ok = pqSendQueryPrepared(conn, run.single.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
        } else {
            for (QByteArray& a : run.arrays) v.push_back((a += '}').constData());
            ok = pqSendQueryPrepared(conn, run.shape->name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
        }
        later.push_back({.what = run.what, .noRows = run.noRows, .rows = run.rows, .key = run.key});
    }
    for (int shared = 0; shared < 2 && ok; ++shared) {
        std::vector<qint64>& keys = unlocksQueued[shared];
        if (keys.empty()) continue;
        const QByteArray k = keys.size() == 1 ? numberText(keys[0]) : numberArray(keys);
        const char* v[] = {k.constData()};
        ok = pqSendQueryPrepared(conn, kLockNames[(keys.size() == 1 ? 2 : 4) + shared], 1, v, nullptr, nullptr, 0);
        later.push_back({.what = QStringLiteral("bloqueio"), .noRows = QString(), .rows = 1, .unlockKeys = std::move(keys), .unlockShared = shared == 1});
        keys.clear();
    }
    dropQueuedWrites();
    if (!ok || (early && !sendSome())) connectionGone();
}

void PgDriver::dropQueuedWrites() noexcept
{
    queued.clear();
    queuedRows.clear();
    queuedCount = 0;
    for (const auto& old : retiredShapes)
        for (const auto& [text, sh] : old)
            if (sh.usable) unused.push_back(sh.name);
    retiredShapes.clear();
}

void PgDriver::dropQueued() noexcept
{
    dropQueuedWrites();
    unlocksQueued[0].clear();
    unlocksQueued[1].clear();
}

void PgDriver::collect() noexcept
{
    sendQueued();
    if (!piped) return;
    if (!pqPipelineSync(conn)) {
        connectionGone();
        return;
    }
    const bool read = readLater();
    PGresult* s = read ? PQgetResult(conn) : nullptr;
    const bool synced = s && PQresultStatus(s) == PGRES_PIPELINE_SYNC;
    if (s) PQclear(s);
    if (!synced) {
        connectionGone();
        return;
    }
    piped = false;
    if (!PQexitPipelineMode(conn)) dead = true;
    if (!staleUnlocks.empty() && PQtransactionStatus(conn) == PQTRANS_IDLE) unlockStale();
    if (groupFailed) replayGroup();
}

void PgDriver::connectionGone() noexcept
{
    dead = true;
    batchEndKeys.clear();
    later.clear();
    groupFailed = nullptr;
    dropQueued();
    piped = false;
    // A batch's end says this; the loss is then told.
    if (inBatch) lossTold(*this);
    doom(QStringLiteral("Conexão com o servidor perdida: %1").arg(host));
}

bool PgDriver::readLater() noexcept
{
    while (!later.empty())
        if (!readOneLater()) return false;
    return true;
}

bool PgDriver::readOneLater() noexcept
{
    PGconn* c = conn;
    const Later l = std::move(later.front());
    later.pop_front();
    if (l.group) return readGroup(l);
    // Up to the last statement that went ahead, everything was sent with its flush: libpq's own
    // wait would first send what was queued since, one send more for every edit sent ahead,
    // where the next one takes it along.
    if (ahead && ahead->unread > 0) awaitInput(c);
    Result r(PQgetResult(c));
    if (!r.r || PQstatus(c) != CONNECTION_OK) {
        connectionGone();
        return false;
    }
    while (PGresult* end = PQgetResult(c)) PQclear(end);
    if (l.discard) return true;
    if (l.park >= 0) {
        // A read sent ahead: skipped after a failure, it is simply not used; a failure of
        // its own ended the batch's transaction on the server.
        if (!r.ok() && PQresultStatus(r.r) != PGRES_PIPELINE_ABORTED) {
            if (gone(r)) {
                connectionGone();
                return false;
            }
            doom(failureText(r, l.what));
        }
        if (ahead && size_t(l.park) < ahead->out.size()) {
            ahead->out[size_t(l.park)] = std::move(r);
            if (ahead->unread) --ahead->unread;
        }
        return true;
    }
    if (!l.unlockKeys.empty()) {
        if (!r.ok())
            for (qint64 k : l.unlockKeys) staleUnlocks.emplace_back(k, l.unlockShared);
    } else if (PQresultStatus(r.r) == PGRES_PIPELINE_ABORTED) {
        skipped(l.what);
    } else if (!r.ok()) {
        if (gone(r)) {
            connectionGone();
            return false;
        }
        doom(failureText(r, l.what));
    } else if (!l.noRows.isEmpty()) {
        const char* n = PQcmdTuples(r.r);
        if (!n || !*n || QByteArray(n).toInt() < l.rows) doom(l.noRows, l.key);
    }
    return true;
}

void PgDriver::awaitInput(PGconn* c) noexcept
{
    // A failure is left to PQgetResult, which then finds it and tells it as it always did.
    while (PQisBusy(c)) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (p.fd < 0) return;
        if (poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (!PQconsumeInput(c)) return;
    }
}

void PgDriver::skipped(const QString& what) noexcept
{
    if (!groupFailed) return doom(what);
    skippedAfterGroup = true;
    if (inBatch) batchBroken = true;
}

void PgDriver::doom(const QString& why, bool key) noexcept
{
    if (!inBatch) return;
    batchBroken = true;
    if (!brokenWhy.isEmpty()) return;
    brokenWhy = why;
    brokenByKey = key;
}

void PgDriver::unlockStale() noexcept
{
    if (piped || !conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) return;
    // Each one even where a holder here took the key again meanwhile: the server counted
    // that take on top of the hold the failed unlock left.
    for (const auto& [key, shared] : std::exchange(staleUnlocks, {})) {
        const QByteArray k = numberText(key);
        const char* v[] = {k.constData()};
        PQclear(pqExecParams(conn, shared ? "SELECT pg_advisory_unlock_shared($1::bigint)" : "SELECT pg_advisory_unlock($1::bigint)",
                             1, nullptr, v, nullptr, nullptr, 0));
    }
}

void PgDriver::lost(const QString& reason)
{
    QString why = reason.trimmed();
    if (why.isEmpty() && conn) why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    why = why.section(u'\n', 0, 0);
    dead = true;
    const bool first = !lossToldFor(*this);
    lossTold(*this);
    throw LostConnection(QStringLiteral("Conexão com o servidor perdida: %1: %2").arg(host, why.isEmpty() ? QStringLiteral("sem resposta") : why), first);
}

bool PgDriver::gone(const Result& r) const
{
    if (!conn || PQstatus(conn) != CONNECTION_OK) return true;
    const QString state = r.state();
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) return true;
    if (!state.isEmpty() || (r.r && PQresultStatus(r.r) == PGRES_PIPELINE_ABORTED)) return false;
    // No word from the server: libpq's own failure. After a server restart PQstatus may still
    // say the connection is fine; the socket tells.
    if (PQsocket(conn) < 0 || PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK) return true;
    return !r.r || PQresultStatus(r.r) == PGRES_FATAL_ERROR;
}

bool PgDriver::broken() const
{
    if (dead || ended || !conn || PQstatus(conn) != CONNECTION_OK) return true;
    // Outside a batch nothing is owed on the socket but notifications: a read finds a server
    // that closed it. Inside one the connection is in use and its next call tells.
    if (inBatch || flying || !later.empty()) return false;
    if (PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK) return true;
    // What was read is parsed only now: the server's word that it ends the session, read
    // before its close, is found here (see connectTo).
    (void)PQisBusy(conn);
    return ended || PQstatus(conn) != CONNECTION_OK;
}

void PgDriver::flush()
{
    if (!unsynced || inBatch || !conn) return;
    // The server waits for the disk only at the commit of a transaction that wrote to its log,
    // and then for the log up to it, the unsynced batches' commits before it included: the
    // folder's own catalogue row, stored again unchanged, is that write.
    run("BEGIN; SET LOCAL synchronous_commit = on;"
        " UPDATE paymora.folders SET folder = folder WHERE schema = current_schema(); COMMIT",
        QStringLiteral("sincronização"));
    unsynced = false;
}

void PgDriver::sendWrites()
{
    // Unlocks alone wait for the next statement's send: nobody here waits on them.
    if (!inBatch || dead || !conn || queued.empty()) return;
    sendQueued();
    if (piped && PQflush(conn) < 0) connectionGone();
    unsent = 0;
}

void PgDriver::run(const QByteArray& sql, const QString& what)
{
    Result r(pqExec(checkFor(sql), sql.constData()));
    if (!r.ok()) fail(r, what);
}

namespace {
// A failed result's reason: the server's primary message, else libpq's own text.
QString reasonOf(const Result& r, PGconn* conn)
{
    const char* primary = r.r ? PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary) return QString::fromUtf8(primary);
    const char* own = r.r ? PQresultErrorMessage(r.r) : nullptr;
    if (own && *own) return QString::fromUtf8(own).trimmed().section(u'\n', 0, 0);
    return conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed().section(u'\n', 0, 0) : QString();
}
} // namespace

QString PgDriver::failureText(const Result& r, const QString& what) const
{
    const QString state = r.state();
    const QString msg = reasonOf(r, conn);
    if (state == u"23505") return QStringLiteral("Violação de chave: %1").arg(what);
    if (state == u"55P03" || state == u"40P01" || state == u"40001")
        return QStringLiteral("Banco de dados ocupado por outro usuário (%1): %2").arg(what, msg);
    // The statement's text says nothing to the clerk here: the server does.
    if (gone(r)) return QStringLiteral("Conexão com o servidor perdida: %1: %2").arg(host, msg.isEmpty() ? QStringLiteral("sem resposta") : msg);
    return QStringLiteral("Erro do banco de dados (%1): %2").arg(what, msg);
}

void PgDriver::fail(const Result& r, const QString& what)
{
    if (gone(r)) lost(reasonOf(r, conn));
    const QString state = r.state();
    // The server ended the transaction's work: a batch cannot commit any more.
    if (inBatch && PQtransactionStatus(conn) == PQTRANS_INERROR) batchBroken = true;
    // Refused because a statement sent earlier failed: that one is the reason.
    if ((state == u"25P02" || (r.r && PQresultStatus(r.r) == PGRES_PIPELINE_ABORTED)) && inBatch && !brokenWhy.isEmpty())
        throw DbError(QStringLiteral("O lote de gravação foi desfeito por um erro anterior: %1").arg(brokenWhy));
    const QString text = failureText(r, what);
    if (state == u"23505") throw KeyViolation(text);
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) dead = true;
    throw DbError(text);
}

void PgDriver::drainNotifies(bool readSocket)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK) return;
    // The server holds notifications back while the session is in a transaction: inside
    // a batch a read of the socket would find none (and costs a system call per look).
    if (readSocket && !inBatch) PQconsumeInput(conn);
    while (PGnotify* n = PQnotifies(conn)) {
        const QByteArray payload(n->extra);
        if (payload == schemaUtf8) ++version;
        else if (payload == schemaUtf8 + " ddl") ++ddlVersion;
        PQfreemem(n);
    }
}

QString PgDriver::relationName(Oid rel)
{
    if (auto it = relNames.find(rel); it != relNames.end()) return it->second;
    const QByteArray id = QByteArray::number(rel);
    const char* v[] = {id.constData()};
    Result r(pqExecParams(check(), "SELECT relname FROM pg_catalog.pg_class WHERE oid = $1::oid", 1, nullptr, v, nullptr, nullptr, 0));
    QString name = r.ok() && PQntuples(r.r) == 1 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
    relNames[rel] = name;
    return name;
}

// The server statement stays prepared for the next statement object of its text.
PgStmt::~PgStmt()
{
    d.unfollow(this);
}

const QByteArray& PgStmt::serverName()
{
    if (ps->epoch != d.definitionsEpoch()) d.reprepare(*this);
    return ps->name;
}

std::vector<const char*> PgStmt::params() const
{
    std::vector<const char*> v(values.size());
    for (size_t i = 0; i < values.size(); ++i) v[i] = nulls[i] ? nullptr : values[i].constData();
    return v;
}

void PgStmt::take(Result r, int extra)
{
    res = std::move(r);
    extraColumns = extra;
    typesOf = nullptr;
    ran = true;
    row = -1;
    m_changes = 0;
    // As a run of its own does (see step): a read that comes with a lock's round trip may be
    // the statement's only kind of run. A lock's column of its own is a boolean, read in binary.
    if (!binary() && res.r && PQresultStatus(res.r) == PGRES_TUPLES_OK) ps->binary = readsInBinary(res.r);
}

namespace {
// The parts of an update of a row's fields by its rowid, as Table writes it: the table, each
// field and its parameter, then the rowid's parameter. false for any other statement.
bool rowUpdateParts(const QByteArray& sql, QByteArray& table, std::vector<std::pair<QByteArray, int>>& sets, int& rowidParam)
{
    static const QRegularExpression whole(QStringLiteral(R"(^update ("(?:[^"]|"")+") set (.+) where rowid = \$(\d+)$)"));
    static const QRegularExpression one(QStringLiteral(R"(("(?:[^"]|"")+") = \$(\d+)(,|$))"));
    const QString text = QString::fromUtf8(sql);
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch()) return false;
    table = m.captured(1).toUtf8();
    rowidParam = m.captured(3).toInt();
    const QString list = m.captured(2);
    qsizetype at = 0;
    while (at < list.size()) {
        const QRegularExpressionMatch f = one.match(list, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!f.hasMatch()) return false;
        sets.emplace_back(f.captured(1).toUtf8(), f.captured(2).toInt());
        at = f.capturedEnd(0);
    }
    return !sets.empty();
}

// The server's name of a parameter type the arrays can carry; "" for another.
const char* arrayType(Oid type)
{
    switch (type) {
    case kInt2: return "smallint";
    case kInt4: return "integer";
    case kInt8: return "bigint";
    case kFloat4: return "real";
    case kFloat8: return "double precision";
    case kNumeric: return "numeric";
    case kBool: return "boolean";
    case kText: return "text";
    case kVarchar: return "varchar";
    case kBpchar: return "bpchar";
    default: return "";
    }
}
}

const PgDriver::Shape* PgDriver::shapeOf(PgStmt& st)
{
    statementsEpoch();
    if (auto it = shapes.find(st.t.sql); it != shapes.end()) return it->second.usable ? &it->second : nullptr;
    QByteArray table;
    std::vector<std::pair<QByteArray, int>> sets;
    int rowidParam = 0;
    Shape& s = shapes[st.t.sql];
    const int n = int(st.values.size());
    if (!rowUpdateParts(st.t.sql, table, sets, rowidParam) || int(sets.size()) + 1 != n) return nullptr;
    // Each parameter once: the fields' and the rowid's.
    std::vector<bool> seen(size_t(n) + 1, false);
    for (const auto& [field, p] : sets) seen[size_t(std::clamp(p, 0, n))] = true;
    seen[size_t(std::clamp(rowidParam, 0, n))] = true;
    if (std::count(seen.begin() + 1, seen.end(), true) != n) return nullptr;
    // The arrays take the types the server gave the single update's parameters.
    const Result desc = describeParams(st);
    if (!desc.r) return nullptr;
    auto typeOf = [&](int p) { return QByteArray(arrayType(PQparamtype(desc.r, p - 1))); };
    QByteArray setList, arrays = "$1::" + typeOf(rowidParam) + "[]", names = "r";
    s.params = {rowidParam};
    s.types = {typeOf(rowidParam)};
    for (size_t i = 0; i < sets.size(); ++i) {
        const QByteArray type = typeOf(sets[i].second);
        if (type.isEmpty()) return nullptr;
        const QByteArray col = 'c' + QByteArray::number(i + 1);
        setList += (i ? "," : "") + sets[i].first + " = pm_v." + col;
        arrays += ",$" + QByteArray::number(i + 2) + "::" + type + "[]";
        names += ',' + col;
        s.params.push_back(sets[i].second);
        s.fields.push_back(sets[i].first);
        s.types.push_back(type);
    }
    if (typeOf(rowidParam).isEmpty()) return nullptr;
    s.table = table;
    s.rowidAt = 0;
    stamp(s);
    return prepareShape(s, "UPDATE " + table + " AS pm_t SET " + setList + " FROM unnest(" + arrays + ") AS pm_v(" + names +
                               ") WHERE pm_t.rowid = pm_v.r", st);
}

const PgDriver::Shape* PgDriver::insertShapeOf(PgStmt& insert)
{
    statementsEpoch();
    if (auto it = shapes.find(insert.t.sql); it != shapes.end()) return it->second.usable ? &it->second : nullptr;
    Shape& s = shapes[insert.t.sql];
    static const QRegularExpression into(QStringLiteral(R"(^insert into ("(?:[^"]|"")+") values )"));
    const QRegularExpressionMatch m = into.match(QString::fromUtf8(insert.t.sql));
    if (!m.hasMatch()) return nullptr;
    // The arrays take the types the server gave the single insert's parameters: the table's
    // columns in order, the rowid last.
    const Result desc = describeParams(insert);
    if (!desc.r) return nullptr;
    const int n = int(insert.values.size());
    s.table = m.captured(1).toUtf8();
    QByteArray arrays;
    for (int p = 1; p <= n; ++p) {
        const QByteArray type = arrayType(PQparamtype(desc.r, p - 1));
        if (type.isEmpty()) return nullptr;
        arrays += (p > 1 ? ",$" : "$") + QByteArray::number(p) + "::" + type + "[]";
        s.params.push_back(p);
    }
    s.rowidAt = size_t(n - 1);
    stamp(s);
    return prepareShape(s, "INSERT INTO " + s.table + " SELECT * FROM unnest(" + arrays + ") ON CONFLICT DO NOTHING", insert);
}

// The server's description of a single statement's parameters, one for each value; none when
// the server could not say (its shape is asked again next time).
Result PgDriver::describeParams(PgStmt& st)
{
    Result desc(pqDescribePrepared(checkFor(QByteArray("")), st.ps->name.constData()));
    if (desc.ok() && PQnparams(desc.r) == int(st.values.size())) return desc;
    shapes.erase(st.t.sql);
    return Result();
}

// The statement over arrays for the shape of `st`, prepared under a name of its own.
const PgDriver::Shape* PgDriver::prepareShape(Shape& s, const QByteArray& sql, PgStmt& st)
{
    s.name = "pm_rows" + QByteArray::number(++stmtSeq);
    Result p(pqPrepare(checkFor(QByteArray("")), s.name.constData(), sql.constData(), 0, nullptr));
    if (!p.ok()) fail(p, st.named());
    s.usable = true;
    return &s;
}

bool PgDriver::queueUpdate(PgStmt& st, const QString& noRows)
{
    const Shape* s = shapeOf(st);
    if (!s || st.nulls[size_t(s->params[s->rowidAt] - 1)]) return false;
    // Rows that bulk appends hold for the table go before it, as before any statement on it.
    if (flying || needsHeld(st.t.sql)) joinFor(st.t.sql);
    else if (!bulks.empty()) touchBulks(&st.t.sql);
    queueWrite(st, *s, st.named(), noRows, false);
    return true;
}

const PgDriver::Shape* PgDriver::unionShape(const Shape& run, const Shape& add, bool& prepared)
{
    prepared = true;
    if (run.gen != shapeGen || add.gen != shapeGen || run.tableId != add.tableId || run.fields.empty() || add.fields.empty() || add.masked || run.types[0] != add.types[0])
        return nullptr;
    std::vector<QByteArray> fields = run.fields, types(run.types.begin() + (run.masked ? 2 : 1), run.types.end());
    for (size_t i = 0; i < add.fields.size(); ++i)
        if (std::find(fields.begin(), fields.end(), add.fields[i]) == fields.end()) {
            fields.push_back(add.fields[i]);
            types.push_back(add.types[i + 1]);
        }
    if (run.masked && fields.size() == run.fields.size()) return &run;
    if (fields.size() > kMostMasked) return nullptr;
    QByteArray key = "masked " + run.table + ' ' + run.types[0];
    for (size_t i = 0; i < fields.size(); ++i) key += ' ' + fields[i] + ' ' + types[i];
    if (auto it = shapes.find(key); it != shapes.end()) return it->second.usable ? &it->second : nullptr;
    Shape& u = shapes[key];
    u.table = run.table;
    stamp(u);
    u.masked = true;
    u.fields = fields;
    u.types = {run.types[0], "bigint"};
    u.types.insert(u.types.end(), types.begin(), types.end());
    // A field the row's mask leaves out keeps the row's value.
    QByteArray setList, arrays = "$1::" + u.types[0] + "[],$2::bigint[]", names = "r,m";
    for (size_t i = 0; i < fields.size(); ++i) {
        const QByteArray col = 'c' + QByteArray::number(i + 1);
        setList += (i ? "," : "") + fields[i] + " = CASE WHEN (pm_v.m & " + QByteArray::number(qint64(1) << i) + ") <> 0 THEN pm_v." +
                   col + " ELSE pm_t." + fields[i] + " END";
        arrays += ",$" + QByteArray::number(i + 3) + "::" + types[i] + "[]";
        names += ',' + col;
    }
    prepared = false;
    u.name = "pm_rows" + QByteArray::number(++stmtSeq);
    Result p(pqPrepare(checkFor(QByteArray("")), u.name.constData(),
                       ("UPDATE " + u.table + " AS pm_t SET " + setList + " FROM unnest(" + arrays + ") AS pm_v(" + names +
                        ") WHERE pm_t.rowid = pm_v.r").constData(), 0, nullptr));
    // Without it the updates go apart, as before.
    u.usable = p.ok();
    return nullptr;
}

void PgDriver::stamp(Shape& s)
{
    s.tableId = tableIds.try_emplace(s.table, int(tableIds.size()) + 1).first->second;
    s.gen = shapeGen;
}

void PgDriver::widen(Run& r, const Shape& u)
{
    if (r.shape == &u) return;
    const Shape& h = *r.shape;
    const size_t from = h.masked ? 2 : 1;
    std::vector<QByteArray> arrays;
    arrays.reserve(u.fields.size() + 2);
    arrays.push_back(std::move(r.arrays[0]));
    if (h.masked) {
        arrays.push_back(std::move(r.arrays[1]));
    } else {
        // Each row so far set all of the run's fields.
        const QByteArray all = numberText((qint64(1) << h.fields.size()) - 1);
        QByteArray& mask = arrays.emplace_back("{");
        for (int i = 0; i < r.rows; ++i) addElement(mask, all, false);
    }
    for (size_t i = from; i < r.arrays.size(); ++i) arrays.push_back(std::move(r.arrays[i]));
    while (arrays.size() < u.fields.size() + 2) {
        QByteArray& none = arrays.emplace_back("{");
        for (int i = 0; i < r.rows; ++i) addElement(none, QByteArray(), true);
    }
    r.arrays = std::move(arrays);
    r.shape = &u;
}

void PgDriver::queueWrite(PgStmt& st, const Shape& s, const QString& what, const QString& noRows, bool key)
{
    if (queuedCount >= kMostLater) sendQueued(true);
    if (later.size() >= kMostLater) collect();
    const QByteArray& rowid = st.values[size_t(s.params[s.rowidAt] - 1)];
    std::pair<int, qint64> row{s.tableId, 0};
    std::from_chars(rowid.constData(), rowid.constData() + rowid.size(), row.second);
    const auto last = queuedRows.find(row);
    Run* into = nullptr;
    for (size_t i = queued.size(); i-- > 0;) {
        if (last != queuedRows.end() && i <= last->second) break;
        Run& r = queued[i];
        if (r.what != what || r.noRows != noRows || r.key != key) continue;
        if (r.shape == &s) {
            into = &r;
            break;
        }
        if (key || r.shape->tableId != s.tableId) continue;
        const auto known = std::find_if(r.shape->unions.begin(), r.shape->unions.end(), [&](const auto& j) { return j.first == &s; });
        const Shape* u = nullptr;
        if (known != r.shape->unions.end()) {
            u = known->second;
        } else {
            bool prepared = true;
            u = unionShape(*r.shape, s, prepared);
            // Prepared just now, which sent the queue: the write starts a run of its own.
            if (!prepared) return queueWrite(st, s, what, noRows, key);
            r.shape->unions.emplace_back(&s, u);
        }
        if (!u) continue;
        widen(r, *u);
        into = &r;
        break;
    }
    if (into && into->shape != &s) {
        // Into a run over the union of fields: the fields this update sets, by the mask.
        const Shape& u = *into->shape;
        qint64 mask = 0;
        const size_t rowidParam = size_t(s.params[s.rowidAt] - 1);
        addElement(into->arrays[0], st.values[rowidParam], st.nulls[rowidParam]);
        for (size_t f = 0; f < u.fields.size(); ++f) {
            const auto at = std::find(s.fields.begin(), s.fields.end(), u.fields[f]);
            if (at == s.fields.end()) {
                addElement(into->arrays[f + 2], QByteArray(), true);
                continue;
            }
            mask |= qint64(1) << f;
            const size_t p = size_t(s.params[size_t(at - s.fields.begin()) + 1] - 1);
            addElement(into->arrays[f + 2], st.values[p], st.nulls[p]);
        }
        QByteArray bits;
        appendNumber(bits, mask);
        addElement(into->arrays[1], bits, false);
        ++into->rows;
        queuedRows[row] = size_t(into - queued.data());
        ++queuedCount;
        return;
    }
    if (!into) {
        into = &queued.emplace_back();
        into->shape = &s;
        into->single = st.ps->name;
        into->first = st.values;
        into->firstNull = st.nulls;
        into->what = what;
        into->noRows = noRows;
        into->key = key;
        into->arrays.assign(s.params.size(), QByteArray("{"));
    }
    for (size_t i = 0; i < s.params.size(); ++i) {
        const size_t p = size_t(s.params[i] - 1);
        addElement(into->arrays[i], st.values[p], st.nulls[p]);
    }
    ++into->rows;
    queuedRows[row] = size_t(into - queued.data());
    ++queuedCount;
}

bool PgStmt::runLater(const QString& noRows)
{
    // A failure dooms the batch, which rolls back: no savepoint of its own is needed.
    if (ro || isInsert || user || !d.inBatch || d.dead) return false;
    const QByteArray& name = serverName();
    if (d.queueUpdate(*this, noRows)) {
        take(Result());
        return true;
    }
    const std::vector<const char*> v = params();
    PGconn* c = d.pipeline(t.sql);
    if (!pqSendQueryPrepared(c, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) d.lost();
    d.sentLater({named(), noRows});
    take(Result());
    return true;
}

bool PgStmt::step()
{
    if (!ran) {
        ran = true;
        const QByteArray stmt = serverName();
        const std::vector<const char*> v = params();
        PGconn* c = d.joinFor(t.sql);
        // A write inside a transaction that may fail on the server is wrapped in a savepoint,
        // so its failure undoes it alone (an insert skips existing keys instead). Statements
        // waiting in the pipeline belong to a batch.
        const bool guard = !ro && !isInsert && !user && (d.piped ? d.inBatch : PQtransactionStatus(c) == PQTRANS_INTRANS);
        res = guard ? d.runGuarded(stmt, v) : d.execPrepared(c, stmt.constData(), v, binary());
        extraColumns = 0;
        typesOf = nullptr;            // a new result may take the place of the one before
        if (!res.ok()) {
            Result failed = std::move(res);
            d.fail(failed, named());
        }
        // Once its columns are known, a statement whose columns all read in binary takes its
        // rows so from then on.
        if (!binary() && PQresultStatus(res.r) == PGRES_TUPLES_OK) ps->binary = readsInBinary(res.r);
        const char* n = PQcmdTuples(res.r);
        m_changes = 0;
        if (n && *n) std::from_chars(n, n + std::strlen(n), m_changes);
        row = -1;
    }
    if (!res.r || PQresultStatus(res.r) != PGRES_TUPLES_OK) return false;
    if (row + 1 >= PQntuples(res.r)) { row = PQntuples(res.r); return false; }
    ++row;
    return true;
}

const PGresult* PgStmt::layout()
{
    if (res.r) return res.r;
    const QByteArray& n = serverName();
    if (!ps->described.r) ps->described = Result(pqDescribePrepared(d.checkFor(QByteArray("")), n.constData()));
    return ps->described.r;
}

void PgStmt::mapColumns()
{
    const PGresult* r = layout();
    if (!r) return;
    mapped = true;
    shown.clear();
    const int own = PQnfields(r) - (r == res.r ? extraColumns : 0);
    for (int i = 0; i < own; ++i)
        if (PQftable(r, i) == InvalidOid || qstrcmp(PQfname(r, i), "rowid") != 0) shown.push_back(i);
}

QVariant PgStmt::column(int i)
{
    if (!res.r || row < 0) return QVariant();
    const int c = at(i);
    if (PQgetisnull(res.r, row, c)) return QVariant();    // also for a column the result has not
    return value(c);
}

QVariant PgStmt::value(int c, const char* s, int length)
{
    const ColumnType& type = typeAt(c);
    if (!type.text) return resultValue(s, length, type.type, type.binary);
    const size_t n = size_t(length);
    if (size_t(c) >= lastTexts.size()) lastTexts.resize(size_t(c) + 1);
    LastText& last = lastTexts[size_t(c)];
    if (!last.read || last.bytes.size() != n || std::memcmp(last.bytes.data(), s, n) != 0) {
        last.read = true;
        last.bytes.assign(s, n);
        last.value = QString::fromUtf8(s, qsizetype(n));
    }
    return QVariant(last.value);
}

// A row's columns at once: rows are built by the thousand, column by column.
void PgStmt::columns(int n, std::vector<QVariant>& out)
{
    if (!res.r || row < 0) {
        out.resize(out.size() + size_t(std::max(n, 0)));
        return;
    }
    if (hideRowid && !mapped) mapColumns();
    const int fields = PQnfields(res.r) - extraColumns;
    out.reserve(out.size() + size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const int c = at(i);
        if (c >= fields || PQgetisnull(res.r, row, c)) out.emplace_back();
        else out.push_back(value(c));
    }
}

qint64 PgStmt::columnInt(int i)
{
    if (!res.r || row < 0) return 0;
    const int c = at(i);
    if (c >= PQnfields(res.r) - extraColumns || PQgetisnull(res.r, row, c)) return 0;
    const char* s = PQgetvalue(res.r, row, c);
    const ColumnType& type = typeAt(c);
    if (type.binary) {
        switch (type.type) {
        case kInt8: return qFromBigEndian<qint64>(s);
        case kInt4: return qFromBigEndian<qint32>(s);
        case kInt2: return qFromBigEndian<qint16>(s);
        default: break;
        }
    } else if (const Oid t = type.type; t == kInt8 || t == kInt4 || t == kInt2) {
        qint64 v = 0;
        std::from_chars(s, s + PQgetlength(res.r, row, c), v);
        return v;
    }
    return value(c).toLongLong();
}

int PgStmt::columnCount()
{
    const PGresult* r = layout();
    if (!r) return 0;
    if (!hideRowid) return PQnfields(r) - (r == res.r ? extraColumns : 0);
    if (!mapped) mapColumns();
    return int(shown.size());
}

QString PgStmt::columnName(int i)
{
    const PGresult* r = layout();
    return r ? QString::fromUtf8(PQfname(r, at(i))) : QString();
}

bool PgStmt::columnOrigin(int i, QString* table, QString* field)
{
    const PGresult* r = layout();
    if (!r) return false;
    const Oid rel = PQftable(r, at(i));
    if (rel == InvalidOid) return false;
    *table = d.relationName(rel);
    *field = QString::fromUtf8(PQfname(r, at(i)));
    return !table->isEmpty() && !table->startsWith(QLatin1String("_pm_"));
}

QString PgStmt::columnDeclType(int i)
{
    const PGresult* r = layout();
    if (!r) return QString();
    switch (PQftype(r, at(i))) {
    case kInt2: case kInt4: case kInt8: case kBool: return QStringLiteral("INTEGER");
    case kFloat4: case kFloat8: case kNumeric: return QStringLiteral("REAL");
    default: return QStringLiteral("TEXT");
    }
}


} // namespace plat::pg
