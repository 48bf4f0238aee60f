#pragma once
// The server backend in tests. With PAYMORA_TEST_BACKEND=server every test prefix gets a
// database of its own on the server that the PG* variables name (created and dropped with
// the prefix), and its "C:\Paymora\Servidor.ini" puts the test folders on it; the work
// tables of "TmpDb" stay local. Without any PG* variable the server tests are skipped.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testserver {
bool wanted();                     // the server backend was asked for
bool available();                  // some PG* variable names a server
// The folders whose tables go on the server in a test prefix.
QStringList folders();
// The SQL console's role that every test database lets in and its Servidor.ini names.
QString consoleRole();

class Database {
public:
    explicit Database(const QString& prefixDir);
    ~Database();
    Database(const Database&) = delete;
    QString conninfo() const { return m_conninfo; }
    // Runs SQL on the test database from a connection of its own; returns the first value.
    QByteArray exec(const QString& sql) const;
    // The advisory locks every session holds on the test database now.
    int advisoryLocks() const;
    static Database* current();    // the one of the running test, if any
private:
    QString m_name;
    QString m_conninfo;
};
}
