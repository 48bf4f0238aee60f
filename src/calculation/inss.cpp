// INSS on the month and on the 13th salary, the vacation share of the INSS base, and the
// family allowance.
#include "calculation/itensfolha.h"

#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/arredondamento.h"
#include "domain/datas.h"

namespace calc {
namespace papel = schema::papel;

namespace {

const LinhaTabela* linha(const TabelasTaxas& t, const QString& codigo)
{
    const auto it = t.find(codigo);
    return it == t.end() ? nullptr : &it->second;
}

// A child counts for the family allowance up to this many days of age.
constexpr int kDiasSalarioFamilia = 5145;

} // namespace

Moeda TetoInssTabelas(const TabelasTaxas& tabelas)
{
    const LinhaTabela* l = linha(tabelas, schema::TabelaTetoInss);
    return l ? l->col2 : Moeda();
}

Moeda ValorInssBase(Moeda base, Moeda teto, int vinculo, const TabelasTaxas& tabelas)
{
    const Moeda m = base <= teto ? base : teto;
    if (vinculo >= 8) return (m * 11 / 100).trunca(2);
    // A base with digits below the cent between two brackets belongs to the lower one.
    const Moeda faixa = m.trunca(2);
    const schema::GrupoTabela& g = schema::TabelaInss;
    for (auto it = tabelas.lower_bound(g.primeiro); it != tabelas.end() && schema::noGrupo(g, it->first); ++it) {
        const LinhaTabela& l = it->second;
        if (!(l.col1 <= faixa && faixa <= l.col2)) continue;
        // The contribution is progressive by band: the band's rate on the whole base less the
        // band's fixed amount (COL4_TAB) is the sum of each band's rate on its own share. A table
        // without that amount gives the one band's rate on the whole base.
        const Moeda inss = (l.col3 * m / 100 - l.col4).trunca(2);
        return inss < Moeda() ? Moeda() : inss;
    }
    return Moeda();
}

Moeda ProporcaoSalarioFamilia(const QDate& dataFolha, const QDate& admissao,
                              const QDate& afastamento)
{
    Moeda p(1);
    if (!DataVazia(admissao) && AnoMesData(admissao) == AnoMesData(dataFolha)) {
        int64_t dias = admissao.daysTo(dataFolha);
        switch (MesData(admissao)) {
        case 2: case 4: case 6: case 9: case 11: ++dias; break;
        default: break;
        }
        p = Arredonda(Fracao::deInteiro(dias) / 30, 4);
    }
    if (!DataVazia(afastamento) && afastamento == dataFolha) {
        const QDate primeiro(dataFolha.year(), dataFolha.month(), 1);
        p = Arredonda(Fracao::deInteiro(primeiro.daysTo(afastamento) + 1) / 30, 4);
    }
    if (p > Moeda(1)) p = Moeda(1);    // a 31-day month is paid as a whole month
    if (p < Moeda()) p = Moeda();      // admitted after DATA_FOLHA: nothing, not a deduction
    return p;
}

std::optional<Moeda> CotaSalarioFamilia(Moeda renda, const TabelasTaxas& tabelas)
{
    const LinhaTabela* l = linha(tabelas, schema::TabelaSalarioFamilia);
    if (!l) return std::nullopt;
    if (renda <= l->col1) return l->col3;
    if (renda <= l->col2) return l->col4;
    return Moeda();
}

void GeradorItens::parcelaInssFerias()
{
    if (m_e.exe.modo == 3 && tipo("I")) {
        // The vacation pay always bears the INSS of its payroll, also when the vacation ends
        // within the month; only the share of the days after the month waits for the next one.
        acc().BaseInss += acc().BaseInssFerias;
        if (feriasAlemDoMes() && acc().BaseInssFerias > Moeda() && DataVazia(m_e.fun.dtAfast))
            escreveParcelaFerias(papel::BaseInssFeriasSeguinte, acc().BaseInssFerias);
    }
    if (tipo("F")) {
        if (const std::optional<Moeda> v = valorDoPapel(papel::BaseInssFeriasSeguinte,
                                                        AnoMesAnterior(m_e.exe.dataFolha), QStringLiteral("I")))
            acc().BaseInss += *v;
    }
}

void GeradorItens::inss()
{
    const DadosFuncionario& f = m_e.fun;
    const Moeda teto = TetoInssTabelas(m_tabelas);
    if (tipo("F") || tipo("I") || tipo("A")) {
        if (acc().BaseInss > Moeda()) {
            m_res.valorInss = ValorInssBase(acc().BaseInss, teto, f.vinculo, m_tabelas);
            if (f.aposent == 1)
                m_res.valorInss = Moeda();
            else
                escrevePapel(papel::Inss, m_res.valorInss, Moeda(), true);
        }
        if (acc().BaseInss > Moeda() && !DataVazia(f.dtRetorno)
            && AnoMesData(f.dtRetorno) == AnoMesData(m_e.exe.dataFolha))
            acc().BaseInss += CorrecaoRetorno(m_e.exe.dataFolha, f.dtRetorno, f.vlrSalar);
        if (acc().BaseInss > Moeda()) escrevePapel(papel::BaseInss, acc().BaseInss, Moeda(), true);
        if (acc().BaseInss > teto) escrevePapel(papel::TetoInss, teto, Moeda(), true);
    }
    const Moeda base13 = acc().BaseInss13;
    if (base13 > Moeda()) {
        // The retired flag does not apply to the 13th salary.
        m_res.valorInss13 = ValorInssBase(base13, teto, f.vinculo, m_tabelas);
        Moeda baseEscrita = base13;
        if (const std::optional<Decimo13Pago> d = decimoPagoNoMes()) {
            // The INSS of the year's 13th less what "D" withheld, and the base "D" did not
            // declare, so that both payrolls together are the year's once.
            const Moeda ano = d->incluido ? base13 : base13 + d->baseInss;
            const Moeda inss = ValorInssBase(ano, teto, f.vinculo, m_tabelas);
            m_res.valorInss13 = inss > d->inss ? inss - d->inss : Moeda();
            if (d->incluido) baseEscrita = base13 > d->baseInss ? base13 - d->baseInss : Moeda();
        }
        escrevePapel(papel::Inss13, m_res.valorInss13, Moeda(), true);
        escrevePapel(papel::BaseInss13, baseEscrita, Moeda(), true);
        if (base13 > teto) escrevePapel(papel::TetoInss13, teto, Moeda(), true);
    }
}

std::optional<GeradorItens::Decimo13Pago> GeradorItens::decimoPagoNoMes()
{
    const QDate& afast = m_e.fun.dtAfast;
    if (!tipo("F") || DataVazia(afast) || AnoMesData(afast) != m_e.exe.anoMes) return std::nullopt;
    const QString d = schema::TipoFolha13;
    const std::optional<Moeda> base = valorDoPapel(papel::BaseInss13, m_e.exe.anoMes, d);
    if (!base || *base <= Moeda()) return std::nullopt;
    const auto valor = [&](const QString& p) { return valorDoPapel(p, m_e.exe.anoMes, d).value_or(Moeda()); };
    return Decimo13Pago{*base, valor(papel::Inss13), valor(papel::BaseIrrf13), valor(papel::Irrf13), m_e.fun.flag13};
}

void GeradorItens::salarioFamilia()
{
    if (!m_e.exe.salarioFamilia) return;
    const QDate& dataFolha = m_e.exe.dataFolha;
    int filhos = 0;
    for (const QDate& nascimento : m_ctx.nascimentosDependentes())
        if (!DataVazia(nascimento) && nascimento.daysTo(dataFolha) < kDiasSalarioFamilia) ++filhos;
    if (filhos == 0) return;
    const std::optional<Moeda> cota = CotaSalarioFamilia(acc().BaseInss, m_tabelas);
    if (!cota) return;
    const Moeda p = ProporcaoSalarioFamilia(dataFolha, m_e.fun.dtAdmis, m_e.fun.dtAfast);
    const Moeda v = Arredonda((*cota * filhos).fixa() * p, 2);
    if (escrevePapel(papel::SalarioFamilia, v, Moeda(filhos), true).papelExiste)
        m_res.salarioFamilia = v;
}

} // namespace calc
