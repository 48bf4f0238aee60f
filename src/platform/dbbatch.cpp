// The write batch: one SQLite write transaction on a folder's shared connection. The layer's
// own multi-statement writes (WriteTxn) become savepoints inside it.
#include "platform/dbconn_p.h"

namespace plat {

void Database::Conn::noteFailure()
{
    if (!inBatch || batchBroken || !sqlite3_get_autocommit(db)) return;
    // SQLite rolled the whole transaction back. Open a new one at once so that the writes
    // that follow until the caller notices are not stored on their own; it is discarded.
    batchBroken = true;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

WriteBatch::WriteBatch(const QString& databaseName)
    : m_conn(Database::Conn::forFolder(Aliases::resolve(databaseName)))
{
    if (m_conn->inBatch)
        throw DbError(QStringLiteral("Já há um lote de gravação aberto nesta pasta: %1").arg(databaseName));
    // The batch commits at NORMAL (no sync of its own) and syncs the WAL itself when asked:
    // SQLite fixes the level for the whole transaction.
    m_conn->exec("PRAGMA synchronous=NORMAL");
    try {
        WriteTurn turn(*m_conn);
        m_conn->exec("BEGIN IMMEDIATE");
    } catch (...) {
        m_conn->applyDurability();
        throw;
    }
    m_conn->inBatch = true;
    m_conn->batchBroken = false;
    m_active = true;
}

WriteBatch::~WriteBatch() { rollback(); }

void WriteBatch::end()
{
    m_active = false;
    m_conn->inBatch = false;
    m_conn->batchBroken = false;
    // Cursors drop rows read ahead; table definitions are read afresh.
    ++m_conn->writeGen;
    m_conn->forgetMeta();
    try {
        m_conn->applyDurability();
    } catch (const DbError&) {
        // Only fails when the connection is unusable; the next statement reports it.
    }
}

void WriteBatch::rollback()
{
    if (!m_active) return;
    if (!sqlite3_get_autocommit(m_conn->db)) sqlite3_exec(m_conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
    end();
}

void WriteBatch::commit(bool sync)
{
    if (!m_active) throw DbError(QStringLiteral("O lote de gravação já foi encerrado"));
    if (m_conn->batchBroken) {
        rollback();
        throw DbError(QStringLiteral("O lote de gravação foi desfeito por um erro anterior"));
    }
    try {
        m_conn->exec("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
    end();
    if (sync) {
        m_conn->syncWal();          // earlier unsynced commits included
        m_conn->unsynced = false;
    } else {
        m_conn->unsynced = true;
    }
}

} // namespace plat
