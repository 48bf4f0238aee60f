/*
 * Picks the closing text of a run from its count; zero or less means nobody was calculated.
 */
#include "fimcalculo.h"

QString MensagemFimCalculo(int calculados)
{
    if (calculados > 0) return QString::fromUtf8("Procedimento concluído!");
    return QString::fromUtf8("Nenhum funcionário foi calculado: confira a faixa de códigos e a situação dos "
                             "funcionários.");
}
