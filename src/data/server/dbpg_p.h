#pragma once
// The PostgreSQL driver: the tables of one folder in one schema of the server's database.
// - Names: the layer's names are matched without regard to case, so every name is kept in
//   lower case on the server (the SQL text is translated: quoted and bare names lowered,
//   '?' and ':name' to $n, UPPER/LOWER/LIKE through ICU so accented letters fold, UNACCENT
//   to translate() with the local driver's letter pairs).
// - Text columns compare byte-wise (COLLATE "C"); NULL sorts first as on SQLite.
// - Each table has a hidden identity column "rowid"; inserts skip rows whose key exists and
//   report a KeyViolation, so a failed insert never aborts a batch's transaction.
// - Record and table locks are session advisory locks keyed by table and row: nothing stays
//   open on the server while a clerk edits, and the locks of a workstation that dies go with
//   its connection. Holders in one process are told apart here.
// - Every write statement notifies the folder's channel; cursors read the count of
//   notifications as the data version, so rows read ahead are dropped when anyone wrote
//   (seen, as on SQLite, by the connection's next statement).
// - Inside a batch, statements whose outcome the caller does not wait for (an unlock, an
//   edit's write) are queued in pipeline mode and go with the connection's next round trip,
//   whose own statements follow them in the same pipeline; their outcome is read first. A
//   late failure dooms the batch. An edit's lock and its re-read go in one pipeline too (with
//   the range reads of cursors that follow the lock; a checked cursor's range is read there
//   with each row's lock taken by the same statement, so that its walk's edits need no round
//   trip of their own). A walk's stretch (sendPairsForBatch) goes ahead of its use: sent with
//   a flush request and no sync, its results are parked as they come, read with the
//   statements sent before them, and taken without waiting where they came. Edits of one
//   table's same fields and inserts of a table go as one statement each, where no row's writes change order;
//   consecutive unlocks too. Such writes go to the server a few at a time, and rows a bulk
//   append holds go ahead of the statement that needs them.
// - Tables leave room on their pages, and an index stops after the fields that hold the
//   whole primary key, so that an edit of other fields rewrites the row alone.
#include "data/dbdriver_p.h"
#include "data/dbtraffic.h"

#include <libpq-fe.h>
#include <QCryptographicHash>
#include <QtEndian>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace plat::pg {

const char* const kCatalogueSchema = "paymora";
const char* const kChannel = "paymora";

// ---------------------------------------------------------------- traffic

// libpq's calls that send statements or wait for the server, counted (see dbtraffic.h): a
// send outside pipeline mode is answered before anything else goes, so it is a round trip;
// in pipeline mode the sync is.
inline void sentStatements(long long n, bool waits)
{
    ServerTraffic& t = serverTraffic();
    t.statements.fetch_add(n, std::memory_order_relaxed);
    if (waits) t.roundTrips.fetch_add(1, std::memory_order_relaxed);
}
// The statements of a text (';' between them; a last ';' ends the text).
inline long long statementsIn(const char* sql)
{
    long long n = 1;
    bool open = false;            // a ';' met, nothing after it yet
    for (const char* p = sql; *p; ++p) {
        if (*p == ';') open = true;
        else if (open && *p != ' ' && *p != '\n') { ++n; open = false; }
    }
    return n;
}
inline bool pipelineOff(PGconn* c) { return PQpipelineStatus(c) == PQ_PIPELINE_OFF; }
inline PGresult* pqExec(PGconn* c, const char* sql)
{
    sentStatements(statementsIn(sql), true);
    return PQexec(c, sql);
}
inline PGresult* pqExecParams(PGconn* c, const char* sql, int n, const Oid* types, const char* const* values, const int* lengths,
                              const int* formats, int resultFormat)
{
    sentStatements(1, true);
    return PQexecParams(c, sql, n, types, values, lengths, formats, resultFormat);
}
inline PGresult* pqExecPrepared(PGconn* c, const char* name, int n, const char* const* values, const int* lengths,
                                const int* formats, int resultFormat)
{
    sentStatements(1, true);
    return PQexecPrepared(c, name, n, values, lengths, formats, resultFormat);
}
inline PGresult* pqPrepare(PGconn* c, const char* name, const char* sql, int n, const Oid* types)
{
    sentStatements(1, true);
    return PQprepare(c, name, sql, n, types);
}
inline PGresult* pqDescribePrepared(PGconn* c, const char* name)
{
    sentStatements(0, true);
    return PQdescribePrepared(c, name);
}
inline int pqSendQueryParams(PGconn* c, const char* sql, int n, const Oid* types, const char* const* values, const int* lengths,
                             const int* formats, int resultFormat)
{
    sentStatements(1, pipelineOff(c));
    return PQsendQueryParams(c, sql, n, types, values, lengths, formats, resultFormat);
}
inline int pqSendQueryPrepared(PGconn* c, const char* name, int n, const char* const* values, const int* lengths,
                               const int* formats, int resultFormat)
{
    sentStatements(1, pipelineOff(c));
    return PQsendQueryPrepared(c, name, n, values, lengths, formats, resultFormat);
}
inline int pqPipelineSync(PGconn* c)
{
    sentStatements(0, true);
    return PQpipelineSync(c);
}

