#pragma once
// Inside the data layer only: what a storage backend gives the layer. The layer is written
// once over this interface; one driver keeps a folder's tables in a SQLite file, another in
// a schema of a PostgreSQL server. Statement texts are the layer's SQL ('?' parameters,
// double-quoted names); a driver translates them for its engine.
#include "data/db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace plat {

// A prepared statement. The first step() after reset() runs it; each step() then hands out
// one row (true) until none is left (false). Errors throw DbError (KeyViolation on a unique
// key).
class DbStmt {
public:
    virtual ~DbStmt() = default;
    virtual void reset() = 0;                           // bindings cleared, ready to run again
    virtual void bind(int i, const QVariant& v) = 0;    // 1-based; storage values
    virtual bool step() = 0;
    virtual int columnCount() = 0;
    virtual QVariant column(int i) = 0;                 // null QVariant for NULL
    // Columns 0 to n-1 of the row, appended to `out` as column() gives each.
    virtual void columns(int n, std::vector<QVariant>& out)
    {
        for (int i = 0; i < n; ++i) out.push_back(column(i));
    }
    virtual qint64 columnInt(int i) { return column(i).toLongLong(); }   // an integer column (a rowid)
    virtual QString columnName(int i) = 0;
    // The layer table and field a result column reads, when it reads one.
    virtual bool columnOrigin(int i, QString* table, QString* field) = 0;
    virtual QString columnDeclType(int i) = 0;          // "INTEGER", "REAL", "TEXT" or ""
    virtual bool readOnly() = 0;
    virtual int paramCount() = 0;
    virtual QString paramName(int i) = 0;               // 1-based; without ':'; "" for '?'
    virtual int changes() = 0;                          // rows written by the last run
    // A write whose outcome the caller need not wait for (inside a write batch, where the
    // backend can): sent without waiting and true; its outcome comes with the connection's
    // next round trip, and a failure there, or no row written when `noRows` is not empty (it
    // says why that is a fault), dooms the batch with the reason, so that its commit fails.
    // false: nothing was sent; run it with step().
    virtual bool runLater(const QString& /*noRows*/) { return false; }
    QString label;                                      // what errors name; the text when empty
};

// Record and table locks of one holder (a cursor): another holder, in this or another
// process, conflicts; a holder's locks end with it and with its process.
class Locker {
public:
    virtual ~Locker() = default;
    virtual bool lock(qint64 key, bool exclusive) = 0; // false: another holder conflicts
    virtual void unlock(qint64 key) = 0;
    // Whether another holder has a lock on the key, taking none.
    virtual bool heldElsewhere(qint64 key)
    {
        if (!lock(key, true)) return true;
        unlock(key);
        return false;
    }
    // Whether another holder may have a lock on a key from `from` to `to`; true when the
    // backend cannot tell without looking at each key.
    virtual bool anyHeldElsewhere(qint64 /*from*/, qint64 /*to*/) { return true; }
    // lock(), then `then` (bound, not run yet) after it, in one round trip where the backend
    // can: run after the lock is taken, a read sees what the lock's previous holder committed
    // before it let go. When the lock was taken, `then` hands out its rows from its first
    // step() (it may have run already); when not, `then` is reset and did not count.
    virtual bool lockThen(qint64 key, bool exclusive, DbStmt& /*then*/) { return lock(key, exclusive); }
    // Exclusive locks on each key that no other holder has (one round trip where the backend
    // can), then `then` as lockThen runs it, when any was taken. Whether each was taken.
    virtual std::vector<bool> lockEach(const std::vector<qint64>& keys, DbStmt& /*then*/)
    {
        std::vector<bool> taken;
        for (qint64 k : keys) taken.push_back(lock(k, true));
        return taken;
    }
    // Where the backend can: the locks of the rows that `st`, set to follow the next lock
    // (Driver::followNextLock), reads, taken for this holder in that round trip just before
    // the read (keys `base` + rowid; none that a holder here has), so that the rows it hands
    // out are as stored under their locks. false: the backend cannot.
    virtual bool lockRowsOf(DbStmt& /*st*/, qint64 /*base*/) { return false; }
    // The keys that lockRowsOf took for `st` when it ran, handed over once: from then on they
    // are this holder's like any it took (none when the lock that `st` followed was refused).
    virtual std::vector<qint64> rowsLockedFor(DbStmt& /*st*/) { return {}; }
    // unlock() inside a write batch may return before the backend let go (a server sends it
    // with the connection's next round trip, at the latest the batch's commit).
    // Who holds the key elsewhere, as the lock box names it (a server: the holder's program,
    // user and workstation); empty where the backend cannot tell.
    virtual QString holderOf(qint64 /*key*/) { return QString(); }
};
inline qint64 tableLockKey(qint64 tableId) { return tableId << 32; }

