#pragma once
// The companies a user may open: the one rule that the login and the statutory-file
// generators share, so that no form offers a company the login would refuse.
//
// Rows of the company list "empresaFOLHA.DB" (installation folder) with a stored folder, in the
// list's order: all of them for the level "SUP", otherwise those named by the user's rows of
// "UsuariosPorEmpresa.DB" in the login folder (none when the user has no row). The codes are
// bound as parameters. A table error propagates as plat::DbError.
#include <QString>
#include <vector>

struct EmpresaLista {
    int codigo = 0;
    QString nome;
    QString diretorio;   // the data folder without its drive
};

std::vector<EmpresaLista> EmpresasLiberadas(const QString& baseLogin, const QString& codUsuario,
                                            const QString& nivel);
