#include "passosfolha.h"

#include "motorcalculo.h"

const std::vector<PassoFolha>& PassosAntesEventos()
{
    static const std::vector<PassoFolha> p = {
        {1, "Horas de plantões (CalculaPlantoes)", {}},
        {2, "Importação das férias do mês (ImportaFeriasMes)", {}},
    };
    return p;
}

const std::vector<PassoFolha>& PassosItensGerados()
{
    static const std::vector<PassoFolha> p = {
        {1, "Funcionário afastado: base FGTS 031, base INSS 013, FGTS 032", {}},
        {2, "Salário contratual 058", {}},
        {3, "Vale-transporte 076", {}},
        {4, "Insalubridade 001, 002, INSALUBRE, 037, 094, 093", {}},
        {5, "Reflexos de descanso 004, 005, 006, 005, 008", {}},
        {6, "Reflexo de comissões 079 ou 080", {}},
        {7, "Associação 069, dissídio 072, COD_DISSID, HISTO1 a HISTO5", {}},
        {8, "Periculosidade 042, 063, 064, 065, 095, 096", {}},
        {9, "Terço de férias 009, 010, 041, 074", {}},
        {10, "Desconto do adiantamento 053", {}},
        {11, "INSS das férias 049", {}},
        {12, "INSS 012, base 013, teto 030; INSS do 13º 014, 015, 062", {}},
        {13, "Salário-família 011", {}},
        {14, "Imposto de renda (CalculaIrrf)", {}},
        {15, "Item SAL_FAM do funcionário", {}},
        {16, "FGTS das férias 075", {}},
        {17, "Base FGTS 031, FGTS 067, depósito 032, multa 050", {}},
        {18, "Saldo negativo 022, arredondamento 070, 024", {}},
        {19, "Saldo negativo transportado 023", {}},
        {20, "Arredondamento do líquido 025", {}},
        {21, "Totais 026, 027 e líquido 028 ou 055", {}},
    };
    return p;
}