// What the folder's storage says about the commits made to it so far, read without a round trip
// or a system call where the backend can (SQLite: the header of its shared WAL index). Two valid
// marks that are equal, read at two moments, mean that nothing was committed in between.
struct CommitMark {
    bool valid = false;
    std::array<quint32, 12> words{};
    bool same(const CommitMark& o) const { return valid && o.valid && words == o.words; }
};

// Local SQL from a Query: its restrictions and time limit hold from userSql() until the
// object is gone. forWrite: the text may change rows (execSQL); else it only reads.
class UserSql {
public:
    UserSql(const QString& shown, bool restricted, int ms) : shown(shown), restricted(restricted), ms(ms) {}
    virtual ~UserSql() = default;
    // The next statement of the UTF-8 text from byte offset pos, which moves past it; `out`
    // is null for an empty one (blanks, a lone ';'). false at the end of the text.
    virtual bool next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out) = 0;
    // Ends the work: the changes of a write are kept (ok) or undone.
    virtual void finish(bool ok) = 0;
    // The text reads rows that are read as they come (a large result), before its first next().
    virtual void readsMany() {}

    const QString shown;              // the text as the user wrote it, for messages
    const bool restricted;
    const int ms;                     // the time limit, 0 for none
    [[noreturn]] void timeUp() const;
    [[noreturn]] void refuse() const;
};

// The rows of a bulk append that a server sends in groups: held rows go when the group is
// full, at send(), before a statement that names the table or marks or ends a part of the
// transaction (so that every statement sees them in order and savepoints hold them where they
// were appended) and when the object goes; a rollback of the transaction drops them.
// A row that violates a key stops a send: the rows before it are stored, it and the rows
// held after it are not, and failedRow names it. A send made by another statement (or the
// destructor) cannot report to the appender's caller: it dooms the batch instead.
class DbBulk {
public:
    virtual ~DbBulk() = default;
    virtual void add(const std::vector<QVariant>& row, qint64 ordinal) = 0;  // ordinal: what errors name
    virtual void send() = 0;
    // Whether the next row is to be held. Rows that other statements follow one by one go
    // alone, as before any group: each of those statements would send the group anyway.
    virtual bool gathering() = 0;
    virtual void wentAlone() = 0;     // a row went on its own
    qint64 failedRow = 0;             // the ordinal of the row that stopped a send; 0: none
    QString failure;                  // the error of the send that stopped
    qint64 notStored = 0;             // rows held after the failed one, dropped with it
};

// The connection to a server was lost (a restart, a dropped network). `first`: no earlier word
// of this loss was given, by this connection or another to the same server open at the time;
// else the clerk heard of it already, and a cursor that can read again on a new connection
// says nothing more.
class LostConnection : public DbError {
public:
    LostConnection(const QString& text, bool first) : DbError(text), first(first) {}
    bool first;
};

class Driver;
// Whether the loss of the driver's server was told since the connection was made, and the
// telling of it: it covers every connection to that server open now.
bool lossToldFor(const Driver& d);
void lossTold(const Driver& d);

