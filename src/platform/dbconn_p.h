#pragma once
// Inside the data layer only: the SQLite connection of one folder, its statement cache and
// the table catalogue.
#include "platform/db.h"

#include <sqlite3.h>
#include <QHash>
#include <map>
#include <memory>

namespace plat {

struct TableMeta {
    qint64 id = 0;
    TableDef def;
    QString quoted;                   // "NAME"
    QString selectCols;               // "A","B",...,rowid
    std::vector<int> pk;              // field positions
    int autoInc = -1;
    struct Index { std::vector<int> cols; bool descending = false; bool unique = false; };
    std::map<QString, Index> indexes; // by exact name; "" = primary key
    int fieldIndex(const QString& name) const;
};

struct Database::Conn {
    explicit Conn(const QString& hostDir);
    ~Conn();
    Conn(const Conn&) = delete;

    sqlite3* db = nullptr;
    QString hostDir;
    QString lockPath;
    quint64 writeGen = 0;             // bumped by every write of this process
    bool inBatch = false;             // a WriteBatch holds the write transaction
    bool batchBroken = false;         // SQLite ended the batch's transaction on an error
    bool unsynced = false;            // a commit was handed to the OS only; flush() syncs it

    sqlite3_stmt* prepare(const QString& sql);      // cached, reset
    void exec(const char* sql);
    [[noreturn]] void fail(int rc, const QString& what);
    quint32 dataVersion();            // changes when another connection commits
    void applyDurability();
    void flush();                     // posted changes synced to disk
    void syncWal();                   // fsync of the WAL file
    void noteFailure();               // after an error: a batch whose transaction SQLite ended stays doomed

    std::shared_ptr<const TableMeta> meta(const QString& name);  // throws when missing
    std::shared_ptr<const TableMeta> findMeta(const QString& name);
    void forgetMeta() { metaCache.clear(); }

    static std::shared_ptr<Conn> forFolder(const QString& winFolder);

private:
    QHash<QString, sqlite3_stmt*> stmts;
    QHash<QString, std::shared_ptr<const TableMeta>> metaCache;
    int schemaCookie = -1;
    void ensureCatalogue();
};

// A write transaction, rolled back unless committed; `on` false makes it a no-op (a single
// statement commits by itself). Inside a write batch it is a savepoint: its failure undoes
// its own writes only, and its commit waits for the batch's.
struct WriteTxn {
    explicit WriteTxn(Database::Conn& c, bool on = true) : c(c), on(on), nested(c.inBatch)
    {
        if (on) c.exec(nested ? "SAVEPOINT pm_txn" : "BEGIN IMMEDIATE");
    }
    ~WriteTxn()
    {
        if (on)
            sqlite3_exec(c.db, nested ? "ROLLBACK TO pm_txn; RELEASE pm_txn" : "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTxn(const WriteTxn&) = delete;
    void commit() { if (on) c.exec(nested ? "RELEASE pm_txn" : "COMMIT"); on = false; }
    Database::Conn& c;
    bool on;
    bool nested;
};

// Binds a storage value (null, integer, double, text) to parameter i (1-based).
void bindValue(sqlite3_stmt* st, int i, const QVariant& v);
QVariant columnValue(sqlite3_stmt* st, int i);
// Steps a statement to completion; throws DbError (KeyViolation on unique keys).
void stepDone(Database::Conn& c, sqlite3_stmt* st, const QString& what);

// Storage form of a value for a field (throws DbError on range / size errors).
QVariant storageValue(const FieldDef& f, const QVariant& v, TextOverflow overflow);
QString quoteIdent(const QString& name);

// Record and table locks: open file description locks on the folder's lock file.
class LockFile {
public:
    explicit LockFile(const QString& path);
    ~LockFile();
    // true when taken; false when another holder conflicts.
    bool lock(qint64 offset, bool exclusive);
    void unlock(qint64 offset);
private:
    int m_fd = -1;
};
inline qint64 tableLockBase(qint64 tableId) { return tableId << 32; }

} // namespace plat
