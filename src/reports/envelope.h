#pragma once
// The payslip's data: for every active employee of a code range, the current payroll's item
// lines and boxes copied into the work tables "Tmp0001.db" (one row per employee and copy)
// and "Tmp0002.db" (the item lines, shared by both copies), and read back as the copies the
// layout prints. No widgets here; the form only hands the boxes' texts in.
//
// Rules kept here:
// - The period is DATA_FOLHA and the type TIPO_FOL of the first branch row in key order; no
//   branch row or no valid DATA_FOLHA refuses the run ("Filial sem data da folha").
// - The boxes come from the rows of the fixed roles (026, 027, 028, 013 or 015 for type "D",
//   017, 032); a role that is missing matches no row. 031's row is neither box nor line.
// - A termination's net (055) is the net box and comes off the total deductions, which hold
//   it; its FGTS deposit (067) joins the FGTS box. Neither is a line.
// - The INSS base is capped at TETO_INSS only when the branch has a ceiling (TETO_INSS > 0).
// - A range applies only when both boxes hold text; a box of digits only is padded with zeros
//   to six first, so "1" to "10" means 000001 to 000010, and so is an employee code stored
//   short ("7" of a converted company is 000007). Codes compare as texts.
// - An item missing from the catalogue is told once per code and employee in a run, naming
//   the employee, and gives no line.
// - Print order: "Nome" by name, "Cartão" by time-card number, each then by code; any other
//   text by code. Copy 1 comes before copy 2.
// - Amounts are copied as stored (four-decimal fixed point), never summed or recomputed.
#include "data/db.h"
#include "domain/moeda.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

plat::TableDef DefinicaoTmp0001();
plat::TableDef DefinicaoTmp0002();

// The REFER of an event row as the line shows it: two decimals with thousands ("0,00", "7,50",
// "1,36" for 1.3636, "1.234,50"), empty when null.
QString TextoQuantidade(const plat::Field& refer);

struct PedidoEnvelope {
    QString codInicial;
    QString codFinal;
    QString ordem = QStringLiteral("Código");
    QString mensagens[3];
};

struct LinhaEnvelope {
    QString codigo;
    QString descricao;
    QString quantidade;
    std::optional<Moeda> vencimentos;
    std::optional<Moeda> descontos;
};

// One copy as printed.
struct CopiaEnvelope {
    QString funcCod;
    int copia = 1;
    QString nome;
    QDate admissao;           // invalid when the employee has none
    QString cargo;
    QString filialNome;
    QString filialFantasia;
    QString filialCnpj;
    QString periodo;          // "Folha mensal MM/YYYY"
    Moeda salario, baseInss, baseIrrf, fgts, totalVencimentos, totalDescontos, liquido;
    QString mensagens[3];
    std::vector<LinhaEnvelope> linhas;
};

class GeradorEnvelope {
public:
    // baseDados: alias or folder of the payroll tables.
    explicit GeradorEnvelope(const QString& baseDados = QStringLiteral("Folha"));

    // Creates both work tables again, empty, in this process's "TmpDb" folder and opens them.
    void criaTabelas();
    // Fills the work tables for the request (the Gerar steps). False, after an error box, when
    // the first branch row has no payroll month (nothing is written then). Database errors
    // propagate; what was written until then stays in the work tables.
    bool gera(const PedidoEnvelope& pedido);
    // The copies in print order, each with its employee's lines in item order.
    std::vector<CopiaEnvelope> copias();

    plat::Table tbTmp0001;
    plat::Table tbTmp0002;

private:
    QString m_base;
};
