// Aliases: names of folders, from the program folder's INI file or set while the program runs.
#include "data/dbconn_p.h"

#include "platform/ini.h"
#include "platform/winpath.h"

namespace plat {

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

} // namespace plat
