// Connecting the PostgreSQL driver to a folder's schema; making and removing it.
#include "data/server/dbpg_p.h"

#include "platform/sysinfo.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace plat::pg {

QString connectionHost(PGconn* c, const QString& conninfo)
{
    const char* h = c ? PQhost(c) : nullptr;
    if (h && *h && *h != '/') return QString::fromUtf8(h);
    for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String("host="))) return part.mid(5);
    return h && *h ? QString::fromUtf8(h) : QStringLiteral("localhost");
}

namespace {
QString g_payrollUser;

// What the server shows as the connection's program (pg_stat_activity, and the lock box of
// another workstation): the program, the account, this workstation's host name and the
// payroll user logged in.
QByteArray applicationName()
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("paymora");
    QString user = currentUserName();
    QString name = program + u' ' + (user.isEmpty() ? QString() : user + u'@') + QSysInfo::machineHostName();
    if (!g_payrollUser.isEmpty()) name += QStringLiteral(" (") + g_payrollUser + u')';
    QByteArray b = name.toUtf8();
    // The server keeps 63 bytes: cut at a whole character.
    while (b.size() > 63) {
        name.chop(1);
        b = name.toUtf8();
    }
    return b;
}
} // namespace

namespace {
int g_refusedForTests = 0;
}

static PGconn* connectWith(const QString& conninfo, std::vector<std::pair<QByteArray, QByteArray>> options, QString& error)
{
    if (g_refusedForTests > 0) {
        --g_refusedForTests;
        error = QStringLiteral("FATAL:  sorry, too many clients already");
        return nullptr;
    }
    const PgParams p = pgParams(conninfo, options);
    if (!p.error.isEmpty()) {
        error = p.error;
        return nullptr;
    }
    PGconn* c = PQconnectdbParams(p.keyPtrs.data(), p.valuePtrs.data(), 0);
    if (PQstatus(c) == CONNECTION_OK) return c;
    // libpq's whole message: each attempt (a host tried in turn, with or without SSL) says why.
    QStringList lines;
    for (const QString& l : QString::fromUtf8(PQerrorMessage(c)).split(u'\n', Qt::SkipEmptyParts)) lines << l.trimmed();
    error = lines.join(u' ');
    // A password file that others may read is passed over with a warning on standard error
    // only; the clerk sees just "no password supplied" otherwise.
    if (error.contains(QLatin1String("no password supplied"))) {
        QString passfile;
        if (PQconninfoOption* o = PQconninfo(c)) {
            for (PQconninfoOption* i = o; i->keyword; ++i)
                if (qstrcmp(i->keyword, "passfile") == 0 && i->val) passfile = QString::fromUtf8(i->val);
            PQconninfoFree(o);
        }
        if (const QString why = ignoredPasswordFile(passfile); !why.isEmpty()) error += QStringLiteral(" (") + why + u')';
    }
    PQfinish(c);
    return nullptr;
}

// Connects with the layer's options; a failure throws `failure` with the host (%1) and libpq's
// reason (%2).
void PgDriver::connectTo(const QString& conninfo, std::vector<std::pair<QByteArray, QByteArray>> options,
                         const QString& failure)
{
    QString why;
    conn = connectWith(conninfo, std::move(options), why);
    host = connectionHost(conn, conninfo);
    if (!conn) throw DbError(failure.arg(host, why));
    PQsetClientEncoding(conn, "UTF8");
    // Notices are not shown. The one that matters comes while idle: a server that ends the
    // session (a restart, a crash, its administrator) says so before it closes the socket (a
    // warning, or a fatal error), and a look that reads that word has not read the close yet.
    PQsetNoticeReceiver(
        conn,
        [](void* self, const PGresult* r) {
            const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            if ((severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0)) ||
                (state && qstrncmp(state, "57P", 3) == 0))
                static_cast<PgDriver*>(self)->ended = true;
        },
        this);
}

