// The data layer's connections per folder over their storage driver, the catalogue of
// field and index definitions, aliases and value conversion.
#include "platform/dbconn_p.h"

#include "platform/ini.h"
#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace plat {

namespace {

// Process-wide settings, shared by the connections of all folders.
Durability g_durability = Durability::PowerSafe;
int g_busyTimeoutMs = 10000;

// Holds weak references, so a connection closes with its last user. The key is the host path for
// SQLite, or server and folder joined by a bar for a server connection.
std::map<QString, std::weak_ptr<Database::Conn>>& connRegistry()
{
    static std::map<QString, std::weak_ptr<Database::Conn>> r;
    return r;
}

// The connections by the folder name a handle gave and the prefix it was given in, with the
// folder's host path.
struct ByName {
    std::weak_ptr<Database::Conn> conn;
    // Kept so that forFolder can check that the folder still exists without resolving its path
    // again.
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

FieldType typeFromCode(const QString& c)
{
    // The reverse of fieldTypeCode, found by trying each type. A new type has to be added to this
    // list as well, or tables using it cannot be read back.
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
    // starP is the place of the last % and starT the text position up to which it has swallowed
    // characters. On a mismatch only that % is widened. With a%bc against abxbc, the first b
    // matches but x is not c, so the % takes b, then x, and bc matches at the end. Characters are
    // compared as they come, so letter case is ignored only if the caller has folded both texts.
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // The character after the escape must match literally, so an escaped % stands for a
        // percent sign. An escape at the very end of the pattern has nothing to protect and is
        // compared as an ordinary character.
        if (p < pat.size() && !esc.isNull() && pat[p] == esc && p + 1 < pat.size()) {
            if (pat[p + 1] == text[t]) { p += 2; ++t; continue; }
        } else if (p < pat.size() && pat[p] == u'%') {
            starP = p++; starT = t; continue;
        } else if (p < pat.size() && (pat[p] == u'_' || pat[p] == text[t])) {
            ++p; ++t; continue;
        }
        // With no % so far there is nothing to widen, and the mismatch is final.
        if (starP < 0) return false;
        p = starP + 1; t = ++starT;
    }
    while (p < pat.size() && pat[p] == u'%') ++p;
    // Trailing % signs may stand for nothing, but any other pattern left over means that the text
    // was too short.
    return p == pat.size();
}

QString fieldTypeCode(FieldType t)
{
    // These codes are stored in _pm_fields, so changing one makes existing tables unreadable to
    // typeFromCode.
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
    // A quote inside the name is doubled, the SQL way of keeping it part of the identifier: a"b
    // becomes "a""b".
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

QString tableBaseName(const QString& fileName)
{
    // Lets callers name a table by its file, so Orders.DB and Orders are the same table.
    QString n = extractFileName(fileName).trimmed();
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) n.chop(3);
    return n;
}

void setDurability(Durability d)
{
    g_durability = d;
    // Entries whose connection has closed, or whose driver is broken, are passed over. New level
    // or not, durability() already answers with the stored value while the drivers apply it.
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

// A negative wait is taken as zero.
void setBusyTimeout(int ms) { g_busyTimeoutMs = std::max(ms, 0); }
int busyTimeout() { return g_busyTimeoutMs; }

// ---------------------------------------------------------------- values

QVariant storageValue(const FieldDef& f, const QVariant& v, TextOverflow overflow)
{
    // Gives the form in which a value is stored, with an invalid QVariant for blank. Text that is
    // empty, or only spaces for types other than Alpha, also becomes blank, so callers test for
    // required fields after this conversion.
    if (v.isNull() || !v.isValid()) return QVariant();
    auto rangeCheck = [&](qint64 x, qint64 lo, qint64 hi) {
        if (x < lo || x > hi)
            throw DbError(QStringLiteral("Valor %1 fora dos limites do campo %2").arg(x).arg(f.name));
        return QVariant(x);
    };
    // Text must be a whole number, so 12,5 is refused, while a double is rounded with halves going
    // away from zero: 2.5 gives 3 and -2.5 gives -3. The callers below return a blank for empty
    // text before they get here.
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
        // A text that fits is its own storage form.
        if (v.typeId() == QMetaType::QString) {
            // Reads the string inside the variant without copying it. A size of zero or less means
            // no limit.
            const QString& t = *static_cast<const QString*>(v.constData());
            if (t.isEmpty()) return QVariant();
            if (f.size <= 0 || t.size() <= f.size) return v;
        }
        QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
        if (s.isEmpty()) return QVariant();
        // The length counts QString's 16-bit units, so a character outside the basic plane takes
        // two.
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
            // A comma marks Brazilian notation, in which dots only group digits: 1.234,56 becomes
            // 1234.56. Without a comma the dot is the decimal point, so 1.234 stays a little over
            // one.
            if (s.contains(u',')) { s.remove(u'.'); s.replace(u',', u'.'); }
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok) throw DbError(QStringLiteral("'%1' não é um número válido (campo %2)").arg(v.toString(), f.name));
            return d;
        }
        if (v.typeId() == QMetaType::Double) return v;
        return v.toDouble();
    }
    case FieldType::Short:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        // Long and AutoInc get the 32-bit limits in the same way; a value outside throws and is
        // not wrapped.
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
            // The forms are tried from strict to loose and then ISO, so 05/03/2024, 5/3/2024 and
            // 2024-03-05 all mean 5 March. Day comes before month in the first two.
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
            if (!d.isValid()) d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid()) throw DbError(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(s, f.name));
        }
        if (!d.isValid()) return QVariant();
        // In this form the order of the texts is also the order of the dates.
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
        // Milliseconds are written only when there are some: 8:05 is stored as 08:05:00, and
        // 08:05:00.250 keeps its fraction.
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Logical: {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty()) return QVariant();
            // Any other text that is not empty counts as false and is stored as 0; it is not
            // refused.
            return qint64(s == u"TRUE" || s == u"T" || s == u"1" || s == u"S" || s == u"SIM");
        }
        return qint64(v.toBool());
    }
    }
    return v;
}

