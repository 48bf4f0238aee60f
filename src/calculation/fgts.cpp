// FGTS: the vacation share, the base, the deposits and the fine.
#include "calculation/itensfolha.h"

#include "schema/papeis.h"

namespace calc {
namespace papel = schema::papel;

Moeda DepositoFgts(Moeda base, int vinculo)
{
    // The rate is 2 percent for vinculo 7 and 8 percent for any other. Multiplying before dividing
    // keeps the fraction for the rounding: a base of 1234.56 gives 9876.48 / 100 = 98.7648, so
    // 98.76, or 24.69 at 2 percent.
    return Arredonda(base * (vinculo == 7 ? 2 : 8) / 100, 2);
}

void GeradorItens::parcelaFgtsFerias()
{
    if (m_e.exe.modo == 3) {
        const Moeda base = acc().BaseFgtsFerias;
        if (!feriasAlemDoMes()) {
            acc().BaseFgts += base;
        } else if (base > Moeda() && DataVazia(m_e.fun.dtAfast)) {
            // When the vacation runs past the month, the share counts only if positive and with no
            // dtAfast, and it is also written under its own role. The other branch adds it to the
            // base without a row.
            acc().BaseFgts += base;
            escreveParcelaFerias(papel::FgtsFerias, base);
        }
    }
    if (tipo("F")) {
        if (const std::optional<Moeda> v = valorDoPapel(papel::FgtsFerias, AnoMesAnterior(m_e.exe.dataFolha),
                                                        QStringLiteral("I")))
            acc().BaseFgts += *v;
    }
}

void GeradorItens::fgts()
{
    const DadosFuncionario& f = m_e.fun;
    // The balance starts at vlrFgtsba and grows only by a deposit whose role exists. The fine at
    // the end is taken on it, so it can be due even with no base this time.
    m_res.saldoFgts = f.vlrFgtsba;
    if (acc().BaseFgts > Moeda()) {
        escrevePapel(papel::BaseFgts, acc().BaseFgts, Moeda(), false);
        const bool afastado = !DataVazia(f.dtAfast);
        const bool justaCausa = f.causResc == QLatin1String("J");
        if (afastado && !justaCausa) {
            const Moeda v = DepositoFgts(acc().BaseFgts, f.vinculo);
            if (escrevePapel(papel::FgtsRescisao, v, Moeda(), true).papelExiste) m_res.saldoFgts += v;
        }
        if (!DataVazia(f.dtRetorno) && f.dtRetorno == m_e.exe.dataFolha)
            acc().BaseFgts += CorrecaoRetorno(m_e.exe.dataFolha, f.dtRetorno, f.vlrSalar);
        // The exact opposite of the earlier test, so one positive base gets one deposit, never
        // both.
        if (!afastado || justaCausa) {
            const Moeda v = DepositoFgts(acc().BaseFgts, f.vinculo);
            if (escrevePapel(papel::Fgts, v, Moeda(), false).papelExiste) m_res.saldoFgts += v;
        }
    }
    if (m_res.saldoFgts > Moeda() && tipo("F")
        && (f.causResc == QLatin1String("I1") || f.causResc == QLatin1String("I4")))
        escrevePapel(papel::MultaFgts, Arredonda(m_res.saldoFgts * 40 / 100, 2), Moeda(), true);
}

} // namespace calc
