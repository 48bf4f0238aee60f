// Record, table and folder locks of the PostgreSQL driver: session advisory locks.
#include "data/server/dbpg_p.h"

namespace plat::pg {

class PgLocker : public Locker {
public:
    explicit PgLocker(PgDriver& d) : d(d) {}
    ~PgLocker() override
    {
        for (qint64 k : std::vector<qint64>(held.begin(), held.end())) d.unlockFor(this, k);
    }
    bool lock(qint64 key, bool exclusive) override
    {
        const bool ok = d.lockFor(this, key, exclusive);
        if (ok) held.insert(key);
        return ok;
    }
    bool lockThen(qint64 key, bool exclusive, DbStmt& then) override
    {
        auto* st = dynamic_cast<PgStmt*>(&then);
        bool taken = false;
        if (!exclusive || !st || !d.lockThenRead(this, key, *st, taken)) return lock(key, exclusive);
        if (taken) held.insert(key);
        return taken;
    }
    std::vector<bool> lockEach(const std::vector<qint64>& keys, DbStmt& then) override
    {
        auto* st = dynamic_cast<PgStmt*>(&then);
        if (!st || st->user) return Locker::lockEach(keys, then);
        std::vector<bool> taken = d.lockEachThenRead(this, keys, *st);
        for (size_t i = 0; i < keys.size(); ++i)
            if (taken[i]) held.insert(keys[i]);
        return taken;
    }
    void unlock(qint64 key) override
    {
        d.unlockFor(this, key);
        held.erase(key);
    }
    bool lockRowsOf(DbStmt& st, qint64 base) override
    {
        auto* p = dynamic_cast<PgStmt*>(&st);
        if (!p || p->user || std::find(d.followers.begin(), d.followers.end(), p) == d.followers.end()) return false;
        std::erase_if(d.rowLocks, [&](const PgDriver::RowLocks& r) { return r.st == p; });
        d.rowLocks.push_back({p, this, &held, base, false, {}});
        return true;
    }
    std::vector<qint64> rowsLockedFor(DbStmt& st) override
    {
        std::vector<qint64> keys;
        for (auto it = d.rowLocks.begin(); it != d.rowLocks.end(); ++it) {
            if (it->st != &st || it->holder != this) continue;
            if (it->ran) keys = std::move(it->taken);
            d.rowLocks.erase(it);
            break;
        }
        return keys;
    }
    QString holderOf(qint64 key) override { return d.lockHolder(key); }
    PgDriver& d;
    std::unordered_set<qint64> held;
};

std::unique_ptr<Locker> PgDriver::locker() { return std::make_unique<PgLocker>(*this); }

QString PgDriver::lockHolder(qint64 key)
{
    // A bigint advisory key shows as its high and low halves.
    const QByteArray k = numberText(key);
    const char* v[] = {k.constData()};
    Result r(pqExecParams(checkFor(QByteArray("")),
                          "SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                          " WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 AND l.pid <> pg_backend_pid()"
                          " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                          " AND (l.classid::bigint << 32) + l.objid::bigint = $1::bigint LIMIT 1",
                          1, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok() || PQntuples(r.r) < 1) return QString();
    const QString app = QString::fromUtf8(PQgetvalue(r.r, 0, 0));
    return app.isEmpty() ? QString() : QStringLiteral("em uso por ") + app;
}

PGconn* PgDriver::lockConnection()
{
    static const char* const sql[] = {"SELECT pg_try_advisory_lock($1::bigint)", "SELECT pg_try_advisory_lock_shared($1::bigint)",
                                      "SELECT pg_advisory_unlock($1::bigint)", "SELECT pg_advisory_unlock_shared($1::bigint)",
                                      "SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) AS k",
                                      "SELECT count(pg_advisory_unlock_shared(k)) FROM unnest($1::bigint[]) AS k",
                                      "SELECT pg_try_advisory_lock(k) FROM unnest($1::bigint[]) WITH ORDINALITY AS u(k, n) ORDER BY n",
                                      // The first key is given back when the second is refused.
                                      "SELECT CASE WHEN pg_try_advisory_lock($1::bigint) THEN CASE WHEN pg_try_advisory_lock($2::bigint)"
                                      " THEN true ELSE NOT pg_advisory_unlock($1::bigint) END ELSE false END",
                                      // Each pair's second key only where its first was taken; both end with the
                                      // transaction (one refused leaves the other held to it: nobody waits long).
                                      "SELECT CASE WHEN pg_try_advisory_xact_lock(u.a) THEN pg_try_advisory_xact_lock(u.b) ELSE false END"
                                      " FROM unnest($1::bigint[], $2::bigint[]) WITH ORDINALITY AS u(a, b, n) ORDER BY u.n"};
    static_assert(std::size(sql) == std::size(kLockNames));
    // Preparing them cannot join a pipeline.
    PGconn* c = lockStatements ? joinFor(QByteArray("")) : checkFor(QByteArray(""));
    if (!lockStatements) {
        for (size_t i = 0; i < std::size(sql); ++i) {
            Result p(pqPrepare(c, kLockNames[i], sql[i], 1, nullptr));
            if (!p.ok()) fail(p, QStringLiteral("bloqueio"));
        }
        lockStatements = true;
    }
    return c;
}

bool PgDriver::serverLock(qint64 key, bool exclusive, bool take)
{
    const QByteArray k = numberText(key);
    const char* v[] = {k.constData()};
    const char* name = kLockNames[(take ? 0 : 2) + (exclusive ? 0 : 1)];
    if (!take && lockStatements && inBatch) {
        // Inside a batch nobody waits for an unlock: it goes with the next round trip, at
        // the latest the batch's commit.
        if (flying) joinFor(QByteArray(""));
        queueUnlock(key, !exclusive);
        return true;
    }
    PGconn* c = lockConnection();
    Result r = execPrepared(c, name, {v[0]});
    if (!r.ok()) fail(r, QStringLiteral("bloqueio"));
    return PQgetvalue(r.r, 0, 0)[0] == 't';
}

bool PgDriver::syncLock(qint64 key)
{
    Key& k = locks[key];
    bool wantEx = false, wantSh = false;
    for (const auto& [h, ex] : k.holders) (ex ? wantEx : wantSh) = true;
    if (wantEx && !k.serverExclusive) {
        if (!serverLock(key, true, true)) return false;
        k.serverExclusive = true;
    }
    if (wantSh && !k.serverShared) {
        if (!serverLock(key, false, true)) return false;
        k.serverShared = true;
    }
    if (!wantEx && k.serverExclusive) { k.serverExclusive = false; serverLock(key, true, false); }
    if (!wantSh && k.serverShared) { k.serverShared = false; serverLock(key, false, false); }
    if (k.holders.empty()) locks.erase(key);
    return true;
}

bool PgDriver::lockFor(const void* holder, qint64 key, bool exclusive)
{
    Key& k = locks[key];
    for (const auto& [h, ex] : k.holders)
        if (h != holder && h != &batchKeys && (exclusive || ex)) return false;
    const auto before = k.holders;
    k.holders[holder] = exclusive;
    bool ok = false;
    try {
        ok = syncLock(key);
    } catch (...) {
        locks[key].holders = before;
        throw;
    }
    if (!ok) {
        locks[key].holders = before;
        try { syncLock(key); } catch (const DbError&) {}
    }
    return ok;
}

void PgDriver::unlockFor(const void* holder, qint64 key)
{
    auto it = locks.find(key);
    if (it == locks.end() || !it->second.holders.erase(holder)) return;
    if (dead || !conn || PQstatus(conn) != CONNECTION_OK) { if (it->second.holders.empty()) locks.erase(it); return; }
    try { syncLock(key); } catch (const DbError&) {}
}

void PgDriver::keepUntilBatchEnd(qint64 key, bool exclusive)
{
    if (!inBatch || batchKeys.count(key)) return;
    locks[key].holders[&batchKeys] = exclusive;
    batchKeys.insert(key);
    syncLock(key);    // held already by the cursor that wrote the row: no round trip
}

bool PgDriver::heldHereElsewhere(qint64 key) const
{
    const auto it = locks.find(key);
    if (it == locks.end()) return false;
    return std::any_of(it->second.holders.begin(), it->second.holders.end(), [&](const auto& h) { return h.first != &batchKeys; });
}

bool PgDriver::heldForBatch(qint64 key) const
{
    if (batchEndKeys.count(key)) return true;
    if (!batchKeys.count(key)) return false;
    const auto it = locks.find(key);
    if (it == locks.end()) return false;
    const Holders& h = it->second.holders;
    return std::any_of(h.begin(), h.end(), [&](const Holders::Entry& e) { return e.first == &batchKeys && e.second; });
}

bool PgDriver::lockForBatch(qint64 key)
{
    if (heldForBatch(key)) return true;
    if (!lockFor(&batchKeys, key, true)) return false;
    batchKeys.insert(key);
    return true;
}

bool PgDriver::sendPairsForBatch(const std::vector<std::pair<qint64, qint64>>& pairs, const std::vector<DbStmt*>& reads)
{
    if (!inBatch || batchBroken || dead || !conn || ahead || flying || pairs.empty()) return false;
    auto a = std::make_unique<Ahead>();
    a->given = pairs.size();
    for (DbStmt* r : reads) {
        auto* st = dynamic_cast<PgStmt*>(r);
        if (!st || st->user) return false;
        a->reads.push_back(st);
    }
    // A key a cursor here holds is refused as the server would refuse another session: the
    // server would give it to this one.
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto [k1, k2] = pairs[i];
        if ((!heldForBatch(k1) && locks.count(k1)) || (!heldForBatch(k2) && locks.count(k2))) continue;
        a->asked.push_back(i);
        a->first.push_back(k1);
        a->second.push_back(k2);
    }
    std::vector<QByteArray> names;
    std::vector<std::vector<const char*>> params;
    for (PgStmt* st : a->reads) {
        names.push_back(st->serverName());   // prepared first: preparing cannot join a pipeline
        params.push_back(st->params());
    }
    lockConnection();
    for (PgStmt* st : a->reads) joinFor(st->t.sql);   // held rows the reads need go first
    // A bulk group on its way is collected by the next round trip, outside the pipeline.
    if (flying || dead) return false;
    if (!piped) {
        if (!enterPipeline()) lost();
        piped = true;
    }
    const QByteArray k1 = numberArray(a->first), k2 = numberArray(a->second);
    const char* kv[] = {k1.constData(), k2.constData()};
    bool sent = pqSendQueryPrepared(conn, kLockNames[8], 2, kv, nullptr, nullptr, 0);
    for (size_t i = 0; sent && i < a->reads.size(); ++i)
        sent = pqSendQueryPrepared(conn, names[i].constData(), int(params[i].size()), params[i].data(), nullptr, nullptr,
                                   a->reads[i]->binary() ? 1 : 0);
    const size_t n = 1 + a->reads.size();
    for (size_t i = 0; i < n; ++i)
        later.push_back({.what = i == 0 ? QStringLiteral("bloqueio") : a->reads[i - 1]->named(), .noRows = QString(), .park = int(i)});
    // The server sends the results at once, not at the next sync.
    bool flushed = sent && PQsendFlushRequest(conn);
    if (flushed) {
        sendQueued();
        flushed = !dead && PQflush(conn) >= 0;
    }
    if (!flushed) {
        connectionGone();
        lost();
    }
    unsent = 0;
    a->out.resize(n);
    a->unread = n;
    ahead = std::move(a);
    return true;
}

std::vector<bool> PgDriver::keepPairsTaken(const Ahead& a)
{
    std::vector<bool> taken(a.given, false);
    const Result& lock = a.out[0];
    if (!lock.ok()) return taken;
    for (int r = 0; r < PQntuples(lock.r) && size_t(r) < a.asked.size(); ++r)
        if (PQgetvalue(lock.r, r, 0)[0] == 't') {
            batchEndKeys.insert(a.first[size_t(r)]);
            batchEndKeys.insert(a.second[size_t(r)]);
            taken[a.asked[size_t(r)]] = true;
        }
    return taken;
}

std::vector<bool> PgDriver::takePairsForBatch()
{
    if (!ahead) return {};
    if (!readAhead()) lost();
    const std::unique_ptr<Ahead> a = std::move(ahead);
    if (!inBatch) return {};
    if (!a->out[0].ok()) fail(a->out[0], QStringLiteral("bloqueio"));
    const std::vector<bool> taken = keepPairsTaken(*a);
    for (size_t i = 0; i < a->reads.size(); ++i) {
        if (!a->out[1 + i].ok()) fail(a->out[1 + i], a->reads[i]->named());
        a->reads[i]->take(std::move(a->out[1 + i]));
    }
    return taken;
}

void PgDriver::releaseBatchLocks()
{
    // The server let them go with the transaction, a stretch sent ahead too.
    batchEndKeys.clear();
    if (ahead) {
        readAhead();
        ahead.reset();
    }
    // A batch may have written thousands of rows: the locks that nobody else here holds go in
    // one statement, the others one by one.
    std::vector<qint64> alone;
    std::vector<qint64> kept(batchKeys.begin(), batchKeys.end());
    batchKeys.clear();
    std::sort(kept.begin(), kept.end());
    for (qint64 k : kept) {
        auto it = locks.find(k);
        if (it == locks.end()) continue;
        Key& key = it->second;
        if (key.holders.size() == 1 && key.holders.count(&batchKeys) && key.serverExclusive && !key.serverShared) {
            locks.erase(it);
            alone.push_back(k);
        } else {
            unlockFor(&batchKeys, k);
        }
    }
    batchKeys.clear();
    if (alone.empty() || dead || !conn || PQstatus(conn) != CONNECTION_OK) return;
    const QByteArray keys = numberArray(alone);
    const char* v[] = {keys.constData()};
    Result r(pqExecParams(check(), "SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) AS k", 1, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok()) fail(r, QStringLiteral("bloqueio"));
}

std::vector<bool> PgDriver::lockEachThenRead(const void* holder, const std::vector<qint64>& keys, PgStmt& st)
{
    std::vector<bool> taken(keys.size(), false);
    std::vector<size_t> asked;
    std::vector<qint64> list;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (locks.count(keys[i])) continue;       // someone here has it
        list.push_back(keys[i]);
        asked.push_back(i);
    }
    if (asked.empty()) {
        st.reset();
        return taken;
    }
    const QByteArray name = st.serverName();
    lockConnection();
    joinFor(st.t.sql);
    const QByteArray arr = numberArray(list);
    const char* kv[] = {arr.constData()};
    const std::vector<const char*> v = st.params();
    Result out[2];
    if (!pipelined([&](PGconn* pc) {
            return pqSendQueryPrepared(pc, kLockNames[6], 1, kv, nullptr, nullptr, 0)
                   && pqSendQueryPrepared(pc, name.constData(), int(v.size()), v.data(), nullptr, nullptr, st.binary() ? 1 : 0);
        }, out, 2))
        lost();
    if (!out[0].ok()) fail(out[0], QStringLiteral("bloqueio"));
    bool any = false;
    for (int r = 0; r < PQntuples(out[0].r) && size_t(r) < asked.size(); ++r) {
        if (PQgetvalue(out[0].r, r, 0)[0] != 't') continue;
        tookOnServer(holder, keys[asked[size_t(r)]]);
        taken[asked[size_t(r)]] = any = true;
    }
    if (!out[1].ok()) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (taken[i]) unlockFor(holder, keys[i]);
        fail(out[1], st.named());
    }
    if (any) st.take(std::move(out[1]));
    else st.reset();
    return taken;
}