void PgDriver::renamed()
{
    // Between a batch's round trips nothing else is sent.
    if (dead || inBatch || piped || flying || !later.empty() || !conn || PQstatus(conn) != CONNECTION_OK ||
        PQtransactionStatus(conn) != PQTRANS_IDLE)
        return;
    const QByteArray name = applicationName();
    char* lit = PQescapeLiteral(conn, name.constData(), size_t(name.size()));
    if (!lit) return;
    // A name the server did not take changes nothing else.
    PQclear(PQexec(conn, ("SET application_name = " + QByteArray(lit)).constData()));
    PQfreemem(lit);
}

PgDriver::PgDriver(const QString& conninfo, const QString& winFolder)
{
    // No call waits for ever: the connection, a lost peer and a lock wait each end within
    // the layer's busy timeout.
    const QByteArray secs = QByteArray::number(std::max(2, (busyTimeout() + 999) / 1000));
    connectTo(conninfo,
              {{"connect_timeout", secs}, {"keepalives", "1"}, {"keepalives_idle", secs}, {"keepalives_interval", "1"},
               {"keepalives_count", "3"}, {"tcp_user_timeout", QByteArray::number(busyTimeout() + 1000)},
               {"application_name", applicationName()}},
              QStringLiteral("Não foi possível conectar ao servidor %1: %2"));
    runText("SET lock_timeout = " + QByteArray::number(std::max(busyTimeout(), 1)));
    conninfoGiven = conninfo;

    // The layer's catalogue and the folder's schema, made once; two workstations starting at
    // once take turns on a transaction lock.
    const QString folder = normalisedFolder(winFolder);
    if (!openSchema(folder)) createSchema(folder, winFolder);
    run("LISTEN " + QByteArray(kChannel), QStringLiteral("catálogo"));
    applyDurability();
}

namespace {
// What the console's role of a company folder must not hold, as a text of reasons ("" when
// none): a right to make anything, to reach another schema than its folder's own (the case
// functions' schema apart), to run the functions that make lasting objects, reach other
// sessions or change a setting inside a statement, temporary files without a limit, or
// settings of its own beyond the limits its maker gives it (a work memory of gigabytes).
const char* const kConsoleRoleExcess =
    "SELECT concat_ws('; ',"
    " CASE WHEN r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls"
    "  THEN 'tem atributos de administrador' END,"
    " CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m WHERE m.member = r.oid) THEN 'pertence a outro papel' END,"
    " CASE WHEN pg_catalog.has_database_privilege(current_database(), 'CREATE')"
    "  OR pg_catalog.has_database_privilege(current_database(), 'TEMP') THEN 'cria objetos na base (CREATE ou TEMP)' END,"
    " (SELECT 'cria objetos no esquema ' || pg_catalog.string_agg(n.nspname, ', ') FROM pg_catalog.pg_namespace n"
    "  WHERE pg_catalog.has_schema_privilege(n.oid, 'CREATE')),"
    " (SELECT 'lê o esquema ' || pg_catalog.string_agg(n.nspname, ', ') FROM pg_catalog.pg_namespace n"
    "  WHERE pg_catalog.has_schema_privilege(n.oid, 'USAGE') AND n.nspname <> $1"
    "  AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'public', 'paymora') AND n.nspname !~ '^pg_(toast|temp_)'),"
    " (SELECT 'executa ' || pg_catalog.string_agg(DISTINCT p.proname, ', ') FROM pg_catalog.pg_proc p"
    "  WHERE p.pronamespace = 'pg_catalog'::pg_catalog.regnamespace"
    "  AND (p.proname IN ('lo_creat', 'lo_create', 'lo_from_bytea', 'lo_import', 'lo_put', 'lo_truncate', 'lo_truncate64',"
    "   'lo_unlink', 'lowrite', 'pg_notify', 'pg_cancel_backend', 'pg_terminate_backend', 'set_config')"
    "   OR p.proname LIKE 'pg\\_advisory\\_%' OR p.proname LIKE 'pg\\_try\\_advisory\\_%')"
    "  AND pg_catalog.has_function_privilege(p.oid, 'EXECUTE')),"
    " CASE WHEN pg_catalog.current_setting('temp_file_limit') = '-1' THEN 'não tem temp_file_limit' END,"
    " (SELECT 'tem configurações próprias (' || pg_catalog.string_agg(c, ', ') || ')'"
    "  FROM pg_catalog.pg_db_role_setting s, pg_catalog.unnest(s.setconfig) c WHERE s.setrole = r.oid"
    "  AND pg_catalog.split_part(c, '=', 1) NOT IN ('temp_file_limit', 'statement_timeout', 'lock_timeout',"
    "   'idle_in_transaction_session_timeout')))"
    " FROM pg_catalog.pg_roles r WHERE r.rolname = current_user";
} // namespace

