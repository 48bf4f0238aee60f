#pragma once
// The mark of a monthly calculation running on a company data folder, seen by other processes
// and, when the folder's tables are on a server, by every workstation (the SEFIP and GRRF
// generators ask before writing a file of half-calculated rows).
//
// The mark is the folder lock "calculo" of the data layer (db.h FolderLock): a shared lock on
// the file "calculo.lock" of a SQLite folder, a shared advisory lock on the server of a server
// folder. Several runs may hold it at once, and it ends when the run ends or its process (or
// its connection to the server) dies, so no stale mark can survive a crash. The test takes the
// exclusive lock for an instant and gives it back.
#include "data/db.h"

#include <QString>

class CalculoEmAndamento {
public:
    // baseDados: an alias or a Windows folder. A folder where the mark cannot be made (read-only,
    // missing, server out of reach) gets none: the calculation itself will report what is wrong
    // with the folder.
    explicit CalculoEmAndamento(const QString& baseDados);
    CalculoEmAndamento(const CalculoEmAndamento&) = delete;
    CalculoEmAndamento& operator=(const CalculoEmAndamento&) = delete;

    // True while some run, of this or another process or workstation, holds the mark of the folder.
    static bool NaPasta(const QString& baseDados);

private:
    plat::FolderLock m_marca;
};