// ---------------------------------------------------------------- connection

Database::Conn::Conn(std::unique_ptr<Driver> driver) : drv(std::move(driver))
{
    // Runs each time a connection is opened, so the driver's catalogue statements must also work
    // on a folder that already has the catalogue. If they throw, no connection comes into being.
    drv->exec(drv->catalogueSql());
}

Database::Conn::~Conn()
{
    // Statements go before their driver's connection.
    stmts.clear();
}

namespace {
// Whether two stored key values may be equal as the backend compares them: texts byte for
// byte, numbers by value; values of other kinds may be.
bool mayBeEqual(const QVariant& a, const QVariant& b)
{
    // In doubt the answer is yes. A needless yes only throws away a read made ahead, whereas a
    // wrong no would let an outdated one be used.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
    if (ta && tb) return a.toString() == b.toString();
    // Text against a number cannot be decided here without knowing how the backend converts it.
    if (ta || tb) return true;
    bool oka = false, okb = false;
    const double x = a.toDouble(&oka), y = b.toDouble(&okb);
    // Values that do not convert to a number are undecided as well.
    return !oka || !okb || x == y;
}
} // namespace

// A read made by rowid is hit only by that rowid. Otherwise fields holds column positions and
// values the key sought, and one part that surely differs rules the row out. Positions beyond the
// written row are not compared.
bool Database::Conn::AheadRead::holds(qint64 writtenRowid, const std::vector<QVariant>& row) const
{
    if (rowid) return rowid == writtenRowid;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t f = size_t(fields[i]);
        if (f < row.size() && !mayBeEqual(row[f], values[i])) return false;
    }
    return true;
}

