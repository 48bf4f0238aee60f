// The PostgreSQL driver: the tables of one folder in one schema of the server's database.
// - Names: the layer's names are matched without regard to case, so every name is kept in
//   lower case on the server (the SQL text is translated: quoted and bare names lowered,
//   '?' and ':name' to $n, UPPER/LOWER/LIKE through ICU so accented letters fold, UNACCENT
//   to translate() with the local driver's letter pairs).
// - Text columns compare byte-wise (COLLATE "C"); NULL sorts first as on SQLite.
// - Each table has a hidden identity column "rowid"; inserts skip rows whose key exists and
//   report a KeyViolation, so a failed insert never aborts a batch's transaction.
// - Record and table locks are session advisory locks keyed by table and row: nothing stays
//   open on the server while a clerk edits, and the locks of a workstation that dies go with
//   its connection. Holders in one process are told apart here.
// - Every write statement notifies the folder's channel; cursors read the count of
//   notifications as the data version, so rows read ahead are dropped when anyone wrote
//   (seen, as on SQLite, by the connection's next statement).
// - Inside a batch, statements whose outcome the caller does not wait for (an unlock, an
//   edit's write) are queued in pipeline mode and go with the connection's next round trip,
//   whose own statements follow them in the same pipeline; their outcome is read first. A
//   late failure dooms the batch. An edit's lock and its re-read go in one pipeline too (with
//   a cursor's range read that follows the lock). Edits of one table's same fields and
//   inserts of a table go as one statement each, where no row's writes change order;
//   consecutive unlocks too. Such writes go to the server a few at a time, and rows a bulk
//   append holds go ahead of the statement that needs them.
// - Tables leave room on their pages, and an index stops after the fields that hold the
//   whole primary key, so that an edit of other fields rewrites the row alone.
#include "platform/dbdriver_p.h"
#include "platform/encoding.h"

#include <libpq-fe.h>
#include <QCryptographicHash>
#include <QtEndian>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace plat {

namespace {

const char* const kCatalogueSchema = "paymora";
const char* const kChannel = "paymora";

// ---------------------------------------------------------------- SQL text

struct Token {
    enum Kind { Word, Quoted, Literal, Param, Other, Space } kind;
    QString text;
    int end = 0;                      // the offset in the text just past the token
};

// The offset of the quote that closes the one at i (a doubled quote stays inside).
int closingQuote(const QString& sql, int i)
{
    const QChar q = sql[i];
    int j = i + 1;
    while (j < sql.size()) {
        if (sql[j] == q) {
            if (j + 1 < sql.size() && sql[j + 1] == q) { j += 2; continue; }
            break;
        }
        ++j;
    }
    return j;
}

// Splits SQL text into tokens; comments become blanks.
std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && sql[j].isSpace()) ++j;
            out.push_back({Token::Space, sql.mid(i, j - i)});
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'\'') {
            const int j = closingQuote(sql, i);
            out.push_back({Token::Literal, sql.mid(i, j + 1 - i)});
            i = j + 1;
        } else if (c == u'"') {
            const int j = closingQuote(sql, i);
            out.push_back({Token::Quoted, sql.mid(i + 1, j - i - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""))});
            i = j + 1;
        } else if (c == u'?') {
            out.push_back({Token::Param, QString()});
            ++i;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out.push_back({Token::Other, QStringLiteral("::")});
            i += 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            int j = i + 1;
            while (j < n && wordChar(sql[j])) ++j;
            out.push_back({Token::Param, sql.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c == u'$' && i + 1 < n && (sql[i + 1] == u'$' || sql[i + 1].isLetter())) {
            // A dollar-quoted text: $tag$ ... $tag$.
            const int close = sql.indexOf(u'$', i + 1);
            const QString tag = close < 0 ? QString() : sql.mid(i, close - i + 1);
            int end = tag.isEmpty() ? -1 : sql.indexOf(tag, close + 1);
            end = end < 0 ? n : end + int(tag.size());
            out.push_back({Token::Literal, sql.mid(i, end - i)});
            i = end;
        } else if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(sql[j])) ++j;
            out.push_back({Token::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            out.push_back({Token::Other, QString(c)});
            ++i;
        }
        out.back().end = std::min(i, n);
    }
    return out;
}

QString quoted(const QString& name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

struct Translated {
    QByteArray sql;
    QStringList params;                // per $n: the name, "" for '?'
};

// ORDER BY terms without their own NULLS put NULL where SQLite does: first when ascending,
// last when descending (in window and aggregate orders too).
std::vector<Token> sqliteNullOrder(const std::vector<Token>& toks)
{
    struct Clause { int depth; bool inTerm = false, desc = false, nulls = false; };
    static const QSet<QString> enders = {QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("fetch"),
        QStringLiteral("for"), QStringLiteral("union"), QStringLiteral("intersect"), QStringLiteral("except"),
        QStringLiteral("window"), QStringLiteral("rows"), QStringLiteral("range"), QStringLiteral("groups")};
    std::vector<Token> out;
    std::vector<Clause> open;
    int depth = 0;
    QString prevWord;
    auto endTerm = [&](Clause& c) {
        if (c.inTerm && !c.nulls) out.push_back({Token::Other, c.desc ? QStringLiteral(" NULLS LAST ") : QStringLiteral(" NULLS FIRST ")});
        c.inTerm = c.desc = c.nulls = false;
    };
    for (const Token& t : toks) {
        const QString w = t.kind == Token::Word ? t.text.toLower() : QString();
        if (!open.empty() && open.back().depth == depth && t.kind != Token::Space) {
            Clause& c = open.back();
            if (t.kind == Token::Other && t.text == u",") {
                endTerm(c);
            } else if ((t.kind == Token::Other && (t.text == u")" || t.text == u";")) || enders.contains(w)) {
                endTerm(c);
                open.pop_back();
            } else {
                if (w == u"desc") c.desc = true;
                else if (w == u"nulls") c.nulls = true;
                c.inTerm = true;
            }
        }
        if (t.kind == Token::Other && t.text == u"(") ++depth;
        if (t.kind == Token::Other && t.text == u")") --depth;
        out.push_back(t);
        if (w == u"by" && prevWord == u"order") open.push_back({depth});
        if (t.kind != Token::Space) prevWord = w;
    }
    while (!open.empty()) {
        endTerm(open.back());
        open.pop_back();
    }
    return out;
}

// Whether a query's own select list names rowid: else a table's hidden rowid is left out of
// its columns, as SQLite leaves it out of `*`.
bool namesRowid(const std::vector<Token>& toks)
{
    int depth = 0;
    bool inList = false;
    for (const Token& t : toks) {
        if (t.kind == Token::Other && t.text == u"(") ++depth;
        if (t.kind == Token::Other && t.text == u")") --depth;
        if (t.kind != Token::Word && t.kind != Token::Quoted) continue;
        const QString w = t.text.toLower();
        if (depth == 0 && t.kind == Token::Word && w == u"select") inList = true;
        else if (depth == 0 && t.kind == Token::Word && w == u"from" && inList) return false;
        else if (inList && w == u"rowid") return true;
    }
    return false;
}

// The layer's SQL (or a user's) in the server's words.
Translated translate(const std::vector<Token>& source)
{
    const std::vector<Token> toks = sqliteNullOrder(source);
    Translated t;
    QString out;
    int lastWordAt = -1;              // where the last word began in `out`
    QString lastWord;
    int depth = 0;
    std::vector<int> unaccentCalls;   // depth inside the parentheses of each open UNACCENT(
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token& tk = toks[k];
        if (tk.kind == Token::Other && tk.text == u"(") ++depth;
        if (tk.kind == Token::Other && tk.text == u")") {
            // The layer's UNACCENT: the same letter pairs as the local driver's.
            if (!unaccentCalls.empty() && unaccentCalls.back() == depth) {
                out += QStringLiteral(", '") + accentedLetters() + QStringLiteral("', '") + plainLetters() + u'\'';
                unaccentCalls.pop_back();
            }
            --depth;
        }
        switch (tk.kind) {
        case Token::Space: out += u' '; continue;
        case Token::Literal: out += tk.text; break;
        case Token::Quoted:
            // Collation names keep their case; every other name is kept in lower case.
            out += quoted(lastWord == u"collate" ? tk.text : tk.text.toLower());
            break;
        case Token::Param: {
            int n = -1;
            if (!tk.text.isEmpty())
                for (int i = 0; i < t.params.size(); ++i)
                    if (t.params[i].compare(tk.text, Qt::CaseInsensitive) == 0) n = i;
            if (n < 0) { t.params << tk.text; n = int(t.params.size()) - 1; }
            out += u'$' + QString::number(n + 1);
            break;
        }
        case Token::Word: {
            const QString w = tk.text.toLower();
            size_t nx = k + 1;
            while (nx < toks.size() && toks[nx].kind == Token::Space) ++nx;
            const bool call = nx < toks.size() && toks[nx].kind == Token::Other && toks[nx].text == u"(";
            if (call && (w == u"upper" || w == u"lower")) {
                out += QStringLiteral("paymora.pm_") + w;
            } else if (call && w == u"unaccent") {
                out += QStringLiteral("translate");
                unaccentCalls.push_back(depth + 1);
            } else if (w == u"like") {
                // Folds like the layer's UPPER: "a NOT LIKE b" keeps its NOT after the collation.
                const QString collate = QStringLiteral(" COLLATE \"und-x-icu\" ");
                if (lastWord == u"not") out.insert(lastWordAt, collate);
                else out += collate;
                out += QStringLiteral("ilike");
            } else {
                out += w;
            }
            lastWordAt = int(out.size()) - int(w.size());
            if (w == u"like" || (call && (w == u"upper" || w == u"lower" || w == u"unaccent"))) lastWordAt = -1;
            lastWord = w;
            continue;
        }
        case Token::Other: out += tk.text; break;
        }
        lastWord.clear();
    }
    t.sql = out.toUtf8();
    return t;
}

QString firstWord(const std::vector<Token>& toks)
{
    for (const Token& t : toks) {
        if (t.kind == Token::Space || (t.kind == Token::Other && t.text == u"(")) continue;
        return t.kind == Token::Word ? t.text.toLower() : QString();
    }
    return QString();
}

