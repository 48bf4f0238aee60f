#pragma once
// Write batches: every write of the process to one folder stored whole or not at all.
#include "data/dbdatabase.h"

#include <QString>
#include <memory>

namespace plat {

// One write transaction over the tables of one folder (alias or Windows folder): every
// write of this process to that folder between construction and commit() - Posts, deletes,
// execSQL, createTable/dropTable, bulk appends, on any number of tables - is stored all
// together or not at all. Rolled back by rollback(), by destruction without commit (an
// exception unwinding past the batch), and by a crash of the process.
// - Record locks work as outside a batch: Edit takes the lock, Post/Cancel release it. On a
//   server, where other workstations write while the batch is open, a row the batch posted or
//   deleted stays locked for them until the batch ends, so that none edits it as it was
//   before the batch; this process's own cursors may edit it again meanwhile.
// - A Post inside the batch is not synced on its own; commit() syncs once.
// - A write that fails inside the batch (a key violation, a value out of range) throws and
//   leaves the rest of the batch as it was; the caller decides whether to go on. Where SQLite
//   itself ended the transaction (disk full, I/O error), the batch is doomed: later writes
//   are discarded too and commit() throws.
// - On a server, what nobody waits for goes with the next statement's round trip instead of
//   one of its own: the Post of an edit that changes no field of a unique index returns
//   before the server stored it (the write is on its way, stored while the program goes on),
//   a SAVEPOINT or RELEASE run by Query::execSQL returns before it is set, and the record
//   locks that Post and Cancel give back are given back then (at the latest by commit()).
//   Such a write that the server refuses, or that finds its row deleted meanwhile (SQL heeds
//   no record lock), dooms the batch: the next statement that the failure stopped, and
//   commit(), throw DbError naming it. So does Table::postNew's insert, whose key found taken
//   makes commit() throw KeyViolation. Other inserts, deletes and reads wait as before.
// - While the batch is open, other processes read the folder as it was before the batch and
//   their writes wait (the layer's busy timeout); keep a batch as short as the work allows.
// One batch per folder at a time in a process: a second one throws DbError.
class WriteBatch {
public:
    explicit WriteBatch(const QString& databaseName);  // starts the transaction
    ~WriteBatch();                 // rolls back unless committed
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    // sync=false: handed to the OS only (survives a crash of the program; a later
    // Database::flush() syncs it). Throws DbError when the commit fails; the batch is then
    // rolled back.
    void commit(bool sync = true);
    void rollback();               // a no-op once ended
    bool active() const { return m_active; }
private:
    void end(bool committed, bool readsHold);
    std::shared_ptr<Database::Conn> m_conn;
    bool m_active = false;
};

} // namespace plat
