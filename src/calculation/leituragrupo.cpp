/*
 * Answers questions about one employee by reading the rows of a whole stretch of employees at once
 * and keeping them in maps. Both row lookups follow the same path: cobre places the employee in
 * the stretch or starts a new one, doTipo picks the entry for the period and type, and leDesde
 * runs that entry's statement unless the rows are already held. An entry's `desde` is a place
 * within m_trecho, so cobre has to run before leDesde. Tariffs take a separate path, cached by
 * line code with no regard to the stretch.
 */
#include "calculation/leituragrupo.h"

#include "data/db.h"

#include <algorithm>

namespace {

// The names match :ini and :fim in the text built by comChave; leDesde sets both again on each
// read, while the other parameters are set once.
const QString kIni = QStringLiteral("ini"), kFim = QStringLiteral("fim");

// The statement's text and parameters: fields equal to the values (an empty text is stored as
// NULL and matched so, as a key lookup does) and CODFUN within the stretch, then `fim`.
void comChave(plat::Query& q, const QString& inicio, std::initializer_list<std::pair<const char*, const QString&>> chave,
              const QString& fim = QString())
{
    // With OCORRANO "2024" and an empty TIPOFOLHA the text becomes "OCORRANO = :p1 AND TIPOFOLHA
    // IS NULL AND CODFUN BETWEEN :ini AND :fim". An equality test would find no NULL row, hence
    // the separate branch.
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

// At least one employee, so the LIMIT of `funcionarios - 1` in cobre cannot go negative, which
// SQLite would take as no limit.
LeituraDoGrupo::LeituraDoGrupo(const QString& baseDados, int funcionarios, const QString& codFinal)
    : m_base(baseDados), m_funcionarios(std::max(funcionarios, 1)), m_codFinal(codFinal)
{
}

// Defined here because the header only declares plat::Query, and the unique_ptr members need the
// complete type to delete it.
LeituraDoGrupo::~LeituraDoGrupo() = default;

namespace {
// What a stretch's kind of rows read: nothing held.
template <class Tipos>
void esqueceLidas(Tipos& tipos)
{
    // The statement stays in the entry; only the rows go, and -1 makes leDesde read again.
    for (auto& [chave, l] : tipos) {
        l.desde = -1;
        l.porFuncionario.clear();
    }
}
} // namespace

void LeituraDoGrupo::descarta()
{
    m_trecho.clear();
    m_lugar.clear();
    esqueceLidas(m_lancamentos);
    esqueceLidas(m_plantoes);
    m_tarifas.clear();
}

// An employee outside the stretch becomes place 0 of a new one. Rows held for the old stretch must
// go with it, since their `desde` counts places in the old list.
int LeituraDoGrupo::cobre(const QString& codfun)
{
    if (const auto it = m_lugar.find(codfun); it != m_lugar.end()) return it->second;
    m_trecho = {codfun};
    m_lugar = {{codfun, 0}};
    esqueceLidas(m_lancamentos);
    esqueceLidas(m_plantoes);
    if (codfun == m_codFinal) return 0;   // the run's last employee (one employee's calculation)
    if (!m_trechoConsulta) {
        m_trechoConsulta = std::make_unique<plat::Query>(m_base);
        plat::Query& q = *m_trechoConsulta;
        q.setSql(m_codFinal.isEmpty()
                     ? QStringLiteral("SELECT CODFUN FROM CADFUN WHERE CODFUN > :c ORDER BY CODFUN LIMIT :n")
                     : QStringLiteral("SELECT CODFUN FROM CADFUN WHERE CODFUN > :c AND CODFUN <= :f ORDER BY CODFUN LIMIT :n"));
        if (!m_codFinal.isEmpty()) q.setParam(QStringLiteral("f"), m_codFinal);
        // The asking employee already holds place 0, so one fewer is fetched: for a stretch of 50
        // the limit is 49.
        q.setParam(QStringLiteral("n"), m_funcionarios - 1);
    }
    plat::Query& q = *m_trechoConsulta;
    q.setParam(QStringLiteral("c"), codfun);
    q.close();
    q.open();
    for (; !q.eof(); q.next()) {
        const QString c = q.field(0).asString();
        // The size before push_back is the new code's place, so the first code fetched gets 1.
        m_lugar.emplace(c, int(m_trecho.size()));
        m_trecho.push_back(c);
    }
    q.close();
    return 0;
}

template <class Chave, class T>
LeituraDoGrupo::Lidas<T>& LeituraDoGrupo::doTipo(std::deque<std::pair<Chave, Lidas<T>>>& tipos, const Chave& chave)
{
    for (auto& [c, l] : tipos)
        if (c == chave) return l;
    // A deque keeps references to its elements valid when one is added at the end, so entries
    // handed out earlier stay usable.
    return tipos.emplace_back(chave, Lidas<T>()).second;
}

template <class T, class Le>
const std::map<QString, T>& LeituraDoGrupo::leDesde(Lidas<T>& l, int lugar, const QString& codfun, Le le)
{
    // Each read runs to the end of the stretch, so rows read from place 2 also serve places 3 and
    // 4, but an employee at place 1 causes a new read from there.
    if (l.desde >= 0 && l.desde <= lugar) return l.porFuncionario;
    l.porFuncionario.clear();
    l.desde = lugar;
    if (!l.consulta) {
        l.consulta = std::make_unique<plat::Query>(m_base);
        // `le` has two forms: with the query alone it sets up the statement, with the map as well
        // it stores the current row.
        le(*l.consulta);   // the text and the parameters but the stretch's ends
    }
    plat::Query& q = *l.consulta;
    q.setParam(kIni, codfun);
    q.setParam(kFim, m_trecho.back());
    q.close();
    q.open();
    for (; !q.eof(); q.next()) le(q, l.porFuncionario);
    q.close();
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
    const int lugar = cobre(codfun);   // first: a new stretch drops what was read
    const auto& lidas = leDesde(doTipo(m_lancamentos, std::array<QString, 4>{item, ano, mes, tipo}), lugar, codfun,
                                Le{ano, mes, tipo, item});
    // The stretch was read whole, so a code missing from the map means the employee has no such
    // row.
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
            // Rows arrive ordered by COD_PLANTA within each employee, and appending keeps that
            // order.
            r[q.field(0).asString()].push_back({q.field(1).asString(), MoedaCampo(q.field(2))});
        }
    };
    // Gives employees without shifts something lasting to refer to. A non-empty result refers into
    // the held rows, so it must not be used after descarta or after a call that starts a new
    // stretch or reads these rows again.
    static const std::vector<Plantao> nenhum;
    const int lugar = cobre(codfun);
    const auto& lidas = leDesde(doTipo(m_plantoes, std::array<QString, 3>{ano, mes, tipo}), lugar, codfun, Le{ano, mes, tipo});
    const auto it = lidas.find(codfun);
    return it == lidas.end() ? nenhum : it->second;
}

std::optional<Moeda> LeituraDoGrupo::tarifa(const QString& codigo)
{
    // A line that is not found stays in the map as an empty value, so it is not queried again
    // until descarta.
    auto [it, nova] = m_tarifas.try_emplace(codigo);
    if (nova) {
        if (!m_tarifaConsulta) {
            m_tarifaConsulta = std::make_unique<plat::Query>(m_base);
            m_tarifaConsulta->setSql(QStringLiteral("SELECT VALOR FROM LINHA WHERE CODIGO = :c"));
        }
        plat::Query& q = *m_tarifaConsulta;
        q.setParam(QStringLiteral("c"), codigo);
        q.close();
        q.open();
        if (!q.eof()) it->second = MoedaCampo(q.field(0));
        q.close();
    }
    return it->second;
}
