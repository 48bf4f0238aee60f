#pragma once
// The data layer: tables, cursors, indexes, record locks and local SQL over one SQLite file
// per data folder ("paymora.sqlite" in the folder), or over a schema of a PostgreSQL server
// for the folders that "C:\Paymora\Servidor.ini" [Servidor] puts there. No engine type
// appears here: both backends keep the same contract.
//
// Storage rules: A text is UTF-8 TEXT (empty text is NULL, trailing blanks kept, longer than
// its size refused or cut as the data set asks); N REAL; S, I, + INTEGER (ranges enforced);
// D TEXT "yyyy-mm-dd"; T TEXT "hh:mm:ss[.zzz]"; L INTEGER 0/1. Text keys compare byte-wise
// on UTF-8, which is code point order: it equals Windows-1252 byte order except for the
// characters that code page keeps at 0x80-0x9F (euro sign, curly quotes, dashes, S/Z caron,
// OE ligature, Y diaeresis); accented letters sort alike in both.
//
// Durability: WAL journal; by default every Post is synced to disk before it returns.
// A WriteBatch gathers many writes into one transaction, synced once at its commit.
// SQLite on a network share is unsafe (its locks do not hold there): a SQLite data folder
// must be on a local disk; offices with several machines put their folders on the server.
#include "platform/dbdefs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace plat {

// Errors carry the layer's own text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
private:
    QString m_text;
};
// A row with the same primary key (or unique index key) exists; nothing was stored.
class KeyViolation : public DbError { using DbError::DbError; };
// Another cursor (in this or another process) holds the record.
class LockConflict : public DbError { using DbError::DbError; };
// The table is held exclusively elsewhere, or an exclusive open found it in use.
class TableInUse : public DbError { using DbError::DbError; };
// The data set is not open (never opened, closed, or closed because its alias was re-pointed).
class ClosedDataSet : public DbError { using DbError::DbError; };
// A value of the field's form beyond what the field holds; nothing was stored.
class OutOfRange : public DbError { using DbError::DbError; };

// How far a Post is durable when it returns.
enum class Durability {
    PowerSafe, // synced to disk: survives a power loss (default)
    CrashSafe, // handed to the OS: survives a crash of the program, not of the machine
};
void setDurability(Durability d);
Durability durability();

// How long a statement waits for a database that another process is writing before it fails
// with "busy" (default 10 s). Writers of every process take turns while they wait, so a
// writer that keeps writing cannot starve another.
void setBusyTimeout(int ms);
int busyTimeout();

// The payroll user logged in on this process: each server connection shows it beside the
// program, the account and the host, so that the lock box of another workstation names it.
void setPayrollUser(const QString& user);

// Tests: the next `n` connections to a server are refused, as a full max_connections would.
void refuseServerConnectionsForTests(int n);

// Aliases: name -> Windows folder. Start values come from the INI file Aliases::iniPath(),
// section [Aliases], one key per alias ("Folha=E:\FOLHA\A\"); setPath() overrides one for
// the process. Names match without regard to case. Re-pointing an alias closes every table
// and query open in the process.
namespace Aliases {
QString iniPath();                                  // "c:\\Paymora\\aliases.ini"
bool exists(const QString& name);
QString path(const QString& name);                  // "" when unknown
void setPath(const QString& name, const QString& winFolder);
QStringList names();
// An alias name resolves to its folder; anything else is taken as a folder.
QString resolve(const QString& databaseName);
}

// The tables of one folder (an alias name or a Windows folder).
class Database {
public:
    // Opening creates nothing in the folder: its database is made by the first table created
    // there or the first write batch on it; until then it lists no table.
    explicit Database(const QString& databaseName);
    ~Database();
    QString folder() const { return m_folder; }   // Windows folder

