#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
}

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
    const QString ini = prefixDir + QStringLiteral("/c/Paymora/Servidor.ini");
    QDir().mkpath(prefixDir + QStringLiteral("/c/Paymora"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write Servidor.ini");
    f.write(QStringLiteral("[Servidor]\r\nConexao=%1\r\nPastas=%2\r\n").arg(m_conninfo, folders().join(u';')).toUtf8());
    g_current = this;
}

Database::~Database()
{
    if (g_current == this) g_current = nullptr;
    try {
        run(QString(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception&) {
        // A server that went away takes its databases along.
    }
}

QByteArray Database::exec(const QString& sql) const { return run(m_conninfo, sql); }

Database* Database::current() { return g_current; }

} // namespace testserver
