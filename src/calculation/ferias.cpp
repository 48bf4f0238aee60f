/*
 * Writes the vacation rows of each selected employee from the dates, weekly hours and monthly
 * payroll rows, then has the monthly engine calculate that employee. After the checks, executa
 * builds one Execucao for the whole run, which holds the absence table and the row writer. For
 * each employee the order is fixed: rows written and committed, waiting boxes shown, engine
 * called. Within the rows, the vacation hours come first, since the absence step rewrites them and
 * the hour and value averages need them above 0.
 */
#include "ferias.h"

#include "fimcalculo.h"
#include "percursofuncionarios.h"

#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/arredondamento.h"
#include "domain/datas.h"

#include <utility>

namespace pp = schema::papel;
using medias::Campo;
using medias::Divisao;
using medias::Janela;
using medias::RegraMedia;

namespace {

using medias::Data;
using medias::Inteiro;
using medias::Texto;

// Days of a span, both ends counted; none when a date is missing or the span ends before it starts.
std::optional<int> DiasDoPeriodo(const QDate& ini, const QDate& fim)
{
    if (!ini.isValid() || !fim.isValid() || fim < ini) return std::nullopt;
    // Counting both ends, 1 to 30 March is 30 days, and a span that starts and ends on the same
    // date is 1 day.
    return int(ini.daysTo(fim)) + 1;
}

// Starts at the first key at or after the group's first code and stops at the group's end code,
// which is itself excluded. The rows keep their key order, and DiasPerdidos relies on it.
std::vector<FaixaFaltas> LeFaixasFaltas(const QString& base)
{
    plat::Table t(base, QStringLiteral("TABELAS.db"));
    t.open();
    std::vector<FaixaFaltas> r;
    const schema::GrupoTabela& g = schema::TabelaFaltasFerias;
    for (t.findNearest({{QStringLiteral("COD_TABELA"), g.primeiro}}); !t.eof(); t.next()) {
        const QString codigo = Texto(t, "COD_TABELA");
        if (!(codigo < g.fim)) break;
        r.push_back({codigo, MoedaCampo(t.fieldByName(QStringLiteral("COL1_TAB"))),
                     MoedaCampo(t.fieldByName(QStringLiteral("COL2_TAB"))),
                     MoedaCampo(t.fieldByName(QStringLiteral("COL3_TAB")))});
    }
    return r;
}

// Holds what one run shares between employees. The writer's callback captures this object's
// address, so a copied or moved instance would still send its notes to the old one.
class Execucao {
public:
    Execucao(const QString& base, medias::InteracaoMedias& interacao, int meses, const QString& anoMesFolha)
        : m_base(base), m_i(interacao), m_meses(meses), m_anoMesFolha(anoMesFolha),
          m_grava(base, medias::Resolucao::AnotaSemItem,
                  [this](const QString& papel, const QString& nota) {
                      // The sold days' note comes in a box, the others in the log. The box waits
                      // for the commit of the employee's batch (mostraCaixas).
                      if (papel == pp::HorasAbono) m_caixas << nota;
                      else m_i.log(nota);
                  }),
          m_faixas(LeFaixasFaltas(base))
    {
    }

