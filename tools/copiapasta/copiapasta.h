#pragma once
// Copies the tables of one data folder into another, for instance a company's folder on this
// machine into a folder whose tables live on the office's database server: every table with
// its fields, keys, indexes and rows. The destination gets all of it in one write batch or
// nothing; the source tables are held exclusively while they are read, so no workstation
// changes them meanwhile, and each table's row count in the destination is checked against
// the source before the commit. A destination that already holds one of the tables is
// refused before anything is written.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace copiapasta {

struct TabelaCopiada {
    QString nome;
    qint64 linhas = 0;
};

// origem, destino: alias names or Windows folders. Throws plat::DbError (nothing written).
std::vector<TabelaCopiada> copia(const QString& origem, const QString& destino);

// Points the company `codigo` of the installation's company list at the folder (a Windows
// folder; the list keeps it without its drive, in upper case). Throws plat::DbError when the
// list holds no such company or the folder does not fit (nothing changed then).
void mudaPastaDaEmpresa(int codigo, const QString& pasta);
// What mudaPastaDaEmpresa would refuse, checked before the copy writes anything.
void confereEmpresa(int codigo, const QString& pasta);

// The command's arguments: ORIGEM DESTINO [--empresa CODIGO], the code a positive number.
struct Argumentos {
    QString origem, destino;
    int empresa = 0;                  // 0: the company list is left alone
};
std::optional<Argumentos> leArgumentos(QStringList args);

} // namespace copiapasta
