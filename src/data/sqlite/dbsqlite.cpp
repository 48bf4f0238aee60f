// The SQLite driver: one database file per folder ("paymora.sqlite", WAL), record locks on
// the folder's lock file, the accent-aware text functions, and the authorizer that keeps
// restricted text to the folder's own rows.
#include "data/dbdriver_p.h"
#include "platform/encoding.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <string>
#include <thread>
#include <utility>
#include <unordered_map>
#include <unistd.h>
#include <vector>

namespace plat {

const char* const kSqliteFile = "paymora.sqlite";
const char* const kSqliteLockFile = "paymora.locks";

namespace {

// New database and lock files: their owner only (the login tables hold passwords, the company
// tables names and pay). A folder of SQLite tables serves one machine's account.
constexpr mode_t kFileMode = 0600;
// Below every table's range: the mark of writers waiting for their turn.
constexpr qint64 kWaitingWriterByte = 1;
// The size of the pieces SQLite maps its WAL index in; the header opens the first.
constexpr int kWalIndexPage = 32768;

bool diskFull(int systemErrno) { return systemErrno == ENOSPC || systemErrno == EDQUOT; }

// What the user reads when the disk refused a read or write of a folder's database; empty
// for other errors, which keep the engine's own text.
QString diskFailure(int rc, int systemErrno, const QString& folder)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Disco cheio: não foi possível gravar o banco de dados da pasta %1. "
                              "Libere espaço no disco e repita a operação.").arg(folder);
    case SQLITE_IOERR:
        if (diskFull(systemErrno)) return diskFailure(SQLITE_FULL, 0, folder);
        return QStringLiteral("Erro de disco: o banco de dados da pasta %1 não pôde ser lido ou gravado (erro %2 do sistema).")
            .arg(folder).arg(systemErrno);
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados da pasta %1 não pode ser gravado: o disco, a pasta ou o arquivo "
                              "só permite leitura.").arg(folder);
    case SQLITE_CANTOPEN:
        if (diskFull(systemErrno)) return diskFailure(SQLITE_FULL, 0, folder);
        return QStringLiteral("Não foi possível abrir o banco de dados da pasta %1 (erro %2 do sistema).").arg(folder).arg(systemErrno);
    default:
        return QString();
    }
}

// Locks on one byte of the folder's lock file per key: open file description locks, so
// each holder (a cursor) is its own owner and a dead process's locks go with it.
class LockFile : public Locker {
public:
    explicit LockFile(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
        if (m_fd < 0 && diskFull(errno))
            throw DbError(QStringLiteral("Disco cheio: não foi possível criar o arquivo de bloqueios %1").arg(path));
        if (m_fd < 0) throw DbError(QStringLiteral("Não foi possível abrir o arquivo de bloqueios %1").arg(path));
    }
    ~LockFile() override { if (m_fd >= 0) ::close(m_fd); }
    bool lock(qint64 offset, bool exclusive) override
    {
        struct flock fl = byteLock(exclusive ? F_WRLCK : F_RDLCK, offset);
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw DbError(QStringLiteral("Falha ao bloquear registro (erro %1)").arg(errno));
    }
    void unlock(qint64 offset) override
    {
        struct flock fl = byteLock(F_UNLCK, offset);
        ::fcntl(m_fd, F_OFD_SETLK, &fl);
    }
    // Another open description (this or another process) holds a lock on the byte.
    bool heldElsewhere(qint64 offset) override { return anyHeldElsewhere(offset, offset); }
    bool anyHeldElsewhere(qint64 from, qint64 to) override
    {
        struct flock fl = byteLock(F_WRLCK, from);
        fl.l_len = to - from + 1;
        if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) return false;
        return fl.l_type != F_UNLCK;
    }
private:
    static struct flock byteLock(short type, qint64 offset)
    {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = 1;
        return fl;
    }
    int m_fd = -1;
};

QString argText(sqlite3_value* v)
{
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

void sqlCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const bool up = sqlite3_user_data(ctx) != nullptr;
    const QByteArray out = (up ? argText(argv[0]).toUpper() : argText(argv[0]).toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqlUnaccent(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QByteArray out = withoutAccents(argText(argv[0])).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) { sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1); return; }
        esc = e.toCaseFolded()[0];
    }
    // like(pattern, text): the argument order of SQLite's own function.
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]).toCaseFolded(), argText(argv[1]).toCaseFolded(), esc));
}

// The length to bind a text of `n` bytes followed by its NUL with: -1, which tells SQLite the
// text is terminated, unless a NUL inside it would cut it short. A CHECK's length() reads a
// terminated text in place; one given by its length it copies first to add the NUL.
int terminatedLength(const char* s, size_t n) { return std::memchr(s, 0, n) ? int(n) : -1; }

void bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) { sqlite3_bind_null(st, i); return; }
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QDate:
        bindValue(st, i, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QTime:
        bindValue(st, i, v.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        const QByteArray b = t.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), terminatedLength(b.constData(), size_t(b.size())), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

// The text into `out` when it is all ASCII (its UTF-8 form, byte for byte): eight characters
// at a time, looked at and narrowed together.
bool asAscii(const QString& t, std::string& out)
{
    const auto* s = reinterpret_cast<const char16_t*>(t.constData());
    const size_t n = size_t(t.size());
    out.resize(n);
    char* o = out.data();
    size_t k = 0;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xff80));
    for (; k + 8 <= n; k += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(c, high), _mm_setzero_si128())) != 0xffff) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(c, c));
    }
#endif
    char16_t any = 0;
    for (; k < n; ++k) {
        any |= s[k];
        o[k] = char(s[k]);
    }
    return any < 0x80;
}

// Whether the text is the ASCII text `b`, byte for byte.
bool sameAscii(const QString& t, const std::string& b)
{
    const auto* s = reinterpret_cast<const char16_t*>(t.constData());
    const size_t n = size_t(t.size());
    if (n != b.size()) return false;
    for (size_t k = 0; k < n; ++k)
        if (s[k] != char16_t(static_cast<unsigned char>(b[k]))) return false;
    return true;
}

