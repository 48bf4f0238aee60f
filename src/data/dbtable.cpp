// The table cursor. A cursor walks its index with keyset queries: each
// step asks for the rows that follow the current row's key (index fields, then rowid), so a
// walk stays right while rows are changed or added under it. Blank values (NULL) sort first.
#include "data/dbconn_p.h"

#include "platform/winpath.h"

#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <deque>
#include <iterator>
#include <optional>
#include <map>

namespace plat {

namespace {

// An employee's events key: in the events table's key space above its rows' (whose rowids stay
// below 2^31), one per code. A code of up to nine digits maps to its digits behind a 1 (so "7"
// and "000007" differ), below 2e9; another to a hash above that, where two codes may share one.
qint64 eventsKey(qint64 tableId, const QString& codfun)
{
    quint64 n = 1;
    const bool digits = !codfun.isEmpty() && codfun.size() <= 9 &&
                        std::all_of(codfun.begin(), codfun.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digits) {
        for (const QChar c : codfun) n = n * 10 + quint64(c.unicode() - u'0');
    } else {
        quint32 h = 2166136261u;
        for (const QChar c : codfun) h = (h ^ c.unicode()) * 16777619u;
        n = 2000000000u + h % 147483648u;
    }
    return tableLockKey(tableId) + 0x80000000LL + qint64(n);
}

bool isEventsTable(const QString& name) { return name.compare(QLatin1String("OCORRENC"), Qt::CaseInsensitive) == 0; }
const int kBatch = 64;   // most rows read ahead at once

struct Cond {
    QString sql;
    std::vector<QVariant> binds;
};

void addEq(Cond& c, const QString& col, const QVariant& v)
{
    if (!c.sql.isEmpty()) c.sql += QStringLiteral(" AND ");
    if (v.isNull()) c.sql += col + QStringLiteral(" IS NULL");
    else { c.sql += col + QStringLiteral(" = ?"); c.binds.push_back(v); }
}

void andWith(Cond& c, const Cond& o)
{
    if (o.sql.isEmpty()) return;
    c.sql = c.sql.isEmpty() ? o.sql : c.sql + QStringLiteral(" AND ") + o.sql;
    c.binds.insert(c.binds.end(), o.binds.begin(), o.binds.end());
}

// Disjoint conditions whose union is "key > vals" (up) or "key < vals" (down), or with
// equality when !strict, in the order the walk meets them (the nearest group first).
// cols are the column expressions; vals a prefix of them. NULL sorts first.
std::vector<Cond> keysetTerms(const QStringList& cols, const std::vector<QVariant>& vals, bool up, bool strict)
{
    std::vector<Cond> terms;
    const int L = int(vals.size());
    auto prefixEq = [&](int n) {
        Cond c;
        for (int i = 0; i < n; ++i) addEq(c, cols[i], vals[size_t(i)]);
        return c;
    };
    if (up) {
        int m = -1;
        for (int i = 0; i < L; ++i)
            if (vals[size_t(i)].isNull()) m = i;
        // A NULL-free tail compares as one row value (one index seek).
        if (m + 1 < L) {
            Cond c = prefixEq(m + 1);
            QStringList lc, lq;
            Cond rv;
            for (int i = m + 1; i < L; ++i) { lc << cols[i]; lq << QStringLiteral("?"); rv.binds.push_back(vals[size_t(i)]); }
            rv.sql = QStringLiteral("(%1) %2 (%3)").arg(lc.join(u','), strict ? QStringLiteral(">") : QStringLiteral(">="), lq.join(u','));
            andWith(c, rv);
            terms.push_back(c);
        } else if (!strict) {
            terms.push_back(prefixEq(L));
        }
        for (int i = m; i >= 0; --i) {
            Cond c = prefixEq(i);
            Cond gt;
            if (vals[size_t(i)].isNull()) gt.sql = cols[i] + QStringLiteral(" IS NOT NULL");
            else { gt.sql = cols[i] + QStringLiteral(" > ?"); gt.binds.push_back(vals[size_t(i)]); }
            andWith(c, gt);
            terms.push_back(c);
        }
    } else {
        for (int i = L - 1; i >= 0; --i) {
            const QVariant& v = vals[size_t(i)];
            Cond lt;
            if (i == L - 1 && !strict) {
                if (v.isNull()) lt.sql = cols[i] + QStringLiteral(" IS NULL");
                else { lt.sql = QStringLiteral("(%1 <= ? OR %1 IS NULL)").arg(cols[i]); lt.binds.push_back(v); }
            } else {
                if (v.isNull()) continue;
                lt.sql = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(cols[i]);
                lt.binds.push_back(v);
            }
            Cond c = prefixEq(i);
            andWith(c, lt);
            terms.push_back(c);
        }
    }
    return terms;
}

Cond orOf(const std::vector<Cond>& terms)
{
    Cond out;
    QStringList parts;
    for (const Cond& t : terms) {
        parts << u'(' + t.sql + u')';
        out.binds.insert(out.binds.end(), t.binds.begin(), t.binds.end());
    }
    out.sql = parts.isEmpty() ? QStringLiteral("1 = 0") : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    return out;
}
} // namespace

struct Table::Impl {
    std::shared_ptr<Database::Conn> conn;
    std::shared_ptr<const TableMeta> meta;
    std::unique_ptr<Locker> lf;
    // The lock box's text, with the holder where the backend names it.
    QString lockedText(qint64 key)
    {
        QString holder;
        try {
            if (lf) holder = lf->holderOf(key);
        } catch (const DbError&) {
            // The conflict is the news; who holds it is a courtesy.
        }
        const QString text = QStringLiteral("Registro bloqueado por outro usuário (tabela %1)").arg(meta->def.name);
        return holder.isEmpty() ? text : text + QStringLiteral(": ") + holder;
    }
    std::vector<int> ixCols;
    bool desc = false;
    bool reconnecting = false;       // opening again on a new connection (Table::reconnect)
    QStringList colExprs;            // index columns, then rowid where byRowid
    bool byRowid = true;             // the rowid orders rows of equal index values
    size_t orderCols = 0;            // the index fields the walk orders by
    QString orderUp, orderDown;
    bool hasRange = false;
    Cond range;
    // setRangeAfterNextLock's read: a statement of its own, what it reads and the writes of
    // the connection and of the table when it was bound.
    std::unique_ptr<DbStmt> follower;
    QString followerSql, followerWhere;
    std::vector<QVariant> followerBinds;
    bool followerSet = false;
    quint64 followerGen = 0, followerTableGen = 0;
    // The locks of the follower's rows that the backend took with it (a checked cursor's);
    // they become the walk's prelocked rows when the rows are read as they were locked.
    std::vector<qint64> followerLocks;
    std::vector<qint64> takeFollowerLocks()
    {
        std::vector<qint64> keys = followerSet && lf ? lf->rowsLockedFor(*follower) : std::vector<qint64>();
        if (followerSet) conn->drv->unfollow(follower.get());
        followerSet = false;
        return keys;
    }
    void unlockAll(const std::vector<qint64>& keys)
    {
        for (qint64 k : keys) lf->unlock(k);
    }
    void dropFollower() { unlockAll(takeFollowerLocks()); }
    // The follower, when it reads what first() would (bound again by the caller).
    DbStmt* followed(const Cond& w, bool up, int limit)
    {
        if (!followerSet) return nullptr;
        std::vector<qint64> keys = takeFollowerLocks();
        if (w.sql != followerWhere || up != !desc || limit != kBatch || w.binds != followerBinds) {
            unlockAll(keys);
            return nullptr;
        }
        // Rows written since it was sent could be missing from it: it runs again.
        if (followerGen != conn->writeGen || followerTableGen != *tableGen) {
            unlockAll(keys);
            follower->reset();
        } else {
            followerLocks = std::move(keys);
        }
        return follower.get();
    }
    // The rows in hand (current and ahead) that the follower read with their locks, held as
    // the walk's prelocked rows (see prelockWalk); a key whose row was not read goes back.
    void prelockFollowed(const Row& current)
    {
        std::vector<qint64> keys = std::exchange(followerLocks, {});
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<bool> kept(keys.size());
        const qint64 base = tableLockKey(meta->id);
        // Each one as the row the walk hands out when it gets there: nothing to copy.
        const auto keep = [&](qint64 rowid) {
            const auto it = std::lower_bound(keys.begin(), keys.end(), base + rowid);
            if (it == keys.end() || *it != base + rowid || kept[size_t(it - keys.begin())]) return;
            kept[size_t(it - keys.begin())] = true;
            prelocked.insert_or_assign(rowid, std::nullopt);
        };
        keep(current.rowid);
        for (const Row& r : ahead) keep(r.rowid);
        for (size_t i = 0; i < keys.size(); ++i)
            if (!kept[i]) lf->unlock(keys[i]);
        prelockGen = conn->writeGen;
        prelockTableGen = *tableGen;
    }
    std::deque<Row> ahead;           // rows that follow the current one in walk order
    // `ahead` holds every row up to the end of the walk (the read of first() came back short):
    // while nothing was written since, next() past them needs no statement.
    bool aheadToEnd = false;
    void dropAhead()
    {
        ahead.clear();
        aheadToEnd = false;
        aheadMark = {};
    }
    // The folder's commit mark from before the read that gave the current row, and the one at
    // which the rows ahead are as stored (moved on by this cursor's own posts). An edit outside a
    // batch that finds the folder still at its row's mark once it holds the record lock knows
    // that nothing was committed since the read: the row in hand is as stored.
    CommitMark rowMark, aheadMark;
    CommitMark readMark;             // before the last run()
    // The rows of the last run() became the current row and the rows ahead.
    void heldAsRead() { rowMark = aheadMark = readMark; }
    // Why an edited row was not found; the same for every row of the table.
    const QString& gone()
    {
        if (goneText.isEmpty()) goneText = QStringLiteral("O registro foi excluído por outro usuário (tabela %1)").arg(meta->def.name);
        return goneText;
    }
    quint64 seenGen = 0;
    quint64 seenTableGen = 0;
    quint64* tableGen = nullptr;     // this table's writes on the connection
    quint32 seenDv = 0;
    QString goneText;                // see gone()
    qint64 locked = 0;
    bool lockChecked = false;        // `locked` was checked, not taken (setCheckedEdits)
    // Checked edits: no other holder had a lock on any row of the table when the rows in hand
    // were read (looked at once per read, on the first edit after it).
    enum class RowLocks { Unknown, None, Some } rowLocks = RowLocks::Unknown;
    // The record lock of a row written inside a batch, kept until the batch ends where the
    // driver keeps it.
    void keepForBatch()
    {
        if (!locked || lockChecked || !conn->inBatch()) return;
        conn->drv->keepUntilBatchEnd(tableLockKey(meta->id) + locked);
        for (qint64 g : {groupLocked, pairHeld})
            if (g) conn->drv->keepUntilBatchEnd(g, false);
    }
    // Events rows: the field whose value names the row's events key (-1: not the events table).
    int groupField = -1;
    qint64 groupLocked = 0;          // the row's events key, held shared with its lock
    qint64 pairKey = 0;              // lockEventsWithNextEdit's key for the next edit
    bool pairExclusive = false;
    qint64 pairHeld = 0;             // its shared key, held with the record lock
    qint64 pairOutside = 0;          // its exclusive key, taken for a batch not begun yet
    qint64 groupKeyOfRow(const Row& r) const
    {
        return eventsKey(meta->id, r.v.size() > size_t(groupField) ? r.v[size_t(groupField)].toString() : QString());
    }
    // An events row whose key this connection's server batch holds: its edits need no lock.
    bool underHeldGroup(const Row& r)
    {
        return groupField >= 0 && conn->inBatch() && !conn->drv->batchExcludesWriters() && conn->drv->heldForBatch(groupKeyOfRow(r));
    }
    std::vector<Table*> stretchWith;   // the tables of the stretch this walk sent, not taken yet
    // What lockStretch read for this cursor, while nothing this process wrote since can have
    // changed it: a setRange's rows of one code (by the range's key values), or a walk row.
    Database::Conn::StretchRows* stretchRows(bool byCode)
    {
        auto& st = conn->stretch;
        if (!st || st->writeGen != conn->writeGen || !conn->inBatch()) return nullptr;
        for (Database::Conn::StretchRows& t : st->tables)
            if (t.table == meta->id && (t.codeField >= 0) == byCode && (!byCode || t.ixCols == ixCols)) return &t;
        return nullptr;
    }
    std::optional<std::vector<Row>> takeStretchRange(const FieldValues& start, const FieldValues& end)
    {
        Database::Conn::StretchRows* t = stretchRows(true);
        if (!t) return std::nullopt;
        const std::vector<QVariant> lo = keyValues(start, QStringLiteral("SetRange"));
        if (lo.size() != t->fixed.size() + 1 || lo != keyValues(end, QStringLiteral("SetRange")) ||
            !std::equal(t->fixed.begin(), t->fixed.end(), lo.begin()))
            return std::nullopt;
        const auto it = t->byCode.find(lo.back().toString());
        if (it == t->byCode.end()) return std::nullopt;
        std::vector<Row> rows = std::move(it->second);
        t->byCode.erase(it);
        return rows;
    }
    std::optional<Row> takeStretchRow(qint64 rowid)
    {
        Database::Conn::StretchRows* t = stretchRows(false);
        if (!t) return std::nullopt;
        const auto it = t->byRowid.find(rowid);
        if (it == t->byRowid.end()) return std::nullopt;
        Row r = std::move(it->second);
        t->byRowid.erase(it);
        return r;
    }
    // The row's events key shared, where it is to be taken; false: another holder has it.
    bool lockGroupOf(const Row& r)
    {
        if (groupField < 0 || (conn->inBatch() && conn->drv->batchExcludesWriters())) return true;
        const qint64 g = groupKeyOfRow(r);
        if (conn->drv->heldForBatch(g)) return true;       // this process's calculation holds it
        if (!lf->lock(g, false)) return false;
        groupLocked = g;
        return true;
    }
    // Checked edits inside a batch where other workstations write: the first edit of a walk
    // that holds the rest of its range takes the locks of those rows with its own and reads
    // them again under them, so that the walk's edits of them need no round trip. By rowid, as
    // read then (empty: gone; none: as the walk's own row, read with its lock); a lock goes
    // when the walk passes its row or goes elsewhere.
    std::map<qint64, std::optional<Row>> prelocked;
    quint64 prelockGen = 0;          // conn->writeGen when read
    quint64 prelockTableGen = 0;     // *tableGen when read, moved on by this cursor's posts
    bool walking = false;            // next() moves to the row after
    bool keyVouched = false;         // the insert being posted is postNew's
    void dropPrelocked()
    {
        const qint64 base = tableLockKey(meta ? meta->id : 0);
        for (const auto& [rowid, r] : std::exchange(prelocked, {}))
            if (lf) lf->unlock(base + rowid);
    }
    void passPrelocked(qint64 rowid)
    {
        auto it = prelocked.find(rowid);
        if (it == prelocked.end()) return;
        prelocked.erase(it);
        if (lf) lf->unlock(tableLockKey(meta->id) + rowid);
    }
    // The locks of the row in hand and of the rows ahead (at most kBatch), and the rows again.
    void prelockWalk(qint64 current)
    {
        std::vector<qint64> rowids{current};
        for (const Row& r : ahead) {
            if (int(rowids.size()) >= kBatch) break;
            rowids.push_back(r.rowid);
        }
        // A few statement texts for any count: the last rowid fills the list up.
        int n = 8;
        while (n < int(rowids.size())) n *= 2;
        DbStmt* st = conn->prepare(byRowids(n));
        for (int i = 0; i < n; ++i) st->bind(i + 1, rowids[size_t(std::min(i, int(rowids.size()) - 1))]);
        st->label = meta->def.name;
        std::vector<qint64> keys;
        for (qint64 r : rowids) keys.push_back(tableLockKey(meta->id) + r);
        const std::vector<bool> taken = lf->lockEach(keys, *st);
        if (std::find(taken.begin(), taken.end(), true) == taken.end()) return;
        std::map<qint64, Row> read;
        while (st->step()) {
            Row r = stepped(*st);
            const qint64 id = r.rowid;
            read.insert_or_assign(id, std::move(r));
        }
        st->reset();
        for (size_t i = 0; i < rowids.size(); ++i) {
            if (!taken[i]) continue;
            auto it = read.find(rowids[i]);
            prelocked[rowids[i]] = it != read.end() ? std::move(it->second) : Row();
        }
        prelockGen = conn->writeGen;
        prelockTableGen = *tableGen;
    }
    int batch = 4;
    // What cancel() goes back to: while inserting, the row the cursor stood on; while editing,
    // the value before the change of each changed field (an edit changes a few of many).
    Row saved;
    bool savedHasRow = false;
    // The fields set since the edit or insert began: a flag per field, and the same fields in a
    // list, so that a post or cancel looks at the few set instead of every field.
    std::vector<char> changed;
    std::vector<int> changedList;
    void startChanges(size_t fields)
    {
        if (changed.size() != fields) changed.assign(fields, 0);
        else
            for (int i : changedList) changed[size_t(i)] = 0;
        changedList.clear();
    }