// Without a row, any read of the table counts as hit. The mark is for the whole set of reads, so
// one hit spoils them all. Needs ahead to be set; it is not tested here.
void Database::Conn::spoilAhead(qint64 table, qint64 rowid, const std::vector<QVariant>* row)
{
    for (const AheadRead& r : ahead->reads)
        if (r.table == table && (!row || r.holds(rowid, *row))) {
            ahead->spoilt = true;
            return;
        }
}

void Database::Conn::takeAhead(const void* owner, qint64 key)
{
    // Reads made for another owner are left for that owner to take.
    if (!ahead || ahead->owner != owner) return;
    // Any write since the reads were made, or a different key, makes the whole set useless, so the
    // driver is told to drop it too.
    if (ahead->spoilt || ahead->writeGen != writeGen || ahead->key != key) return dropAhead();
    // The followers' reads are as stored now.
    for (const AheadRead& r : ahead->reads)
        if (r.gen) {
            *r.gen = writeGen;
            *r.tableGen = *r.tableWrites;
        }
    // Only the bookkeeping goes. Unlike dropAhead, this leaves the driver's results in place.
    ahead.reset();
}

void Database::Conn::dropAhead()
{
    ahead.reset();
    drv->dropAhead();
}

// Statements are kept by their exact SQL text and belong to the connection, so callers must not
// delete them. Asking for the same text again resets the one statement, and a loop still reading
// from it would lose its place: finish one use before starting another.
DbStmt* Database::Conn::prepare(const QString& sql)
{
    auto it = stmts.constFind(sql);
    if (it != stmts.constEnd()) {
        (*it)->reset();
        (*it)->label.clear();
        return it->get();
    }
    // Stored only after the driver has accepted it, so SQL that fails to prepare leaves no entry
    // behind.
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

// Returns null for an unknown table and does not remember the miss, so a table created later is
// found.
std::shared_ptr<const TableMeta> Database::Conn::findMeta(const QString& rawName)
{
    const QString name = tableBaseName(rawName);
    const qint64 cookie = drv->schemaVersion();
    // A changed schema version means that some table was altered, perhaps by another process, so
    // all cached definitions go.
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
    // Splitting an empty text would give a list with one empty name, and the table would seem to
    // have a key.
    if (!pk.isEmpty()) m->def.primaryKey = pk.split(u';');

    // The order by pos gives fields their index, which the value positions of inserts and selects
    // rely on.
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
    // Creation order matters: storedIndexes lets an earlier index serve a later equal one.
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
    // rowid comes after the fields, so in a select of these columns its position equals the number
    // of fields. checkDef keeps the name free for it.
    cols << QStringLiteral("rowid");
    m->selectCols = cols.join(u',');
    m->insertSql = drv->insertSql(m->quoted, int(m->def.fields.size()));
    TableMeta::Index primary;
    for (const QString& f : m->def.primaryKey) {
        m->pk.push_back(m->fieldIndex(f));
        primary.cols.push_back(m->fieldIndex(f));
    }
    primary.unique = !m->pk.empty();
    // The primary key is the index with the empty name. It is present even for a table without a
    // key, then with no columns and not unique.
    m->indexes[QString()] = primary;
    for (const IndexDef& ix : m->def.indexes) {
        TableMeta::Index x;
        for (const QString& f : ix.fields) x.cols.push_back(m->fieldIndex(f));
        x.descending = ix.descending;
        x.unique = ix.unique;
        m->indexes[ix.name] = x;
    }
    // Cached only when complete, so a definition that fails to load is read again next time.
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
    // A folder without a database is reported as a missing table, and no database is created in
    // it.
    auto c = forFolder(winFolder, false);
    if (!c) throw DbError(QStringLiteral("Tabela não encontrada: %1").arg(table));
    return c;
}

std::shared_ptr<Database::Conn> Database::Conn::forFolder(const QString& winFolder, bool create)
{
    // A connection that data sets are using cannot change its backend under them: a handle
    // opened on the same folder meanwhile takes it without resolving the folder's path and
    // reading the server settings again. A connection opened anew (none in use) reads them.
    auto& inUse = inUseByName();
    // The prefix is part of the name because the same folder name leads to another host path under
    // another prefix.
    const QString name = prefix() + u'|' + winFolder;
    // The count leaves out c itself and, for a server connection, the reference in
    // keptServerConns. One data set on a server connection gives 3, more than 2, and it is reused
    // at once; with none the count is 2 and the settings are read again below.
    if (auto it = inUse.find(name); it != inUse.end())
        if (auto c = it->second.conn.lock(); c && c.use_count() > 1 + long(c->keptOpen) && !c->drv->broken()) {
            if (!QFileInfo(it->second.host).isDir())
                throw DbError(QStringLiteral("Pasta não encontrada: %1").arg(winFolder));
            return c;
        }
    const QString host = QDir::cleanPath(hostPath(winFolder));
    if (!QFileInfo(host).isDir())
        throw DbError(QStringLiteral("Pasta não encontrada: %1").arg(winFolder));
    const QString server = serverFor(winFolder);
    // Different spellings of a folder can lead to the same key, so they share one connection
    // through the registry even when their entries by name differ.
    const QString key = server.isEmpty() ? host : server + u'|' + normalisedFolder(winFolder);
    const auto known = [&](std::shared_ptr<Conn> c) {
        // Closed connections are cleared out only once the map has 64 entries, which spares the
        // common call a full pass.
        if (inUse.size() >= 64) std::erase_if(inUse, [](const auto& e) { return e.second.conn.expired(); });
        inUse[name] = {c, host};
        return c;
    };
    auto& reg = connRegistry();
    // A connection that was lost is left to the data sets still holding it.
    if (auto it = reg.find(key); it != reg.end())
        if (auto c = it->second.lock(); c && !c->drv->broken()) return known(c);
    // A folder is read without leaving a database behind in it.
    if (!create && !(server.isEmpty() ? QFileInfo::exists(host + u'/' + QLatin1String(kSqliteFile)) : pgFolderExists(server, winFolder, true)))
        return nullptr;
    // If the driver or the catalogue throws, nothing has been registered yet and the next call
    // starts afresh.
    auto c = std::make_shared<Conn>(server.isEmpty() ? makeSqliteDriver(host, winFolder) : makePgDriver(server, winFolder));
    reg[key] = c;
    if (!server.isEmpty()) {
        keptServerConns()[key] = c;
        // Tells the use count test above that one reference belongs to the process and not to a
        // data set.
        c->keptOpen = true;
    }
    return known(c);
}

namespace {
// A folder whose database was removed opens anew: its kept connection names what is gone.
void forgetConnections(const QString& winFolder)
{
    const QString server = serverFor(winFolder);
    // Must be built exactly as in forFolder, or the old connection would stay registered.
    const QString key = server.isEmpty() ? QDir::cleanPath(hostPath(winFolder)) : server + u'|' + normalisedFolder(winFolder);
    connRegistry().erase(key);
    keptServerConns().erase(key);
    // Matches the folder under any prefix, and clears closed connections on the way. Data sets
    // that still hold the connection keep it alive.
    std::erase_if(inUseByName(), [&](const auto& e) {
        const auto c = e.second.conn.lock();
        return !c || e.first.endsWith(u'|' + winFolder);
    });
}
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
    // Every access goes through here, so overrides from an earlier prefix are gone before they can
    // be read.
    if (o.prefix != prefix()) { o.byKey.clear(); o.prefix = prefix(); }
    return o;
}
}

