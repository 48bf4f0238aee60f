#include "registro.h"

#include "forelenvelope.h"
#include "shell/comandos.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
    RegistraForm(QStringLiteral("TfoRelEnvelope"), [] { return new TfoRelEnvelope(); });
}
