/*
 * Gives the generated payroll steps their common ground: message texts, date arithmetic and the
 * one path by which an item is written. A step such as calculaIrrf hands a role and an amount to
 * escrevePapel, which finds the item through ContextoItens and passes it to escreveLocalizado to
 * be written and accumulated. Amounts that later steps need travel in m_res, which starts from the
 * earlier steps' results.
 */
#include "calculation/itensfolha.h"

#include "domain/arredondamento.h"
#include "domain/datas.h"

namespace calc {

QStringList MensagensPapelSemHistorico(const QString& papel, AvisoPapel aviso)
{
    // Ambos passes both tests and so yields four texts, the Fixa pair first.
    QStringList m;
    if (aviso != AvisoPapel::Ocorrencia)
        m << QStringLiteral("Ocorrencia Fixa sem Historico:") + papel
          << QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha");
    if (aviso != AvisoPapel::Fixa)
        m << QStringLiteral("Ocorrencia Fixa sem historico: ") + papel
          << QStringLiteral("Corrija a Ocorrencia e Descalcule a Folha");
    return m;
}

QStringList MensagensItemNaoCadastrado(const QString& papel, const QString& item)
{
    if (papel.isEmpty()) return {QString::fromUtf8("Historico nao cadastrado: ") + item};
    return {QStringLiteral("Ocorrencia Fixa com Historico nao cadastrado:") + papel + QStringLiteral(" - Hist: ") + item,
            QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha")};
}

QString MensagemReflexoComissaoRecusado(const QString& item, const QStringList& funcionarios)
{
    return QString::fromUtf8("Reflexo de comissões não gravado: a Ocorrencia Fixa 079 grava o reflexo no Historico ") +
           item + QString::fromUtf8(", em que a comissão foi digitada, para os funcionários: ") +
           funcionarios.join(QStringLiteral(", ")) +
           QString::fromUtf8(". Lance a comissão em um histórico próprio, ligue a Ocorrencia Fixa 080 a esse "
                             "histórico (as médias de férias e de 13º somam 079 e 080) e descalcule a folha.");
}

bool DataVazia(const QDate& d) { return !d.isValid() || d == DataZero(); }

QString AnoMesAnterior(const QDate& dataFolha)
{
    // Every employee of a run asks with the same date: the text of the last date is kept.
    thread_local QDate ultimaData;
    // A null text marks the cache as unfilled, which a null dataFolha could not show by itself.
    // Being thread_local, the pair needs no lock. For 31 March 2024, 40 days back is 20 February,
    // giving "202402".
    thread_local QString ultimoTexto;
    if (ultimoTexto.isNull() || dataFolha != ultimaData) {
        ultimoTexto = AnoMesData(dataFolha.addDays(-40));
        ultimaData = dataFolha;
    }
    return ultimoTexto;
}

Moeda CorrecaoRetorno(const QDate& dataFolha, const QDate& retorno, Moeda valorHora)
{
    if (DataVazia(dataFolha) || DataVazia(retorno)) return Moeda();
    const QDate primeiro(dataFolha.year(), dataFolha.month(), 1);
    // The first of the month counts as day 1. With dataFolha 30 June and return 16 June, 16 / 30
    // is held as 0.5333, and a valorHora of 10.00 gives 5.33.
    const int d1 = int(primeiro.daysTo(retorno)) + 1;
    const int d2 = int(primeiro.daysTo(dataFolha)) + 1;
    if (d2 <= 0) return Moeda();
    const Moeda parte = Arredonda(Fracao::deInteiro(d1) / Fracao::deInteiro(d2), 4);
    return Arredonda(parte * valorHora, 2);
}

std::optional<Moeda> ParcelaFeriasSeguinte(const QDate& dataFolha, const QDate& inicio,
                                           const QDate& fim)
{
    if (DataVazia(dataFolha) || DataVazia(inicio) || DataVazia(fim)) return std::nullopt;
    const int64_t total = inicio.daysTo(fim) + 1;
    if (total <= 0) return std::nullopt;   // inconsistent dates: no share, no division
    // The day of dataFolha itself is not counted. A vacation from 16 June to 15 July has 30 days,
    // 15 of them after 30 June: 0.5. One that ended by dataFolha gives zero or less, which
    // escreveParcelaFerias drops.
    const int64_t depois = dataFolha.daysTo(fim);
    return Arredonda(Fracao::deInteiro(depois) / Fracao::deInteiro(total), 4);
}

// The entry, the context and the tables are held by reference and must outlive the generator;
// anteriores is copied, so its default temporary does no harm.
GeradorItens::GeradorItens(const EntradaItens& entrada, ContextoItens& contexto,
                           const ResultadosItens& anteriores, const TabelasTaxas* tabelas)
    : m_e(entrada), m_tabelas(tabelas ? *tabelas : entrada.tabelas), m_ctx(contexto), m_res(anteriores)
{
}

GeradorItens::Gravado GeradorItens::escrevePapel(const QString& papel, Moeda valor, Moeda refer,
                                                 bool acumula, AvisoPapel aviso)
{
    // The lookup runs even for a zero amount, so its warnings do not depend on the value;
    // papelAusente is told only of amounts really lost.
    const std::optional<ItemPapel> item = m_ctx.localizaPapel(papel, aviso);
    if (!item) {
        if (!valor.zero()) m_ctx.papelAusente(papel);
        return {};
    }
    escreveLocalizado(item->codigo, valor, refer, acumula);
    // True means that the role has a row, even if the write was refused.
    return {true, item->codigo};
}

void GeradorItens::escreveLocalizado(const QString& item, Moeda valor, Moeda refer, bool acumula)
{
    // A refused write also skips the accumulation, so the bases take in no amount whose row was
    // rejected. A zero amount skips only the write.
    if (!valor.zero() && !m_ctx.grava(item, valor, refer)) return;
    if (acumula) m_ctx.acumula(item, valor, refer);
}

std::optional<Moeda> GeradorItens::valorDoPapel(const QString& papel, const QString& anoMes,
                                                const QString& tipo, AvisoPapel aviso)
{
    const std::optional<ItemPapel> item = m_ctx.localizaPapel(papel, aviso);
    if (!item) return std::nullopt;
    return m_ctx.valorLancado(anoMes, tipo, item->codigo);
}

bool GeradorItens::feriasAlemDoMes() const
{
    return m_e.exe.modo == 3 && tipo("I") && !DataVazia(m_e.fun.dtFgozfer)
        && m_e.exe.dataFolha < m_e.fun.dtFgozfer;
}

void GeradorItens::escreveParcelaFerias(const QString& papel, Moeda base)
{
    const std::optional<Moeda> parte =
        ParcelaFeriasSeguinte(m_e.exe.dataFolha, m_e.fun.dtIgozfer, m_e.fun.dtFgozfer);
    if (!parte) return;
    // The share is already held to four decimals: 10 of 30 days on a base of 1500.00 gives 0.3333
    // and 499.95, not 500.00.
    const Moeda v = Arredonda(*parte * base, 2);
    if (v > Moeda()) escrevePapel(papel, v, Moeda(), false);
}

} // namespace calc
