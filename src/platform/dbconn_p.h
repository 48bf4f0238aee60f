#pragma once
// Inside the data layer only: the SQLite connection of one folder, its statement cache and
// the table catalogue.
#include "platform/db.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QHash>
#include <map>
#include <memory>

namespace plat {

struct TableMeta {
    qint64 id = 0;
    TableDef def;
    QString quoted;                   // "NAME"
    QString selectCols;               // "A","B",...,rowid
    QString insertSql;                // INSERT INTO "NAME" VALUES (?,...): built once, not per post
    std::vector<int> pk;              // field positions
    int autoInc = -1;
    struct Index { std::vector<int> cols; bool descending = false; bool unique = false; };
    std::map<QString, Index> indexes; // by exact name; "" = primary key
    int fieldIndex(const QString& name) const;
};

class LockFile;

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

    // Turns of the writers of every process on this folder: a writer kept waiting by SQLite
    // marks itself on the lock file; a writer about to start lets a marked one go first.
    void beginWrite();
    void endWrite();
    std::unique_ptr<LockFile> turns;
    bool writing = false;             // between beginWrite and endWrite, outside a transaction
    bool waiting = false;             // holds the waiting mark
    QElapsedTimer busySince;

private:
    QHash<QString, sqlite3_stmt*> stmts;
    QHash<QString, std::shared_ptr<const TableMeta>> metaCache;
    int schemaCookie = -1;
    void ensureCatalogue();
};

// One write outside a transaction (a statement that commits by itself, or BEGIN IMMEDIATE).
struct WriteTurn {
    explicit WriteTurn(Database::Conn& c, bool on = true) : c(on ? &c : nullptr) { if (this->c) this->c->beginWrite(); }
    ~WriteTurn() { if (c) c->endWrite(); }
    WriteTurn(const WriteTurn&) = delete;
    Database::Conn* c;
};

// A write transaction, rolled back unless committed; `on` false makes it a no-op (a single
// statement commits by itself). Inside a write batch it is a savepoint: its failure undoes
// its own writes only, and its commit waits for the batch's.
struct WriteTxn {
    explicit WriteTxn(Database::Conn& c, bool on = true) : c(c), on(on), nested(c.inBatch)
    {
        if (!on) return;
        if (nested) {
            c.exec("SAVEPOINT pm_txn");
            return;
        }
        WriteTurn turn(c);
        c.exec("BEGIN IMMEDIATE");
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
    // Another open description (this or another process) holds a lock on the byte.
    bool heldElsewhere(qint64 offset);
private:
    int m_fd = -1;
};
inline qint64 tableLockBase(qint64 tableId) { return tableId << 32; }
// Below every table's range: the mark of writers waiting for their turn.
constexpr qint64 kWaitingWriterByte = 1;

} // namespace plat
