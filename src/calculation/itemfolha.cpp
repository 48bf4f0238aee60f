/*
 * Reads rows of the item catalogue, adds items to an employee's accumulators and prices entered
 * event rows. LeitorCatalogo finds the field positions once, and le() then fills an ItemCatalogo
 * from the data set's current row. That value drives the rest: AcumulaItem goes by its flags, and
 * RegraPrecoEvento gives the rule number that PrecificaEvento expects. The calculations keep no
 * state; bases and totals live in the Acumuladores that the caller passes in.
 */
#include "itemfolha.h"

#include "data/db.h"

#include <cmath>

namespace {

// Catalogue fields in the order LeitorCatalogo reads them.
const char* const kCampos[] = {"HCODIGO", "HNOME", "HPRODESC", "HPARAMETRO", "HPERC", "HFLAGINPS",
                               "HFLAGIRRF", "HFLAGFGTS", "HFLAGINS", "HFLAGPER", "HFLAGRE100", "HFLAGRE70",
                               "HFLAGRE60", "HFLAGRE50", "HFLAGREAD", "HFLAGFEN", "HFLAGFEV", "HFLAGFEP",
                               "HFLAG13N", "HFLAG13I", "HFLAGMED"};

} // namespace

// Positions are stored in kCampos order, so m_pos[n] belongs to kCampos[n]. A missing field throws
// here, before any row is read. Only a reference is kept, so the data set must outlive the reader.
LeitorCatalogo::LeitorCatalogo(plat::DataSet& ds) : m_ds(ds)
{
    for (const char* c : kCampos) {
        const int i = ds.fieldIndex(QString::fromLatin1(c));
        if (i < 0) throw plat::DbError(QStringLiteral("Campo não encontrado: ") + QString::fromLatin1(c));
        m_pos.push_back(i);
    }
}

ItemCatalogo LeitorCatalogo::le() const
{
    auto f = [this](int n) { return m_ds.field(m_pos[n]); };
    // A flag is a whole number; HFLAGPER is kept in a floating-point field.
    auto flag = [&](int n) { return int(Moeda::deDouble(f(n).asFloat()).parteInteira()); };
    ItemCatalogo i;
    i.HCODIGO = f(0).asString();
    i.HNOME = f(1).asString();
    i.HPRODESC = flag(2);
    i.HPARAMETRO = flag(3);
    i.HPERC = MoedaCampo(f(4));
    // Same order as kCampos from index 5 on: flags[0] is HFLAGINPS and flags[15] is HFLAGMED at
    // index 20. A flag added to one list must take the same place in the other, or values land in
    // the wrong members.
    int* flags[] = {&i.HFLAGINPS, &i.HFLAGIRRF, &i.HFLAGFGTS, &i.HFLAGINS, &i.HFLAGPER, &i.HFLAGRE100,
                    &i.HFLAGRE70, &i.HFLAGRE60, &i.HFLAGRE50, &i.HFLAGREAD, &i.HFLAGFEN, &i.HFLAGFEV,
                    &i.HFLAGFEP, &i.HFLAG13N, &i.HFLAG13I, &i.HFLAGMED};
    for (int n = 0; n < int(std::size(flags)); ++n)
        *flags[n] = flag(5 + n);
    return i;
}

