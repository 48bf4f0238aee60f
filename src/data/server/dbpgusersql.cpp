// SQL typed by a user on a PostgreSQL folder: checked, then run with a row limit.
#include "data/server/dbpg_p.h"

namespace plat::pg {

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
    // A read of a large part of a table (SEFIP's rows of a large office) may go through a
    // bitmap of the pages that hold its rows; in the server's default work memory (4 MB) the
    // bitmap of a large office's year keeps whole pages instead of rows, and every row of
    // those pages is read again. The read gets a transaction of its own with the memory for it.
    void readsMany() override
    {
        if (own || d.inTransaction()) return;
        own = true;
        d.runText("BEGIN READ ONLY");
        d.runText("SET LOCAL work_mem = '64MB'");
    }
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
                if (!pqSendQueryPrepared(c, name.constData(), 0, nullptr, nullptr, nullptr, 0)) d.lost();
                d.sentLater({u.shown, QString()});
                m_changes = 0;
                return false;
            }
            PGconn* c = d.checkFor(t.sql);
            if (!pqSendQueryPrepared(c, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0)) d.lost();
            PQsetSingleRowMode(c);
            d.singleRowLeft = true;
            streaming = true;
            streamed = 0;
        }
        if (!streaming) return false;
        res = Result(PQgetResult(d.conn));
        // Each row comes in a result of its own, with the columns of the first.
        typesOf = streamed++ && !types.empty() ? res.r : nullptr;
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
    qint64 streamed = 0;              // results read of this run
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
        // A name spelt with escapes could be any name.
        if (t.kind == Token::Escaped) refuse();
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
    const QByteArray restBytes = pos ? text.mid(pos) : text;
    const auto known = restricted ? d.userTexts.constEnd() : d.userTexts.constFind(restBytes);
    PgDriver::UserText u;
    if (known != d.userTexts.constEnd()) {
        u = *known;
    } else {
        const QString rest = QString::fromUtf8(restBytes);
        const auto toks = tokenize(rest);
        // One statement: up to the first ';' outside texts, names and comments.
        size_t end = 0;
        while (end < toks.size() && !(toks[end].kind == Token::Other && toks[end].text == u";")) ++end;
        const int chars = end < toks.size() ? toks[end].end : int(rest.size());
        std::vector<Token> stmt(toks.begin(), toks.begin() + qsizetype(end));
        u.bytes = int(rest.left(chars).toUtf8().size());
        u.blank = true;
        for (const Token& t : stmt) u.blank = u.blank && t.kind == Token::Space;
        if (!u.blank) {
            if (restricted) checkText(stmt);
            u.t = translate(stmt);
            u.ro = readsOnly(stmt);
            u.hideRowid = u.ro && !namesRowid(stmt);
            u.ddl = PgDriver::changesDefinitions(stmt);
            if (u.ro && !restricted) u.tables = tablesNamed(stmt);
        }
        if (!restricted) {
            if (d.userTexts.size() >= PgDriver::kMostTexts) d.userTexts.clear();
            d.userTexts.insert(restBytes, u);
        }
    }
    pos += u.bytes;
    if (u.blank) return true;
    // A table that only the program's queries read (a report's) gets its row counts as the
    // open of a table gives them (PgDriver::opening).
    for (const QString& t : u.tables) d.opening(t);
    Result failed;
    std::shared_ptr<Prepared> p = d.serverStatement(u.t.sql, restricted, failed);
    if (!p) fail(failed);
    auto st = std::make_unique<PgUserStmt>(*this, std::move(p), std::move(u.t), u.ro);
    st->hideRowid = u.hideRowid;
    st->ddl = u.ddl;
    st->layout();
    // Without parameters the tables it reaches are known now; else when it runs.
    if (restricted && st->paramCount() == 0) checkPlan(st->t.sql, {});
    out = std::move(st);
    return true;
}

namespace {
// Restricted text on a connection of its own, closed with this object (see PgDriver's
// console constructor).
class PgConsoleSql : public UserSql {
public:
    PgConsoleSql(std::unique_ptr<PgDriver> drv, const QString& shown, int ms, bool forWrite)
        : UserSql(shown, true, ms), own(std::move(drv)), inner(*own, shown, true, ms, forWrite)
    {
    }
    bool next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out) override { return inner.next(text, pos, out); }
    void finish(bool ok) override { inner.finish(ok); }
    std::unique_ptr<PgDriver> own;    // goes after the text's work on it
    PgUserSql inner;
};
}

std::unique_ptr<UserSql> PgDriver::userSql(const QString& shown, bool restricted, int ms, bool forWrite)
{
    if (!restricted) return std::make_unique<PgUserSql>(*this, shown, false, ms, forWrite);
    const QString role = serverSettings().consoleRole;
    if (role.isEmpty())
        throw DbError(QStringLiteral("O console SQL numa pasta do servidor usa um papel próprio no servidor, que não está "
                                     "configurado (UsuarioConsole em C:\\Paymora\\Servidor.ini). "
                                     "Veja a seção \"The SQL console's role\" do README."));
    const QString folderRole = grantConsole(role);
    return std::make_unique<PgConsoleSql>(std::make_unique<PgDriver>(conninfoGiven, folderRole, schema, ForConsole{}), shown, ms, forWrite);
}


} // namespace plat::pg
