/*
 * Hands the command-line arguments to the verifier, prints its text and exits with its code.
 */
#include "converter/verificacao.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString saida;
    const int codigo = conv::programaVerificador(app.arguments().mid(1), saida);
    std::fputs(saida.toUtf8().constData(), stdout);
    return codigo;
}
