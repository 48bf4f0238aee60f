// Local SQL: table names mapped to the layer's names, parameters bound by name, results as
// read-only cursors.
#include "data/dbconn_p.h"
#include "data/dbstream.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <new>

namespace plat {

namespace {
// Letters of any alphabet count, so an accented name is taken whole and not cut at its first
// accented letter.
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Cuts just the ending, in either letter case: "OCORRENC.db" gives OCORRENC, and a name without it
// comes back as it is.
QString stripDb(const QString& name)
{
    return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? name.left(name.size() - 3) : name;
}

// The statement text for the driver. SQLite ends a text at a NUL character, so the rest would
// be dropped unseen (and the statement loop would never move past it).
QByteArray statementText(const QString& sql)
{
    // A text that comes again (a calculation reads each stretch of employees with one) is
    // mapped once. A long one (a script typed in the console) is not kept: it would hold its
    // text twice for as long as the thread lives.
    constexpr qsizetype kLongestKept = 4096;
    // The mapping depends on the text alone, so an entry never goes stale, and a cache for each
    // thread needs no lock.
    thread_local QHash<QString, QByteArray> mapped;
    if (auto it = mapped.constFind(sql); it != mapped.constEnd()) return *it;
    // Checked before the insert below, so a refused text never enters the cache and is refused
    // again each time.
    if (sql.contains(QChar(0)))
        throw DbError(QStringLiteral("O comando SQL contém um caractere nulo (código 0) e não foi executado."));
    QByteArray text = rewriteTableNames(sql).toUtf8();
    if (sql.size() > kLongestKept) return text;
    // A full cache is emptied whole instead of tracking which entry is oldest; the texts still in
    // use are simply mapped again.
    if (mapped.size() >= 64) mapped.clear();
    mapped.insert(sql, text);
    return text;
}
}

namespace {
// A query reads: a folder without a database keeps none, and has no table to read.
std::shared_ptr<Database::Conn> readConnection(const QString& databaseName)
{
    const QString folder = Aliases::resolve(databaseName);
    auto c = Database::Conn::forFolder(folder, false);
    if (!c) throw DbError(QStringLiteral("A pasta %1 não tem tabelas").arg(folder));
    return c;
}
}

void UserSql::timeUp() const
{
    // Whole seconds show no decimals and others show one, with the Brazilian comma: 2000 ms reads
    // "2", 1500 ms reads "1,5".
    throw DbError(QStringLiteral("O comando SQL foi interrompido: passou do tempo limite de %1 segundos. "
                                 "Nada foi alterado por ele.")
                      .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(ms / 1000.0, 'f', ms % 1000 ? 1 : 0)));
}

void UserSql::refuse() const
{
    throw DbError(QStringLiteral("Comando não permitido (%1): só as linhas das tabelas da pasta de dados podem ser usadas").arg(shown));
}

// One pass from left to right, in which each branch consumes a whole token. Literals and comments
// are copied untouched, so a ".db" inside them survives; only names outside them lose it.
QString rewriteTableNames(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {                                  // string literal, '' inside
            // j stops on the closing quote: a doubled quote is stepped over as a pair, so
            // 'D''AVILA' stays one literal. Without a closing quote j runs to the end and mid()
            // takes what is left.
            int j = i + 1;
            while (j < n && !(sql[j] == u'\'' && !(j + 1 < n && sql[j + 1] == u'\''))) j += (sql[j] == u'\'') ? 2 : 1;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'"') {                            // quoted name: "OCORRENC.db"
            int j = sql.indexOf(u'"', i + 1);
            if (j < 0) j = n;
            out += quoteIdent(stripDb(sql.mid(i + 1, j - i - 1)));
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            // The line break is left for the next round, so the comment still ends where it did.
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
            // Drops the ending only when "db" is a whole word: FOLHA.db becomes FOLHA, while
            // FOLHA.dbx is kept because an identifier character follows. A name that itself comes
            // after a point is a qualified part and keeps what follows it.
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
    if (active()) close();
    // Setting the same text again closes the cursor but keeps the prepared statements, so a caller
    // may call this before each run at no cost.
    if (sql != m_sql) unprepare();
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // Replaces the value of a name already present, ignoring case, so the list holds one entry per
    // name and values carry over from run to run until clearParams().
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) { p.second = value; return; }
    m_params.emplace_back(name, value);
}

