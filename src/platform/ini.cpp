#include "ini.h"

#include "encoding.h"
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace plat {

namespace {
bool breaksLine(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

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
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}
}

IniFile::IniFile(const QString& winPath) : m_winPath(winPath) { load(); }

void IniFile::load()
{
    m_sections.clear();
    QFile f(hostPath(m_winPath));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = fromCp1252(f.readAll());
    Section* cur = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            cur = findSection(name);
            if (!cur) {
                m_sections.push_back({name, {}});
                cur = &m_sections.back();
            }
            continue;
        }
        if (!cur) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (auto& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { found = true; break; }
        if (!found) cur->entries.push_back({key, value}); // first occurrence wins, as on Windows
    }
}

void IniFile::save() const
{
    QString text;
    for (const auto& s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    const QString host = hostPath(m_winPath);
    QDir().mkpath(QFileInfo(host).absolutePath());
    QSaveFile f(host);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + m_winPath).toStdString());
    f.write(toCp1252(text));
    if (!f.commit())
        throw std::runtime_error(("Cannot write " + m_winPath).toStdString());
}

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
    bool ok = false;
    const QString v = readString(section, key);
    const int n = v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const QString v = readString(section, key);
    if (v.isEmpty()) return def;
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
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    bool done = false;
    for (auto& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = value; done = true; break; }
    if (!done) s->entries.push_back({key, value});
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

void IniFile::eraseSection(const QString& section)
{
    load();
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) { m_sections.erase(it); break; }
    save();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    load();
    if (Section* s = findSection(section))
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
            if (it->key.compare(key, Qt::CaseInsensitive) == 0) { s->entries.erase(it); break; }
    save();
}

} // namespace plat
