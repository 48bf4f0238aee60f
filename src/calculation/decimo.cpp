/*
 * Writes the 13th-salary rows of a range of employees and has the monthly engine calculate each of
 * them. Three checks come first, and a refusal returns before the tables are walked. The two month
 * windows are then built once and shared by the whole run. For each accepted employee the 13th
 * hours are worked out first, because the hour and value averages depend on them, while the
 * commissions and the advance deduction do not. The rows are committed before the engine is
 * called, and the engine's results add up to the count that picks the closing message and status.
 */
#include "decimo.h"

#include "fimcalculo.h"
#include "percursofuncionarios.h"

#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/arredondamento.h"
#include "domain/datas.h"

namespace pp = schema::papel;
using medias::Campo;
using medias::Janela;
using medias::RegraMedia;

namespace {

using medias::Data;
using medias::Inteiro;
using medias::Texto;

} // namespace

int Meses13(const QDate& admissao, int anoFolha)
{
    if (!admissao.isValid() || admissao < QDate(anoFolha, 1, 1)) return 12;
    // Not employed in the payroll year: no 13th salary of it.
    if (admissao.year() > anoFolha) return 0;
    // An admission on 10 March gives 12 - 3 + 1 = 10 months and one on 20 March gives 9. One on 20
    // December gives 0, so no 13th hours follow.
    return 12 - admissao.month() + (medias::MesAdmissaoConta(admissao) ? 1 : 0);
}

// With 44 weekly hours, 12 months give 44 / 6 x 2.5 x 12 = 220.00 and 5 months give 91.67. The
// value is rounded once, at the end, so the quotient is not cut to the four decimals of Moeda on
// the way.
Moeda Horas13(int hrSeman, int meses)
{
    return Arredonda(Fracao(hrSeman) / Fracao(6) * Fracao(Moeda("2.5")) * Fracao(meses), 2);
}

medias::FimMedias CalculoDecimo::executa(const OpcoesDecimo& o)
{
    const std::optional<int> meses = medias::LeMesesComissao(o.meses, *m_interacao);
    if (!meses) return medias::FimMedias::MesesInvalidos;
    const medias::FolhaFilial filial = medias::LeFolhaFilial(m_base);
    if (!medias::ConfereDataFolha(filial, *m_interacao)) return medias::FimMedias::SemDataFolha;
    if (!medias::ConfereTipoFolha(filial, schema::TipoFolha13, QString::fromUtf8("cálculo do 13º salário"),
                                  *m_interacao))
        return medias::FimMedias::TipoFolha;

    const QString anoMesFolha = AnoMesData(filial.data);
    const QString janeiro = anoMesFolha.left(4) + QStringLiteral("01");
    // The end month is left out: a December payroll averages January to November, the eleven
    // months that match the fixed divisor 11 below.
    const Janela ano{janeiro, anoMesFolha, false};
    // The months of the commission average up to the payroll month, included, divided by as many.
    const Janela comissao{AnoMesData(filial.data.addMonths(-(*meses - 1))), anoMesFolha, true};
    medias::GravacaoMedias grava(m_base, medias::Resolucao::Silenciosa);
    medias::InteracaoDirigida motor(*m_interacao);

    plat::Table cadfun(m_base, QStringLiteral("CADFUN.DB"));
    cadfun.open();
    int calculados = 0;
    const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, o.codInicial, o.codFinal);
    // The filter reads CONDICAO from the row where cadfun stands, so it relies on the walk keeping
    // that cursor on the employee being asked about.
    const calc::PercursoFuncionarios percurso{
        [&](const QString& codfun) { return faixa.contem(codfun) && Inteiro(cadfun, "CONDICAO") == 1; },
        [&] { return anoMesFolha; }, [&](const QString& linha) { m_interacao->log(linha); }};
    calc::ParaCadaFuncionario(m_base, cadfun, percurso, [&](const QString& codfun) {
        {
            // The batch lives in its own block so that it is over before the engine call below,
            // which must find these rows committed.
            plat::WriteBatch lote(m_base);
            const medias::Destino d{anoMesFolha, schema::TipoFolha13, codfun, std::nullopt};
            // A, B. Months and 13th hours.
            const Moeda horas =
                Horas13(Inteiro(cadfun, "HR_SEMAN"), Meses13(Data(cadfun, "DT_ADMIS"), filial.data.year()));
            if (horas > Moeda()) grava.gravaPapel(d, pp::Horas13, horas, Moeda());
            // C. Hour averages 601..604.
            for (int i = 0; i < 4; ++i)
                grava.calcula(d, schema::TipoFolhaMensal, ano,
                              RegraMedia{QString::number(601 + i), pp::media13Horas(i), Campo::Refer, {{11, 3}}, true},
                              horas);
            // D. Value averages.
            const QString valores[] = {pp::VariavelValor701, pp::VariavelValor702};
            for (int i = 0; i < 2; ++i)
                grava.calcula(d, schema::TipoFolhaMensal, ano,
                              RegraMedia{valores[i], pp::media13Valor(i), Campo::Valor, {{11, 2}}, true}, horas);
            // E. Commission averages.
            const QString comissoes[] = {pp::Comissao079, pp::Comissao080};
            // The divisor is the number of months chosen, and the last flag is false, so an
            // employee without 13th hours still gets these averages. With 3 months and a November
            // payroll, the sum of September to November is divided by 3.
            for (int i = 0; i < 2; ++i)
                grava.calcula(d, schema::TipoFolhaMensal, comissao,
                              RegraMedia{comissoes[i], pp::media13Comissao(i), Campo::Valor, {{*meses, 2}}, false},
                              horas);
            // F. Hour average 605.
            grava.calcula(d, schema::TipoFolhaMensal, ano,
                          RegraMedia{pp::AdicionalNoturno, pp::media13Horas(4), Campo::Refer, {{11, 3}}, true}, horas);
            // G. The 13th advance already paid, in whichever payroll, under the branch's type
            // (checked to be "D").
            if (const std::optional<QString> item059 = grava.resolve(pp::Adiantamento13Pago)) {
                // The sum uses the same window as the averages, so an advance row of the payroll
                // month itself is not deducted.
                const medias::SomaRefValor pago = medias::SomaAdiantamento13Pago(m_base, codfun, *item059, ano);
                if (pago.valor > Moeda())
                    grava.gravaPapel({anoMesFolha, filial.tipo, codfun, std::nullopt}, pp::DescontoAdiantamento13,
                                     pago.refer, pago.valor);
            }
            lote.commit(false);
        }
        // H. The engine for the employee.
        calculados += CalculaFuncionarioExterno(codfun, 2, &motor, m_base);
    });
    plat::Database(m_base).flush();
    m_interacao->mensagem(MensagemFimCalculo(calculados));
    // The status depends on the engine's count alone; rows committed above stay even when it is 0.
    return calculados > 0 ? medias::FimMedias::Concluido : medias::FimMedias::NinguemCalculado;
}
