#pragma once
// INI files with Windows semantics: sections and keys match without regard to case,
// a missing file, section or key reads as empty, writing creates the file and the
// section; files are Windows-1252 with CR LF line ends. A write changes only the lines of
// the keys it writes: comments and every other line stay byte for byte. The file is replaced
// whole (a temporary file renamed over it); a failed write throws std::runtime_error with a
// message naming the file, and the old file stays.
#include <QString>
#include <QByteArray>
#include <QStringList>
#include <vector>

namespace plat {

class IniFile {
public:
    // winPath: a Windows path, mapped through the prefix.
    explicit IniFile(const QString& winPath);

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Each write goes to disk at once, as the platform's INI calls do. One line per key: a
    // line break in a value becomes a blank; a section or key that cannot stay on its line
    // (a line break, "=" in a key, "]" in a section) is refused with std::invalid_argument.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);

    QString winPath() const { return m_winPath; }

    // Forgets what was read: the next flush() writes only what is written from now on.
    void clear();

    // Batches writes: while deferred, writes change memory only; flush() writes the file.
    void setDeferred(bool on) { m_deferred = on; }
    void flush() const { save(); }

private:
    struct Entry { QString key; QString value; int line; };
    // insertAt: the line a new key of the section goes to (after the last key of its first block).
    struct Section { QString name; std::vector<Entry> entries; int insertAt; };
    void load();
    void parse();
    void save() const;
    void finishWrite();
    void endLastLine();
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QString m_winPath;
    std::vector<QByteArray> m_lines;   // as in the file, each with its own line end
    std::vector<Section> m_sections;
    bool m_deferred = false;
};

} // namespace plat
