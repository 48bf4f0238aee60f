#pragma once
// The SEFIP generation without widgets: the checks, the output file, the company loop and each
// company's records, totals, employee amounts and movements. The form TfoGeraSefip hands over
// what it holds (FormularioSefip) and shows the per-company values dialog through a callback;
// every message goes through plat::messages().
//
// Rules of a run:
// - Every refusal comes before any file is touched, in this order: FGTS date, code "906", INSS
//   date, the responsible party, the typed values (remittance type 1 or 3, FGTS indicator 1, 2,
//   3, 5 or 6, modality blank, 1 or 9: the layout's sets), the supplier's CNPJ, the individual
//   list file when ticked, the competence checks, each selected company's folder and branch
//   table. Then, over the companies that go into the file: the responsible party's CNPJ or
//   CPF and address, each branch's CNPJ or CEI, address and RAT rate, two companies of one
//   inscription, each written taker's CNPJ, the position and its occurrence of each reported
//   worker, the dates, PIS (empty, zeros or a wrong check digit) and name of each reported
//   worker, and the PIS, name and address of each worker of a record 14, all listed in one
//   message that stops the run; the
//   question when a calculation is running on a company's folder and the warning when active
//   workers have no calculated rows in the month. Then the overwrite question, and the lines go into a
//   temporary file.
// - No partial file: an error, a stop or an index that cannot be made current leaves the
//   previous SEFIP.TXT as it was; SEFIP.db rows are appended only once the file is complete.
// - Companies are those of the grid, which lists only the companies the login offers the user.
//   A company whose branch does not match the run is skipped; the closing message names each
//   one and why. When none went into the file, a warning does so instead of the success
//   message, and the previous file stays as it was.
// - In the month of a dismissal, record 30's 13th-salary base of the movement also carries the
//   13th salary's INSS base the termination paid in the month's own payroll.
// - A 13th salary paid in the month outside the 13th-salary payroll is declared as 13th salary.
// - With a service-taker code a worker's record 30 under a taker carries that taker's amounts
//   (FUNTOMAD VALOR, VALOR13 and VALORAFAST of the worker, period and taker).
// - A fixed role that FIXAOCOR lacks stands for no item: its amounts are zero.
// - Tables of each company are opened by its folder; the alias "Folha" is never re-pointed.
#include "statutory/empresas.h"
#include "statutory/registrossefip.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sefip {

// The output file.
QString ArquivoSefip();   // "c:\CAIXA\SEFIP\SEFIP.TXT"

// The form's values at "Gerar" (defaults as the form starts).
struct FormularioSefip {
    QString ePisInicial = QStringLiteral("00000000000");
    QString ePisFinal = QStringLiteral("99999999999");
    bool chkwRecIndiv = false;
    bool chkwCBOAntigo = false;
    QString evCod_Recol = QStringLiteral("999");
    QString evModalidade;     // blank, "1" or "9"; the form starts from the last accepted run
    QString evTipo_Remes = QStringLiteral("1");
    QString evInd_FGTS;
    QString evDtaPagFGTS;     // dd/mm/yyyy; empty (or the bare mask) for no date
    QString evInd_INSS;
    QString evDtaPagINSS;
    QString evCod_Res = QStringLiteral("999");
    std::vector<EmpresaGrade> empresas;
};

// The values dialog's edits as typed.
struct TextosValoresEmpresa {
    QString ewLicMat = QStringLiteral("0"), ewReceita = QStringLiteral("0"), ewTipo;
    QString ewRurFis = QStringLiteral("0"), ewRurJur = QStringLiteral("0");
    QString ewProces = QStringLiteral("0"), ewProces1 = QStringLiteral("0"), ewVara = QStringLiteral("0");
    QString ewIniPerPle = QStringLiteral("  /    "), ewFimPerPle = QStringLiteral("  /    ");
    QString ewCompens = QStringLiteral("0"), ewTomadComp = QStringLiteral("0");
    QString ewInipercom = QStringLiteral("  /    "), ewFimPerCom = QStringLiteral("  /    ");
    QString ewAntINSS = QStringLiteral("0"), ewAntOutFol = QStringLiteral("0"), ewAntINSSRu = QStringLiteral("0");
    QString ewAntOutRur = QStringLiteral("0"), ewAntReceit = QStringLiteral("0");
    QString ewParcFgts1 = QStringLiteral("0"), ewParcFgts2 = QStringLiteral("0"), ewParcFgtsT = QStringLiteral("0");
    QString ewVlrCoop = QStringLiteral("0");
};

// Reads the typed values: the message naming the first invalid one ("Valor invalido em
// Compensacao: abc"), or empty with the values and the taker code (zero-filled to 3) set.
// An empty amount counts as zero; codes longer than their field, codes of process and court
// with other characters than digits and periods that are not MM/AAAA are invalid.
QString LeValoresEmpresa(const TextosValoresEmpresa& t, ValoresEmpresa* valores, QString* tomadorCompensacao);

// The warning of "Continuar..." with the Tipo empty.
QString MsgTipoValoresVazio();

