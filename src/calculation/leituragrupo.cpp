#include "calculation/leituragrupo.h"

#include "platform/db.h"

#include <algorithm>

namespace {

const QString kIni = QStringLiteral("ini"), kFim = QStringLiteral("fim");

// The statement's text and parameters: fields equal to the values (an empty text is stored as
// NULL and matched so, as a key lookup does) and CODFUN within the stretch, then `fim`.
void comChave(plat::Query& q, const QString& inicio, std::initializer_list<std::pair<const char*, const QString&>> chave,
              const QString& fim = QString())
{
    QString sql = inicio;
    int i = 0;
    for (const auto& [campo, valor] : chave) {
        sql += QLatin1String(campo);
        if (valor.isEmpty()) sql += QStringLiteral(" IS NULL AND ");
        else {
            const QString p = QStringLiteral("p%1").arg(++i);
            sql += QStringLiteral(" = :") + p + QStringLiteral(" AND ");
            q.setParam(p, valor);
        }
    }
    q.setSql(sql + QStringLiteral("CODFUN BETWEEN :ini AND :fim") + fim);
}

} // namespace

LeituraDoGrupo::LeituraDoGrupo(const QString& baseDados, int funcionarios, const QString& codFinal)
    : m_base(baseDados), m_funcionarios(std::max(funcionarios, 1)), m_codFinal(codFinal)
{
}

int LeituraDoGrupo::cobre(const QString& codfun)
{
    if (const auto it = m_lugar.find(codfun); it != m_lugar.end()) return it->second;
    m_trecho = {codfun};
    m_lugar = {{codfun, 0}};
    m_lancamentos.clear();
    m_plantoes.clear();
    if (codfun == m_codFinal) return 0;   // the run's last employee (one employee's calculation)
    plat::Query q(m_base);
    q.setSql(m_codFinal.isEmpty()
                 ? QStringLiteral("SELECT CODFUN FROM CADFUN WHERE CODFUN > :c ORDER BY CODFUN LIMIT :n")
                 : QStringLiteral("SELECT CODFUN FROM CADFUN WHERE CODFUN > :c AND CODFUN <= :f ORDER BY CODFUN LIMIT :n"));
    q.setParam(QStringLiteral("c"), codfun);
    if (!m_codFinal.isEmpty()) q.setParam(QStringLiteral("f"), m_codFinal);
    q.setParam(QStringLiteral("n"), m_funcionarios - 1);
    q.open();
    for (; !q.eof(); q.next()) {
        m_lugar.emplace(q.field(0).asString(), int(m_trecho.size()));
        m_trecho.push_back(q.field(0).asString());
    }
    return 0;
}

template <class T, class Le>
const std::map<QString, T>& LeituraDoGrupo::leDesde(Lidas<T>& l, int lugar, const QString& codfun, Le le)
{
    if (l.desde >= 0 && l.desde <= lugar) return l.porFuncionario;
    l.porFuncionario.clear();
    l.desde = lugar;
    plat::Query q(m_base);
    le(q);   // the text and the parameters but the stretch's ends
    q.setParam(kIni, codfun);
    q.setParam(kFim, m_trecho.back());
    q.open();
    for (; !q.eof(); q.next()) le(q, l.porFuncionario);
    return l.porFuncionario;
}

std::optional<LeituraDoGrupo::Lancamento> LeituraDoGrupo::lancamento(const QString& ano, const QString& mes,
                                                                      const QString& tipo, const QString& item,
                                                                      const QString& codfun)
{
    struct Le {
        const QString &ano, &mes, &tipo, &item;
        void operator()(plat::Query& q) const
        {
            comChave(q, QStringLiteral("SELECT CODFUN, REFER, VALOR FROM OCORRENC WHERE "),
                     {{"OCORRANO", ano}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", item}});
        }
        void operator()(plat::Query& q, std::map<QString, Lancamento>& r) const
        {
            r[q.field(0).asString()] = {MoedaCampo(q.field(1)), MoedaCampo(q.field(2))};
        }
    };
    const QString chave = ano + u'\x1f' + mes + u'\x1f' + tipo + u'\x1f' + item;
    const int lugar = cobre(codfun);   // first: a new stretch drops what was read
    const auto& lidas = leDesde(m_lancamentos[chave], lugar, codfun, Le{ano, mes, tipo, item});
    const auto it = lidas.find(codfun);
    if (it == lidas.end()) return std::nullopt;
    return it->second;
}

const std::vector<LeituraDoGrupo::Plantao>& LeituraDoGrupo::plantoes(const QString& ano, const QString& mes,
                                                                     const QString& tipo, const QString& codfun)
{
    struct Le {
        const QString &ano, &mes, &tipo;
        void operator()(plat::Query& q) const
        {
            comChave(q, QStringLiteral("SELECT CODFUN, COD_PLANTA, QUANTIDADE FROM MOVPLANT WHERE "),
                     {{"PLANT_ANO", ano}, {"PLANT_MES", mes}, {"TIPOFOLHA", tipo}}, QStringLiteral(" ORDER BY CODFUN, COD_PLANTA"));
        }
        void operator()(plat::Query& q, std::map<QString, std::vector<Plantao>>& r) const
        {
            r[q.field(0).asString()].push_back({q.field(1).asString(), MoedaCampo(q.field(2))});
        }
    };
    static const std::vector<Plantao> nenhum;
    const QString chave = ano + u'\x1f' + mes + u'\x1f' + tipo;
    const int lugar = cobre(codfun);
    const auto& lidas = leDesde(m_plantoes[chave], lugar, codfun, Le{ano, mes, tipo});
    const auto it = lidas.find(codfun);
    return it == lidas.end() ? nenhum : it->second;
}

std::optional<Moeda> LeituraDoGrupo::tarifa(const QString& codigo)
{
    auto [it, nova] = m_tarifas.try_emplace(codigo);
    if (nova) {
        plat::Query q(m_base);
        q.setSql(QStringLiteral("SELECT VALOR FROM LINHA WHERE CODIGO = :c"));
        q.setParam(QStringLiteral("c"), codigo);
        q.open();
        if (!q.eof()) it->second = MoedaCampo(q.field(0));
    }
    return it->second;
}
