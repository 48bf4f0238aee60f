#pragma once
// Table cursors: index, ranges, find, walk, edit, post, delete, record locks.
#include "data/dbdataset.h"

#include <QString>
#include <memory>
#include <vector>

namespace plat {

// A table cursor.
class Table : public DataSet {
public:
    Table();
    Table(const QString& databaseName, const QString& tableName);
    ~Table() override;

    // "X.db" in any letter case, or a full Windows path to "X.db" (then the folder is used).
    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }
    // "" = primary key; secondary indexes by exact name. On an open table the cursor stays on
    // its record, now in the new order.
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    QStringList indexFieldNames() const;
    void setExclusive(bool on) { m_exclusive = on; }
    // Inside a batch that shuts out other writers, an edit of this cursor checks that no other
    // holder has the record instead of taking its lock (once for all the rows one read of the
    // cursor brought, when no other holder has any row of the table; else row by row): the
    // batch keeps its writes from everyone until its commit, so a lock held to the post would
    // guard nothing more. Only for a cursor whose edits end (post or cancel) before its batch
    // does, such as a calculation's walk of its rows; other cursors of the process still meet
    // the record as locked while the edit lasts. Inside a server's batch, where the others
    // write meanwhile, the first edit of a walk that holds the rest of its range (setRange, at
    // most 64 rows) takes the locks of those rows with its own in one round trip and reads
    // them again under them, so that the walk's later edits need none; a row held elsewhere is
    // left out and refuses its edit when the walk gets there. The lock of a row the walk passes
    // unedited goes then (with the next round trip), the others when the walk reaches its end
    // or goes elsewhere; meanwhile other holders, this process's cursors too, meet them as
    // locked. An edit refused so gives them all back. Where the range's read followed another
    // cursor's record lock (setRangeAfterNextLock), the rows' locks were taken in that lock's
    // round trip, just before the read, and the first edit needs none.
    void setCheckedEdits(bool on) { m_checkedEdits = on; }
    // An employee's events key ("OCORRENC.db" rows of one CODFUN), apart from the rows' keys:
    // every edit or delete of an events row takes it shared for as long as it holds the row's
    // lock (outside a batch that shuts out other writers, which no other edit can meet). Inside
    // a server's batch that holds the key exclusively (below), a checked cursor's edits of the
    // employee's rows need no lock of their own: no other workstation edits them meanwhile.
    // This cursor's next edit() also takes the events key of `codfun`, refused (LockConflict)
    // when another holder has it: `exclusive`, for the write batch (Driver::lockForBatch; on a
    // server in the record lock's own round trip, before the reads set to follow it, and held
    // to the batch's end); else shared, as long as the record lock.
    void lockEventsWithNextEdit(const QString& codfun, bool exclusive);
    // Fields the user of the table relies on: open fails when one is missing or of another type.
    void declareField(const QString& name, FieldType type) { m_declared.emplace_back(name, type); }

    // Definitions for createTable() (a table component's own field and index definitions).
    TableDef& defs() { return m_defs; }
    void createTable();                         // creates the table from defs() (closed)
    void deleteTable();                         // drops the table (closed)

    void open() override;
    void close() override;

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    int recordCount() override;
    std::vector<Row> snapshot() override;

    // Key values name leading fields of the current index.
    bool findKey(const FieldValues& key);
    void findNearest(const FieldValues& key);
    // Inclusive bounds on leading fields of the current index.
    void setRange(const FieldValues& start, const FieldValues& end);
    // The read that setRange(start, end) makes, sent ahead where the backend can: in the round
    // trip of the connection's next record lock that another cursor's edit() takes, after it,
    // so that it sees what the lock's previous holder committed. setRange then takes its rows
    // when it ran and nothing was written since; else it reads as usual.
    void setRangeAfterNextLock(const FieldValues& start, const FieldValues& end);
    // Inside a server's write batch: the value of a field of the row `place` rows after the
    // current one (0: the next) as the walk read it, its next page read now where the walk has
    // not read that far; null when there is no such row. The walk may find other rows there
    // when it gets there, if another workstation changed them meanwhile.
    const QVariant* rowAheadValue(int place, int field);
    // A stretch of the walk locked and read at once, inside a server's write batch. For the
    // rows at `places` (0: the current row, then the rows ahead as rowAheadValue counts them
    // plus one), the events key of the row's `codeField` value (see lockEventsWithNextEdit)
    // and then the row's record lock, both held to the batch's end (never let go before it,
    // on an error path neither); a row either of whose keys another holder has is left out.
    // One round trip takes them with the rows read again and, for each of `with`, its rows of
    // the codes taken: those whose leading index fields equal `fixed` and whose next one is the
    // code. Then, until this process writes what may change them, this cursor's edit() of such
    // a row needs no lock and starts from the row as read there, and a setRange() of a `with`
    // table on `fixed` and one code taken gets that code's rows with no statement. The codes
    // taken, in place order; empty when nothing was done (another backend, outside a server's
    // write batch, a row not in hand, a walk whose index does not begin with the code).
    struct StretchRead {
        Table* table;
        FieldValues fixed;
    };
    QStringList lockStretch(const std::vector<int>& places, int codeField, const std::vector<StretchRead>& with);
    // lockStretch in two steps: sent now without waiting (false: nothing was sent), so that the
    // server answers while the caller works on; taken, waiting for what is still to come, by
    // takeStretch: the codes taken (empty: none, or what was sent went meanwhile: another
    // stretch sent, the batch's end). What this process writes in between has the
    // rows it may change read again when asked for, as after lockStretch. `with`'s tables
    // stay open until it is taken.
    bool sendStretch(const std::vector<int>& places, int codeField, const std::vector<StretchRead>& with);
    QStringList takeStretch();
    void cancelRange();
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    bool locate(const FieldValues& values, int options = 0);

    void insert();
    void append();
    void edit();                                // takes the record lock
    void post();                                // stores, releases the lock
    // The post of an insert whose key the caller vouches no stored row has (it read the key's
    // place inside the open batch and stored nothing there since). Inside a server's batch it
    // returns before the server stored the row, as an edit's write does; a row found under the
    // key after all (another workstation stored one meanwhile) dooms the batch, whose commit
    // then throws KeyViolation. Otherwise (and for an edit) as post().
    void postNew();
    void cancel();
    void deleteRecord();
    void emptyTable();
    // Whether the connection under the open table is gone (a server restarted, the network
    // dropped): nothing more can be read through it, and it is opened again on a new one.
    bool connectionLost() const;
    // Syncs posted changes of this table's database to disk.
    void flush();

    struct Impl;
private:
    void setFieldValue(int i, QVariant storage) override;
    void setCurrent(Row r);
    void setCurrentAsRead(std::vector<Row>& rows);
    void clearCurrent();
    void startInsert();
    void releaseLock();
    // A read or an edit's start that met a lost server connection, made again on a new one
    // (see dbtable.cpp).
    template <class F> auto again(F&& f) -> decltype(f());
    bool reconnect();

    QString m_tableName;
    QString m_indexName;
    bool m_exclusive = false;
    bool m_checkedEdits = false;
    std::vector<std::pair<QString, FieldType>> m_declared;
    TableDef m_defs;
    std::unique_ptr<Impl> d;
};

} // namespace plat
