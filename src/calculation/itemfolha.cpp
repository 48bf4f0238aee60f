#include "itemfolha.h"

#include "platform/db.h"

namespace {

enum class Tipo { Qualquer, Provento, Desconto };
enum class Parcela { Quantidade, Valor };

// One accumulation rule: when the item's flag condition holds and its kind matches, the
// quantity or the amount is added to (or taken from) one accumulator.
struct Regra {
    bool (*vale)(const ItemCatalogo&);
    Tipo tipo;
    Moeda Acumuladores::*acumulador;
    Parcela parcela;
    int sinal;
};

using A = Acumuladores;
using I = ItemCatalogo;
constexpr auto Q = Parcela::Quantidade;
constexpr auto V = Parcela::Valor;
constexpr auto P = Tipo::Provento;
constexpr auto D = Tipo::Desconto;
constexpr auto X = Tipo::Qualquer;

// Flag values 2 to 6 of insalubrity and periculosity go to one accumulator each, earnings only.
const Regra kRegras[] = {
    {[](const I& i) { return i.HFLAGINS == 1; }, P, &A::HorasInsalubridade, Q, +1},
    {[](const I& i) { return i.HFLAGINS == 1; }, D, &A::HorasInsalubridade, Q, -1},
    {[](const I& i) { return i.HFLAGINS == 2; }, P, &A::HorasInsalubridade13, Q, +1},
    {[](const I& i) { return i.HFLAGINS == 3; }, P, &A::HorasInsalubridadeFerias, Q, +1},
    {[](const I& i) { return i.HFLAGINS == 4; }, P, &A::HorasInsalubridadeFeriasVencidas, Q, +1},
    {[](const I& i) { return i.HFLAGINS == 5; }, P, &A::HorasInsalubridadeFeriasProporcionais, Q, +1},
    {[](const I& i) { return i.HFLAGINS == 6; }, P, &A::HorasInsalubridadeAviso, Q, +1},
    {[](const I& i) { return i.HFLAGPER == 1; }, P, &A::BasePericulosidade, V, +1},
    {[](const I& i) { return i.HFLAGPER == 1; }, D, &A::BasePericulosidade, V, -1},
    {[](const I& i) { return i.HFLAGPER == 2; }, P, &A::BasePericulosidade13, V, +1},
    {[](const I& i) { return i.HFLAGPER == 3; }, P, &A::BasePericulosidadeFerias, V, +1},
    {[](const I& i) { return i.HFLAGPER == 4; }, P, &A::BasePericulosidadeFeriasVencidas, V, +1},
    {[](const I& i) { return i.HFLAGPER == 5; }, P, &A::BasePericulosidadeFeriasProporcionais, V, +1},
    {[](const I& i) { return i.HFLAGPER == 6; }, P, &A::BasePericulosidadeAviso, V, +1},
    {[](const I& i) { return i.HFLAGRE100 == 1; }, X, &A::HorasReflexo100, Q, +1},
    {[](const I& i) { return i.HFLAGRE70 == 1; }, X, &A::HorasReflexo70, Q, +1},
    {[](const I& i) { return i.HFLAGRE60 == 1; }, X, &A::HorasReflexo60, Q, +1},
    {[](const I& i) { return i.HFLAGRE50 == 1; }, X, &A::HorasReflexo50, Q, +1},
    {[](const I& i) { return i.HFLAGREAD == 1; }, X, &A::HorasReflexoAdicional, Q, +1},
    {[](const I& i) { return i.HFLAGFEN == 1; }, X, &A::BaseFeriasNormal, V, +1},
    {[](const I& i) { return i.HFLAG13N == 1; }, X, &A::Base13Normal, V, +1},
    {[](const I& i) { return i.HFLAGFEV == 1; }, X, &A::BaseFeriasVencidas, V, +1},
    {[](const I& i) { return i.HFLAGFEP == 1; }, X, &A::BaseFeriasProporcionais, V, +1},
    {[](const I& i) { return i.HFLAGINPS == 1; }, P, &A::BaseInss, V, +1},
    {[](const I& i) { return i.HFLAGINPS == 1; }, D, &A::BaseInss, V, -1},
    {[](const I& i) { return i.HFLAGINPS == 2; }, P, &A::BaseInss13, V, +1},
    {[](const I& i) { return i.HFLAGINPS == 2; }, D, &A::BaseInss13, V, -1},
    {[](const I& i) { return i.HFLAGINPS == 3; }, P, &A::BaseInssFerias, V, +1},
    {[](const I& i) { return i.HFLAGINPS == 3; }, D, &A::BaseInssFerias, V, -1},
    {[](const I& i) { return i.HFLAGIRRF == 1; }, P, &A::BaseIrrf, V, +1},
    {[](const I& i) { return i.HFLAGIRRF == 1; }, D, &A::BaseIrrf, V, -1},
    {[](const I& i) { return i.HFLAGIRRF == 2; }, P, &A::BaseIrrf13, V, +1},
    {[](const I& i) { return i.HFLAGIRRF == 2; }, D, &A::BaseIrrf13, V, -1},
    {[](const I& i) { return i.HFLAGIRRF == 3; }, P, &A::BaseIrrfFerias, V, +1},
    {[](const I& i) { return i.HFLAGIRRF == 3; }, D, &A::BaseIrrfFerias, V, -1},
    {[](const I& i) { return i.HFLAGFGTS > 0 && i.HFLAGINPS >= 0 && i.HFLAGINPS <= 2; }, P, &A::BaseFgts, V, +1},
    {[](const I& i) { return i.HFLAGFGTS > 0 && i.HFLAGINPS >= 0 && i.HFLAGINPS <= 2; }, D, &A::BaseFgts, V, -1},
    {[](const I& i) { return i.HFLAGFGTS > 0 && i.HFLAGINPS == 3; }, P, &A::BaseFgtsFerias, V, +1},
    {[](const I& i) { return i.HFLAGFGTS > 0 && i.HFLAGINPS == 3; }, D, &A::BaseFgtsFerias, V, -1},
    {[](const I& i) { return i.HFLAG13I > 0; }, P, &A::BaseReflexoComissoes, V, +1},
    {[](const I&) { return true; }, P, &A::TotalProventos, V, +1},
    {[](const I&) { return true; }, D, &A::TotalDescontos, V, +1},
};

bool tipoCasa(Tipo t, int hprodesc)
{
    switch (t) {
    case Tipo::Qualquer: return true;
    case Tipo::Provento: return hprodesc == ItemProvento;
    case Tipo::Desconto: return hprodesc == ItemDesconto;
    }
    return false;
}

// Catalogue fields in the order LeitorCatalogo reads them.
const char* const kCampos[] = {"HCODIGO", "HNOME", "HPRODESC", "HPARAMETRO", "HPERC", "HFLAGINPS",
                               "HFLAGIRRF", "HFLAGFGTS", "HFLAGINS", "HFLAGPER", "HFLAGRE100", "HFLAGRE70",
                               "HFLAGRE60", "HFLAGRE50", "HFLAGREAD", "HFLAGFEN", "HFLAGFEV", "HFLAGFEP",
                               "HFLAG13N", "HFLAG13I", "HFLAGMED"};

} // namespace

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
    int* flags[] = {&i.HFLAGINPS, &i.HFLAGIRRF, &i.HFLAGFGTS, &i.HFLAGINS, &i.HFLAGPER, &i.HFLAGRE100,
                    &i.HFLAGRE70, &i.HFLAGRE60, &i.HFLAGRE50, &i.HFLAGREAD, &i.HFLAGFEN, &i.HFLAGFEV,
                    &i.HFLAGFEP, &i.HFLAG13N, &i.HFLAG13I, &i.HFLAGMED};
    for (int n = 0; n < int(std::size(flags)); ++n)
        *flags[n] = flag(5 + n);
    return i;
}

void AcumulaItem(const ItemCatalogo& item, Moeda q, Moeda v, Acumuladores& a)
{
    for (const Regra& r : kRegras) {
        if (!tipoCasa(r.tipo, item.HPRODESC) || !r.vale(item)) continue;
        const Moeda parcela = r.parcela == Parcela::Quantidade ? q : v;
        if (r.sinal > 0) a.*r.acumulador += parcela;
        else a.*r.acumulador -= parcela;
    }
    a.Liquido = a.TotalProventos - a.TotalDescontos;
}

PrecoEvento PrecificaEvento(int regra, int tipoPag, Moeda hperc, Moeda refer, Moeda vlrSalar, int hrSeman,
                            Moeda valorLancado)
{
    constexpr int kMensalista = 1, kHorista = 5;
    PrecoEvento p;
    const bool mensal = tipoPag == kMensalista;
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
        p.valor = Arredonda(hperc * refer * Fracao(Arredonda(Fracao(vlrSalar) / horasMes, 2)), 2);
    } else if (regra == PrecoValorLancado) {
        p.valor = valorLancado;
    } else {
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