// ---------------------------------------------------------------- SQL text

struct Token {
    // Escaped: a name spelt with escapes (U&"..."), which only the server reads as it is meant.
    enum Kind { Word, Quoted, Literal, Param, Other, Space, Escaped } kind;
    QString text;
    int end = 0;                      // the offset in the text just past the token
};

struct Translated {
    QByteArray sql;
    QStringList params;                // per $n: the name, "" for '?'
};

// The offset of the quote that closes the one at i (a doubled quote stays inside); in an
// escape string E'...' a backslash keeps the character after it.
int closingQuote(const QString& sql, int i, bool backslashes = false);
// Splits SQL text into tokens as the server reads them (escape and dollar-quoted strings,
// nested comments); comments become blanks.
std::vector<Token> tokenize(const QString& sql);
QString quoted(const QString& name);
// ORDER BY terms without their own NULLS put NULL where SQLite does: first when ascending,
// last when descending (in window and aggregate orders too).
std::vector<Token> sqliteNullOrder(const std::vector<Token>& toks);
// Whether a query's own select list names rowid: else a table's hidden rowid is left out of
// its columns, as SQLite leaves it out of `*`.
bool namesRowid(const std::vector<Token>& toks);
// The layer's SQL (or a user's) in the server's words.
Translated translate(const std::vector<Token>& source);
QString firstWord(const std::vector<Token>& toks);
// The first word of a (translated) statement text, in lower case.
QByteArray leadingWord(const QByteArray& sql);
bool readsOnly(const std::vector<Token>& toks);
// The tables a statement names after FROM or JOIN (and after the commas of a FROM list), in
// lower case; a subquery's own are found the same way.
QStringList tablesNamed(const std::vector<Token>& toks);

// ---------------------------------------------------------------- values

// The decimal digits of a number, added to `out`: QByteArray::number builds a text of its
// own by insertion, and lock keys and rowids go by the thousand.
void appendNumber(QByteArray& out, qint64 v);
QByteArray numberText(qint64 v);
// Numbers as "{1,2,3}", the text of an array.
QByteArray numberArray(const std::vector<qint64>& keys);
QByteArray paramText(const QVariant& v);
// The same into `out`, whose buffer is reused when nobody shares it: a statement's values are
// bound again for every row.
void setParamText(QByteArray& out, const QVariant& v);
// One element of an array's text form: quoted, so that any text stays itself.
void addElement(QByteArray& array, const QByteArray& value, bool null);
// Types whose binary form is read here: numbers as the server holds them (nothing to print
// there or parse here) and texts, whose binary form is their text.
bool readsInBinary(Oid type);
bool readsInBinary(const PGresult* r);
// Whether a column's values are read as texts (see resultValue).
bool readsAsText(Oid type);
// A value that is not NULL, of a column of the type.
QVariant resultValue(const PGresult* r, int row, int col, Oid type);
// The same for a column whose format is known: binary (1) or text (0).
QVariant resultValue(const PGresult* r, int row, int col, Oid type, bool binary);
// The same for the value's bytes.
QVariant resultValue(const char* s, int n, Oid type, bool binary);