// The first word of a (translated) statement text, in lower case.
QByteArray leadingWord(const QByteArray& sql)
{
    int i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '(')) ++i;
    int j = i;
    while (j < sql.size() && ((sql[j] >= 'a' && sql[j] <= 'z') || (sql[j] >= 'A' && sql[j] <= 'Z'))) ++j;
    return sql.mid(i, j - i).toLower();
}

bool readsOnly(const std::vector<Token>& toks)
{
    const QString w = firstWord(toks);
    if (w == u"select" || w == u"values" || w == u"table") {
        for (const Token& t : toks)
            if (t.kind == Token::Word && t.text.compare(QLatin1String("into"), Qt::CaseInsensitive) == 0) return false;
        return true;
    }
    if (w != u"with") return false;
    for (const Token& t : toks) {
        if (t.kind != Token::Word) continue;
        const QString x = t.text.toLower();
        if (x == u"insert" || x == u"update" || x == u"delete" || x == u"into") return false;
    }
    return true;
}

// ---------------------------------------------------------------- values

// The decimal digits of a number, added to `out`: QByteArray::number builds a text of its
// own by insertion, and lock keys and rowids go by the thousand.
void appendNumber(QByteArray& out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, qsizetype(r.ptr - buf));
}

QByteArray numberText(qint64 v)
{
    QByteArray out;
    appendNumber(out, v);
    return out;
}

// Numbers as "{1,2,3}", the text of an array.
QByteArray numberArray(const std::vector<qint64>& keys)
{
    QByteArray out;
    out.reserve(qsizetype(keys.size()) * 12 + 2);
    out += '{';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += ',';
        appendNumber(out, keys[i]);
    }
    out += '}';
    return out;
}

QByteArray paramText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        // The shortest text that reads back as the same number.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return QByteArray(buf, qsizetype(r.ptr - buf));
    }
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
        return numberText(v.toLongLong());
    case QMetaType::QByteArray: return v.toByteArray();
    default: return v.toString().toUtf8();
    }
}