// The values dialog without widgets.
class ValoresEmpresaControle {
public:
    TextosValoresEmpresa textos;
    // "Continuar...": true when the dialog closes confirmed. An empty Tipo keeps it open with
    // MsgTipoValoresVazio; an invalid value keeps it open with the message naming it.
    bool Continuar();
    // "Cancelar...".
    void Cancelar() { m_confirmou = false; }
    bool confirmou() const { return m_confirmou; }
private:
    bool m_confirmou = false;
};

// What the dialog gave for one company: the texts as they stood when it closed, and whether
// it was confirmed ("Continuar...").
struct RespostaValores {
    TextosValoresEmpresa textos;
    bool confirmou = false;
};
using DialogoValores = std::function<RespostaValores(const EmpresaGrade& empresa)>;

// An employee as the run reads CADFUN.
struct FuncionarioSefip {
    Funcionario f;
    QString pis;           // NR_PIS as 11 digits
    QString cargo;         // CARGO zero-filled to 3
    QString ALT_CADAST, INFSEFIPAN;
    Moeda VLRCONTINS;
    static FuncionarioSefip le(plat::DataSet& cadfun);
};

// The item codes of the fixed roles; empty for a role FIXAOCOR lacks.
struct HistoricosSefip {
    QString HistSalarioFamilia, HistInssNormal, HistInss13, HistBaseFgts, HistBaseInss, HistBaseInss13;
};

// The employee's payroll rows of the amounts the run reads, by period, type and item.
class LancamentosSefip {
public:
    void adiciona(const QString& anoMes, const QString& tipo, const QString& hcodigo, const QString& codfun, Moeda valor);
    // V(item, period, type): the row's VALOR, zero without a row or for an empty item code.
    Moeda V(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun) const;
    bool existe(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun) const;
    void limpa();
private:
    // A large company holds a year of rows of a few items for each worker: kept compact, the
    // texts of the key once (the worker's code) or as an index (the item), the rest as numbers.
    struct Linha {
        qint32 anoMes;
        char16_t tipo;
        quint16 item;      // into m_itens
        Moeda valor;
    };
    const Linha* acha(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun) const;
    QStringList m_itens;
    QHash<QString, std::vector<Linha>> m_porFuncionario;
    QHash<QString, Moeda> m_outras;   // keys that do not fit a Linha (not a six-digit period, a longer type)
};

// Run values that ProcFun reads beyond the record state.
struct ContextoProcFun {
    QString PeriodoFolha, Competencia, TipoFolha, CodRecolhimento;
    QDate DataRecolFGTS;
    int mesDataFolha = 0;       // month of the branch's DATA_FOLHA
    HistoricosSefip hist;
    // The items of the FGTS base that are 13th-salary pay (the 13th-salary advance of role 059,
    // items of the 13th salary's INSS incidence), with their sign: 1 an earning, -1 a deduction.
    QHash<QString, int> itens13;
};

// E: one month (1 to 12) of the employee's 13th-salary INSS base in the year of the period:
// V(015, year + month, "D").
Moeda Decimo(const ContextoProcFun& c, const LancamentosSefip& l, const QString& codfun, int mes);
// D: the employee's amounts into the state (which starts from zero for each employee). Where
// the remuneration is the FGTS base (role 031), the 13th-salary pay the month's payroll holds
// (itens13: an advance paid with the vacation or in the month) goes with the 13th salary, not
// with the remuneration without it, which is the INSS base of the month; their sum stays the
// FGTS base.
void ProcFun(Estado& e, const ContextoProcFun& c, const LancamentosSefip& l, const FuncionarioSefip& fun);
// The limit date of the movements after the period: 7th of the month after it.
QDate DataLimiteMovimento(const QString& periodoFolha);
// Whether ProcMov writes the record 32 of the leave or dismissal, and that of the return.
bool EscreveAfastamento(const QString& periodoFolha, const FuncionarioSefip& fun);
bool EscreveRetorno(const QString& periodoFolha, const FuncionarioSefip& fun);
// F: the movement records written after record 30, then the amounts cleared.
std::vector<QByteArray> ProcMov(Estado& e, const Filial& f, const FuncionarioSefip& fun,
                                const TomadorDoFuncionario* tomador);

// G: the individual list, the file PeriodoFolha + TipoFolha + ".TXT" of the program folder; an
// employee is listed when a line's first six characters are its code (both compared filled
// with zeros to six).
class ListaIndividual {
public:
    static QString arquivo(const QString& periodoFolha, const QString& tipoFolha);
    // Reads the file; throws ErroArquivo when it cannot be read.
    void le(const QString& winPath);
    bool PesqTexto(const QString& codfun) const;
private:
    QSet<QString> m_codigos;
};

class GeradorSefip {
public:
    explicit GeradorSefip(DialogoValores dialogo);
    ~GeradorSefip();

    // "Gerar". True when the file was written with at least one company and the success
    // message shown (the form then closes); false when refused, stopped or empty.
    bool Gera(const FormularioSefip& form);
    // Called once the typed values passed their checks, before any company is read.
    std::function<void(const FormularioSefip&)> valoresAceitos;

private:
    struct Execucao;
    DialogoValores m_dialogo;
};

} // namespace sefip