    void createTable(const TableDef& def);      // fails when it exists
    void dropTable(const QString& name);        // fails when it does not exist
    bool tableExists(const QString& name);
    QStringList tableNames();                   // canonical names, without ".db", sorted
    TableDef tableDef(const QString& name);
    // Adds the unique primary index over the fields of an existing table that has none;
    // duplicate key values throw KeyViolation naming the table, and the table stays as it was.
    // Needs the table free of other users (TableInUse).
    void addPrimaryKey(const QString& table, const QStringList& fields);
    // Adds a secondary index (a unique one fails on duplicates as above).
    void addIndex(const QString& table, const IndexDef& index);
    // Removes a secondary index by name (letter case ignored); an index of the same fields that
    // the backend kept in it gets its own. Needs the table free of other users (TableInUse).
    void dropIndex(const QString& table, const QString& index);
    // The storage's own check of the folder's database and of the layer's table definitions
    // against the stored tables; empty when sound.
    QStringList integrityCheck();
    // Moves the tables whose stored indexes or storage parameters differ from those a table
    // made now gets (a server folder made by an older version) to the current form: in one
    // transaction, each table held exclusively, its row count checked before the commit.
    // The tables moved, with their rows; none when every table had the current form already.
    // Throws TableInUse when someone has one of them open, DbError otherwise (nothing changed).
    std::vector<std::pair<QString, qint64>> moveToServerLayout();
    // Syncs everything posted or committed so far to disk (a no-op under PowerSafe unless a
    // batch was committed without sync).
    void flush();
    // Inside a write batch on a server: the writes waiting for the connection's next round
    // trip go to the server now, their outcome read with that round trip as before, so that
    // the server stores them while the program goes on (a no-op elsewhere).
    void sendWrites();

    // Whether the folder (alias or Windows folder) holds a database; unlike opening one,
    // this creates nothing. A server that cannot be asked throws (naming it and why): that is
    // no answer, and a caller that took it for "none" would treat the folder as its own.
    static bool existsIn(const QString& databaseName);
    // Whether the folder's tables are on the server ("C:\Paymora\Servidor.ini" covers it).
    static bool onServer(const QString& databaseName);
    // Removes the folder's database with all its tables (its files, or its schema on the
    // server), for a run that undoes a database it created. Nothing of it may be open.
    static void removeStorage(const QString& databaseName);
    // Removes the folder's database when it holds no table, which is what a run killed before
    // its commit leaves (the database made, its tables not); true when it did. A database
    // that another process is writing throws as a write batch would.
    static bool removeEmptyStorage(const QString& databaseName);
    // Whether a file name is one of the layer's own storage files (database, its journal,
    // the lock file), which file copies between data folders must leave alone.
    static bool isStorageFile(const QString& fileName);

    struct Conn;
private:
    // A folder is read without making a database in it: its connection opens once it has one.
    bool hasStorage();
    Conn& conn(const QString& table);   // throws "Tabela não encontrada" without storage
    QString m_folder;
    std::shared_ptr<Conn> m_conn;
};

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

// A lock named by text on a whole folder (alias or Windows folder), seen by every process
// that uses the folder: on a SQLite folder, a shared flock on the file "<name>.lock" there
// (this machine only, as the folder itself); on a server folder, a shared session advisory
// lock on the server in a key space of its own, apart from record and table locks, so every
// workstation sees it. Any number of holders at once; a hold ends with its object, with its
// process and, on a server, with its connection, so no stale hold survives a crash.
class FolderLock {
public:
    // A folder where the hold cannot be taken (missing, read-only, server out of reach) gets
    // none: held() is false, and the work that wanted it reports what is wrong with the folder.
    FolderLock(const QString& databaseName, const QString& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0 || m_conn != nullptr; }

    // True while some holder, of this or another process or workstation, holds the name.
    // Creates nothing on a SQLite folder; false where the folder cannot be reached.
    static bool heldAnywhere(const QString& databaseName, const QString& name);

private:
    QString m_name;
    int m_fd = -1;
    std::shared_ptr<Database::Conn> m_conn;
};

// "CadFun.db", "CADFUN.DB", "cadfun" -> "cadfun" as a lookup name without extension.
QString tableBaseName(const QString& fileName);

enum class TextOverflow { Refuse, Cut };

