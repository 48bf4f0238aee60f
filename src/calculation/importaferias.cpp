#include "calculation/importaferias.h"

#include "calculation/motorcalculo.h"
#include "data/db.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/arredondamento.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

namespace papel = schema::papel;

const QString kMensal = QStringLiteral("F");
const QString kFerias = QStringLiteral("I");

// Vacation role -> monthly role, in copying order.
const std::vector<std::pair<QString, QString>>& listaCopia()
{
    static const std::vector<std::pair<QString, QString>> l = [] {
        std::vector<std::pair<QString, QString>> v;
        auto mesmo = [&](const QString& p) { v.emplace_back(p, p); };
        mesmo(papel::HorasFerias);
        mesmo(papel::IrrfFerias);
        mesmo(papel::BaseIrrfFerias);
        mesmo(papel::mediaFeriasComissao(0));
        mesmo(papel::mediaFeriasComissao(1));
        mesmo(papel::DeducaoDependentesFerias);
        mesmo(papel::FeriasTrazida038);
        mesmo(papel::InsalubridadeFerias);
        mesmo(papel::PericulosidadeFerias);
        mesmo(papel::TercoFerias);
        mesmo(papel::Terco13N);
        for (int i = 0; i < 5; ++i) mesmo(papel::mediaFeriasHoras(i));
        // The value averages are paid in the vacation net that 057 deducts: without them the
        // employee would lose their amount.
        for (int i = 0; i < 2; ++i) mesmo(papel::mediaFeriasValor(i));
        v.emplace_back(papel::Arredondamento, papel::ArredondamentoFerias);
        mesmo(papel::HorasAbono);
        return v;
    }();
    return l;
}

struct LinhaOcorrencia {
    Moeda refer, valor;
};

class Importacao {
public:
    explicit Importacao(MotorCalculo& m) : m_m(m), m_f(m.func()) {}

