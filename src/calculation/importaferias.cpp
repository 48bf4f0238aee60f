#include "calculation/importaferias.h"

#include "calculation/motorcalculo.h"
#include "platform/db.h"
#include "schema/papeis.h"
#include "shell/funcoes.h"

#include <optional>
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
        grava(papel::LiquidoFerias, liquido.refer, liquido.valor);
        m_f.LiquidoFerias = liquido.valor;

        if (const auto normais = mensal(papel::HorasNormais); normais && normais->refer > Moeda())
            m_f.HorasTrabalhadas = normais->refer;
        if (horista())
            if (const auto descanso = mensal(papel::HorasDescansoHorista); descanso && descanso->refer > Moeda())
                m_f.HorasTrabalhadas += descanso->refer;

        Acumuladores& a = m_f.acum;
        if (const auto l = ferias(papel::BaseInss)) a.BaseInss += l->valor;
        if (const auto l = ferias(papel::BaseInssFeriasSeguinte)) a.BaseInss -= l->valor;
        if (const auto l = ferias(papel::BaseFgts)) a.BaseFgts += l->valor;
        if (const auto l = ferias(papel::FgtsFerias)) a.BaseFgts -= l->valor;

        for (const auto& [de, para] : listaCopia()) copia(de, para);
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
