/*
 * Builds the three-digit role codes of the averages by adding an item's position to its block's
 * first code; an index outside the block throws instead of naming a neighbouring role.
 */
#include "papeis.h"

#include <stdexcept>

namespace schema::papel {

namespace {
QString codigo(int base, int i, int n)
{
    if (i < 0 || i >= n) throw std::out_of_range("Indice de media fora da faixa");
    return QStringLiteral("%1").arg(base + i, 3, 10, QLatin1Char('0'));
}
} // namespace

QString mediaFeriasHoras(int i) { return codigo(551, i, 5); }
QString mediaFeriasComissao(int i) { return codigo(201, i, 2); }
QString mediaFeriasValor(int i) { return codigo(751, i, 2); }
QString media13Horas(int i) { return codigo(561, i, 5); }
QString media13Comissao(int i) { return codigo(203, i, 2); }
QString media13Valor(int i) { return codigo(781, i, 2); }

QString mediaRescisaoHoras(int secao, int i)
{
    if (secao < 0 || secao > 4) throw std::out_of_range("Secao de media fora da faixa");
    // Sections lie ten codes apart: section 3, item 2 gives 501 + 30 + 2 = "533".
    return codigo(501 + 10 * secao, i, 5);
}

QString mediaRescisaoValor(int secao, int i)
{
    if (secao < 0 || secao > 4) throw std::out_of_range("Secao de media fora da faixa");
    // Here two apart: section 4, item 1 gives "770".
    return codigo(761 + 2 * secao, i, 2);
}

} // namespace schema::papel