    void executa()
    {
        if (const auto liquido = ferias(papel::Liquido); liquido && liquido->valor > Moeda()) {
            comLiquido(*liquido);
            return;
        }
        if (m_m.estado.Automatico) horasAutomaticas();
        if (copia(papel::Adiantamento13Pago, papel::Adiantamento13Pago))
            copia(papel::FeriasTrazida073, papel::FeriasTrazida073);
    }

private:
    void comLiquido(const LinhaOcorrencia& liquido)
    {
        m_f.LiquidoFerias = liquido.valor;

        if (const auto normais = mensal(papel::HorasNormais); normais && normais->refer > Moeda())
            m_f.HorasTrabalhadas = normais->refer;
        if (horista())
            if (const auto descanso = mensal(papel::HorasDescansoHorista); descanso && descanso->refer > Moeda())
                m_f.HorasTrabalhadas += descanso->refer;

        // The vacation net deducted under 057 holds every row of the vacation payroll. The month
        // brings in each of them that bears on pay: the copy list, and the rows the user typed
        // there (a 13th-salary advance, a bonus, a 13th salary); the rows the vacation's own run
        // generated outside the list (INSS, income tax on the other bases, rest and commission
        // reflexes, fixed items, SAL_FAM) are handed back by 057 and worked out again by the
        // month on its whole pay. A row that cannot be brought in (a row typed in the month holds
        // its key, its role has no row) stays paid by the vacation payroll: 057 leaves it out.
        const std::vector<LinhaFerias> todas = linhasFerias();
        Moeda fora;                       // signed amount of the pay rows not brought in
        Acumuladores naoTrazidas;         // their bases
        std::set<QString> trazidas;       // vacation items brought in
        const auto recusada = [&](const QString& itemFerias, Moeda valor) {
            if (!m_m.LocalizaItem(itemFerias)) return;
            const ItemCatalogo& c = *m_m.itemAtual();
            if (c.HPRODESC == ItemProvento) fora += valor;
            else if (c.HPRODESC == ItemDesconto) fora -= valor;
            AcumulaItem(c, Moeda(), valor, naoTrazidas);
        };
        for (const auto& [de, para] : listaCopia()) {
            const std::optional<QString> i = item(de);
            if (!i) continue;
            const auto l = m_m.LinhaLancada(m_m.estado.ano(), m_m.estado.mes(), kFerias, *i);
            if (!l || l->valor <= Moeda()) continue;
            trazidas.insert(*i);
            if (grava(para, l->refer, l->valor)) m_f.TrazidasFerias[m_f.HcodigoEvento] = {l->refer, l->valor};
            else recusada(*i, l->valor);
        }
        for (const LinhaFerias& l : todas) {
            if (l.calculada || l.valor <= Moeda() || trazidas.count(l.item) || !deRemuneracao(l.item)) continue;
            trazidas.insert(l.item);
            m_f.HcodigoEvento = l.item;
            m_f.ReferEvento = l.refer;
            m_f.ValorEvento = l.valor;
            if (m_m.GravaOcorrenciaFolha()) m_f.TrazidasFerias[l.item] = {l.refer, l.valor};
            else recusada(l.item, l.valor);
        }
        // Written once the rows left out are known: a net that they take whole leaves no row.
        grava(papel::LiquidoFerias, liquido.refer, liquido.valor - fora);

        // Bases: the vacation payroll's INSS base (013 less 049) and FGTS base (031 less 075)
        // join the month's, less the share of the rows the month accumulates itself (every pay
        // row of the vacation payroll of normal or 13th incidence, brought in or worked out
        // again), so that none counts twice.
        Acumuladores pagas;
        for (const LinhaFerias& l : todas)
            if (deRemuneracao(l.item)) AcumulaItem(*m_m.itemAtual(), Moeda(), l.valor, pagas);
        Acumuladores& a = m_f.acum;
        if (const auto l = ferias(papel::BaseInss))
            a.BaseInss += l->valor - (pagas.BaseInss - naoTrazidas.BaseInss);
        if (const auto l = ferias(papel::BaseInssFeriasSeguinte)) a.BaseInss -= l->valor;
        if (const auto l = ferias(papel::BaseFgts))
            a.BaseFgts += l->valor - (pagas.BaseFgts - naoTrazidas.BaseFgts);
        if (const auto l = ferias(papel::FgtsFerias)) a.BaseFgts -= l->valor;

        // The INSS that the vacation's own income tax took off its base: the month's tax takes
        // off only the rest of the month's INSS.
        if (pagas.BaseIrrfFerias > Moeda())
            if (const auto inss = ferias(papel::Inss); inss && inss->valor > Moeda()) {
                const Moeda d = (calc::DeducaoPorDependente(m_m.TabelasDaExecucao()) * m_f.func.DEPENDEN).fixa();
                Moeda resto = pagas.BaseIrrfFerias - d;
                if (resto < Moeda()) resto = Moeda();
                m_f.InssDeduzidoFerias = inss->valor < resto ? inss->valor : resto;
            }
    }

    void horasAutomaticas()
    {
        const DadosFuncionario& d = m_f.func;
        const Moeda horasContrato = d.TIPO_PAG == 1 ? Arredonda(Moeda(d.HR_SEMAN) * 5, 2) : m_f.filial.HorasUteisMes;
        if (m_m.tbCadFun.fieldByName(QStringLiteral("VINCULO")).asInteger() == 11) {
            provisoria(papel::HorasAutomaticas, horasContrato);
            return;
        }
        if (const auto normais = mensal(papel::HorasNormais); normais && normais->refer > Moeda())
            m_f.HorasTrabalhadas = normais->refer;
        else
            provisoria(papel::HorasNormais, horasContrato);
        if (!horista()) return;
        if (const auto descanso = mensal(papel::HorasDescansoHorista); descanso && descanso->refer > Moeda())
            m_f.HorasTrabalhadas += descanso->refer;
        else
            provisoria(papel::HorasDescansoHorista, m_f.filial.HorasDescansoMes);
    }

