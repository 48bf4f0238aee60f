#include "registro.h"

#include "fogerargrrf.h"
#include "fogerasefip.h"
#include "shell/comandos.h"

void RegistraFormsEstatutarios()
{
    // One line per form class of the statutory files.
    RegistraForm(QStringLiteral("TfoGeraSefip"), [] { return new TfoGeraSefip(); });
    RegistraForm(QStringLiteral("TfoGerarGRRF"), [] { return new TfoGerarGRRF(); });
}
