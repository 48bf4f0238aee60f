#pragma once
// The averages of an employee's variable items over a window of payroll months, and the item
// write of the calculations that prepare a payroll before the monthly engine runs on it: the
// vacation, the 13th salary and the termination.
//
// Rules:
// - A window is a span of payroll months "YYYYMM" compared as texts: from its first month,
//   included, to its last month, included or left out. Its sum adds the REFER or VALOR of the
//   employee's rows of one item and one payroll type whose OCORRANO + OCORRMES lies in it,
//   whatever their FLAG; each value is read as `Moeda` and added exactly.
// - The calculations resolve a role differently, on purpose (`Resolucao`): a missing
//   "FIXAOCOR.db" row always skips the role; an item code below "001" is noted (vacation),
//   skipped silently (13th salary), or the item must also be in "HISTFP.db" (termination).
// - The item write `grava` writes whatever amount it is given, also zero: the callers test their
//   values first. An existing row of the key is overwritten when a calculation wrote it; one
//   the user typed stays as typed (a note says so where the calculation keeps a log). It sets CENTCUSTO only when the
//   destination carries one (the termination does, vacation and 13th salary do not), never the
//   six vacation dates. Each key written is taken out of the engine's re-run guard
//   (linhascalculadas.h), so the engine run that follows keeps the row.
// - An average: the source role resolves, its window sum is above 0 (and, where the rule asks,
//   the hours of the payroll's main item are above 0); then the quotient is taken by the rule's
//   steps of Arredonda(value / divisor, decimals) and written under the target role, as REFER
//   for an hour item and as VALOR for a value item.
#include "domain/folhafilial.h"
#include "motorcalculo.h"
#include "data/db.h"
#include "domain/moeda.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace medias {

enum class Campo { Refer, Valor };

struct Janela {
    QString inicio;             // first month, included
    QString fim;                // last month
    bool fimIncluido = true;    // false: the last month is left out
};

// The sum of the field over the employee's rows of the item and payroll type in the window.
Moeda SomaJanela(const QString& baseDados, const QString& codfun, const QString& tipo, const QString& hcodigo,
                 Campo campo, const Janela& janela);

// The 13th-salary advance (the rows of role 059's item) paid in the window, whatever payroll
// paid it: the monthly, vacation, 13th-salary and advance payrolls; provisions pay nothing. The
// copy that the month brings in from its vacation payroll (FLAG "*" in "F") is the vacation's
// own advance and counts once, under "I".
struct SomaRefValor {
    Moeda refer, valor;
};
SomaRefValor SomaAdiantamento13Pago(const QString& baseDados, const QString& codfun, const QString& hcodigo,
                                    const Janela& janela);

// The admission month counts for the 13th salary when at least 15 of its days were worked.
bool MesAdmissaoConta(const QDate& admissao);

enum class Resolucao {
    AnotaSemItem,     // item code below "001": a note, the role is skipped
    Silenciosa,       // item code below "001": skipped without a note
    ItemNoCatalogo,   // the item code must be an item of "HISTFP.db"; skipped silently otherwise
};

// One step of the quotient: value := Arredonda(value / divisor, decimals).
struct Divisao {
    int divisor;
    int decimais;
};
// The average of a sum by the steps; a divisor of 0 or below gives no average (0).
Moeda Media(Moeda soma, const std::vector<Divisao>& divisoes);

struct RegraMedia {
    QString origem;                 // source role (601..605, 701, 702, 079, 080)
    QString destino;                // target role
    Campo campo;                    // REFER or VALOR, summed and written
    std::vector<Divisao> divisoes;
    bool exigeHoras = true;         // also needs the main item's hours above 0
};

// Where the rows go: period, payroll type, employee and, for the termination, the cost centre.
struct Destino {
    QString anoMes;
    QString tipo;
    QString codfun;
    std::optional<QString> centcusto;
};

// The note of a role without item, in the vacation's words.
QString NotaPapelSemItem(const QString& fhistorico, const QString& papel);