namespace Aliases {
QString iniPath() { return QStringLiteral("c:\\Paymora\\aliases.ini"); }

QString path(const QString& name)
{
    // A redirection made in this process wins over the ini file.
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
    // Kept in memory only; the ini file is not written. Open data sets are then closed, since they
    // still point to the old folder.
    overrides().byKey[name.toLower()] = {name, winFolder};
    DataSet::closeAll(QStringLiteral("o alias %1 foi redirecionado para %2").arg(name, winFolder));
}

QStringList names()
{
    QStringList out = IniFile(iniPath()).keys(QStringLiteral("Aliases"));
    // An override of an alias that the ini file also has is not listed twice, whatever its case.
    for (auto& [k, v] : overrides().byKey)
        if (!out.contains(v.first, Qt::CaseInsensitive)) out << v.first;
    return out;
}

QString resolve(const QString& databaseName)
{
    // A backslash or colon marks a folder, which is never looked up as an alias. A plain name that
    // is no alias is returned unchanged.
    if (databaseName.contains(u'\\') || databaseName.contains(u':')) return databaseName;
    if (exists(databaseName)) return path(databaseName);
    return databaseName;
}
} // namespace Aliases

// ---------------------------------------------------------------- database

Database::Database(const QString& databaseName)
    : m_folder(Aliases::resolve(databaseName)), m_conn(Conn::forFolder(m_folder, false))
{
}

