#pragma once
// Inside the data layer only: the connection of one folder over its storage driver, its
// statement cache and the table catalogue.
#include "data/db.h"
#include "data/dbdriver_p.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <unordered_map>

namespace plat {

struct TableMeta {
    qint64 id = 0;
    TableDef def;
    QString quoted;                   // "NAME"
    QString selectCols;               // "A","B",...,rowid
    QString insertSql;                // the driver's insert of one row: built once, not per post
    std::vector<int> pk;              // field positions
    std::vector<int> required;        // positions of the fields that must hold a value
    int autoInc = -1;
    struct Index { std::vector<int> cols; bool descending = false; bool unique = false; };
    std::map<QString, Index> indexes; // by exact name; "" = primary key
    int fieldIndex(const QString& name) const;
};

struct Database::Conn {
    explicit Conn(std::unique_ptr<Driver> driver);
    ~Conn();
    Conn(const Conn&) = delete;

    std::unique_ptr<Driver> drv;
    bool keptOpen = false;            // the process holds it open while it runs (a server's)
    quint64 writeGen = 0;             // bumped by every write of this process that may touch any table
    // The data versions before and after the last batch commit that left what cursors had read
    // in it as stored: a cursor that saw the first sees the same rows at the second.
    std::optional<std::pair<quint32, quint32>> committedOver;
    // Rows written by this process's cursors and bulk appends, by table: a cursor's rows read
    // ahead stay valid while other tables are written.
    std::unordered_map<qint64, quint64> tableWrites;
    quint64& writesOf(qint64 tableId) { return tableWrites[tableId]; }
    // What Table::lockStretch read under the keys it took: per table, the rows of each code
    // taken (or of each walk row by rowid), handed out once, while this process wrote nothing
    // that may have changed them. The keys stay held to the batch's end, the rows go with it.
    struct StretchRows {
        qint64 table = 0;
        std::vector<int> ixCols;          // the index the rows are in the order of
        std::vector<QVariant> fixed;      // its leading values; the next field is the code
        int codeField = -1;               // -1: the walk's own rows, by rowid
        std::map<QString, std::vector<Row>> byCode;
        std::map<qint64, Row> byRowid;
    };
    struct Stretch {
        quint64 writeGen = 0;             // a write that names no row since spoils them all
        std::vector<StretchRows> tables;
    };
    std::optional<Stretch> stretch;
    std::set<qint64> stretchKeys;         // the walk rows' record keys the batch holds so
    // A stretch sent and not taken yet (Table::sendStretch): what it asked for, and what this
    // process wrote since, which its reads may not have seen.
    struct PendingStretch {
        const void* walk = nullptr;       // the walk cursor's
        QStringList codes;
        std::vector<qint64> rowids;
        std::vector<std::pair<qint64, qint64>> pairs;   // events key, record key
        std::vector<StretchRows> tables;  // each table's read, then the walk's; no rows yet
        std::vector<DbStmt*> reads;       // the walk's, then each table's
        quint64 writeGen = 0;
        std::set<qint64> spoiltRows;      // of the walk
        std::set<std::pair<qint64, QString>> spoiltCodes;   // table, code
        std::set<qint64> spoiltTables;    // a write that named no row
    };
    std::optional<PendingStretch> pendingStretch;
    // The stretch's statements, apart from the cache: they stay bound while the server answers.
    DbStmt* stretchStatement(const QString& sql)
    {
        std::unique_ptr<DbStmt>& st = stretchStmts[sql];
        if (st) st->reset();
        else st = drv->prepare(sql);
        st->label.clear();
        return st.get();
    }
    // A row this process wrote (as it was, and again as it is), or any row of the table
    // (row null); cheap while no stretch is held.
    void wroteRow(qint64 table, qint64 rowid, const std::vector<QVariant>* row)
    {
        if (stretch || pendingStretch) spoilStretch(table, rowid, row);
    }
    void spoilStretch(qint64 table, qint64 rowid, const std::vector<QVariant>* row);
    void dropStretch()
    {
        stretch.reset();
        stretchKeys.clear();
        pendingStretch.reset();
    }
    // Records in edit by cursors that check their lock instead of taking it (Table::
    // setCheckedEdits): the process's other cursors meet them as locked.
    // At most one a cursor: a few keys, looked at and changed by every edit and post.
    struct KeyList {
        std::vector<qint64> keys;
        bool count(qint64 k) const { return std::find(keys.begin(), keys.end(), k) != keys.end(); }
        void insert(qint64 k) { if (!count(k)) keys.push_back(k); }
        void erase(qint64 k)
        {
            if (const auto it = std::find(keys.begin(), keys.end(), k); it != keys.end()) {
                *it = keys.back();
                keys.pop_back();
            }
        }
    } checkedEdits;

