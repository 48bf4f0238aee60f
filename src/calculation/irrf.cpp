// Income tax withheld on the normal, 13th-salary and vacation bases.
#include "calculation/itensfolha.h"

#include "schema/codigos.h"
#include "schema/papeis.h"

namespace calc {
namespace papel = schema::papel;

namespace {
const Moeda kImpostoMinimo("10.01");   // a smaller tax is not withheld
}

Moeda ImpostoRendaTabela(Moeda tributavel, const TabelasTaxas& tabelas)
{
    // The law writes each bracket's upper bound as the next one's lower bound less a cent, so
    // the upper bounds are not read: an amount belongs to the highest bracket whose lower bound
    // it reaches, and no amount (a bound itself, or one with digits below the cent) falls
    // between two brackets.
    const schema::GrupoTabela& g = schema::TabelaIrrf;
    const LinhaTabela* faixa = nullptr;
    for (auto it = tabelas.find(g.primeiro); it != tabelas.end() && schema::noGrupo(g, it->first); ++it) {
        const LinhaTabela& l = it->second;
        if (l.col1 <= tributavel && (!faixa || faixa->col1 < l.col1)) faixa = &l;
    }
    if (!faixa) return Moeda();
    const Moeda imposto = Arredonda(faixa->col3 * tributavel, 2) - faixa->col4;
    return imposto < kImpostoMinimo ? Moeda() : imposto;
}

Moeda DeducaoPorDependente(const TabelasTaxas& tabelas)
{
    const auto it = tabelas.find(schema::TabelaDeducaoDependente);
    return it == tabelas.end() ? Moeda() : it->second.col1;
}

Moeda GeradorItens::deducaoDependentes() const
{
    return (DeducaoPorDependente(m_tabelas) * m_e.fun.dependen).fixa();
}

void GeradorItens::irrfDaBase(Moeda tributavel, Moeda base, Moeda deducao, const QString& papelImposto,
                              const QString& papelBase, const QString& papelDeducao)
{
    escrevePapel(papelImposto, ImpostoRendaTabela(tributavel, m_tabelas), Moeda(), true);
    escrevePapel(papelBase, base, Moeda(), true);
    escrevePapel(papelDeducao, deducao, Moeda(m_e.fun.dependen), true);
}

void GeradorItens::calculaIrrf()
{
    const DadosFuncionario& f = m_e.fun;
    if (tipo("A")) {
        // The advance also withholds on the INSS of the monthly payroll of the month before.
        const std::optional<Moeda> inssAnterior =
            valorDoPapel(papel::Inss, AnoMesAnterior(m_e.exe.dataFolha), QStringLiteral("F"));
        if (inssAnterior && f.calculo == 1 && *inssAnterior > Moeda()) m_res.valorInss += *inssAnterior;
    }
    if (acc().BaseIrrf > Moeda()) {
        const Moeda d = deducaoDependentes();
        // A month with its vacation brought in: the vacation payroll's tax took its INSS off.
        Moeda inss = m_res.valorInss - m_e.exe.inssDeduzidoFerias;
        if (inss < Moeda()) inss = Moeda();
        irrfDaBase(acc().BaseIrrf - d - inss, acc().BaseIrrf, d, papel::Irrf, papel::BaseIrrf,
                   papel::DeducaoDependentes);
    }
    if (acc().BaseIrrf13 > Moeda()) {
        const Moeda d = deducaoDependentes();
        if (const std::optional<Decimo13Pago> pago = decimoPagoNoMes()) {
            // The termination after the month's "D": the tax on the year's 13th less what "D"
            // withheld, over the year's INSS of the 13th.
            const Moeda base = acc().BaseIrrf13;
            const Moeda ano = pago->incluido ? base : base + pago->baseIrrf;
            Moeda imposto = ImpostoRendaTabela(ano - d - (m_res.valorInss13 + pago->inss), m_tabelas) - pago->irrf;
            if (imposto < Moeda()) imposto = Moeda();
            escrevePapel(papel::Irrf13, imposto, Moeda(), true);
            const Moeda propria = !pago->incluido ? base : (base > pago->baseIrrf ? base - pago->baseIrrf : Moeda());
            escrevePapel(papel::BaseIrrf13, propria, Moeda(), true);
            escrevePapel(papel::DeducaoDependentes13, d, Moeda(m_e.fun.dependen), true);
        } else {
            irrfDaBase(acc().BaseIrrf13 - d - m_res.valorInss13, acc().BaseIrrf13, d, papel::Irrf13,
                       papel::BaseIrrf13, papel::DeducaoDependentes13);
        }
    }
    if (acc().BaseIrrfFerias <= Moeda()) return;
    const Moeda d = deducaoDependentes();
    if (tipo("I")) {
        // In the vacation payroll the vacation base itself becomes the taxable amount.
        acc().BaseIrrfFerias = acc().BaseIrrfFerias - d - m_res.valorInss;
        const Moeda reduzida = acc().BaseIrrfFerias;
        escrevePapel(papel::IrrfFerias, ImpostoRendaTabela(reduzida, m_tabelas), Moeda(), true);
        if (reduzida > Moeda()) {
            escrevePapel(papel::BaseIrrfFerias, reduzida, Moeda(), true);
            escrevePapel(papel::DeducaoDependentesFerias, d, Moeda(f.dependen), true);
        }
    } else if (!DataVazia(f.dtAfast)) {
        irrfDaBase(acc().BaseIrrfFerias - d - m_res.valorInss, acc().BaseIrrfFerias, d, papel::IrrfFerias,
                   papel::BaseIrrfFerias, papel::DeducaoDependentesFerias);
    }
}

} // namespace calc
