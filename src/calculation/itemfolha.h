#pragma once
// The payroll item model: what a row of the item catalogue "HISTFP.db" says about an item, and
// the accumulation of one item into the employee's bases and totals (`IncidenciaFolha`).
//
// Kinds (HPRODESC): 1 earning, 0 deduction, 2 base (an informative amount: it joins no total and
// none of the rules that name a kind). Pricing rules (HPARAMETRO): 1 quantity x hours, 2 the
// same with the hourly rate rounded first, 3 the amount as entered. Flags are compared as whole
// numbers. No quantity or amount is rounded by the accumulation.
#include "estadocalculo.h"

#include <QString>
#include <vector>

#include <optional>

namespace plat { class DataSet; class Field; }

// VLR_SALAR as an amount; none when it is empty, not a number or negative (a converted folder
// may hold any of them).
std::optional<Moeda> SalarioCadastrado(const plat::Field& f);

// The fields of a catalogue row that the calculations read.
struct ItemCatalogo {
    QString HCODIGO;
    QString HNOME;
    int HPRODESC = 0;
    int HPARAMETRO = 0;
    Moeda HPERC;
    int HFLAGINPS = 0, HFLAGIRRF = 0, HFLAGFGTS = 0;
    int HFLAGINS = 0, HFLAGPER = 0;
    int HFLAGRE100 = 0, HFLAGRE70 = 0, HFLAGRE60 = 0, HFLAGRE50 = 0, HFLAGREAD = 0;
    int HFLAGFEN = 0, HFLAGFEV = 0, HFLAGFEP = 0, HFLAG13N = 0, HFLAG13I = 0;
    int HFLAGMED = 0;
};

enum TipoItem { ItemDesconto = 0, ItemProvento = 1, ItemBase = 2 };
enum RegraPreco { PrecoReferenciaHoras = 1, PrecoHoraArredondada = 2, PrecoValorLancado = 3 };

// Reads catalogue rows field by field, with the field positions found once per open data set.
class LeitorCatalogo {
public:
    explicit LeitorCatalogo(plat::DataSet& ds);
    ItemCatalogo le() const;   // the current row
private:
    plat::DataSet& m_ds;
    std::vector<int> m_pos;
};

// Adds the item with quantity q and amount v to the accumulators by the item's flags, then
// computes `Liquido` again.
void AcumulaItem(const ItemCatalogo& item, Moeda q, Moeda v, Acumuladores& a);

// The new VALOR of an entered event row by its item's pricing rule (HPARAMETRO, after the
// HFLAGINPS-3 rule), the employee's TIPO_PAG, VLR_SALAR and HR_SEMAN (r2 = Arredonda to 2):
//   rule 1, hourly (5):  r2( r2(HPERC x REFER) x VLR_SALAR )
//   rule 1, monthly (1): r2( r2(HPERC x REFER) x VLR_SALAR / (HR_SEMAN x 5) )
//   rule 2, monthly (1): r2( HPERC x REFER x r2(VLR_SALAR / (HR_SEMAN x 5)) )
//   rule 3, any:         VALOR as entered
// Each rule is one exact expression; only the r2 named round. A row that no line matches is
// left alone, and so is a monthly row of rule 1 or 2 when HR_SEMAN is 0 (no division by zero).
struct PrecoEvento {
    enum Resultado { Precificado, SemRegra, SemHorasSemanais };
    Resultado resultado = SemRegra;
    Moeda valor;
};
PrecoEvento PrecificaEvento(int regra, int tipoPag, Moeda hperc, Moeda refer, Moeda vlrSalar, int hrSeman,
                            Moeda valorLancado);
// The rule that applies to an entered row: an item of vacation INSS incidence (HFLAGINPS 3)
// priced by rule 1 keeps its entered value in the monthly payroll ("F").
int RegraPrecoEvento(const ItemCatalogo& item, const QString& tipoFolha);