    // The edit statements by the set of fields they write, with what that set touches: a
    // cursor writes the same few sets row after row. Cleared with the index, as `recent`.
    struct Update {
        std::vector<int> fields;     // in field order
        DbStmt* st;
        bool key, pk, unique;        // an index field of the cursor, a primary key or unique index field
    };
    std::vector<Update> updates;
    std::vector<int> writing;        // the fields of the post in hand, in field order
    DbStmt* insertSt = nullptr;      // the table's insert; cleared with the index, as `recent`
    const Update& update(const std::vector<int>& fields)
    {
        for (const Update& u : updates)
            if (u.fields == fields) {
                u.st->reset();
                u.st->label.clear();
                return u;
            }
        const TableMeta& m = *meta;
        QString sets;
        Update u{fields, nullptr, false, false, false};
        for (const int i : fields) {
            if (!sets.isEmpty()) sets += u',';
            sets += quoteIdent(m.def.fields[size_t(i)].name) + QStringLiteral(" = ?");
            for (int k : ixCols) u.key = u.key || k == i;
            for (int k : m.pk) u.pk = u.pk || k == i;
            for (const auto& [name, ix] : m.indexes)
                for (int k : ix.cols) u.unique = u.unique || (ix.unique && k == i);
        }
        u.st = conn->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m.quoted, sets));
        if (updates.size() >= 8) updates.erase(updates.begin());
        updates.push_back(std::move(u));
        return updates.back();
    }

    // Statements this cursor ran lately, by their condition: a walk or a key lookup repeats the
    // same few, and building and hashing their text cost more than running them. Cleared with
    // the index (and so on every open), as the text depends on the table, index and connection.
    struct Recent { QString where; bool up; int limit; DbStmt* st; };
    std::vector<Recent> recent;
    // FindKey conditions by key length and blank parts (bit i: value i is blank).
    std::vector<std::pair<quint64, QString>> keyConds;
    // The texts of the reads set to follow a lock, by their condition (walk order, kBatch rows).
    std::vector<std::pair<QString, QString>> followerTexts;
    const QString& followerText(const QString& where)
    {
        for (const auto& [w, sql] : followerTexts)
            if (w == where) return sql;
        if (followerTexts.size() >= 4) followerTexts.erase(followerTexts.begin());
        return followerTexts.emplace_back(where, selectSql(where, !desc, kBatch)).second;
    }

    // `dv`: the connection's data version read just now.
    bool fresh(quint32 dv) const
    {
        return seenGen == conn->writeGen && seenTableGen == *tableGen &&
               (seenDv == dv || conn->committedOver == std::pair{seenDv, dv});
    }
    bool fresh() { return fresh(conn->dataVersion()); }
    void markSeen(quint32 dv)
    {
        seenGen = conn->writeGen;
        seenTableGen = *tableGen;
        seenDv = dv;
    }
    void markSeen() { markSeen(conn->dataVersion()); }

    void setIndex(const QString& name)
    {
        auto it = meta->indexes.find(name);
        if (it == meta->indexes.end())
            throw DbError(QStringLiteral("Índice não encontrado: %1 (tabela %2)").arg(name, meta->def.name));
        ixCols = it->second.cols;
        desc = it->second.descending;
        // The layer keeps primary keys unique, blank parts counted as equal values, so the
        // index's leading fields that hold every key field order the rows by themselves. Where
        // the engine's indexes do not end with the rowid (nor hold the fields after those), more
        // terms would make the server sort every page (and guess, from its statistics, whether
        // to read the whole table for it).
        const size_t prefix = keyPrefixLength(ixCols, meta->pk, std::equal_to<>());
        byRowid = !prefix || conn->drv->indexesEndWithRowid();
        orderCols = byRowid ? ixCols.size() : prefix;
        colExprs.clear();
        QStringList up, down;
        for (size_t i = 0; i < ixCols.size(); ++i) {
            const QString q = quoteIdent(meta->def.fields[size_t(ixCols[i])].name);
            colExprs << q;
            if (i >= orderCols) continue;
            up << q + conn->drv->nulls(true);
            down << q + QStringLiteral(" DESC") + conn->drv->nulls(false);
        }
        if (byRowid) {
            colExprs << QStringLiteral("rowid");
            up << QStringLiteral("rowid");
            down << QStringLiteral("rowid DESC");
        }
        orderUp = up.join(u',');
        orderDown = down.join(u',');
        dropAhead();
        recent.clear();
        keyConds.clear();
        followerTexts.clear();
        updates.clear();
        insertSt = nullptr;
    }

    QString selectSql(const QString& where, bool up, int limit) const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
            .arg(meta->selectCols, meta->quoted, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                 up ? orderUp : orderDown)
            .arg(limit);
    }
    DbStmt* statement(const QString& where, bool up, int limit)
    {
        for (const Recent& r : recent)
            if (r.up == up && r.limit == limit && r.where == where) {
                r.st->reset();
                return r.st;
            }
        DbStmt* st = conn->prepare(selectSql(where, up, limit));   // the connection keeps it until it closes
        if (recent.size() >= 8) recent.erase(recent.begin());
        recent.push_back({where, up, limit, st});
        return st;
    }

    // "k1 = ? AND k2 IS NULL ..." over the leading index fields, for the given key values.
    Cond keyCond(const std::vector<QVariant>& vals)
    {
        quint64 tag = quint64(vals.size()) << 32;
        for (size_t i = 0; i < vals.size() && i < 32; ++i)
            if (vals[i].isNull()) tag |= quint64(1) << i;
        Cond c;
        for (const QVariant& v : vals)
            if (!v.isNull()) c.binds.push_back(v);
        for (const auto& [t, sql] : keyConds)
            if (t == tag) { c.sql = sql; return c; }
        Cond full;
        for (size_t i = 0; i < vals.size(); ++i) addEq(full, colExprs[int(i)], vals[i]);
        if (vals.size() <= 32) keyConds.emplace_back(tag, full.sql);
        return full;
    }

    std::vector<QVariant> keyOf(const Row& r) const
    {
        std::vector<QVariant> k;
        for (size_t i = 0; i < orderCols; ++i) k.push_back(r.v[size_t(ixCols[i])]);
        if (byRowid) k.push_back(QVariant(r.rowid));
        return k;
    }

    std::vector<Row> run(const Cond& where, bool up, int limit)
    {
        rowLocks = RowLocks::Unknown;
        unlockAll(std::exchange(followerLocks, {}));   // a read's that did not take them
        readMark = conn->drv->commitMark();
        Cond w = range;
        andWith(w, where);
        DbStmt* st = followed(w, up, limit);
        if (!st) st = statement(w.sql, up, limit);
        for (size_t i = 0; i < w.binds.size(); ++i) st->bind(int(i) + 1, w.binds[i]);
        st->label = meta->def.name;
        std::vector<Row> rows;
        try {
            while (st->step()) rows.push_back(stepped(*st));
        } catch (...) {
            unlockAll(std::exchange(followerLocks, {}));
            throw;
        }
        return rows;
    }

    // Rows after (forward) or before the key, in walk order.
    std::vector<Row> seek(const std::vector<QVariant>& key, bool forward, bool strict, int limit)
    {
        const bool up = forward != desc;
        for (const Cond& t : keysetTerms(colExprs, key, up, strict)) {
            std::vector<Row> rows = run(t, up, limit);
            if (!rows.empty()) return rows;
        }
        return {};
    }

    std::vector<QVariant> keyValues(const FieldValues& given, const QString& what) const
    {
        std::vector<QVariant> vals(given.size());
        std::vector<bool> set(given.size(), false);
        const auto nameAt = [&](size_t pos) -> const QString& { return meta->def.fields[size_t(ixCols[pos])].name; };
        for (size_t g = 0; g < given.size(); ++g) {
            const auto& [name, v] = given[g];
            // Keys are mostly given in the index's order.
            size_t pos = 0;
            if (g < ixCols.size() && sameName(nameAt(g), name)) pos = g;
            else
                while (pos < ixCols.size() && !sameName(nameAt(pos), name)) ++pos;
            if (pos >= ixCols.size() || pos >= given.size())
                throw DbError(QStringLiteral("%1: o campo %2 não inicia o índice atual").arg(what, name));
            vals[pos] = storageValue(meta->def.fields[size_t(ixCols[pos])], v, TextOverflow::Cut);
            set[pos] = true;
        }
        for (bool b : set)
            if (!b) throw DbError(QStringLiteral("%1: campos de chave fora de ordem").arg(what));
        return vals;
    }

    // The texts of the reads by rowid, made once for the table's definition: a walk's edits
    // ask for them row after row.
    std::shared_ptr<const TableMeta> textsOf;   // held, so that no other definition takes its place
    QString oneRowid;
    std::map<int, QString> someRowids;
    void textsFor()
    {
        if (textsOf == meta) return;
        textsOf = meta;
        oneRowid = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(meta->selectCols, meta->quoted);
        someRowids.clear();
    }
    const QString& byRowids(int n)
    {
        textsFor();
        QString& sql = someRowids[n];
        if (sql.isEmpty())
            sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(meta->selectCols, meta->quoted, QStringList(n, QStringLiteral("?")).join(u','));
        return sql;
    }
    // The read of one row by its rowid, bound, not run yet.
    DbStmt* rowRead(qint64 rowid)
    {
        textsFor();
        DbStmt* st = conn->prepare(oneRowid);
        st->bind(1, rowid);
        st->label = meta->def.name;
        return st;
    }
    // Its row (none: the row is gone).
    Row readRow(DbStmt& st)
    {
        Row r;
        if (st.step()) r = stepped(st);
        st.reset();
        return r;
    }
    // The row a statement of selectCols stands on: the fields, then the rowid.
    Row stepped(DbStmt& st) const
    {
        const int n = int(meta->def.fields.size());
        Row r;
        r.v.reserve(size_t(n));
        st.columns(n, r.v);
        r.rowid = st.columnInt(n);
        return r;
    }

    // Blank parts of a primary key: SQLite's unique index lets NULLs repeat, a key must not.
    void checkBlankKey(const Row& r)
    {
        bool blank = false;
        for (int c : meta->pk) blank = blank || r.v[size_t(c)].isNull();
        if (!blank) return;
        Cond c;
        for (int k : meta->pk) addEq(c, quoteIdent(meta->def.fields[size_t(k)].name), r.v[size_t(k)]);
        DbStmt* st = conn->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid <> ?").arg(meta->quoted, c.sql));
        int i = 1;
        for (const QVariant& v : c.binds) st->bind(i++, v);
        st->bind(i, r.rowid);
        const bool dup = st->step();
        st->reset();
        if (dup) throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(meta->def.name));
    }
};

