// Keys and indexes added to existing tables, the bulk append and the integrity check.
#include "data/dbconn_p.h"

#include <algorithm>

namespace plat {

namespace {

// The table's own names of the fields.
QStringList canonicalFields(const TableMeta& m, const QStringList& fields)
{
    // The lookup in fieldIndex ignores case, so "codigo" given for a field defined as "Codigo"
    // comes back as "Codigo". The indexes and catalogue rows made from this list thus carry the
    // spelling of the table's definition. An unknown name throws, which in addPrimaryKey and
    // addIndex happens before the lock and the transaction.
    QStringList out;
    for (const QString& f : fields) {
        const int i = m.fieldIndex(f);
        if (i < 0) throw DbError(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(f, m.def.name));
        out << m.def.fields[size_t(i)].name;
    }
    return out;
}

// Quoted and joined by commas, so that the list can stand both after SELECT and after GROUP BY in
// the checks below: A and B give "A","B".
QString plainColumns(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields) out << quoteIdent(f);
    return out.join(u',');
}

// Refuses a unique index over rows that repeat a key (blank parts count as equal values, as
// Post treats them), naming the table and the first repeated key.
void requireUnique(Database::Conn& c, const TableMeta& m, const QString& cols, const QString& what)
{
    // GROUP BY puts NULLs into one group, unlike a unique index, so this one query finds repeats
    // with and without blank parts. LIMIT 1 is enough, since one repeated key already refuses the
    // index.
    DbStmt* st = c.prepare(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING count(*) > 1 LIMIT 1").arg(cols, m.quoted));
    st->label = m.def.name;
    if (!st->step()) return;
    QStringList key;
    for (int i = 0; i < st->columnCount(); ++i) key << st->column(i).toString();
    // The key texts are copied out first, because the reset gives up the row. The statement comes
    // from the connection's cache and outlives the throw, so it must not stay open on a row.
    st->reset();
    throw KeyViolation(QStringLiteral("Violação de chave: valores repetidos na tabela %1 impedem %2 (%3)")
                           .arg(m.def.name, what, key.join(QStringLiteral(", "))));
}

// Rows with a blank key part that repeat a key (SQLite's unique index lets them through).
void requireUniqueBlanks(Database::Conn& c, const TableMeta& m, const QStringList& fields, const QString& what)
{
    // Only rows with at least one blank part are grouped. With keys (1, NULL), (1, NULL) and (2,
    // 3), the inner SELECT keeps the first two, whose group counts 2 and is a repeat.
    QStringList anyBlank, cols;
    for (const QString& f : fields) {
        anyBlank << quoteIdent(f) + QStringLiteral(" IS NULL");
        cols << quoteIdent(f);
    }
    const QString blankRows = QStringLiteral("(SELECT %1 FROM %2 WHERE %3) AS b").arg(cols.join(u','), m.quoted, anyBlank.join(QStringLiteral(" OR ")));
    DbStmt* st = c.prepare(QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING count(*) > 1 LIMIT 1").arg(blankRows, cols.join(u',')));
    st->label = m.def.name;
    const bool dup = st->step();
    st->reset();
    // The query above only tells that a repeat exists. requireUnique then searches the whole table
    // to name one in its message, and that may be a repeat without blanks.
    if (dup) requireUnique(c, m, cols.join(u','), what);
}

// The table's own lock, exclusive while its definition changes.
std::unique_ptr<Locker> lockExclusive(Database::Conn& c, const TableMeta& m)
{
    // The caller holds the returned Locker in a local variable until its work on the definition is
    // over. A lock that is not granted throws TableInUse before anything is written.
    auto lf = c.drv->locker();
    if (!lf->lock(tableLockKey(m.id), true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(m.def.name));
    return lf;
}

} // namespace

void Database::addPrimaryKey(const QString& table, const QStringList& fields)
{
    auto m = conn(table).meta(table);
    if (!m->def.primaryKey.isEmpty()) throw DbError(QStringLiteral("A tabela %1 já tem chave primária").arg(m->def.name));
    if (fields.isEmpty()) throw DbError(QStringLiteral("Chave primária sem campos (tabela %1)").arg(m->def.name));
    const QStringList names = canonicalFields(*m, fields);
    const QString cols = plainColumns(names);
    // Declared before the transaction and so destroyed after it: nobody else gets the table while
    // the change is still being committed or undone.
    auto lock = lockExclusive(*m_conn, *m);
    WriteTxn tx(*m_conn);
    // Blank key parts do not count as repeats in a unique index: look for those first, then
    // for plain repeats, so that the message names the first one.
    const QString what = QStringLiteral("a chave primária");
    requireUniqueBlanks(*m_conn, *m, names, what);
    requireUnique(*m_conn, *m, cols, what);
    m_conn->exec(createIndexSql(m->quoted, {m->def.name + QStringLiteral("$pk"), true, indexColumns(*m_conn->drv, names, false)}));
    // The index and its catalogue entry are written in the same transaction, so neither is stored
    // without the other. The fields go in as one text joined by ';' (Emp and Cod give "Emp;Cod"),
    // which findMeta splits again at ';'.
    DbStmt* st = m_conn->prepare(QStringLiteral("UPDATE _pm_tables SET pk = ? WHERE id = ?"));
    st->bind(1, names.join(u';'));
    st->bind(2, m->id);
    stepDone(*st, m->def.name);
    tx.commit();
    // Only after the commit: the cached definition still lacks the key, and the next meta() has to
    // read it from the catalogue. The local m stays valid, being a shared pointer.
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

void Database::addIndex(const QString& table, const IndexDef& index)
{
    auto m = conn(table).meta(table);
    // The empty name must be refused here, because findMeta keeps the primary key in the indexes
    // map under the empty name.
    if (index.name.isEmpty() || index.fields.isEmpty())
        throw DbError(QStringLiteral("Índice sem nome ou sem campos na tabela %1").arg(m->def.name));
    if (m->indexes.count(index.name))
        throw DbError(QStringLiteral("O índice %1 já existe na tabela %2").arg(index.name, m->def.name));
    const QStringList names = canonicalFields(*m, index.fields);
    auto lock = lockExclusive(*m_conn, *m);
    WriteTxn tx(*m_conn);
    const QString what = QStringLiteral("o índice ") + index.name;
    if (index.unique) {
        requireUniqueBlanks(*m_conn, *m, names, what);
        requireUnique(*m_conn, *m, plainColumns(names), what);
    }
    const IndexDef held{index.name, names, index.unique, index.descending};
    // When the backend already stores an index that serves the same fields, no second one is
    // created. The definition then exists only as the catalogue row written below, and
    // integrityCheck and dropIndex look for the shared index in the same way.
    if (sameIndexes(*m_conn->drv, m->def, held).isEmpty())
        m_conn->exec(createIndexSql(m->quoted, {m->def.name + u'$' + index.name, index.unique,
                                                indexColumns(*m_conn->drv, names, index.descending, m->def.primaryKey)}));
    // Written whether or not an index was created above. findMeta reads the rows of a table back
    // in rowid order and takes the two flags as 0 or not 0.
    DbStmt* st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_indexes VALUES(?, ?, ?, ?, ?)"));
    st->bind(1, m->id);
    st->bind(2, index.name);
    st->bind(3, names.join(u';'));
    st->bind(4, int(index.unique));
    st->bind(5, int(index.descending));
    stepDone(*st, m->def.name);
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

QStringList Database::integrityCheck()
{
    // A folder without a database is reported as a finding, not thrown, so a caller gets a list in
    // this case too.
    if (!hasStorage()) return {QStringLiteral("A pasta %1 não tem banco de dados").arg(m_folder)};
    Driver& drv = *m_conn->drv;
    QStringList out = drv.storageCheck();
    for (const QString& name : tableNames()) {
        auto m = m_conn->meta(name);
        const QStringList columns = drv.storedColumns(m->def.name);
        // A table without stored columns gets one line and is left at that; going on would report
        // its fields and indexes one by one as well.
        if (columns.isEmpty()) {
            out << QStringLiteral("Tabela %1: definida, mas sem dados armazenados").arg(m->def.name);
            continue;
        }
        for (const FieldDef& f : m->def.fields)
            if (!columns.contains(f.name, Qt::CaseInsensitive))
                out << QStringLiteral("Tabela %1: o campo %2 não está armazenado").arg(m->def.name, f.name);
        if (!m->def.primaryKey.isEmpty() && !drv.indexExists(m->def.name + QStringLiteral("$pk")))
            out << QStringLiteral("Tabela %1: falta o índice pk").arg(m->def.name);
        // An index the backend shares with another of the same fields is there when either is.
        for (const IndexDef& ix : m->def.indexes) {
            // The index's own name comes first, followed by those it may share. One of them being
            // stored is enough, and the message takes the name from the first: "Clientes$PorNome"
            // gives "PorNome".
            const QStringList names = QStringList{m->def.name + u'$' + ix.name} + sameIndexes(drv, m->def, ix);
            if (std::none_of(names.begin(), names.end(), [&](const QString& n) { return drv.indexExists(n); }))
                out << QStringLiteral("Tabela %1: falta o índice %2").arg(m->def.name, names[0].section(u'$', 1));
        }
    }
    return out;
}

// Brings the stored indexes and storage of the folder's tables to what the driver wants for their
// definitions. Tables that differ are collected first, then all are locked, then all are changed
// in one transaction. Returns the changed tables with their row counts, or an empty list when the
// driver has no layout changes or no table differs; running it again after a success therefore
// finds nothing to do as long as the definitions stay the same.
std::vector<std::pair<QString, qint64>> Database::moveToServerLayout()
{
    if (!hasStorage()) throw DbError(QStringLiteral("A pasta %1 não tem banco de dados").arg(m_folder));
    Driver& drv = *m_conn->drv;
    if (!drv.layoutChanges()) return {};
    struct Move {
        std::shared_ptr<const TableMeta> meta;
        std::vector<StoredIndex> wanted;
        std::map<QString, bool> stored;
        QString storage;
        bool rewrite = false;
    };
    std::vector<Move> moves;
    for (const QString& name : tableNames()) {
        Move mv{m_conn->meta(name), {}, {}, {}, false};
        mv.wanted = storedIndexes(drv, mv.meta->def);
        mv.stored = drv.layerIndexes(mv.meta->def.name);
        mv.storage = drv.storageOf(mv.meta->def.name);
        mv.rewrite = drv.storedStorage(mv.meta->def.name) != mv.storage;
        // The sizes are compared because the loop below looks only for wanted indexes. With one
        // wanted and two stored, the loop would find its one and miss the extra one that has to
        // go.
        bool same = !mv.rewrite && mv.stored.size() == mv.wanted.size();
        for (const StoredIndex& ix : mv.wanted) {
            // The driver's map is searched by lower-case name, so the wanted name is lowered for
            // the comparison, here and below.
            const auto it = mv.stored.find(ix.name.toLower());
            same = same && it != mv.stored.end() && it->second == ix.unique;
        }
        if (!same) moves.push_back(std::move(mv));
    }
    if (moves.empty()) return {};
    // Nobody may have a table open while it moves; either all of them move or none.
    std::vector<std::unique_ptr<Locker>> locks;
    // All locks are taken before the first change. One table in use throws here, and the vector
    // lets go of the locks taken until then.
    for (const Move& mv : moves) locks.push_back(lockExclusive(*m_conn, *mv.meta));
    std::vector<std::pair<QString, qint64>> out;
    WriteTxn tx(*m_conn);
    const auto count = [&](const Move& mv) {
        DbStmt* st = m_conn->prepare(QStringLiteral("SELECT count(*) FROM %1").arg(mv.meta->quoted));
        st->label = mv.meta->def.name;
        if (!st->step()) throw DbError(QStringLiteral("Erro do banco de dados (%1)").arg(mv.meta->def.name));
        const qint64 n = st->column(0).toLongLong();
        stepDone(*st, mv.meta->def.name);
        return n;
    };
    for (const Move& mv : moves) {
        // Counted inside the transaction and under the table's lock, so a difference from the
        // count after the change can come only from the change itself.
        const qint64 before = count(mv);
        // An index stays only if both name and uniqueness agree. One with the right name but the
        // wrong uniqueness is dropped here and created again below, so the drops must run before
        // the creations or its name would still be taken.
        const auto keeps = [&](const QString& name, bool unique) {
            return std::any_of(mv.wanted.begin(), mv.wanted.end(),
                               [&](const StoredIndex& ix) { return ix.name.toLower() == name && ix.unique == unique; });
        };
        for (const auto& [name, unique] : mv.stored)
            if (!keeps(name, unique)) m_conn->exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(name)));
        for (const StoredIndex& ix : mv.wanted) {
            const auto it = mv.stored.find(ix.name.toLower());
            if (it == mv.stored.end() || it->second != ix.unique) m_conn->exec(createIndexSql(mv.meta->quoted, ix));
        }
        if (mv.rewrite) drv.restore(mv.meta->def.name, mv.storage);
        const qint64 after = count(mv);
        // Thrown before the commit, so the tables already changed in earlier rounds of the loop
        // are undone too.
        if (after != before)
            throw DbError(QStringLiteral("Tabela %1: %2 linhas antes da mudança e %3 depois; nada foi mudado na pasta")
                              .arg(mv.meta->def.name).arg(before).arg(after));
        out.emplace_back(mv.meta->def.name, after);
    }
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
    return out;
}

void Database::dropIndex(const QString& table, const QString& index)
{
    auto m = conn(table).meta(table);
    // The name is matched without regard to case. From here on ix->name is used instead of the
    // argument, since the stored index and the catalogue row carry the defined spelling.
    const auto ix = std::find_if(m->def.indexes.begin(), m->def.indexes.end(),
                                 [&](const IndexDef& i) { return i.name.compare(index, Qt::CaseInsensitive) == 0; });
    if (ix == m->def.indexes.end())
        throw DbError(QStringLiteral("O índice %1 não existe na tabela %2").arg(index, m->def.name));
    Driver& drv = *m_conn->drv;
    auto lock = lockExclusive(*m_conn, *m);
    WriteTxn tx(*m_conn);
    const QString stored = m->def.name + u'$' + ix->name;
    // If the dropped index is not stored under its own name, another one serves it. That one
    // stays, and only the catalogue row goes.
    if (drv.indexExists(stored)) {
        // A copy of the definition without the dropped index. The iterator belongs to m, so its
        // position is carried over to the copy's own list.
        TableDef rest = m->def;
        rest.indexes.erase(rest.indexes.begin() + (ix - m->def.indexes.begin()));
        // Those that shared it: the first of them is stored under its own name now.
        for (const IndexDef& other : rest.indexes) {
            // The old definition tells who relied on the stored index, the reduced one what is
            // left to serve them. Take A, B and C on the same fields with only T$A stored, and A
            // dropped: B finds neither T$B nor T$C, so T$B is created; C then finds T$B and needs
            // nothing.
            if (!sameIndexes(drv, m->def, other).contains(stored)) continue;
            const QStringList names = QStringList{rest.name + u'$' + other.name} + sameIndexes(drv, rest, other);
            if (std::any_of(names.begin(), names.end(), [&](const QString& n) { return drv.indexExists(n); })) continue;
            m_conn->exec(createIndexSql(m->quoted, {names[0], other.unique,
                                                    indexColumns(drv, other.fields, other.descending, rest.primaryKey)}));
        }
        m_conn->exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(stored)));
    }
    DbStmt* st = m_conn->prepare(QStringLiteral("DELETE FROM _pm_indexes WHERE tid = ? AND name = ?"));
    st->bind(1, m->id);
    st->bind(2, ix->name);
    stepDone(*st, m->def.name);
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

// ---------------------------------------------------------------- bulk append

struct BulkAppend::Impl {
    // Members are destroyed from last to first: the group goes while the insert and the connection
    // still exist, and the connection goes after the statement. Keep conn first and group after
    // insert.
    std::shared_ptr<Database::Conn> conn;
    std::shared_ptr<const TableMeta> meta;
    std::unique_ptr<DbStmt> insert;
    std::unique_ptr<DbBulk> group;        // the server's rows held to go in groups
    std::vector<QVariant> row;            // reused from row to row
    QString stopped;                      // why no more rows are taken

    // After a send of the group: a row that met a key stops the append.
    void settle(qint64& count)
    {
        // The test of stopped lets a failure be settled once; a second pass would lower the count
        // again and throw the same KeyViolation anew.
        if (!group || !group->failedRow || !stopped.isEmpty()) return;
        // Takes off the refused row and those after it. With 10 rows appended and the 7th refused,
        // notStored is 3, and 10 - (3 + 1) leaves the 6 stored rows.
        count -= group->notStored + 1;
        stopped = group->failure;
        QString text = group->failure;
        if (group->notStored > 0)
            text += QStringLiteral("; as %1 linhas seguintes da carga não foram gravadas").arg(group->notStored);
        throw KeyViolation(text);
    }
    // Runs a send of the group; any failure stops the append.
    template <class F> void guarded(qint64& count, F&& f)
    {
        // A send can fail in two ways: by a DbError, noted here and passed on, or by returning
        // normally with the refused row noted in the group, which settle() turns into a
        // KeyViolation.
        try {
            f();
        } catch (const DbError& e) {
            if (stopped.isEmpty()) stopped = e.text();
            throw;
        }
        settle(count);
    }
};

BulkAppend::BulkAppend(const QString& databaseName, const QString& tableName) : d(std::make_unique<Impl>())
{
    d->conn = Database::Conn::forTable(Aliases::resolve(databaseName), tableName);
    d->meta = d->conn->meta(tableName);
    // append() binds just the values the caller gives and draws no number for such a field.
    if (d->meta->autoInc >= 0)
        throw DbError(QStringLiteral("A tabela %1 tem campo auto-incremento: use um cursor").arg(d->meta->def.name));
    // Prepared by the driver directly and not through the connection's cache, so this object alone
    // owns the statement and nobody else resets or rebinds it between rows.
    d->insert = d->conn->drv->prepare(d->meta->insertSql);
    d->insert->label = d->meta->def.name;
}

BulkAppend::~BulkAppend() = default;   // the group sends what it holds; a failure dooms the batch

const std::vector<FieldDef>& BulkAppend::fields() const { return d->meta->def.fields; }

void BulkAppend::flush()
{
    if (!d->stopped.isEmpty()) throw DbError(QStringLiteral("A carga da tabela %1 foi interrompida: %2").arg(d->meta->def.name, d->stopped));
    // Without a group there is nothing held: on SQLite, outside a batch, or before the first
    // append inside one.
    if (d->group) d->guarded(m_count, [&] { d->group->send(); });
}

void BulkAppend::append(const std::vector<QVariant>& values)
{
    const std::vector<FieldDef>& fs = d->meta->def.fields;
    // A send made by another statement may have stopped the append meanwhile.
    d->settle(m_count);
    if (!d->stopped.isEmpty()) throw DbError(QStringLiteral("A carga da tabela %1 foi interrompida: %2").arg(d->meta->def.name, d->stopped));
    if (values.size() > fs.size())
        throw DbError(QStringLiteral("Valores demais para a tabela %1").arg(d->meta->def.name));
    std::vector<QVariant>& row = d->row;
    row.resize(fs.size());
    // Sets all fields of the reused row, so nothing of the previous row remains: with 5 fields and
    // 3 values, the last two become blank. A value that does not convert throws here, before the
    // row is counted or sent.
    for (size_t i = 0; i < fs.size(); ++i) row[i] = i < values.size() ? storageValue(fs[i], values[i], m_overflow) : QVariant();
    // Checks the converted row, not the caller's values, so a required field left off the end is
    // refused as well.
    for (size_t i = 0; i < fs.size(); ++i)
        if (fs[i].required && row[i].isNull())
            throw DbError(QStringLiteral("O campo %1 deve ter um valor").arg(fs[i].name));
    // A table without a primary key has an empty pk list, so its rows never count as blank here
    // and skip the key check.
    bool blank = false;
    for (int k : d->meta->pk) blank = blank || row[size_t(k)].isNull();
    Driver& drv = *d->conn->drv;
    // Inside a batch the server takes rows in groups; a row with a blank key part is checked
    // against the stored rows, so the rows held before it go first.
    if (drv.inBatch && !d->group) d->group = drv.bulk(d->meta->quoted, fs, d->meta->def.name);
    if (drv.inBatch && !blank && d->group && d->group->gathering()) {
        // Counted before add(), which gets the count as the row's number, starting at 1. If add()
        // sends the group and a row is refused, settle() subtracts from a count that already
        // includes this row.
        ++m_count;
        ++d->conn->writesOf(d->meta->id);
        d->conn->wroteRow(d->meta->id, 0, &row);
        d->guarded(m_count, [&] { d->group->add(row, m_count); });
        return;
    }
    // This row goes on its own, so the held ones are sent first: the order of the appends is kept,
    // and the check below sees them.
    if (d->group) d->guarded(m_count, [&] { d->group->send(); });
    if (blank) {
        // "IS NULL" for the blank parts and "=" for the others, which the key's index serves
        // (IS NOT DISTINCT FROM would read the whole table on a server).
        QStringList parts;
        // Hides the parameter of the same name and holds only the key parts that are not blank, in
        // the order of their placeholders. For a key (Emp, Cod) with the row (1, blank), the
        // condition is "Emp" = ? AND "Cod" IS NULL, and only the 1 is bound.
        std::vector<QVariant> values;
        for (int k : d->meta->pk) {
            const QString q = quoteIdent(d->meta->def.fields[size_t(k)].name);
            if (row[size_t(k)].isNull()) {
                parts << q + QStringLiteral(" IS NULL");
            } else {
                parts << q + QStringLiteral(" = ?");
                values.push_back(row[size_t(k)]);
            }
        }
        DbStmt* st = d->conn->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(d->meta->quoted, parts.join(QStringLiteral(" AND "))));
        for (size_t i = 0; i < values.size(); ++i) st->bind(int(i) + 1, values[i]);
        st->label = d->meta->def.name;
        const bool dup = st->step();
        // Reset before the throw, as the cached statement would otherwise stay open on the row it
        // found.
        st->reset();
        if (dup) throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(d->meta->def.name));
    }
    d->insert->reset();
    for (size_t i = 0; i < row.size(); ++i) d->insert->bind(int(i) + 1, row[i]);
    // A refused insert throws here, before the count and the write marks below, so the row leaves
    // no trace in them.
    d->conn->drv->insert(*d->insert, d->meta->def.name);
    ++d->conn->writesOf(d->meta->id);
    d->conn->wroteRow(d->meta->id, 0, &row);
    ++m_count;
    // The group is told of rows that went past it; its gathering() decides whether the next row is
    // held or goes alone.
    if (d->group) d->group->wentAlone();
}

} // namespace plat
