// A folder's database: its tables' definitions, their creation and removal, and the folder's
// storage as a whole.
#include "data/dbconn_p.h"

#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

// Opened with create false, so a folder without storage leaves m_conn null; hasStorage() and
// createTable() try again later.
Database::Database(const QString& databaseName)
    : m_folder(Aliases::resolve(databaseName)), m_conn(Conn::forFolder(m_folder, false))
{
}

Database::~Database() = default;

bool Database::hasStorage()
{
    // Asked again on each call until a connection turns up, so an object built before the folder
    // had storage sees the tables once somebody makes them. Once found, the connection is kept.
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
    // Sorted through lower(), so that names differing in letter case do not fall into separate
    // groups.
    DbStmt* st = m_conn->prepare(QStringLiteral("SELECT name FROM _pm_tables ORDER BY lower(name)"));
    while (st->step()) out << st->column(0).toString();
    return out;
}

void Database::flush()
{
    // Tests m_conn and not hasStorage(): without a connection this object has written nothing, and
    // flushing is no reason to open one.
    if (m_conn) m_conn->drv->flush();
}

void Database::sendWrites()
{
    if (m_conn) m_conn->drv->sendWrites();
}

bool Database::existsIn(const QString& databaseName)
{
    const QString folder = Aliases::resolve(databaseName);
    // The folder itself is looked at first: when it is missing the answer is false without asking
    // the server, so a server that fails to answer throws only for folders that exist.
    if (const QString server = serverFor(folder); !server.isEmpty())
        return QFileInfo(hostPath(folder)).isDir() && pgFolderExists(server, folder, true);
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
    // The kept connections end before the files go, as they would otherwise go on using a removed
    // database.
    forgetConnections(folder);
    QDir d(hostPath(folder));
    // Hidden files are listed too, and only names isStorageFile() accepts are deleted; everything
    // else in the folder stays.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden))
        if (isStorageFile(f)) d.remove(f);
}

bool Database::removeEmptyStorage(const QString& databaseName)
{
    // Must come before the batch: a write batch makes the database in a folder that has none, so
    // probing first would create what is being looked for.
    if (!existsIn(databaseName)) return false;
    {
        // Under the folder's write lock: a run still writing its first tables holds it.
        WriteBatch probe(databaseName);
        // Leaving from here ends the probe uncommitted. When the list is empty, the inner block
        // closes the batch before removeStorage(), which needs nothing open.
        if (!Database(databaseName).tableNames().isEmpty()) return false;
    }
    removeStorage(databaseName);
    return true;
}

bool Database::isStorageFile(const QString& fileName)
{
    const QString n = extractFileName(fileName);
    // The database is matched by prefix, so files that add a suffix to its name, such as its
    // journal, count as well; the lock file must match whole.
    return n.startsWith(QLatin1String(kSqliteFile), Qt::CaseInsensitive) || n.compare(QLatin1String(kSqliteLockFile), Qt::CaseInsensitive) == 0;
}

