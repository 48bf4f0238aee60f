#pragma once
// The companies of a statutory run (SEFIP, GRRF): which ones the form lists, where each one's
// data lies and the tables of one company.
//
// The grid lists only the companies the login offers the logged-in user (EmpresasLiberadas):
// the logged-in company (CodigoEmpresaLista) first and ticked, the others in the order of the
// company list, unticked. A company's tables are opened by its folder; the alias "Folha" is
// never re-pointed, since that would close every table open in the program.
#include "data/db.h"
#include "shell/empresasliberadas.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One row of the company grid (the forms' memory table JvEmpresas).
struct EmpresaGrade {
    int Codigo = 0;
    QString Nome;
    bool Selecionada = false;
    QString Diretorio;
};

// The company in the run's messages: "12 - NOME".
QString NomeEmpresa(const EmpresaGrade& g);

std::vector<EmpresaGrade> GradeEmpresas(const std::vector<EmpresaLista>& liberadas, int codigoLogado);
// The grid of the logged-in user (login state: BaseLogin, CodUsuario, NivelUsuario,
// CodigoEmpresaLista). A table error propagates as plat::DbError.
std::vector<EmpresaGrade> GradeEmpresasUsuario();

// A company's data folder: the drive of DiretorioEmpresaAtual (its first three characters)
// followed by the company's stored folder.
QString PastaEmpresa(const QString& diretorio);

// Puts the branch table on the code; false when the company has no branch of that code (the
// table then stands on its first row).
bool PosicionaFilial(plat::Table& filial, const QString& codigo);

// The tables a run reads, by file name ("FILIAL.db"), all pointed at one company's folder.
class TabelasEmpresa {
public:
    explicit TabelasEmpresa(const QStringList& nomes);
    // Closes every table and points it at the folder; opens nothing.
    void aponta(const QString& pasta);
    QString pasta() const { return m_pasta; }
    // The table of that file name (letter case ignored); std::out_of_range when not listed.
    plat::Table& operator[](const QString& nome);
    void fechaTodas();

private:
    QString m_pasta;
    QStringList m_nomes;
    std::vector<std::unique_ptr<plat::Table>> m_tabelas;
};