Database::~Database() = default;

bool Database::hasStorage()
{
    // The constructor does not create a database, so the folder may have had none then. Looking
    // again finds one that was created since.
    if (!m_conn) m_conn = Conn::forFolder(m_folder, false);
    return m_conn != nullptr;
}

Database::Conn& Database::conn(const QString& table)
{
    if (!hasStorage()) throw DbError(QStringLiteral("Tabela não encontrada: %1").arg(table));
    return *m_conn;
}

bool Database::tableExists(const QString& name) { return hasStorage() && m_conn->findMeta(name) != nullptr; }

TableDef Database::tableDef(const QString& name) { return conn(name).meta(name)->def; }

QStringList Database::tableNames()
{
    QStringList out;
    if (!hasStorage()) return out;
    DbStmt* st = m_conn->prepare(QStringLiteral("SELECT name FROM _pm_tables ORDER BY lower(name)"));
    while (st->step()) out << st->column(0).toString();
    return out;
}

void Database::flush()
{
    if (m_conn) m_conn->drv->flush();
}

void Database::sendWrites()
{
    if (m_conn) m_conn->drv->sendWrites();
}

bool Database::existsIn(const QString& databaseName)
{
    const QString folder = Aliases::resolve(databaseName);
    // On a server both are needed, the folder on disk and its counterpart in the database.
    if (const QString server = serverFor(folder); !server.isEmpty())
        return QFileInfo(hostPath(folder)).isDir() && pgFolderExists(server, folder);
    return fileExists(joinWin(folder, QLatin1String(kSqliteFile)));
}

void Database::removeStorage(const QString& databaseName)
{
    const QString folder = Aliases::resolve(databaseName);
    if (const QString server = serverFor(folder); !server.isEmpty()) {
        dropPgFolder(server, folder);
        forgetConnections(folder);
        return;
    }
    // Forgotten before the files go, so that the next open does not pick up a connection to a
    // deleted database.
    forgetConnections(folder);
    QDir d(hostPath(folder));
    // Hidden files are listed too, since a plain listing would leave them behind.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden))
        if (isStorageFile(f)) d.remove(f);
}

bool Database::removeEmptyStorage(const QString& databaseName)
{
    if (!existsIn(databaseName)) return false;
    {
        // Under the folder's write lock: a run still writing its first tables holds it.
        WriteBatch probe(databaseName);
        // Leaving the block, here or at its end, destroys the batch and rolls it back. The removal
        // therefore runs only after this probe's transaction has ended.
        if (!Database(databaseName).tableNames().isEmpty()) return false;
    }
    removeStorage(databaseName);
    return true;
}

