#pragma once
// The benchmarks' server variant: the PostgreSQL server that the PG* variables name (over the
// loopback under pg_virtualenv), the prefix's "C:\Paymora\Servidor.ini" that puts chosen
// folders on it, and the server run's time as a multiple of the SQLite run of the same size.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include "umavez.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

inline bool serverNamed()
{
    for (const char* v : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER", "PGSERVICE"})
        if (!qEnvironmentVariableIsEmpty(v)) return true;
    return false;
}

inline QByteArray serverDatabase()
{
    return qEnvironmentVariableIsEmpty("PGDATABASE") ? QByteArray("postgres") : qgetenv("PGDATABASE");
}

// Writes the prefix's "C:\Paymora\Servidor.ini": the folders `pastas` (';' between them) on
// database `dbname` of the named server; the rest of the connection comes from the PG* variables.
inline void writeServerSettings(const QString& prefixDir, const QString& pastas, const QByteArray& dbname = serverDatabase())
{
    QDir().mkpath(prefixDir + QStringLiteral("/c/Paymora"));
    QFile ini(prefixDir + QStringLiteral("/c/Paymora/Servidor.ini"));
    if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("Servidor.ini");
    ini.write("[Servidor]\r\nConexao=dbname=" + dbname + "\r\nPastas=" + pastas.toLatin1() + "\r\n");
}

// A database of its own on the named server for one run, so that a run with fixed folder names
// finds no schema of an earlier run; dropped at the end. Its name is made of numbers only.
class ServerDatabase {
public:
    ServerDatabase()
        : name("paymora_bench_" + QByteArray::number(QCoreApplication::applicationPid()) + '_' + QByteArray::number(++serial()))
    {
        admin("CREATE DATABASE " + name);
    }
    ~ServerDatabase()
    {
        try {
            admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        } catch (const std::exception&) {
        }
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    const QByteArray name;

private:
    static int& serial()
    {
        static int n = 0;
        return n;
    }
    static void admin(const QByteArray& sql)
    {
        PGconn* c = PQconnectdb("");
        PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.constData()) : nullptr;
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string erro = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error(sql.toStdString() + ": " + erro);
    }
};

// Each size on SQLite (second argument 0) and, when a server is named, on the server (1).
inline void sqliteAndServer(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> sizes)
{
    for (std::int64_t n : sizes) {
        b->Args({n, 0});
        if (serverNamed()) b->Args({n, 1});
        if (umaVez()) break;
    }
}

// Remembers a SQLite run's seconds under `counter` and size `n`; on a server run sets
// "<counter>_x_sqlite", its seconds as a multiple of the SQLite run's (when that one ran).
inline void ratioToSqlite(benchmark::State& state, const std::string& counter, std::int64_t n, bool server, double seconds)
{
    static std::map<std::pair<std::string, std::int64_t>, double> sqlite;
    if (!server) {
        sqlite[{counter, n}] = seconds;
        return;
    }
    const auto it = sqlite.find({counter, n});
    if (it != sqlite.end() && it->second > 0) state.counters[counter + "_x_sqlite"] = seconds / it->second;
}

// The server's processor seconds so far: every process of its postmaster (backends, autovacuum,
// the WAL writer) and the children it has reaped, read from /proc. NaN when the server is not
// on this machine. Over a run that writes nothing it is the backend's alone, which runs the
// connection's statements one after another: no pipelining brings the run below it. Over a
// run that writes, autovacuum works beside the backend and the sum can pass the run's time.
inline double serverProcessorSeconds(PGconn* c)
{
    // A backend's pid names a process of this machine only over a socket or the loopback.
    const std::string host = PQhost(c) ? PQhost(c) : "";
    if (!host.empty() && host[0] != '/' && host != "localhost" && host != "127.0.0.1" && host != "::1") return std::nan("");
    struct Stat {
        std::string name;
        long long ppid = -1;
        double own = 0, children = 0;   // utime + stime, cutime + cstime
    };
    const double tick = double(sysconf(_SC_CLK_TCK));
    auto stat = [&](long long pid) {
        Stat r;
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(f, line)) return r;
        const auto open = line.find('('), close = line.rfind(')');   // the name may hold spaces
        if (open == std::string::npos || close == std::string::npos || close < open) return r;
        r.name = line.substr(open + 1, close - open - 1);
        std::istringstream in(line.substr(close + 2));
        std::string field;
        std::vector<std::string> v;
        while (in >> field) v.push_back(field);
        if (v.size() < 15) return r;
        // From the state on: ppid is the 2nd, utime..cstime the 12th to the 15th.
        r.ppid = std::stoll(v[1]);
        r.own = (std::stod(v[11]) + std::stod(v[12])) / tick;
        r.children = (std::stod(v[13]) + std::stod(v[14])) / tick;
        return r;
    };
    PGresult* q = PQexec(c, "SELECT pg_backend_pid()");
    const long long backend = PQresultStatus(q) == PGRES_TUPLES_OK ? std::stoll(PQgetvalue(q, 0, 0)) : -1;
    PQclear(q);
    const Stat b = backend > 0 ? stat(backend) : Stat();
    const long long postmaster = b.name == "postgres" ? b.ppid : -1;
    if (postmaster <= 0) return std::nan("");
    double total = stat(postmaster).children;
    if (DIR* d = opendir("/proc")) {
        while (const dirent* e = readdir(d)) {
            char* end = nullptr;
            const long long pid = std::strtoll(e->d_name, &end, 10);
            if (pid <= 0 || *end) continue;
            if (const Stat s = stat(pid); s.ppid == postmaster) total += s.own;
        }
        closedir(d);
    }
    return total;
}

} // namespace bench