Table::Table() : d(std::make_unique<Impl>()) {}
Table::Table(const QString& databaseName, const QString& tableName) : Table()
{
    setDatabaseName(databaseName);
    setTableName(tableName);
}
Table::~Table() { close(); }

void Table::setTableName(const QString& name)
{
    if (active()) throw DbError(QStringLiteral("Não é possível trocar a tabela de um conjunto de dados aberto"));
    m_tableName = name;
}

void Table::setIndexName(const QString& name)
{
    if (active()) {
        if (m_state != DataSetState::Browse) throw DbError(QStringLiteral("Não é possível trocar o índice durante a edição"));
        d->setIndex(name);
        if (d->hasRange) cancelRange();
    }
    m_indexName = name;
}

QStringList Table::indexFieldNames() const
{
    QStringList out;
    if (d->meta)
        for (int c : d->ixCols) out << d->meta->def.fields[size_t(c)].name;
    return out;
}

namespace {
// The folder and table of a TableName that may carry a full Windows path.
std::pair<QString, QString> splitTable(const QString& databaseName, const QString& tableName)
{
    if (tableName.contains(u'\\')) return {extractFilePath(tableName), tableBaseName(tableName)};
    return {Aliases::resolve(databaseName), tableBaseName(tableName)};
}
}

void Table::createTable()
{
    if (active()) throw DbError(QStringLiteral("Feche a tabela antes de criá-la"));
    auto [folder, name] = splitTable(m_databaseName, m_tableName);
    TableDef def = m_defs;
    def.name = name;
    Database(folder).createTable(def);
}

