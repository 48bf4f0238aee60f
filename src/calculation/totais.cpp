// Balances carried from the month before and from the advance, the negative net carried,
// the rounding of the net and the totals.
#include "calculation/itensfolha.h"

#include "schema/papeis.h"

namespace calc {
namespace papel = schema::papel;

// Gives what must be added to a net to reach the next multiple of the unit: 1234.56 with unit 10
// has a quotient of 123.456, a whole part of 123, and so 1230 + 10 - 1234.56 = 5.44. An exact
// multiple gives zero rather than a full unit.
Moeda ArredondamentoLiquido(Moeda liquido, Moeda unidade)
{
    // A unit of zero or less leaves here, before the division below could meet it.
    if (unidade <= Moeda() || liquido <= Moeda()) return Moeda();
    const Moeda q = (liquido / unidade).fixa();
    const Moeda inteiro = q.trunca(0);
    if (q == inteiro) return Moeda();
    return Arredonda(inteiro * unidade, 2) + unidade - liquido;
}

void GeradorItens::saldosAnteriores()
{
    // Tested after the lookup in carrega, so the lookup with its aviso runs for every employee
    // while the writing needs condicao 1.
    const bool ativo = m_e.fun.condicao == 1;
    auto carrega = [&](const QString& origem, AvisoPapel aviso, const QString& anoMes,
                       const QString& tipoOrigem, const QString& destino) {
        const std::optional<Moeda> v = valorDoPapel(origem, anoMes, tipoOrigem, aviso);
        if (v && *v > Moeda() && ativo) escrevePapel(destino, *v, Moeda(), true);
    };
    const QString anterior = AnoMesAnterior(m_e.exe.dataFolha);
    carrega(papel::SaldoNegativo, AvisoPapel::Ambos, anterior, m_e.exe.tipo, papel::SaldoNegativoAnterior);
    if (tipo("F"))
        carrega(papel::Arredondamento, AvisoPapel::Ocorrencia, m_e.exe.anoMes, QStringLiteral("A"),
                papel::ArredondamentoAdiantamento);
    if (tipo("F") || tipo("D"))
        carrega(papel::Arredondamento, AvisoPapel::Ocorrencia, anterior, m_e.fil.tipoFol,
                papel::ArredondamentoAnterior);
}

void GeradorItens::liquidoNegativo()
{
    if (acc().Liquido >= Moeda()) return;
    // The family allowance is added to the debt: a net of -50 with an allowance of 20 carries 70.
    const Moeda v = -acc().Liquido + m_res.salarioFamilia;
    if (v > Moeda()) escrevePapel(papel::SaldoNegativo, v, Moeda(), true, AvisoPapel::Ambos);
}

void GeradorItens::arredondamento()
{
    if (!(tipo("A") || tipo("F") || tipo("D")) || !DataVazia(m_e.fun.dtAfast)) return;
    // An fvalor of zero comes back as zero, so nothing is written.
    const Moeda v = ArredondamentoLiquido(acc().Liquido, m_e.fil.fvalor);
    if (v > Moeda()) escrevePapel(papel::Arredondamento, v, Moeda(), true, AvisoPapel::Ocorrencia);
}

void GeradorItens::gravaTotalDescontos()
{
    Moeda v = acc().TotalDescontos;
    // In modo 1 the net joins the discounts: 300 of discounts and a net of 700 are written as
    // 1000.
    if (m_e.exe.modo == 1) v += acc().Liquido;
    escrevePapel(papel::TotalDescontos, v, Moeda(), false, AvisoPapel::Ocorrencia);
}

void GeradorItens::totais()
{
    const int modo = m_e.exe.modo;
    if (acc().TotalProventos > Moeda())
        escrevePapel(papel::TotalProventos, acc().TotalProventos, Moeda(), false);
    if (modo != 1) gravaTotalDescontos();
    // Past this point the net is positive; a net of zero or less gets no net row.
    if (acc().Liquido <= Moeda()) return;
    if (modo == 1) {
        escrevePapel(papel::LiquidoRescisao, acc().Liquido, Moeda(), true);
        gravaTotalDescontos();
    } else {
        escrevePapel(papel::Liquido, acc().Liquido, Moeda(), false,
                     modo == 0 ? AvisoPapel::Ambos : AvisoPapel::Ocorrencia);
    }
}

} // namespace calc
