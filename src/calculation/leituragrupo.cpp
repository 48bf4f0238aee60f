#include "calculation/leituragrupo.h"

#include "platform/db.h"

#include <algorithm>

LeituraDoGrupo::LeituraDoGrupo(Cursores c, int funcionarios, const QString& codFinal)
    : m_c(c), m_funcionarios(std::max(funcionarios, 1)), m_codFinal(codFinal)
{
}

int LeituraDoGrupo::cobre(const QString& codfun)
{
    if (const auto it = m_lugar.find(codfun); it != m_lugar.end()) return it->second;
    m_trecho = {codfun};
    m_lugar = {{codfun, 0}};
    m_lancamentos.clear();
    if (codfun == m_codFinal) return 0;   // the run's last employee (one employee's calculation)
    plat::Table& t = m_c.cadfun;
    t.findNearest({{QStringLiteral("CODFUN"), codfun}});
    const plat::Field f = t.fieldByName(QStringLiteral("CODFUN"));
    for (; !t.eof() && int(m_trecho.size()) < m_funcionarios; t.next()) {
        const QString c = f.asString();
        // As the run's walk ends.
        if (!m_codFinal.isEmpty() && c > m_codFinal) break;
        if (m_lugar.emplace(c, int(m_trecho.size())).second) m_trecho.push_back(c);
    }
    return 0;
}

std::optional<LeituraDoGrupo::Lancamento> LeituraDoGrupo::lancamento(const QString& ano, const QString& mes,
                                                                      const QString& tipo, const QString& item,
                                                                      const QString& codfun)
{
    const int lugar = cobre(codfun);   // first: a new stretch drops what was read
    Lidas& l = m_lancamentos[ano + u'\x1f' + mes + u'\x1f' + tipo + u'\x1f' + item];
    if (l.desde < 0 || l.desde > lugar) {
        // The item's rows from the employee to the stretch's end: one range of the key.
        l.porFuncionario.clear();
        l.desde = lugar;
        plat::Table& t = m_c.ocorrenc;
        auto chave = [&](const QString& c) {
            return plat::FieldValues{{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                                     {QStringLiteral("TIPOFOLHA"), tipo}, {QStringLiteral("HCODIGO"), item},
                                     {QStringLiteral("CODFUN"), c}};
        };
        t.setRange(chave(codfun), chave(m_trecho.back()));
        const plat::Field cod = t.fieldByName(QStringLiteral("CODFUN"));
        const plat::Field refer = t.fieldByName(QStringLiteral("REFER"));
        const plat::Field valor = t.fieldByName(QStringLiteral("VALOR"));
        for (t.first(); !t.eof(); t.next()) l.porFuncionario[cod.asString()] = {MoedaCampo(refer), MoedaCampo(valor)};
    }
    const auto it = l.porFuncionario.find(codfun);
    if (it == l.porFuncionario.end()) return std::nullopt;
    return it->second;
}

std::optional<Moeda> LeituraDoGrupo::tarifa(const QString& codigo)
{
    auto [it, nova] = m_tarifas.try_emplace(codigo);
    if (nova && m_c.linhas.findKey({{QStringLiteral("CODIGO"), codigo}}))
        it->second = MoedaCampo(m_c.linhas.fieldByName(QStringLiteral("VALOR")));
    return it->second;
}
