// Which folders keep their tables on a server: "C:\Paymora\Servidor.ini" [Servidor], `Conexao`
// (a libpq connection string or URI; a password in it is dropped), `Pastas` (folder prefixes,
// ';' between them) and `UsuarioConsole` (the role the SQL console logs in as). A folder below
// a prefix is a server folder with its own schema; the work
// tables of "C:\Paymora\TmpDb\" never are.
#include "data/dbdriver_p.h"

#include "platform/ini.h"
#include "platform/winpath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <algorithm>
#include <libpq-fe.h>

namespace plat {

namespace {
const char* const kSettingsFile = "C:\\Paymora\\Servidor.ini";

// A value as libpq's "key=value" form reads it back.
QString quotedValue(const QString& v)
{
    if (!v.isEmpty() && !v.contains(u' ') && !v.contains(u'\'') && !v.contains(u'\\')) return v;
    QString q = v;
    q.replace(u'\\', QLatin1String("\\\\"));
    q.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + q + u'\'';
}
}

QString conninfoWithoutPassword(const QString& conninfo)
{
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return conninfo;
    }
    QStringList kept;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        // The password belongs in libpq's password file: dropped in either form.
        if (!o->val || qstrcmp(o->keyword, "password") == 0) continue;
        kept << QString::fromUtf8(o->keyword) + u'=' + quotedValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(opts);
    return kept.join(u' ');
}

PgParams pgParams(const QString& conninfo, const std::vector<std::pair<QByteArray, QByteArray>>& options)
{
    PgParams p;
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        p.error = err ? QString::fromUtf8(err).trimmed() : QStringLiteral("texto de conexão inválido");
        PQfreemem(err);
    } else {
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val || qstrcmp(o->keyword, "password") == 0) continue;
            if (std::any_of(options.begin(), options.end(), [&](const auto& op) { return op.first == o->keyword; })) continue;
            p.keys.emplace_back(o->keyword);
            p.values.emplace_back(o->val);
        }
        PQconninfoFree(opts);
    }
    for (const auto& [k, v] : options) {
        p.keys.push_back(k);
        p.values.push_back(v);
    }
    for (size_t i = 0; i < p.keys.size(); ++i) {
        p.keyPtrs.push_back(p.keys[i].constData());
        p.valuePtrs.push_back(p.values[i].constData());
    }
    p.keyPtrs.push_back(nullptr);
    p.valuePtrs.push_back(nullptr);
    return p;
}

QString ignoredPasswordFile(const QString& path)
{
    QString file = path;
    if (file.isEmpty()) file = qEnvironmentVariable("PGPASSFILE");
    if (file.isEmpty()) file = QDir::homePath() + QStringLiteral("/.pgpass");
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return QString();
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return QString();
    return QString::fromUtf8("o arquivo de senhas %1 não é usado porque outros podem lê-lo (modo %2); "
                             "deixe-o legível só para esta conta (chmod 600)")
        .arg(file)
        .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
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
        s.conninfo = conninfoWithoutPassword(ini.readString(QStringLiteral("Servidor"), QStringLiteral("Conexao")).trimmed());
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

bool Database::onServer(const QString& databaseName) { return !serverFor(Aliases::resolve(databaseName)).isEmpty(); }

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
