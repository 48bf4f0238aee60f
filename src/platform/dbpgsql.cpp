// The SQL text of the PostgreSQL driver: the layer's SQL (or a user's) in the server's words.
#include "platform/dbpg_p.h"

namespace plat::pg {

// The offset of the quote that closes the one at i (a doubled quote stays inside).
int closingQuote(const QString& sql, int i)
{
    // A text with no closing quote yields sql.size(), so callers must expect an offset one past
    // the last character. In 'a''b' from offset 0, the pair at 2 and 3 is stepped over and the
    // result is 5.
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
            // A blank stands in for the comment so that the words on either side of it stay apart.
            // The newline is left for the next round, which makes it a Space token of its own.
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.push_back({Token::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == u'\'') {
            const int j = closingQuote(sql, i);
            // A literal keeps its quotes and doubled quotes, because translate copies it
            // unchanged.
            out.push_back({Token::Literal, sql.mid(i, j + 1 - i)});
            i = j + 1;
        } else if (c == u'"') {
            const int j = closingQuote(sql, i);
            // A quoted name is stored bare, with doubled quotes made single; translate quotes it
            // again through quoted().
            out.push_back({Token::Quoted, sql.mid(i + 1, j - i - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""))});
            i = j + 1;
        } else if (c == u'?') {
            // The empty text marks a parameter without a name, which gets a number of its own in
            // translate.
            out.push_back({Token::Param, QString()});
            ++i;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // The cast is taken as one token. Otherwise the second colon of x::text would start a
            // parameter called text.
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
            // The tag includes both dollar signs, and the same text must come again to end the
            // literal. This branch has to come before the word branch, since $ is a word character
            // too; $1 does not match here and becomes a Word.
            const QString tag = close < 0 ? QString() : sql.mid(i, close - i + 1);
            int end = tag.isEmpty() ? -1 : sql.indexOf(tag, close + 1);
            // Without a closing tag the literal runs to the end of the text.
            end = end < 0 ? n : end + int(tag.size());
            out.push_back({Token::Literal, sql.mid(i, end - i)});
            i = end;
        } else if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(sql[j])) ++j;
            out.push_back({Token::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            // One character per token, so the later passes can compare for a single bracket, comma
            // or semicolon.
            out.push_back({Token::Other, QString(c)});
            ++i;
        }
        // The offset just past the token in the source. An unclosed quote leaves i at n + 1, hence
        // the limit.
        out.back().end = std::min(i, n);
    }
    return out;
}

// Doubles the quotes inside, so a"b becomes "a""b".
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
    // One ORDER BY being read, with the bracket depth it began at. The three flags describe its
    // current term and are cleared by endTerm.
    struct Clause { int depth; bool inTerm = false, desc = false, nulls = false; };
    static const QSet<QString> enders = {QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("fetch"),
        QStringLiteral("for"), QStringLiteral("union"), QStringLiteral("intersect"), QStringLiteral("except"),
        QStringLiteral("window"), QStringLiteral("rows"), QStringLiteral("range"), QStringLiteral("groups")};
    std::vector<Token> out;
    // A stack, because a term may hold a subquery or window with an ORDER BY of its own.
    std::vector<Clause> open;
    int depth = 0;
    QString prevWord;
    auto endTerm = [&](Clause& c) {
        // PostgreSQL sorts NULL as larger than every value, the reverse of SQLite, so both
        // directions need the words. "ORDER BY a DESC, b" gets NULLS LAST after DESC and NULLS
        // FIRST after b.
        if (c.inTerm && !c.nulls) out.push_back({Token::Other, c.desc ? QStringLiteral(" NULLS LAST ") : QStringLiteral(" NULLS FIRST ")});
        c.inTerm = c.desc = c.nulls = false;
    };
    for (const Token& t : toks) {
        const QString w = t.kind == Token::Word ? t.text.toLower() : QString();
        // Only tokens at the clause's own depth count, so the comma in coalesce(a, b) does not end
        // a term.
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
        // The depth changes after the test above. A closing bracket is therefore still seen at the
        // inner depth, where it ends a window's ORDER BY but not a term that merely contains a
        // call.
        if (t.kind == Token::Other && t.text == u"(") ++depth;
        if (t.kind == Token::Other && t.text == u")") --depth;
        out.push_back(t);
        // Pushed after BY is written, so the first term starts with the next token. PARTITION BY
        // and GROUP BY fail the test on prevWord.
        if (w == u"by" && prevWord == u"order") open.push_back({depth});
        if (t.kind != Token::Space) prevWord = w;
    }
    // The text may end inside a clause, whose last term still needs its NULLS.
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
        // Only a SELECT and FROM outside brackets bound the list, yet rowid counts at any depth
        // between them: count(rowid) does, a rowid in WHERE does not.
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
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token& tk = toks[k];
        switch (tk.kind) {
        // The continue keeps lastWord across blanks, so NOT and LIKE are still seen as neighbours.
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
            // A name seen before reuses its number, whatever its case. "a = :id OR b = ? OR c =
            // :ID" gives $1, $2, $1 and two entries in params.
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
            } else if (w == u"like") {
                // Folds like the layer's UPPER: "a NOT LIKE b" keeps its NOT after the collation.
                const QString collate = QStringLiteral(" COLLATE \"und-x-icu\" ");
                // COLLATE has to follow the operand, so it goes in before the NOT already written:
                // a NOT LIKE b becomes a COLLATE "und-x-icu" not ilike b.
                if (lastWord == u"not") out.insert(lastWordAt, collate);
                else out += collate;
                out += QStringLiteral("ilike");
            } else {
                out += w;
            }
            lastWordAt = int(out.size()) - int(w.size());
            // The text written for these words differs from w, so the offset worked out above
            // would not be where it began.
            if (w == u"like" || (call && (w == u"upper" || w == u"lower"))) lastWordAt = -1;
            lastWord = w;
            continue;
        }
        case Token::Other: out += tk.text; break;
        }
        // Any other token breaks the link, so NOT or COLLATE counts only when it comes directly
        // before.
        lastWord.clear();
    }
    t.sql = out.toUtf8();
    return t;
}

// Opening brackets are passed over, so "(SELECT 1)" gives select. The result is empty when
// something other than a word comes first.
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
    // Skipping spaces and brackets is enough for translated text, where tabs, newlines and
    // comments have become single spaces.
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
        // SELECT ... INTO creates a table in PostgreSQL, so it is no plain read. A quoted "into"
        // is a name and does not count.
        for (const Token& t : toks)
            if (t.kind == Token::Word && t.text.compare(QLatin1String("into"), Qt::CaseInsensitive) == 0) return false;
        return true;
    }
    // Any other first word counts as a possible write.
    if (w != u"with") return false;
    // A WITH can change rows inside its brackets while ending in a SELECT, so these words are
    // looked for everywhere in the text.
    for (const Token& t : toks) {
        if (t.kind != Token::Word) continue;
        const QString x = t.text.toLower();
        if (x == u"insert" || x == u"update" || x == u"delete" || x == u"into") return false;
    }
    return true;
}


} // namespace plat::pg