class Driver {
public:
    virtual ~Driver() = default;
    // The server ("" for a local file) and the connection's place among the process's
    // connections, for the word of a lost server (lossTold).
    QString server;
    quint64 serial = 0;
    bool inBatch = false;             // a WriteBatch holds the write transaction
    bool batchBroken = false;         // the engine ended the batch's transaction on an error
    QString brokenWhy;                // what doomed it, when the layer knows more than the engine
    bool brokenByKey = false;         // what doomed it was a key found taken (a KeyViolation)

    virtual QString where() const = 0;                  // the folder or server, for messages
    virtual bool broken() const { return false; }       // the connection is lost; open anew
    // The server shows the connection under a new name (the payroll user logged in).
    virtual void renamed() {}
    // Whether an open batch shuts out every other writer of the folder (SQLite's database
    // lock), so that a row read since the batch began is still current. A server lets other
    // workstations commit meanwhile.
    virtual bool batchExcludesWriters() const { return false; }
    // The most rows a cursor reads ahead in one statement while its walk goes on: where each
    // statement is a round trip, longer walks take larger pages.
    virtual int walkPageRows() const { return 64; }
    // Whether every index ends with the rowid (SQLite's do), so that an order by index fields
    // and then rowid needs no sort.
    virtual bool indexesEndWithRowid() const { return true; }
    // The fields an index holds on the backend. A server's index stops after the leading
    // fields that hold every primary-key field (the order of the fields after them is never
    // needed): the rows' other fields stay out of it, so that their updates touch no index.
    virtual bool indexesStopAtKey() const { return false; }
    // Whether indexes of one table that would hold the same fields are one index on the
    // backend (made once, under the first one's name), so that every write maintains one fewer.
    virtual bool sharesIndexes() const { return false; }
    // Whether tables made by an older version may have another layout (below) than tables made now.
    virtual bool layoutChanges() const { return false; }
    // The stored indexes of a table named by the layer ("TABLE$..."), lower case, and whether
    // each is unique; and the table's storage parameters as stored and as a table made now has
    // them. Where the backend's layout never changes, nothing.
    virtual std::map<QString, bool> layerIndexes(const QString& /*table*/) { return {}; }
    virtual QString storedStorage(const QString& /*table*/) { return QString(); }
    virtual QString storageOf(const QString& /*table*/) const { return QString(); }
    // Gives a table the storage parameters and writes its rows anew under them (inside the
    // caller's transaction).
    virtual void restore(const QString& /*table*/, const QString& /*storage*/) {}
    // A cursor opens the table. A server that has no row counts for a table holding rows (one
    // just loaded, before its own maintenance gets to it) guesses them from the column types and
    // may read the whole table for every page of a walk: it counts them first.
    virtual void opening(const QString& /*table*/) {}
    virtual std::unique_ptr<DbStmt> prepare(const QString& sql) = 0;
    virtual void exec(const QString& sql) = 0;          // statements without rows
    // Runs an insert prepared from insertSql(); returns the new row's identity.
    virtual qint64 insert(DbStmt& st, const QString& table) = 0;
    virtual QString insertSql(const QString& quotedTable, int fields) = 0;
    // Inside a batch, where the backend can: sends an insert prepared from insertSql() and
    // bound without waiting for it, for a row whose key the caller vouches no stored row has,
    // and returns the row's identity, drawn ahead. A row found under the key after all (another
    // workstation stored one meanwhile) dooms the batch with a KeyViolation's reason. 0: nothing
    // was sent; run it with insert().
    virtual qint64 insertLater(DbStmt& /*st*/, const QString& /*quotedTable*/, const QString& /*table*/) { return 0; }
    // Inside a batch: a sender of rows in groups, or null where each row goes on its own.
    virtual std::unique_ptr<DbBulk> bulk(const QString& /*quotedTable*/, const std::vector<FieldDef>& /*fields*/,
                                         const QString& /*label*/) { return nullptr; }

    virtual void begin() = 0;                           // a write transaction
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() = 0;
    virtual void beginBatch() = 0;
    virtual void commitBatch(bool sync) = 0;
    // Around a write outside a transaction (SQLite's writer turns).
    virtual void beginWrite() {}
    virtual void endWrite() {}

