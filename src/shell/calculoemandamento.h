#pragma once
// The mark of a monthly calculation running on a company data folder, seen by other processes
// (the SEFIP and GRRF generators ask before writing a file of half-calculated rows).
//
// The mark is a shared lock on the file "calculo.lock" of the folder: several runs may hold it
// at once, and the kernel drops it when the run ends or its process dies, so no stale mark can
// survive a crash. The test takes the exclusive lock for an instant and gives it back.
#include <QString>

class CalculoEmAndamento {
public:
    // baseDados: an alias or a Windows folder. A folder where the mark cannot be made (read-only,
    // missing) gets none: the calculation itself will report what is wrong with the folder.
    explicit CalculoEmAndamento(const QString& baseDados);
    ~CalculoEmAndamento();
    CalculoEmAndamento(const CalculoEmAndamento&) = delete;
    CalculoEmAndamento& operator=(const CalculoEmAndamento&) = delete;

    // True while some run, of this or another process, holds the mark of the folder.
    static bool NaPasta(const QString& baseDados);

private:
    int m_fd = -1;
};
