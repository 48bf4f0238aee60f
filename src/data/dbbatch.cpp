// The write batch: one write transaction on a folder's shared connection. The layer's own
// multi-statement writes (WriteTxn) become savepoints inside it.
#include "data/dbconn_p.h"

namespace plat {

WriteBatch::WriteBatch(const QString& databaseName)
    : m_conn(Database::Conn::forFolder(Aliases::resolve(databaseName), true))
{
    Driver& drv = *m_conn->drv;
    if (drv.inBatch)
        throw DbError(QStringLiteral("Já há um lote de gravação aberto nesta pasta: %1").arg(databaseName));
    drv.beginBatch();
    m_conn->dropStretch();
    drv.inBatch = true;
    drv.batchBroken = false;
    drv.brokenWhy.clear();
    drv.brokenByKey = false;
    m_active = true;
}

WriteBatch::~WriteBatch() { rollback(); }

void WriteBatch::end(bool committed, bool readsHold)
{
    Driver& drv = *m_conn->drv;
    m_active = false;
    drv.inBatch = false;
    drv.batchBroken = false;
    drv.brokenWhy.clear();
    drv.brokenByKey = false;
    m_conn->dropStretch();            // its keys ended with the batch
    try {
        drv.releaseBatchLocks();
    } catch (const DbError&) {
        // A lost connection took the locks with it.
    }
    // Cursors drop rows read ahead, unless what they read is what was committed. Table
    // definitions read in a batch that was undone may be of tables it made; those of a
    // committed one hold (a change of any is seen by its schema version).
    if (!readsHold) ++m_conn->writeGen;
    if (!committed) m_conn->forgetMeta();
    try {
        drv.applyDurability();
    } catch (const DbError&) {
        // Only fails when the connection is unusable; the next statement reports it.
    }
}

void WriteBatch::rollback()
{
    if (!m_active) return;
    m_conn->drv->rollback();
    end(false, false);
}

void WriteBatch::commit(bool sync)
{
    if (!m_active) throw DbError(QStringLiteral("O lote de gravação já foi encerrado"));
    Driver& drv = *m_conn->drv;
    if (drv.batchBroken) {
        const QString why = drv.brokenWhy;
        const bool key = drv.brokenByKey;
        rollback();
        const QString text = QStringLiteral("O lote de gravação foi desfeito por um erro anterior") +
                             (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        if (key) throw KeyViolation(text);
        throw DbError(text);
    }
    const quint32 before = drv.dataVersion();
    try {
        drv.commitBatch(sync);
    } catch (...) {
        rollback();
        throw;
    }
    // Where the batch shut out every other writer, the rows cursors read inside it are as
    // committed: they stay valid past the commit, which moved the data version on by one.
    const bool readsHold = drv.batchExcludesWriters() && drv.dataVersion() == before + 1;
    if (readsHold) m_conn->committedOver = std::pair{before, before + 1};
    end(true, readsHold);
}

} // namespace plat