void Table::deleteTable()
{
    if (active()) throw DbError(QStringLiteral("Feche a tabela antes de excluí-la"));
    auto [folder, name] = splitTable(m_databaseName, m_tableName);
    Database(folder).dropTable(name);
}

void Table::open()
{
    if (active()) return;
    auto [folder, name] = splitTable(m_databaseName, m_tableName);
    auto conn = Database::Conn::forTable(folder, name);
    auto meta = conn->meta(name);
    conn->drv->opening(meta->def.name);
    auto lf = conn->drv->locker();
    if (!lf->lock(tableLockKey(meta->id), m_exclusive))
        throw TableInUse(QStringLiteral("Tabela em uso exclusivo por outro usuário: %1").arg(meta->def.name));
    for (const auto& [fname, ftype] : m_declared) {
        const int i = meta->fieldIndex(fname);
        if (i < 0) throw DbError(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(fname, meta->def.name));
        if (meta->def.fields[size_t(i)].type != ftype)
            throw DbError(QStringLiteral("Campo %1 da tabela %2 é do tipo %3, não %4")
                              .arg(fname, meta->def.name, fieldTypeCode(meta->def.fields[size_t(i)].type), fieldTypeCode(ftype)));
    }
    d->conn = conn;
    d->meta = meta;
    d->groupField = isEventsTable(meta->def.name) ? meta->fieldIndex(QStringLiteral("CODFUN")) : -1;
    d->pairKey = 0;
    d->goneText.clear();
    d->tableGen = &conn->writesOf(meta->id);
    d->setIndex(m_indexName);   // throws before the state changes
    d->lf = std::move(lf);
    d->hasRange = false;
    d->range = Cond();
    setFields(meta->def.fields);
    m_closedWhy.clear();
    m_state = DataSetState::Browse;
    first();
}

void Table::close()
{
    if (!active()) return;
    if (m_state != DataSetState::Browse) cancel();
    // A stretch sent that would hand this table's rows out goes with it.
    if (const auto& p = d->conn->pendingStretch;
        p && std::any_of(p->tables.begin(), p->tables.end(), [&](const auto& t) { return t.table == d->meta->id; })) {
        d->conn->drv->dropAhead();
        d->conn->pendingStretch.reset();
    }
    d->dropAhead();
    d->dropFollower();
    d->follower.reset();
    d->prelocked.clear();
    d->lf.reset();               // releases the table lock and any record lock
    d->locked = 0;
    d->groupLocked = d->pairHeld = d->pairKey = d->pairOutside = 0;
    DataSet::close();
}

void Table::setCurrent(Row r)
{
    if (!d->walking) d->dropPrelocked();
    d->rowMark = {};
    m_row = std::move(r);
    m_hasRow = true;
    m_eof = m_bof = false;
}

// The rows of the last read, not empty: the first is current, the rest are ahead, all as stored
// at the read's commit mark.
void Table::setCurrentAsRead(std::vector<Row>& rows)
{
    setCurrent(std::move(rows.front()));
    d->ahead.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    d->heldAsRead();
}

// No current row: an empty table or range.
void Table::clearCurrent()
{
    d->dropPrelocked();
    m_hasRow = false;
    m_row = Row();
    m_eof = m_bof = true;
}

// A server connection lost while the table had nothing in flight (no edit, no batch on it:
// those are lost with it and say so) is left for a new one, and the table stands again where
// it stood, in its index and range. The first word of the loss still goes to the caller, once
// for the server: the call is made again where the clerk heard of it already, so that an open
// screen reads on with no box of its own.
bool Table::reconnect()
{
    if (!active() || m_state != DataSetState::Browse || d->reconnecting || !d->conn || d->conn->inBatch() ||
        !d->conn->drv->broken())
        return false;
    const auto [folder, name] = splitTable(m_databaseName, m_tableName);
    (void)Database::Conn::forTable(folder, name);   // a server still away leaves the table as it was
    const bool hadRow = m_hasRow, eof = m_eof, bof = m_bof, hasRange = d->hasRange;
    const Row row = m_row;
    const Cond range = d->range;
    d->reconnecting = true;
    const auto done = qScopeGuard([this] { d->reconnecting = false; });
    close();
    try {
        open();
        if (hasRange) {
            d->range = range;
            d->hasRange = true;
            first();
        }
        if (hadRow) {
            Row r = d->readRow(*d->rowRead(row.rowid));
            if (!r.v.empty()) {
                d->dropAhead();
                d->markSeen();
                setCurrent(std::move(r));
                m_eof = eof;
                m_bof = bof;
            }
        }
    } catch (const DbError& e) {
        close();
        m_closedWhy = e.text();
        throw;
    }
    return true;
}

