#pragma once
// The items that the monthly payroll generates by itself after an employee's events loop:
// contract salary, transport voucher, insalubrity, rest and commission reflexes, fixed items,
// periculosity, vacation thirds, advance discount, INSS, family allowance, income tax, FGTS,
// balances, rounding of the net and totals.
//
// The blocks hold no widget and no table: they read the employee's, branch's and run's values
// as plain inputs (`EntradaItens`), the rate-table rows as plain values, and reach the rest of
// the calculation through `ContextoItens` (role lookup, item write, accumulation, and the few
// event rows of other payrolls that they read). The engine gives them a context over the
// payroll tables; the tests give them one in memory.
//
// Rules kept in every block:
// - An item is written in the order value -> role lookup -> item code -> write -> (accumulate);
//   a role without a row writes nothing; a zero amount writes nothing but is still accumulated
//   where the block accumulates (the accumulation of a zero amount may carry a quantity).
// - Amounts are `Moeda`; a formula is evaluated exactly (`Fracao`) and held only where the
//   rules say: r2/r4/r5 = `Arredonda` to 2/4/5 decimals, "held with four decimals" = `fixa()`.
// - An empty date (null or day zero) never takes part in a comparison or a day count.
#include "calculation/estadocalculo.h"
#include "domain/moeda.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace calc {

// One row of "TABELAS.db".
struct LinhaTabela {
    Moeda col1, col2, col3, col4;
};
// The rate tables by COD_TABELA, in key order.
using TabelasTaxas = std::map<QString, LinhaTabela>;

// The employee values that the generated items read (CADFUN, as loaded when the employee's
// calculation started). Item-code fields are small whole numbers, 0 = none.
struct DadosFuncionario {
    QString codfun;
    Moeda vlrSalar;        // the pay unit: an hourly rate (TIPO_PAG 5) or a monthly amount (1)
    int tipoPag = 0;       // 1 monthly, 5 hourly
    int hrSeman = 0;       // weekly hours; x 5 = the month's hours
    int calculo = 0;       // 1 calculate, 4 temporarily away
    int condicao = 0;      // 1 active
    int vinculo = 0;       // 7 apprentice (2% FGTS), 8 and above individual contributor
    int aposent = 0;       // 1: no INSS withheld on the month
    int dependen = 0;      // dependants for income tax
    Moeda cobertura;       // insalubrity factor replacing the item's HPERC when positive
    int insalubre = 0, periculos = 0, codDissid = 0, salFam = 0;
    int histo[5] = {0, 0, 0, 0, 0};
    QString codLinha1, codLinha2;
    int qtdLinha1 = 0, qtdLinha2 = 0;
    QString causResc;      // blanks around removed
    QDate dtAdmis, dtAfast, dtRetorno, dtIgozfer, dtFgozfer;
    Moeda vlrFgtsba;       // FGTS balance on which the fine is computed
    bool flag13 = false;   // FLAG_13 "S": the termination pays the year's 13th, less what was paid
};

// The branch values (first row of "FILIAL.db").
struct DadosFilial {
    QString simples;
    QString tipoFol;
    int tipoCom = 0, tipoAss = 0, tipoDis = 0;
    Moeda vAssociac;
    Moeda vlrMinimo;       // the insalubrity base (a monthly amount, / 220 = hourly rate)
    Moeda horasMes;        // working hours of the month
    Moeda horasDesc;       // rest hours of the month
    Moeda fvalor;          // rounding unit of the net
};

// The run: period, payroll type, mode and the values the vacation import leaves.
struct DadosExecucao {
    QString anoMes;        // "YYYYMM" of the payroll being written
    QString tipo;          // payroll type letter
    int modo = 0;          // 0 menu, 1 termination, 2 13th salary, 3 vacation
    bool salarioFamilia = false;
    QDate dataFolha;
    Moeda liquidoFerias;   // vacation net brought into the month (0 when none)
    Moeda horasTrabalhadas;
    Moeda inssDeduzidoFerias;  // the INSS the vacation payroll's income tax took off already
};

struct EntradaItens {
    DadosFuncionario fun;
    DadosFilial fil;
    DadosExecucao exe;
    TabelasTaxas tabelas;  // empty in the engine, which gives the generator the run's own
};

// The employee's accumulators, as the engine keeps them (estadocalculo.h).
using Acumuladores = ::Acumuladores;

// Which pair of texts the role lookup shows for a role whose item is below "001".
enum class AvisoPapel {
    Fixa,        // "Ocorrencia Fixa sem Historico:" + role, "Corrija a Ocorrencia Fixa e ..."
    Ocorrencia,  // "Ocorrencia Fixa sem historico: " + role, "Corrija a Ocorrencia e ..."
    Ambos,       // the first pair, then the second
};
// The message boxes of a role whose item is below "001", in the order shown.
QStringList MensagensPapelSemHistorico(const QString& papel, AvisoPapel aviso);
// The message boxes of a role whose item the catalogue lacks (without a role: the item alone).
QStringList MensagensItemNaoCadastrado(const QString& papel, const QString& item);
// The box of the commission reflexes (role 079) not written because the employees' commission
// was typed under 079's own item (employees as "code name").
QString MensagemReflexoComissaoRecusado(const QString& item, const QStringList& funcionarios);

