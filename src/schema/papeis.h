#pragma once
// The fixed roles: three-digit codes through which the calculations, reports and statutory
// files name the concepts they write or read. Each company maps every role to one of its item
// codes in "FIXAOCOR.db" (FCODIGO -> FHISTORICO); a company chooses the item, never the role.
// Roles are resolved afresh at each use; nothing caches the mapping.
#include <QString>

namespace schema::papel {

#define PAYMORA_PAPEL(nome, codigo) inline const QString nome = QStringLiteral(codigo);

// ---- Hours, salary and variable items ----
PAYMORA_PAPEL(SalarioContratual, "058")        // contract salary of the month (informative)
PAYMORA_PAPEL(HorasNormais, "077")             // normal hours worked
PAYMORA_PAPEL(HorasDescansoHorista, "078")     // rest hours of an hourly-paid employee
PAYMORA_PAPEL(HorasAutomaticas, "092")         // hours of a category-11 employee
PAYMORA_PAPEL(HorasNoturnasReduzidas, "090")   // reduced night hours of shifts
PAYMORA_PAPEL(HorasLei3999, "091")             // "Calc Lei 3999" hours of shifts
PAYMORA_PAPEL(Noturno40Extra50, "097")         // night 40% with overtime 50%, of shifts
PAYMORA_PAPEL(Noturno40Extra100, "098")        // night 40% with overtime 100%, of shifts
PAYMORA_PAPEL(HoraExtra50, "601")              // hour-based variable items 601..605
PAYMORA_PAPEL(VariavelHoras602, "602")
PAYMORA_PAPEL(VariavelHoras603, "603")
PAYMORA_PAPEL(HoraExtra100, "604")
PAYMORA_PAPEL(AdicionalNoturno, "605")
PAYMORA_PAPEL(VariavelValor701, "701")         // value-based variable items
PAYMORA_PAPEL(VariavelValor702, "702")
PAYMORA_PAPEL(HorasFerias, "051")
PAYMORA_PAPEL(HorasAbono, "068")               // hours of the sold vacation days
PAYMORA_PAPEL(FaltasFerias, "054")             // absences that reduce the vacation
PAYMORA_PAPEL(Horas13, "052")
PAYMORA_PAPEL(SaldoSalario, "081")             // termination
PAYMORA_PAPEL(DecimoProporcional, "045")
PAYMORA_PAPEL(AvisoIndenizado, "046")
PAYMORA_PAPEL(FeriasVencidas, "047")
PAYMORA_PAPEL(FeriasProporcionais, "048")
PAYMORA_PAPEL(DecimoSobreAviso, "061")

// ---- Allowances, additionals and fixed items ----
PAYMORA_PAPEL(Insalubridade13, "001")
PAYMORA_PAPEL(InsalubridadeFerias, "002")
PAYMORA_PAPEL(InsalubridadeFeriasVencidas, "037")
PAYMORA_PAPEL(InsalubridadeFeriasProporcionais, "093")
PAYMORA_PAPEL(InsalubridadeAviso, "094")
PAYMORA_PAPEL(Periculosidade, "042")
PAYMORA_PAPEL(Periculosidade13, "063")
PAYMORA_PAPEL(PericulosidadeFerias, "064")
PAYMORA_PAPEL(PericulosidadeFeriasVencidas, "065")
PAYMORA_PAPEL(PericulosidadeFeriasProporcionais, "095")
PAYMORA_PAPEL(PericulosidadeAviso, "096")
PAYMORA_PAPEL(DsrExtra100, "004")              // weekly-rest reflexes
PAYMORA_PAPEL(DsrExtra70e50, "005")
PAYMORA_PAPEL(DsrExtra60, "006")
PAYMORA_PAPEL(DsrAdicional, "008")
PAYMORA_PAPEL(Comissao079, "079")              // the commission rest reflex is written under it
PAYMORA_PAPEL(Comissao080, "080")              // TIPO_COM 1: written less the rest reflex
PAYMORA_PAPEL(TercoFeriasVencidas, "009")
PAYMORA_PAPEL(TercoFeriasProporcionais, "010")
PAYMORA_PAPEL(TercoFerias, "041")
PAYMORA_PAPEL(Terco13N, "074")                 // one-third on the HFLAG13N base
PAYMORA_PAPEL(Associacao, "069")
PAYMORA_PAPEL(ContribuicaoSindical, "072")     // union agreement contribution
PAYMORA_PAPEL(ValeTransporte, "076")
PAYMORA_PAPEL(SalarioFamilia, "011")
PAYMORA_PAPEL(Adiantamento, "043")             // advance payroll
PAYMORA_PAPEL(DescontoAdiantamento, "053")     // its discount in the monthly payroll
PAYMORA_PAPEL(Adiantamento13Pago, "059")
PAYMORA_PAPEL(DescontoAdiantamento13, "066")
PAYMORA_PAPEL(FeriasTrazida038, "038")         // vacation-payroll items brought into the month
PAYMORA_PAPEL(FeriasTrazida073, "073")

// ---- INSS, income tax and FGTS ----
PAYMORA_PAPEL(Inss, "012")
PAYMORA_PAPEL(BaseInss, "013")
PAYMORA_PAPEL(TetoInss, "030")
PAYMORA_PAPEL(BaseInssFeriasSeguinte, "049")   // base share of vacation days after the month
PAYMORA_PAPEL(Inss13, "014")
PAYMORA_PAPEL(BaseInss13, "015")
PAYMORA_PAPEL(TetoInss13, "062")
PAYMORA_PAPEL(Irrf, "016")
PAYMORA_PAPEL(BaseIrrf, "017")
PAYMORA_PAPEL(DeducaoDependentes, "034")
PAYMORA_PAPEL(Irrf13, "018")
PAYMORA_PAPEL(BaseIrrf13, "019")
PAYMORA_PAPEL(DeducaoDependentes13, "035")
PAYMORA_PAPEL(IrrfFerias, "020")
PAYMORA_PAPEL(BaseIrrfFerias, "021")
PAYMORA_PAPEL(DeducaoDependentesFerias, "036")
PAYMORA_PAPEL(BaseFgts, "031")
PAYMORA_PAPEL(Fgts, "032")
PAYMORA_PAPEL(FgtsRescisao, "067")             // deposit on leave or termination
PAYMORA_PAPEL(MultaFgts, "050")
PAYMORA_PAPEL(FgtsFerias, "075")
PAYMORA_PAPEL(CarneContribuinte, "100")        // individual contributor's own booklet
PAYMORA_PAPEL(InssCarne, "101")                // also a termination commission average

// ---- Totals, balances and rounding ----
PAYMORA_PAPEL(TotalProventos, "026")
PAYMORA_PAPEL(TotalDescontos, "027")
PAYMORA_PAPEL(Liquido, "028")
PAYMORA_PAPEL(LiquidoRescisao, "055")
PAYMORA_PAPEL(LiquidoFerias, "057")
PAYMORA_PAPEL(SaldoNegativoAnterior, "022")
PAYMORA_PAPEL(SaldoNegativo, "023")
PAYMORA_PAPEL(ArredondamentoAnterior, "024")
PAYMORA_PAPEL(Arredondamento, "025")
PAYMORA_PAPEL(ArredondamentoFerias, "060")
PAYMORA_PAPEL(ArredondamentoAdiantamento, "070")

#undef PAYMORA_PAPEL

// ---- Averages of variable items, by the item's position ----
// Variable hour items 601..605 (index 0..4) and value items 701, 702 (index 0..1).
QString mediaFeriasHoras(int i);        // 551..555
QString mediaFeriasComissao(int i);     // 201 (079), 202 (080)
QString mediaFeriasValor(int i);        // 751, 752
QString media13Horas(int i);            // 561..565
QString media13Comissao(int i);         // 203, 204
QString media13Valor(int i);            // 781, 782
// Termination averages of hour items, by section: 0 13th on the notice (501..505),
// 1 proportional 13th (511..), 2 indemnified notice (521..), 3 vested vacation (531..),
// 4 proportional vacation (541..).
QString mediaRescisaoHoras(int secao, int i);
// Termination averages of value items by the same sections: 761/762 ... 769/770.
QString mediaRescisaoValor(int secao, int i);

// Items read by item code, not through a role (the company maps 026, 027, 028 to them).
inline const QString ItemTotalProventos = QStringLiteral("912");
inline const QString ItemTotalDescontos = QStringLiteral("911");
inline const QString ItemLiquido = QStringLiteral("913");
inline const QString ItemContribuinte905 = QStringLiteral("905");

} // namespace schema::papel