std::shared_ptr<Prepared> PgDriver::rowLockStatement(PgStmt& f, Result& failed)
{
    // The follower's read as a subquery: its rows in its order, each with whether its lock was
    // taken as one more column. The range is evaluated once, and its LIMIT bounds the locks.
    const QByteArray b = '$' + QByteArray::number(f.values.size() + 1);
    return serverStatement("SELECT pm_r.*, pg_try_advisory_lock(" + b + "::bigint + pm_r.rowid) FROM (" + f.t.sql + ") AS pm_r",
                           false, failed);
}

PgDriver::RowLocks* PgDriver::rowLocksOf(const PgStmt* f)
{
    for (RowLocks& r : rowLocks)
        if (r.st == f && !r.ran) return &r;
    return nullptr;
}

std::vector<PgDriver::Follower> PgDriver::sentFollowers(const std::vector<PgStmt*>& fs)
{
    std::vector<Follower> fl;
    for (PgStmt* f : fs) {
        Follower& x = fl.emplace_back(Follower{f, f->serverName(), f->params(), nullptr, 0, {}, {}});
        const RowLocks* r = rowLocksOf(f);
        if (!r) continue;
        Result failed;
        x.lockStmt = rowLockStatement(*f, failed);
        if (!x.lockStmt) continue;    // the read goes without them; its edits lock as usual
        x.baseKey = r->base;
        x.base = numberText(r->base);
        x.lockParams = x.params;
        x.lockParams.push_back(x.base.constData());
    }
    return fl;
}