void AcumulaItem(const ItemCatalogo& i, Moeda q, Moeda v, Acumuladores& a)
{
    using A = Acumuladores;
    // The rules in a fixed order, each flag read once. An earning adds its part, a deduction
    // takes it away (its total adds it); a base joins only the rules of any kind.
    const int sinal = i.HPRODESC == ItemProvento ? 1 : (i.HPRODESC == ItemDesconto ? -1 : 0);
    const auto comSinal = [&](Moeda A::*acumulador, Moeda parte) {
        if (sinal > 0) a.*acumulador += parte;
        else if (sinal < 0) a.*acumulador -= parte;
    };
    // Flag 1 of insalubrity and periculosity is the month's, with its sign; values 2 to 6 go to
    // one accumulator each, earnings only.
    const auto porFaixa = [&](int flag, Moeda A::* const (&acumuladores)[6], Moeda parte) {
        // Flag 4 on an earning, for example, adds to acumuladores[3], the FeriasVencidas entry; on
        // a deduction it changes nothing.
        if (flag == 1) comSinal(acumuladores[0], parte);
        else if (flag >= 2 && flag <= 6 && sinal > 0) a.*acumuladores[flag - 1] += parte;
    };
    static constexpr Moeda A::*kInsalubridade[6] = {
        &A::HorasInsalubridade, &A::HorasInsalubridade13, &A::HorasInsalubridadeFerias,
        &A::HorasInsalubridadeFeriasVencidas, &A::HorasInsalubridadeFeriasProporcionais, &A::HorasInsalubridadeAviso};
    static constexpr Moeda A::*kPericulosidade[6] = {
        &A::BasePericulosidade, &A::BasePericulosidade13, &A::BasePericulosidadeFerias,
        &A::BasePericulosidadeFeriasVencidas, &A::BasePericulosidadeFeriasProporcionais, &A::BasePericulosidadeAviso};
    porFaixa(i.HFLAGINS, kInsalubridade, q);
    porFaixa(i.HFLAGPER, kPericulosidade, v);
    // From here to HFLAGFEP the sign is not consulted: a deduction or a base with the flag set
    // adds its quantity or amount too.
    if (i.HFLAGRE100 == 1) a.HorasReflexo100 += q;
    if (i.HFLAGRE70 == 1) a.HorasReflexo70 += q;
    if (i.HFLAGRE60 == 1) a.HorasReflexo60 += q;
    if (i.HFLAGRE50 == 1) a.HorasReflexo50 += q;
    if (i.HFLAGREAD == 1) a.HorasReflexoAdicional += q;
    if (i.HFLAGFEN == 1) a.BaseFeriasNormal += v;
    if (i.HFLAG13N == 1) a.Base13Normal += v;
    if (i.HFLAGFEV == 1) a.BaseFeriasVencidas += v;
    if (i.HFLAGFEP == 1) a.BaseFeriasProporcionais += v;
    // INSS and income tax: 1 the month's base, 2 the 13th salary's, 3 the vacation's.
    static constexpr Moeda A::*kInss[3] = {&A::BaseInss, &A::BaseInss13, &A::BaseInssFerias};
    static constexpr Moeda A::*kIrrf[3] = {&A::BaseIrrf, &A::BaseIrrf13, &A::BaseIrrfFerias};
    if (i.HFLAGINPS >= 1 && i.HFLAGINPS <= 3) comSinal(kInss[i.HFLAGINPS - 1], v);
    if (i.HFLAGIRRF >= 1 && i.HFLAGIRRF <= 3) comSinal(kIrrf[i.HFLAGIRRF - 1], v);
    // HFLAGFGTS only switches the FGTS on; HFLAGINPS chooses the base. Values 0 to 2 share
    // BaseFgts, so the 13th goes there as well, and 3 goes to the vacation base.
    if (i.HFLAGFGTS > 0) {
        if (i.HFLAGINPS >= 0 && i.HFLAGINPS <= 2) comSinal(&A::BaseFgts, v);
        else if (i.HFLAGINPS == 3) comSinal(&A::BaseFgtsFerias, v);
    }
    if (i.HFLAG13I > 0 && sinal > 0) a.BaseReflexoComissoes += v;
    if (sinal > 0) a.TotalProventos += v;
    else if (sinal < 0) a.TotalDescontos += v;
    // Derived from the totals each time, so a value set directly in Liquido is lost at the next
    // item.
    a.Liquido = a.TotalProventos - a.TotalDescontos;
}

PrecoEvento PrecificaEvento(int regra, int tipoPag, Moeda hperc, Moeda refer, Moeda vlrSalar, int hrSeman,
                            Moeda valorLancado)
{
    constexpr int kMensalista = 1, kHorista = 5;
    PrecoEvento p;
    const bool mensal = tipoPag == kMensalista;
    // Only the monthly formulas divide by the hours, so an hourly row is still priced with hrSeman
    // 0.
    if ((regra == PrecoReferenciaHoras || regra == PrecoHoraArredondada) && mensal && hrSeman == 0) {
        p.resultado = PrecoEvento::SemHorasSemanais;
        return p;
    }
    const Fracao horasMes = Fracao::deInteiro(int64_t(hrSeman) * 5);
    if (regra == PrecoReferenciaHoras && tipoPag == kHorista) {
        p.valor = Arredonda(Fracao(Arredonda(hperc * refer, 2)) * Fracao(vlrSalar), 2);
    } else if (regra == PrecoReferenciaHoras && mensal) {
        p.valor = Arredonda(Fracao(Arredonda(hperc * refer, 2)) * Fracao(vlrSalar) / horasMes, 2);
    } else if (regra == PrecoHoraArredondada && mensal) {
        // Rounding the hourly rate first changes the result. With salary 1000.00, 44 weekly hours
        // (220 a month), hperc 1 and refer 100, the rate becomes 4.55 and the value 455.00, where
        // rule 1 gives 454.55.
        p.valor = Arredonda(hperc * refer * Fracao(Arredonda(Fracao(vlrSalar) / horasMes, 2)), 2);
    } else if (regra == PrecoValorLancado) {
        p.valor = valorLancado;
    } else {
        // Leaves resultado at SemRegra with a zero valor, which is not a price; rule 2 on an
        // hourly row ends here.
        return p;
    }
    p.resultado = PrecoEvento::Precificado;
    return p;
}

int RegraPrecoEvento(const ItemCatalogo& item, const QString& tipoFolha)
{
    if (item.HFLAGINPS == 3 && tipoFolha == QLatin1String("F") && item.HPARAMETRO == PrecoReferenciaHoras)
        return PrecoValorLancado;
    return item.HPARAMETRO;
}

std::optional<Moeda> SalarioCadastrado(const plat::Field& f)
{
    if (f.isNull()) return std::nullopt;
    const QVariant v = f.value();
    bool ok = false;
    // Text may use a decimal comma: "1234,56" reads as 1234.56, but "1.234,56" becomes "1.234.56"
    // and fails the conversion.
    const double d = v.typeId() == QMetaType::QString ? v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                                     : v.toDouble(&ok);
    // The finite test is needed because NaN passes d < 0 as false. Zero is accepted as a salary.
    if (!ok || !std::isfinite(d) || d < 0) return std::nullopt;
    return Moeda::deDouble(d);
}