class GravacaoMedias {
public:
    // papel, text: where a note goes (the vacation puts it in its log, role 068 in a box).
    using Nota = std::function<void(const QString& papel, const QString& texto)>;

    GravacaoMedias(const QString& baseDados, Resolucao resolucao, Nota nota = {});
    ~GravacaoMedias();

    // The role's item code, or none when the role is skipped.
    std::optional<QString> resolve(const QString& papel);
    // GravaOcorrencia: one row of the item.
    void grava(const Destino& d, const QString& hcodigo, Moeda refer, Moeda valor);
    // Resolves the role and writes it; the item code, or none when the role is skipped.
    std::optional<QString> gravaPapel(const Destino& d, const QString& papel, Moeda refer, Moeda valor);
    // One average of the employee's rows of payroll type `tipoLido` in the window; true when
    // a row was written.
    bool calcula(const Destino& d, const QString& tipoLido, const Janela& janela, const RegraMedia& regra,
                 Moeda horas);

    QString baseDados() const { return m_base; }

private:
    QString m_base;
    Resolucao m_resolucao;
    Nota m_nota;
    plat::Table m_fixa, m_histfp, m_ocorrenc;
};

// The engine's interaction when another calculation drives it: its boxes and retry questions
// go to the driver's interaction and its log lines are added to the driver's log, which the
// engine's run does not clear.
class InteracaoDirigida : public InteracaoCalculo {
public:
    explicit InteracaoDirigida(InteracaoCalculo& fora) : m_fora(fora) {}
    void mensagem(const QString& texto) override { m_fora.mensagem(texto); }
    void limpaLog() override {}
    void log(const QString& linha) override { m_fora.log(linha); }
    bool tentaNovamente() override { return m_fora.tentaNovamente(); }

private:
    InteracaoCalculo& m_fora;
};

// What the vacation and 13th-salary forms show: the engine's interaction plus an error box.
class InteracaoMedias : public InteracaoCalculo {
public:
    // An error box with an OK button.
    virtual void erro(const QString& texto);
};

// The field readers of these calculations: text, whole number, and a date (null when empty).
QString Texto(plat::DataSet& t, const char* campo);
int Inteiro(plat::DataSet& t, const char* campo);
QDate Data(plat::DataSet& t, const char* campo);

// How a run of these calculations ended.
enum class FimMedias {
    Concluido,       // every employee of the range done, "Procedimento concluído!" shown
    NinguemCalculado,// no employee of the range could be calculated, and the closing box says so
    MesesInvalidos,  // the months edit refused: nothing calculated (the form focuses it)
    TipoFolha,       // the branch's payroll type is not the one the calculation writes
    SemDataFolha,    // no branch row, or its DATA_FOLHA empty or not a date: nothing calculated
};

// The months of the commission average typed in the form: refused with an error box when
// empty ("Informar o campo Meses para média de comissões!"), not a whole number, or 0 or less.
std::optional<int> LeMesesComissao(const QString& texto, InteracaoMedias& interacao);

// The branch's payroll month (DATA_FOLHA) and type (TIPO_FOL): the first row of "FILIAL.db".
using ::FolhaFilial;
using ::LeFolhaFilial;
// The refusal of a branch without its payroll month (RecusaFolhaFilial), shown in an error box.
bool ConfereDataFolha(const FolhaFilial& f, InteracaoMedias& interacao);

// Whether the branch's payroll type is the one the calculation writes; otherwise an error box
// naming both.
bool ConfereTipoFolha(const FolhaFilial& f, const QString& tipo, const QString& calculo, InteracaoMedias& interacao);

// What the vacation and 13th-salary calculations keep: their interaction and their database.
class CalculoComMedias {
protected:
    // interacao is not owned (nullptr: the default boxes).
    CalculoComMedias(InteracaoMedias* interacao, const QString& baseDados)
        : m_interacao(interacao ? interacao : &m_padrao), m_base(baseDados)
    {
    }
    InteracaoMedias m_padrao;
    InteracaoMedias* m_interacao;
    QString m_base;
};

} // namespace medias
