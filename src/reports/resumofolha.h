#pragma once
// The summaries of the payroll sheet, without widgets: the item table (one list per kind,
// in catalogue order, as long as the catalogue), the sheet and general accumulators, the
// employer rate, and the sheet summary and general summary pages.
//
// The sheet calls, in this order: Inicia (every print), CarregaCatalogo, then per sheet
// IniciaFolha, per printed employee ContaFuncionario, per non-zero event row AcumulaLinha,
// ImprimeResumoFolha at the sheet's end, ImprimeResumoGeral after the last sheet.
//
// Amounts are `Moeda`; formulas are exact fractions held with four decimals (ties to even);
// the company INSS of each row and the entities' share go through Arredonda(.., 2).
// A fixed role without a row has an empty item code, which matches no row.
#include "domain/moeda.h"

#include <QHash>
#include <QString>
#include <vector>

class PaginaFolha;

// Item codes of the fixed roles the summaries read (empty when the role is missing).
struct PapeisResumo {
    QString baseInss;     // 013
    QString baseInss13;   // 015
    QString inss;         // 012
    QString inss13;       // 014
    QString fgts;         // 032
    QString baseFgts;     // 031
    QString salarioFamilia; // 011
    // 055: a termination's net, which its total deductions (911) also hold.
    QString liquidoRescisao;
};

// The branch values of the print.
struct FilialResumo {
    Moeda perGrps17, perGrps18, indiceFap;
    QString simples, histSalMat, histAuxNat;
};

// The options typed on the form.
struct OpcoesResumo {
    Moeda percProlabore, valorProlabore, valorOutro, valorJuros;
    QString descrOutro, operOutro;
};

// One catalogue item: HCODIGO, HNOME, HPRODESC.
struct ItemHistorico {
    QString codigo, nome;
    int tipo = 0;
};

// 1 earning, 2 base, anything else a deduction.
enum class ColunaItem { Provento, Desconto, Base };
ColunaItem ColunaDoItem(int hprodesc);

// The employee and position values a row needs.
struct FuncionarioResumo {
    QString vinculo;   // VINCULO as text ("" when empty)
    QString causResc;  // CAUS_RESC
    qint64 percApose = 0; // the position's PERC_APOSE (0 without a position)
};

// Employer rate: PER_GRPS17, or with INDICE_FAP > 0: 20 + (PER_GRPS17 - 20) x FAP, rounded to five
// decimals and held with four.
Moeda TaxaEmpregador(const FilialResumo& f);
// Whole number nearest to the quantity, a half to the even neighbour.
qint64 QuantidadeInteira(Moeda q);

class ResumoFolha {
public:
    struct Entrada {
        QString codigo, nome; // name: 20 characters
        qint64 qtdFolha = 0, qtdGeral = 0;
        Moeda valorFolha, valorGeral;
    };
    struct Acumuladores {
        Moeda proventos, descontos, liquido, prolabore, baseInss, inssEmpresa, inssSegurados, deducoes, baseFgts, fgts;
        qint64 funcionarios = 0;
    };

    void Inicia(const OpcoesResumo& opcoes, const FilialResumo& filial, const PapeisResumo& papeis);
    void CarregaCatalogo(const std::vector<ItemHistorico>& itens);
    void IniciaFolha();
    void ContaFuncionario(const FuncionarioResumo& f);
    void AcumulaLinha(const FuncionarioResumo& f, const QString& codigo, ColunaItem tipo, Moeda refer, Moeda valor);

    // Only in the one-sheet-per-category mode and when the sheet's net is not zero.
    void ImprimeResumoFolha(PaginaFolha& p) const;
    void ImprimeResumoGeral(PaginaFolha& p) const;

    // The totals of a summary, as printed.
    Moeda Empresa(const Acumuladores& a) const;
    Moeda Entidades(const Acumuladores& a) const;
    Moeda Inss(const Acumuladores& a) const;
    Moeda Fgts(const Acumuladores& a) const;

    const Acumuladores& folha() const { return m_folha; }
    const Acumuladores& geral() const { return m_geral; }
    const std::vector<Entrada>& entradas(ColunaItem t) const { return m_entradas[int(t)]; }
    Moeda taxa() const { return m_taxa; }

private:
    void ImprimeItens(PaginaFolha& p, bool geral) const;
    void ImprimeLinhaTotais(PaginaFolha& p, const Acumuladores& a) const;
    static bool E(const QString& codigo, const QString& item) { return !item.isEmpty() && codigo == item; }

    OpcoesResumo m_opcoes;
    FilialResumo m_filial;
    PapeisResumo m_papeis;
    Moeda m_taxa;
    std::vector<Entrada> m_entradas[3];
    QHash<QString, int> m_indice[3];
    Acumuladores m_folha, m_geral;
};