    // Steps A to F for the employee on the CADFUN cursor.
    void calculaFuncionario(plat::Table& cadfun)
    {
        const QString codfun = Texto(cadfun, "CODFUN");
        const int hrSeman = Inteiro(cadfun, "HR_SEMAN");
        const QString meioDia = Texto(cadfun, "MEIO_DIA");
        const QDate iniAquis = Data(cadfun, "DT_INIFERI"), fimAquis = Data(cadfun, "DT_FINFERI");
        const medias::Destino d{m_anoMesFolha, schema::TipoFolhaFerias, codfun, std::nullopt};

        // A. Vacation hours.
        Moeda horas;
        // Stays empty when no vacation hours were written; step C then has no row to rewrite.
        std::optional<QString> item051;
        const std::optional<int> diasGozo = DiasDoPeriodo(Data(cadfun, "DT_IGOZFER"), Data(cadfun, "DT_FGOZFER"));
        if (!diasGozo) {
            m_i.log(QString::fromUtf8("Funcionário ") + codfun +
                    QString::fromUtf8(": período de gozo sem data ou com fim antes do início; sem horas de férias"));
        } else {
            horas = HorasDeDias(hrSeman, *diasGozo, schema::meioDiaGozo(meioDia));
            if (horas > Moeda()) item051 = m_grava.gravaPapel(d, pp::HorasFerias, horas, Moeda());
        }

        // B. Sold days.
        const QDate iniAbono = Data(cadfun, "DT_IABOFER"), fimAbono = Data(cadfun, "DT_FABOFER");
        int diasAbono = 0;
        // One date is enough to enter, so a half-filled period is logged, while an employee with
        // neither date simply has no sold days and gets no log line.
        if (iniAbono.isValid() || fimAbono.isValid()) {
            if (const std::optional<int> dias = DiasDoPeriodo(iniAbono, fimAbono)) {
                diasAbono = *dias;
                const Moeda horasAbono = HorasDeDias(hrSeman, *dias, schema::meioDiaAbono(meioDia));
                if (horasAbono > Moeda()) m_grava.gravaPapel(d, pp::HorasAbono, horasAbono, Moeda());
            } else {
                m_i.log(QString::fromUtf8("Funcionário ") + codfun +
                        QString::fromUtf8(": período de abono sem data ou com fim antes do início; sem horas de abono"));
            }
        }

        // C. Absence reduction: the absences of the acquisition months, as the monthly payrolls
        // hold them. The days lost shorten the vacation the employee has a right to; the hours
        // paid lose only the days booked beyond it (enjoyment plus sold days), so that days
        // enjoyed within the right are paid, and a booking past it is named in the log.
        const Janela aquisicao{AnoMesData(iniAquis), AnoMesData(fimAquis), true};
        Moeda faltas, diasPerdidos;
        // When the role resolves to no item, absences and days lost stay 0. The right is then the
        // full 30 days, and the hours are not reduced.
        const std::optional<QString> item054 = m_grava.resolve(pp::FaltasFerias);
        if (item054) {
            faltas = medias::SomaJanela(m_base, codfun, schema::TipoFolhaMensal, *item054, Campo::Refer, aquisicao);
            if (faltas > Moeda()) diasPerdidos = DiasPerdidos(faltas, m_faixas);
        }
        const Moeda direito = Moeda(30) - diasPerdidos;
        // Missing enjoyment dates count as 0 days here, so sold days alone are still compared with
        // the right.
        const Moeda marcados = Moeda(diasGozo.value_or(0) + diasAbono);
        if (marcados > direito)
            m_i.log(QString::fromUtf8("Funcionário ") + codfun + QString::fromUtf8(": ") +
                    QString::number(diasGozo.value_or(0)) + QString::fromUtf8(" dias de gozo e ") +
                    QString::number(diasAbono) + QString::fromUtf8(" de abono passam dos ") + direito.texto(0) +
                    QString::fromUtf8(" dias de férias de direito (") + faltas.texto(0) +
                    QString::fromUtf8(" faltas); confira as datas de gozo e de abono"));
        // Say 6 days are lost, so the right is 24, and 20 days of enjoyment plus 10 sold make 30
        // booked. Six are beyond the right, and 6 x 7.3334 rounds to 44.00 hours. With 44 weekly
        // hours the 20 days gave 146.67, so 102.67 remain. The sold-days row is not touched.
        if (horas > Moeda() && item054) {
            Moeda alem = marcados - direito;
            // A booking within the right gives a negative difference, which without this floor
            // would add hours instead of taking them off.
            if (alem < Moeda()) alem = Moeda();
            const Moeda horasPerdidas = Arredonda(Moeda("7.3334") * (alem < diasPerdidos ? alem : diasPerdidos), 2);
            // The reduced value goes into a separate variable. The averages below still receive
            // the unreduced hours, so a reduction down to 0 does not stop them.
            Moeda restantes = horas - horasPerdidas;
            if (restantes < Moeda()) restantes = Moeda();
            if (item051) m_grava.grava(d, *item051, restantes, Moeda());
        }

        // D. Hour averages over the acquisition months.
        for (int i = 0; i < 5; ++i)
            m_grava.calcula(d, schema::TipoFolhaMensal, aquisicao,
                            RegraMedia{QString::number(601 + i), pp::mediaFeriasHoras(i), Campo::Refer, {{12, 5}}, true},
                            horas);

        // E. Commission averages over the months of the average before the last acquisition
        // month (left out), divided by as many.
        const Janela comissao{AnoMesData(fimAquis.addMonths(-m_meses)), AnoMesData(fimAquis), false};
        // Each item pairs by index with its target role. With 12 months and an acquisition period
        // ending in May 2024, the window above runs from May 2023 to April 2024. The false flag
        // makes these averages independent of the vacation hours.
        const QString comissoes[] = {pp::Comissao079, pp::Comissao080};
        for (int i = 0; i < 2; ++i)
            m_grava.calcula(d, schema::TipoFolhaMensal, comissao,
                            RegraMedia{comissoes[i], pp::mediaFeriasComissao(i), Campo::Valor, {{m_meses, 2}}, false},
                            horas);

        // F. Value averages.
        const QString valores[] = {pp::VariavelValor701, pp::VariavelValor702};
        // Only the number of decimals differs between the two items: 2 for the first and 5 for the
        // second.
        for (int i = 0; i < 2; ++i)
            m_grava.calcula(d, schema::TipoFolhaMensal, aquisicao,
                            RegraMedia{valores[i], pp::mediaFeriasValor(i), Campo::Valor, {{12, i == 0 ? 2 : 5}}, true},
                            horas);
    }