namespace {
// Runs before createTable() touches the folder, so a refused definition leaves nothing behind.
void checkDef(const TableDef& def)
{
    if (tableBaseName(def.name).isEmpty()) throw DbError(QStringLiteral("Nome de tabela vazio"));
    if (def.fields.empty()) throw DbError(QStringLiteral("Tabela %1 sem campos").arg(def.name));
    // Serves twice: to find repeated names while the fields are walked, then as the full list that
    // key and index fields are checked against. "Codigo" and "CODIGO" count as the same field.
    QStringList seen;
    for (const FieldDef& f : def.fields) {
        if (f.name.isEmpty() || seen.contains(f.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("Nome de campo vazio ou repetido na tabela %1: %2").arg(def.name, f.name));
        if (f.type == FieldType::Alpha && f.size <= 0)
            throw DbError(QStringLiteral("Campo %1 sem tamanho").arg(f.name));
        // Rows are read with rowid as an extra column after the fields, so a field of that name
        // would clash with it.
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
    // A nonzero length cuts the list to its first n fields; zero keeps it whole. With no primary
    // key passed, as for the key's own index, the caller relies on the whole list being held.
    if (drv.indexesStopAtKey())
        if (const size_t n = keyPrefixLength(fields, primaryKey, [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) == 0;
            }))
            held = fields.mid(0, qsizetype(n));
    QStringList out;
    // DESC binds to a single column in SQL, so it is repeated on each one.
    for (const QString& f : held) out << quoteIdent(f) + (desc ? QStringLiteral(" DESC") : QString()) + drv.nulls(!desc);
    return out.join(u',');
}

QStringList sameIndexes(Driver& drv, const TableDef& def, const IndexDef& ix)
{
    QStringList out;
    if (!drv.sharesIndexes()) return out;
    // Two indexes are the same when this text is equal: the unique flag, then the column list as
    // the backend holds it. "1" or "0" in front keeps a plain index from standing in for a unique
    // one.
    const auto held = [&](const IndexDef& i) {
        return QString::number(int(i.unique)) + indexColumns(drv, i.fields, i.descending, def.primaryKey);
    };
    const QString mine = held(ix);
    // An empty ix.name means the primary key itself, which must not be found as its own double.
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
    // Starts with the key alone and grows by one index a turn, so each is compared with earlier
    // ones only. With X and Y alike, X finds nothing and is stored, Y finds TABLE$X and is
    // skipped; against the full list each would find the other and neither would be stored.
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
    // Storage is made here, ahead of the transaction, so a failure further down can leave a
    // database without tables.
    if (!m_conn) m_conn = Conn::forFolder(m_folder, true);
    Driver& drv = *m_conn->drv;
    WriteTxn tx(*m_conn);
    if (m_conn->findMeta(def.name)) throw DbError(QStringLiteral("A tabela %1 já existe").arg(def.name));
    QStringList cols;
    for (const FieldDef& f : def.fields) cols << drv.columnSql(f);
    const QString q = quoteIdent(def.name);
    m_conn->exec(drv.tableSql(q, cols));
    for (const StoredIndex& ix : storedIndexes(drv, def)) m_conn->exec(createIndexSql(q, ix));
    DbStmt* st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_tables(name, pk) VALUES(?, ?) RETURNING id"));
    st->bind(1, def.name);
    st->bind(2, def.primaryKey.join(u';'));
    st->label = def.name;
    if (!st->step()) throw DbError(QStringLiteral("Erro do banco de dados (%1)").arg(def.name));
    const qint64 tid = st->column(0).toLongLong();
    // The first step only fetched the id; this runs the insert to its end before the commit.
    stepDone(*st, def.name);
    st = m_conn->prepare(QStringLiteral("INSERT INTO _pm_fields VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        st->reset();
        st->bind(1, tid);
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
    // Every index of the definition is recorded, also those storedIndexes() left out because
    // another serves them, so tableDef() can still report them.
    for (const IndexDef& ix : def.indexes) {
        st->reset();
        st->bind(1, tid);
        st->bind(2, ix.name);
        st->bind(3, ix.fields.join(u';'));
        st->bind(4, int(ix.unique));
        st->bind(5, int(ix.descending));
        stepDone(*st, def.name);
    }
    tx.commit();
    // Only after the commit: the cached catalogue lacks the new table, and the raised writeGen
    // tells cursors that rows read ahead may be stale. A throw before this point rolls back
    // through tx.
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

void Database::dropTable(const QString& name)
{
    // Throws when the storage or the table is missing, and leaves m_conn set for the lines below.
    // The shared pointer keeps id and quoted name valid after forgetMeta().
    auto m = conn(name).meta(name);
    // Nobody may have it open: take its table lock exclusively for the drop.
    auto lf = m_conn->drv->locker();
    // Taken before the transaction, and lf is declared before tx, so it outlives the commit or
    // rollback.
    if (!lf->lock(tableLockKey(m->id), true))
        throw TableInUse(QStringLiteral("Tabela em uso por outro usuário: %1").arg(m->def.name));
    WriteTxn tx(*m_conn);
    // The table's indexes go with it, so only the catalogue rows are left to delete.
    m_conn->exec(QStringLiteral("DROP TABLE %1").arg(m->quoted));
    for (const char* t : {"_pm_fields", "_pm_indexes"}) {
        DbStmt* st = m_conn->prepare(QStringLiteral("DELETE FROM %1 WHERE tid = ?").arg(QLatin1String(t)));
        st->bind(1, m->id);
        stepDone(*st, name);
    }
    DbStmt* st = m_conn->prepare(QStringLiteral("DELETE FROM _pm_tables WHERE id = ?"));
    st->bind(1, m->id);
    stepDone(*st, name);
    tx.commit();
    m_conn->forgetMeta();
    ++m_conn->writeGen;
}

} // namespace plat
