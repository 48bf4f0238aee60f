/*
 * Removes a character from a text, and finds a part's position counted from 1, with 0 for not
 * found.
 */
#include "rotinas.h"

QString RetiraCaracter(const QString& texto, QChar caracter)
{
    QString r = texto;
    r.remove(caracter);
    return r;
}

int PosicaoTexto(const QString& texto, const QString& parte)
{
    if (parte.size() > texto.size()) return 0;
    // An empty parte matches at once and gives 1.
    for (int i = 0; i + parte.size() <= texto.size(); ++i)
        if (QStringView(texto).mid(i, parte.size()) == parte) return i + 1;
    return 0;
}
