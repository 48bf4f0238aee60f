// The SQLite side of the data layer: connections per folder, the catalogue of field and
// index definitions, aliases, value conversion, record locks and the SQL text functions.
#include "platform/dbconn_p.h"

#include "platform/ini.h"
#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

const char* const kDbFile = "paymora.sqlite";
const char* const kLockFile = "paymora.locks";

Durability g_durability = Durability::PowerSafe;
int g_busyTimeoutMs = 10000;

// New database and lock files: owner and group only (the login tables hold passwords).
constexpr mode_t kFileMode = 0660;

// SQLite's busy handler: short sleeps, so the database is taken soon after it is free; a
// writer marks itself as waiting so that the writer holding the database lets it go next.
int waitForTurn(void* arg, int count)
{
    auto* c = static_cast<Database::Conn*>(arg);
    if (count == 0) c->busySince.start();
    if (c->busySince.elapsed() >= g_busyTimeoutMs) return 0;
    if (c->writing && !c->waiting) c->waiting = c->turns->lock(kWaitingWriterByte, false);
    std::this_thread::sleep_for(std::chrono::microseconds(count < 50 ? 100 : 1000));
    return 1;
}

std::map<QString, std::weak_ptr<Database::Conn>>& connRegistry()
{
    static std::map<QString, std::weak_ptr<Database::Conn>> r;
    return r;
}

QString typeSqlDecl(const FieldDef& f)
{
    const QString q = quoteIdent(f.name);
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

FieldType typeFromCode(const QString& c)
{
    static const FieldType all[] = {FieldType::Alpha, FieldType::Number, FieldType::Short,
        FieldType::Long, FieldType::Date, FieldType::Time, FieldType::AutoInc, FieldType::Logical};
    for (FieldType t : all)
        if (fieldTypeCode(t) == c) return t;
    throw DbError(QStringLiteral("Tipo de campo desconhecido: %1").arg(c));
}

// Case-insensitive LIKE over whole Unicode letters: '%' any run, '_' one character.
bool likeMatch(const QString& pat, const QString& text, QChar esc)
{
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pat.size() && !esc.isNull() && pat[p] == esc && p + 1 < pat.size()) {
            if (pat[p + 1] == text[t]) { p += 2; ++t; continue; }
        } else if (p < pat.size() && pat[p] == u'%') {
            starP = p++; starT = t; continue;
        } else if (p < pat.size() && (pat[p] == u'_' || pat[p] == text[t])) {
            ++p; ++t; continue;
        }
        if (starP < 0) return false;
        p = starP + 1; t = ++starT;
    }
    while (p < pat.size() && pat[p] == u'%') ++p;
    return p == pat.size();
}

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

} // namespace

QString fieldTypeCode(FieldType t)
{
    switch (t) {
    case FieldType::Alpha: return QStringLiteral("A");
    case FieldType::Number: return QStringLiteral("N");
    case FieldType::Short: return QStringLiteral("S");
    case FieldType::Long: return QStringLiteral("I");
    case FieldType::Date: return QStringLiteral("D");
    case FieldType::Time: return QStringLiteral("T");
    case FieldType::AutoInc: return QStringLiteral("+");
    case FieldType::Logical: return QStringLiteral("L");
    }
    return QString();
}

QString quoteIdent(const QString& name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

QString tableBaseName(const QString& fileName)
{
    QString n = extractFileName(fileName).trimmed();
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) n.chop(3);
    return n;
}

void setDurability(Durability d)
{
    g_durability = d;
    for (auto& [k, w] : connRegistry())
        if (auto c = w.lock()) c->applyDurability();
}

Durability durability() { return g_durability; }

void setBusyTimeout(int ms) { g_busyTimeoutMs = std::max(ms, 0); }
int busyTimeout() { return g_busyTimeoutMs; }

// ---------------------------------------------------------------- values

