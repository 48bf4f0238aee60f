// Which folders keep their tables on a server: "C:\Paymora\Servidor.ini" [Servidor], `Conexao`
// (a libpq connection string, never with a password), `Pastas` (folder prefixes, ';'
// between them) and `UsuarioConsole` (the role the SQL console logs in as). A folder below a prefix is a server folder with its own schema; the work
// tables of "C:\Paymora\TmpDb\" never are.
#include "platform/dbdriver_p.h"

#include "platform/ini.h"
#include "platform/winpath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

namespace plat {

namespace {
const char* const kSettingsFile = "C:\\Paymora\\Servidor.ini";

// A password in the connection string is dropped: it belongs in libpq's password file.
QString withoutPassword(const QString& conninfo)
{
    QStringList kept;
    for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts))
        if (!part.trimmed().startsWith(QLatin1String("password"), Qt::CaseInsensitive)) kept << part;
    return kept.join(u' ');
}
}

QString normalisedFolder(const QString& winFolder)
{
    QString f = winFolder.trimmed().toLower();
    f.replace(u'/', u'\\');
    while (f.contains(QLatin1String("\\\\"))) f.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    if (!f.isEmpty() && !f.endsWith(u'\\')) f += u'\\';
    return f;
}

ServerSettings serverSettings()
{
    // Read again only when the file changes.
    struct Cache { QString prefix; QDateTime stamp; qint64 size = -1; ServerSettings s; };
    static Cache cache;
    const QString host = hostPath(QLatin1String(kSettingsFile));
    const QFileInfo fi(host);
    const QDateTime stamp = fi.exists() ? fi.lastModified() : QDateTime();
    const qint64 size = fi.exists() ? fi.size() : -1;
    if (cache.prefix == prefix() && cache.stamp == stamp && cache.size == size) return cache.s;
    ServerSettings s;
    if (fi.exists()) {
        IniFile ini{QString::fromLatin1(kSettingsFile)};
        s.conninfo = withoutPassword(ini.readString(QStringLiteral("Servidor"), QStringLiteral("Conexao")).trimmed());
        s.consoleRole = ini.readString(QStringLiteral("Servidor"), QStringLiteral("UsuarioConsole")).trimmed();
        for (const QString& f : ini.readString(QStringLiteral("Servidor"), QStringLiteral("Pastas")).split(u';', Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty()) s.folders << normalisedFolder(f);
    }
    cache = {prefix(), stamp, size, s};
    return s;
}

QString serverFor(const QString& winFolder)
{
    const ServerSettings s = serverSettings();
    if (s.conninfo.isEmpty() || s.folders.isEmpty()) return QString();
    const QString f = normalisedFolder(winFolder);
    // A workstation's work tables stay in its own files, whatever the prefixes cover.
    if (f.startsWith(normalisedFolder(programDir() + QStringLiteral("TmpDb")))) return QString();
    for (const QString& p : s.folders)
        if (f.startsWith(p)) return s.conninfo;
    return QString();
}

QString schemaNameFor(const QString& winFolder)
{
    QString name;
    for (QChar c : normalisedFolder(winFolder)) {
        if (c == u'\\' || c == u':' || c == u' ' || c == u'.') name += u'_';
        else if (c.isLetterOrNumber() && c.unicode() < 0x80) name += c;
        else name += u'_';
    }
    // Past PostgreSQL's 63 bytes: a prefix and a hash of the whole folder.
    if (name.toUtf8().size() > 63) {
        const QByteArray h = QCryptographicHash::hash(normalisedFolder(winFolder).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        name = name.left(50) + u'_' + QString::fromLatin1(h);
    }
    return name;
}

} // namespace plat