bool PgDriver::sendLockRead(PGconn* c, const QByteArray& key, const QByteArray& pair, const QByteArray& name,
                            const std::vector<const char*>& v, bool binary, const std::vector<Follower>& fl)
{
    const char* kv[] = {key.constData(), pair.constData()};
    if (!pqSendQueryPrepared(c, kLockNames[pair.isEmpty() ? 0 : 7], pair.isEmpty() ? 1 : 2, kv, nullptr, nullptr, 0) ||
        !pqSendQueryPrepared(c, name.constData(), int(v.size()), v.data(), nullptr, nullptr, binary ? 1 : 0))
        return false;
    for (const Follower& f : fl) {
        const bool locking = f.lockStmt != nullptr;
        const std::vector<const char*>& p = locking ? f.lockParams : f.params;
        const bool b = locking ? f.lockStmt->binary : f.st->binary();
        if (!pqSendQueryPrepared(c, locking ? f.lockStmt->name.constData() : f.name.constData(), int(p.size()), p.data(), nullptr,
                                 nullptr, b ? 1 : 0))
            return false;
    }
    return true;
}

std::vector<qint64> PgDriver::rowKeysTaken(const Follower& f, const Result& lr)
{
    std::vector<qint64> keys;
    if (!f.lockStmt || !lr.ok()) return keys;
    // The lock's outcome is the last column; the rowid the one before it.
    const int lockAt = PQnfields(lr.r) - 1;
    for (int i = 0; i < PQntuples(lr.r); ++i)
        if (resultValue(lr.r, i, lockAt, kBool).toBool())
            keys.push_back(f.baseKey + resultValue(lr.r, i, lockAt - 1, PQftype(lr.r, lockAt - 1)).toLongLong());
    return keys;
}

