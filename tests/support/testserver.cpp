#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <stdexcept>

namespace testserver {

namespace {
Database* g_current = nullptr;

QByteArray run(const QString& conninfo, const QString& sql)
{
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test server: " + why);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    QByteArray out;
    if (s == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
    const std::string why = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) throw std::runtime_error("test server: " + why);
    return out;
}

// The SQL console's role, made as the README's server set-up makes it: a role that logs in
// nowhere and holds the password of the company folders' console roles, the one the PG*
// variables give (libpq's files otherwise).
void makeConsoleRole()
{
    const QByteArray senha = qgetenv("PGPASSWORD");
    const QString cria = QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                                        "CREATE ROLE %1 NOLOGIN%2; END IF; END $$")
                             .arg(consoleRole(), senha.isEmpty() ? QString() : QStringLiteral(" PASSWORD '%1'").arg(QString::fromUtf8(senha)));
    // Test programs running side by side may make it at once: the loser finds it made.
    for (int tentativa = 0;; ++tentativa) {
        try {
            run(QString(), cria);
            return;
        } catch (const std::runtime_error&) {
            if (tentativa == 3) throw;
        }
    }
}
}

QString consoleRole() { return QStringLiteral("pm_console"); }

bool wanted() { return qgetenv("PAYMORA_TEST_BACKEND") == "server"; }

bool available()
{
    for (const char* v : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER", "PGSERVICE"})
        if (!qEnvironmentVariableIsEmpty(v)) return true;
    return false;
}

QStringList folders()
{
    return {QStringLiteral("c:\\dados\\"), QStringLiteral("E:\\"), QStringLiteral("c:\\arquivos de programas\\tovian\\")};
}

Database::Database(const QString& prefixDir)
{
    static int serial = 0;
    m_name = QStringLiteral("pmtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    run(QString(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    run(QString(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
    // Host, port and user come from the PG* variables, the password from libpq's own files.
    m_conninfo = QStringLiteral("dbname=%1").arg(m_name);
    makeConsoleRole();
    // The administrator's set-up of the console's roles, the office role being the tests' own.
    QFile sql(QStringLiteral(PAYMORA_GOLDEN_DIR "/../../tools/servidor/console.sql"));
    if (!sql.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read tools/servidor/console.sql");
    QString texto = QString::fromUtf8(sql.readAll());
    texto.replace(QRegularExpression(QStringLiteral("\\bfolha_console")), consoleRole());
    texto.replace(QRegularExpression(QStringLiteral("\\bfolha\\b")), QString::fromUtf8(run(QString(), QStringLiteral("SELECT current_user"))));
    run(m_conninfo, texto);
    const QString ini = prefixDir + QStringLiteral("/c/Paymora/Servidor.ini");
    QDir().mkpath(prefixDir + QStringLiteral("/c/Paymora"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write Servidor.ini");
    f.write(QStringLiteral("[Servidor]\r\nConexao=%1\r\nPastas=%2\r\nUsuarioConsole=%3\r\n")
                .arg(m_conninfo, folders().join(u';'), consoleRole()).toUtf8());
    g_current = this;
}

Database::~Database()
{
    if (g_current == this) g_current = nullptr;
    try {
        run(QString(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        // Its company folders' console roles.
        run(QString(), QStringLiteral("DO $$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM pg_roles "
                                      "WHERE shobj_description(oid, 'pg_authid') LIKE 'console SQL: %1.%' "
                                      "LOOP EXECUTE format('DROP ROLE %I', r); END LOOP; END $$").arg(m_name));
    } catch (const std::exception&) {
        // A server that went away takes its databases along.
    }
}

QByteArray Database::exec(const QString& sql) const { return run(m_conninfo, sql); }

int Database::advisoryLocks() const
{
    return exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted"
                               " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"))
        .toInt();
}

Database* Database::current() { return g_current; }

} // namespace testserver