// Appends rows to one table through one prepared insert: no cursor, no record locks, values
// in the table's field order, converted as Field::setValue converts them. Meant to run
// inside a WriteBatch (outside one, each row commits on its own).
// On a server, rows appended inside a batch are held and sent in groups: when a group is
// full, at flush(), before a statement that names the table (every read and write of it sees
// the rows in order), before a savepoint or commit or rollback statement (so a savepoint
// undone keeps the rows appended before it and takes back those after it) and when the object
// goes; a rollback of the batch drops them. Rows that statements naming the table follow one
// by one go on their own, as on SQLite.
// A row that does not convert still fails at its own append(); a key violation of a held
// row is found when its group is sent: the rows appended before it are stored, it and the
// rows appended after it are not, and the append stops (later calls throw DbError). The
// KeyViolation, naming the row by its number among the appends, comes from the append() or
// flush() that sent the group, and the batch can go on; a group sent otherwise (another
// statement, the batch's commit, the destructor) dooms the batch instead, and the next
// append() or flush() throws it. Call flush() before other work when a key violation is to
// be handled. SQLite stores each row at its own append().
class BulkAppend {
public:
    BulkAppend(const QString& databaseName, const QString& tableName);
    ~BulkAppend();
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;
    const std::vector<FieldDef>& fields() const;
    void setTextOverflow(TextOverflow t) { m_overflow = t; }
    // One row; a value that does not convert or a key violation throws DbError and stores
    // nothing of the row. Missing trailing values are blank.
    void append(const std::vector<QVariant>& values);
    void flush();                  // sends the rows held (a no-op on SQLite)
    qint64 count() const { return m_count; }   // rows appended and not refused
private:
    struct Impl;
    std::unique_ptr<Impl> d;
    TextOverflow m_overflow = TextOverflow::Refuse;
    qint64 m_count = 0;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet;

// A stored value as Field::asInteger reads it.
qint64 integerValue(const QVariant& v);

// A field of the current record of a data set; a light handle, valid while its data set lives.
class Field {
public:
    const FieldDef& def() const;
    QString fieldName() const { return def().name; }
    FieldType type() const { return def().type; }
    QString displayLabel() const;               // the label, else the name
    QString displayFormat() const { return def().displayFormat; }

    bool isNull() const;
    QVariant value() const;                     // storage form; null QVariant for NULL
    QString asString() const;                   // N with decimal comma, D dd/mm/yyyy, T hh:mm:ss
    bool asStringIs(const QString& s) const;    // asString() == s, without a copy of a stored text
    qint64 asInteger() const;                   // NULL reads 0
    double asFloat() const;                     // NULL reads 0
    QDate asDate() const;                       // NULL reads 30/12/1899 (day 0)
    bool asBoolean() const;
    // What grids show: the display format applied ("000" on S codes), N with decimal comma
    // and no thousands separator, D as dd/mm/yyyy, empty for NULL.
    QString displayText() const;

    // Setters need the data set in Edit or Insert state.
    void setAsString(const QString& v) const;
    void setAsInteger(qint64 v) const;
    void setAsFloat(double v) const;
    void setAsDate(const QDate& v) const;
    void setAsTime(const QTime& v) const;
    void setAsBoolean(bool v) const;
    void setValue(const QVariant& v) const;     // converted to the field's type
    void clear() const;

private:
    friend class DataSet;
    Field(DataSet* ds, int i) : m_ds(ds), m_i(i) {}
    DataSet* m_ds;
    int m_i;
};

// Field values given by field name, e.g. {{"CODFUN", "000123"}, {"HCODIGO", "001"}}.
using FieldValues = std::vector<std::pair<QString, QVariant>>;

struct Row {
    qint64 rowid = 0;
    std::vector<QVariant> v;
};

// Common part of tables and queries. Not copyable; a data set registers itself so that
// re-pointing an alias can close it, and unregisters when destroyed.
class DataSet {
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void setDatabaseName(const QString& name);  // alias or folder; closes nothing
    QString databaseName() const { return m_databaseName; }

    virtual void open() = 0;
    virtual void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    virtual int recordCount() = 0;
    bool isEmpty() const { return active() && !m_hasRow && m_state == DataSetState::Browse; }

    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldDef>& fieldDefs() const { return m_fields; }
    Field field(int i);
    Field fieldByName(const QString& name);     // throws DbError when missing
    int fieldIndex(const QString& name) const;  // -1 when missing

