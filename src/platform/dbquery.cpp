// Local SQL: table names mapped to the layer's names, parameters bound by name, results as
// read-only cursors.
#include "platform/dbconn_p.h"

#include <QElapsedTimer>
#include <QLocale>
#include <new>

namespace plat {

namespace {
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

QString stripDb(const QString& name)
{
    return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? name.left(name.size() - 3) : name;
}

// Owns one prepared statement and finalizes it on every way out, exceptions included; finalizing a
// null pointer does nothing.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// The prefix is compared without regard to case, as SQLite compares table names.
bool internalTable(const char* name) { return name && sqlite3_strnicmp(name, "_pm_", 4) == 0; }

// Only plain reads and row changes of the folder's own tables pass; everything else that a
// statement could do to the connection, the schema or other files is denied.
int restrictedAuthorizer(void* arg, int action, const char* a, const char* b, const char*, const char*)
{
    bool allowed = false;
    switch (action) {
    // These two name no table; each column the query uses is asked about separately through
    // SQLITE_READ.
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        allowed = true;
        break;
    case SQLITE_READ:
        allowed = !internalTable(a);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // SQLite's own sqlite_ tables can be read but not written.
        allowed = !internalTable(a) && !(a && sqlite3_strnicmp(a, "sqlite_", 7) == 0);
        break;
    case SQLITE_FUNCTION:
        // For a function, SQLite passes its name in the second argument and leaves the first one
        // null.
        allowed = !(b && (sqlite3_stricmp(b, "load_extension") == 0 || sqlite3_stricmp(b, "fts3_tokenizer") == 0));
        break;
    default:
        break;
    }
    // On a denial the flag behind arg, the Restriction's denied, is set as well, so that fail()
    // can tell a refusal from an ordinary SQL error.
    if (allowed) return SQLITE_OK;
    *static_cast<bool*>(arg) = true;
    return SQLITE_DENY;
}

// Interrupts the statements of one call once its time limit has passed.
struct Deadline {
    // A limit of zero or less leaves db null, and then neither the constructor nor the destructor
    // touches the connection.
    Deadline(sqlite3* db, int ms) : db(ms > 0 ? db : nullptr), ms(ms)
    {
        if (!this->db) return;
        timer.start();
        // SQLite calls expire about every 1000 steps of its virtual machine. It holds the address
        // of this object, which is why copying is deleted.
        sqlite3_progress_handler(this->db, 1000, expire, this);
    }
    ~Deadline()
    {
        if (db) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    Deadline(const Deadline&) = delete;
    static int expire(void* arg)
    {
        auto* d = static_cast<Deadline*>(arg);
        // Once set, expired stays set, so later statements of the same call are stopped too. A
        // nonzero return makes SQLite interrupt the running statement.
        d->expired = d->expired || d->timer.elapsed() >= d->ms;
        return d->expired ? 1 : 0;
    }
    sqlite3* db;
    int ms;
    QElapsedTimer timer;
    bool expired = false;
};

// Keeps the authorizer on the shared connection only while restricted text is prepared or
// stepped, so the layer's own statements never meet it.
struct Restriction {
    Restriction(sqlite3* db, bool on, const Deadline& deadline) : db(on ? db : nullptr), deadline(deadline)
    {
        // The authorizer writes to denied through this pointer, so the object must stay where it
        // is until the destructor removes the callback.
        if (this->db) sqlite3_set_authorizer(this->db, restrictedAuthorizer, &denied);
    }
    ~Restriction()
    {
        if (db) sqlite3_set_authorizer(db, nullptr, nullptr);
    }
    Restriction(const Restriction&) = delete;
    // The layer's error for a failed prepare or step; a denial or the time limit says so in
    // its own words.
    [[noreturn]] void fail(Database::Conn& conn, const QString& sql) const
    {
        // The time limit is tested first, because an interrupted statement reaches here as just
        // another SQLite error. 2000 ms is shown as "2" and 1500 ms as "1,5".
        if (deadline.expired)
            throw DbError(QStringLiteral("O comando SQL foi interrompido: passou do tempo limite de %1 segundos. "
                                         "Nada foi alterado por ele.")
                              .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(deadline.ms / 1000.0, 'f', deadline.ms % 1000 ? 1 : 0)));
        if (denied)
            throw DbError(QStringLiteral("Comando não permitido (%1): só as linhas das tabelas da pasta de dados podem ser usadas").arg(sql));
        // Reads the connection's latest error code, so fail must be called before anything else
        // uses the connection.
        conn.fail(sqlite3_extended_errcode(conn.db), sql);
    }
    sqlite3* db;
    // A reference, so the Deadline must outlive the Restriction; callers declare it first.
    const Deadline& deadline;
    bool denied = false;
};

// The statement text for SQLite. SQLite ends a text at a NUL character, so the rest would be
// dropped unseen (and the statement loop would never move past it).
QByteArray statementText(const QString& sql)
{
    if (sql.contains(QChar(0)))
        throw DbError(QStringLiteral("O comando SQL contém um caractere nulo (código 0) e não foi executado."));
    return rewriteTableNames(sql).toUtf8();
}
}

// Copies the text piece by piece and drops a .db ending from names, so FROM OCORRENC.db becomes
// FROM OCORRENC. Literals and comments pass through unchanged, even when they contain .db.
QString rewriteTableNames(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {                                  // string literal, '' inside
            int j = i + 1;
            while (j < n && !(sql[j] == u'\'' && !(j + 1 < n && sql[j + 1] == u'\''))) j += (sql[j] == u'\'') ? 2 : 1;
            // For an unclosed literal j is n; mid() then takes what is left and the loop ends.
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'"') {                            // quoted name: "OCORRENC.db"
            int j = sql.indexOf(u'"', i + 1);
            if (j < 0) j = n;
            // The name is quoted again after the ending is removed, so one with spaces or signs
            // stays a single name.
            out += quoteIdent(stripDb(sql.mid(i + 1, j - i - 1)));
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (identChar(c)) {                         // bare name, maybe X.db
            int j = i;
            while (j < n && identChar(sql[j])) ++j;
            out += sql.mid(i, j - i);
            const bool prevDot = i > 0 && sql[i - 1] == u'.';
            // The ending goes only when no further name character follows, so X.dbf is kept whole.
            // For OCORRENC.db j is 8, ".db" fills 8 to 10, and j moves to 11.
            if (!prevDot && j + 2 < n + 0 && sql[j] == u'.' && sql.mid(j + 1, 2).compare(QLatin1String("db"), Qt::CaseInsensitive) == 0 &&
                (j + 3 >= n || !identChar(sql[j + 3])))
                j += 3;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Query::Query() = default;
Query::Query(const QString& databaseName) { setDatabaseName(databaseName); }
Query::~Query() = default;

void Query::setSql(const QString& sql)
{
    // An open result belongs to the old text, so it is closed first. Parameter values are kept.
    if (active()) close();
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // One value per name, whatever its case; setting it again replaces the old value.
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) { p.second = value; return; }
    m_params.emplace_back(name, value);
}

void Query::clearParams() { m_params.clear(); }

namespace {
void bindParams(sqlite3_stmt* st, const std::vector<std::pair<QString, QVariant>>& params)
{
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        // Skips the leading sign (:, @ or $) of the name. A plain ? has no name and is looked up
        // under the empty one.
        const QString name = raw ? QString::fromUtf8(raw + 1) : QString();
        const std::pair<QString, QVariant>* found = nullptr;
        for (const auto& p : params)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) found = &p;
        // SQLite would treat an unbound parameter as NULL without a word, so a missing value is
        // made an error. Values that no parameter asks for are ignored.
        if (!found) throw DbError(QStringLiteral("Parâmetro sem valor: %1").arg(raw ? QString::fromUtf8(raw) : QString::number(i)));
        bindValue(st, i, found->second);
    }
}

FieldDef columnDef(Database::Conn& conn, sqlite3_stmt* st, int i)
{
    FieldDef f;
    f.name = QString::fromUtf8(sqlite3_column_name(st, i));
    const char* table = sqlite3_column_table_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    // Both are set only when the result column is a plain table column; an expression has neither
    // and falls through to the declared type.
    if (table && origin) {
        if (auto m = conn.findMeta(QString::fromUtf8(table))) {
            const int k = m->fieldIndex(QString::fromUtf8(origin));
            if (k >= 0) {
                // The table's definition replaces all of f, so the name shown by the query,
                // perhaps an AS alias, is put back afterwards.
                const QString shown = f.name;
                f = m->def.fields[size_t(k)];
                f.name = shown;
                f.required = false;
                return f;
            }
        }
    }
    // An expression such as count(*) has no declared type, so the text is empty and the field
    // becomes Alpha.
    const QString decl = QString::fromUtf8(sqlite3_column_decltype(st, i)).toUpper();
    f.type = decl.contains(u"INT") ? FieldType::Long : decl.contains(u"REAL") ? FieldType::Number : FieldType::Alpha;
    f.size = 0;
    return f;
}
}

// Statements are prepared but never stepped, so nothing is run and parameters need no values.
StatementInfo Query::describe()
{
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    const QByteArray text = statementText(m_sql);
    auto conn = Database::Conn::forFolder(Aliases::resolve(m_databaseName));
    const char* tail = text.constData();
    const char* end = tail + text.size();
    const Deadline deadline(conn->db, m_timeLimitMs);
    Restriction r(conn->db, m_restricted, deadline);
    StatementInfo info;
    bool first = true;
    while (tail < end) {
        Stmt s;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(conn->db, tail, int(end - tail), &s.st, &next);
        // Once the first statement is known, any further one settles the answer, even one that
        // does not compile. Trailing blanks and comments give no statement and no error, so they
        // do not count.
        if (!first && (rc != SQLITE_OK || s.st)) { info.moreStatements = true; break; }
        if (rc != SQLITE_OK) r.fail(*conn, m_sql);
        if (first && s.st) {
            // Both tests are needed: INSERT ... RETURNING has columns but writes.
            info.returnsRows = sqlite3_stmt_readonly(s.st) != 0 && sqlite3_column_count(s.st) > 0;
            first = false;
        }
        // Stops the loop if SQLite has not moved forward in the text.
        if (next <= tail) break;
        tail = next;
    }
    // Reached when the text holds only comments or semicolons, which the check for blank text lets
    // through.
    if (first) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    return info;
}

void Query::open()
{
    if (active()) return;
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    const QByteArray text = statementText(m_sql);
    auto conn = Database::Conn::forFolder(Aliases::resolve(m_databaseName));
    // Started before the prepare, so one limit covers preparing the query and reading all its
    // rows.
    const Deadline deadline(conn->db, m_timeLimitMs);
    Stmt s;
    {
        // The scope ends before columnDef, so looking up table definitions does not run under the
        // authorizer.
        Restriction r(conn->db, m_restricted, deadline);
        if (sqlite3_prepare_v2(conn->db, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
            r.fail(*conn, m_sql);
    }
    if (!s.st || sqlite3_stmt_readonly(s.st) == 0 || sqlite3_column_count(s.st) == 0)
        throw DbError(QStringLiteral("Open pede uma consulta que devolve linhas; use ExecSQL: %1").arg(m_sql));
    bindParams(s.st, m_params);
    std::vector<FieldDef> defs;
    const int nc = sqlite3_column_count(s.st);
    for (int i = 0; i < nc; ++i) defs.push_back(columnDef(*conn, s.st, i));
    // Rows and fields are gathered in locals and moved into the members only after the last step,
    // so a failure leaves the query closed.
    std::vector<Row> rows;
    bool truncated = false;
    {
        // The authorizer is set again because SQLite may prepare a statement anew inside
        // sqlite3_step, for instance after a schema change.
        Restriction r(conn->db, m_restricted, deadline);
        int step;
        try {
            while ((step = sqlite3_step(s.st)) == SQLITE_ROW) {
                // Tested only when a further row has arrived. With a limit of 100, exactly 100
                // rows are not truncated and 101 are. Setting step to SQLITE_DONE keeps the check
                // after the loop from reporting an error.
                if (m_rowLimit > 0 && int(rows.size()) >= m_rowLimit) { truncated = true; step = SQLITE_DONE; break; }
                Row row;
                // Rows are numbered from 1 by their place in the result, not by the table's rowid.
                row.rowid = qint64(rows.size()) + 1;
                row.v.reserve(size_t(nc));
                for (int i = 0; i < nc; ++i) row.v.push_back(columnValue(s.st, i));
                rows.push_back(std::move(row));
            }
        } catch (const std::bad_alloc&) {
            // The rows gathered so far are released first, so that there is memory to build the
            // message.
            rows = {};
            throw DbError(QStringLiteral("Memória insuficiente para o resultado da consulta; restrinja as linhas ou colunas pedidas."));
        }
        if (step != SQLITE_DONE) r.fail(*conn, m_sql);
    }
    m_truncated = truncated;
    m_conn = conn;
    m_rows = std::move(rows);
    setFields(std::move(defs));
    m_closedWhy.clear();
    // Must be set before first(), which requires an active data set.
    m_state = DataSetState::Browse;
    first();
}

// Runs the statements of the text one after another and returns the sum of their changes. Each is
// prepared only after the one before has run, so it can use a table that one created. Blank text
// returns 0.
int Query::execSQL()
{
    if (active()) close();
    const QByteArray text = statementText(m_sql);
    auto conn = Database::Conn::forFolder(Aliases::resolve(m_databaseName));
    const char* tail = text.constData();
    const char* end = tail + text.size();
    // One limit for all the statements together, not for each.
    const Deadline deadline(conn->db, m_timeLimitMs);
    int changed = 0;
    while (tail < end) {
        Stmt s;
        const char* next = nullptr;
        Restriction r(conn->db, m_restricted, deadline);
        if (sqlite3_prepare_v2(conn->db, tail, int(end - tail), &s.st, &next) != SQLITE_OK) r.fail(*conn, m_sql);
        if (next <= tail) break;
        tail = next;
        if (!s.st) continue;                               // blanks or a lone ';'
        bindParams(s.st, m_params);
        // The running total is compared before and after, so 40 then 43 adds 3, changes made by
        // triggers included. sqlite3_changes would keep an earlier statement's count when this one
        // changes no rows.
        const int before = sqlite3_total_changes(conn->db);
        // Taken before the first step and held until the end of this round; the flag tells it
        // whether the statement writes.
        WriteTurn turn(*conn, !sqlite3_stmt_readonly(s.st));
        int step;
        // Rows from a SELECT or a RETURNING clause are read and thrown away, since the statement
        // must run to its end.
        while ((step = sqlite3_step(s.st)) == SQLITE_ROW) {}
        if (step != SQLITE_DONE) r.fail(*conn, m_sql);
        changed += sqlite3_total_changes(conn->db) - before;
        ++conn->writeGen;
        // CREATE, ALTER and DROP are not read only either, so this is reached after changes to a
        // table's structure too.
        if (!sqlite3_stmt_readonly(s.st)) conn->forgetMeta();
    }
    return changed;
}

void Query::close()
{
    m_rows.clear();
    m_truncated = false;
    m_pos = -1;
    m_conn.reset();
    DataSet::close();
}

// Any index outside the rows, such as -1, means no current row and leaves m_row empty. The begin
// and end flags are left to the callers.
void Query::go(int i)
{
    m_pos = i;
    m_hasRow = i >= 0 && i < int(m_rows.size());
    m_row = m_hasRow ? m_rows[size_t(i)] : Row();
}

void Query::first()
{
    requireActive();
    go(m_rows.empty() ? -1 : 0);
    // On an empty result both flags are true, so a loop that runs until the end does not start.
    m_bof = true;
    m_eof = m_rows.empty();
}

void Query::last()
{
    requireActive();
    // With no rows this is go(-1), the same state first() gives.
    go(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void Query::next()
{
    requireActive();
    // Past the last row only the flag changes and the row stays current. With 3 rows and m_pos 2,
    // 3 >= 3 sets m_eof, and a later prior() goes to row 1.
    if (m_pos + 1 >= int(m_rows.size())) { m_eof = true; return; }
    go(m_pos + 1);
    m_bof = m_eof = false;
}

void Query::prior()
{
    requireActive();
    // The mirror of next(): the first row stays current and only m_bof is set.
    if (m_pos <= 0) { m_bof = true; return; }
    go(m_pos - 1);
    m_bof = m_eof = false;
}

int Query::recordCount()
{
    requireActive();
    // Counts the rows held, so a result cut by the row limit gives the limit and not the full
    // number.
    return int(m_rows.size());
}

std::vector<Row> Query::snapshot()
{
    requireActive();
    // Returns a copy, so it stays valid after close() and changes to it do not reach the query.
    return m_rows;
}

} // namespace plat
