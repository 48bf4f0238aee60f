// The SQL text of the PostgreSQL driver: the layer's SQL (or a user's) in the server's words.
#include "data/server/dbpg_p.h"
#include "platform/encoding.h"

namespace plat::pg {

namespace {

// The server's white space (a wider one would split what it reads as one name).
bool sqlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

} // namespace

// The offset of the quote that closes the one at i (a doubled quote stays inside); in an
// escape string E'...' a backslash keeps the character after it.
int closingQuote(const QString& sql, int i, bool backslashes)
{
    const QChar q = sql[i];
    const int n = int(sql.size());
    int j = i + 1;
    while (j < n) {
        if (backslashes && sql[j] == u'\\') { j += 2; continue; }
        if (sql[j] == q) {
            if (j + 1 < n && sql[j + 1] == q) { j += 2; continue; }
            break;
        }
        ++j;
    }
    return std::min(j, n);
}

namespace {

// Where a string that closed at `close` goes on: the server joins the next quoted text to it
// when only blanks and "--" comments holding a line break stand between. -1 when it ends.
int continuedAt(const QString& sql, int close)
{
    const int n = int(sql.size());
    bool lineBreak = false;
    int j = close + 1;
    while (j < n) {
        if (sql[j] == u'\n' || sql[j] == u'\r') {
            lineBreak = true;
            ++j;
        } else if (sqlSpace(sql[j])) {
            ++j;
        } else if (sql[j] == u'-' && j + 1 < n && sql[j + 1] == u'-') {
            while (j < n && sql[j] != u'\n' && sql[j] != u'\r') ++j;
        } else {
            break;
        }
    }
    return lineBreak && j < n && sql[j] == u'\'' ? j : -1;
}

// The end of a string that opens at i: every piece the server joins to it included.
int stringEnd(const QString& sql, int i, bool backslashes)
{
    int close = closingQuote(sql, i, backslashes);
    for (int next; close < sql.size() && (next = continuedAt(sql, close)) >= 0;) close = closingQuote(sql, next, backslashes);
    return std::min(close + 1, int(sql.size()));
}

// Just past the tag of a dollar quote that opens at i ($$ or $tag$, the tag as the server
// reads it: no digit first, no '$' inside); -1 when none opens there.
int dollarTagEnd(const QString& sql, int i)
{
    const auto tagChar = [](QChar c, bool first) {
        return c.isLetter() || c == u'_' || c.unicode() >= 0x80 || (!first && c.isDigit());
    };
    int j = i + 1;
    while (j < sql.size() && tagChar(sql[j], j == i + 1)) ++j;
    return j < sql.size() && sql[j] == u'$' ? j + 1 : -1;
}

} // namespace

// Splits SQL text into tokens as the server reads it; comments (nested ones too) become blanks.
std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    // Characters past ASCII belong to names on the server.
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; };
    while (i < n) {
        const QChar c = sql[i];
        if (sqlSpace(c)) {
            int j = i;
            while (j < n && sqlSpace(sql[j])) ++j;
            out.push_back({Token::Space, sql.mid(i, j - i)});
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = i;
            while (j < n && sql[j] != u'\n' && sql[j] != u'\r') ++j;
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 1, j = i + 2;
            while (j < n && depth > 0) {
                if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') { ++depth; j += 2; }
                else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') { --depth; j += 2; }
                else ++j;
            }
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'\'') {
            const int j = stringEnd(sql, i, false);
            out.push_back({Token::Literal, sql.mid(i, j - i)});
            i = j;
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
        } else if (const int tagEnd = c == u'$' ? dollarTagEnd(sql, i) : -1; tagEnd > 0) {
            // A dollar-quoted text: $tag$ ... $tag$.
            const QString tag = sql.mid(i, tagEnd - i);
            const int close = sql.indexOf(tag, tagEnd);
            const int end = close < 0 ? n : close + int(tag.size());
            out.push_back({Token::Literal, sql.mid(i, end - i)});
            i = end;
        } else if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(sql[j])) ++j;
            const bool one = j == i + 1;
            if (one && (c == u'e' || c == u'E') && j < n && sql[j] == u'\'') {
                // An escape string: a backslash keeps the quote after it inside.
                const int end = stringEnd(sql, j, true);
                out.push_back({Token::Literal, sql.mid(i, end - i)});
                i = end;
            } else if (one && (c == u'u' || c == u'U') && j + 1 < n && sql[j] == u'&' && (sql[j + 1] == u'\'' || sql[j + 1] == u'"')) {
                // U&'...' and U&"...": escapes spell any character, so such a name is read
                // as the server would spell it only there; it stays one token.
                const bool name = sql[j + 1] == u'"';
                const int end = name ? closingQuote(sql, j + 1) + 1 : stringEnd(sql, j + 1, false);
                out.push_back({name ? Token::Escaped : Token::Literal, sql.mid(i, std::min(end, n) - i)});
                i = std::min(end, n);
            } else {
                out.push_back({Token::Word, sql.mid(i, j - i)});
                i = j;
            }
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
        case Token::Literal:
        case Token::Escaped: out += tk.text; break;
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

QStringList tablesNamed(const std::vector<Token>& toks)
{
    QStringList out;
    bool list = false;      // inside a FROM list: a comma brings another table
    bool expect = false;    // the next word is a table
    int depth = 0, listDepth = -1;
    for (const Token& t : toks) {
        if (t.kind == Token::Space) continue;
        if (t.kind == Token::Other && t.text == u"(") {
            ++depth;
            expect = false;
            continue;
        }
        if (t.kind == Token::Other && t.text == u")") {
            if (depth == listDepth) list = false;
            --depth;
            continue;
        }
        if (expect) {
            expect = false;
            if (t.kind == Token::Word) {
                const QString name = t.text.toLower();
                if (!out.contains(name)) out << name;
                continue;
            }
        }
        if (t.kind == Token::Other && t.text == u"," && list && depth == listDepth) {
            expect = true;
            continue;
        }
        if (t.kind != Token::Word) continue;
        const QString w = t.text.toLower();
        if (w == u"from" || w == u"join") {
            expect = true;
            list = w == u"from";
            listDepth = depth;
        } else if (list && depth == listDepth
                   && (w == u"where" || w == u"group" || w == u"order" || w == u"having" || w == u"limit"
                       || w == u"union" || w == u"on" || w == u"offset" || w == u"for")) {
            list = false;
        }
    }
    return out;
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


} // namespace plat::pg