    void setTextOverflow(TextOverflow t) { m_overflow = t; }

    // Every row of the data set (range and order included), for grids.
    virtual std::vector<Row> snapshot() = 0;

    // Closes every open data set (alias re-pointing).
    static void closeAll(const QString& why);

protected:
    friend class Field;
    void requireActive() const;
    void setFields(std::vector<FieldDef> f);
    virtual void setFieldValue(int i, QVariant storage);
    QVariant toStorage(int i, const QVariant& v) const;
    const QVariant& current(int i) const;

    QString m_databaseName;
    DataSetState m_state = DataSetState::Inactive;
    bool m_eof = true, m_bof = true;
    bool m_hasRow = false;
    Row m_row;                                  // current (or edit) record
    std::vector<FieldDef> m_fields;
    QString m_closedWhy;
    TextOverflow m_overflow = TextOverflow::Refuse;
};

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

// What a statement text holds, found by preparing it without running it.
class DbStmt;
class UserSql;

struct StatementInfo {
    bool returnsRows = false;       // the first statement is a query that open() accepts
    bool moreStatements = false;    // another statement follows the first
};

// Local SQL. Table names may be "X.db" in double quotes, X.db or X; parameters ":name" are
// bound, never spliced. UPPER, LOWER and LIKE (case-insensitive) know accented letters;
// UNACCENT(text) replaces each accented letter by its plain one (plat::withoutAccents).
class Query : public DataSet {
public:
    Query();
    explicit Query(const QString& databaseName);
    ~Query() override;

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);   // name without ':'
    void clearParams();

    // Restricted text (typed by a user) reaches the rows of its own folder's tables only:
    // attaching or detaching files, pragmas, transaction commands, schema changes, loading
    // extensions and the layer's own catalogue tables are refused with DbError while it is
    // prepared and run.
    void setRestricted(bool on) { m_restricted = on; }
    bool restricted() const { return m_restricted; }
    // Prepares the text without running it (restrictions apply); throws DbError as open would.
    // A text holding a NUL character is refused by every call.
    StatementInfo describe();

    // Limits for text typed by a user (0: none). A statement still running after the time
    // limit is interrupted with DbError (a change it made is undone); open() keeps the first
    // rowLimit rows and sets truncated().
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    int timeLimit() const { return m_timeLimitMs; }
    void setRowLimit(int rows) { m_rowLimit = rows; }
    bool truncated() const { return m_truncated; }

    void open() override;                       // read-only cursor over the result
    int execSQL();                              // statements; returns rows changed

    // Prepares the statements of the text once, so that execSQL runs them again with the
    // current parameters without resolving the folder or reading the text anew (a statement
    // run per employee of a calculation). A new text, another database name or unprepare()
    // drop them; a lost connection prepares them anew. Restricted or time-limited text is prepared on each run all the same: its limits
    // hold for one run.
    void prepare();
    void unprepare();
    bool prepared() const { return !m_prepared.empty(); }
    void close() override;

    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    int recordCount() override;
    std::vector<Row> snapshot() override;

private:
    void go(int i);
    QString m_sql;
    std::vector<std::pair<QString, QVariant>> m_params;
    std::vector<Row> m_rows;
    int m_pos = -1;
    bool m_restricted = false;
    int m_timeLimitMs = 0;
    int m_rowLimit = 0;
    bool m_truncated = false;
    std::shared_ptr<Database::Conn> m_conn;
    std::shared_ptr<Database::Conn> m_preparedConn;
    std::shared_ptr<UserSql> m_preparedUser;    // its statements refer to it
    std::vector<std::shared_ptr<DbStmt>> m_prepared;
    QString m_preparedIn;                       // the database name they were prepared for
};

// The text a grid shows for a stored value of the field (see Field::displayText).
QString formatFieldValue(const FieldDef& f, const QVariant& storage);

// Local SQL text with its table names mapped to the layer's names (exposed for tests).
QString rewriteTableNames(const QString& sql);

} // namespace plat