    bool horista() const { return m_f.func.TIPO_PAG == 5; }

    struct LinhaFerias {
        QString item;
        Moeda refer, valor;
        bool calculada = false;   // FLAG "*": written by a calculation
    };
    // The employee's rows of the month's vacation payroll.
    std::vector<LinhaFerias> linhasFerias()
    {
        plat::Query q(m_m.baseDados());
        q.setSql(QStringLiteral("SELECT HCODIGO, REFER, VALOR, FLAG FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m"
                                " AND TIPOFOLHA = :t AND CODFUN = :c ORDER BY HCODIGO"));
        q.setParam(QStringLiteral("a"), m_m.estado.ano());
        q.setParam(QStringLiteral("m"), m_m.estado.mes());
        q.setParam(QStringLiteral("t"), kFerias);
        q.setParam(QStringLiteral("c"), m_f.func.CODFUN);
        q.open();
        std::vector<LinhaFerias> r;
        for (; !q.eof(); q.next())
            r.push_back({q.field(0).asString(), MoedaCampo(q.field(1)), MoedaCampo(q.field(2)),
                         q.field(3).asString() == schema::FlagCalculado});
        return r;
    }
    // An earning or a deduction of the catalogue (then the catalogue's current item).
    bool deRemuneracao(const QString& hcodigo)
    {
        if (!m_m.LocalizaItem(hcodigo)) return false;
        const int tipo = m_m.itemAtual()->HPRODESC;
        return tipo == ItemProvento || tipo == ItemDesconto;
    }

    std::optional<QString> item(const QString& p, TextosPapel textos = TextosPapel::Padrao)
    {
        return m_m.LocalizaOcorrenciaFixa(p, textos, AvisoPapelEm::Log);
    }

    // The employee's row of the role's item in the month's payroll of the type.
    std::optional<LinhaOcorrencia> linha(const QString& p, const QString& tipo)
    {
        const std::optional<QString> i = item(p);
        if (!i) return std::nullopt;
        const auto l = m_m.LinhaLancada(m_m.estado.ano(), m_m.estado.mes(), tipo, *i);
        if (!l) return std::nullopt;
        return LinhaOcorrencia{l->refer, l->valor};
    }
    std::optional<LinhaOcorrencia> ferias(const QString& p) { return linha(p, kFerias); }
    std::optional<LinhaOcorrencia> mensal(const QString& p) { return linha(p, kMensal); }

    // Writes the monthly row of the role; false when the role has no row or the write is
    // refused (a typed row of the key, an item not in the catalogue).
    bool grava(const QString& p, Moeda refer, Moeda valor)
    {
        // The write of 020 shows the other pair of texts.
        const std::optional<QString> i =
            item(p, p == papel::IrrfFerias ? TextosPapel::Alternativo : TextosPapel::Padrao);
        if (!i) return false;
        m_f.HcodigoEvento = *i;
        m_f.ReferEvento = refer;
        m_f.ValorEvento = valor;
        return m_m.GravaOcorrenciaFolha();
    }

    // An hour row with the placeholder amount that the events loop prices.
    void provisoria(const QString& p, Moeda horas)
    {
        if (grava(p, horas, Moeda(1))) m_f.ValorProvisorio.insert(m_f.HcodigoEvento);
    }

    // True when the vacation row of `de` is above 0 (and so copied to `para`).
    bool copia(const QString& de, const QString& para)
    {
        const std::optional<LinhaOcorrencia> l = ferias(de);
        if (!l || l->valor <= Moeda()) return false;
        grava(para, l->refer, l->valor);
        return true;
    }

    MotorCalculo& m_m;
    EstadoFuncionario& m_f;
};

} // namespace

void ImportaFeriasMes(MotorCalculo& m)
{
    const EstadoFuncionario& f = m.func();
    if (m.estado.TipoFolhaCalculo != kMensal || f.func.CONDICAO != 1 || f.func.CALCULO != 1) return;
    Importacao(m).executa();
}
