/*
 * Registers the envelope form alone, under its class name.
 */
#include "registro_envelope.h"

#include "forelenvelope.h"
#include "shell/comandos.h"

void RegistraFormEnvelope()
{
    RegistraForm(QStringLiteral("TfoRelEnvelope"), [] { return new TfoRelEnvelope(); });
}
