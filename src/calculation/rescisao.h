#pragma once
// The termination (rescisão): for each employee of a code range whose DT_AFAST lies in the
// payroll month, the termination items that the employee record's flags switch on, written as
// hour quantities (VALOR 0, REFER in hours) into the monthly payroll "F" of the payroll month,
// FLAG "*", each kind followed by the averages of the employee's variable items; then the
// monthly engine prices the month for that employee in mode 1 (CalculaFuncionarioExterno).
//
// Rules of the run:
// - The branch record is the first row of "FILIAL.db"; DATA_FOLHA gives the payroll month,
//   TIPO_FOL must be "F": any other type calculates nobody and says so (RecusaTipoFolha). A
//   folder without a branch row or a branch without DATA_FOLHA is refused before any write, as
//   every calculation refuses it (folhafilial.h).
// - The range codes are padded with "0" to six characters; an empty code is "000000". When no
//   employee record has a code inside the range, nothing is done and the run says so.
// - Employees are walked in CODFUN order. CONDICAO other than 1 (0 dismissed, 2 and above) and
//   CALC_FLAG 1 are passed over: the engine would not price a dismissed employee's rows, and a
//   rerun would overwrite priced rows with zero. A dismissed employee of the range is named in
//   a box ("já demitido (Condição 0): rescisão não calculada"); the others silently.
// - The run ends with "Procedimento concluído!" only when some employee was calculated
//   (fimcalculo.h).
// - DT_AFAST empty or outside the payroll month: "Data de afastamento errada: " + CODFUN.
// - Sections, in order: 081 salary balance; 061 13th on notice; 045 proportional 13th; 046
//   notice; 047 vested vacation; 048 proportional vacation; 066 13th-advance deduction. Each
//   main item is written only when its flag is "S" and its hours are above 0; its averages
//   follow it (MediasRescisao).
// - The 13th-advance deduction is one row holding the sums of the advance rows (role 059, in
//   whichever payroll paid them) of January up to the month before the payroll month (when the
//   proportional 13th was written) and of the payroll month itself (whenever FLAG_13 is "S"),
//   plus what the payroll month's 13th-salary payroll "D" paid of the 13th beyond the advances
//   it deducted: the termination pays the year's 13th less what was paid.
// - Proportional vacation with DT_FINFERI and DT_ADMIS both empty has no start date: the
//   section is skipped with a message and the run goes on.
// - A role without its FIXAOCOR row, or whose item is not in "HISTFP.db", writes nothing.
// - The window sums, averages and row writes are those of medias.h (windows of payroll months,
//   the divisor 12 whatever a window's length); each written key is released from the engine's
//   re-run guard.
// - An employee's termination rows are written in one write batch before the engine runs for
//   that employee; an error undoes that employee's rows and ends the run (the employees before
//   it stay calculated).
#include "medias.h"
#include "motorcalculo.h"
#include "domain/moeda.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

// The five kinds that have averages, in the order of the run; the value is the section index
// of schema::papel::mediaRescisaoHoras / mediaRescisaoValor.
enum class TipoMediaRescisao { DecimoAviso = 0, Decimo = 1, Aviso = 2, FeriasVencidas = 3, FeriasProporcionais = 4 };

// ---- Rules of the sections, without tables ----
// HR_SEMAN / 6 x 2.5 x twelfths, rounded to two decimals.
Moeda HorasAvos(Moeda horasSemana, int avos);
// HR_SEMAN x days / 6, rounded to two decimals.
Moeda HorasDias(Moeda horasSemana, qint64 dias);
// Days of the salary balance: from the later of the first of the payroll month and the
// admission up to the termination, both included.
qint64 DiasSaldoSalario(const QDate& dataFolha, const QDate& admissao, const QDate& afastamento);
// Twelfths of the proportional 13th salary of the payroll year.
int AvosDecimoProporcional(int ano, const QDate& admissao, const QDate& afastamento);
// Twelfths of the proportional vacation since the start date (30.41 days a twelfth, half up;
// fewer than 15 days none), plus one for the notice month with FLAG_13I "S".
int AvosFeriasProporcionais(const QDate& inicio, const QDate& afastamento, bool decimoAviso);
// First month of the notice window: the month 365 days before DATA_FOLHA, or the admission
// month when the admission is later.
QString AnoMesInicialAviso(const QDate& dataFolha, const QDate& admissao);
// The average of a window sum: hours / 12 to three decimals (FLAG_13I: / 12 to four decimals,
// then / 12 again to three), amounts / 12 to two decimals, whatever the window's length.
std::vector<medias::Divisao> DivisoesMediaRescisao(bool porValor, TipoMediaRescisao tipo);

// The closing outcome of a run.
enum class FimRescisao {
    Concluido,         // "Procedimento concluído!"
    TipoFolhaRecusado, // the branch's payroll type is not "F"
    FaixaVazia,        // no employee record inside the range
    NinguemCalculado,  // employees in the range, none of them calculated
    FolhaFilialRecusada, // no branch row, or no DATA_FOLHA: `recusa` says which
};
// The message the form shows for the outcome.
QString MensagemFimRescisao(FimRescisao fim);

class CalculoRescisao {
public:
    // interacao is not owned (nullptr: the default boxes); it also reaches the engine.
    explicit CalculoRescisao(InteracaoCalculo* interacao = nullptr, const QString& baseDados = QStringLiteral("Folha"));
    CalculoRescisao(const CalculoRescisao&) = delete;
    CalculoRescisao& operator=(const CalculoRescisao&) = delete;

    // The run (Button1Click) without its closing message. Database errors propagate.
    FimRescisao executa(const QString& codInicial, const QString& codFinal);
    // The refusal of the branch (RecusaFolhaFilial) of the last run; empty when it ran.
    QString recusa;

    // The hand-off to the monthly engine for one employee; the default is
    // CalculaFuncionarioExterno(codfun, 1); tests may replace it.
    std::function<void(const QString& codfun)> motor;

private:
    InteracaoCalculo m_padrao;
    InteracaoCalculo* m_interacao;
    QString m_base;
};
