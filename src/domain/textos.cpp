/*
 * Extracts the ASCII digits of a text and fills texts to a fixed width, so "12" filled on the left
 * to 4 with "0" gives "0012".
 */
#include "domain/textos.h"

QString SoNumeros(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r.append(c);
    return r;
}

QString CompletaEsquerda(const QString& texto, int tamanho, QChar caracter)
{
    QString r = texto;
    // A longer text comes back whole, never cut.
    if (r.size() < tamanho) r.prepend(QString(tamanho - r.size(), caracter));
    return r;
}

QString CompletaDireita(const QString& texto, int tamanho, QChar caracter)
{
    QString r = texto;
    if (r.size() < tamanho) r.append(QString(tamanho - r.size(), caracter));
    return r;
}
