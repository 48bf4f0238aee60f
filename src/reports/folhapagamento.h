#pragma once
// The payroll sheet without widgets: the current payroll (DATA_FOLHA, TIPO_FOL) of the
// logged-in branch, employee by employee in the chosen order, the items in three columns
// (earnings, deductions, bases) and the employee's totals (items 912, 911, 913, read by
// code), one sheet for all or one per SEFIP category, the summaries (resumofolha.h) and
// eleven observation lines.
//
// What a print checks before anything is opened: the numeric boxes (and, in the position
// order, the range boxes) read as numbers, the branch of CodigoEmpresaAtual exists, the
// page has at least 17 lines. A branch without a valid DATA_FOLHA is refused ("Filial sem data
// da folha"). An error later on discards the output.
//
// Lookups: the catalogue, positions ("%3.3d" of CARGO) and cost centres are held in memory
// for the print; a missing position or cost centre prints empty texts and PERC_APOSE 0; an
// item missing from the catalogue gets "Historico nao cadastrado <code> - funcionario <code>
// <name>" once per item and employee and
// goes to the deductions column with an empty name and into no summary entry. The period's
// rows are read employee by employee as the sheet prints (one read serves the existence test,
// the columns and the summaries), so a print holds one employee's rows whatever the size of
// the company.
#include "resumofolha.h"

#include <QString>
#include <QStringList>

class MotorImpressao;

struct OpcoesFolha {
    int ordem = 0;              // Rg1: 0 code, 1 name, 2 position
    QString inicio, fim;        // eFtInicio, eFtFinal
    QStringList vinculos;       // eVinculo1..eVinculo5
    QString percAposent = QStringLiteral("99");
    QString percProlabore = QStringLiteral("0");
    QString valorProlabore = QStringLiteral("0");
    QString descrOutro;
    QString valorOutro = QStringLiteral("0");
    QString operOutro;
    QString valorJuros = QStringLiteral("0");
    bool umaFolhaPorVinculo = false;  // chkQuebraFunc
    int situacao = -1;          // RadioGroup1: -1 none, 0 all, 1 active, 2 inactive
    QStringList observacoes;    // mObservacoes' lines
};

// The range boxes' texts and labels of an order (Rg1Click).
struct FaixaOrdem {
    QString rotuloInicio, rotuloFim, inicio, fim;
};
FaixaOrdem FaixaDaOrdem(int ordem);

// Messages of the sheet.
QString MsgPapelAusente(const QString& papel);  // "Ocorrencia fixa 013 (Base INSS Normal) nao existe"
QString MsgFilialAusente(const QString& codigo);
// An event row's item the catalogue lacks, once per item and employee.
QString MsgHistoricoAusente(const QString& codigo, const QString& codfun, const QString& nome);

class EmissaoFolha {
public:
    explicit EmissaoFolha(MotorImpressao* motor = nullptr);
    ~EmissaoFolha();

    // Button1Click: the whole print. False when nothing was handed to a destination
    // (a refused box, a missing branch, "No", an output that did not open, an error).
    // Errors are shown in boxes; none propagates.
    bool Imprime(const OpcoesFolha& opcoes);

    const ResumoFolha& resumo() const;

private:
    struct Impl;
    Impl* d;
};
