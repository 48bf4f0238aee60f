// The data layer's connections per folder over their storage driver, and the names and codes
// every part of the layer shares.
#include "data/dbconn_p.h"

#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

namespace {

Durability g_durability = Durability::PowerSafe;
int g_busyTimeoutMs = 10000;

std::map<QString, std::weak_ptr<Database::Conn>>& connRegistry()
{
    static std::map<QString, std::weak_ptr<Database::Conn>> r;
    return r;
}

// The connections by the folder name a handle gave and the prefix it was given in, with the
// folder's host path.
struct ByName {
    std::weak_ptr<Database::Conn> conn;
    QString host;
};
std::unordered_map<QString, ByName>& inUseByName()
{
    static std::unordered_map<QString, ByName> r;
    return r;
}

// A server connection stays open while the process runs: opening one costs round trips
// that a table opened and closed again and again would pay each time.
std::map<QString, std::shared_ptr<Database::Conn>>& keptServerConns()
{
    static std::map<QString, std::shared_ptr<Database::Conn>> r;
    return r;
}

// Each server's last told loss, as the serial of the newest connection open when it was told.
quint64 g_connSerial = 0;
std::map<QString, quint64>& lossesTold()
{
    static std::map<QString, quint64> r;
    return r;
}

FieldType typeFromCode(const QString& c)
{
    static const FieldType all[] = {FieldType::Alpha, FieldType::Number, FieldType::Short,
        FieldType::Long, FieldType::Date, FieldType::Time, FieldType::AutoInc, FieldType::Logical};
    for (FieldType t : all)
        if (fieldTypeCode(t) == c) return t;
    throw DbError(QStringLiteral("Tipo de campo desconhecido: %1").arg(c));
}

} // namespace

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

bool lossToldFor(const Driver& d)
{
    if (d.server.isEmpty()) return false;
    const auto it = lossesTold().find(d.server);
    return it != lossesTold().end() && it->second >= d.serial;
}

void lossTold(const Driver& d)
{
    if (!d.server.isEmpty()) lossesTold()[d.server] = g_connSerial;
}

void setDurability(Durability d)
{
    g_durability = d;
    for (auto& [k, w] : connRegistry()) {
        auto c = w.lock();
        if (!c || c->drv->broken()) continue;
        try {
            c->drv->applyDurability();
        } catch (const DbError&) {
            // A kept-open session the server ended meanwhile is now marked lost: the next open of
            // its folder connects anew. Any other refusal is the caller's to see.
            if (!c->drv->broken()) throw;
        }
    }
}

Durability durability() { return g_durability; }

void setBusyTimeout(int ms) { g_busyTimeoutMs = std::max(ms, 0); }
int busyTimeout() { return g_busyTimeoutMs; }

// ---------------------------------------------------------------- connection

Database::Conn::Conn(std::unique_ptr<Driver> driver) : drv(std::move(driver))
{
    drv->exec(drv->catalogueSql());
}

Database::Conn::~Conn()
{
    // Statements go before their driver's connection.
    stmts.clear();
    stretchStmts.clear();
}

void Database::Conn::spoilStretch(qint64 table, qint64 rowid, const std::vector<QVariant>* row)
{
    if (pendingStretch)
        for (const StretchRows& t : pendingStretch->tables) {
            if (t.table != table) continue;
            if (!row) pendingStretch->spoiltTables.insert(table);
            else if (t.codeField < 0) pendingStretch->spoiltRows.insert(rowid);
            else if (size_t(t.codeField) < row->size()) pendingStretch->spoiltCodes.emplace(table, (*row)[size_t(t.codeField)].toString());
        }
    if (!stretch) return;
    for (StretchRows& t : stretch->tables) {
        if (t.table != table) continue;
        if (!row) {
            t.byCode.clear();
            t.byRowid.clear();
        } else if (t.codeField < 0) {
            t.byRowid.erase(rowid);
        } else if (size_t(t.codeField) < row->size()) {
            t.byCode.erase((*row)[size_t(t.codeField)].toString());
        }
    }
}