PgDriver::PgDriver(const QString& conninfo, const QString& role, const QString& folderSchema, ForConsole)
{
    connectTo(conninfo,
              {{"user", role.toUtf8()}, {"connect_timeout", QByteArray::number(std::max(2, (busyTimeout() + 999) / 1000))},
               {"application_name", "paymora-console"}},
              QStringLiteral("Não foi possível conectar ao servidor %1 com o papel do console SQL (") + role +
                  QStringLiteral("): %2. Veja a seção \"The SQL console's role\" do README."));
    // Strings are read as the text checks read them. The work memory of each sort and hash is
    // the server's default whatever the role or the database say (set_config is out of the
    // role's reach, so no query text changes it).
    Result set(PQexec(conn, ("SET standard_conforming_strings = on; SET work_mem = '4MB'; SET hash_mem_multiplier = 1;"
                             " SET lock_timeout = " + QByteArray::number(std::max(busyTimeout(), 1))).constData()));
    const QByteArray s = folderSchema.toUtf8();
    const char* v[] = {s.constData()};
    Result r(PQexecParams(conn, kConsoleRoleExcess, 1, nullptr, v, nullptr, nullptr, 0));
    const QString excess = r.ok() && PQntuples(r.r) == 1 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QStringLiteral("?");
    if (!set.ok() || !r.ok() || !excess.isEmpty()) {
        const QString why = r.ok() ? excess : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        conn = nullptr;
        throw DbError(QStringLiteral("O papel do console SQL (%1) pode mais do que ler e alterar as linhas da sua pasta: %2. "
                                     "Veja a seção \"The SQL console's role\" do README.").arg(role, why));
    }
    schema = folderSchema;
    schemaUtf8 = schema.toUtf8();
}

QString PgDriver::grantConsole(const QString& baseRole)
{
    if (!consoleGranted.isEmpty()) return consoleGranted;
    const auto refused = [&](const Result& g) {
        if (!conn || PQstatus(conn) != CONNECTION_OK) lost();
        return DbError(QStringLiteral("Não foi possível preparar o papel do console SQL (%1) para o esquema %2: %3. "
                                      "Veja a seção \"The SQL console's role\" do README.")
                           .arg(baseRole, schema, QString::fromUtf8(PQresultErrorField(g.r, PG_DIAG_MESSAGE_PRIMARY))));
    };
    // The folder's own role, made by the administrator's function; two workstations take turns.
    const QByteArray name = schema.toUtf8();
    char* lit = PQescapeLiteral(check(), name.constData(), size_t(name.size()));
    if (!lit) lost();
    const QByteArray papel = "SELECT pg_advisory_xact_lock(7302); SELECT paymora_console.papel(" + QByteArray(lit) + ")";
    PQfreemem(lit);
    Result made(PQexec(check(), papel.constData()));
    if (!made.ok() || PQntuples(made.r) != 1) throw refused(made);
    const QString role = QString::fromUtf8(PQgetvalue(made.r, 0, 0));
    if (!role.startsWith(baseRole + u'_'))
        throw DbError(QStringLiteral("O papel do console SQL da pasta (%1) não é um papel de %2 (UsuarioConsole). "
                                     "Veja a seção \"The SQL console's role\" do README.").arg(role, baseRole));
    const QByteArray r = quoted(role).toUtf8(), s = quoted(schema).toUtf8();
    // The trigger that tells the workstations of a change runs as the office role: the
    // console's role may not notify anyone itself.
    const QByteArray sql = "SELECT pg_advisory_xact_lock(7302);"
                           "ALTER FUNCTION " + QByteArray(kCatalogueSchema) + ".pm_notify() SECURITY DEFINER SET search_path = pg_catalog;"
                           "GRANT USAGE ON SCHEMA " + QByteArray(kCatalogueSchema) + " TO " + r + ";"
                           "GRANT USAGE ON SCHEMA " + s + " TO " + r + ";"
                           "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + s + " TO " + r + ";"
                           "REVOKE ALL ON " + s + "._pm_tables, " + s + "._pm_fields, " + s + "._pm_indexes FROM " + r + ";"
                           "ALTER DEFAULT PRIVILEGES IN SCHEMA " + s + " GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO " + r;
    Result g(PQexec(check(), sql.constData()));
    if (!g.ok()) throw refused(g);
    consoleGranted = role;
    return role;
}