    // The boxes of the employee, after its batch.
    void mostraCaixas()
    {
        // The exchange empties the list before the first box opens, so no note is shown again for
        // the next employee.
        for (const QString& texto : std::exchange(m_caixas, {})) m_i.mensagem(texto);
    }

private:
    QString m_base;
    medias::InteracaoMedias& m_i;
    // Declared before m_grava, so the list already exists when the writer and its callback are
    // built, and outlives them.
    QStringList m_caixas;
    int m_meses;
    QString m_anoMesFolha;
    medias::GravacaoMedias m_grava;
    std::vector<FaixaFaltas> m_faixas;
};

} // namespace

// With 44 weekly hours, 30 days give 220.00, and a half day brings that to 216.33. A short span
// can go below 0: 1 day at 20 weekly hours gives 3.33 - 3.667, rounded to -0.34. The callers
// therefore write a row only for a result above 0.
Moeda HorasDeDias(int hrSeman, int dias, bool meioDia)
{
    Moeda h = Arredonda(Fracao(hrSeman) / Fracao(6) * Fracao(dias), 2);
    if (meioDia) h = Arredonda(h - Moeda("3.667"), 2);
    return h;
}

// Both limits belong to the range. The loop does not stop at a match, so where ranges overlap the
// later row wins, and a count outside them all loses 0 days. A row from 6 to 14 with 6 days turns
// 10 absences into 6 days lost.
Moeda DiasPerdidos(Moeda faltas, const std::vector<FaixaFaltas>& faixas)
{
    Moeda dias;
    for (const FaixaFaltas& f : faixas)
        if (f.de <= faltas && faltas <= f.ate) dias = f.dias;
    return dias;
}

medias::FimMedias CalculoFerias::executa(const OpcoesFerias& o)
{
    // Cleared before the checks, so even a refused run leaves no lines of the run before it.
    m_interacao->limpaLog();
    const std::optional<int> meses = medias::LeMesesComissao(o.meses, *m_interacao);
    if (!meses) return medias::FimMedias::MesesInvalidos;
    const medias::FolhaFilial filial = medias::LeFolhaFilial(m_base);
    if (!medias::ConfereDataFolha(filial, *m_interacao)) return medias::FimMedias::SemDataFolha;
    if (!medias::ConfereTipoFolha(filial, schema::TipoFolhaFerias, QString::fromUtf8("cálculo de férias"), *m_interacao))
        return medias::FimMedias::TipoFolha;

    // Built only after the checks, because its constructor already reads the absence table.
    Execucao e(m_base, *m_interacao, *meses, AnoMesData(filial.data));
    medias::InteracaoDirigida motor(*m_interacao);
    plat::Table cadfun(m_base, QStringLiteral("CADFUN.DB"));
    cadfun.open();
    int calculados = 0;
    const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, o.codInicial, o.codFinal);
    const calc::PercursoFuncionarios percurso{
        [&](const QString& codfun) {
            // Both acquisition dates must be valid here: calculaFuncionario derives its month
            // windows from them without testing them again.
            return faixa.contem(codfun) && Inteiro(cadfun, "CONDICAO") == 1 && Inteiro(cadfun, "CALCULO") == 1 &&
                   Data(cadfun, "DT_INIFERI").isValid() && Data(cadfun, "DT_FINFERI").isValid();
        },
        [&] { return AnoMesData(filial.data); }, [&](const QString& linha) { m_interacao->log(linha); }};
    calc::ParaCadaFuncionario(m_base, cadfun, percurso, [&](const QString& codfun) {
        {
            plat::WriteBatch lote(m_base);
            e.calculaFuncionario(cadfun);
            lote.commit(false);
        }
        // Shown once the batch is over, so no batch stays open while a box waits for the user, and
        // before the engine starts.
        e.mostraCaixas();
        calculados += CalculaFuncionarioExterno(codfun, 3, &motor, m_base);
    });
    plat::Database(m_base).flush();
    m_interacao->mensagem(MensagemFimCalculo(calculados));
    // An employee whose rows were written but whom the engine did not count adds nothing here, so
    // a run can write rows and still end as NinguemCalculado.
    return calculados > 0 ? medias::FimMedias::Concluido : medias::FimMedias::NinguemCalculado;
}