// A stored text: most are ASCII, which Latin-1 decodes without UTF-8's work.
QString textOf(const char* s, int n)
{
    return QtPrivate::isAscii(QLatin1StringView(s, n)) ? QString::fromLatin1(s, n) : QString::fromUtf8(s, n);
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(textOf(s, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

bool internalTable(const char* name) { return name && sqlite3_strnicmp(name, "_pm_", 4) == 0; }

// Only plain reads and row changes of the folder's own tables pass; everything else that a
// statement could do to the connection, the schema or other files is denied.
int restrictedAuthorizer(void* arg, int action, const char* a, const char* b, const char*, const char*)
{
    bool allowed = false;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        allowed = true;
        break;
    case SQLITE_READ:
        allowed = !internalTable(a);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        allowed = !internalTable(a) && !(a && sqlite3_strnicmp(a, "sqlite_", 7) == 0);
        break;
    case SQLITE_FUNCTION:
        allowed = !(b && (sqlite3_stricmp(b, "load_extension") == 0 || sqlite3_stricmp(b, "fts3_tokenizer") == 0));
        break;
    default:
        break;
    }
    if (allowed) return SQLITE_OK;
    *static_cast<bool*>(arg) = true;
    return SQLITE_DENY;
}

class SqliteDriver;
class SqliteUserSql;

// Prepared local SQL kept for the next statement object of the same text, so that a text run
// over and over is parsed and planned once per connection. Restricted text is kept apart: its
// statements passed the authorizer, others never met it. A statement is out of the pool while
// an object holds it (two at once of one text have one each); it comes back reset and
// blank. Shared with those objects, which may outlive the driver.
struct UserStmtPool {
    struct Idle {
        sqlite3_stmt* st;
        int used;                     // the bytes of the text it took, up to its tail
        qint64 schema;                // the schema version it was prepared at
        quint64 lastUse;
    };
    static constexpr size_t kMost = 256;
    // A key is the rest of the text from the statement on: the statements of a long script are
    // not kept, so that their keys stay small.
    static constexpr int kLongestText = 4096;
    bool open = true;
    size_t count = 0;
    quint64 uses = 0;
    std::unordered_map<std::string, std::vector<Idle>> idle;

    static std::string key(bool restricted, const char* text, size_t n)
    {
        std::string k;
        k.reserve(n + 1);
        k += restricted ? 'r' : 'u';
        k.append(text, n);
        return k;
    }
    bool take(const std::string& k, Idle& out)
    {
        auto it = idle.find(k);
        if (it == idle.end() || it->second.empty()) return false;
        out = it->second.back();
        it->second.pop_back();
        --count;
        return true;
    }
    void give(std::string&& k, sqlite3_stmt* st, int used, qint64 schema)
    {
        if (!open) { sqlite3_finalize(st); return; }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (count >= kMost) evictOldest();
        idle[std::move(k)].push_back({st, used, schema, ++uses});
        ++count;
    }
    void evictOldest()
    {
        auto oldest = idle.end();
        for (auto it = idle.begin(); it != idle.end(); ++it)
            if (!it->second.empty() && (oldest == idle.end() || it->second.front().lastUse < oldest->second.front().lastUse))
                oldest = it;
        if (oldest == idle.end()) return;
        sqlite3_finalize(oldest->second.front().st);
        oldest->second.erase(oldest->second.begin());
        --count;
        if (oldest->second.empty()) idle.erase(oldest);
    }
    void close()
    {
        for (auto& [k, list] : idle)
            for (const Idle& i : list) sqlite3_finalize(i.st);
        idle.clear();
        count = 0;
        open = false;
    }
};

class SqliteStmt : public DbStmt {
public:
    SqliteStmt(SqliteDriver& d, sqlite3_stmt* st, SqliteUserSql* user = nullptr) : d(d), st(st), user(user) {}
    ~SqliteStmt() override
    {
        // One that failed goes: a fresh prepare reports what is wrong as before.
        if (pool && !failed) pool->give(std::move(poolKey), st, poolUsed, poolSchema);
        else sqlite3_finalize(st);
    }
    // SQLite keeps the values bound before the reset: one bound again with the same value
    // (a cursor's range, the fixed parts of a key) needs no call; the step blanks those that
    // were not.
    void reset() override
    {
        sqlite3_reset(st);
        for (Param& p : params)
            if (p.state == Param::Bound) p.state = Param::Kept;
        anyKept = anyBound;
        anyBound = false;
        m_changes = 0;
    }
    void bind(int i, const QVariant& v) override
    {
        // Sized once: a text buffer that moved would leave the texts bound before it behind.
        if (params.empty()) params.resize(size_t(std::max(sqlite3_bind_parameter_count(st), i)) + 1);
        if (size_t(i) >= params.size()) {
            bindValue(st, i, v);
            return;
        }
        Param& p = params[size_t(i)];
        // The values a row holds bind straight from their storage form, without conversion:
        // their type known from the variant's own type pointer, without a call.
        const QVariant::Private& d = v.data_ptr();
        const QtPrivate::QMetaTypeInterface* type = d.typeInterface();
        if (!type || (d.is_null && isPlainType(type))) {
            blank(i, p);
            return;
        }
        if (type == QMetaType::fromType<double>().iface()) {
            const double x = *static_cast<const double*>(v.constData());
            if (!p.holds(Param::Double) || std::memcmp(&p.number, &x, sizeof x) != 0) {
                sqlite3_bind_double(st, i, x);
                std::memcpy(&p.number, &x, sizeof x);
            }
            markBound(p, Param::Double);
            return;
        }
        if (type == QMetaType::fromType<qlonglong>().iface()) {
            const qint64 x = *static_cast<const qlonglong*>(v.constData());
            if (!p.holds(Param::Integer) || p.integer != x) {
                sqlite3_bind_int64(st, i, x);
                p.integer = x;
            }
            markBound(p, Param::Integer);
            return;
        }
        // An ASCII text (the codes and keys of a row) goes from a buffer of its parameter,
        // which SQLite reads in place until the parameter is bound again or cleared: no UTF-8
        // copy to allocate and no second copy inside SQLite.
        if (type == QMetaType::fromType<QString>().iface()) {
            const QString& t = *static_cast<const QString*>(v.constData());
            if (p.holds(Param::Ascii) && sameAscii(t, p.text)) {
                markBound(p, Param::Ascii);
                return;
            }
            if (asAscii(t, p.text)) {
                sqlite3_bind_text(st, i, p.text.data(), terminatedLength(p.text.data(), p.text.size()), SQLITE_STATIC);
                markBound(p, Param::Ascii);
                return;
            }
        }
        if (v.isNull()) {
            blank(i, p);
            return;
        }
        bindValue(st, i, v);
        markBound(p, Param::Other);
    }
    struct Param {
        enum State : char { Blank, Bound, Kept } state = Blank;   // Kept: bound before the reset
        enum Kind : char { Double, Integer, Ascii, Other } kind = Other;
        double number = 0;
        qint64 integer = 0;
        std::string text;             // an ASCII text, as SQLite reads it
        bool holds(Kind k) const { return state != Blank && kind == k; }
    };
    static bool isPlainType(const QtPrivate::QMetaTypeInterface* type)
    {
        return type == QMetaType::fromType<double>().iface() || type == QMetaType::fromType<qlonglong>().iface() ||
               type == QMetaType::fromType<QString>().iface();
    }
    void markBound(Param& p, Param::Kind kind)
    {
        p.state = Param::Bound;
        p.kind = kind;
        anyBound = true;
    }
    // Every parameter is blank after a reset: a blank one needs no call.
    void blank(int i, Param& p)
    {
        if (p.state != Param::Blank) sqlite3_bind_null(st, i);
        p.state = Param::Blank;
    }
    // The values kept from before the reset that were not bound again.
    void blankKept()
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].state == Param::Kept) blank(int(i), params[i]);
        anyKept = false;
    }
    bool step() override;
    int columnCount() override { return sqlite3_column_count(st); }
    QVariant column(int i) override
    {
        QVariant out;
        decode(i, [&](auto&&... value) { out = QVariant(std::forward<decltype(value)>(value)...); });
        return out;
    }
    // Each value made in place in the row, with one look at the column's value.
    void columns(int n, std::vector<QVariant>& out) override
    {
        if (lastText.size() < size_t(n)) lastText.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            decode(i, [&](auto&&... value) { out.emplace_back(std::forward<decltype(value)>(value)...); });
    }
    qint64 columnInt(int i) override { return sqlite3_column_int64(st, i); }
    // Hands the value of column i to `put`, as the arguments of a QVariant's constructor.
    template <class Put>
    void decode(int i, Put&& put)
    {
        sqlite3_value* v = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: put(); return;
        case SQLITE_INTEGER: put(qint64(sqlite3_value_int64(v))); return;
        case SQLITE_FLOAT: put(sqlite3_value_double(v)); return;
        case SQLITE_TEXT: break;
        default: put(columnValue(st, i)); return;
        }
        // A short text the column held in the row before (a key part, a code) is shared, not
        // decoded and allocated again: a walk reads the same few values over and over.
        const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (n > kSharedText) { put(textOf(s, n)); return; }
        if (size_t(i) >= lastText.size()) lastText.resize(size_t(i) + 1);
        auto& [bytes, value] = lastText[size_t(i)];
        if (!value.isValid() || bytes.size() != size_t(n) || std::memcmp(bytes.data(), s, size_t(n)) != 0) {
            bytes.assign(s, size_t(n));
            value = QVariant(textOf(s, n));
        }
        put(std::as_const(value));
    }
    QString columnName(int i) override { return QString::fromUtf8(sqlite3_column_name(st, i)); }
    bool columnOrigin(int i, QString* table, QString* field) override
    {
        const char* t = sqlite3_column_table_name(st, i);
        const char* o = sqlite3_column_origin_name(st, i);
        if (!t || !o) return false;
        *table = QString::fromUtf8(t);
        *field = QString::fromUtf8(o);
        return true;
    }
    QString columnDeclType(int i) override { return QString::fromUtf8(sqlite3_column_decltype(st, i)).toUpper(); }
    bool readOnly() override { return sqlite3_stmt_readonly(st) != 0; }
    int paramCount() override { return sqlite3_bind_parameter_count(st); }
    QString paramName(int i) override
    {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        return raw ? QString::fromUtf8(raw + 1) : QString();
    }
    int changes() override { return m_changes; }

    SqliteDriver& d;
    sqlite3_stmt* st;
    SqliteUserSql* user;
    int m_changes = 0;
    static constexpr int kSharedText = 32;
    std::vector<std::pair<std::string, QVariant>> lastText;   // by column: its last short text
    std::vector<Param> params;                                // by parameter, from 1
    bool anyBound = false;                                    // since the reset
    bool anyKept = false;
    bool failed = false;
    // Where it goes back to when the object goes (local SQL only).
    std::shared_ptr<UserStmtPool> pool;
    std::string poolKey;
    int poolUsed = 0;
    qint64 poolSchema = 0;
};