template <class F>
auto Table::again(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const LostConnection& e) {
        bool reconnected = false;
        try {
            reconnected = reconnect();
        } catch (const DbError&) {
            if (e.first) throw e;
            throw;             // why it cannot connect again
        }
        if (!reconnected || e.first) throw;
    }
    return f();
}

void Table::first()
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        std::vector<Row> rows = d->run(Cond(), !d->desc, kBatch);
        d->markSeen();
        d->ahead.clear();
        d->aheadToEnd = int(rows.size()) < kBatch;
        d->batch = kBatch;
        if (rows.empty()) {
            d->unlockAll(std::exchange(d->followerLocks, {}));
            clearCurrent();
            return;
        }
        setCurrentAsRead(rows);
        if (!d->followerLocks.empty()) d->prelockFollowed(m_row);
        m_bof = true;
    });
}

void Table::last()
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        std::vector<Row> rows = d->run(Cond(), d->desc, 1);
        d->dropAhead();
        if (rows.empty()) {
            clearCurrent();
            return;
        }
        setCurrent(std::move(rows.front()));
        m_eof = true;
    });
}

void Table::next()
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        if (!m_hasRow) { m_eof = true; return; }
        d->passPrelocked(m_row.rowid);
        if (d->ahead.empty() && d->aheadToEnd && d->fresh()) {
            d->dropPrelocked();
            m_eof = true;
            return;
        }
        if (d->ahead.empty() || !d->fresh()) {
            d->dropPrelocked();
            d->aheadToEnd = false;
            // Read ahead more while the rows read stay valid, less once they were dropped.
            d->batch = d->ahead.empty() ? std::min(d->batch * 2, d->conn->drv->walkPageRows()) : 4;
            std::vector<Row> rows = d->seek(d->keyOf(m_row), true, true, d->batch);
            d->markSeen();
            d->ahead.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
            d->aheadMark = d->readMark;
        }
        if (d->ahead.empty()) { m_eof = true; return; }
        d->walking = true;
        setCurrent(std::move(d->ahead.front()));
        d->walking = false;
        d->ahead.pop_front();
        d->rowMark = d->aheadMark;
    });
}

void Table::prior()
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        if (!m_hasRow) { m_bof = true; return; }
        std::vector<Row> rows = d->seek(d->keyOf(m_row), false, true, 1);
        if (rows.empty()) { m_bof = true; return; }
        d->dropAhead();
        setCurrent(std::move(rows.front()));
    });
}

int Table::recordCount()
{
    return again([&] {
        requireActive();
        const QString sql = QStringLiteral("SELECT count(*) FROM %1%2").arg(d->meta->quoted,
            d->range.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + d->range.sql);
        DbStmt* st = d->conn->prepare(sql);
        for (size_t i = 0; i < d->range.binds.size(); ++i) st->bind(int(i) + 1, d->range.binds[i]);
        st->label = d->meta->def.name;
        const int n = st->step() ? st->column(0).toInt() : 0;
        st->reset();
        return n;
    });
}

std::vector<Row> Table::snapshot()
{
    return again([&] {
        requireActive();
        return d->run(Cond(), !d->desc, std::numeric_limits<int>::max());
    });
}

bool Table::findKey(const FieldValues& key)
{
    return again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        const std::vector<QVariant> vals = d->keyValues(key, QStringLiteral("FindKey"));
        std::vector<Row> rows = d->run(d->keyCond(vals), !d->desc, kBatch);
        d->markSeen();
        if (rows.empty()) return false;
        d->aheadToEnd = false;
        setCurrentAsRead(rows);
        return true;
    });
}

void Table::findNearest(const FieldValues& key)
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        std::vector<Row> rows = d->seek(d->keyValues(key, QStringLiteral("FindNearest")), true, false, kBatch);
        d->markSeen();
        d->aheadToEnd = false;
        d->batch = kBatch;
        if (rows.empty()) {
            last();
            m_eof = true;
            return;
        }
        setCurrentAsRead(rows);
    });
}

namespace {
// SetRange's condition for the keys given.
Cond rangeOf(Table::Impl& d, const FieldValues& start, const FieldValues& end)
{
    const std::vector<QVariant> lo = d.keyValues(start, QStringLiteral("SetRange"));
    const std::vector<QVariant> hi = d.keyValues(end, QStringLiteral("SetRange"));
    Cond c;
    if (lo == hi) {
        for (size_t i = 0; i < lo.size(); ++i) addEq(c, d.colExprs[int(i)], lo[i]);
    } else {
        c = orOf(keysetTerms(d.colExprs, lo, true, false));
        andWith(c, orOf(keysetTerms(d.colExprs, hi, false, false)));
    }
    return c;
}
} // namespace

void Table::setRangeAfterNextLock(const FieldValues& start, const FieldValues& end)
{
    requireActive();
    Driver& drv = *d->conn->drv;
    if (!drv.followNextLock(nullptr)) return d->dropFollower();
    const Cond c = rangeOf(*d, start, end);
    const QString sql = d->followerText(c.sql);
    d->dropFollower();
    if (!d->follower || d->followerSql != sql) {
        d->follower.reset();
        d->follower = drv.prepare(sql);
        d->followerSql = sql;
    }
    DbStmt& st = *d->follower;
    st.reset();
    for (size_t i = 0; i < c.binds.size(); ++i) st.bind(int(i) + 1, c.binds[i]);
    st.label = d->meta->def.name;
    d->followerWhere = c.sql;
    d->followerBinds = c.binds;
    d->followerGen = d->conn->writeGen;
    d->followerTableGen = *d->tableGen;
    d->followerSet = drv.followNextLock(&st);
    // A checked cursor's walk of the range takes its rows' locks there too (see edit()).
    // Not the events': their key, held by the batch, stands for them.
    if (d->followerSet && m_checkedEdits && !drv.batchExcludesWriters() && d->lf && d->groupField < 0)
        d->lf->lockRowsOf(st, tableLockKey(d->meta->id));
}

const QVariant* Table::rowAheadValue(int place, int field)
{
    requireActive();
    const Database::Conn& c = *d->conn;
    if (!c.inBatch() || c.drv->batchExcludesWriters() || !m_hasRow || place < 0 || field < 0) return nullptr;
    if (size_t(place) >= d->ahead.size() && !d->aheadToEnd) {
        // The walk reads its next page now rather than when it gets there.
        const bool fresh = d->fresh();
        const std::vector<QVariant> from = d->keyOf(d->ahead.empty() ? m_row : d->ahead.back());
        std::vector<Row> rows = d->seek(from, true, true, kBatch);
        d->aheadToEnd = d->hasRange && int(rows.size()) < kBatch;
        for (Row& r : rows) d->ahead.push_back(std::move(r));
        if (fresh) d->markSeen();
    }
    if (size_t(place) >= d->ahead.size() || size_t(field) >= d->ahead[size_t(place)].v.size()) return nullptr;
    return &d->ahead[size_t(place)].v[size_t(field)];
}

QStringList Table::lockStretch(const std::vector<int>& places, int codeField, const std::vector<StretchRead>& with)
{
    return sendStretch(places, codeField, with) ? takeStretch() : QStringList();
}

