#pragma once
// The branch data module: the branch record chosen at login, held open on the alias
// "Folha" for the forms that read the current payroll month and type from it.
#include "data/db.h"

#include <QString>
#include <memory>

class TDmFolhaGeral {
public:
    TDmFolhaGeral();

    // "Filial.db" on the alias "Folha", with the branch record's fields declared.
    plat::Table TFilial;

    // Closes and opens the branch table and finds the branch by its CODIGO. False when the
    // table cannot be opened or holds no such row.
    bool PosicionaFilial(const QString& codigo);
};

// The module of the login state (G().DmFolhaGeral): replaces and frees the one held.
void InstalaDmFolhaGeral(std::unique_ptr<TDmFolhaGeral> dm);