    DbStmt* prepare(const QString& sql);            // cached, reset
    void exec(const QString& sql) { drv->exec(sql); }
    quint32 dataVersion() { return drv->dataVersion(); }
    bool inBatch() const { return drv->inBatch; }

    std::shared_ptr<const TableMeta> meta(const QString& name);  // throws when missing
    std::shared_ptr<const TableMeta> findMeta(const QString& name);
    void forgetMeta() { metaCache.clear(); }

    // create: a folder without storage gets it (a write that stores tables); else such a folder
    // gives null, and nothing is made in it.
    static std::shared_ptr<Conn> forFolder(const QString& winFolder, bool create);
    // For reading a table: a folder without storage has no table of that name.
    static std::shared_ptr<Conn> forTable(const QString& winFolder, const QString& table);

private:
    QHash<QString, std::shared_ptr<DbStmt>> stmts;
    std::map<QString, std::unique_ptr<DbStmt>> stretchStmts;
    QHash<QString, std::shared_ptr<const TableMeta>> metaCache;
    qint64 schemaCookie = -1;
};

// A write outside a transaction (a statement that commits by itself).
struct WriteTurn {
    explicit WriteTurn(Database::Conn& c, bool on = true) : c(on ? &c : nullptr) { if (this->c) this->c->drv->beginWrite(); }
    ~WriteTurn() { if (c) c->drv->endWrite(); }
    WriteTurn(const WriteTurn&) = delete;
    Database::Conn* c;
};

// A write transaction, rolled back unless committed; `on` false makes it a no-op (a single
// statement commits by itself). Inside a write batch it is a savepoint: its failure undoes
// its own writes only, and its commit waits for the batch's.
struct WriteTxn {
    explicit WriteTxn(Database::Conn& c, bool on = true) : c(c), on(on), nested(c.inBatch())
    {
        if (!on) return;
        if (nested) c.exec(QStringLiteral("SAVEPOINT pm_txn"));
        else c.drv->begin();
    }
    ~WriteTxn()
    {
        if (!on) return;
        if (!nested) { c.drv->rollback(); return; }
        try {
            c.exec(QStringLiteral("ROLLBACK TO pm_txn"));
            c.exec(QStringLiteral("RELEASE pm_txn"));
        } catch (const DbError&) {
            // The batch is doomed already; its commit says so.
        }
    }
    WriteTxn(const WriteTxn&) = delete;
    void commit()
    {
        if (on) {
            if (nested) c.exec(QStringLiteral("RELEASE pm_txn"));
            else c.drv->commit();
        }
        on = false;
    }
    Database::Conn& c;
    bool on;
    bool nested;
};

// Runs a statement to completion; errors name `what`.
inline void stepDone(DbStmt& st, const QString& what)
{
    st.label = what;
    while (st.step()) {}
}

// Storage form of a value for a field (throws DbError on range / size errors).
QVariant storageValue(const FieldDef& f, const QVariant& v, TextOverflow overflow);
QString quoteIdent(const QString& name);
// "A","B" DESC ... for an index over the fields, NULL first in the walk order, as the backend
// holds them (see Driver::indexesStopAtKey).
QString indexColumns(Driver& drv, const QStringList& fields, bool desc, const QStringList& primaryKey = {});
// Where the backend shares indexes (Driver::sharesIndexes): the backend's names of the table's
// other indexes, its primary key's included, that would hold what `ix` holds; any of them
// stored serves it. Empty elsewhere.
QStringList sameIndexes(Driver& drv, const TableDef& def, const IndexDef& ix);

// One index of a table as the backend stores it.
struct StoredIndex {
    QString name;                     // "TABLE$index" or "TABLE$pk"
    bool unique = false;
    QString columns;                  // the column list, as CREATE INDEX takes it
};
// The indexes the backend stores for a table made now: the key's, then each index that no
// earlier one serves (see Driver::sharesIndexes).
std::vector<StoredIndex> storedIndexes(Driver& drv, const TableDef& def);
QString createIndexSql(const QString& quotedTable, const StoredIndex& ix);

// Shared by the layer's files: a stored value as text, stored dates and times, field names
// compared as the layer compares them, and the end of a removed folder's kept connections.
QString asStringOf(const FieldDef& f, const QVariant& v);
QDate storedDate(const QVariant& v);
QTime storedTime(const QVariant& v);
bool sameName(const QString& a, const QString& b);
void forgetConnections(const QString& winFolder);

} // namespace plat