    // Changes when any connection (this one included) commits a write.
    virtual quint32 dataVersion() = 0;
    // The mark as it reads now; invalid where the backend has none, and while this connection
    // holds a transaction (a read made now could see an older state than the mark).
    virtual CommitMark commitMark() { return {}; }
    // Whether `after` is `before` moved on by exactly one commit.
    virtual bool oneCommitApart(const CommitMark& /*before*/, const CommitMark& /*after*/) { return false; }
    // Changes when a table is created, dropped or changed.
    virtual qint64 schemaVersion() = 0;
    virtual std::unique_ptr<Locker> locker() = 0;
    // `st` (bound) goes in the round trip of the connection's next lockThen() that the backend
    // takes in one, after its read and those of the statements set before it, so that it sees
    // what the lock's previous holder committed: when the lock was taken it hands out its rows
    // from its first step(); else it did not run. null: only asks. false: the backend cannot.
    virtual bool followNextLock(DbStmt* /*st*/) { return false; }
    // `st` goes with no lock any more.
    virtual void unfollow(DbStmt* /*st*/) {}
    // What sendPairsForBatch sent and nobody took goes (its results read and dropped; the keys
    // it took stay to the batch's end).
    virtual void dropAhead() {}
    // Where other workstations write while a batch is open, a record lock of a row the batch
    // wrote is held until the batch ends (before, they would read the row as it was); the
    // process's own cursors do not conflict with it. Where a batch shuts out every other
    // writer, nothing is kept.
    virtual void keepUntilBatchEnd(qint64 /*key*/, bool /*exclusive*/ = true) {}
    virtual void releaseBatchLocks() {}
    // A group key (an employee's events key) for this connection's write batch: on a server an
    // exclusive lock that the batch holds until it ends (taken now when outside one, ended by the
    // next batch's end), which the process's own cursors do not meet; where a batch shuts out
    // every other writer only a look that no other holder has it. false: another holder has it.
    virtual bool lockForBatch(qint64 key) = 0;
    // A key that lockForBatch took outside a batch, let go while still outside one (the edit
    // it went with was given up before any batch began).
    virtual void letGoForBatch(qint64 /*key*/) {}
    // Whether this connection's batch holds the key exclusively (lockForBatch, lockPairsForBatch).
    virtual bool heldForBatch(qint64 /*key*/) const { return false; }
    // Inside a batch where other workstations write: for each pair, its first key and then,
    // where the first was taken, its second, as exclusive locks that end with the batch (never
    // let go before, nor on an error path), with `reads` (bound, not run) after them, so that
    // the reads see what the keys' previous holders committed: sent now without waiting, the
    // server answering while the program works on. takePairsForBatch then waits for what is
    // still to come: whether each pair was taken (both its keys; one a holder here has counts
    // as refused), each read handing out its rows from its first step. false / empty: nothing
    // was sent (the backend cannot, outside such a batch, something else is ahead) or what was
    // sent went (dropAhead, the batch's end: the keys taken stay to the batch's end).
    virtual bool sendPairsForBatch(const std::vector<std::pair<qint64, qint64>>& /*pairs*/, const std::vector<DbStmt*>& /*reads*/)
    {
        return false;
    }
    virtual std::vector<bool> takePairsForBatch() { return {}; }
    // The connection's next record lock taken with a read (Locker::lockThen) also
    // takes `key` as lockForBatch does, in its round trip, before the reads that follow it: the
    // lock counts as refused unless both are taken. Where the backend cannot, nothing.
    virtual void pairNextLock(qint64 /*key*/) {}
    // Named folder locks (FolderLock) of a server folder, apart from record and table locks:
    // holdNamed takes (or gives back) one shared hold of this connection, false when it cannot;
    // namedHeld is true while any holder, this connection's included, has the name. SQLite
    // folders keep them in the folder's files instead.
    virtual bool holdNamed(const QString& /*name*/, bool /*take*/) { return false; }
    virtual bool namedHeld(const QString& /*name*/) { return false; }
    virtual void applyDurability() = 0;
    virtual void flush() = 0;                           // what was committed, synced
    virtual void sendWrites() {}                        // see Database::sendWrites

