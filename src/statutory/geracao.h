#pragma once
// What the SEFIP and GRRF runs share around their records: the overwrite question of an output
// file, the reading of a date typed in a date edit, the responsible party and the fixed roles
// they look up, the writing of the file once the checks passed with the error boxes of a
// failed run, the rows of the companies of a complete file and the success text. What differs
// between the two runs (their refusals, their kind of boxes, what a failed row of companies
// costs) stays with each run.
#include "statutory/arquivosaida.h"
#include "statutory/empresas.h"
#include "statutory/erros.h"
#include "statutory/registrossefip.h"

#include "data/db.h"
#include "platform/messages.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// When the file exists, asks "ARQUIVO " + path + " Ja existe. Regravar ? " in an OK/Cancel box
// titled "Regravar". True when the file may be written (absent, or OK).
bool PodeRegravar(const QString& caminho);
// The text of a date edit: a null date when empty (or only the mask), the date for dd/mm/yyyy,
// nullopt for anything else.
std::optional<QDate> DataDigitada(const QString& texto);

// The responsible party of the code (as completed to its digits) in the logged-in company's
// RESPONSA; nullopt when the code is longer than 3 or not registered.
std::optional<sefip::Responsavel> ResponsavelCadastrado(const QString& codigo);
// What the file refuses of the responsible party's inscription and of the address of record
// 00, named "responsável " + code + " - " + name; listed with the companies' problems.
QStringList ProblemasResponsavel(const QString& codigo, const sefip::Responsavel& r);

// The item code (FHISTORICO) of a fixed role in the folder's FIXAOCOR (positioned on it), or
// empty after the message "Ocorrencia fixa " + codigo + " (" + descricao + ") nao existe".
QString HistoricoPapel(plat::Table& fixa, const QString& codigo, const QString& descricao);

// How a run writes the lines of its file, for GeraArquivo.
struct EscritaArquivo {
    std::function<void()> abertura;                     // record 00
    std::function<void(const EmpresaGrade&)> empresa;   // a selected company: its records, or why it stays out
    std::function<void()> fechamento;                   // record 90; the company tables closed
    std::function<int()> gravadas;                      // the companies that went into the file
    std::function<QString()> semEmpresas;               // added to the warning of a file of no company
};

// The file of a run whose checks passed. After the overwrite question (false for Cancel) the
// lines go into a temporary file, kept in arquivo until the caller's run ends: the opening,
// each selected company of the grid in its order, the closing. A file of no company would only
// replace the last good one: it is deleted and a warning says "Nenhuma empresa foi gravada no
// arquivo " + path + "; o arquivo anterior foi mantido." (then semEmpresas()), and the result
// is false. Else the complete file takes the final name and the result is true. Errors of the
// writing and of the file pass through; the previous file then stays as it was.
bool GeraArquivo(const QString& caminho, std::unique_ptr<ArquivoSaida>& arquivo, const std::vector<EmpresaGrade>& empresas,
                 const EscritaArquivo& escrita);

// Runs a run's body: an error of the generation (a table, the file, a value too long for its
// field) shows its text in an error box and gives false, as a body that gives false.
template <typename F> bool MostraErrosGeracao(F&& corpo)
{
    try {
        return corpo();
    } catch (const ErroGeracao& err) {
        plat::showError(err.texto());
    } catch (const plat::DbError& err) {
        plat::showError(err.text());
    }
    return false;
}

// A company of a complete file, as the run's table of companies keeps it (grrf.db, SEFIP.db).
struct EmpresaDoArquivo {
    QString CGC, NOME, TIPO;
};
// Appends and posts the company's row to the open table.
void AcrescentaEmpresaDoArquivo(plat::Table& t, const EmpresaDoArquivo& l);

// The text of the success box: "Arquivo gerado com sucesso!" and the file written.
QString TextoArquivoGerado(const QString& caminho);