void PgDriver::tookLockRead(const void* holder, qint64 key, qint64 pair, PgStmt& st, const std::vector<Follower>& fl,
                            std::vector<Result>& out, bool& taken)
{
    if (!out[0].ok()) fail(out[0], QStringLiteral("bloqueio"));
    taken = PQgetvalue(out[0].r, 0, 0)[0] == 't';
    if (taken && pair) {
        tookOnServer(&batchKeys, pair);
        batchKeys.insert(pair);
    }
    // The row locks taken: this holder's when the follower's rows count, else given back.
    for (size_t x = 0; x < fl.size(); ++x) {
        const Follower& f = fl[x];
        if (!f.lockStmt || !f.st) continue;
        RowLocks* r = rowLocksOf(f.st);
        const Result& lr = out[2 + x];
        const bool counts = r && taken && out[1].ok() && lr.ok();
        if (lr.ok() && !f.lockStmt->binary) f.lockStmt->binary = readsInBinary(lr.r);
        for (const qint64 rk : rowKeysTaken(f, lr)) {
            if (!r || rk == key || locks.count(rk)) {
                // Held here already: the session now holds it twice on the server.
                serverLock(rk, true, false);
                continue;
            }
            tookOnServer(r->holder, rk);
            if (counts) {
                r->held->insert(rk);
                r->taken.push_back(rk);
            } else {
                unlockFor(r->holder, rk);
            }
        }
        if (r) r->ran = counts;
    }
    if (!taken) {
        st.reset();
        return;
    }
    tookOnServer(holder, key);
    if (!out[1].ok()) {
        unlockFor(holder, key);
        taken = false;
        fail(out[1], st.named());
    }
    st.take(std::move(out[1]));
    // A failed follower runs again when it is stepped, and says why then. Its rows that came
    // with their locks keep that column out of sight.
    for (size_t i = 0; i < fl.size(); ++i)
        if (fl[i].st && out[2 + i].ok()) fl[i].st->take(std::move(out[2 + i]), fl[i].lockStmt ? 1 : 0);
}

