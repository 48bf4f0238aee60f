/*
 * Adds up the employee's shift hours per column, then writes one provisional row for each positive
 * total. The column table drives both passes, so index i means the same hour kind in totals and in
 * colunas().
 */
#include "calculation/plantoes.h"

#include "calculation/motorcalculo.h"
#include "schema/papeis.h"

#include <array>

namespace {

namespace papel = schema::papel;

// An hour column of "PLANTOES.db" and the role its total is written under, in writing order.
struct ColunaPlantao {
    const char* campo;
    const QString& papel;
};

const std::array<ColunaPlantao, 8>& colunas()
{
    // Built on the first call; the roles are held by reference, not copied.
    static const std::array<ColunaPlantao, 8> c = {{
        {"HRS_NORMA", papel::HorasNormais},
        {"ADIC_NOT", papel::AdicionalNoturno},
        {"EXTRA_50", papel::HoraExtra50},
        {"EXTRA_100", papel::HoraExtra100},
        {"N40_EXT50", papel::Noturno40Extra50},
        {"N40_EXT100", papel::Noturno40Extra100},
        {"HRS_REDUC", papel::HorasNoturnasReduzidas},
        {"CALC_LEI", papel::HorasLei3999},
    }};
    return c;
}

} // namespace

void CalculaPlantoes(MotorCalculo& m)
{
    EstadoFuncionario& f = m.func();
    if (m.estado.TipoFolhaCalculo != QLatin1String("F") || f.func.CONDICAO != 1 || f.func.CALCULO != 1) return;
    std::array<Moeda, 8> totais{};

    plat::Table& tiposPlantao = m.tbPlantoes;
    for (const LeituraDoGrupo::Plantao& p : m.PlantoesDoFuncionario()) {
        if (!tiposPlantao.findKey({{QStringLiteral("COD_PLANTA"), p.tipo}})) continue;
        for (std::size_t i = 0; i < totais.size(); ++i) {
            const Moeda horas = MoedaCampo(tiposPlantao.fieldByName(QString::fromLatin1(colunas()[i].campo)));
            // Each product is rounded before it is added: three rows of 1.333 hours with quantity
            // 1 give 1.33 each and total 3.99.
            if (horas > Moeda()) totais[i] += Arredonda(horas * p.quantidade, 2);
        }
    }

    for (std::size_t i = 0; i < totais.size(); ++i) {
        if (totais[i] <= Moeda()) continue;
        // A role that GravaPapel does not write leaves no mark in ValorProvisorio.
        if (m.GravaPapel(colunas()[i].papel, Moeda(1), totais[i], false)) f.ValorProvisorio.insert(f.HcodigoEvento);
    }
}