bool Database::isStorageFile(const QString& fileName)
{
    const QString n = extractFileName(fileName);
    // The prefix test also takes in the companions SQLite names by adding to the database's name,
    // such as -wal and -shm.
    return n.startsWith(QLatin1String(kSqliteFile), Qt::CaseInsensitive) || n.compare(QLatin1String(kSqliteLockFile), Qt::CaseInsensitive) == 0;
}

namespace {
// Runs before createTable opens a transaction, so a bad definition leaves nothing to undo.
void checkDef(const TableDef& def)
{
    if (tableBaseName(def.name).isEmpty()) throw DbError(QStringLiteral("Nome de tabela vazio"));
    if (def.fields.empty()) throw DbError(QStringLiteral("Tabela %1 sem campos").arg(def.name));
    QStringList seen;
    for (const FieldDef& f : def.fields) {
        // Case is ignored here because fieldIndex ignores it: of Name and NAME only the first
        // could ever be reached.
        if (f.name.isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Nome de campo vazio ou repetido na tabela %1: %2").arg(def.name, f.name));
        // Only text fields need a size, as storageValue would take zero for no limit.
        if (f.type == FieldType::Alpha && f.size <= 0)
            throw DbError(QStringLiteral("Campo %1 sem tamanho").arg(f.name));
        if (f.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("Nome de campo reservado na tabela %1: %2").arg(def.name, f.name));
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
}

QString indexColumns(Driver& drv, const QStringList& fields, bool desc, const QStringList& primaryKey)
{
    QStringList held = fields;
    // Where the driver asks for it, the list is cut to the length keyPrefixLength gives; a length
    // of zero keeps all the fields.
    if (drv.indexesStopAtKey())
        if (const size_t n = keyPrefixLength(fields, primaryKey, [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) == 0;
            }))
            held = fields.mid(0, qsizetype(n));
    QStringList out;
    // The driver adds its own wording for where blanks sort, which depends on the direction.
    for (const QString& f : held) out << quoteIdent(f) + (desc ? QStringLiteral(" DESC") : QString()) + drv.nulls(!desc);
    return out.join(u',');
}

QStringList sameIndexes(Driver& drv, const TableDef& def, const IndexDef& ix)
{
    QStringList out;
    if (!drv.sharesIndexes()) return out;
    // Two indexes are the same when this text is equal: 1 for unique or 0 for not, followed by the
    // column list. A unique and a plain index on the same field therefore differ.
    const auto held = [&](const IndexDef& i) {
        return QString::number(int(i.unique)) + indexColumns(drv, i.fields, i.descending, def.primaryKey);
    };
    const QString mine = held(ix);
    // The key is compared as an unnamed, unique, ascending index. An index passed without a name
    // is the key itself and is not matched with it.
    if (!def.primaryKey.isEmpty() && !ix.name.isEmpty() && held({QString(), def.primaryKey, true, false}) == mine)
        out << def.name + QStringLiteral("$pk");
    for (const IndexDef& other : def.indexes)
        if (other.name != ix.name && held(other) == mine) out << def.name + u'$' + other.name;
    return out;
}

QString createIndexSql(const QString& quotedTable, const StoredIndex& ix)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(ix.name), quotedTable, ix.columns);
}

std::vector<StoredIndex> storedIndexes(Driver& drv, const TableDef& def)
{
    std::vector<StoredIndex> out;
    if (!def.primaryKey.isEmpty())
        out.push_back({def.name + QStringLiteral("$pk"), true, indexColumns(drv, def.primaryKey, false)});
    // The table check accepts an index under the name of one that serves it: the same rule here.
    TableDef made = def;
    // Starts empty and grows with the loop, so each index is compared only with the key and those
    // before it. With key A, a unique index on A is not made, and of two plain ones on B only the
    // first is.
    made.indexes.clear();
    for (const IndexDef& ix : def.indexes) {
        if (sameIndexes(drv, made, ix).isEmpty())
            out.push_back({def.name + u'$' + ix.name, ix.unique, indexColumns(drv, ix.fields, ix.descending, def.primaryKey)});
        made.indexes.push_back(ix);
    }
    return out;
}