    // Table definitions in the engine's words.
    virtual QString catalogueSql() = 0;
    virtual QString columnSql(const FieldDef& f) = 0;
    virtual QString tableSql(const QString& quoted, const QStringList& columns) = 0;
    virtual QString nulls(bool up) = 0;                 // how an ORDER BY puts NULL first
    virtual QStringList storageCheck() = 0;
    virtual QStringList storedColumns(const QString& table) = 0;
    virtual bool indexExists(const QString& name) = 0;

    // `shown` is the text as the user wrote it, for messages.
    virtual std::unique_ptr<UserSql> userSql(const QString& shown, bool restricted, int timeLimitMs, bool forWrite) = 0;
};

// How many of an index's leading fields hold every primary-key field; 0 when it does not hold
// them all (or there is no key). The key is unique there: no field after them orders anything.
template <class List, class Eq>
size_t keyPrefixLength(const List& index, const List& key, Eq same)
{
    size_t end = 0;
    for (const auto& k : key) {
        size_t i = 0;
        while (i < size_t(index.size()) && !same(index[i], k)) ++i;
        if (i == size_t(index.size())) return 0;
        end = std::max(end, i + 1);
    }
    return end;
}

// The SQLite file of a host folder; messages name the Windows folder.
std::unique_ptr<Driver> makeSqliteDriver(const QString& hostDir, const QString& winFolder);
// The schema of a server folder; conninfo as in the setting file.
std::unique_ptr<Driver> makePgDriver(const QString& conninfo, const QString& winFolder);
// Whether the server holds the folder's schema (creates nothing).
// A server out of reach holds none, or throws as a connection would (unreachableThrows).
bool pgFolderExists(const QString& conninfo, const QString& winFolder, bool unreachableThrows = false);
void setPayrollUserName(const QString& user);
// Drops the folder's schema and its catalogue row, if the server holds them.
void dropPgFolder(const QString& conninfo, const QString& winFolder);

// Server folders: the [Servidor] settings of "C:\Paymora\Servidor.ini" (empty conninfo: none).
struct ServerSettings {
    QString conninfo;
    QStringList folders;              // normalised prefixes
    QString consoleRole;              // `UsuarioConsole`: the SQL console's own role; "" when none
};
ServerSettings serverSettings();
// A connection string read by libpq's own parser ("key=value" pairs or a postgresql:// URI),
// as "key=value" pairs without the password, which belongs in libpq's password file. A text
// that libpq cannot parse stays as it is, so that connecting says why.
QString conninfoWithoutPassword(const QString& conninfo);
// The keywords and values of a connection string (as above, the password left out) with the
// layer's own options on top, for PQconnectdbParams; `error` holds libpq's reason when the
// text does not parse. Keys and values are NUL-terminated lists.
struct PgParams {
    std::vector<QByteArray> keys, values;
    std::vector<const char*> keyPtrs, valuePtrs;
    QString error;
};
PgParams pgParams(const QString& conninfo, const std::vector<std::pair<QByteArray, QByteArray>>& options);
// Why libpq passes over the password file at `path` (empty: the one it reads by default,
// PGPASSFILE or ~/.pgpass): others may read it. Empty when it is not so.
QString ignoredPasswordFile(const QString& path);
QString normalisedFolder(const QString& winFolder);
// The server's schema name of a folder (at most 63 bytes).
QString schemaNameFor(const QString& winFolder);
// The server connection string for a folder, or "" when it stays on SQLite.
QString serverFor(const QString& winFolder);

// The database file name of SQLite folders.
extern const char* const kSqliteFile;
extern const char* const kSqliteLockFile;

// Case-insensitive LIKE over whole Unicode letters ('%', '_', an optional escape).
bool likeMatch(const QString& pat, const QString& text, QChar esc);

} // namespace plat
