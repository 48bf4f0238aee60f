#pragma once
// The GRRF generation without widgets: the checks, GRRF.TXT with its companies and their
// dismissed employees, the empty GRRF.RE and the companies of the file in "grrf.db". The form
// TfoGerarGRRF hands over what it holds (FormularioGrrf); every message goes through
// plat::messages() as a plain box, errors as error boxes.
//
// Rules of a run:
// - Checks before any file, each ending the run with its message: the two dates (empty or
//   invalid, named by their captions), the fixed roles (a message each, the run goes on),
//   the logged-in branch's payroll type "F", the responsible party's code and row, the year of
//   the competence (1967 or later); then the overwrite question of GRRF.TXT.
// - No partial file: the lines go into a temporary file, and an error (of a table, of the
//   file, of a value too long for its field) leaves the previous GRRF.TXT as it was.
// - grrf.db of the logged-in company's folder is emptied and filled in one write only once
//   GRRF.TXT is complete, from the companies that went into it; a refused, cancelled or failed
//   run leaves it as it was.
// - Then, over the companies that go into the file, what the GRRF program refuses is listed in
//   one message that stops the run before any file: the responsible party's CNPJ or CPF and
//   address, each branch's CNPJ or CEI and address, two companies of one inscription, and each dismissed worker's dates, PIS
//   (empty, zeros or a wrong check digit), name and CPF (when given).
// - Record 40 declares each amount of the FGTS base once: the notice it declares (columns
//   239-253, an indemnified notice) leaves the termination month's remuneration; a notice it
//   does not declare stays in that remuneration.
// - Companies are those of the grid, which lists only the companies the login offers the
//   user; one that does not match the run is skipped after its message.
// - A fixed role that FIXAOCOR lacks stands for no item: it matches no row.
// - An employee counts when DT_AFAST is set, NR_PIS (its 11 digits) lies between the typed
//   bounds (text comparison), VINCULO is 1 to 7 and the cause is I1, I2, I3, I4 or L, with
//   DT_AFAST in the competence month or a later one.
// - "Mês Anterior": the calendar month before the payroll month.
// - Tables of each company are opened by its folder; the alias "Folha" is never re-pointed.
#include "statutory/empresas.h"
#include "statutory/registrosgrrf.h"

#include <QString>
#include <vector>

namespace grrf {

QString ArquivoGrrf();     // "c:\CAIXA\GRRF\GRRF.TXT"
QString ArquivoGrrfRe();   // "c:\CAIXA\GRRF\GRRF.RE"

// The form's values at "Gerar" (defaults as the form starts).
struct FormularioGrrf {
    QString evDtaPagFgts;   // dd/mm/yyyy; empty (or the bare mask) for none
    QString evDtaAvPrev;
    QString evInicio = QStringLiteral("00000000000");
    QString evFinal = QStringLiteral("99999999999");
    QString evCod_Res = QStringLiteral("999");
    QString evCodSaque;
    bool chkMesAnterior = false;
    bool chkwVariasEmp = false;   // read, no effect on the run
    std::vector<EmpresaGrade> empresas;
};

// The month before a competence AAAAMM (January gives December of the year before).
QString MesAnteriorGrrf(const QString& competencia);

class GeradorGrrf {
public:
    // "Gerar". True when GRRF.TXT was written (complete, in place); false when refused,
    // cancelled or failed. No closing message.
    bool Gera(const FormularioGrrf& form);

private:
    struct Execucao;
};

} // namespace grrf