bool PgDriver::lockThenRead(const void* holder, qint64 key, PgStmt& st, bool& taken)
{
    qint64 pair = std::exchange(nextPair, 0);
    if (pair && heldForBatch(pair)) pair = 0;
    const std::vector<PgStmt*> fs = std::exchange(followers, {});
    if (locks.count(key) || st.user) return false;
    if (pair && heldHereElsewhere(pair)) {
        // Refused here as the server would refuse it; the reads did not run.
        st.reset();
        taken = false;
        return true;
    }
    const std::vector<Follower> fl = sentFollowers(fs);
    const QByteArray name = st.serverName();
    lockConnection();
    joinFor(st.t.sql);                // held rows the reads need go first
    for (PgStmt* f : fs) joinFor(f->t.sql);
    const QByteArray k = numberText(key), p = pair ? numberText(pair) : QByteArray();
    const std::vector<const char*> v = st.params();
    std::vector<Result> out(2 + fl.size());
    if (!pipelined([&](PGconn* pc) { return sendLockRead(pc, k, p, name, v, st.binary(), fl); }, out.data(), int(out.size()))) lost();
    tookLockRead(holder, key, pair, st, fl, out, taken);
    return true;
}

bool PgDriver::readAhead() noexcept
{
    while (ahead && ahead->unread > 0) {
        if (later.empty()) {
            ahead->unread = 0;        // the connection went: they never come
            break;
        }
        if (!readOneLater()) return false;
    }
    return !dead;
}