// Interrupts the statements of one call once its time limit has passed, and keeps the
// authorizer on the connection only while restricted text is prepared or stepped, so the
// layer's own statements never meet it.
//
// The progress handler runs between the virtual machine's steps, and one step (the sort of
// everything a query gathered) can take minutes: a timer thread interrupts the connection at
// the limit, while one of the call's statements runs and no other statement of the connection
// is busy (an interrupt reaches every statement running on the connection). Restricted text
// sorts and journals in temporary files, not in the program's memory.
class SqliteUserSql : public UserSql {
public:
    SqliteUserSql(SqliteDriver& d, const QString& shown, bool restricted, int ms);
    ~SqliteUserSql() override;
    bool next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out) override;
    void finish(bool) override {}
    static int expire(void* arg)
    {
        auto* u = static_cast<SqliteUserSql*>(arg);
        if (!u->expired && u->timer.elapsed() >= u->ms) u->expired = true;
        return u->expired ? 1 : 0;
    }
    void enter(sqlite3_stmt* running = nullptr);
    void leave();
    [[noreturn]] void fail(int rc);
    qint64 schemaVersion();

    SqliteDriver& d;
    QElapsedTimer timer;
    std::atomic<bool> expired = false;
    bool denied = false;
    bool tempOnDisk = false;          // the connection's temporary storage changed for the call
    std::mutex watchLock;
    std::condition_variable wake;
    bool armed = false;               // a statement of the call runs alone: the timer may interrupt
    bool ending = false;
    std::thread watch;
};

class SqliteDriver : public Driver {
public:
    SqliteDriver(const QString& dir, const QString& winFolder);
    ~SqliteDriver() override
    {
        userStmts->close();
        sqlite3_close_v2(db);
    }