// A role that has a row in "FIXAOCOR.db".
struct ItemPapel {
    QString codigo;        // FHISTORICO, whatever its value
    Moeda perc;            // HPERC of the item; 0 when the catalogue lacks the item
};

class ContextoItens {
public:
    virtual ~ContextoItens() = default;
    // The role's item, or nothing when the role has no row. Shows the message boxes of an
    // unconfigured role (item below "001") and goes on.
    virtual std::optional<ItemPapel> localizaPapel(const QString& papel, AvisoPapel aviso) = 0;
    // An amount of a role that FIXAOCOR lacks was not written.
    virtual void papelAusente(const QString& papel) { Q_UNUSED(papel); }
    // HPERC of an item named directly by an employee field; nothing when not in the catalogue.
    virtual std::optional<Moeda> percItem(const QString& item) = 0;
    // Writes the calculated row (never called with a zero amount); false when the write is
    // refused (the key holds a typed row, or the item is not in the catalogue): the block then
    // does not accumulate the item either.
    virtual bool grava(const QString& item, Moeda valor, Moeda refer) = 0;
    // Adds the item to the accumulators by its catalogue flags, then the net again.
    virtual void acumula(const QString& item, Moeda valor, Moeda refer) = 0;
    virtual Acumuladores& acumuladores() = 0;
    // VALOR of the employee's row of an item in a period ("YYYYMM") and payroll type.
    virtual std::optional<Moeda> valorLancado(const QString& anoMes, const QString& tipo,
                                              const QString& item) = 0;
    // The fare (VALOR) of a transport line of "LINHA.db".
    virtual std::optional<Moeda> tarifaLinha(const QString& codigo) = 0;
    // Birth dates of the employee's rows of "DEPENDE.db".
    virtual std::vector<QDate> nascimentosDependentes() = 0;
};

// What the blocks leave for the later ones (and for the caller).
struct ResultadosItens {
    Moeda salarioContratual;
    Moeda valorInss;       // INSS withheld on the month (0 for a retired employee)
    Moeda valorInss13;
    Moeda salarioFamilia;  // the family allowance written in this run
    Moeda saldoFgts;       // VLR_FGTSBA plus the FGTS deposits written (FGTS step)
};

// ---- Date helpers of the generated items ----
bool DataVazia(const QDate& d);
// The previous month: the month ("YYYYMM") of DATA_FOLHA minus 40 days.
QString AnoMesAnterior(const QDate& dataFolha);
// The return-date correction r2(r4(d1 / d2) x valorHora), d1 the days from the first of
// DATA_FOLHA's month to the return date, d2 to DATA_FOLHA, both ends counted.
Moeda CorrecaoRetorno(const QDate& dataFolha, const QDate& retorno, Moeda valorHora);
// Share of a vacation lying after DATA_FOLHA: r4((fim - DATA_FOLHA) / (fim - inicio + 1));
// nothing when a date is empty or the vacation has no days.
std::optional<Moeda> ParcelaFeriasSeguinte(const QDate& dataFolha, const QDate& inicio,
                                           const QDate& fim);

// The generated items of one employee, step by step in the engine's order. Each public step
// is one line of the engine's table of generated steps.
class GeradorItens {
public:
    // `anteriores`: what the earlier steps of the same employee left (the engine runs each
    // step with a new generator). `tabelas`: the rate tables when not the entry's own (the
    // engine's, read once per run, which then need no copy per employee); they outlive the
    // generator.
    GeradorItens(const EntradaItens& entrada, ContextoItens& contexto, const ResultadosItens& anteriores = {},
                 const TabelasTaxas* tabelas = nullptr);

    // 3.103 -- items of the payroll itself
    void itensAfastado();            // 1: 031, 013, 032 of an employee with CALCULO 4
    void salarioContratual();        // 2: 058
    void valeTransporte();           // 3: 076
    void insalubridade();            // 4: 001, 002, INSALUBRE item, 037, 094, 093
    void reflexosDescanso();         // 5: 004, 005, 006, 008
    void reflexoComissoes();         // 6: 079 or 080
    void itensFixos();               // 7: 069, 072, COD_DISSID, HISTO1..5
    void periculosidade();           // 8: 042, 063, 064, 065, 095, 096
    void tercoFerias();              // 9: 009, 010, 041, 074
    void descontoAdiantamento();     // 10: 053
    // 3.104
    void parcelaInssFerias();        // 11: 049, and the previous month's 049 into BaseInss
    void inss();                     // 12: 012, 013, 030, 014, 015, 062
    void salarioFamilia();           // 13: 011
    // 3.105
    void calculaIrrf();              // 14: 016..021, 034..036
    void itemSalarioFamilia();       // 15: the employee's SAL_FAM item
    // 3.111
    void parcelaFgtsFerias();        // 16: 075, and the previous month's 075 into BaseFgts
    void fgts();                     // 17: 031, 067, 032, 050
    void saldosAnteriores();         // 18: 022, 070, 024
    void liquidoNegativo();          // 19: 023
    void arredondamento();           // 20: 025
    void totais();                   // 21: 026, 027, 028 or 055

