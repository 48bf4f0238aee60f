/*
 * Binds the payroll steps to the functions that carry them out, as two ordered tables. The first
 * holds plain functions of the engine; the second holds blocks of calc::GeradorItens, each turned
 * into such a function by calc::PassoItens. MotorCalculo copies both tables into vectors of its
 * own when it is constructed, so replacing a step in one engine leaves these tables and the other
 * engines untouched.
 */
#include "passosfolha.h"

#include "importaferias.h"
#include "motorcalculo.h"
#include "passositens.h"
#include "plantoes.h"

const std::vector<PassoFolha>& PassosAntesEventos()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; callers can read it but not change it.
    static const std::vector<PassoFolha> p = {
        {1, "Horas de plantões (CalculaPlantoes)", CalculaPlantoes},
        {2, "Importação das férias do mês (ImportaFeriasMes)", ImportaFeriasMes},
    };
    return p;
}

// Order matters beyond the numbering: the blocks share the employee's accumulators, and PassoItens
// hands each block's results (contract salary, INSS, family allowance) on to the rows after it, so
// a moved row works from other amounts.
const std::vector<PassoFolha>& PassosItensGerados()
{
    // The first value of a row repeats its position, 1 to 21, so an inserted row means renumbering
    // those below. PassoItens accepts only blocks without parameters that return nothing.
    static const std::vector<PassoFolha> p = {
        {1, "Funcionário afastado: base FGTS 031, base INSS 013, FGTS 032", calc::PassoItens(&calc::GeradorItens::itensAfastado)},
        {2, "Salário contratual 058", calc::PassoItens(&calc::GeradorItens::salarioContratual)},
        {3, "Vale-transporte 076", calc::PassoItens(&calc::GeradorItens::valeTransporte)},
        {4, "Insalubridade 001, 002, INSALUBRE, 037, 094, 093", calc::PassoItens(&calc::GeradorItens::insalubridade)},
        {5, "Reflexos de descanso 004, 005, 006, 005, 008", calc::PassoItens(&calc::GeradorItens::reflexosDescanso)},
        {6, "Reflexo de comissões 079 ou 080", calc::PassoItens(&calc::GeradorItens::reflexoComissoes)},
        {7, "Associação 069, dissídio 072, COD_DISSID, HISTO1 a HISTO5", calc::PassoItens(&calc::GeradorItens::itensFixos)},
        {8, "Periculosidade 042, 063, 064, 065, 095, 096", calc::PassoItens(&calc::GeradorItens::periculosidade)},
        {9, "Terço de férias 009, 010, 041, 074", calc::PassoItens(&calc::GeradorItens::tercoFerias)},
        {10, "Desconto do adiantamento 053", calc::PassoItens(&calc::GeradorItens::descontoAdiantamento)},
        {11, "INSS das férias 049", calc::PassoItens(&calc::GeradorItens::parcelaInssFerias)},
        {12, "INSS 012, base 013, teto 030; INSS do 13º 014, 015, 062", calc::PassoItens(&calc::GeradorItens::inss)},
        {13, "Salário-família 011", calc::PassoItens(&calc::GeradorItens::salarioFamilia)},
        {14, "Imposto de renda (CalculaIrrf)", calc::PassoItens(&calc::GeradorItens::calculaIrrf)},
        {15, "Item SAL_FAM do funcionário", calc::PassoItens(&calc::GeradorItens::itemSalarioFamilia)},
        {16, "FGTS das férias 075", calc::PassoItens(&calc::GeradorItens::parcelaFgtsFerias)},
        {17, "Base FGTS 031, FGTS 067, depósito 032, multa 050", calc::PassoItens(&calc::GeradorItens::fgts)},
        {18, "Saldo negativo 022, arredondamento 070, 024", calc::PassoItens(&calc::GeradorItens::saldosAnteriores)},
        {19, "Saldo negativo transportado 023", calc::PassoItens(&calc::GeradorItens::liquidoNegativo)},
        {20, "Arredondamento do líquido 025", calc::PassoItens(&calc::GeradorItens::arredondamento)},
        {21, "Totais 026, 027 e líquido 028 ou 055", calc::PassoItens(&calc::GeradorItens::totais)},
    };
    return p;
}
