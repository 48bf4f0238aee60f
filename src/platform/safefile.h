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
// Errors throw std::runtime_error with a message in Portuguese that names the file as the system
// does ("C:\\Relatorios\\Folha.pdf") and the system's reason in Portuguese ("não há espaço livre
// no disco").
#include <QByteArray>
#include <QString>

class QIODevice;
class QFile;
class QFileDevice;

namespace plat {

constexpr unsigned kPrivateFileMode = 0600;
// The longest name (in bytes) of a file a SafeFile can write: the disk's 255, less the 8 that
// its temporary file's name adds (".NAME.XXXXXX").
constexpr int kMaxFileNameBytes = 255 - 8;

class SafeFile {
public:
    // hostFile: the final file; its folder must exist. shownName names it in messages (when
    // empty, shownPath() of hostFile).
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

// The system's reason for an error number (errno), in Portuguese, for a message.
QString systemReason(int error);
// The reason a file device failed, in Portuguese; "" when it did not. Right after a failed open,
// which leaves the system's error number behind.
QString deviceReason(const QFileDevice& device);

// Writes the whole file through a SafeFile.
void writeFileSafely(const QString& hostFile, const QByteArray& bytes, unsigned mode = kPrivateFileMode,
                     const QString& shownName = QString());

// Deletes the temporary files that an interrupted writer of hostFile left beside it; one that a
// running writer still holds is kept.
void removeStaleTemporaries(const QString& hostFile);

} // namespace plat
