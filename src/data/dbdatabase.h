#pragma once
// Folders and aliases, and the tables of one folder (see docs/data-layer.md).
#include "data/dbdefs.h"
#include "data/dberrors.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {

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

// "CadFun.db", "CADFUN.DB", "cadfun" -> "cadfun" as a lookup name without extension.
QString tableBaseName(const QString& fileName);

} // namespace plat