    // Role 027 with the total deductions (in mode 1 plus the net), not accumulated.
    void gravaTotalDescontos();

    const ResultadosItens& resultados() const { return m_res; }

private:
    struct Gravado {
        bool papelExiste = false;
        QString item;
    };
    // The write step of one role: value and quantity, lookup, write, optional accumulation.
    Gravado escrevePapel(const QString& papel, Moeda valor, Moeda refer, bool acumula,
                         AvisoPapel aviso = AvisoPapel::Fixa);
    // The write of an item already found in the catalogue, then its optional accumulation.
    void escreveLocalizado(const QString& item, Moeda valor, Moeda refer, bool acumula);
    // VALOR of the row of a role's item in another payroll; nothing without role or row.
    std::optional<Moeda> valorDoPapel(const QString& papel, const QString& anoMes,
                                      const QString& tipo, AvisoPapel aviso = AvisoPapel::Fixa);
    // Role 049 or 075 with the share of the base for the vacation days after the month.
    void escreveParcelaFerias(const QString& papel, Moeda base);
    // True in the vacation payroll of mode 3 while the vacation goes on after DATA_FOLHA.
    bool feriasAlemDoMes() const;
    // What the payroll month's 13th-salary payroll "D" withheld on the 13th, read by the
    // termination's monthly payroll: its 13th taxes are those of the year's 13th less these.
    // With FLAG_13 "S" the termination's 13th is the year's (what "D" paid is deducted), and the
    // bases it declares are its own less "D"'s; otherwise its 13th comes on top of "D"'s. Nothing
    // in any other payroll, or when "D" has no 13th INSS base.
    struct Decimo13Pago {
        Moeda baseInss, inss, baseIrrf, irrf;
        bool incluido;   // the termination's 13th bases hold "D"'s
    };
    std::optional<Decimo13Pago> decimoPagoNoMes();
    // Income tax, base and dependants' deduction of one base.
    void irrfDaBase(Moeda tributavel, Moeda base, Moeda deducao, const QString& papelImposto,
                    const QString& papelBase, const QString& papelDeducao);
    Acumuladores& acc() { return m_ctx.acumuladores(); }
    bool tipo(const char* letra) const { return m_e.exe.tipo == QLatin1String(letra); }
    Moeda deducaoDependentes() const;
    // r2(factor x base): the fixed items HISTO1..5 and SAL_FAM, the whole month's.
    Moeda valorFixo(Moeda fator, Moeda base) const;

    const EntradaItens& m_e;
    const TabelasTaxas& m_tabelas;
    ContextoItens& m_ctx;
    ResultadosItens m_res;
};

// ---- The formulas, without any state ----

// INSS of a base: limited to the ceiling; VINCULO 8 or above 11%; otherwise the first of the
// rows "010".."013" whose bounds (both included) hold the base cut to the cent gives the rate on
// the whole base less the row's fixed amount (COL4_TAB, 0 when empty), cut to the cent; below
// zero is 0. 0 when no row holds it.
Moeda ValorInssBase(Moeda base, Moeda teto, int vinculo, const TabelasTaxas& tabelas);
// The INSS ceiling: COL2_TAB of row "013" (0 without the row).
Moeda TetoInssTabelas(const TabelasTaxas& tabelas);
// Income tax of a taxable amount: of the rows from "001" up to the first code from "006", the
// bracket with the highest lower bound (COL1_TAB) that T reaches gives r2(rate x T) - deduction;
// the upper bounds are not read. None reached, or a tax below 10.01: 0.
Moeda ImpostoRendaTabela(Moeda tributavel, const TabelasTaxas& tabelas);
// Deduction per dependant: COL1_TAB of row "021", 0 without it.
Moeda DeducaoPorDependente(const TabelasTaxas& tabelas);
// Family-allowance proportion of the month, r4(days / 30) on admission in the month or
// termination on DATA_FOLHA, held between 0 and 1.
Moeda ProporcaoSalarioFamilia(const QDate& dataFolha, const QDate& admissao,
                              const QDate& afastamento);
// Quota per child of row "020" for an income; nothing without the row.
std::optional<Moeda> CotaSalarioFamilia(Moeda renda, const TabelasTaxas& tabelas);
// r2(base x 8 / 100), or 2% for VINCULO 7.
Moeda DepositoFgts(Moeda base, int vinculo);
// Amount that brings a positive net up to the next multiple of the unit; 0 when it already
// is one, the net is not positive or the unit is not positive.
Moeda ArredondamentoLiquido(Moeda liquido, Moeda unidade);

} // namespace calc