void Query::clearParams() { m_params.clear(); }

namespace {
// Goes by the parameters the statement asks for, numbered from 1: a value it does not ask for is
// ignored, and a missing one is an error, not a null. Names match ignoring case, and if a caller's
// list repeats one, the last value wins. A parameter with an empty name is reported by its number.
void bindParams(DbStmt& st, const std::vector<std::pair<QString, QVariant>>& params)
{
    const int count = st.paramCount();
    for (int i = 1; i <= count; ++i) {
        const QString name = st.paramName(i);
        const std::pair<QString, QVariant>* found = nullptr;
        for (const auto& p : params)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) found = &p;
        if (!found) throw DbError(QStringLiteral("Parâmetro sem valor: %1").arg(name.isEmpty() ? QString::number(i) : u':' + name));
        st.bind(i, found->second);
    }
}

// The tables the columns of one statement read, looked up once each.
using SeenTables = std::vector<std::pair<QString, std::shared_ptr<const TableMeta>>>;

// Gives a result column the definition of the table field it comes from, so type and display
// format follow the field; a column without such a field gets a type from its declaration.
FieldDef columnDef(Database::Conn& conn, DbStmt& st, int i, SeenTables& seen)
{
    FieldDef f;
    f.name = st.columnName(i);
    QString table, origin;
    if (st.columnOrigin(i, &table, &origin)) {
        auto known = std::find_if(seen.begin(), seen.end(), [&](const auto& t) { return t.first == table; });
        // A table without a definition is remembered too, as a null pointer, so its other columns
        // do not look it up again.
        if (known == seen.end()) known = seen.insert(seen.end(), {table, conn.findMeta(table)});
        if (const auto& m = known->second) {
            const int k = m->fieldIndex(origin);
            if (k >= 0) {
                // Saved first, as the next line overwrites the whole definition, name included.
                // For a field NOME, a column shown as "nome" becomes NOME, while "Nome" or an
                // alias such as "total" stays as the statement gave it.
                const QString shown = f.name;
                f = m->def.fields[size_t(k)];
                // A server gives names in its own letter case: the field's is kept then.
                if (shown.compare(f.name, Qt::CaseInsensitive) != 0 || shown != shown.toLower()) f.name = shown;
                f.required = false;
                return f;
            }
        }
    }
    // Expressions usually end here. With no declared type they count as Alpha, and asStringOf
    // still formats a double in such a column as a number.
    const QString decl = st.columnDeclType(i);
    f.type = decl.contains(u"INT") ? FieldType::Long : decl.contains(u"REAL") ? FieldType::Number : FieldType::Alpha;
    f.size = 0;
    return f;
}
}

StatementInfo Query::describe()
{
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    const QByteArray text = statementText(m_sql);
    auto conn = readConnection(m_databaseName);
    auto user = conn->drv->userSql(m_sql, m_restricted, m_timeLimitMs, false);
    StatementInfo info;
    bool first = true;
    int pos = 0;
    std::unique_ptr<DbStmt> st;
    for (;;) {
        bool more;
        try {
            // Nothing is run, so a later statement may fail to prepare just because it needs a
            // table the first would create. That failure still proves a second statement exists;
            // only an error in the first reaches the caller.
            more = user->next(text, pos, st);
        } catch (const DbError&) {
            if (first) throw;
            info.moreStatements = true;
            break;
        }
        if (!more) break;
        if (!st) continue;
        if (!first) { info.moreStatements = true; break; }
        info.returnsRows = st->readOnly() && st->columnCount() > 0;
        first = false;
    }
    user->finish(false);
    if (first) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    return info;
}

namespace {
// The first statement of the text, which must be a query that returns rows.
std::unique_ptr<DbStmt> rowsStatement(UserSql& user, const QByteArray& text, const QString& sql)
{
    std::unique_ptr<DbStmt> st;
    int pos = 0;
    // Skips blanks and lone semicolons. Whatever follows the first real statement is neither
    // prepared nor run here; describe() tells of it through moreStatements.
    while (user.next(text, pos, st) && !st) {}
    if (!st || !st->readOnly() || st->columnCount() == 0)
        throw DbError(QStringLiteral("Open pede uma consulta que devolve linhas; use ExecSQL: %1").arg(sql));
    return st;
}
} // namespace