bool Table::sendStretch(const std::vector<int>& places, int codeField, const std::vector<StretchRead>& with)
{
    requireActive();
    Database::Conn& c = *d->conn;
    if (!c.inBatch() || c.drv->batchExcludesWriters() || !m_hasRow || m_state != DataSetState::Browse || places.empty() ||
        codeField < 0 || size_t(codeField) >= m_fields.size())
        return false;
    // The other tables' rows are read between the first code and the last: the walk must be
    // in code order.
    if (d->ixCols.empty() || d->ixCols.front() != codeField) return false;
    const auto events = c.findMeta(QStringLiteral("OCORRENC"));
    if (!events) return false;
    for (const StretchRead& w : with)
        if (!w.table->active() || w.table->d->conn.get() != &c || w.table->m_state != DataSetState::Browse) return false;
    // The rows' codes and keys; a row this process's cursors edit, or one without a code, is
    // left out.
    Database::Conn::PendingStretch p;
    p.walk = d.get();
    const qint64 base = tableLockKey(d->meta->id);
    std::vector<const Row*> kept;
    for (const int place : places) {
        if (place < 0 || size_t(place) > d->ahead.size()) return false;
        const Row& r = place == 0 ? m_row : d->ahead[size_t(place - 1)];
        const QString code = r.v[size_t(codeField)].toString();
        if (code.isEmpty() || c.checkedEdits.count(base + r.rowid)) continue;
        p.codes << code;
        p.rowids.push_back(r.rowid);
        p.pairs.emplace_back(eventsKey(events->id, code), base + r.rowid);
        kept.push_back(&r);
    }
    if (kept.empty()) return false;
    const auto bindAll = [](DbStmt* st, const std::vector<QVariant>& binds, const QString& label) {
        for (size_t i = 0; i < binds.size(); ++i) st->bind(int(i) + 1, binds[i]);
        st->label = label;
    };
    // The walk's rows again, from the stretch's first to its last in the walk's index (one index
    // range; a list of rowids would have the server read the whole table): those left out are
    // dropped when taken.
    Cond walkRange = orOf(keysetTerms(d->colExprs, d->keyOf(*kept.front()), !d->desc, false));
    andWith(walkRange, orOf(keysetTerms(d->colExprs, d->keyOf(*kept.back()), d->desc, false)));
    DbStmt* own = c.stretchStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(d->meta->selectCols, d->meta->quoted, walkRange.sql));
    bindAll(own, walkRange.binds, d->meta->def.name);
    p.reads.push_back(own);
    d->stretchWith.clear();
    for (const StretchRead& w : with) {
        Impl& t = *w.table->d;
        Database::Conn::StretchRows& h = p.tables.emplace_back();
        h.table = t.meta->id;
        h.ixCols = t.ixCols;
        h.fixed = t.keyValues(w.fixed, QStringLiteral("SetRange"));
        if (h.fixed.size() >= t.ixCols.size()) return false;
        h.codeField = t.ixCols[h.fixed.size()];
        // The codes between the stretch's first and last, in one index range (the walk's rows
        // are in code order); those of rows left out are dropped when taken.
        Cond cond;
        for (size_t i = 0; i < h.fixed.size(); ++i) addEq(cond, t.colExprs[int(i)], h.fixed[i]);
        const FieldDef& f = t.meta->def.fields[size_t(h.codeField)];
        const QString& code = t.colExprs[int(h.fixed.size())];
        andWith(cond, {code + QStringLiteral(" >= ? AND ") + code + QStringLiteral(" <= ?"),
                       {storageValue(f, d->desc ? p.codes.back() : p.codes.front(), TextOverflow::Cut),
                        storageValue(f, d->desc ? p.codes.front() : p.codes.back(), TextOverflow::Cut)}});
        DbStmt* st = c.stretchStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                            .arg(t.meta->selectCols, t.meta->quoted, cond.sql, t.desc ? t.orderDown : t.orderUp));
        bindAll(st, cond.binds, t.meta->def.name);
        p.reads.push_back(st);
        d->stretchWith.push_back(w.table);
    }
    Database::Conn::StretchRows& walk = p.tables.emplace_back();
    walk.table = d->meta->id;
    // Another stretch sent ahead would hold the connection's one place for it: it goes (the
    // keys it took stay to the batch's end).
    if (c.pendingStretch) {
        c.drv->dropAhead();
        c.pendingStretch.reset();
    }
    if (!c.drv->sendPairsForBatch(p.pairs, p.reads)) {
        for (DbStmt* st : p.reads) st->reset();
        return false;
    }
    p.writeGen = c.writeGen;
    c.pendingStretch = std::move(p);
    return true;
}

QStringList Table::takeStretch()
{
    requireActive();
    Database::Conn& c = *d->conn;
    if (!c.pendingStretch || c.pendingStretch->walk != d.get()) return {};
    Database::Conn::PendingStretch p = std::move(*c.pendingStretch);
    c.pendingStretch.reset();
    const std::vector<bool> taken = c.drv->takePairsForBatch();
    if (taken.size() != p.pairs.size() || !c.inBatch()) {
        for (DbStmt* st : p.reads) st->reset();
        return {};
    }
    QStringList out;
    std::set<QString> takenCodes;
    std::set<qint64> takenRows;
    for (size_t i = 0; i < p.pairs.size(); ++i) {
        if (!taken[i]) continue;
        out << p.codes[int(i)];
        takenCodes.insert(p.codes[int(i)]);
        takenRows.insert(p.rowids[i]);
        c.stretchKeys.insert(p.pairs[i].second);
    }
    // The rows as read, but those this process wrote since they were sent; none where it wrote
    // what names no row, or a table went meanwhile.
    const bool stale = p.writeGen != c.writeGen;
    Database::Conn::StretchRows& walk = p.tables.back();
    DbStmt* own = p.reads.front();
    while (own->step()) {
        Row r = d->stepped(*own);
        if (!stale && takenRows.count(r.rowid) && !p.spoiltRows.count(r.rowid) && !p.spoiltTables.count(walk.table))
            walk.byRowid.insert_or_assign(r.rowid, std::move(r));
    }
    own->reset();
    for (size_t x = 0; x + 1 < p.tables.size(); ++x) {
        Database::Conn::StretchRows& h = p.tables[x];
        DbStmt* st = p.reads[x + 1];
        Table* t = x < d->stretchWith.size() ? d->stretchWith[x] : nullptr;
        const bool usable = !stale && t && t->active() && t->d->meta && t->d->meta->id == h.table && !p.spoiltTables.count(h.table);
        if (usable)
            for (const QString& code : takenCodes)
                if (!p.spoiltCodes.count({h.table, code})) h.byCode[code];
        while (usable && st->step()) {
            Row r = t->d->stepped(*st);
            const auto it = h.byCode.find(r.v[size_t(h.codeField)].toString());
            if (it != h.byCode.end()) it->second.push_back(std::move(r));
        }
        st->reset();
    }
    d->stretchWith.clear();
    c.stretch = Database::Conn::Stretch{c.writeGen, std::move(p.tables)};
    return out;
}

void Table::lockEventsWithNextEdit(const QString& codfun, bool exclusive)
{
    requireActive();
    d->pairKey = 0;
    const auto events = d->conn->findMeta(QStringLiteral("OCORRENC"));
    if (!events) return;
    d->pairKey = eventsKey(events->id, codfun);
    d->pairExclusive = exclusive;
}

void Table::setRange(const FieldValues& start, const FieldValues& end)
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        const Cond c = rangeOf(*d, start, end);
        d->range = c;
        d->hasRange = true;
        if (std::optional<std::vector<Row>> rows = d->takeStretchRange(start, end)) {
            // Read under the keys the batch holds, and as stored still: every row of the range.
            d->dropFollower();
            d->rowLocks = Impl::RowLocks::Unknown;
            d->readMark = d->conn->drv->commitMark();
            d->markSeen();
            d->ahead.clear();
            d->aheadToEnd = true;
            d->batch = kBatch;
            if (rows->empty()) return clearCurrent();
            setCurrentAsRead(*rows);
            m_bof = true;
            return;
        }
        first();
    });
}

void Table::cancelRange()
{
    requireActive();
    d->range = Cond();
    d->hasRange = false;
    d->dropAhead();
    if (!m_hasRow) first();
}

bool Table::locate(const FieldValues& values, int options)
{
    return again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) post();
        Cond c;
        for (const auto& [name, v] : values) {
            const int i = d->meta->fieldIndex(name);
            if (i < 0) throw DbError(QStringLiteral("Campo não encontrado: %1").arg(name));
            const QVariant sv = storageValue(d->meta->def.fields[size_t(i)], v, TextOverflow::Cut);
            const QString col = quoteIdent(d->meta->def.fields[size_t(i)].name);
            const bool text = sv.typeId() == QMetaType::QString;
            if (!text || sv.isNull() || !options) { addEq(c, col, sv); continue; }
            if (!c.sql.isEmpty()) c.sql += QStringLiteral(" AND ");
            if (options & PartialKey) {
                if (options & CaseInsensitive) {
                    QString pat = sv.toString();
                    pat.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
                    c.sql += col + QStringLiteral(" LIKE ? ESCAPE '\\'");
                    c.binds.push_back(pat + u'%');
                } else {
                    c.sql += QStringLiteral("substr(%1, 1, %2) = ?").arg(col).arg(sv.toString().size());
                    c.binds.push_back(sv);
                }
            } else {
                c.sql += QStringLiteral("upper(%1) = upper(?)").arg(col);
                c.binds.push_back(sv);
            }
        }
        std::vector<Row> rows = d->run(c, !d->desc, 1);
        if (rows.empty()) return false;
        d->dropAhead();
        setCurrent(std::move(rows.front()));
        return true;
    });
}