enum : Oid { kBool = 16, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
             kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kNumeric = 1700 };

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* r) : r(r) {}
    ~Result() { if (r) PQclear(r); }
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept { if (this != &o) { if (r) PQclear(r); r = o.r; o.r = nullptr; } return *this; }
    QString state() const { const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr; return s ? QString::fromLatin1(s) : QString(); }
    bool ok() const
    {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

class PgDriver;

// A statement prepared on the server, shared by every statement object of its text on the
// connection: a text run again costs its execution only. It belongs to the table definitions
// it was prepared under (epoch); after any change of one it is prepared anew before it runs.
struct Prepared {
    QByteArray name;
    qint64 epoch = 0;
    Result described;                // its columns, asked once
    bool binary = false;             // its rows come in binary form
    quint64 lastUse = 0;
};

class PgStmt : public DbStmt {
public:
    PgStmt(PgDriver& d, std::shared_ptr<Prepared> p, Translated t, bool readOnly, bool isInsert)
        : d(d), ps(std::move(p)), t(std::move(t)), ro(readOnly), isInsert(isInsert)
    {
        values.resize(size_t(this->t.params.size()));
        nulls.assign(values.size(), true);
    }
    ~PgStmt() override;
    void reset() override
    {
        res = Result();
        extraColumns = 0;
        typesOf = nullptr;
        row = -1;
        ran = false;
        for (size_t i = 0; i < values.size(); ++i) nulls[i] = true;
    }
    void bind(int i, const QVariant& v) override
    {
        if (i < 1 || size_t(i) > values.size()) return;
        if (v.isNull() || !v.isValid()) { nulls[size_t(i - 1)] = true; return; }
        setParamText(values[size_t(i - 1)], v);
        nulls[size_t(i - 1)] = false;
    }
    bool step() override;
    int columnCount() override;
    QVariant column(int i) override;
    void columns(int n, std::vector<QVariant>& out) override;
    qint64 columnInt(int i) override;
    QString columnName(int i) override;
    bool columnOrigin(int i, QString* table, QString* field) override;
    QString columnDeclType(int i) override;
    bool readOnly() override { return ro; }
    int paramCount() override { return int(t.params.size()); }
    QString paramName(int i) override { return i >= 1 && i <= t.params.size() ? t.params[i - 1] : QString(); }
    int changes() override { return m_changes; }
    bool runLater(const QString& noRows) override;
    std::vector<const char*> params() const;    // the bound values as the server takes them
    // The result of a run sent by someone else; its last `extra` columns are not the
    // statement's own and stay out of sight.
    void take(Result r, int extra = 0);
    QString named() const { return label.isEmpty() ? QString::fromUtf8(t.sql) : label; }   // what errors name
    // The result, or its description before a run.
    const PGresult* layout();
    // The result's column of the i-th column shown.
    int at(int i)
    {
        if (!hideRowid) return i;
        if (!mapped) mapColumns();
        return i >= 0 && size_t(i) < shown.size() ? shown[size_t(i)] : i;
    }
    void mapColumns();
    // The value of the result's column c on the current row, not NULL.
    QVariant value(int c) { return value(c, PQgetvalue(res.r, row, c), PQgetlength(res.r, row, c)); }
    // The same of its bytes.
    QVariant value(int c, const char* s, int n);
    // Each column's type and format, asked of the result once, not once a value.
    struct ColumnType {
        Oid type = 0;
        bool binary = false;
        bool text = false;            // read as a text (see readsAsText)
    };
    std::vector<ColumnType> types;
    const PGresult* typesOf = nullptr;
    const ColumnType& typeAt(int c)
    {
        if (typesOf != res.r) {
            typesOf = res.r;
            types.resize(size_t(PQnfields(res.r)));
            for (int i = 0; i < int(types.size()); ++i) {
                const Oid t = PQftype(res.r, i);
                types[size_t(i)] = {t, PQfformat(res.r, i) == 1, readsAsText(t)};
            }
        }
        return types[size_t(c)];
    }
    // The server's statement, prepared anew first when a table definition changed since.
    const QByteArray& serverName();
    bool binary() const { return ps->binary; }

    PgDriver& d;
    std::shared_ptr<Prepared> ps;   // the server's statement
    Translated t;
    bool ro;
    bool isInsert;
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    Result res;
    int extraColumns = 0;            // at the end of res: see take()
    int row = -1;
    bool ran = false;
    int m_changes = 0;
    bool user = false;               // a user's text: errors in the user's words
    bool hideRowid = false;          // leaves the tables' rowid out of the columns
    bool restricted = false;         // prepared under a restricted user's search path
    bool mapped = false;
    std::vector<int> shown;
    // The last text read from each column and its value: the rows of a range repeat most of
    // their texts (the key's leading fields), which are then shared, not decoded again. Kept as
    // a QString: a QVariant made of one costs less than a copy of a QVariant, which goes by its
    // type's table.
    struct LastText {
        bool read = false;           // none yet: an empty text is no match for it
        std::string bytes;
        QString value;
    };
    std::vector<LastText> lastTexts;
};

class PgUserSql;
class PgBulk;

// ---------------------------------------------------------------- driver

class PgDriver : public Driver {
public:
    PgDriver(const QString& conninfo, const QString& winFolder);
    // The SQL console's connection to a folder's schema, logged in as the console's own role:
    // one statement runs on it, then it closes, so nothing the statement sets reaches the
    // program's connection. A role holding more than the console may is refused.
    struct ForConsole {};
    PgDriver(const QString& conninfo, const QString& role, const QString& folderSchema, ForConsole);
    // The console's role of this connection's folder (made by the administrator's function
    // paymora_console.papel, named after `baseRole`) and what it needs there, granted by the
    // program's role once a connection: USAGE on the schema and on the case functions' schema,
    // row reads and writes on its tables (also those made later), nothing on the catalogue.
    QString grantConsole(const QString& baseRole);
    void connectTo(const QString& conninfo, std::vector<std::pair<QByteArray, QByteArray>> options, const QString& failure);
    QString consoleGranted;           // the folder's console role, once prepared
    QString conninfoGiven;            // as the settings give it, for the console's connection
    bool openSchema(const QString& folder);
    void createSchema(const QString& folder, const QString& winFolder);
    ~PgDriver() override;

    QString where() const override { return host; }
    int walkPageRows() const override { return 1024; }
    bool indexesEndWithRowid() const override { return false; }
    bool indexesStopAtKey() const override { return true; }
    bool sharesIndexes() const override { return true; }
    void opening(const QString& table) override;
    QSet<QString> counted;            // tables whose row counts this connection looked at

    std::unique_ptr<DbStmt> prepare(const QString& sql) override;

    // -------- statements prepared once per connection

    // The layer's texts as the server takes them, translated once each.
    struct LayerText {
        Translated t;
        bool ro = false, isInsert = false, hideRowid = false;
    };
    static constexpr qsizetype kMostTexts = 1024;
    QHash<QString, LayerText> texts;
    const LayerText& layerText(const QString& sql);
    // The first statement of a user's text (not a restricted one) as the server takes it, by
    // the text from that statement on: a run opens the same few queries group after group.
    struct UserText {
        Translated t;
        int bytes = 0;                // of the text, the statement and its ';'
        bool blank = false, ro = false, hideRowid = false, ddl = false;
        QStringList tables;           // that a query reads (tablesNamed)
    };
    QHash<QByteArray, UserText> userTexts;
    // The server's statements by their text ("r:" before a restricted user's, whose names
    // resolve under another search path). Bounded: the least used of those that no statement
    // object holds go. A change of any table definition, by this connection or (as its
    // notification tells) another workstation, retires them all, so that no statement runs
    // with the parameter or column types of a table as it was.
    static constexpr size_t kMostPrepared = 256;
    std::unordered_map<QByteArray, std::shared_ptr<Prepared>> preparedByText;
    std::vector<std::shared_ptr<Prepared>> retired;    // still held by statement objects
    std::vector<QByteArray> unused;                     // server statements to deallocate
    qint64 preparedEpoch = 0;
    quint64 useSeq = 0;
    qint64 ownDdl = 0;                                  // definitions this connection changed
    // Changes with every change of a table definition that this connection knows of.
    qint64 definitionsEpoch();
    // The definitions' epoch, the statements prepared under an older one retired first.
    qint64 statementsEpoch();
    std::shared_ptr<Prepared> serverStatement(const QByteArray& sql, bool restricted, Result& failed);
    void retireStatements(qint64 epoch);
    void evictStatements();
    // The server statements nobody uses any more, in one round trip; not in a transaction that
    // failed, where the server refuses everything.
    void deallocateUnused(PGconn* c);
    // A statement object's server statement for the definitions as they are now.
    void reprepare(PgStmt& st);
    void exec(const QString& sql) override;
    static bool changesDefinitions(const std::vector<Token>& toks);
    // This connection's statements are prepared anew; other workstations read the table
    // definitions afresh.
    void definitionsChanged(const QString& what);
    // Also a connection that looks idle and whole while its server went away: the socket
    // is read (no round trip) to find it closed, so that it is not handed out again.
    bool broken() const override;
    void renamed() override;
    qint64 insert(DbStmt& st, const QString& table) override;
    qint64 insertLater(DbStmt& st, const QString& quotedTable, const QString& table) override;
    // Identities of a table's rows drawn ahead from its sequence, in blocks, for the inserts
    // sent without waiting; and the insert that takes one, with its row.
    struct Drawn {
        std::deque<qint64> ids;
        int block = 32;               // the next block's size: doubled by each draw, up to kMostDrawn
        QByteArray sequence;          // the table's identity sequence
        std::unique_ptr<DbStmt> insert;
        QString keyTaken;             // what a key found taken dooms the batch with
        // The insert of st's row with the next identity, bound.
        DbStmt& withId(DbStmt& st);
    };
    static constexpr int kMostDrawn = 1024;
    std::map<QString, Drawn> drawn;   // by the table's name
    // A table dropped and made again has a new sequence: what was drawn from the old one goes
    // when any workstation changed a table definition since.
    qint64 drawnDdl = 0;
    void forgetStaleIds();
    qint64 drawId(Drawn& d, const QString& quotedTable, const QString& table);
    QString insertSql(const QString& quotedTable, int fields) override;
    std::unique_ptr<DbBulk> bulk(const QString& quotedTable, const std::vector<FieldDef>& fields, const QString& label) override;

    void begin() override { runText("BEGIN"); }
    void commit() override { runText("COMMIT"); }
    void rollback() noexcept override;
    bool inTransaction() override;
    void beginBatch() override { begin(); }
    void commitBatch(bool sync) override;

    // As SQLite's data version: the commits that the connection's last statement could see.
    // Their notifications come before that statement's result, so the ones parsed already
    // tell; a cursor asks at every step, and a read of the socket each time cost more than
    // the rows.
    quint32 dataVersion() override;
    qint64 schemaVersion() override;
    std::unique_ptr<Locker> locker() override;
    // The program, user and workstation of another session holding a record lock; empty
    // when none does or the server does not say.
    QString lockHolder(qint64 key);
    bool followNextLock(DbStmt* st) override;
    void unfollow(DbStmt* st) override;
    std::vector<PgStmt*> followers;
    // Followers whose rows' locks go with them (Locker::lockRowsOf): the holder, its set of
    // keys, the keys' base and, once the follower ran, the keys taken.
    struct RowLocks {
        PgStmt* st = nullptr;
        const void* holder = nullptr;
        std::unordered_set<qint64>* held = nullptr;
        qint64 base = 0;
        bool ran = false;
        std::vector<qint64> taken;
    };
    std::vector<RowLocks> rowLocks;
    // The statement that takes the locks of the rows a follower reads, by the follower's text.
    std::shared_ptr<Prepared> rowLockStatement(PgStmt& f, Result& failed);
    RowLocks* rowLocksOf(const PgStmt* f);
    // A follower as a lock's round trip sends it: its statement and parameters, or the
    // statement that reads its rows with their locks (see rowLockStatement).
    struct Follower {
        PgStmt* st;
        QByteArray name;
        std::vector<const char*> params;
        std::shared_ptr<Prepared> lockStmt;   // null: no row locks
        qint64 baseKey = 0;                   // the rows' keys are it plus the rowid
        QByteArray base;
        std::vector<const char*> lockParams;
    };
    std::vector<Follower> sentFollowers(const std::vector<PgStmt*>& fs);
    // The keys of the rows whose locks a follower's read took (none: it took no locks).
    static std::vector<qint64> rowKeysTaken(const Follower& f, const Result& lr);
    // The exclusive lock of `key`, then st's read and the followers', into the pipeline.
    // With `pair`, both keys in one statement (none kept unless both are taken).
    static bool sendLockRead(PGconn* c, const QByteArray& key, const QByteArray& pair, const QByteArray& name,
                             const std::vector<const char*>& v, bool binary, const std::vector<Follower>& fl);
    // What they found (out: the lock's, the read's, each follower's): taken, the locks held
    // for their holders, the rows handed to the statements.
    // A pair key taken with it goes to the batch (lockForBatch).
    void tookLockRead(const void* holder, qint64 key, qint64 pair, PgStmt& st, const std::vector<Follower>& fl,
                      std::vector<Result>& out, bool& taken);

    // -------- a stretch's locks and reads sent ahead (sendPairsForBatch)

    // Sent in the pipeline with a flush request, without waiting: the server answers while the
    // program works on, and the results are read (parked here) with the statements sent before
    // them: the locks' result, then each read's.
    struct Ahead {
        std::vector<Result> out;
        size_t unread = 0;
        size_t given = 0;                       // the pairs given
        std::vector<size_t> asked;              // those sent, by their place among them
        std::vector<qint64> first, second;
        std::vector<PgStmt*> reads;
    };
    std::unique_ptr<Ahead> ahead;
    void dropAhead() override;
    void dropAheadQuietly() noexcept;
    // Reads the results that came before the ahead's and its own; false when the connection failed.
    bool readAhead() noexcept;
    void keepUntilBatchEnd(qint64 key, bool exclusive = true) override;
    void releaseBatchLocks() override;
    bool lockForBatch(qint64 key) override;
    bool heldForBatch(qint64 key) const override;
    bool sendPairsForBatch(const std::vector<std::pair<qint64, qint64>>& pairs, const std::vector<DbStmt*>& reads) override;
    std::vector<bool> takePairsForBatch() override;
    // The keys of a stretch sent ahead that the server gave, held to the batch's end; for each
    // pair given, whether it was taken.
    std::vector<bool> keepPairsTaken(const Ahead& a);
    // Keys taken by lockPairsForBatch: transaction-level locks, which the server lets go at
    // the batch's end (a savepoint undone after them keeps them); nobody here lets them go.
    std::unordered_set<qint64> batchEndKeys;
    void letGoForBatch(qint64 key) override
    {
        if (!inBatch && batchKeys.erase(key)) unlockFor(&batchKeys, key);
    }
    void pairNextLock(qint64 key) override { nextPair = key; }
    qint64 nextPair = 0;
    // Another holder here has the key (the batch's own hold aside).
    bool heldHereElsewhere(qint64 key) const;
    std::unordered_set<qint64> batchKeys;               // their holder is &batchKeys
    bool holdNamed(const QString& name, bool take) override;
    bool namedHeld(const QString& name) override;
    std::map<QString, int> namedHolds;                  // this connection's holders of each name
    bool namedLock(const char* sql, const QString& name);
    void applyDurability() override;
    int syncApplied = -1;             // the session's synchronous_commit as set here; -1 unknown
    // A batch committed unsynced is on the server's disk only once its WAL is flushed: a
    // run that committed such batches ends with one synchronous commit, which flushes them.
    void flush() override;
    void sendWrites() override;
    bool unsynced = false;            // a batch was committed unsynced since the last flush()

    QString catalogueSql() override { return QString(); }   // made when the schema is
    QString columnSql(const FieldDef& f) override;
    QString tableSql(const QString& quotedTable, const QStringList& columns) override;
    bool layoutChanges() const override { return true; }
    // The table's indexes on the server: name, unique, primary.
    std::unique_ptr<DbStmt> tableIndexes(const QString& table);
    std::map<QString, bool> layerIndexes(const QString& table) override;
    QString storedStorage(const QString& table) override;
    QString storageOf(const QString& table) const override;
    void restore(const QString& table, const QString& storage) override;
    QString nulls(bool up) override { return up ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"); }
    QStringList storageCheck() override;
    QStringList storedColumns(const QString& table) override;
    bool indexExists(const QString& name) override;
    std::unique_ptr<UserSql> userSql(const QString& shown, bool restricted, int ms, bool forWrite) override;

    // -------- the connection

    // The connection, ready for a statement: what was sent without waiting is collected, and
    // rows that bulk appends hold go first (all of them: the statement's text is not known).
    PGconn* check() { return readyFor(nullptr, false); }
    // The same for a statement of the given (translated) text: held rows go first only where
    // it needs them (see controlsTransaction and PgBulk::needs).
    PGconn* checkFor(const QByteArray& sql) { return readyFor(&sql, false); }
    // The same for a statement that pipelined() sends: what was sent without waiting stays
    // unread, to be read with its results in the same round trip.
    PGconn* joinFor(const QByteArray& sql) { return readyFor(&sql, true); }
    PGconn* readyFor(const QByteArray* sql, bool join);
    // Sends the commands in pipeline mode after what was sent without waiting, up to one sync,
    // and reads first the outcome of those, then the commands' results into `out` (n of
    // them). A failure among the earlier ones leaves the commands' results aborted (fail()
    // names the failure). false when the connection failed.
    bool pipelined(const std::function<bool(PGconn*)>& send, Result* out, int n);
    // A prepared statement run at once, after what was sent without waiting.
    // binary: the rows in binary form (the values read them by each column's format).
    Result execPrepared(PGconn* c, const char* name, const std::vector<const char*>& v, bool binary = false);
    // A prepared write under a savepoint of its own, the three sent at once: on its failure the
    // savepoint undoes it alone and the failed result is returned.
    Result runGuarded(const QByteArray& stmt, const std::vector<const char*>& v);
    // Every statement that names a table sees the rows that bulk appends hold back for it; a
    // rollback drops them. `sql` null: a statement of unknown text, which sees them all.
    void sendHeld(const QByteArray* sql = nullptr) noexcept;
    void touchBulks(const QByteArray* sql) noexcept;  // only marks what statements need the rows
    void dropHeld() noexcept;

    // -------- statements sent without waiting

    // A statement queued in pipeline mode, its outcome not read yet.
    struct Later {
        QString what;                 // what its failure names: it dooms the batch
        QString noRows;               // a write that changed fewer rows dooms the batch with this
        int rows = 1;                 // the rows it is to change
        std::vector<qint64> unlockKeys = {};   // unlocks (failures doom nothing): their keys and kind
        bool unlockShared = false;
        bool key = false;             // no row written: a key found taken
        PgBulk* group = nullptr;      // a bulk append's group: its savepoint, insert and release
        bool discard = false;         // its results are dropped
        int park = -1;                // its result goes to ahead->out[park]
    };
    static constexpr size_t kMostLater = 256;   // collected at once beyond this
    // Pipeline mode for them. libpq keeps the single-row mode of a user's statement run before
    // for the first command of the next pipeline: a command whose results are dropped takes it.
    bool singleRowLeft = false;
    bool enterPipeline();
    std::deque<Later> later;
    bool piped = false;               // the connection is in pipeline mode for them
    // Unlocks that failed in a transaction the server had ended: sent again once it is over.
    std::vector<std::pair<qint64, bool>> staleUnlocks;
    // A bulk group that fell short in the pipeline (or failed), replayed one row at a time once
    // the pipeline is over; what the server skipped after a failure (statements of the batch,
    // not the caller's own, which go again) dooms the batch.
    PgBulk* groupFailed = nullptr;
    QString groupFailure;             // the failure, in case the replay finds none
    bool groupErred = false;          // it failed on the server, not only skipped a taken key
    bool skippedAfterGroup = false;
    bool rollingBack = false;
    void replayGroup() noexcept;

    // The connection ready for one more statement sent without waiting; held rows that the
    // statement (of text `sql`) needs go first. Such statements stay in libpq's buffer until
    // the connection's next round trip sends them with its own (or kMostLater are waiting).
    PGconn* pipeline(const QByteArray& sql);
    // After the statement was sent by pipeline(): the note of what it was.
    void sentLater(Later l);
    // Writes sent without waiting go to the server a few at a time, which stores them while
    // the program goes on: each send costs a system call here and a wake-up there.
    static constexpr int kSendEvery = 8;
    int unsent = 0;                   // writes in libpq's buffer since the last send
    bool sendSome() noexcept;
    // -------- queued writes that go together

    // Writes of one row by its rowid whose outcome the caller need not wait for: updates of a
    // row's fields (as Table's edits write them) and inserts of a row whose rowid was drawn
    // ahead. They wait here, unsent, until anything else is to go to the server (readyFor and
    // collect send them first), so every later statement finds them done; meanwhile the writes
    // of one shape (a table's insert, or an update of its same fields) go as one statement
    // over arrays of their values. A write joins the last statement of its shape, not past a
    // write of the same row: a row's writes keep their order, and one statement writes a row
    // once. Writes of other rows meet only by a unique key, which none of these changes (an
    // edit of a key field waits for its outcome: see Table::post). Updates of one table's other
    // fields join it too: the statement then sets the union of the fields, each row's mask
    // saying which of them it sets (the others keep the row's own value). Unlocks that follow
    // one another go as one statement each kind, after the writes.
    struct Shape {
        bool usable = false;
        QByteArray name;              // the statement over arrays, prepared
        QByteArray table;             // the table, as the statements name it
        std::vector<int> params;      // per array: the single statement's parameter
        size_t rowidAt = 0;           // the array of the rowids
        // An update's fields as the statement names them and, per array, the type of its
        // elements (the rowids' first).
        std::vector<QByteArray> fields, types;
        bool masked = false;          // over the union of updates' fields: arrays rowid, mask, fields
        int tableId = 0;              // the table's number here (see tableIds)
        quint64 gen = 0;              // the definitions it was made under (see shapeGen)
        // Updates of other fields that joined a run of this shape: theirs, and the union shape
        // (null: they go apart). Asked for every write.
        mutable std::vector<std::pair<const Shape*, const Shape*>> unions;
    };
    static constexpr size_t kMostMasked = 62;   // fields a mask's bigint can tell
    std::map<QByteArray, Shape> shapes;   // by the single statement's text
    // Shapes of definitions that changed, kept while queued writes may point at them.
    std::vector<std::map<QByteArray, Shape>> retiredShapes;
    struct Run {
        const Shape* shape = nullptr;
        QByteArray single;            // the single statement, prepared: a run of one goes as it
        std::vector<QByteArray> first;
        std::vector<bool> firstNull;
        QString what, noRows;
        bool key = false;             // no row written is a key found taken
        std::vector<QByteArray> arrays;   // array texts, each still open
        int rows = 0;
    };
    std::vector<Run> queued;          // in the order they go
    // By table and rowid: the last run that writes the row.
    struct RowHash {
        size_t operator()(const std::pair<int, qint64>& k) const noexcept
        {
            return std::hash<qint64>()(k.second) ^ (size_t(k.first) * 0x9e3779b97f4a7c15ULL);
        }
    };
    std::unordered_map<std::pair<int, qint64>, size_t, RowHash> queuedRows;
    std::unordered_map<QByteArray, int> tableIds;   // tables as the statements name them, numbered
    quint64 shapeGen = 0;             // changes when the shapes retire
    void stamp(Shape& s);             // numbers a new shape's table and generation
    size_t queuedCount = 0;
    std::vector<qint64> unlocksQueued[2];   // exclusive, shared

    const Shape* shapeOf(PgStmt& st);
    const Shape* insertShapeOf(PgStmt& insert);
    Result describeParams(PgStmt& st);
    const Shape* prepareShape(Shape& s, const QByteArray& sql, PgStmt& st);
    bool queueUpdate(PgStmt& st, const QString& noRows);
    void queueWrite(PgStmt& st, const Shape& s, const QString& what, const QString& noRows, bool key);
    // The update over the union of a run's fields and an update's, prepared; null where they
    // cannot go as one. `prepared`: false when it was prepared just now, which sent the queue.
    const Shape* unionShape(const Shape& run, const Shape& add, bool& prepared);
    // A run's arrays laid out for the union shape `u` of its fields and more.
    static void widen(Run& r, const Shape& u);
    void queueUnlock(qint64 key, bool shared);
    // Sends what waits here into the pipeline, after what was sent without waiting. Mostly a
    // round trip follows at once, whose sync sends them; `early`: the queue is full, and they go
    // ahead as other writes sent without waiting do.
    void sendQueued(bool early = false) noexcept;
    void dropQueuedWrites() noexcept;
    void dropQueued() noexcept;

    // Sends what was sent without waiting, reads its outcome and leaves pipeline mode.
    void collect() noexcept;
    void connectionGone() noexcept;
    // The outcome of each statement sent without waiting, in order; false when the connection
    // failed. After a failure the server skips the rest up to the sync (they come aborted): a
    // write skipped so belongs to a batch doomed already; an unlock skipped goes again later.
    bool readLater() noexcept;
    bool readOneLater() noexcept;
    // Reads until libpq holds the next result, sending nothing; for results of statements
    // sent already, which libpq's own wait does not know.
    void awaitInput(PGconn* c) noexcept;
    // A statement the server skipped after an earlier failure; one after a failed bulk group
    // waits for the group's replay to say why.
    void skipped(const QString& what) noexcept;
    bool readGroup(const Later& l) noexcept;
    // A failure found late: the batch cannot commit any more.
    void doom(const QString& why, bool key = false) noexcept;
    void unlockStale() noexcept;
    [[noreturn]] void lost(const QString& reason = QString());
    // Whether a failed statement's result means that the connection is gone: the status, a
    // SQLSTATE of classes 08 and 57P, or a failure of libpq's own (no SQLSTATE) on a socket
    // that the server closed.
    bool gone(const Result& r) const;
    // Runs a statement text without parameters.
    void run(const QByteArray& sql, const QString& what);
    void runText(const char* sql) { run(QByteArray(sql), QString::fromLatin1(sql)); }
    // What a failed statement's error says, in the layer's words.
    QString failureText(const Result& r, const QString& what) const;
    [[noreturn]] void fail(const Result& r, const QString& what);
    // readSocket: also what arrived since the last statement.
    void drainNotifies(bool readSocket);
    // The table name of a column's table, by the server's identity of the table.
    QString relationName(Oid rel);

    PGconn* conn = nullptr;
    QString host;
    QString schema;
    QByteArray schemaUtf8;
    bool dead = false;
    bool ended = false;               // the server said it ends the session (read while idle)
    quint64 stmtSeq = 0;
    quint32 version = 0;
    qint64 ddlVersion = 0;
    std::map<Oid, QString> relNames;
    std::vector<PgBulk*> holding;     // bulk appends holding rows not sent yet
    std::vector<PgBulk*> bulks;       // bulk appends whose rows go on their own
    PgBulk* flying = nullptr;         // the bulk append whose group the server is storing
    bool needsHeld(const QByteArray& sql) const;
    bool lockStatements = false;      // the advisory lock calls are prepared
    // Local holders of each advisory lock key and what this session holds on the server. A key
    // has a holder or two: they are kept in a short list, not a tree of their own.
    struct Holders {
        using Entry = std::pair<const void*, bool>;    // holder, exclusive
        // Two in place; more move all of them to `more`.
        std::array<Entry, 2> few{};
        size_t inFew = 0;
        std::vector<Entry> more;
        const Entry* begin() const { return more.empty() ? few.data() : more.data(); }
        const Entry* end() const { return begin() + size(); }
        size_t size() const { return more.empty() ? inFew : more.size(); }
        bool empty() const { return size() == 0; }
        size_t count(const void* h) const { return std::find_if(begin(), end(), [h](const Entry& e) { return e.first == h; }) != end(); }
        bool& operator[](const void* h)
        {
            Entry* at = const_cast<Entry*>(std::find_if(begin(), end(), [h](const Entry& e) { return e.first == h; }));
            if (at != end()) return at->second;
            if (more.empty() && inFew < few.size()) {
                few[inFew] = {h, false};
                return few[inFew++].second;
            }
            if (more.empty()) more.assign(few.begin(), few.end());
            return more.emplace_back(h, false).second;
        }
        size_t erase(const void* h)
        {
            if (!more.empty()) {
                auto it = std::find_if(more.begin(), more.end(), [h](const Entry& e) { return e.first == h; });
                if (it == more.end()) return 0;
                more.erase(it);
                if (more.empty()) inFew = 0;
                return 1;
            }
            for (size_t i = 0; i < inFew; ++i)
                if (few[i].first == h) {
                    few[i] = few[--inFew];
                    return 1;
                }
            return 0;
        }
    };
    struct Key { Holders holders; bool serverShared = false; bool serverExclusive = false; };
    std::unordered_map<qint64, Key> locks;

    // Prepared once: every Edit and Post takes and releases one.
    // The two let go of each key of an array; the one after them takes each key of one.
    static constexpr const char* kLockNames[] = {"pm_lock", "pm_lock_shared", "pm_unlock", "pm_unlock_shared",
                                                 "pm_unlock_each", "pm_unlock_each_shared", "pm_lock_each", "pm_lock_pair",
                                                 "pm_lock_pairs_batch"};
    PGconn* lockConnection();
    bool serverLock(qint64 key, bool exclusive, bool take);
    // An exclusive lock that nobody here holds, then the read, in one round trip. false: the
    // backend's plain way is to be taken (someone here has the key).
    bool lockThenRead(const void* holder, qint64 key, PgStmt& st, bool& taken);
    // Exclusive locks on each key that nobody here holds, then the read, in one round trip.
    std::vector<bool> lockEachThenRead(const void* holder, const std::vector<qint64>& keys, PgStmt& st);
    // Brings the session's locks on the key in line with its local holders.
    bool syncLock(qint64 key);
    bool lockFor(const void* holder, qint64 key, bool exclusive);
    // A key the server just gave this session by a statement of the driver's: the holder's, exclusive.
    void tookOnServer(const void* holder, qint64 key)
    {
        Key& k = locks[key];
        k.holders[holder] = true;
        k.serverExclusive = true;
    }
    void unlockFor(const void* holder, qint64 key);
};


} // namespace plat::pg