void PgDriver::dropAhead()
{
    if (!ahead) return;
    readAhead();
    const std::unique_ptr<Ahead> a = std::move(ahead);
    // Nothing of it is let go: the keys it took end with the batch.
    if (inBatch && !dead) keepPairsTaken(*a);
}

void PgDriver::dropAheadQuietly() noexcept
{
    try {
        dropAhead();
    } catch (const std::exception&) {
        // The connection failed: its locks went with it.
    }
}

// Named folder locks take the server's two 32-bit key form, which never meets the one 64-bit
// keys of record and table locks; the keys come from the folder's schema and the name.
bool PgDriver::namedLock(const char* sql, const QString& name)
{
    const QByteArray h = QCryptographicHash::hash(schemaUtf8 + '\0' + name.toUtf8(), QCryptographicHash::Sha256);
    qint32 k[2];
    std::memcpy(k, h.constData(), sizeof k);
    const QByteArray k1 = QByteArray::number(k[0]), k2 = QByteArray::number(k[1]);
    const char* v[] = {k1.constData(), k2.constData()};
    Result r(pqExecParams(check(), sql, 2, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok()) fail(r, QStringLiteral("bloqueio"));
    return PQgetvalue(r.r, 0, 0)[0] == 't';
}

bool PgDriver::holdNamed(const QString& name, bool take)
{
    auto it = namedHolds.find(name);
    if (take) {
        // Waits only while someone tests the name, which takes the exclusive lock for an instant.
        if (it == namedHolds.end()) namedLock("SELECT true FROM pg_advisory_lock_shared($1::int, $2::int)", name);
        ++namedHolds[name];
        return true;
    }
    if (it == namedHolds.end() || --it->second > 0) return true;
    namedHolds.erase(it);
    if (broken()) return false;         // the hold went with the connection
    return namedLock("SELECT pg_advisory_unlock_shared($1::int, $2::int)", name);
}

bool PgDriver::namedHeld(const QString& name)
{
    // The session's own holds would not conflict with its test on the server.
    if (namedHolds.count(name)) return true;
    if (!namedLock("SELECT pg_try_advisory_lock($1::int, $2::int)", name)) return true;
    namedLock("SELECT pg_advisory_unlock($1::int, $2::int)", name);
    return false;
}


} // namespace plat::pg
