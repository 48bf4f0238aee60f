#include "registro.h"

#include "fogerargrrf.h"
#include "shell/comandos.h"

void RegistraFormsArquivosLegais()
{
    // One line per form class of the statutory files.
    RegistraForm(QStringLiteral("TfoGerarGRRF"), [] { return new TfoGerarGRRF(); });
}