QVariant storageValue(const FieldDef& f, const QVariant& v, TextOverflow overflow)
{
    if (v.isNull() || !v.isValid()) return QVariant();
    auto rangeCheck = [&](qint64 x, qint64 lo, qint64 hi) {
        if (x < lo || x > hi)
            throw DbError(QStringLiteral("Valor %1 fora dos limites do campo %2").arg(x).arg(f.name));
        return QVariant(x);
    };
    auto toInt = [&]() -> qint64 {
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return 0;
            const qint64 x = s.toLongLong(&ok);
            if (!ok) throw DbError(QStringLiteral("'%1' não é um número inteiro válido (campo %2)").arg(s, f.name));
            return x;
        }
        if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v.toLongLong();
    };
    switch (f.type) {
    case FieldType::Alpha: {
        QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
        if (s.isEmpty()) return QVariant();
        if (f.size > 0 && s.size() > f.size) {
            if (overflow == TextOverflow::Refuse)
                throw DbError(QStringLiteral("Texto de %1 caracteres não cabe no campo %2 (%3)")
                                  .arg(s.size()).arg(f.name).arg(f.size));
            s.truncate(f.size);
        }
        return s;
    }
    case FieldType::Number: {
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            if (s.contains(u',')) { s.remove(u'.'); s.replace(u',', u'.'); }
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw DbError(QStringLiteral("'%1' não é um número válido (campo %2)").arg(v.toString(), f.name));
            return d;
        }
        return v.toDouble();
    }
    case FieldType::Short:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        return rangeCheck(toInt(), -32768, 32767);
    case FieldType::Long:
    case FieldType::AutoInc:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        return rangeCheck(toInt(), -2147483648LL, 2147483647LL);
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate) d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
        else {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid()) throw DbError(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(s, f.name));
        }
        if (!d.isValid()) return QVariant();
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case FieldType::Time: {
        QTime t;
        if (v.typeId() == QMetaType::QTime) t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime) t = v.toDateTime().time();
        else {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
            if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
            if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm"));
            if (!t.isValid()) throw DbError(QStringLiteral("'%1' não é uma hora válida (campo %2)").arg(s, f.name));
        }
        if (!t.isValid()) return QVariant();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Logical: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty()) return QVariant();
            return qint64(s == u"TRUE" || s == u"T" || s == u"1" || s == u"S" || s == u"SIM");
        }
        return qint64(v.toBool());
    }
    }
    return v;
}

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
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(s, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

// ---------------------------------------------------------------- connection

Database::Conn::Conn(const QString& dir) : hostDir(dir)
{
    lockPath = dir + QLatin1Char('/') + QLatin1String(kLockFile);
    const QByteArray file = (dir + QLatin1Char('/') + QLatin1String(kDbFile)).toUtf8();
    // Memory statistics cost a mutex per allocation and nothing here reads them; this only
    // takes effect before SQLite's first use in the process.
    static const bool noMemStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(noMemStatus);
    // Created here with its mode; SQLite gives its WAL and shared-memory files the same one.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0) ::close(fd);
    const int rc = sqlite3_open_v2(file.constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        sqlite3_close(db);
        db = nullptr;
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados em %1: %2").arg(dir, msg));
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
    exec("PRAGMA journal_mode=WAL");
    // A monthly run walks and writes tens of megabytes of pages; SQLite's default 2 MB cache
    // read them back through the OS again and again. Memory only: nothing stored changes.
    exec("PRAGMA cache_size=-32768");
    applyDurability();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "upper", 1, flags, this, sqlCase, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, sqlCase, nullptr, nullptr);
    sqlite3_create_function(db, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr);
    ensureCatalogue();
}

Database::Conn::~Conn()
{
    for (sqlite3_stmt* s : std::as_const(stmts)) sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

void Database::Conn::beginWrite()
{
    // Inside a transaction the database is held already.
    if (!sqlite3_get_autocommit(db)) return;
    if (turns->heldElsewhere(kWaitingWriterByte)) {
        // Bounded: the waiting writer may itself wait for a third one.
        QElapsedTimer t;
        t.start();
        while (turns->heldElsewhere(kWaitingWriterByte) && t.elapsed() < 1000)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    writing = true;
}

void Database::Conn::endWrite()
{
    writing = false;
    if (waiting) turns->unlock(kWaitingWriterByte);
    waiting = false;
}

void Database::Conn::applyDurability()
{
    if (inBatch) return;          // the level may not change in a transaction; the batch's end applies it
    exec(g_durability == Durability::PowerSafe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

void Database::Conn::ensureCatalogue()
{
    exec("CREATE TABLE IF NOT EXISTS _pm_tables(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
         " pk TEXT, autoinc INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE IF NOT EXISTS _pm_fields(tid INTEGER NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL,"
         " type TEXT NOT NULL, size INTEGER, required INTEGER, label TEXT, format TEXT, PRIMARY KEY(tid, pos));"
         "CREATE TABLE IF NOT EXISTS _pm_indexes(tid INTEGER NOT NULL, name TEXT NOT NULL, fields TEXT NOT NULL,"
         " uniq INTEGER, descending INTEGER, PRIMARY KEY(tid, name));");
}

void Database::Conn::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        noteFailure();
        throw DbError(QStringLiteral("Erro do banco de dados: %1").arg(msg));
    }
}

void Database::Conn::fail(int rc, const QString& what)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    noteFailure();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        throw KeyViolation(QStringLiteral("Violação de chave: %1").arg(what));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DbError(QStringLiteral("Banco de dados ocupado por outro usuário (%1): %2").arg(what, msg));
    throw DbError(QStringLiteral("Erro do banco de dados (%1): %2").arg(what, msg));
}

sqlite3_stmt* Database::Conn::prepare(const QString& sql)
{
    auto it = stmts.constFind(sql);
    if (it != stmts.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray b = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, b.constData(), int(b.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    stmts.insert(sql, st);
    return st;
}

quint32 Database::Conn::dataVersion()
{
    unsigned int v = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

void stepDone(Database::Conn& c, sqlite3_stmt* st, const QString& what)
{
    WriteTurn turn(c, !sqlite3_stmt_readonly(st));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        rc = sqlite3_extended_errcode(c.db);
        sqlite3_reset(st);
        c.fail(rc, what);
    }
    sqlite3_reset(st);
}

int TableMeta::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

std::shared_ptr<const TableMeta> Database::Conn::findMeta(const QString& rawName)
{
    const QString name = tableBaseName(rawName);
    sqlite3_stmt* sv = prepare(QStringLiteral("PRAGMA schema_version"));
    const int cookie = sqlite3_step(sv) == SQLITE_ROW ? sqlite3_column_int(sv, 0) : -1;
    sqlite3_reset(sv);
    if (cookie != schemaCookie) { metaCache.clear(); schemaCookie = cookie; }
    const QString key = name.toLower();
    if (auto it = metaCache.constFind(key); it != metaCache.constEnd()) return *it;

    sqlite3_stmt* st = prepare(QStringLiteral("SELECT id, name, pk, autoinc FROM _pm_tables WHERE name = ?"));
    bindValue(st, 1, name);
    if (sqlite3_step(st) != SQLITE_ROW) { sqlite3_reset(st); return nullptr; }
    auto m = std::make_shared<TableMeta>();
    m->id = sqlite3_column_int64(st, 0);
    m->def.name = columnValue(st, 1).toString();
    const QString pk = columnValue(st, 2).toString();
    sqlite3_reset(st);
    if (!pk.isEmpty()) m->def.primaryKey = pk.split(u';');

    st = prepare(QStringLiteral("SELECT name, type, size, required, label, format FROM _pm_fields WHERE tid = ? ORDER BY pos"));
    sqlite3_bind_int64(st, 1, m->id);
    while (sqlite3_step(st) == SQLITE_ROW) {
        FieldDef f;
        f.name = columnValue(st, 0).toString();
        f.type = typeFromCode(columnValue(st, 1).toString());
        f.size = sqlite3_column_int(st, 2);
        f.required = sqlite3_column_int(st, 3) != 0;
        f.displayLabel = columnValue(st, 4).toString();
        f.displayFormat = columnValue(st, 5).toString();
        m->def.fields.push_back(f);
    }
    sqlite3_reset(st);
    st = prepare(QStringLiteral("SELECT name, fields, uniq, descending FROM _pm_indexes WHERE tid = ? ORDER BY rowid"));
    sqlite3_bind_int64(st, 1, m->id);
    while (sqlite3_step(st) == SQLITE_ROW) {
        IndexDef ix;
        ix.name = columnValue(st, 0).toString();
        ix.fields = columnValue(st, 1).toString().split(u';');
        ix.unique = sqlite3_column_int(st, 2) != 0;
        ix.descending = sqlite3_column_int(st, 3) != 0;
        m->def.indexes.push_back(ix);
    }
    sqlite3_reset(st);

    m->quoted = quoteIdent(m->def.name);
    QStringList cols;
    for (size_t i = 0; i < m->def.fields.size(); ++i) {
        cols << quoteIdent(m->def.fields[i].name);
        if (m->def.fields[i].type == FieldType::AutoInc) m->autoInc = int(i);
    }
    cols << QStringLiteral("rowid");
    m->selectCols = cols.join(u',');
    m->insertSql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                       .arg(m->quoted, QStringList(qsizetype(m->def.fields.size()), QStringLiteral("?")).join(u','));
    TableMeta::Index primary;
    for (const QString& f : m->def.primaryKey) {
        m->pk.push_back(m->fieldIndex(f));
        primary.cols.push_back(m->fieldIndex(f));
    }
    primary.unique = !m->pk.empty();
    m->indexes[QString()] = primary;
    for (const IndexDef& ix : m->def.indexes) {
        TableMeta::Index x;
        for (const QString& f : ix.fields) x.cols.push_back(m->fieldIndex(f));
        x.descending = ix.descending;
        x.unique = ix.unique;
        m->indexes[ix.name] = x;
    }
    metaCache.insert(key, m);
    return m;
}

std::shared_ptr<const TableMeta> Database::Conn::meta(const QString& name)
{
    auto m = findMeta(name);
    if (!m) throw DbError(QStringLiteral("Tabela não encontrada: %1").arg(name));
    return m;
}

std::shared_ptr<Database::Conn> Database::Conn::forFolder(const QString& winFolder)
{
    const QString host = QDir::cleanPath(hostPath(winFolder));
    if (!QFileInfo(host).isDir())
        throw DbError(QStringLiteral("Pasta não encontrada: %1").arg(winFolder));
    auto& reg = connRegistry();
    if (auto it = reg.find(host); it != reg.end())
        if (auto c = it->second.lock()) return c;
    auto c = std::make_shared<Conn>(host);
    reg[host] = c;
    return c;
}

// ---------------------------------------------------------------- locks

LockFile::LockFile(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (m_fd < 0) throw DbError(QStringLiteral("Não foi possível abrir o arquivo de bloqueios %1").arg(path));
}

LockFile::~LockFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

namespace {
// One byte at the offset.
struct flock byteLock(short type, qint64 offset)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    return fl;
}
}

bool LockFile::lock(qint64 offset, bool exclusive)
{
    struct flock fl = byteLock(exclusive ? F_WRLCK : F_RDLCK, offset);
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw DbError(QStringLiteral("Falha ao bloquear registro (erro %1)").arg(errno));
}

bool LockFile::heldElsewhere(qint64 offset)
{
    struct flock fl = byteLock(F_WRLCK, offset);
    if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

void LockFile::unlock(qint64 offset)
{
    struct flock fl = byteLock(F_UNLCK, offset);
    ::fcntl(m_fd, F_OFD_SETLK, &fl);
}

// ---------------------------------------------------------------- aliases

namespace {
struct AliasOverrides {
    QString prefix;                       // overrides belong to the prefix they were made in
    std::map<QString, std::pair<QString, QString>> byKey;   // lower name -> (name, folder)
};
AliasOverrides& overrides()
{
    static AliasOverrides o;
    if (o.prefix != prefix()) { o.byKey.clear(); o.prefix = prefix(); }
    return o;
}
}

namespace Aliases {
QString iniPath() { return QStringLiteral("c:\\Paymora\\aliases.ini"); }

QString path(const QString& name)
{
    auto& o = overrides();
    if (auto it = o.byKey.find(name.toLower()); it != o.byKey.end()) return it->second.second;
    return IniFile(iniPath()).readString(QStringLiteral("Aliases"), name);
}

bool exists(const QString& name)
{
    if (name.isEmpty()) return false;
    if (overrides().byKey.count(name.toLower())) return true;
    return IniFile(iniPath()).valueExists(QStringLiteral("Aliases"), name);
}

void setPath(const QString& name, const QString& winFolder)
{
    overrides().byKey[name.toLower()] = {name, winFolder};
    DataSet::closeAll(QStringLiteral("o alias %1 foi redirecionado para %2").arg(name, winFolder));
}

QStringList names()
{
    QStringList out = IniFile(iniPath()).keys(QStringLiteral("Aliases"));
    for (auto& [k, v] : overrides().byKey)
        if (!out.contains(v.first, Qt::CaseInsensitive)) out << v.first;
    return out;
}

QString resolve(const QString& databaseName)
{
    if (databaseName.contains(u'\\') || databaseName.contains(u':')) return databaseName;
    if (exists(databaseName)) return path(databaseName);
    return databaseName;
}
} // namespace Aliases

// ---------------------------------------------------------------- database

Database::Database(const QString& databaseName)
    : m_folder(Aliases::resolve(databaseName)), m_conn(Conn::forFolder(m_folder))
{
}

Database::~Database() = default;

bool Database::tableExists(const QString& name) { return m_conn->findMeta(name) != nullptr; }

TableDef Database::tableDef(const QString& name) { return m_conn->meta(name)->def; }

QStringList Database::tableNames()
{
    QStringList out;
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("SELECT name FROM _pm_tables ORDER BY name COLLATE NOCASE"));
    while (sqlite3_step(st) == SQLITE_ROW) out << columnValue(st, 0).toString();
    sqlite3_reset(st);
    return out;
}

void Database::flush() { m_conn->flush(); }

bool Database::existsIn(const QString& databaseName)
{
    return fileExists(joinWin(Aliases::resolve(databaseName), QLatin1String(kDbFile)));
}

bool Database::isStorageFile(const QString& fileName)
{
    const QString n = extractFileName(fileName);
    return n.startsWith(QLatin1String(kDbFile), Qt::CaseInsensitive) || n.compare(QLatin1String(kLockFile), Qt::CaseInsensitive) == 0;
}

void Database::Conn::flush()
{
    // Under CrashSafe, or after a batch committed without sync, the WAL is written but not
    // synced: sync the file itself (a checkpoint would skip it while another reader holds
    // an older snapshot).
    if (g_durability != Durability::CrashSafe && !unsynced) return;
    syncWal();
    unsynced = false;
}

void Database::Conn::syncWal()
{
    const QByteArray wal = QFile::encodeName(hostDir + QLatin1Char('/') + QLatin1String(kDbFile) + QLatin1String("-wal"));
    const int fd = ::open(wal.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;            // no WAL: everything is in the database file
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err) throw DbError(QStringLiteral("Falha ao gravar o banco de dados em disco (erro %1)").arg(err));
}

namespace {
void checkDef(const TableDef& def)
{
    if (tableBaseName(def.name).isEmpty()) throw DbError(QStringLiteral("Nome de tabela vazio"));
    if (def.fields.empty()) throw DbError(QStringLiteral("Tabela %1 sem campos").arg(def.name));
    QStringList seen;
    for (const FieldDef& f : def.fields) {
        if (f.name.isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Nome de campo vazio ou repetido na tabela %1: %2").arg(def.name, f.name));
        if (f.type == FieldType::Alpha && f.size <= 0)
            throw DbError(QStringLiteral("Campo %1 sem tamanho").arg(f.name));
        seen << f.name;
    }
    auto checkFields = [&](const QStringList& fs, const QString& what) {
        for (const QString& f : fs)
            if (!seen.contains(f, Qt::CaseInsensitive))
                throw DbError(QStringLiteral("%1 da tabela %2 cita campo inexistente: %3").arg(what, def.name, f));
    };
    checkFields(def.primaryKey, QStringLiteral("Chave primária"));
    for (const IndexDef& ix : def.indexes) {
        if (ix.name.isEmpty() || ix.fields.isEmpty())
            throw DbError(QStringLiteral("Índice sem nome ou sem campos na tabela %1").arg(def.name));
        checkFields(ix.fields, QStringLiteral("Índice ") + ix.name);
    }
}

QString indexCols(const QStringList& fields, bool desc)
{
    QStringList out;
    for (const QString& f : fields) out << quoteIdent(f) + (desc ? QStringLiteral(" DESC") : QString());
    return out.join(u',');
}

}

void Database::createTable(const TableDef& given)
{
    checkDef(given);
    TableDef def = given;
    def.name = tableBaseName(given.name);
    WriteTxn tx(*m_conn);
    if (m_conn->findMeta(def.name)) throw DbError(QStringLiteral("A tabela %1 já existe").arg(def.name));
    QStringList cols;
    for (const FieldDef& f : def.fields) cols << typeSqlDecl(f);
    const QString q = quoteIdent(def.name);
    m_conn->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(q, cols.join(u',')).toUtf8().constData());
    if (!def.primaryKey.isEmpty())
        m_conn->exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                         .arg(quoteIdent(def.name + QStringLiteral("$pk")), q, indexCols(def.primaryKey, false))
                         .toUtf8().constData());
    for (const IndexDef& ix : def.indexes)
        m_conn->exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                         .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                              quoteIdent(def.name + u'$' + ix.name), q, indexCols(ix.fields, ix.descending))
                         .toUtf8().constData());
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_tables(name, pk) VALUES(?, ?)"));
    bindValue(st, 1, def.name);
    bindValue(st, 2, def.primaryKey.join(u';'));
    stepDone(*m_conn, st, def.name);
    const qint64 tid = sqlite3_last_insert_rowid(m_conn->db);
    st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_fields VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, tid);
        sqlite3_bind_int64(st, 2, qint64(i));
        bindValue(st, 3, f.name);
        bindValue(st, 4, fieldTypeCode(f.type));
        sqlite3_bind_int(st, 5, f.size);
        sqlite3_bind_int(st, 6, f.required);
        bindValue(st, 7, f.displayLabel);
        bindValue(st, 8, f.displayFormat);
        stepDone(*m_conn, st, def.name);
    }
    st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_indexes VALUES(?, ?, ?, ?, ?)"));
    for (const IndexDef& ix : def.indexes) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, tid);
        bindValue(st, 2, ix.name);
        bindValue(st, 3, ix.fields.join(u';'));
        sqlite3_bind_int(st, 4, ix.unique);
        sqlite3_bind_int(st, 5, ix.descending);
        stepDone(*m_conn, st, def.name);
    }
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

void Database::dropTable(const QString& name)
{
    auto m = m_conn->meta(name);
    // Nobody may have it open: take its table lock exclusively for the drop.
    LockFile lf(m_conn->lockPath);
    if (!lf.lock(tableLockBase(m->id), true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(m->def.name));
    WriteTxn tx(*m_conn);
    m_conn->exec(QStringLiteral("DROP TABLE %1").arg(m->quoted).toUtf8().constData());
    for (const char* t : {"_pm_fields", "_pm_indexes"}) {
        sqlite3_stmt* st = m_conn->prepare(QStringLiteral("DELETE FROM %1 WHERE tid = ?").arg(QLatin1String(t)));
        sqlite3_bind_int64(st, 1, m->id);
        stepDone(*m_conn, st, name);
    }
    sqlite3_stmt* st = m_conn->prepare(QStringLiteral("DELETE FROM _pm_tables WHERE id = ?"));
    sqlite3_bind_int64(st, 1, m->id);
    stepDone(*m_conn, st, name);
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

} // namespace plat