// Reads the whole result into memory before it touches the members, so a failure on the way leaves
// the query closed. The UserSql object is declared before the statement, which refers to it, so
// the statement goes first on an exception too.
void Query::open()
{
    if (active()) return;
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    const QByteArray text = statementText(m_sql);
    auto conn = readConnection(m_databaseName);
    auto user = conn->drv->userSql(m_sql, m_restricted, m_timeLimitMs, false);
    std::unique_ptr<DbStmt> st = rowsStatement(*user, text, m_sql);
    bindParams(*st, m_params);
    std::vector<FieldDef> defs;
    const int nc = st->columnCount();
    SeenTables seen;
    for (int i = 0; i < nc; ++i) defs.push_back(columnDef(*conn, *st, i, seen));
    std::vector<Row> rows;
    bool truncated = false;
    try {
        while (st->step()) {
            // Tested after a further row has arrived: with a limit of 100, a result of exactly 100
            // rows is not truncated, and one of 101 is.
            if (m_rowLimit > 0 && int(rows.size()) >= m_rowLimit) { truncated = true; break; }
            Row row;
            row.rowid = qint64(rows.size()) + 1;
            row.v.reserve(size_t(nc));
            st->columns(nc, row.v);
            rows.push_back(std::move(row));
        }
    } catch (const std::bad_alloc&) {
        // Lets go of the rows read so far, so that there is memory to build the message.
        rows = {};
        throw DbError(QStringLiteral("Memória insuficiente para o resultado da consulta; restrinja as linhas ou colunas pedidas."));
    }
    st.reset();
    user->finish(true);
    m_truncated = truncated;
    m_conn = conn;
    m_rows = std::move(rows);
    setFields(std::move(defs));
    m_closedWhy.clear();
    // The state must be set before first(), which requires an active data set.
    m_state = DataSetState::Browse;
    first();
}

// Streams the rows to fn without keeping them, for results too large to hold as open() does. The
// same vector is refilled for each row, so fn must copy what it wants to keep.
void forEachQueryRow(const QString& databaseName, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params,
                     const std::function<void(const std::vector<QVariant>& row)>& fn)
{
    if (sql.trimmed().isEmpty()) throw DbError(QStringLiteral("Consulta sem texto SQL"));
    const QByteArray text = statementText(sql);
    auto conn = readConnection(databaseName);
    auto user = conn->drv->userSql(sql, false, 0, false);
    user->readsMany();
    std::unique_ptr<DbStmt> st = rowsStatement(*user, text, sql);
    bindParams(*st, params);
    const int nc = st->columnCount();
    std::vector<QVariant> row;
    row.reserve(size_t(nc));
    while (st->step()) {
        row.clear();
        st->columns(nc, row);
        fn(row);
    }
    st.reset();
    user->finish(true);
}

void Query::prepare()
{
    if (active()) close();
    unprepare();
    // Leaves the query unprepared without an error; execSQL then prepares the text itself, under
    // the limits.
    if (m_restricted || m_timeLimitMs > 0) return;
    const QByteArray text = statementText(m_sql);
    auto conn = Database::Conn::forFolder(Aliases::resolve(m_databaseName), true);
    std::shared_ptr<UserSql> user = conn->drv->userSql(m_sql, false, 0, true);
    std::vector<std::shared_ptr<DbStmt>> prepared;
    int pos = 0;
    std::unique_ptr<DbStmt> st;
    // All statements are prepared before one runs, so a text whose later statement needs a table
    // made by an earlier one belongs in a plain execSQL, which prepares each after running the one
    // before.
    while (user->next(text, pos, st))
        if (st) prepared.push_back(std::move(st));
    // An empty text stays unprepared: execSQL runs nothing either way.
    m_prepared = std::move(prepared);
    m_preparedUser = std::move(user);
    m_preparedConn = std::move(conn);
    m_preparedIn = m_databaseName;
}

void Query::unprepare()
{
    // The order matters: statements refer to the UserSql object, and both work on the connection,
    // so the connection is let go last.
    m_prepared.clear();
    m_preparedUser.reset();
    m_preparedConn.reset();
    m_preparedIn.clear();
}