DbStmt* Database::Conn::prepare(const QString& sql)
{
    auto it = stmts.constFind(sql);
    if (it != stmts.constEnd()) {
        (*it)->reset();
        (*it)->label.clear();
        return it->get();
    }
    std::shared_ptr<DbStmt> st = drv->prepare(sql);
    stmts.insert(sql, st);
    return st.get();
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
    const qint64 cookie = drv->schemaVersion();
    if (cookie != schemaCookie) { metaCache.clear(); schemaCookie = cookie; }
    const QString key = name.toLower();
    if (auto it = metaCache.constFind(key); it != metaCache.constEnd()) return *it;

    DbStmt* st = prepare(QStringLiteral("SELECT id, name, pk, autoinc FROM _pm_tables WHERE lower(name) = ?"));
    st->bind(1, key);
    if (!st->step()) { st->reset(); return nullptr; }
    auto m = std::make_shared<TableMeta>();
    m->id = st->column(0).toLongLong();
    m->def.name = st->column(1).toString();
    const QString pk = st->column(2).toString();
    st->reset();
    if (!pk.isEmpty()) m->def.primaryKey = pk.split(u';');

    st = prepare(QStringLiteral("SELECT name, type, size, required, label, format FROM _pm_fields WHERE tid = ? ORDER BY pos"));
    st->bind(1, m->id);
    while (st->step()) {
        FieldDef f;
        f.name = st->column(0).toString();
        f.type = typeFromCode(st->column(1).toString());
        f.size = st->column(2).toInt();
        f.required = st->column(3).toInt() != 0;
        f.displayLabel = st->column(4).toString();
        f.displayFormat = st->column(5).toString();
        m->def.fields.push_back(f);
    }
    st = prepare(QStringLiteral("SELECT name, fields, uniq, descending FROM _pm_indexes WHERE tid = ? ORDER BY rowid"));
    st->bind(1, m->id);
    while (st->step()) {
        IndexDef ix;
        ix.name = st->column(0).toString();
        ix.fields = st->column(1).toString().split(u';');
        ix.unique = st->column(2).toInt() != 0;
        ix.descending = st->column(3).toInt() != 0;
        m->def.indexes.push_back(ix);
    }

    m->quoted = quoteIdent(m->def.name);
    QStringList cols;
    for (size_t i = 0; i < m->def.fields.size(); ++i) {
        cols << quoteIdent(m->def.fields[i].name);
        if (m->def.fields[i].type == FieldType::AutoInc) m->autoInc = int(i);
        if (m->def.fields[i].required) m->required.push_back(int(i));
    }
    cols << QStringLiteral("rowid");
    m->selectCols = cols.join(u',');
    m->insertSql = drv->insertSql(m->quoted, int(m->def.fields.size()));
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

std::shared_ptr<Database::Conn> Database::Conn::forTable(const QString& winFolder, const QString& table)
{
    auto c = forFolder(winFolder, false);
    if (!c) throw DbError(QStringLiteral("Tabela não encontrada: %1").arg(table));
    return c;
}

namespace {
// A lost connection gives way to a new one, except under a write batch: a statement of the
// batch sent on a new connection would run outside its transaction (a savepoint refused, a
// row stored on its own). There the loss is told until the batch ends.
bool replaceable(const Database::Conn& c) { return !c.drv->inBatch && c.drv->broken(); }
} // namespace

std::shared_ptr<Database::Conn> Database::Conn::forFolder(const QString& winFolder, bool create)
{
    // A connection that data sets are using cannot change its backend under them: a handle
    // opened on the same folder meanwhile takes it without resolving the folder's path and
    // reading the server settings again. A connection opened anew (none in use) reads them.
    auto& inUse = inUseByName();
    const QString name = prefix() + u'|' + winFolder;
    if (auto it = inUse.find(name); it != inUse.end())
        if (auto c = it->second.conn.lock(); c && c.use_count() > 1 + long(c->keptOpen) && !replaceable(*c)) {
            if (!QFileInfo(it->second.host).isDir())
                throw DbError(QStringLiteral("Pasta não encontrada: %1").arg(winFolder));
            return c;
        }
    const QString host = QDir::cleanPath(hostPath(winFolder));
    if (!QFileInfo(host).isDir())
        throw DbError(QStringLiteral("Pasta não encontrada: %1").arg(winFolder));
    const QString server = serverFor(winFolder);
    const QString key = server.isEmpty() ? host : server + u'|' + normalisedFolder(winFolder);
    const auto known = [&](std::shared_ptr<Conn> c) {
        if (inUse.size() >= 64) std::erase_if(inUse, [](const auto& e) { return e.second.conn.expired(); });
        inUse[name] = {c, host};
        return c;
    };
    auto& reg = connRegistry();
    // A connection that was lost is left to the data sets still holding it.
    if (auto it = reg.find(key); it != reg.end())
        if (auto c = it->second.lock(); c && !replaceable(*c)) return known(c);
    // A folder is read without leaving a database behind in it.
    if (!create && !(server.isEmpty() ? QFileInfo::exists(host + u'/' + QLatin1String(kSqliteFile)) : pgFolderExists(server, winFolder, true)))
        return nullptr;
    auto drv = server.isEmpty() ? makeSqliteDriver(host, winFolder) : makePgDriver(server, winFolder);
    drv->server = server;
    drv->serial = ++g_connSerial;
    auto c = std::make_shared<Conn>(std::move(drv));
    reg[key] = c;
    if (!server.isEmpty()) {
        keptServerConns()[key] = c;
        c->keptOpen = true;
    }
    return known(c);
}

void setPayrollUser(const QString& user)
{
    setPayrollUserName(user);
    for (auto& [k, w] : connRegistry())
        if (auto c = w.lock(); c && !c->drv->broken()) c->drv->renamed();
}

// A folder whose database was removed opens anew: its kept connection names what is gone.
void forgetConnections(const QString& winFolder)
{
    const QString server = serverFor(winFolder);
    const QString key = server.isEmpty() ? QDir::cleanPath(hostPath(winFolder)) : server + u'|' + normalisedFolder(winFolder);
    connRegistry().erase(key);
    keptServerConns().erase(key);
    std::erase_if(inUseByName(), [&](const auto& e) {
        const auto c = e.second.conn.lock();
        return !c || e.first.endsWith(u'|' + winFolder);
    });
}

} // namespace plat