void Table::startInsert()
{
    requireActive();
    if (m_state != DataSetState::Browse) post();
    // The row stood on goes aside for cancel(); the buffer of the one saved before takes the
    // new row's blank values.
    std::swap(d->saved, m_row);
    d->savedHasRow = m_hasRow;
    m_row.rowid = 0;
    m_row.v.assign(m_fields.size(), QVariant());
    d->startChanges(m_fields.size());
    m_state = DataSetState::Insert;
}

void Table::insert() { startInsert(); }
void Table::append() { startInsert(); }

void Table::edit()
{
    again([&] {
        requireActive();
        if (m_state != DataSetState::Browse) return;
        if (!m_hasRow) { startInsert(); return; }
        const qint64 rowid = m_row.rowid;
        const qint64 key = tableLockKey(d->meta->id) + rowid;
        Database::Conn& c = *d->conn;
        const bool exclusiveBatch = c.inBatch() && c.drv->batchExcludesWriters();
        const bool checked = exclusiveBatch && m_checkedEdits;
        if (checked && d->rowLocks == Impl::RowLocks::Unknown) {
            const qint64 rows = tableLockKey(d->meta->id);
            d->rowLocks = d->lf->anyHeldElsewhere(rows + 1, tableLockKey(d->meta->id + 1) - 1) ? Impl::RowLocks::Some
                                                                                               : Impl::RowLocks::None;
        }
        // The edit starts from the row as read under its lock.
        const auto startFrom = [&](Row fresh) {
            if (fresh.v.empty()) {
                releaseLock();
                d->dropAhead();
                throw DbError(d->gone());
            }
            m_row = std::move(fresh);
        };
        const auto started = [&] {
            d->saved.v.resize(m_fields.size());
            d->savedHasRow = true;
            d->startChanges(m_fields.size());
            m_state = DataSetState::Edit;
        };
        const qint64 pair = std::exchange(d->pairKey, 0);
        const bool pairExclusive = d->pairExclusive;
        // The batch holds the employee's events key: nobody else edits her rows meanwhile, and
        // they were read after it was taken; read again only when this process wrote since. Or
        // it holds the record (and the events key asked for beside it) since a stretch of the
        // walk took them: the row as read under them, else again. Either way no lock of its
        // own; this process's other cursors meet the row as locked while the edit lasts.
        const bool groupHeld = d->underHeldGroup(m_row);
        if (groupHeld || (c.inBatch() && c.stretchKeys.count(key) && (!pair || c.drv->heldForBatch(pair)))) {
            d->dropPrelocked();
            if (c.checkedEdits.count(key)) throw LockConflict(d->lockedText(key));
            if (!groupHeld) {
                std::optional<Row> read = d->takeStretchRow(rowid);
                startFrom(read ? std::move(*read) : d->readRow(*d->rowRead(rowid)));
            } else if (!d->fresh()) {
                startFrom(d->readRow(*d->rowRead(rowid)));
            }
            c.checkedEdits.insert(key);
            d->locked = rowid;
            d->lockChecked = true;
            started();
            return;
        }
        if (m_checkedEdits && c.inBatch() && !exclusiveBatch) {
            if (d->prelockGen != c.writeGen || d->prelockTableGen != *d->tableGen) d->dropPrelocked();
            if (d->prelocked.empty() && d->hasRange && d->aheadToEnd && !d->ahead.empty()) d->prelockWalk(rowid);
            auto it = d->prelocked.find(rowid);
            if (it != d->prelocked.end()) {
                std::optional<Row> fresh = std::move(it->second);
                d->prelocked.erase(it);
                d->locked = rowid;
                d->lockChecked = false;
                if (fresh) startFrom(std::move(*fresh));
                started();
                return;
            }
        }
        // Inside a batch that shuts out other writers, whose start saw every commit before it, a
        // row read since then that this process did not write is current as read. Outside a batch,
        // so is a row whose commit mark the folder still shows once the lock is held. Else the row
        // is read again once the lock is held (in the lock's round trip where the backend can).
        const bool current = exclusiveBatch && d->fresh();
        const bool byMark = !current && !c.inBatch() && d->rowMark.valid;
        DbStmt* read = current || byMark ? nullptr : d->rowRead(rowid);
        if (pair && pairExclusive && read) c.drv->pairNextLock(pair);
        const auto refused = [&](qint64 k) {
            if (read) read->reset();
            // Nothing of the walk stays held while the caller decides what to do.
            d->dropPrelocked();
            throw LockConflict(d->lockedText(k));
        };
        bool taken = false;
        try {
            taken = !c.checkedEdits.count(key) &&
                    (checked ? !(d->rowLocks == Impl::RowLocks::Some && d->lf->heldElsewhere(key))
                             : (read ? d->lf->lockThen(key, true, *read) : d->lf->lock(key, true)));
        } catch (...) {
            c.drv->pairNextLock(0);
            throw;
        }
        c.drv->pairNextLock(0);
        if (!taken) refused(key);
        d->lockChecked = checked;
        if (checked) c.checkedEdits.insert(key);
        d->locked = rowid;
        // The events keys: the row's own (an events row), the one asked for beside the record.
        const bool pairRefused = pair && (pairExclusive ? !c.drv->heldForBatch(pair) && !c.drv->lockForBatch(pair) : !d->lf->lock(pair, false));
        if (pair && !pairExclusive && !pairRefused) d->pairHeld = pair;
        if (pair && pairExclusive && !pairRefused && !c.inBatch()) d->pairOutside = pair;
        if (pairRefused || !d->lockGroupOf(m_row)) {
            const qint64 k = pairRefused ? pair : d->groupKeyOfRow(m_row);
            releaseLock();
            refused(k);
        }
        if (byMark && !d->rowMark.same(c.drv->commitMark())) read = d->rowRead(rowid);
        if (read) startFrom(d->readRow(*read));
        started();
    });
}

void Table::setFieldValue(int i, QVariant storage)
{
    requireActive();
    if (m_state == DataSetState::Browse) DataSet::setFieldValue(i, std::move(storage));
    const size_t k = size_t(i);
    if (d->changed[k]) {
        m_row.v[k] = std::move(storage);
        return;
    }
    d->changed[k] = 1;
    d->changedList.push_back(i);
    if (m_state == DataSetState::Edit) d->saved.v[k] = std::exchange(m_row.v[k], std::move(storage));
    else m_row.v[k] = std::move(storage);
}

bool Table::connectionLost() const { return d && d->conn && d->conn->drv->broken(); }

void Table::releaseLock()
{
    for (qint64* g : {&d->groupLocked, &d->pairHeld})
        if (*g && d->lf) d->lf->unlock(std::exchange(*g, 0));
    // Given up before the batch it was taken for began: nothing holds it for one.
    if (const qint64 g = std::exchange(d->pairOutside, 0); g && d->conn && !d->conn->inBatch()) d->conn->drv->letGoForBatch(g);
    if (d->locked && d->lockChecked) d->conn->checkedEdits.erase(tableLockKey(d->meta->id) + d->locked);
    else if (d->locked && d->lf) d->lf->unlock(tableLockKey(d->meta->id) + d->locked);
    d->locked = 0;
    d->lockChecked = false;
}

