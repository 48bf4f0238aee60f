// Keys and indexes added to existing tables, the bulk append and the integrity check.
#include "platform/dbconn_p.h"

namespace plat {

namespace {

// Field names match without regard to case, but the SQL and the optional canonical list take the
// spelling of the definition. With desc set, code and name stored as Code and Name give "Code"
// DESC,"Name" DESC. An unknown field throws, so the callers resolve their columns before they lock
// or write.
QString columnList(const TableMeta& m, const QStringList& fields, bool desc, QStringList* canonical)
{
    QStringList out;
    for (const QString& f : fields) {
        const int i = m.fieldIndex(f);
        if (i < 0) throw DbError(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(f, m.def.name));
        const QString name = m.def.fields[size_t(i)].name;
        if (canonical) *canonical << name;
        out << quoteIdent(name) + (desc ? QStringLiteral(" DESC") : QString());
    }
    return out.join(u',');
}

// Refuses a unique index over rows that repeat a key (blank parts count as equal values, as
// Post treats them), naming the table and the first repeated key.
void requireUnique(Database::Conn& c, const TableMeta& m, const QString& cols, const QString& what)
{
    // GROUP BY puts NULLs in one group, so two rows (1, NULL) are found as a repeat here although
    // a unique index would accept both. One group is enough for the message.
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING count(*) > 1 LIMIT 1").arg(cols, m.quoted));
    if (sqlite3_step(st) != SQLITE_ROW) { sqlite3_reset(st); return; }
    QStringList key;
    for (int i = 0; i < sqlite3_column_count(st); ++i) key << columnValue(st, i).toString();
    // The key texts are already copied out. The reset comes before the throw so that the statement
    // does not stay on its row and hold a read open.
    sqlite3_reset(st);
    throw KeyViolation(QStringLiteral("Violação de chave: valores repetidos na tabela %1 impedem %2 (%3)")
                           .arg(m.def.name, what, key.join(QStringLiteral(", "))));
}

// Rows with a blank key part that repeat a key (SQLite's unique index lets them through).
void requireUniqueBlanks(Database::Conn& c, const TableMeta& m, const QStringList& fields, const QString& what)
{
    // Only rows with at least one NULL part are grouped; the unique index itself catches the
    // repeats among the others. Rows (1, NULL) and (1, NULL) are refused, while (1, NULL) and (2,
    // NULL) pass.
    QStringList anyBlank, cols;
    for (const QString& f : fields) {
        anyBlank << quoteIdent(f) + QStringLiteral(" IS NULL");
        cols << quoteIdent(f);
    }
    const QString blankRows = QStringLiteral("(SELECT %1 FROM %2 WHERE %3) AS b").arg(cols.join(u','), m.quoted, anyBlank.join(QStringLiteral(" OR ")));
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING count(*) > 1 LIMIT 1").arg(blankRows, cols.join(u',')));
    const bool dup = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    // The first query only tells that a repeat exists. requireUnique then searches the whole table
    // for the values to name, and throws.
    if (dup) requireUnique(c, m, cols.join(u','), what);
}

// Creates the index; repeated keys are reported naming the table and the first repeat.
void createUnique(Database::Conn& c, const TableMeta& m, const QString& sql, const QString& cols, const QString& what)
{
    // Plain indexes come through here too. The statement is run directly, so its result code can
    // be looked at before an error is raised.
    const QByteArray b = sql.toUtf8();
    if (sqlite3_exec(c.db, b.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
    // The extended code tells a repeated key from other constraint failures. If requireUnique
    // finds no repeat to name, the general error below is raised.
    const int rc = sqlite3_extended_errcode(c.db);
    if (rc == SQLITE_CONSTRAINT_UNIQUE) requireUnique(c, m, cols, what);
    c.fail(rc, m.def.name);
}

// The table's own lock, exclusive while its definition changes.
std::unique_ptr<LockFile> lockExclusive(Database::Conn& c, const TableMeta& m)
{
    // The lock belongs to the returned object. Callers keep it in a local declared before their
    // WriteTxn, and since locals are destroyed in reverse order the transaction ends before the
    // lock goes.
    auto lf = std::make_unique<LockFile>(c.lockPath);
    if (!lf->lock(tableLockBase(m.id), true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(m.def.name));
    return lf;
}

} // namespace

void Database::addPrimaryKey(const QString& table, const QStringList& fields)
{
    auto m = m_conn->meta(table);
    if (!m->def.primaryKey.isEmpty()) throw DbError(QStringLiteral("A tabela %1 já tem chave primária").arg(m->def.name));
    if (fields.isEmpty()) throw DbError(QStringLiteral("Chave primária sem campos (tabela %1)").arg(m->def.name));
    QStringList names;
    // names receives the stored spellings, which are what the catalogue row and the search for
    // blanks use.
    const QString cols = columnList(*m, fields, false, &names);
    auto lock = lockExclusive(*m_conn, *m);
    WriteTxn tx(*m_conn);
    // Blank key parts do not count as repeats in SQLite's unique index: look for those first.
    requireUniqueBlanks(*m_conn, *m, names, QStringLiteral("a chave primária"));
    // integrityCheck looks for the index under this same name, table name plus $pk, so the two
    // places must change together.
    createUnique(*m_conn, *m, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                                  .arg(quoteIdent(m->def.name + QStringLiteral("$pk")), m->quoted, cols),
                 cols, QStringLiteral("a chave primária"));
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("UPDATE _pm_tables SET pk = ? WHERE id = ?"));
    // The key is stored as one text, fields A and B as A;B, and findMeta splits it again at the
    // semicolon. It is written in the index's transaction, so neither is stored without the other.
    bindValue(st, 1, names.join(u';'));
    sqlite3_bind_int64(st, 2, m->id);
    stepDone(*m_conn, st, m->def.name);
    tx.commit();
    // The cached definition still says that the table has no key, so it is dropped once the commit
    // has succeeded. The new write generation makes cursors give up rows read ahead.
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

void Database::addIndex(const QString& table, const IndexDef& index)
{
    auto m = m_conn->meta(table);
    // An empty name cannot be used for an index: findMeta files the primary key under it.
    if (index.name.isEmpty() || index.fields.isEmpty())
        throw DbError(QStringLiteral("Índice sem nome ou sem campos na tabela %1").arg(m->def.name));
    if (m->indexes.count(index.name))
        throw DbError(QStringLiteral("O índice %1 já existe na tabela %2").arg(index.name, m->def.name));
    QStringList names;
    const QString cols = columnList(*m, index.fields, index.descending, &names);
    auto lock = lockExclusive(*m_conn, *m);
    WriteTxn tx(*m_conn);
    const QString what = QStringLiteral("o índice ") + index.name;
    // Must come before the index is made, because SQLite would build it over repeated keys with
    // blank parts without complaint.
    if (index.unique) requireUniqueBlanks(*m_conn, *m, names, what);
    // The column list is passed a second time without DESC, since it goes into the GROUP BY of
    // requireUnique, where a sort direction is a syntax error.
    createUnique(*m_conn, *m, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                  .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                       quoteIdent(m->def.name + u'$' + index.name), m->quoted, cols),
                 columnList(*m, index.fields, false, nullptr), what);
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_indexes VALUES(?, ?, ?, ?, ?)"));
    sqlite3_bind_int64(st, 1, m->id);
    bindValue(st, 2, index.name);
    bindValue(st, 3, names.join(u';'));
    sqlite3_bind_int(st, 4, index.unique);
    sqlite3_bind_int(st, 5, index.descending);
    stepDone(*m_conn, st, m->def.name);
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

QStringList Database::integrityCheck()
{
    // Findings are collected rather than thrown, so one damaged table does not hide the next.
    // SQLite's own check comes first, then the catalogue is compared with the columns and indexes
    // really stored. An empty list means nothing was found.
    QStringList out;
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("PRAGMA integrity_check"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString line = columnValue(st, 0).toString();
        if (line != QLatin1String("ok")) out << QStringLiteral("Banco de dados: %1").arg(line);
    }
    sqlite3_reset(st);
    for (const QString& name : tableNames()) {
        auto m = m_conn->meta(name);
        QStringList columns;
        st = m_conn->prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        bindValue(st, 1, m->def.name);
        while (sqlite3_step(st) == SQLITE_ROW) columns << columnValue(st, 0).toString();
        sqlite3_reset(st);
        if (columns.isEmpty()) {
            out << QStringLiteral("Tabela %1: definida, mas sem dados armazenados").arg(m->def.name);
            // Without this, every field and index of the absent table would be reported as well.
            continue;
        }
        for (const FieldDef& f : m->def.fields)
            if (!columns.contains(f.name, Qt::CaseInsensitive))
                out << QStringLiteral("Tabela %1: o campo %2 não está armazenado").arg(m->def.name, f.name);
        QStringList wanted;
        if (!m->def.primaryKey.isEmpty()) wanted << m->def.name + QStringLiteral("$pk");
        for (const IndexDef& ix : m->def.indexes) wanted << m->def.name + u'$' + ix.name;
        for (const QString& ix : wanted) {
            st = m_conn->prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
            bindValue(st, 1, ix);
            const bool found = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
            // The section after the first $ is shown, so Orders$pk is reported as pk.
            if (!found) out << QStringLiteral("Tabela %1: falta o índice %2").arg(m->def.name, ix.section(u'$', 1));
        }
    }
    return out;
}

// ---------------------------------------------------------------- bulk append

struct BulkAppend::Impl {
    std::shared_ptr<Database::Conn> conn;
    // The layout is taken once, at construction. Both statements and the positions in row depend
    // on it.
    std::shared_ptr<const TableMeta> meta;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* blankKey = nullptr;     // looks for a row with the same key, blanks included
    std::vector<QVariant> row;            // reused from row to row
    std::vector<QByteArray> utf8;         // the texts of the row, bound without a copy
    ~Impl()
    {
        // The destructor's body runs before the members are destroyed, so the connection is still
        // held here. Finalizing a null statement does nothing, which covers a constructor that
        // threw halfway.
        sqlite3_finalize(insert);
        sqlite3_finalize(blankKey);
    }
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray b = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(conn->db, b.constData(), int(b.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) conn->fail(rc, meta->def.name);
        return st;
    }
};

BulkAppend::BulkAppend(const QString& databaseName, const QString& tableName) : d(std::make_unique<Impl>())
{
    d->conn = Database::Conn::forFolder(Aliases::resolve(databaseName));
    d->meta = d->conn->meta(tableName);
    if (d->meta->autoInc >= 0)
        throw DbError(QStringLiteral("A tabela %1 tem campo auto-incremento: use um cursor").arg(d->meta->def.name));
    d->insert = d->prepare(d->meta->insertSql);
    if (!d->meta->pk.empty()) {
        QStringList eq;
        // IS treats two NULLs as equal, where = would give NULL and never find a row with a blank
        // part.
        for (int k : d->meta->pk) eq << quoteIdent(d->meta->def.fields[size_t(k)].name) + QStringLiteral(" IS ?");
        d->blankKey = d->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(d->meta->quoted, eq.join(QStringLiteral(" AND "))));
    }
}

BulkAppend::~BulkAppend() = default;

const std::vector<FieldDef>& BulkAppend::fields() const { return d->meta->def.fields; }

// Values go by position in the order of fields(). Missing ones at the end become blank: three
// values for five fields leave the last two NULL.
void BulkAppend::append(const std::vector<QVariant>& values)
{
    const std::vector<FieldDef>& fs = d->meta->def.fields;
    if (values.size() > fs.size())
        throw DbError(QStringLiteral("Valores demais para a tabela %1").arg(d->meta->def.name));
    std::vector<QVariant>& row = d->row;
    row.resize(fs.size());
    for (size_t i = 0; i < fs.size(); ++i) row[i] = i < values.size() ? storageValue(fs[i], values[i], m_overflow) : QVariant();
    // Checked after the conversion, because storageValue turns empty text into a blank; an empty
    // string therefore does not satisfy a required field.
    for (size_t i = 0; i < fs.size(); ++i)
        if (fs[i].required && row[i].isNull())
            throw DbError(QStringLiteral("O campo %1 deve ter um valor").arg(fs[i].name));
    if (d->blankKey) {
        bool blank = false;
        for (int k : d->meta->pk) blank = blank || row[size_t(k)].isNull();
        // A key without blanks needs no search, as the unique index refuses its repeat on insert.
        if (blank) {
            sqlite3_reset(d->blankKey);
            int p = 1;
            for (int k : d->meta->pk) bindValue(d->blankKey, p++, row[size_t(k)]);
            const bool dup = sqlite3_step(d->blankKey) == SQLITE_ROW;
            sqlite3_reset(d->blankKey);
            if (dup) throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(d->meta->def.name));
        }
    }
    // SQLite refuses new bindings on a statement that has been stepped and not reset, also when
    // the last row failed. Every parameter is bound again below, so nothing is left over from the
    // row before.
    sqlite3_reset(d->insert);
    d->utf8.resize(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].typeId() != QMetaType::QString) {
            bindValue(d->insert, int(i) + 1, row[i]);
            continue;
        }
        // The buffers live until the step; ASCII texts are copied into the room of the row before.
        const QString& t = *static_cast<const QString*>(row[i].constData());
        QByteArray& b = d->utf8[i];
        bool ascii = true;
        for (QChar c : t) ascii = ascii && c.unicode() < 0x80;
        // Characters below 0x80 are one identical byte each in UTF-8, so the text's length is also
        // its byte count.
        if (ascii) {
            b.resize(t.size());
            char* p = b.data();
            for (QChar c : t) *p++ = char(c.unicode());
        } else {
            b = t.toUtf8();
        }
        // SQLITE_STATIC means SQLite keeps only the pointer. The buffer must stay unchanged until
        // stepDone has run.
        sqlite3_bind_text(d->insert, int(i) + 1, b.constData(), int(b.size()), SQLITE_STATIC);
    }
    stepDone(*d->conn, d->insert, d->meta->def.name);
    ++d->conn->writeGen;
    ++m_count;
}

} // namespace plat