void Database::createTable(const TableDef& given)
{
    checkDef(given);
    TableDef def = given;
    def.name = tableBaseName(given.name);
    // The one place in this class that may create the folder's database.
    if (!m_conn) m_conn = Conn::forFolder(m_folder, true);
    Driver& drv = *m_conn->drv;
    WriteTxn tx(*m_conn);
    if (m_conn->findMeta(def.name)) throw DbError(QStringLiteral("A tabela %1 já existe").arg(def.name));
    QStringList cols;
    for (const FieldDef& f : def.fields) cols << drv.columnSql(f);
    const QString q = quoteIdent(def.name);
    m_conn->exec(drv.tableSql(q, cols));
    // Fewer indexes may be made than are defined. The catalogue rows written below still list
    // every one, so the definition reads back whole.
    for (const StoredIndex& ix : storedIndexes(drv, def)) m_conn->exec(createIndexSql(q, ix));
    DbStmt* st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_tables(name, pk) VALUES(?, ?) RETURNING id"));
    st->bind(1, def.name);
    st->bind(2, def.primaryKey.join(u';'));
    st->label = def.name;
    if (!st->step()) throw DbError(QStringLiteral("Erro do banco de dados (%1)").arg(def.name));
    // The new id links the field and index rows to the table. It is copied out before stepDone
    // moves the statement on.
    const qint64 tid = st->column(0).toLongLong();
    stepDone(*st, def.name);
    st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_fields VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        st->reset();
        st->bind(1, tid);
        // Positions start at 0 and follow the order of the columns just created; findMeta sorts by
        // them.
        st->bind(2, qint64(i));
        st->bind(3, f.name);
        st->bind(4, fieldTypeCode(f.type));
        st->bind(5, f.size);
        st->bind(6, int(f.required));
        st->bind(7, f.displayLabel);
        st->bind(8, f.displayFormat);
        stepDone(*st, def.name);
    }
    st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_indexes VALUES(?, ?, ?, ?, ?)"));
    for (const IndexDef& ix : def.indexes) {
        st->reset();
        st->bind(1, tid);
        st->bind(2, ix.name);
        st->bind(3, ix.fields.join(u';'));
        st->bind(4, int(ix.unique));
        st->bind(5, int(ix.descending));
        stepDone(*st, def.name);
    }
    // An exception before this point leaves the transaction uncommitted, with table and catalogue
    // rows together.
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

void Database::dropTable(const QString& name)
{
    auto m = conn(name).meta(name);
    // Nobody may have it open: take its table lock exclusively for the drop.
    auto lf = m_conn->drv->locker();
    // Declared before the transaction, the lock outlasts it. A table in use is refused at once
    // with TableInUse, before anything has changed.
    if (!lf->lock(tableLockKey(m->id), true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(m->def.name));
    WriteTxn tx(*m_conn);
    m_conn->exec(QStringLiteral("DROP TABLE %1").arg(m->quoted));
    // The catalogue rows go in the same transaction as the table, the dependent ones first and the
    // table's own row last.
    for (const char* t : {"_pm_fields", "_pm_indexes"}) {
        DbStmt* st = m_conn->prepare(QStringLiteral("DELETE FROM %1 WHERE tid = ?").arg(QLatin1String(t)));
        st->bind(1, m->id);
        stepDone(*st, name);
    }
    DbStmt* st = m_conn->prepare(QStringLiteral("DELETE FROM _pm_tables WHERE id = ?"));
    st->bind(1, m->id);
    stepDone(*st, name);
    tx.commit();
    // Only after the commit: the cached definition would otherwise go on describing a table that
    // is gone.
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

} // namespace plat
