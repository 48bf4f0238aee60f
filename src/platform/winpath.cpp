/*
 * Turns Windows path texts into host paths under the prefix folder and back, and runs the file
 * tests and changes on the mapped paths. hostPath does the main work: it splits off the drive,
 * reduces the remaining components, and has resolveComponent look up each one in the folder found
 * so far. winPathFromHost goes the other way by text alone, without looking at the disk. The
 * helpers at the end also work on the text alone, so they accept paths that do not exist.
 */
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace plat {

QString prefix()
{
    const QByteArray env = qgetenv("PAYMORA_PREFIX");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    return QDir::homePath() + QStringLiteral("/.local/share/paymora");
}

QString winPathFromHost(const QString& host)
{
    // The closing slash makes the comparison stop at a folder border: with the prefix /p, the path
    // /p2/c/x is not taken as lying inside it.
    const QString root = QDir::cleanPath(prefix()) + QLatin1Char('/');
    const QString h = QDir::cleanPath(host);
    if (!h.startsWith(root)) return QString();
    const QString rest = h.mid(root.size());
    const QString drive = rest.section(QLatin1Char('/'), 0, 0);
    // Other folders kept in the prefix, such as /p/tmp, are no drives and give an empty text.
    if (drive.size() != 1 || !drive.at(0).isLetter()) return QString();
    QString tail = rest.section(QLatin1Char('/'), 1);
    tail.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return drive.toUpper() + QStringLiteral(":\\") + tail;
}

QString shownPath(const QString& host)
{
    const QString w = winPathFromHost(host);
    return w.isEmpty() ? QFileInfo(host).fileName() : w;
}

QString programDir() { return QStringLiteral("C:\\Paymora\\"); }
QString installDir() { return QStringLiteral("c:\\arquivos de programas\\tovian\\"); }

// Tries the exact name first, which spares reading the folder. With no match it returns the name
// as given, so a file about to be created gets the caller's spelling.
static QString resolveComponent(const QString& dir, const QString& name)
{
    QDir d(dir);
    if (d.exists(name))
        return dir + QLatin1Char('/') + name;
    if (d.exists()) {
        const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Prefer an exact-length case-insensitive match; several candidates differing only in
        // case cannot arise from this program, take the first in sorted order for stability.
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return dir + QLatin1Char('/') + e;
    }
    return dir + QLatin1Char('/') + name;
}

QString hostPath(const QString& winPathIn)
{
    QString winPath = winPathIn.trimmed();
    winPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString drive;
    QString rest;
    if (winPath.size() >= 2 && winPath.at(1) == QLatin1Char(':') && winPath.at(0).isLetter()) {
        drive = winPath.left(1).toLower();
        // The split below drops empty parts, so "c:dir" and "c:\dir" name the same folder at the
        // drive's root.
        rest = winPath.mid(2);
    } else {
        // Relative paths are taken in the program folder.
        drive = QStringLiteral("c");
        rest = QStringLiteral("\\Paymora\\") + winPath;
    }
    QString cur = resolveComponent(prefix(), drive);
    const QStringList parts = rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList stack;
    for (const QString& p : parts) {
        if (p == QLatin1String(".")) continue;
        // Takes back the component before it; with none left it does nothing, so the drive folder
        // is the highest point reached.
        if (p == QLatin1String("..")) { if (!stack.isEmpty()) stack.removeLast(); continue; }
        stack << p;
    }
    for (const QString& p : stack)
        cur = resolveComponent(cur, p);
    return cur;
}

bool fileExists(const QString& winPath)
{
    QFileInfo fi(hostPath(winPath));
    return fi.exists() && fi.isFile();
}

bool dirExists(const QString& winPath)
{
    return QFileInfo(hostPath(winPath)).isDir();
}

bool forceDirectories(const QString& winPath)
{
    const QString h = hostPath(winPath);
    return QDir().mkpath(h) && QFileInfo(h).isDir();
}

bool deleteFile(const QString& winPath)
{
    return QFile::remove(hostPath(winPath));
}

QString includeTrailingBackslash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('\\');
}

QString joinWin(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    return includeTrailingBackslash(folder) + name;
}

QString extractFilePath(const QString& winPath)
{
    // A missing separator counts as -1, so the later of the two wins: "c:b.txt" is cut after the
    // colon.
    const int i = std::max(winPath.lastIndexOf(QLatin1Char('\\')), winPath.lastIndexOf(QLatin1Char(':')));
    return i < 0 ? QString() : winPath.left(i + 1);
}

QString extractFileName(const QString& winPath)
{
    const int i = std::max(winPath.lastIndexOf(QLatin1Char('\\')), winPath.lastIndexOf(QLatin1Char(':')));
    return winPath.mid(i + 1);
}

} // namespace plat