void Table::post()
{
    requireActive();
    if (m_state == DataSetState::Browse) return;
    const TableMeta& m = *d->meta;
    Database::Conn& c = *d->conn;
    for (const int i : m.required)
        if (m_row.v[size_t(i)].isNull() && i != m.autoInc)
            throw DbError(QStringLiteral("O campo %1 deve ter um valor").arg(m_fields[size_t(i)].name));

    // A blank auto-increment key part is filled from the counter, so it does not count.
    const auto blankKeyPart = [&] {
        return std::any_of(m.pk.begin(), m.pk.end(), [&](int k) { return m_row.v[size_t(k)].isNull() && k != m.autoInc; });
    };

    if (m_state == DataSetState::Insert) {
        const bool blankKey = blankKeyPart();
        const bool autoInc = m.autoInc >= 0;
        WriteTxn tx(c, autoInc || blankKey);
        // The row goes from the edit buffer, which keeps it until the insert is stored (a
        // failed one stays pending); only a drawn counter value needs a copy of its own.
        std::optional<Row> drawn;
        if (autoInc) drawn.emplace(m_row);
        Row& r = drawn ? *drawn : m_row;
        if (autoInc) {
            // The counter is read and moved in one statement, under its row's write lock, so
            // two workstations never draw one value.
            QVariant& a = r.v[size_t(m.autoInc)];
            if (a.isNull()) {
                DbStmt* st = c.prepare(QStringLiteral("UPDATE _pm_tables SET autoinc = autoinc + 1 WHERE id = ? RETURNING autoinc"));
                st->bind(1, m.id);
                st->label = m.def.name;
                a = QVariant(st->step() ? st->column(0).toLongLong() : qint64(1));
                stepDone(*st, m.def.name);
            } else {
                DbStmt* st = c.prepare(QStringLiteral("UPDATE _pm_tables SET autoinc = CASE WHEN autoinc < ? THEN ? ELSE autoinc END WHERE id = ?"));
                st->bind(1, a.toLongLong());
                st->bind(2, a.toLongLong());
                st->bind(3, m.id);
                stepDone(*st, m.def.name);
            }
        }
        if (blankKey) d->checkBlankKey(r);
        DbStmt* st = d->insertSt;
        if (st) {
            st->reset();
            st->label.clear();
        } else {
            st = d->insertSt = c.prepare(m.insertSql);
        }
        for (size_t i = 0; i < r.v.size(); ++i) st->bind(int(i) + 1, r.v[i]);
        qint64 rowid = d->keyVouched && !tx.on && c.inBatch() ? c.drv->insertLater(*st, m.quoted, m.def.name) : 0;
        if (!rowid) rowid = c.drv->insert(*st, m.def.name);
        tx.commit();
        ++*d->tableGen;
        c.wroteRow(m.id, rowid, &r.v);
        m_state = DataSetState::Browse;
        d->dropAhead();
        Row stored = std::move(r);
        stored.rowid = rowid;
        setCurrent(std::move(stored));
        return;
    }

    // Edit: write the changed fields only.
    std::vector<int>& writing = d->writing;
    writing.clear();
    for (const int i : d->changedList)
        if (!(m_row.v[size_t(i)] == d->saved.v[size_t(i)])) writing.push_back(i);
    std::sort(writing.begin(), writing.end());
    if (!writing.empty()) {
        // The rows in hand hold at a mark again only once this commit is known to be the only one.
        const CommitMark markBefore = std::exchange(d->aheadMark, {});
        d->rowMark = {};
        const quint32 dvBefore = c.dataVersion();
        const bool wasFresh = d->fresh(dvBefore);
        const Impl::Update& u = d->update(writing);
        const bool keyChanged = u.key, pkChanged = u.pk, uniqueChanged = u.unique;
        // Only a write of a key field can make the key repeat.
        const bool blankKey = pkChanged && blankKeyPart();
        WriteTxn tx(c, blankKey);
        if (blankKey) d->checkBlankKey(m_row);
        DbStmt* st = u.st;
        int p = 1;
        for (const int i : writing) st->bind(p++, m_row.v[size_t(i)]);
        st->bind(p, m_row.rowid);
        st->label = m.def.name;
        // A statement of another workstation deleted the row meanwhile (SQL heeds no record
        // lock): nothing was stored, and the edit stays pending. Inside a batch, a write that
        // can meet no key is sent without waiting: a failure found later dooms the batch.
        const QString& gone = d->gone();
        if (tx.on || uniqueChanged || !c.inBatch() || !st->runLater(gone)) {
            stepDone(*st, m.def.name);
            if (st->changes() == 0) throw DbError(gone);
        }
        tx.commit();
        ++*d->tableGen;
        if (d->prelockTableGen + 1 == *d->tableGen) d->prelockTableGen = *d->tableGen;
        if (c.stretch || c.pendingStretch) {
            // A stretch's rows are known by rowid or by a key field: the row as it is names
            // them, as it was too where a key field changed.
            c.spoilStretch(m.id, m_row.rowid, &m_row.v);
            if (pkChanged || keyChanged) {
                std::vector<QVariant> before = m_row.v;
                for (const int i : writing) before[size_t(i)] = d->saved.v[size_t(i)];
                c.spoilStretch(m.id, m_row.rowid, &before);
            }
        }
        d->keepForBatch();
        // Rows read ahead stay valid when only this row changed, it kept its place, and the
        // write met no commit of another process (our own commit counts one; inside a write
        // batch nothing is committed and no other process can commit).
        const quint32 dvAfter = c.dataVersion();
        if (wasFresh && !keyChanged && dvAfter == dvBefore + (c.inBatch() ? 0 : 1)) {
            d->markSeen(dvAfter);
            if (!c.inBatch()) {
                const CommitMark now = c.drv->commitMark();
                if (c.drv->oneCommitApart(markBefore, now)) d->aheadMark = now;
            }
        } else {
            d->dropAhead();
        }
    } else {
        // Posted unchanged, the row still stands for what the batch wrote on its behalf (the
        // calculation's employee record): another workstation takes it only as committed.
        d->keepForBatch();
    }
    releaseLock();
    m_state = DataSetState::Browse;
}

void Table::postNew()
{
    d->keyVouched = true;
    const auto reset = qScopeGuard([this] { d->keyVouched = false; });
    post();
}

void Table::cancel()
{
    requireActive();
    if (m_state == DataSetState::Browse) return;
    releaseLock();
    if (m_state == DataSetState::Insert) m_row = d->saved;
    else
        for (const int i : d->changedList) m_row.v[size_t(i)] = std::move(d->saved.v[size_t(i)]);
    m_hasRow = d->savedHasRow;
    m_state = DataSetState::Browse;
}

void Table::deleteRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) { cancel(); return; }
    if (!m_hasRow) throw DbError(QStringLiteral("Não há registro para excluir (tabela %1)").arg(d->meta->def.name));
    const qint64 rowid = m_row.rowid;
    if (m_state == DataSetState::Browse && !d->underHeldGroup(m_row)) {
        const qint64 key = tableLockKey(d->meta->id) + rowid;
        if (d->conn->checkedEdits.count(key) || !d->lf->lock(key, true))
            throw LockConflict(d->lockedText(key));
        d->locked = rowid;
        if (!d->lockGroupOf(m_row)) {
            releaseLock();
            throw LockConflict(d->lockedText(d->groupKeyOfRow(m_row)));
        }
    }
    try {
        DbStmt* st = d->conn->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d->meta->quoted));
        st->bind(1, rowid);
        stepDone(*st, d->meta->def.name);
    } catch (...) {
        if (m_state == DataSetState::Browse) releaseLock();
        throw;
    }
    ++*d->tableGen;
    d->conn->wroteRow(d->meta->id, rowid, &m_row.v);
    d->keepForBatch();
    releaseLock();
    m_state = DataSetState::Browse;
    // Stand on the row that followed, else on the one before.
    const std::vector<QVariant> key = d->keyOf(m_row);
    d->dropAhead();
    std::vector<Row> rows = d->seek(key, true, true, kBatch);
    d->markSeen();
    if (!rows.empty()) {
        setCurrentAsRead(rows);
        return;
    }
    rows = d->seek(key, false, true, 1);
    if (!rows.empty()) { setCurrent(std::move(rows.front())); m_eof = true; return; }
    clearCurrent();
}

void Table::emptyTable()
{
    requireActive();
    if (m_state != DataSetState::Browse) cancel();
    // Only while nobody else has the table open: upgrade this cursor's table lock for it.
    const qint64 base = tableLockKey(d->meta->id);
    if (!d->lf->lock(base, true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(d->meta->def.name));
    struct Downgrade {
        Locker& lf; qint64 base; bool keep;
        ~Downgrade() { if (!keep) lf.lock(base, false); }
    } downgrade{*d->lf, base, m_exclusive};
    DbStmt* st = d->conn->prepare(QStringLiteral("DELETE FROM %1").arg(d->meta->quoted));
    stepDone(*st, d->meta->def.name);
    ++*d->tableGen;
    d->conn->wroteRow(d->meta->id, 0, nullptr);
    first();
}

void Table::flush()
{
    requireActive();
    d->conn->drv->flush();
}


} // namespace plat
