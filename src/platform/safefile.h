#pragma once
// Files written whole or not at all. The bytes go into a hidden temporary file in the folder of
// the final one (".NAME.XXXXXX", where those an interrupted writer of NAME left are deleted
// first); commit() syncs it, renames it over the final name in one step
// and syncs the folder, so the final file is the complete new one or the previous one untouched,
// even after a power loss. An error, discard() or destruction without commit() deletes the
// temporary file.
//
// What the system writes holds names, pay and document numbers: files are made readable by
// their owner only (0600) whatever the umask. A wider mode given (0640) is narrowed by the umask.
//
// Errors throw std::runtime_error with a message in Portuguese that names the file and the
// system's reason ("No space left on device").
#include <QByteArray>
#include <QString>

class QIODevice;
class QFile;

namespace plat {

constexpr unsigned kPrivateFileMode = 0600;

class SafeFile {
public:
    // hostFile: the final file; its folder must exist. shownName names it in messages (the host
    // path when empty).
    explicit SafeFile(const QString& hostFile, unsigned mode = kPrivateFileMode, const QString& shownName = QString());
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    void write(const QByteArray& bytes);
    // A device writing into the temporary file, for writers that take one (PDF). Its errors are
    // found by commit().
    QIODevice* device();
    // For writers that open a file by name (the spreadsheet library): they write this path,
    // which already exists with the file's mode.
    QString temporaryPath() const;
    void commit();
    void discard();

    [[noreturn]] void fail(int error, const char* action = "gravar");
    QString shownName() const { return m_shown; }

private:
    void closeTemporary();

    QString m_shown;
    QByteArray m_final, m_temporary;
    int m_fd = -1;
    QFile* m_device = nullptr;
    bool m_committed = false;
};

// Writes the whole file through a SafeFile.
void writeFileSafely(const QString& hostFile, const QByteArray& bytes, unsigned mode = kPrivateFileMode,
                     const QString& shownName = QString());

// Deletes the temporary files that an interrupted writer of hostFile left beside it; one that a
// running writer still holds is kept.
void removeStaleTemporaries(const QString& hostFile);

} // namespace plat