    QString where() const override { return hostDir; }
    bool batchExcludesWriters() const override { return true; }
    std::unique_ptr<DbStmt> prepare(const QString& sql) override
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray b = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db, b.constData(), int(b.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) fail(rc, sql);
        return std::make_unique<SqliteStmt>(*this, st);
    }
    void exec(const QString& sql) override
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "?");
            sqlite3_free(err);
            // Read before noteFailure's BEGIN sets them anew (a full disk ends the transaction).
            const int rc = sqlite3_extended_errcode(db), systemErrno = sqlite3_system_errno(db);
            noteFailure();
            if (const QString disk = diskFailure(rc, systemErrno, folder); !disk.isEmpty()) throw DbError(disk);
            throw DbError(QStringLiteral("Erro do banco de dados: %1").arg(msg));
        }
    }
    qint64 insert(DbStmt& st, const QString&) override
    {
        while (st.step()) {}
        return sqlite3_last_insert_rowid(db);
    }
    QString insertSql(const QString& quoted, int fields) override
    {
        return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted, QStringList(qsizetype(fields), QStringLiteral("?")).join(u','));
    }
    void begin() override
    {
        beginWrite();
        struct End { SqliteDriver* d; ~End() { d->endWrite(); } } end{this};
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        txnVersion = fileDataVersion();
        versionHeld = true;
    }
    void commit() override { exec(QStringLiteral("COMMIT")); }
    void rollback() noexcept override
    {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool inTransaction() override { return !sqlite3_get_autocommit(db); }
    void beginBatch() override
    {
        // The batch commits at NORMAL (no sync of its own) and syncs the WAL itself when
        // asked: SQLite fixes the level for the whole transaction.
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        try {
            begin();
        } catch (...) {
            applyDurability();
            throw;
        }
    }
    void commitBatch(bool sync) override
    {
        commit();
        if (sync) {
            syncWal();               // earlier unsynced commits included
            unsynced = false;
        } else {
            unsynced = true;
        }
    }

    // Turns of the writers of every process on this folder: a writer kept waiting by SQLite
    // marks itself on the lock file; a writer about to start lets a marked one go first. The
    // mark is looked at once a millisecond at most: a writer that keeps writing still lets a
    // waiting one go within that, without a system call for each of its writes.
    void beginWrite() override
    {
        // Inside a transaction the database is held already.
        if (!sqlite3_get_autocommit(db)) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook >= std::chrono::milliseconds(1)) {
            lastLook = now;
            // Bounded: the waiting writer may itself wait for a third one.
            QElapsedTimer t;
            t.start();
            while (turns->heldElsewhere(kWaitingWriterByte) && t.elapsed() < 1000)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        writing = true;
    }
    void endWrite() override
    {
        writing = false;
        if (waiting) turns->unlock(kWaitingWriterByte);
        waiting = false;
    }

    quint32 dataVersion() override
    {
        // In its own write transaction no other connection commits, and the connection's
        // writes (a savepoint undone included) move the counter only when it commits: read
        // once per transaction. Its end, however it comes, is seen by the hooks.
        if (versionHeld && !sqlite3_get_autocommit(db)) return txnVersion;
        versionHeld = false;
        return fileDataVersion();
    }
    quint32 fileDataVersion()
    {
        unsigned int v = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
        return v;
    }
    static int transactionEnds(void* arg)
    {
        static_cast<SqliteDriver*>(arg)->versionHeld = false;
        return 0;   // the commit goes on
    }
    static void transactionUndone(void* arg) { static_cast<SqliteDriver*>(arg)->versionHeld = false; }
    // The header of the WAL index that every connection to the file maps: each commit counts
    // itself in it (iChange) and moves its last frame (mxFrame) or, restarting the WAL, its
    // salts. Read from the mapping SQLite holds already, without a system call.
    CommitMark commitMark() override
    {
        CommitMark m;
        if (sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE) return m;
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
            f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
            return m;
        void volatile* region = nullptr;
        if (f->pMethods->xShmMap(f, 0, kWalIndexPage, 0, &region) != SQLITE_OK || !region) return m;
        // Two copies: a writer writes the second, then the first. Equal copies read first to
        // second are one whole header.
        const volatile quint32* hdr = static_cast<const volatile quint32*>(region);
        const size_t n = m.words.size();
        for (size_t i = 0; i < n; ++i) m.words[i] = hdr[i];
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (size_t i = 0; i < n; ++i)
            if (hdr[n + i] != m.words[i]) return m;
        unsigned char isInit = 0;
        std::memcpy(&isInit, reinterpret_cast<const char*>(m.words.data()) + 12, 1);
        m.valid = isInit != 0;
        return m;
    }
    bool oneCommitApart(const CommitMark& before, const CommitMark& after) override
    {
        enum { kVersion = 0, kChange = 2, kMaxFrame = 4, kSalt1 = 8, kSalt2 = 9 };
        const auto& b = before.words;
        const auto& a = after.words;
        return before.valid && after.valid && a[kVersion] == b[kVersion] && a[kChange] == b[kChange] + 1 &&
               a[kSalt1] == b[kSalt1] && a[kSalt2] == b[kSalt2] && a[kMaxFrame] > b[kMaxFrame];
    }
    qint64 schemaVersion() override
    {
        if (!schemaStmt) schemaStmt = prepare(QStringLiteral("PRAGMA schema_version"));
        schemaStmt->reset();
        const qint64 v = schemaStmt->step() ? schemaStmt->column(0).toLongLong() : -1;
        schemaStmt->reset();
        return v;
    }
    std::unique_ptr<Locker> locker() override { return std::make_unique<LockFile>(lockPath); }
    // The batch shuts out every other writer: a key nobody else holds now stays so for what
    // the batch writes (an edit begun meanwhile elsewhere posts only after it).
    bool lockForBatch(qint64 key) override
    {
        if (!looks) looks = std::make_unique<LockFile>(lockPath);
        return !looks->heldElsewhere(key);
    }
    std::unique_ptr<LockFile> looks;
    void applyDurability() override
    {
        if (inBatch) return;          // the level may not change in a transaction; the batch's end applies it
        exec(durability() == Durability::PowerSafe ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    void flush() override
    {
        // Under CrashSafe, or after a batch committed without sync, the WAL is written but
        // not synced: sync the file itself (a checkpoint would skip it while another reader
        // holds an older snapshot).
        if (durability() != Durability::CrashSafe && !unsynced) return;
        syncWal();
        unsynced = false;
    }

    QString catalogueSql() override
    {
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS _pm_tables(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " pk TEXT, autoinc INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE IF NOT EXISTS _pm_fields(tid INTEGER NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL,"
            " type TEXT NOT NULL, size INTEGER, required INTEGER, label TEXT, format TEXT, PRIMARY KEY(tid, pos));"
            "CREATE TABLE IF NOT EXISTS _pm_indexes(tid INTEGER NOT NULL, name TEXT NOT NULL, fields TEXT NOT NULL,"
            " uniq INTEGER, descending INTEGER, PRIMARY KEY(tid, name));");
    }
    QString columnSql(const FieldDef& f) override
    {
        const QString q = quoteIdentText(f.name);
        switch (f.type) {
        case FieldType::Alpha:
            return q + QStringLiteral(" TEXT CHECK(length(%1) <= %2)").arg(q).arg(f.size);
        case FieldType::Number: return q + QStringLiteral(" REAL");
        case FieldType::Short:
            return q + QStringLiteral(" INTEGER CHECK(%1 BETWEEN -32768 AND 32767)").arg(q);
        case FieldType::Long:
        case FieldType::AutoInc:
            return q + QStringLiteral(" INTEGER CHECK(%1 BETWEEN -2147483648 AND 2147483647)").arg(q);
        case FieldType::Date:
        case FieldType::Time: return q + QStringLiteral(" TEXT");
        case FieldType::Logical: return q + QStringLiteral(" INTEGER");
        }
        return q;
    }
    QString tableSql(const QString& quoted, const QStringList& columns) override
    {
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted, columns.join(u','));
    }
    QString nulls(bool) override { return QString(); }   // SQLite puts NULL first ascending
    QStringList storageCheck() override
    {
        QStringList out;
        auto st = prepare(QStringLiteral("PRAGMA integrity_check"));
        while (st->step()) {
            const QString line = st->column(0).toString();
            if (line != QLatin1String("ok")) out << QStringLiteral("Banco de dados: %1").arg(line);
        }
        return out;
    }
    QStringList storedColumns(const QString& table) override
    {
        QStringList columns;
        auto st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        st->bind(1, table);
        while (st->step()) columns << st->column(0).toString();
        return columns;
    }
    bool indexExists(const QString& name) override
    {
        auto st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        st->bind(1, name);
        return st->step();
    }
    std::unique_ptr<UserSql> userSql(const QString& shown, bool restricted, int ms, bool) override
    {
        return std::make_unique<SqliteUserSql>(*this, shown, restricted, ms);
    }

    [[noreturn]] void fail(int rc, const QString& what)
    {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        const int systemErrno = sqlite3_system_errno(db);
        noteFailure();
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
            throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(what));
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw DbError(QStringLiteral("Banco de dados ocupado por outro usuário (%1): %2").arg(what, msg));
        if (const QString disk = diskFailure(rc, systemErrno, folder); !disk.isEmpty()) throw DbError(disk);
        throw DbError(QStringLiteral("Erro do banco de dados (%1): %2").arg(what, msg));
    }
    // After an error: a batch whose transaction SQLite ended stays doomed.
    void noteFailure()
    {
        if (!inBatch || batchBroken || !sqlite3_get_autocommit(db)) return;
        // SQLite rolled the whole transaction back. Open a new one at once so that the writes
        // that follow until the caller notices are not stored on their own; it is discarded.
        batchBroken = true;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    void syncWal()
    {
        const QByteArray wal = QFile::encodeName(hostDir + QLatin1Char('/') + QLatin1String(kSqliteFile) + QLatin1String("-wal"));
        const int fd = ::open(wal.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;            // no WAL: everything is in the database file
        const int err = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (err) throw DbError(diskFailure(SQLITE_IOERR, err, folder));
    }
    static QString quoteIdentText(const QString& name)
    {
        QString s = name;
        s.replace(u'"', QStringLiteral("\"\""));
        return u'"' + s + u'"';
    }
    static int waitForTurn(void* arg, int count)
    {
        auto* d = static_cast<SqliteDriver*>(arg);
        if (count == 0) d->busySince.start();
        if (d->busySince.elapsed() >= busyTimeout()) return 0;
        if (d->writing && !d->waiting) d->waiting = d->turns->lock(kWaitingWriterByte, false);
        std::this_thread::sleep_for(std::chrono::microseconds(count < 50 ? 100 : 1000));
        return 1;
    }

    sqlite3* db = nullptr;
    QString hostDir;
    QString folder;                   // the Windows folder, for messages
    QString lockPath;
    bool unsynced = false;            // a commit was handed to the OS only; flush() syncs it
    std::unique_ptr<LockFile> turns;
    bool writing = false;             // between beginWrite and endWrite, outside a transaction
    bool waiting = false;             // holds the waiting mark
    bool versionHeld = false;         // txnVersion stands for the open write transaction
    quint32 txnVersion = 0;
    std::chrono::steady_clock::time_point lastLook;  // at the waiting mark
    QElapsedTimer busySince;
    std::unique_ptr<DbStmt> schemaStmt;
    std::shared_ptr<UserStmtPool> userStmts = std::make_shared<UserStmtPool>();
};

SqliteDriver::SqliteDriver(const QString& dir, const QString& winFolder) : hostDir(dir), folder(winFolder)
{
    lockPath = dir + QLatin1Char('/') + QLatin1String(kSqliteLockFile);
    const QByteArray file = (dir + QLatin1Char('/') + QLatin1String(kSqliteFile)).toUtf8();
    // Memory statistics cost a mutex per allocation and nothing here reads them; this only
    // takes effect before SQLite's first use in the process.
    static const bool noMemStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(noMemStatus);
    // Created here with its mode; SQLite gives its WAL and shared-memory files the same one.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0) ::close(fd);
    else if (diskFull(errno)) throw DbError(diskFailure(SQLITE_FULL, 0, folder));
    const int rc = sqlite3_open_v2(file.constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        const QString disk = db ? diskFailure(sqlite3_extended_errcode(db), sqlite3_system_errno(db), folder) : QString();
        sqlite3_close(db);
        db = nullptr;
        if (!disk.isEmpty()) throw DbError(disk);
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados em %1: %2").arg(folder, msg));
    }
    sqlite3_extended_result_codes(db, 1);
    // fts3_tokenizer() would hand out and accept pointers into the process.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, static_cast<int*>(nullptr));
    try {
        turns = std::make_unique<LockFile>(lockPath);
    } catch (...) {
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
    sqlite3_busy_handler(db, waitForTurn, this);
    sqlite3_commit_hook(db, transactionEnds, this);
    sqlite3_rollback_hook(db, transactionUndone, this);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A monthly run walks and writes tens of megabytes of pages; SQLite's default 2 MB cache
    // read them back through the OS again and again. Memory only: nothing stored changes.
    exec(QStringLiteral("PRAGMA cache_size=-32768"));
    // The savepoint journal of each employee's writes outgrew SQLite's 64 KiB spill size and went
    // to temporary files, gigabytes in a month's run; in memory it holds one employee's pages.
    // SQLite's own spill size stays: a larger one made a big statement in a batch (dropping a
    // table of a few megabytes) fail as "database or disk is full" once it spilled (3.40).
    exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    applyDurability();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "upper", 1, flags, this, sqlCase, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, sqlCase, nullptr, nullptr);
    sqlite3_create_function(db, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db, "unaccent", 1, flags, nullptr, sqlUnaccent, nullptr, nullptr);
}

bool SqliteStmt::step()
{
    if (anyKept) blankKept();
    const bool write = !sqlite3_stmt_readonly(st);
    if (write) d.beginWrite();
    if (user) user->enter(st);
    const int rc = sqlite3_step(st);
    if (user) user->leave();
    if (write) d.endWrite();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        m_changes = sqlite3_changes(d.db);
        return false;
    }
    const int ext = sqlite3_extended_errcode(d.db);
    sqlite3_reset(st);
    failed = true;
    if (user) user->fail(ext);
    d.fail(ext, label.isEmpty() ? QString::fromUtf8(sqlite3_sql(st)) : label);
}

SqliteUserSql::SqliteUserSql(SqliteDriver& d, const QString& shown, bool restricted, int ms)
    : UserSql(shown, restricted, ms), d(d)
{
    // Outside a transaction only: SQLite refuses the change inside one, and the program's own
    // writes keep their journal in memory.
    if (restricted && sqlite3_get_autocommit(d.db) &&
        sqlite3_exec(d.db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr) == SQLITE_OK)
        tempOnDisk = true;
    if (ms <= 0) return;
    timer.start();
    sqlite3_progress_handler(d.db, 1000, expire, this);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    watch = std::thread([this, deadline] {
        std::unique_lock<std::mutex> l(watchLock);
        if (wake.wait_until(l, deadline, [this] { return ending; })) return;
        expired = true;
        if (armed) sqlite3_interrupt(this->d.db);
    });
}

SqliteUserSql::~SqliteUserSql()
{
    if (watch.joinable()) {
        {
            std::lock_guard<std::mutex> l(watchLock);
            ending = true;
        }
        wake.notify_all();
        watch.join();
    }
    if (ms > 0) sqlite3_progress_handler(d.db, 0, nullptr, nullptr);
    if (tempOnDisk) sqlite3_exec(d.db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

void SqliteUserSql::enter(sqlite3_stmt* running)
{
    if (restricted) sqlite3_set_authorizer(d.db, restrictedAuthorizer, &denied);
    if (!running || !watch.joinable()) return;
    bool alone = true;
    for (sqlite3_stmt* s = sqlite3_next_stmt(d.db, nullptr); s && alone; s = sqlite3_next_stmt(d.db, s))
        alone = s == running || !sqlite3_stmt_busy(s);
    std::lock_guard<std::mutex> l(watchLock);
    armed = alone;
    // The limit passed between two steps: this one stops at once.
    if (armed && expired) sqlite3_interrupt(d.db);
}

void SqliteUserSql::leave()
{
    if (restricted) sqlite3_set_authorizer(d.db, nullptr, nullptr);
    if (!watch.joinable()) return;
    std::lock_guard<std::mutex> l(watchLock);
    armed = false;
}

// The layer's error for a failed prepare or step; a denial or the time limit says so in its
// own words.
void SqliteUserSql::fail(int rc)
{
    if (expired) timeUp();
    if (denied) refuse();
    d.fail(rc, shown);
}

// Read under the call's time limit: its end says so as a statement's would.
qint64 SqliteUserSql::schemaVersion()
{
    try {
        return d.schemaVersion();
    } catch (const DbError&) {
        if (expired) timeUp();
        throw;
    }
}

bool SqliteUserSql::next(const QByteArray& text, int& pos, std::unique_ptr<DbStmt>& out)
{
    out.reset();
    if (pos >= text.size()) return false;
    const char* start = text.constData() + pos;
    const int left = int(text.size() - pos);
    const bool keep = left <= UserStmtPool::kLongestText;
    std::string key = keep ? UserStmtPool::key(restricted, start, size_t(left)) : std::string();
    // A kept statement describes its columns as they were when it was prepared until it runs
    // again: after a change of the schema it is prepared anew. Read before a prepare, so that
    // a change meanwhile counts as one after it.
    const qint64 schema = keep ? schemaVersion() : 0;
    const auto hand = [&](sqlite3_stmt* st, int used) {
        auto s = std::make_unique<SqliteStmt>(d, st, this);
        if (keep) s->pool = d.userStmts;
        s->poolKey = std::move(key);
        s->poolUsed = used;
        s->poolSchema = schema;
        out = std::move(s);
        pos += used;
    };
    UserStmtPool::Idle kept{};
    while (keep && d.userStmts->take(key, kept)) {
        if (kept.schema == schema) {
            hand(kept.st, kept.used);
            return true;
        }
        sqlite3_finalize(kept.st);
    }
    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    enter();
    const int rc = sqlite3_prepare_v3(d.db, start, left, SQLITE_PREPARE_PERSISTENT, &st, &tail);
    leave();
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(sqlite3_extended_errcode(d.db));
    }
    const bool atEnd = !tail || tail <= start;
    const int used = atEnd ? left : int(tail - start);
    if (st) hand(st, used);
    else pos += used;
    return st != nullptr || !atEnd;
}

} // namespace

std::unique_ptr<Driver> makeSqliteDriver(const QString& hostDir, const QString& winFolder)
{
    return std::make_unique<SqliteDriver>(hostDir, winFolder);
}

} // namespace plat