// One element of an array's text form: quoted, so that any text stays itself.
void addElement(QByteArray& array, const QByteArray& value, bool null)
{
    array += array.size() > 1 ? "," : "";
    if (null) {
        array += "NULL";
        return;
    }
    array += '"';
    for (char c : value) {
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

enum : Oid { kBool = 16, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
             kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kNumeric = 1700 };

// Types whose binary form is read here: numbers as the server holds them (nothing to print
// there or parse here) and texts, whose binary form is their text.
bool readsInBinary(Oid type)
{
    switch (type) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: case kFloat4: case kFloat8:
    case kName: case kText: case kBpchar: case kVarchar: return true;
    default: return false;
    }
}

bool readsInBinary(const PGresult* r)
{
    for (int i = 0; i < PQnfields(r); ++i)
        if (!readsInBinary(PQftype(r, i))) return false;
    return true;
}

// Whether a column's values are read as texts (see resultValue).
bool readsAsText(Oid type)
{
    switch (type) {
    case kBool: case kInt2: case kInt4: case kInt8: case kOid: case kFloat4: case kFloat8: case kNumeric: return false;
    default: return true;
    }
}

// A value that is not NULL, of a column of the type.
QVariant resultValue(const PGresult* r, int row, int col, Oid type)
{
    const char* s = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    if (PQfformat(r, col) == 1) {
        switch (type) {
        case kBool: return QVariant(qint64(s[0] != 0));
        case kInt2: return QVariant(qint64(qFromBigEndian<qint16>(s)));
        case kInt4: return QVariant(qint64(qFromBigEndian<qint32>(s)));
        case kOid: return QVariant(qint64(qFromBigEndian<quint32>(s)));
        case kInt8: return QVariant(qint64(qFromBigEndian<qint64>(s)));
        case kFloat4: return QVariant(double(std::bit_cast<float>(qFromBigEndian<quint32>(s))));
        case kFloat8: return QVariant(std::bit_cast<double>(qFromBigEndian<quint64>(s)));
        default: return QVariant(QString::fromUtf8(s, n));
        }
    }
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: {
        qint64 v = 0;
        std::from_chars(s, s + n, v);
        return QVariant(v);
    }
    case kBool: return QVariant(qint64(s[0] == 't' ? 1 : 0));
    case kFloat4: case kFloat8: case kNumeric: {
        double v = 0;                 // "NaN" and "Infinity" too
        std::from_chars(s, s + n, v);
        return QVariant(v);
    }
    default: return QVariant(QString::fromUtf8(s, n));
    }
}

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* r) : r(r) {}
    ~Result() { if (r) PQclear(r); }
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept { if (this != &o) { if (r) PQclear(r); r = o.r; o.r = nullptr; } return *this; }
    QString state() const { const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr; return s ? QString::fromLatin1(s) : QString(); }
    bool ok() const
    {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

class PgDriver;

// A statement prepared on the server, shared by every statement object of its text on the
// connection: a text run again costs its execution only. It belongs to the table definitions
// it was prepared under (epoch); after any change of one it is prepared anew before it runs.
struct Prepared {
    QByteArray name;
    qint64 epoch = 0;
    Result described;                // its columns, asked once
    bool binary = false;             // its rows come in binary form
    quint64 lastUse = 0;
};

class PgStmt : public DbStmt {
public:
    PgStmt(PgDriver& d, std::shared_ptr<Prepared> p, Translated t, bool readOnly, bool isInsert)
        : d(d), ps(std::move(p)), t(std::move(t)), ro(readOnly), isInsert(isInsert)
    {
        values.resize(size_t(this->t.params.size()));
        nulls.assign(values.size(), true);
    }
    ~PgStmt() override;
    void reset() override
    {
        res = Result();
        row = -1;
        ran = false;
        for (size_t i = 0; i < values.size(); ++i) nulls[i] = true;
    }
    void bind(int i, const QVariant& v) override
    {
        if (i < 1 || size_t(i) > values.size()) return;
        if (v.isNull() || !v.isValid()) { nulls[size_t(i - 1)] = true; return; }
        values[size_t(i - 1)] = paramText(v);
        nulls[size_t(i - 1)] = false;
    }
    bool step() override;
    int columnCount() override;
    QVariant column(int i) override;
    QString columnName(int i) override;
    bool columnOrigin(int i, QString* table, QString* field) override;
    QString columnDeclType(int i) override;
    bool readOnly() override { return ro; }
    int paramCount() override { return int(t.params.size()); }
    QString paramName(int i) override { return i >= 1 && i <= t.params.size() ? t.params[i - 1] : QString(); }
    int changes() override { return m_changes; }
    bool runLater(const QString& noRows) override;
    std::vector<const char*> params() const;    // the bound values as the server takes them
    void take(Result r);                        // the result of a run sent by someone else
    QString named() const { return label.isEmpty() ? QString::fromUtf8(t.sql) : label; }   // what errors name
    // The result, or its description before a run.
    const PGresult* layout();
    // The result's column of the i-th column shown.
    int at(int i)
    {
        if (!hideRowid) return i;
        if (!mapped) mapColumns();
        return i >= 0 && size_t(i) < shown.size() ? shown[size_t(i)] : i;
    }
    void mapColumns();
    // The server's statement, prepared anew first when a table definition changed since.
    const QByteArray& serverName();
    bool binary() const { return ps->binary; }

    PgDriver& d;
    std::shared_ptr<Prepared> ps;   // the server's statement
    Translated t;
    bool ro;
    bool isInsert;
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    Result res;
    int row = -1;
    bool ran = false;
    int m_changes = 0;
    bool user = false;               // a user's text: errors in the user's words
    bool hideRowid = false;          // leaves the tables' rowid out of the columns
    bool restricted = false;         // prepared under a restricted user's search path
    bool mapped = false;
    std::vector<int> shown;
    // The last text read from each column and its value: the rows of a range repeat most of
    // their texts (the key's leading fields), which are then shared, not decoded again.
    struct LastText {
        std::string bytes;
        QVariant value;
    };
    std::vector<LastText> lastTexts;
};

class PgUserSql;
class PgBulk;

// ---------------------------------------------------------------- driver

class PgDriver : public Driver {
public:
    PgDriver(const QString& conninfo, const QString& winFolder);
    bool openSchema(const QString& folder);
    void createSchema(const QString& folder, const QString& winFolder);
    ~PgDriver() override
    {
        if (conn) PQfinish(conn);
    }

    QString where() const override { return host; }
    int walkPageRows() const override { return 1024; }
    bool indexesEndWithRowid() const override { return false; }
    bool indexesStopAtKey() const override { return true; }
    bool sharesIndexes() const override { return true; }
    void opening(const QString& table) override
    {
        // Once a connection, outside a transaction (one would hold the table's statistics lock to
        // its end); a table another session is counting is left to it.
        const QString name = table.toLower();
        if (counted.contains(name) || inTransaction()) return;
        counted.insert(name);
        const QByteArray q = quoted(name).toUtf8();
        const char* v[] = {q.constData()};
        Result r(PQexecParams(check(), "SELECT pg_relation_size(c.oid) > 0 AND (c.reltuples < 0 OR c.relpages = 0)"
                                       " FROM pg_catalog.pg_class c WHERE c.oid = to_regclass($1)", 1, nullptr, v, nullptr, nullptr, 0));
        if (r.ok() && PQntuples(r.r) == 1 && PQgetvalue(r.r, 0, 0)[0] == 't') PQclear(PQexec(conn, "ANALYZE (SKIP_LOCKED) " + q));
    }
    QSet<QString> counted;            // tables whose row counts this connection looked at

    std::unique_ptr<DbStmt> prepare(const QString& sql) override
    {
        const LayerText& l = layerText(sql);
        Result failed;
        std::shared_ptr<Prepared> p = serverStatement(l.t.sql, false, failed);
        if (!p) fail(failed, sql);
        auto st = std::make_unique<PgStmt>(*this, std::move(p), l.t, l.ro, l.isInsert);
        st->hideRowid = l.hideRowid;
        return st;
    }

    // -------- statements prepared once per connection

    // The layer's texts as the server takes them, translated once each.
    struct LayerText {
        Translated t;
        bool ro = false, isInsert = false, hideRowid = false;
    };
    static constexpr qsizetype kMostTexts = 1024;
    QHash<QString, LayerText> texts;
    const LayerText& layerText(const QString& sql)
    {
        if (auto it = texts.constFind(sql); it != texts.constEnd()) return *it;
        if (texts.size() >= kMostTexts) texts.clear();
        const auto toks = tokenize(sql);
        LayerText l{translate(toks), readsOnly(toks), firstWord(toks) == u"insert", false};
        l.hideRowid = l.ro && !namesRowid(toks);
        return *texts.insert(sql, std::move(l));
    }
    // The server's statements by their text ("r:" before a restricted user's, whose names
    // resolve under another search path). Bounded: the least used of those that no statement
    // object holds go. A change of any table definition, by this connection or (as its
    // notification tells) another workstation, retires them all, so that no statement runs
    // with the parameter or column types of a table as it was.
    static constexpr size_t kMostPrepared = 256;
    std::unordered_map<QByteArray, std::shared_ptr<Prepared>> preparedByText;
    std::vector<std::shared_ptr<Prepared>> retired;    // still held by statement objects
    std::vector<QByteArray> unused;                     // server statements to deallocate
    qint64 preparedEpoch = 0;
    quint64 useSeq = 0;
    qint64 ownDdl = 0;                                  // definitions this connection changed
    // Changes with every change of a table definition that this connection knows of.
    qint64 definitionsEpoch()
    {
        drainNotifies(false);
        return ddlVersion + ownDdl;
    }
    // The definitions' epoch, the statements prepared under an older one retired first.
    qint64 statementsEpoch()
    {
        const qint64 epoch = definitionsEpoch();
        if (epoch != preparedEpoch) retireStatements(epoch);
        return epoch;
    }
    std::shared_ptr<Prepared> serverStatement(const QByteArray& sql, bool restricted, Result& failed)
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
        Result r(PQprepare(c, p->name.constData(), sql.constData(), 0, nullptr));
        if (!r.ok()) {
            failed = std::move(r);
            return nullptr;
        }
        preparedByText.emplace(key, p);
        return p;
    }
    void retireStatements(qint64 epoch)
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
        relNames.clear();
        preparedEpoch = epoch;
    }
    void evictStatements()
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
    // The server statements nobody uses any more, in one round trip; not in a transaction that
    // failed, where the server refuses everything.
    void deallocateUnused(PGconn* c)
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
        PQclear(PQexec(c, sql.constData()));
    }
    // A statement object's server statement for the definitions as they are now.
    void reprepare(PgStmt& st)
    {
        Result failed;
        std::shared_ptr<Prepared> p = serverStatement(st.t.sql, st.restricted, failed);
        if (!p) fail(failed, st.named());
        st.ps = std::move(p);
        st.mapped = false;
        st.shown.clear();
    }
    void exec(const QString& sql) override
    {
        if (sql.isEmpty()) return;
        const auto toks = tokenize(sql);
        const Translated t = translate(toks);
        run(t.sql, sql);
        if (changesDefinitions(toks)) definitionsChanged(sql);
    }
    static bool changesDefinitions(const std::vector<Token>& toks)
    {
        const QString w = firstWord(toks);
        return w == u"create" || w == u"drop" || w == u"alter";
    }
    // This connection's statements are prepared anew; other workstations read the table
    // definitions afresh.
    void definitionsChanged(const QString& what)
    {
        ++ownDdl;
        drawn.clear();
        const QByteArray payload = schemaUtf8 + " ddl";
        const char* v[] = {payload.constData()};
        Result r(PQexecParams(check(), "SELECT pg_notify('paymora', $1)", 1, nullptr, v, nullptr, nullptr, 0));
        if (!r.ok()) fail(r, what);
    }
    bool broken() const override { return dead || !conn || PQstatus(conn) != CONNECTION_OK; }
    qint64 insert(DbStmt& st, const QString& table) override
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
    qint64 insertLater(DbStmt& st, const QString& quotedTable, const QString& table) override;
    // Identities of a table's rows drawn ahead from its sequence, in blocks, for the inserts
    // sent without waiting; and the insert that takes one, with its row.
    struct Drawn {
        std::deque<qint64> ids;
        int block = 32;               // the next block's size: doubled by each draw, up to kMostDrawn
        QByteArray sequence;          // the table's identity sequence
        std::unique_ptr<DbStmt> insert;
        // The insert of st's row with the next identity, bound.
        DbStmt& withId(DbStmt& st);
    };
    static constexpr int kMostDrawn = 1024;
    std::map<QString, Drawn> drawn;   // by the table's name
    // A table dropped and made again has a new sequence: what was drawn from the old one goes
    // when any workstation changed a table definition since.
    qint64 drawnDdl = 0;
    void forgetStaleIds()
    {
        const qint64 epoch = definitionsEpoch();
        if (drawnDdl == epoch) return;
        drawn.clear();
        drawnDdl = epoch;
    }
    qint64 drawId(Drawn& d, const QString& quotedTable, const QString& table);
    QString insertSql(const QString& quotedTable, int fields) override
    {
        return QStringLiteral("INSERT INTO %1 VALUES (%2) ON CONFLICT DO NOTHING RETURNING rowid")
            .arg(quotedTable, QStringList(qsizetype(fields), QStringLiteral("?")).join(u','));
    }
    std::unique_ptr<DbBulk> bulk(const QString& quotedTable, const std::vector<FieldDef>& fields, const QString& label) override;

    void begin() override { runText("BEGIN"); }
    void commit() override { runText("COMMIT"); }
    void rollback() noexcept override
    {
        dropQueuedWrites();           // undone anyway; the unlocks still go
        rollingBack = true;
        collect();
        rollingBack = false;
        dropHeld();
        if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) == PQTRANS_IDLE) return;
        PQclear(PQexec(conn, "ROLLBACK"));
        unlockStale();
    }
    bool inTransaction() override
    {
        collect();
        if (flying) {
            sendHeld();
            collect();
        }
        return conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE;
    }
    void beginBatch() override { begin(); }
    void commitBatch(bool sync) override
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
        if ((sync && durability() == Durability::PowerSafe) || syncApplied == 0) return commit();
        Result out[2];
        checkFor(QByteArray("COMMIT"));
        if (!pipelined([&](PGconn* pc) {
                return PQsendQueryParams(pc, "SET LOCAL synchronous_commit = off", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                       PQsendQueryParams(pc, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
            }, out, 2))
            lost();
        if (!out[0].ok()) fail(out[0], QStringLiteral("SET LOCAL synchronous_commit = off"));
        if (!out[1].ok()) fail(out[1], QStringLiteral("COMMIT"));
    }

    // As SQLite's data version: the commits that the connection's last statement could see.
    // Their notifications come before that statement's result, so the ones parsed already
    // tell; a cursor asks at every step, and a read of the socket each time cost more than
    // the rows.
    quint32 dataVersion() override
    {
        drainNotifies(false);
        return version;
    }
    qint64 schemaVersion() override
    {
        drainNotifies(true);
        return ddlVersion + ownDdl;
    }
    std::unique_ptr<Locker> locker() override;
    bool followNextLock(DbStmt* st) override
    {
        auto* p = dynamic_cast<PgStmt*>(st);
        if (st && (!p || p->user)) return false;
        follower = p;
        return true;
    }
    PgStmt* follower = nullptr;
    void keepUntilBatchEnd(qint64 key) override;
    void releaseBatchLocks() override;
    std::set<qint64> batchKeys;                         // their holder is &batchKeys
    bool holdNamed(const QString& name, bool take) override;
    bool namedHeld(const QString& name) override;
    std::map<QString, int> namedHolds;                  // this connection's holders of each name
    bool namedLock(const char* sql, const QString& name);
    void applyDurability() override
    {
        if (inBatch || !conn) return;
        // Set once for the session while it holds: a batch's end asks again each time.
        const int wanted = durability() == Durability::PowerSafe ? 1 : 0;
        if (wanted == syncApplied) return;
        const bool lasting = !inTransaction();   // a SET in a transaction is undone with it
        runText(wanted ? "SET synchronous_commit = on" : "SET synchronous_commit = off");
        syncApplied = lasting ? wanted : -1;
    }
    int syncApplied = -1;             // the session's synchronous_commit as set here; -1 unknown
    void flush() override {}          // every commit is on the server's disk when it returns

    QString catalogueSql() override { return QString(); }   // made when the schema is
    QString columnSql(const FieldDef& f) override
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
    QString tableSql(const QString& quotedTable, const QStringList& columns) override
    {
        const QString t = quotedTable;
        // Room on each page for a row's new version: an update that changes no indexed field
        // then stays on its page and touches no index. A row's old version keeps its place
        // until the batch that rewrote it ends, so the calculation, which rewrites nearly every
        // event of its month in one batch, would need room for a second version of each row
        // (fillfactor 50 or less) to keep all its updates there; but SEFIP's year walks every
        // page of the events table, and with 1.7 to 2 times the pages it took 2.7 to 3.9 times
        // its SQLite time instead of 1.1 to 1.7: more than the updates gained. Nor does a step
        // down pay: at 85 a sixth of the calculation's updates stay on their page, at 75 a
        // third would; but a year of 10,000 employees then holds more pages than the
        // server's default work memory (4 MB) keeps one by one in the bitmap that SEFIP's read
        // goes through, so the read rechecks every row of most pages and takes 1.6 to 1.9 times
        // as long.
        return QStringLiteral("CREATE TABLE %1 (%2, rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY) WITH (fillfactor = 85);"
                              "CREATE TRIGGER pm_notify AFTER INSERT OR UPDATE OR DELETE ON %1 "
                              "FOR EACH STATEMENT EXECUTE FUNCTION paymora.pm_notify()")
            .arg(t, columns.join(u','));
    }
    QString nulls(bool up) override { return up ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"); }
    QStringList storageCheck() override
    {
        QStringList out;
        Result r(PQexec(check(), "SELECT count(*) FROM pg_namespace WHERE nspname = current_schema()"));
        if (!r.ok() || QByteArray(PQgetvalue(r.r, 0, 0)) != "1")
            out << QStringLiteral("Banco de dados: o esquema %1 não existe no servidor %2").arg(schema, host);
        return out;
    }
    QStringList storedColumns(const QString& table) override
    {
        QStringList out;
        auto st = prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema()"
                                         " AND table_name = ? AND column_name <> 'rowid'"));
        st->bind(1, table.toLower());
        while (st->step()) out << st->column(0).toString();
        return out;
    }
    bool indexExists(const QString& name) override
    {
        auto st = prepare(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"));
        st->bind(1, name.toLower());
        return st->step();
    }
    std::unique_ptr<UserSql> userSql(const QString& shown, bool restricted, int ms, bool forWrite) override;

    // -------- the connection

    // The connection, ready for a statement: what was sent without waiting is collected, and
    // rows that bulk appends hold go first (all of them: the statement's text is not known).
    PGconn* check() { return readyFor(nullptr, false); }
    // The same for a statement of the given (translated) text: held rows go first only where
    // it needs them (see controlsTransaction and PgBulk::needs).
    PGconn* checkFor(const QByteArray& sql) { return readyFor(&sql, false); }
    // The same for a statement that pipelined() sends: what was sent without waiting stays
    // unread, to be read with its results in the same round trip.
    PGconn* joinFor(const QByteArray& sql) { return readyFor(&sql, true); }
    PGconn* readyFor(const QByteArray* sql, bool join)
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
    // Sends the commands in pipeline mode after what was sent without waiting, up to one sync,
    // and reads first the outcome of those, then the commands' results into `out` (n of
    // them). A failure among the earlier ones leaves the commands' results aborted (fail()
    // names the failure). false when the connection failed.
    bool pipelined(const std::function<bool(PGconn*)>& send, Result* out, int n)
    {
        PGconn* c = conn;
        if (!piped && !enterPipeline()) return false;
        piped = true;
        const bool sent = send(c) && PQpipelineSync(c);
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
            // The server skipped the commands after the group's failure: they go again.
            replayGroup();
            return pipelined(send, out, n);
        }
        return ok;
    }
    // A prepared statement run at once, after what was sent without waiting.
    // binary: the rows in binary form (the values read them by each column's format).
    Result execPrepared(PGconn* c, const char* name, const std::vector<const char*>& v, bool binary = false)
    {
        const int format = binary ? 1 : 0;
        if (!piped) return Result(PQexecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, format));
        Result r;
        if (!pipelined([&](PGconn* pc) { return PQsendQueryPrepared(pc, name, int(v.size()), v.data(), nullptr, nullptr, format); }, &r, 1))
            lost();
        return r;
    }
    // A prepared write under a savepoint of its own, the three sent at once: on its failure the
    // savepoint undoes it alone and the failed result is returned.
    Result runGuarded(const QByteArray& stmt, const std::vector<const char*>& v)
    {
        PGconn* c = conn;
        Result out[3];
        const bool ok = pipelined([&](PGconn* pc) {
            return PQsendQueryParams(pc, "SAVEPOINT pm_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0)
                   && PQsendQueryPrepared(pc, stmt.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)
                   && PQsendQueryParams(pc, "RELEASE SAVEPOINT pm_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
        }, out, 3);
        if (!ok) lost();
        if (!out[0].ok()) return std::move(out[0]);
        if (!out[1].ok()) {
            if (PQstatus(c) == CONNECTION_OK) PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT pm_stmt; RELEASE SAVEPOINT pm_stmt"));
            return std::move(out[1]);
        }
        if (!out[2].ok()) return std::move(out[2]);
        return std::move(out[1]);
    }
    // Every statement that names a table sees the rows that bulk appends hold back for it; a
    // rollback drops them. `sql` null: a statement of unknown text, which sees them all.
    void sendHeld(const QByteArray* sql = nullptr) noexcept;
    void touchBulks(const QByteArray* sql) noexcept;  // only marks what statements need the rows
    void dropHeld() noexcept;

    // -------- statements sent without waiting

    // A statement queued in pipeline mode, its outcome not read yet.
    struct Later {
        QString what;                 // what its failure names: it dooms the batch
        QString noRows;               // a write that changed fewer rows dooms the batch with this
        int rows = 1;                 // the rows it is to change
        std::vector<qint64> unlockKeys = {};   // unlocks (failures doom nothing): their keys and kind
        bool unlockShared = false;
        bool key = false;             // no row written: a key found taken
        PgBulk* group = nullptr;      // a bulk append's group: its savepoint, insert and release
        bool discard = false;         // its results are dropped
    };
    static constexpr size_t kMostLater = 256;   // collected at once beyond this
    // Pipeline mode for them. libpq keeps the single-row mode of a user's statement run before
    // for the first command of the next pipeline: a command whose results are dropped takes it.
    bool singleRowLeft = false;
    bool enterPipeline()
    {
        if (!PQenterPipelineMode(conn)) return false;
        if (std::exchange(singleRowLeft, false)) {
            if (!PQsendQueryParams(conn, "", 0, nullptr, nullptr, nullptr, nullptr, 0)) return false;
            later.push_back({.what = QString(), .noRows = QString(), .discard = true});
        }
        return true;
    }
    std::deque<Later> later;
    bool piped = false;               // the connection is in pipeline mode for them
    // Unlocks that failed in a transaction the server had ended: sent again once it is over.
    std::vector<std::pair<qint64, bool>> staleUnlocks;
    // A bulk group that failed in the pipeline, replayed one row at a time once the pipeline is
    // over; what the server skipped after it (statements of the batch, not the caller's own,
    // which go again) dooms the batch.
    PgBulk* groupFailed = nullptr;
    QString groupFailure;             // the failure, in case the replay finds none
    bool skippedAfterGroup = false;
    bool rollingBack = false;
    void replayGroup() noexcept;

    // The connection ready for one more statement sent without waiting; held rows that the
    // statement (of text `sql`) needs go first. Such statements stay in libpq's buffer until
    // the connection's next round trip sends them with its own (or kMostLater are waiting).
    PGconn* pipeline(const QByteArray& sql)
    {
        PGconn* c = joinFor(sql);
        if (!piped) {
            if (!enterPipeline()) lost();
            piped = true;
        }
        return c;
    }
    // After the statement was sent by pipeline(): the note of what it was.
    void sentLater(Later l)
    {
        if (l.unlockKeys.empty() && !sendSome()) lost();
        later.push_back(std::move(l));
        if (later.size() >= kMostLater) collect();
    }
    // Writes sent without waiting go to the server a few at a time, which stores them while
    // the program goes on: each send costs a system call here and a wake-up there.
    static constexpr int kSendEvery = 8;
    int unsent = 0;                   // writes in libpq's buffer since the last send
    bool sendSome() noexcept
    {
        if (++unsent < kSendEvery) return true;
        unsent = 0;
        return PQflush(conn) >= 0;
    }
    // -------- queued writes that go together

    // Writes of one row by its rowid whose outcome the caller need not wait for: updates of a
    // row's fields (as Table's edits write them) and inserts of a row whose rowid was drawn
    // ahead. They wait here, unsent, until anything else is to go to the server (readyFor and
    // collect send them first), so every later statement finds them done; meanwhile the writes
    // of one shape (a table's insert, or an update of its same fields) go as one statement
    // over arrays of their values. A write joins the last statement of its shape, not past a
    // write of the same row: a row's writes keep their order, and one statement writes a row
    // once. Writes of other rows meet only by a unique key, which none of these changes (an
    // edit of a key field waits for its outcome: see Table::post). Unlocks that follow one
    // another go as one statement each kind, after the writes.
    struct Shape {
        bool usable = false;
        QByteArray name;              // the statement over arrays, prepared
        QByteArray table;             // the table, as the statements name it
        std::vector<int> params;      // per array: the single statement's parameter
        size_t rowidAt = 0;           // the array of the rowids
    };
    std::map<QByteArray, Shape> shapes;   // by the single statement's text
    // Shapes of definitions that changed, kept while queued writes may point at them.
    std::vector<std::map<QByteArray, Shape>> retiredShapes;
    struct Run {
        const Shape* shape = nullptr;
        QByteArray single;            // the single statement, prepared: a run of one goes as it
        std::vector<QByteArray> first;
        std::vector<bool> firstNull;
        QString what, noRows;
        bool key = false;             // no row written is a key found taken
        std::vector<QByteArray> arrays;   // array texts, each still open
        int rows = 0;
    };
    std::vector<Run> queued;          // in the order they go
    std::map<QByteArray, size_t> queuedRows;   // by table and rowid: the last run that writes the row
    size_t queuedCount = 0;
    std::vector<qint64> unlocksQueued[2];   // exclusive, shared

    const Shape* shapeOf(PgStmt& st);
    const Shape* insertShapeOf(PgStmt& insert);
    Result describeParams(PgStmt& st);
    const Shape* prepareShape(Shape& s, const QByteArray& sql, PgStmt& st);
    bool queueUpdate(PgStmt& st, const QString& noRows);
    void queueWrite(PgStmt& st, const Shape& s, const QString& what, const QString& noRows, bool key);
    void queueUnlock(qint64 key, bool shared)
    {
        std::vector<qint64>& keys = unlocksQueued[shared ? 1 : 0];
        keys.push_back(key);
        if (keys.size() >= kMostLater) sendQueued();
        if (later.size() >= kMostLater) collect();
    }
    // Sends what waits here into the pipeline, after what was sent without waiting.
    void sendQueued() noexcept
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
                ok = PQsendQueryPrepared(conn, run.single.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
            } else {
                for (QByteArray& a : run.arrays) v.push_back((a += '}').constData());
                ok = PQsendQueryPrepared(conn, run.shape->name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
            }
            later.push_back({.what = run.what, .noRows = run.noRows, .rows = run.rows, .key = run.key});
        }
        for (int shared = 0; shared < 2 && ok; ++shared) {
            std::vector<qint64>& keys = unlocksQueued[shared];
            if (keys.empty()) continue;
            const QByteArray k = keys.size() == 1 ? numberText(keys[0]) : numberArray(keys);
            const char* v[] = {k.constData()};
            ok = PQsendQueryPrepared(conn, kLockNames[(keys.size() == 1 ? 2 : 4) + shared], 1, v, nullptr, nullptr, 0);
            later.push_back({.what = QStringLiteral("bloqueio"), .noRows = QString(), .rows = 1, .unlockKeys = std::move(keys), .unlockShared = shared == 1});
            keys.clear();
        }
        dropQueuedWrites();
        if (!ok || !sendSome()) connectionGone();
    }
    void dropQueuedWrites() noexcept
    {
        queued.clear();
        queuedRows.clear();
        queuedCount = 0;
        for (const auto& old : retiredShapes)
            for (const auto& [text, sh] : old)
                if (sh.usable) unused.push_back(sh.name);
        retiredShapes.clear();
    }
    void dropQueued() noexcept
    {
        dropQueuedWrites();
        unlocksQueued[0].clear();
        unlocksQueued[1].clear();
    }

    // Sends what was sent without waiting, reads its outcome and leaves pipeline mode.
    void collect() noexcept
    {
        sendQueued();
        if (!piped) return;
        if (!PQpipelineSync(conn)) {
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
    void connectionGone() noexcept
    {
        dead = true;
        later.clear();
        groupFailed = nullptr;
        dropQueued();
        piped = false;
        doom(QStringLiteral("Conexão com o servidor perdida: %1").arg(host));
    }
    // The outcome of each statement sent without waiting, in order; false when the connection
    // failed. After a failure the server skips the rest up to the sync (they come aborted): a
    // write skipped so belongs to a batch doomed already; an unlock skipped goes again later.
    bool readLater() noexcept
    {
        PGconn* c = conn;
        while (!later.empty()) {
            const Later l = std::move(later.front());
            later.pop_front();
            if (l.group) {
                if (!readGroup(l)) return false;
                continue;
            }
            Result r(PQgetResult(c));
            if (!r.r || PQstatus(c) != CONNECTION_OK) {
                connectionGone();
                return false;
            }
            while (PGresult* end = PQgetResult(c)) PQclear(end);
            if (l.discard) continue;
            if (!l.unlockKeys.empty()) {
                if (!r.ok())
                    for (qint64 k : l.unlockKeys) staleUnlocks.emplace_back(k, l.unlockShared);
            } else if (PQresultStatus(r.r) == PGRES_PIPELINE_ABORTED) {
                skipped(l.what);
            } else if (!r.ok()) {
                doom(failureText(r, l.what));
            } else if (!l.noRows.isEmpty()) {
                const char* n = PQcmdTuples(r.r);
                if (!n || !*n || QByteArray(n).toInt() < l.rows) doom(l.noRows, l.key);
            }
        }
        return true;
    }
    // A statement the server skipped after an earlier failure; one after a failed bulk group
    // waits for the group's replay to say why.
    void skipped(const QString& what) noexcept
    {
        if (!groupFailed) return doom(what);
        skippedAfterGroup = true;
        if (inBatch) batchBroken = true;
    }
    bool readGroup(const Later& l) noexcept;
    // A failure found late: the batch cannot commit any more.
    void doom(const QString& why, bool key = false) noexcept
    {
        if (!inBatch) return;
        batchBroken = true;
        if (!brokenWhy.isEmpty()) return;
        brokenWhy = why;
        brokenByKey = key;
    }
    void unlockStale() noexcept
    {
        if (piped || !conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) return;
        // Each one even where a holder here took the key again meanwhile: the server counted
        // that take on top of the hold the failed unlock left.
        for (const auto& [key, shared] : std::exchange(staleUnlocks, {})) {
            const QByteArray k = numberText(key);
            const char* v[] = {k.constData()};
            PQclear(PQexecParams(conn, shared ? "SELECT pg_advisory_unlock_shared($1::bigint)" : "SELECT pg_advisory_unlock($1::bigint)",
                                 1, nullptr, v, nullptr, nullptr, 0));
        }
    }
    [[noreturn]] void lost()
    {
        QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
        why = why.section(u'\n', 0, 0);
        dead = true;
        throw DbError(QStringLiteral("Conexão com o servidor perdida: %1: %2").arg(host, why.isEmpty() ? QStringLiteral("sem resposta") : why));
    }
    // Runs a statement text without parameters.
    void run(const QByteArray& sql, const QString& what)
    {
        Result r(PQexec(checkFor(sql), sql.constData()));
        if (!r.ok()) fail(r, what);
    }
    void runText(const char* sql) { run(QByteArray(sql), QString::fromLatin1(sql)); }
    // What a failed statement's error says, in the layer's words.
    QString failureText(const Result& r, const QString& what) const
    {
        const QString state = r.state();
        const QString msg = r.r ? QString::fromUtf8(PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY)) : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (state == u"23505") return QStringLiteral("Violação de chave: %1").arg(what);
        if (state == u"55P03" || state == u"40P01" || state == u"40001")
            return QStringLiteral("Banco de dados ocupado por outro usuário (%1): %2").arg(what, msg);
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
            return QStringLiteral("Conexão com o servidor perdida: %1: %2").arg(host, msg);
        return QStringLiteral("Erro do banco de dados (%1): %2").arg(what, msg);
    }
    [[noreturn]] void fail(const Result& r, const QString& what)
    {
        if (!conn || PQstatus(conn) != CONNECTION_OK) lost();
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
    // readSocket: also what arrived since the last statement.
    void drainNotifies(bool readSocket)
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
    // The table name of a column's table, by the server's identity of the table.
    QString relationName(Oid rel)
    {
        if (auto it = relNames.find(rel); it != relNames.end()) return it->second;
        const QByteArray id = QByteArray::number(rel);
        const char* v[] = {id.constData()};
        Result r(PQexecParams(check(), "SELECT relname FROM pg_catalog.pg_class WHERE oid = $1::oid", 1, nullptr, v, nullptr, nullptr, 0));
        QString name = r.ok() && PQntuples(r.r) == 1 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
        relNames[rel] = name;
        return name;
    }

    PGconn* conn = nullptr;
    QString host;
    QString schema;
    QByteArray schemaUtf8;
    bool dead = false;
    quint64 stmtSeq = 0;
    quint32 version = 0;
    qint64 ddlVersion = 0;
    std::map<Oid, QString> relNames;
    std::vector<PgBulk*> holding;     // bulk appends holding rows not sent yet
    std::vector<PgBulk*> bulks;       // bulk appends whose rows go on their own
    PgBulk* flying = nullptr;         // the bulk append whose group the server is storing
    bool needsHeld(const QByteArray& sql) const;
    bool lockStatements = false;      // the advisory lock calls are prepared
    // Local holders of each advisory lock key and what this session holds on the server.
    struct Key { std::map<const void*, bool> holders; bool serverShared = false; bool serverExclusive = false; };
    std::map<qint64, Key> locks;

    // Prepared once: every Edit and Post takes and releases one.
    // The two let go of each key of an array; the one after them takes each key of one.
    static constexpr const char* kLockNames[] = {"pm_lock", "pm_lock_shared", "pm_unlock", "pm_unlock_shared",
                                                 "pm_unlock_each", "pm_unlock_each_shared", "pm_lock_each"};
    PGconn* lockConnection()
    {
        static const char* const sql[] = {"SELECT pg_try_advisory_lock($1::bigint)", "SELECT pg_try_advisory_lock_shared($1::bigint)",
                                          "SELECT pg_advisory_unlock($1::bigint)", "SELECT pg_advisory_unlock_shared($1::bigint)",
                                          "SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) AS k",
                                          "SELECT count(pg_advisory_unlock_shared(k)) FROM unnest($1::bigint[]) AS k",
                                          "SELECT pg_try_advisory_lock(k) FROM unnest($1::bigint[]) WITH ORDINALITY AS u(k, n) ORDER BY n"};
        // Preparing them cannot join a pipeline.
        PGconn* c = lockStatements ? joinFor(QByteArray("")) : checkFor(QByteArray(""));
        if (!lockStatements) {
            for (int i = 0; i < 7; ++i) {
                Result p(PQprepare(c, kLockNames[i], sql[i], 1, nullptr));
                if (!p.ok()) fail(p, QStringLiteral("bloqueio"));
            }
            lockStatements = true;
        }
        return c;
    }
    bool serverLock(qint64 key, bool exclusive, bool take)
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
    // An exclusive lock that nobody here holds, then the read, in one round trip. false: the
    // backend's plain way is to be taken (someone here has the key).
    bool lockThenRead(const void* holder, qint64 key, PgStmt& st, bool& taken);
    // Exclusive locks on each key that nobody here holds, then the read, in one round trip.
    std::vector<bool> lockEachThenRead(const void* holder, const std::vector<qint64>& keys, PgStmt& st);
    // Brings the session's locks on the key in line with its local holders.
    bool syncLock(qint64 key)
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
    bool lockFor(const void* holder, qint64 key, bool exclusive)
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
    void unlockFor(const void* holder, qint64 key)
    {
        auto it = locks.find(key);
        if (it == locks.end() || !it->second.holders.erase(holder)) return;
        if (dead || !conn || PQstatus(conn) != CONNECTION_OK) { if (it->second.holders.empty()) locks.erase(it); return; }
        try { syncLock(key); } catch (const DbError&) {}
    }
};

class PgLocker : public Locker {
public:
    explicit PgLocker(PgDriver& d) : d(d) {}
    ~PgLocker() override
    {
        for (qint64 k : std::set<qint64>(held)) d.unlockFor(this, k);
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
    PgDriver& d;
    std::set<qint64> held;
};

std::unique_ptr<Locker> PgDriver::locker() { return std::make_unique<PgLocker>(*this); }

// ---------------------------------------------------------------- bulk append

// Rows go in groups, each one COPY under a savepoint. A group is sent without waiting for
// its end, so the server stores it while the next one is gathered; the next use of the
// connection collects it. A group of few rows (the rows of one employee) goes instead as one
// insert of arrays of its values, with its savepoint, in one round trip: a COPY waits for the
// server before its rows can go and again for its end. A group that fails (a key violation)
// is undone to its savepoint and its rows go in one by one, with the insert that skips an
// existing key, up to the row that fails. Sent by another statement, a group of few rows goes
// into the pipeline ahead of it, in the same round trip; when it fails there the server skips
// what follows, which goes again after the replay (see PgDriver::readGroup).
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
        fromArrays = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                         .arg(quoted(QString::fromUtf8(bareName)), lowered.join(u','), arrays.join(u','))
                         .toUtf8();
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
    bool needs(const QByteArray& sql) const { return sql.contains(bareName); }
    bool holds() const { return !held.rows.empty(); }
    // A statement that needs the rows ran (or would have sent them).
    void touch() { touched = true; }
    void add(const std::vector<QVariant>& row, qint64 ordinal) override
    {
        if (held.rows.empty()) d.holding.push_back(this);
        // COPY's text form: tab between values, \N for NULL, backslash escapes.
        QByteArray& data = held.data;
        for (size_t i = 0; i < columns; ++i) {
            if (i) data += '\t';
            const QVariant& v = row[i];
            if (v.isNull() || !v.isValid()) { data += "\\N"; continue; }
            for (char c : paramText(v)) {
                switch (c) {
                case '\\': data += "\\\\"; break;
                case '\t': data += "\\t"; break;
                case '\n': data += "\\n"; break;
                case '\r': data += "\\r"; break;
                default: data += c;
                }
            }
        }
        data += '\n';
        held.rows.push_back(row);
        held.ordinals.push_back(ordinal);
        if (held.rows.size() >= kGroupRows || data.size() >= kGroupBytes) sendGroup(false);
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
    // replay()).
    enum class Outcome { Stored, Skipped, Failed };
    void landed(Outcome o) noexcept
    {
        if (inPipeline.empty()) return;
        Group g = std::move(inPipeline.front());
        inPipeline.pop_front();
        if (o == Outcome::Failed) toReplay = std::move(g);
        else if (o == Outcome::Skipped) skippedRows += qint64(g.rows.size());
    }
    // After the pipeline in which the group failed: undone to its savepoint, then row by row as
    // any failed group; doomed: the server skipped statements of the batch after it.
    void replay(const QString& why, bool doomed) noexcept
    {
        Group g = std::move(toReplay);
        toReplay = {};
        try {
            // Straight to the connection: rows held since then belong after the savepoint.
            Result back(PQexec(d.conn, "ROLLBACK TO SAVEPOINT pm_bulk; RELEASE SAVEPOINT pm_bulk"));
            if (!back.ok()) d.fail(back, label);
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
        QByteArray data;                           // as COPY's text
    };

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
        Result r(PQexec(c, copy.constData()));
        if (PQresultStatus(r.r) != PGRES_COPY_IN) d.fail(r, label);
        if (PQputCopyData(c, g.data.constData(), int(g.data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1) d.lost();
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
        Result done(PQgetResult(c));
        while (PGresult* more = PQgetResult(c)) PQclear(more);
        const Group g = std::move(sent);
        sent = {};
        if (done.ok()) {
            // Nobody waits for it; a failure dooms the batch.
            PGconn* pc = d.pipeline(QByteArray(""));
            if (!PQsendQueryParams(pc, "RELEASE SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0)) d.lost();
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
        for (const std::vector<QVariant>& row : g.rows) {
            for (size_t i = 0; i < columns; ++i) {
                const QVariant& v = row[i];
                const bool null = v.isNull() || !v.isValid();
                addElement(arrays[i], null ? QByteArray() : paramText(v), null);
            }
        }
        for (QByteArray& a : arrays) a += '}';
        return arrays;
    }
    // The group as one insert of arrays under its savepoint, into the pipeline ahead of the
    // statement that sends it; its outcome is read with that statement's.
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
        if (!PQsendQueryParams(c, "SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0) ||
            !PQsendQueryParams(c, fromArrays.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0) ||
            !PQsendQueryParams(c, "RELEASE SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0))
            d.lost();
        inPipeline.push_back(std::move(g));
        d.later.push_back({.what = label, .noRows = QString(), .group = this});
    }
    // The group as one insert of arrays under its savepoint, sent with what waits to be sent.
    void sendArrays(const Group& g)
    {
        const std::vector<QByteArray> arrays = arraysOf(g);
        std::vector<const char*> v;
        for (const QByteArray& a : arrays) v.push_back(a.constData());
        d.joinFor(fromArrays);
        Result out[3];
        if (!d.pipelined([&](PGconn* pc) {
                return PQsendQueryParams(pc, "SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                       PQsendQueryParams(pc, fromArrays.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0) &&
                       PQsendQueryParams(pc, "RELEASE SAVEPOINT pm_bulk", 0, nullptr, nullptr, nullptr, nullptr, 0);
            }, out, 3))
            d.lost();
        if (!out[0].ok()) d.fail(out[0], label);
        if (out[1].ok() && out[2].ok()) return;
        d.runText("ROLLBACK TO SAVEPOINT pm_bulk");
        d.runText("RELEASE SAVEPOINT pm_bulk");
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
    QByteArray copy;                  // the savepoint and the COPY statement
    QByteArray fromArrays;            // the insert of a group's values as one array a column
    std::unique_ptr<DbStmt> one;      // one row, skipping an existing key
    Group held;                       // not sent yet
    Group sent;                       // sent, not collected yet
    QByteArray bareName;              // the table's name as statements spell it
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
    Result out[3];
    for (Result& r : out) {
        r = Result(PQgetResult(c));
        if (!r.r || PQstatus(c) != CONNECTION_OK) {
            connectionGone();
            return false;
        }
        while (PGresult* end = PQgetResult(c)) PQclear(end);
    }
    if (PQresultStatus(out[0].r) == PGRES_PIPELINE_ABORTED || !out[0].ok()) {
        l.group->landed(PgBulk::Outcome::Skipped);
        skipped(l.what);
    } else if (out[1].ok() && out[2].ok()) {
        l.group->landed(PgBulk::Outcome::Stored);
    } else {
        l.group->landed(PgBulk::Outcome::Failed);
        groupFailed = l.group;
        groupFailure = failureText(out[1].ok() ? out[2] : out[1], l.what);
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
    std::copy(from.values.begin(), from.values.end(), to.values.begin());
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
        if (!pipelined([&](PGconn* pc) { return PQsendQueryParams(pc, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0); },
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
    const QString noRows = QStringLiteral("Violação de chave: %1").arg(table);
    if (s) {
        queueWrite(ins, *s, ins.named(), noRows, true);
    } else {
        const std::vector<const char*> v = ins.params();
        PGconn* c = pipeline(ins.t.sql);
        if (!PQsendQueryPrepared(c, ins.ps->name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) lost();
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
    const QByteArray w = leadingWord(sql);
    for (const char* c : {"savepoint", "rollback", "commit", "end", "abort", "begin", "start", "prepare"})
        if (w == c) return true;
    // More than one statement: any of them might.
    const int semi = sql.indexOf(';');
    return semi >= 0 && !sql.mid(semi + 1).trimmed().isEmpty();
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

void PgDriver::keepUntilBatchEnd(qint64 key)
{
    if (!inBatch || batchKeys.count(key)) return;
    locks[key].holders[&batchKeys] = true;
    batchKeys.insert(key);
    syncLock(key);    // held already by the cursor that wrote the row: no round trip
}

void PgDriver::releaseBatchLocks()
{
    // A batch may have written thousands of rows: the locks that nobody else here holds go in
    // one statement, the others one by one.
    std::vector<qint64> alone;
    for (qint64 k : std::set<qint64>(std::move(batchKeys))) {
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
    Result r(PQexecParams(check(), "SELECT count(pg_advisory_unlock(k)) FROM unnest($1::bigint[]) AS k", 1, nullptr, v, nullptr, nullptr, 0));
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
            return PQsendQueryPrepared(pc, kLockNames[6], 1, kv, nullptr, nullptr, 0)
                   && PQsendQueryPrepared(pc, name.constData(), int(v.size()), v.data(), nullptr, nullptr, st.binary() ? 1 : 0);
        }, out, 2))
        lost();
    if (!out[0].ok()) fail(out[0], QStringLiteral("bloqueio"));
    bool any = false;
    for (int r = 0; r < PQntuples(out[0].r) && size_t(r) < asked.size(); ++r) {
        if (PQgetvalue(out[0].r, r, 0)[0] != 't') continue;
        const qint64 key = keys[asked[size_t(r)]];
        Key& k = locks[key];
        k.holders[holder] = true;
        k.serverExclusive = true;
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

bool PgDriver::lockThenRead(const void* holder, qint64 key, PgStmt& st, bool& taken)
{
    PgStmt* f = std::exchange(follower, nullptr);
    if (locks.count(key) || st.user) return false;
    const QByteArray name = st.serverName();
    const QByteArray fname = f ? f->serverName() : QByteArray();
    lockConnection();
    joinFor(st.t.sql);                // held rows the reads need go first
    if (f) joinFor(f->t.sql);
    const QByteArray k = numberText(key);
    const char* kv[] = {k.constData()};
    const std::vector<const char*> v = st.params();
    const std::vector<const char*> fv = f ? f->params() : std::vector<const char*>();
    Result out[3];
    if (!pipelined([&](PGconn* pc) {
            return PQsendQueryPrepared(pc, kLockNames[0], 1, kv, nullptr, nullptr, 0)
                   && PQsendQueryPrepared(pc, name.constData(), int(v.size()), v.data(), nullptr, nullptr, st.binary() ? 1 : 0)
                   && (!f || PQsendQueryPrepared(pc, fname.constData(), int(fv.size()), fv.data(), nullptr, nullptr, f->binary() ? 1 : 0));
        }, out, f ? 3 : 2))
        lost();
    if (!out[0].ok()) fail(out[0], QStringLiteral("bloqueio"));
    taken = PQgetvalue(out[0].r, 0, 0)[0] == 't';
    if (!taken) {
        st.reset();
        return true;
    }
    Key& held = locks[key];
    held.holders[holder] = true;
    held.serverExclusive = true;
    if (!out[1].ok()) {
        unlockFor(holder, key);
        taken = false;
        fail(out[1], st.named());
    }
    st.take(std::move(out[1]));
    // A failed follower runs again when it is stepped, and says why then.
    if (f && out[2].ok()) f->take(std::move(out[2]));
    return true;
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
    Result r(PQexecParams(check(), sql, 2, nullptr, v, nullptr, nullptr, 0));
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

// The server statement stays prepared for the next statement object of its text.
PgStmt::~PgStmt()
{
    if (d.follower == this) d.follower = nullptr;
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

void PgStmt::take(Result r)
{
    res = std::move(r);
    ran = true;
    row = -1;
    m_changes = 0;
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
    for (size_t i = 0; i < sets.size(); ++i) {
        const QByteArray type = typeOf(sets[i].second);
        if (type.isEmpty()) return nullptr;
        const QByteArray col = 'c' + QByteArray::number(i + 1);
        setList += (i ? "," : "") + sets[i].first + " = pm_v." + col;
        arrays += ",$" + QByteArray::number(i + 2) + "::" + type + "[]";
        names += ',' + col;
        s.params.push_back(sets[i].second);
    }
    if (typeOf(rowidParam).isEmpty()) return nullptr;
    s.table = table;
    s.rowidAt = 0;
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
    return prepareShape(s, "INSERT INTO " + s.table + " SELECT * FROM unnest(" + arrays + ") ON CONFLICT DO NOTHING", insert);
}

// The server's description of a single statement's parameters, one for each value; none when
// the server could not say (its shape is asked again next time).
Result PgDriver::describeParams(PgStmt& st)
{
    Result desc(PQdescribePrepared(checkFor(QByteArray("")), st.ps->name.constData()));
    if (desc.ok() && PQnparams(desc.r) == int(st.values.size())) return desc;
    shapes.erase(st.t.sql);
    return Result();
}

// The statement over arrays for the shape of `st`, prepared under a name of its own.
const PgDriver::Shape* PgDriver::prepareShape(Shape& s, const QByteArray& sql, PgStmt& st)
{
    s.name = "pm_rows" + QByteArray::number(++stmtSeq);
    Result p(PQprepare(checkFor(QByteArray("")), s.name.constData(), sql.constData(), 0, nullptr));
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

void PgDriver::queueWrite(PgStmt& st, const Shape& s, const QString& what, const QString& noRows, bool key)
{
    if (queuedCount >= kMostLater) sendQueued();
    if (later.size() >= kMostLater) collect();
    const QByteArray row = s.table + ' ' + st.values[size_t(s.params[s.rowidAt] - 1)];
    const auto last = queuedRows.find(row);
    Run* into = nullptr;
    for (size_t i = queued.size(); i-- > 0;) {
        if (last != queuedRows.end() && i <= last->second) break;
        Run& r = queued[i];
        if (r.shape == &s && r.what == what && r.noRows == noRows && r.key == key) {
            into = &r;
            break;
        }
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
    if (!PQsendQueryPrepared(c, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) d.lost();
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
        if (!res.ok()) {
            Result failed = std::move(res);
            d.fail(failed, named());
        }
        // Once its columns are known, a statement whose columns all read in binary takes its
        // rows so from then on.
        if (!binary() && PQresultStatus(res.r) == PGRES_TUPLES_OK) ps->binary = readsInBinary(res.r);
        const char* n = PQcmdTuples(res.r);
        m_changes = n && *n ? QByteArray(n).toInt() : 0;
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
    if (!ps->described.r) ps->described = Result(PQdescribePrepared(d.checkFor(QByteArray("")), n.constData()));
    return ps->described.r;
}

void PgStmt::mapColumns()
{
    const PGresult* r = layout();
    if (!r) return;
    mapped = true;
    shown.clear();
    for (int i = 0; i < PQnfields(r); ++i)
        if (PQftable(r, i) == InvalidOid || qstrcmp(PQfname(r, i), "rowid") != 0) shown.push_back(i);
}

QVariant PgStmt::column(int i)
{
    if (!res.r || row < 0) return QVariant();
    const int c = at(i);
    if (PQgetisnull(res.r, row, c)) return QVariant();    // also for a column the result has not
    const Oid type = PQftype(res.r, c);
    if (!readsAsText(type)) return resultValue(res.r, row, c, type);
    const char* s = PQgetvalue(res.r, row, c);
    const size_t n = size_t(PQgetlength(res.r, row, c));
    if (size_t(c) >= lastTexts.size()) lastTexts.resize(size_t(c) + 1);
    LastText& last = lastTexts[size_t(c)];
    if (last.bytes.size() != n || std::memcmp(last.bytes.data(), s, n) != 0) {
        last.bytes.assign(s, n);
        last.value = QVariant(QString::fromUtf8(s, qsizetype(n)));
    }
    return last.value;
}

int PgStmt::columnCount()
{
    const PGresult* r = layout();
    if (!r) return 0;
    if (!hideRowid) return PQnfields(r);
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

// ---------------------------------------------------------------- local SQL typed by a user

// Names a restricted text may not use: the server's catalogues and other schemas, the layer's
// catalogue, functions that read files, run programs, reach other servers or change session
// and role settings.
bool forbiddenName(const QString& lower)
{
    static const char* const prefixes[] = {"pg_", "_pm_", "lo_", "dblink", "query_to_xml", "cursor_to_xml", "table_to_xml",
        "schema_to_xml", "database_to_xml", "set_config", "current_setting", "txid_", "paymora", "information_schema",
        "load_extension", "fts3_tokenizer"};
    for (const char* p : prefixes)
        if (lower.startsWith(QLatin1String(p))) return true;
    return false;
}

class PgUserSql : public UserSql {
public:
    PgUserSql(PgDriver& d, const QString& shown, bool restricted, int ms, bool forWrite)
        : UserSql(shown, restricted, ms), d(d)
    {
        // Restricted text and a time limit hold inside a transaction of their own; a text
        // that only reads runs in a read-only one.
        own = (restricted || ms > 0) && !d.inTransaction();
        if (!own) return;
        d.runText(forWrite ? "BEGIN" : "BEGIN READ ONLY");
        if (restricted) d.run(("SET LOCAL search_path = " + quoted(d.schema) + ", pg_catalog").toUtf8(), shown);
        if (ms > 0) d.run(QByteArray("SET LOCAL statement_timeout = ") + QByteArray::number(ms), shown);
    }
    ~PgUserSql() override
    {
        if (own && !done) d.rollback();
    }
    bool next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out) override;
    void finish(bool ok) override
    {
        if (!own || done) return;
        done = true;
        if (ok) d.commit();
        else d.rollback();
    }
    void checkText(const std::vector<Token>& toks);
    void checkPlan(const QByteArray& sql, const std::vector<const char*>& values);
    [[noreturn]] void fail(const Result& r)
    {
        if (r.state() == u"57014" && ms > 0) {
            d.rollback();
            done = true;
            timeUp();
        }
        if (restricted && (r.state() == u"42501" || r.state() == u"25006")) refuse();
        d.fail(r, shown);
    }

    PgDriver& d;
    bool own = false;
    bool done = false;
};

// A user's statement hands out its rows as the server sends them, so a row limit ends an
// endless result: what is left is cancelled.
class PgUserStmt : public PgStmt {
public:
    PgUserStmt(PgUserSql& u, std::shared_ptr<Prepared> p, Translated t, bool ro) : PgStmt(u.d, std::move(p), std::move(t), ro, false), u(u)
    {
        user = true;
        restricted = u.restricted;
    }
    ~PgUserStmt() override { stop(); }
    void reset() override
    {
        stop();
        PgStmt::reset();
    }
    bool step() override
    {
        if (!ran) {
            ran = true;
            const QByteArray& name = serverName();
            std::vector<const char*> v(values.size());
            for (size_t i = 0; i < values.size(); ++i) v[i] = nulls[i] ? nullptr : values[i].constData();
            if (u.restricted && !v.empty()) u.checkPlan(t.sql, v);
            // Inside a batch nobody waits for a savepoint to be set or released: it goes with
            // the next round trip, and its failure dooms the batch.
            if (d.inBatch && !u.restricted && u.ms == 0 && v.empty() &&
                (leadingWord(t.sql) == "savepoint" || leadingWord(t.sql) == "release")) {
                PGconn* c = d.pipeline(t.sql);
                if (!PQsendQueryPrepared(c, name.constData(), 0, nullptr, nullptr, nullptr, 0)) d.lost();
                d.sentLater({u.shown, QString()});
                m_changes = 0;
                return false;
            }
            PGconn* c = d.checkFor(t.sql);
            if (!PQsendQueryPrepared(c, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) d.lost();
            PQsetSingleRowMode(c);
            d.singleRowLeft = true;
            streaming = true;
        }
        if (!streaming) return false;
        res = Result(PQgetResult(d.conn));
        row = 0;
        if (!res.r) { streaming = false; d.lost(); }
        switch (PQresultStatus(res.r)) {
        case PGRES_SINGLE_TUPLE:
            return true;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK: {
            const char* n = PQcmdTuples(res.r);
            m_changes = n && *n ? QByteArray(n).toInt() : 0;
            drain();
            if (ddl) d.definitionsChanged(u.shown);
            return false;
        }
        default: {
            Result failed = std::move(res);
            drain();
            u.fail(failed);
        }
        }
    }
    void drain()
    {
        while (PGresult* r = PQgetResult(d.conn)) PQclear(r);
        streaming = false;
    }
    void stop()
    {
        if (!streaming || !d.conn) return;
        if (PGcancel* cn = PQgetCancel(d.conn)) {
            char err[256];
            PQcancel(cn, err, sizeof err);
            PQfreeCancel(cn);
        }
        drain();
    }
    PgUserSql& u;
    bool streaming = false;
    bool ddl = false;                 // changes a table definition
};

void PgUserSql::checkText(const std::vector<Token>& toks)
{
    const QString first = firstWord(toks);
    static const QSet<QString> allowed = {QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
        QStringLiteral("table"), QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")};
    if (!allowed.contains(first)) refuse();
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (t.kind != Token::Word && t.kind != Token::Quoted) continue;
        const QString w = t.text.toLower();
        if (forbiddenName(w)) refuse();
        // SELECT ... INTO makes a table.
        if (t.kind == Token::Word && w == u"into" && first != u"insert" && first != u"with") refuse();
        // "x.y.z": a name in another database or schema.
        if (k + 4 < toks.size() && toks[k + 1].text == u"." && toks[k + 3].text == u"." &&
            (toks[k + 2].kind == Token::Word || toks[k + 2].kind == Token::Quoted))
            refuse();
    }
}

// Every table the statement reads or writes must be one of the folder's own.
void PgUserSql::checkPlan(const QByteArray& sql, const std::vector<const char*>& values)
{
    const QByteArray explain = "EXPLAIN (VERBOSE, FORMAT JSON) " + sql;
    Result r(PQexecParams(d.checkFor(sql), explain.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (!r.ok()) fail(r);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(PQgetvalue(r.r, 0, 0)));
    std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& v) {
        if (v.isArray()) { for (const QJsonValue& x : v.toArray()) walk(x); return; }
        if (!v.isObject()) return;
        const QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("Relation Name"))) {
            const QString rel = o.value(QLatin1String("Relation Name")).toString();
            if (o.value(QLatin1String("Schema")).toString() != d.schema || rel.startsWith(QLatin1String("_pm_"))) refuse();
        }
        if (o.contains(QLatin1String("Function Name"))) {
            if (forbiddenName(o.value(QLatin1String("Function Name")).toString().toLower())) refuse();
        }
        for (auto it = o.begin(); it != o.end(); ++it) walk(it.value());
    };
    walk(doc.array());
}

bool PgUserSql::next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out)
{
    out.reset();
    if (pos >= text.size()) return false;
    const QString rest = QString::fromUtf8(text.mid(pos));
    const auto toks = tokenize(rest);
    // One statement: up to the first ';' outside texts, names and comments.
    size_t end = 0;
    while (end < toks.size() && !(toks[end].kind == Token::Other && toks[end].text == u";")) ++end;
    const int chars = end < toks.size() ? toks[end].end : int(rest.size());
    std::vector<Token> stmt(toks.begin(), toks.begin() + qsizetype(end));
    pos += int(rest.left(chars).toUtf8().size());
    bool blank = true;
    for (const Token& t : stmt) blank = blank && t.kind == Token::Space;
    if (blank) return true;
    if (restricted) checkText(stmt);
    Translated t = translate(stmt);
    Result failed;
    std::shared_ptr<Prepared> p = d.serverStatement(t.sql, restricted, failed);
    if (!p) fail(failed);
    auto st = std::make_unique<PgUserStmt>(*this, std::move(p), std::move(t), readsOnly(stmt));
    st->hideRowid = st->ro && !namesRowid(stmt);
    st->ddl = PgDriver::changesDefinitions(stmt);
    st->layout();
    // Without parameters the tables it reaches are known now; else when it runs.
    if (restricted && st->paramCount() == 0) checkPlan(st->t.sql, {});
    out = std::move(st);
    return true;
}

std::unique_ptr<UserSql> PgDriver::userSql(const QString& shown, bool restricted, int ms, bool forWrite)
{
    return std::make_unique<PgUserSql>(*this, shown, restricted, ms, forWrite);
}

// ---------------------------------------------------------------- connecting

QString connectionHost(PGconn* c, const QString& conninfo)
{
    const char* h = c ? PQhost(c) : nullptr;
    if (h && *h && *h != '/') return QString::fromUtf8(h);
    for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String("host="))) return part.mid(5);
    return h && *h ? QString::fromUtf8(h) : QStringLiteral("localhost");
}

PgDriver::PgDriver(const QString& conninfo, const QString& winFolder)
{
    // No call waits for ever: the connection, a lost peer and a lock wait each end within
    // the layer's busy timeout.
    const int secs = std::max(2, (busyTimeout() + 999) / 1000);
    const QString full = conninfo + QStringLiteral(" connect_timeout=%1 keepalives=1 keepalives_idle=%1 keepalives_interval=1"
                                                   " keepalives_count=3 tcp_user_timeout=%2 application_name=paymora")
                                        .arg(secs).arg(busyTimeout() + 1000);
    conn = PQconnectdb(full.toUtf8().constData());
    host = connectionHost(conn, conninfo);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed().section(u'\n', 0, 0);
        PQfinish(conn);
        conn = nullptr;
        throw DbError(QStringLiteral("Não foi possível conectar ao servidor %1: %2").arg(host, why));
    }
    PQsetClientEncoding(conn, "UTF8");
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    runText("SET lock_timeout = " + QByteArray::number(std::max(busyTimeout(), 1)));

    // The layer's catalogue and the folder's schema, made once; two workstations starting at
    // once take turns on a transaction lock.
    const QString folder = normalisedFolder(winFolder);
    if (!openSchema(folder)) createSchema(folder, winFolder);
    run("LISTEN " + QByteArray(kChannel), QStringLiteral("catálogo"));
    applyDurability();
}

// The folder's schema when it is made already: nothing is locked on the server for it, so
// that a batch of another workstation does not hold up the connection.
bool PgDriver::openSchema(const QString& folder)
{
    Result has(PQexec(conn, "SELECT to_regclass('paymora.folders') IS NOT NULL"));
    if (!has.ok() || PQgetvalue(has.r, 0, 0)[0] != 't') return false;
    const QByteArray f = folder.toUtf8();
    const char* v[] = {f.constData()};
    Result r(PQexecParams(conn, "SELECT schema, to_regclass(quote_ident(schema) || '._pm_indexes') IS NOT NULL"
                                " FROM paymora.folders WHERE folder = $1", 1, nullptr, v, nullptr, nullptr, 0));
    if (!r.ok() || PQntuples(r.r) != 1 || PQgetvalue(r.r, 0, 1)[0] != 't') return false;
    schema = QString::fromUtf8(PQgetvalue(r.r, 0, 0));
    schemaUtf8 = schema.toUtf8();
    run("SET search_path = " + quoted(schema).toUtf8(), QStringLiteral("catálogo"));
    return true;
}

void PgDriver::createSchema(const QString& folder, const QString& winFolder)
{
    begin();
    try {
        runText("SELECT pg_advisory_xact_lock(7301)");
        run(QByteArray("CREATE SCHEMA IF NOT EXISTS ") + kCatalogueSchema + ";"
            "CREATE TABLE IF NOT EXISTS paymora.folders(folder text PRIMARY KEY, schema text NOT NULL UNIQUE);"
            "CREATE SEQUENCE IF NOT EXISTS paymora.table_ids;"
            "CREATE OR REPLACE FUNCTION paymora.pm_upper(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE"
            " AS $$ SELECT upper($1 COLLATE \"und-x-icu\") $$;"
            "CREATE OR REPLACE FUNCTION paymora.pm_lower(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE"
            " AS $$ SELECT lower($1 COLLATE \"und-x-icu\") $$;"
            "CREATE OR REPLACE FUNCTION paymora.pm_notify() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN PERFORM pg_notify('paymora', TG_TABLE_SCHEMA); RETURN NULL; END $$;",
            QStringLiteral("catálogo"));
        const QByteArray f = folder.toUtf8();
        const char* v1[] = {f.constData()};
        Result r(PQexecParams(conn, "SELECT schema FROM paymora.folders WHERE folder = $1", 1, nullptr, v1, nullptr, nullptr, 0));
        if (!r.ok()) fail(r, QStringLiteral("catálogo"));
        if (PQntuples(r.r) == 1) {
            schema = QString::fromUtf8(PQgetvalue(r.r, 0, 0));
        } else {
            schema = schemaNameFor(winFolder);
            // Two folders never share a schema: a name taken by another folder gets a hash.
            const QByteArray s = schema.toUtf8();
            const char* v2[] = {s.constData()};
            Result taken(PQexecParams(conn, "SELECT 1 FROM paymora.folders WHERE schema = $1", 1, nullptr, v2, nullptr, nullptr, 0));
            if (taken.ok() && PQntuples(taken.r) > 0) {
                const QByteArray h = QCryptographicHash::hash(f, QCryptographicHash::Sha1).toHex().left(12);
                schema = schema.left(50) + u'_' + QString::fromLatin1(h);
            }
            const QByteArray s2 = schema.toUtf8();
            const char* v3[] = {f.constData(), s2.constData()};
            Result ins(PQexecParams(conn, "INSERT INTO paymora.folders VALUES ($1, $2)", 2, nullptr, v3, nullptr, nullptr, 0));
            if (!ins.ok()) fail(ins, QStringLiteral("catálogo"));
        }
        schemaUtf8 = schema.toUtf8();
        const QByteArray q = quoted(schema).toUtf8();
        run("CREATE SCHEMA IF NOT EXISTS " + q + "; SET search_path = " + q + ";"
            "CREATE TABLE IF NOT EXISTS _pm_tables(id bigint PRIMARY KEY DEFAULT nextval('paymora.table_ids'),"
            " name text NOT NULL, pk text, autoinc bigint NOT NULL DEFAULT 0);"
            "CREATE UNIQUE INDEX IF NOT EXISTS _pm_tables_name ON _pm_tables (paymora.pm_lower(name));"
            "CREATE TABLE IF NOT EXISTS _pm_fields(tid bigint NOT NULL, pos integer NOT NULL, name text NOT NULL,"
            " type text NOT NULL, size integer, required integer, label text, format text, PRIMARY KEY(tid, pos));"
            "CREATE TABLE IF NOT EXISTS _pm_indexes(tid bigint NOT NULL, name text NOT NULL, fields text NOT NULL,"
            " uniq integer, descending integer, rowid bigint GENERATED BY DEFAULT AS IDENTITY, PRIMARY KEY(tid, name));",
            QStringLiteral("catálogo"));
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace

std::unique_ptr<Driver> makePgDriver(const QString& conninfo, const QString& winFolder)
{
    return std::make_unique<PgDriver>(conninfo, winFolder);
}

bool pgFolderExists(const QString& conninfo, const QString& winFolder)
{
    const int secs = std::max(2, (busyTimeout() + 999) / 1000);
    PGconn* c = PQconnectdb((conninfo + QStringLiteral(" connect_timeout=%1").arg(secs)).toUtf8().constData());
    bool found = false;
    if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray f = normalisedFolder(winFolder).toUtf8();
        const char* v[] = {f.constData()};
        Result r(PQexecParams(c, "SELECT 1 FROM paymora.folders WHERE folder = $1", 1, nullptr, v, nullptr, nullptr, 0));
        found = r.ok() && PQntuples(r.r) == 1;
    }
    PQfinish(c);
    return found;
}

void dropPgFolder(const QString& conninfo, const QString& winFolder)
{
    const int secs = std::max(2, (busyTimeout() + 999) / 1000);
    PGconn* c = PQconnectdb((conninfo + QStringLiteral(" connect_timeout=%1").arg(secs)).toUtf8().constData());
    QString erro;
    if (PQstatus(c) != CONNECTION_OK) {
        erro = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    } else {
        const QByteArray f = normalisedFolder(winFolder).toUtf8();
        const char* v[] = {f.constData()};
        Result b(PQexec(c, "BEGIN"));
        Result r(PQexecParams(c, "SELECT schema FROM paymora.folders WHERE folder = $1", 1, nullptr, v, nullptr, nullptr, 0));
        bool ok = r.ok();
        if (ok && PQntuples(r.r) == 1) {
            const QByteArray drop = "DROP SCHEMA IF EXISTS " + quoted(QString::fromUtf8(PQgetvalue(r.r, 0, 0))).toUtf8() + " CASCADE";
            Result d(PQexec(c, drop.constData()));
            Result del(PQexecParams(c, "DELETE FROM paymora.folders WHERE folder = $1", 1, nullptr, v, nullptr, nullptr, 0));
            ok = d.ok() && del.ok();
        }
        if (!ok) erro = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        Result fim(PQexec(c, ok ? "COMMIT" : "ROLLBACK"));
    }
    PQfinish(c);
    if (!erro.isEmpty()) throw DbError(QStringLiteral("Não foi possível remover as tabelas da pasta %1: %2").arg(winFolder, erro));
}

} // namespace plat
