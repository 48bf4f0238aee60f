#pragma once
// Folder locks: a named shared hold on a whole folder.
#include "data/dbdatabase.h"

#include <QString>
#include <memory>

namespace plat {

// A lock named by text on a whole folder (alias or Windows folder), seen by every process
// that uses the folder: on a SQLite folder, a shared flock on the file "<name>.lock" there
// (this machine only, as the folder itself); on a server folder, a shared session advisory
// lock on the server in a key space of its own, apart from record and table locks, so every
// workstation sees it. Any number of holders at once; a hold ends with its object, with its
// process and, on a server, with its connection, so no stale hold survives a crash.
class FolderLock {
public:
    // A folder where the hold cannot be taken (missing, read-only, server out of reach) gets
    // none: held() is false, and the work that wanted it reports what is wrong with the folder.
    FolderLock(const QString& databaseName, const QString& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0 || m_conn != nullptr; }

    // True while some holder, of this or another process or workstation, holds the name.
    // Creates nothing on a SQLite folder; false where the folder cannot be reached.
    static bool heldAnywhere(const QString& databaseName, const QString& name);

private:
    QString m_name;
    int m_fd = -1;
    std::shared_ptr<Database::Conn> m_conn;
};

} // namespace plat
