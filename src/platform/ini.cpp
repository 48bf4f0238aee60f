/*
 * Reads and edits an INI file while leaving the lines it does not touch byte for byte as they
 * were. The raw lines in m_lines are what is saved; m_sections is an index over them, built by
 * parse, that holds names, values and line numbers. A write changes m_lines, then parses again so
 * the index matches. Normally writeString reloads the file first and saves it afterwards; with
 * m_deferred set it does neither, and changes gather in memory.
 */
#include "ini.h"

#include "encoding.h"
#include "safefile.h"
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>

namespace plat {

namespace {
bool breaksLine(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// Refuses names that would not be read back as the same name: a line break splits the line, '='
// ends the key early, a leading ';' makes a comment, and a leading '[' can make a section header.
// The key is trimmed for the last two tests because parse looks at the trimmed line.
void checkName(const QString& section, const QString& key)
{
    if (breaksLine(section) || section.contains(QLatin1Char(']')))
        throw std::invalid_argument(("Nome de seção inválido no arquivo INI: " + section).toStdString());
    const QString k = key.trimmed();
    if (breaksLine(key) || key.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        throw std::invalid_argument(("Nome de chave inválido no arquivo INI: " + key).toStdString());
}

// A value stays one value: each line break (CR LF, CR or LF) becomes one blank.
QString oneLine(const QString& value)
{
    if (!breaksLine(value)) return value;
    QString v = value;
    // The pair goes first, so that CR LF gives one blank and not two: "a\r\nb" becomes "a b".
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}
}

IniFile::IniFile(const QString& winPath) : m_winPath(winPath) { load(); }

namespace {
QByteArray withoutLineEnd(const QByteArray& raw)
{
    qsizetype n = raw.size();
    if (n && raw[n - 1] == '\n') --n;
    if (n && raw[n - 1] == '\r') --n;
    return raw.left(n);
}
// The line's own ending: CR LF, LF, a lone CR at the very end, or empty for a last line that has
// none.
QByteArray lineEnd(const QByteArray& raw) { return raw.mid(withoutLineEnd(raw).size()); }
const QByteArray kCrLf("\r\n");
}

// Splits after each LF and keeps the ending in the line, so joining the lines gives back the same
// bytes. A file that cannot be opened leaves no lines, and reads then return their defaults.
void IniFile::load()
{
    m_lines.clear();
    QFile f(hostPath(m_winPath));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        qsizetype from = 0;
        while (from < bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', from);
            const qsizetype to = nl < 0 ? bytes.size() : nl + 1;
            m_lines.push_back(bytes.mid(from, to - from));
            from = to;
        }
    }
    parse();
}

// The sections and keys as read; the lines themselves are what is written back.
void IniFile::parse()
{
    m_sections.clear();
    int cur = -1;           // index into m_sections
    bool firstBlock = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const QString line = fromCp1252(withoutLineEnd(m_lines[i]));
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            const Section* found = findSection(name);
            // A section name met again adds its keys to the first section of that name, but its
            // lines no longer move insertAt, so new keys still go into the first block.
            firstBlock = !found;
            if (!found) m_sections.push_back({name, {}, i + 1});
            cur = found ? int(found - m_sections.data()) : int(m_sections.size()) - 1;
            continue;
        }
        if (cur < 0) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        Section& s = m_sections[cur];
        if (firstBlock) s.insertAt = i + 1;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (auto& e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { found = true; break; }
        if (!found) s.entries.push_back({key, value, i}); // first occurrence wins, as on Windows
    }
}

void IniFile::save() const
{
    QByteArray bytes;
    for (const QByteArray& l : m_lines) bytes += l;
    const QString host = hostPath(m_winPath);
    QDir().mkpath(QFileInfo(host).absolutePath());
    // A file replaced keeps the mode it was given; a new one is its owner's only, as every
    // file the system writes (an INI file holds folders, user codes, settings of the payroll).
    const QFileInfo old(host);
    unsigned mode = kPrivateFileMode;
    if (old.exists()) {
        struct stat st {};
        if (::stat(QFile::encodeName(host).constData(), &st) == 0) mode = st.st_mode & 0777;
    }
    // The owner can read and write the file whatever mode it had: 0440 becomes 0640.
    writeFileSafely(host, bytes, mode | 0600, m_winPath);
}

void IniFile::clear()
{
    m_lines.clear();
    parse();
}

// Without this, text added after a last line that has no line end would run on in that same line.
void IniFile::endLastLine()
{
    if (!m_lines.empty() && lineEnd(m_lines.back()).isEmpty()) m_lines.back() += kCrLf;
}

// The pointer goes into m_sections, so it is valid only until the next parse. Names compare
// without regard to case.
IniFile::Section* IniFile::findSection(const QString& name)
{
    for (auto& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    return const_cast<IniFile*>(this)->findSection(name);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    // A missing key, an empty value and text that is not wholly a number, such as "12x", all give
    // the default.
    bool ok = false;
    const QString v = readString(section, key);
    const int n = v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const QString v = readString(section, key);
    if (v.isEmpty()) return def;
    // Any text other than "0" counts as true, even "false"; a missing or empty value gives the
    // default.
    return v != QLatin1String("0");
}

QStringList IniFile::sections() const
{
    QStringList r;
    for (const auto& s : m_sections) r << s.name;
    return r;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries) r << e.key;
    return r;
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& given)
{
    checkName(section, key);
    const QString value = oneLine(given);
    if (!m_deferred) load(); // another writer may have changed the file since we read it
    if (Section* s = findSection(section)) {
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                // A reference into m_lines: only this line is rewritten, with the key spelled as
                // in the file and the line end it had. A last line without one stays without one.
                QByteArray& raw = m_lines[e.line];
                const QByteArray end = lineEnd(raw);
                raw = toCp1252(e.key + QLatin1Char('=') + value) + end;
                return finishWrite();
            }
        // The line end is completed only when the new key goes after the last line; further up,
        // the line before it already ends in LF.
        if (s->insertAt >= int(m_lines.size())) endLastLine();
        m_lines.insert(m_lines.begin() + s->insertAt, toCp1252(key + QLatin1Char('=') + value) + kCrLf);
        return finishWrite();
    }
    endLastLine();
    // One blank line sets a new section apart from what precedes it; none is added to an empty
    // file or after a line that is already blank.
    if (!m_lines.empty() && !withoutLineEnd(m_lines.back()).trimmed().isEmpty()) m_lines.push_back(kCrLf);
    m_lines.push_back(toCp1252(QLatin1Char('[') + section + QLatin1Char(']')) + kCrLf);
    m_lines.push_back(toCp1252(key + QLatin1Char('=') + value) + kCrLf);
    m_lines.push_back(kCrLf);
    finishWrite();
}

// Parsing comes before anything else uses the index, since an inserted line moves the number of
// each line below it. It also replaces the sections, so callers return at once and do not touch
// their Section or entry again.
void IniFile::finishWrite()
{
    parse();
    if (!m_deferred) save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // The line numbers must belong to the file as it is now, because the erase below goes by
    // number.
    load();
    if (Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                m_lines.erase(m_lines.begin() + e.line);
                break;
            }
    // The erase moved the later lines up by one, so their stored numbers are rebuilt here.
    parse();
    save();
}

} // namespace plat