namespace {
// A lone SAVEPOINT or RELEASE changes no row: cursors keep the rows they read ahead.
bool changesNoRow(const QString& sql)
{
    // The pattern covers the whole text: "SAVEPOINT a;" matches, but "SAVEPOINT a; DELETE FROM T"
    // does not and counts as a possible change.
    static const QRegularExpression re(QStringLiteral("^\\s*(SAVEPOINT|RELEASE(\\s+SAVEPOINT)?)\\s+[A-Za-z_][A-Za-z0-9_]*\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Whether a text may change a table's definition as the catalogue holds it (a change of a
// table, or a write of the catalogue's own rows); row writes and savepoints leave it alone.
bool mayChangeDefinitions(const QString& sql)
{
    // Searches the raw text, so the word DROP inside a literal matches too; that only costs
    // reading definitions again. A name such as CREATED does not match, as whole words are asked
    // for.
    static const QRegularExpression re(QStringLiteral("\\b(CREATE|DROP|ALTER)\\b|_pm_"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}
} // namespace

int Query::execSQL()
{
    if (active()) close();
    const bool keepsRows = changesNoRow(m_sql);
    const bool definitions = mayChangeDefinitions(m_sql);
    // For restricted or time-limited text prepare() drops the statements and returns, so the test
    // below fails and the run takes the unprepared path.
    if (prepared() && (m_preparedIn != m_databaseName || m_restricted || m_timeLimitMs > 0 ||
                       m_preparedConn->drv->broken()))
        prepare();
    if (prepared()) {
        Database::Conn& conn = *m_preparedConn;
        int changed = 0;
        for (const auto& st : m_prepared) {
            // The statement may still stand where its last run ended, so it is reset before new
            // values are bound.
            st->reset();
            bindParams(*st, m_params);
            stepDone(*st, m_sql);
            if (!st->readOnly()) {
                changed += st->changes();
                if (definitions) conn.forgetMeta();
            }
            // Raised after each statement, not once at the end, so a failure in a later one still
            // leaves the earlier changes counted.
            if (!keepsRows) ++conn.writeGen;
        }
        m_preparedUser->finish(true);
        return changed;
    }
    const QByteArray text = statementText(m_sql);
    // Text typed by a user reaches existing tables only.
    auto conn = m_restricted ? readConnection(m_databaseName) : Database::Conn::forFolder(Aliases::resolve(m_databaseName), true);
    auto user = conn->drv->userSql(m_sql, m_restricted, m_timeLimitMs, true);
    int changed = 0;
    int pos = 0;
    std::unique_ptr<DbStmt> st;
    // Each statement is prepared after the one before has run, so it sees that one's tables and
    // rows. The result adds up the writes: an UPDATE of 3 rows and a DELETE of 2 return 5.
    while (user->next(text, pos, st)) {
        if (!st) continue;                               // blanks or a lone ';'
        bindParams(*st, m_params);
        stepDone(*st, m_sql);
        if (!st->readOnly()) {
            changed += st->changes();
            if (definitions) conn->forgetMeta();
        }
        if (!keepsRows) ++conn->writeGen;
    }
    st.reset();
    user->finish(true);
    return changed;
}
// Drops the result only: text, parameters and prepared statements stay for the next open() or
// execSQL().
void Query::close()
{
    m_rows.clear();
    m_truncated = false;
    m_pos = -1;
    m_conn.reset();
    DataSet::close();
}

// Copies row i into the current row. An index outside the result, such as -1 for an empty one,
// leaves an empty row and m_hasRow false.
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
    m_bof = true;
    m_eof = m_rows.empty();
}

void Query::last()
{
    requireActive();
    go(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void Query::next()
{
    requireActive();
    // On the last row the cursor stays there and only m_eof changes: with 3 rows, the third next()
    // after first() sets it. A loop must therefore test for the end after next(), not before using
    // the last row.
    if (m_pos + 1 >= int(m_rows.size())) { m_eof = true; return; }
    go(m_pos + 1);
    m_bof = m_eof = false;
}

void Query::prior()
{
    requireActive();
    // Mirrors next(): on the first row, or in an empty result, the position stays and only m_bof
    // is set.
    if (m_pos <= 0) { m_bof = true; return; }
    go(m_pos - 1);
    m_bof = m_eof = false;
}

int Query::recordCount()
{
    requireActive();
    // Counts the rows kept, so a result cut by the row limit gives the limit, not the full count.
    return int(m_rows.size());
}

std::vector<Row> Query::snapshot()
{
    requireActive();
    // A copy, which stays valid after the query moves or closes.
    return m_rows;
}

} // namespace plat