namespace {
// Whether the layer's catalogue is made on the server: a query of it before then would fail,
// and the server would log the failure for every connection that asked.
bool hasCatalogue(PGconn* c)
{
    Result has(PQexec(c, "SELECT to_regclass('paymora.folders') IS NOT NULL"));
    return has.ok() && PQntuples(has.r) == 1 && PQgetvalue(has.r, 0, 0)[0] == 't';
}
} // namespace

// The folder's schema when it is made already: nothing is locked on the server for it, so
// that a batch of another workstation does not hold up the connection.
bool PgDriver::openSchema(const QString& folder)
{
    if (!hasCatalogue(conn)) return false;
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
            "CREATE OR REPLACE FUNCTION paymora.pm_notify() RETURNS trigger LANGUAGE plpgsql"
            " SECURITY DEFINER SET search_path = pg_catalog AS"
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


} // namespace plat::pg

namespace plat {

using namespace pg;


std::unique_ptr<Driver> makePgDriver(const QString& conninfo, const QString& winFolder)
{
    return std::make_unique<PgDriver>(conninfo, winFolder);
}

static PGconn* connectBriefly(const QString& conninfo, QString& error)
{
    return connectWith(conninfo, {{"connect_timeout", QByteArray::number(std::max(2, (busyTimeout() + 999) / 1000))}}, error);
}

void refuseServerConnectionsForTests(int n) { pg::g_refusedForTests = std::max(n, 0); }

void setPayrollUserName(const QString& user)
{
    // The server keeps printable ASCII of a connection's name: accents go, their letters stay.
    QString ascii;
    for (QChar c : user.simplified().normalized(QString::NormalizationForm_D))
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) ascii += c;
        else if (!c.isMark()) ascii += u'?';
    pg::g_payrollUser = ascii;
}

bool pgFolderExists(const QString& conninfo, const QString& winFolder, bool unreachableThrows)
{
    QString why;
    PGconn* c = connectBriefly(conninfo, why);
    if (!c && unreachableThrows)
        throw DbError(QStringLiteral("Não foi possível conectar ao servidor %1: %2").arg(connectionHost(nullptr, conninfo), why));
    if (!c) return false;
    // A query that failed is no answer either: the catalogue's own absence is asked first.
    const auto noAnswer = [&] {
        why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        const QString host = connectionHost(c, conninfo);
        PQfinish(c);
        throw DbError(QStringLiteral("Não foi possível consultar o servidor %1: %2").arg(host, why));
    };
    bool found = false;
    Result has(PQexec(c, "SELECT to_regclass('paymora.folders') IS NOT NULL"));
    if (!has.ok() && unreachableThrows) noAnswer();
    if (has.ok() && PQntuples(has.r) == 1 && PQgetvalue(has.r, 0, 0)[0] == 't') {
        const QByteArray f = normalisedFolder(winFolder).toUtf8();
        const char* v[] = {f.constData()};
        Result r(PQexecParams(c, "SELECT 1 FROM paymora.folders WHERE folder = $1", 1, nullptr, v, nullptr, nullptr, 0));
        if (!r.ok() && unreachableThrows) noAnswer();
        found = r.ok() && PQntuples(r.r) == 1;
    }
    PQfinish(c);
    return found;
}

void dropPgFolder(const QString& conninfo, const QString& winFolder)
{
    QString erro;
    PGconn* c = connectBriefly(conninfo, erro);
    // Without the catalogue the server holds no folder's tables: nothing to drop.
    if (c && pg::hasCatalogue(c)) {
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
