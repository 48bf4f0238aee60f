/*
 * Ties each calculation form's class name to a function that builds a new instance, so registering
 * constructs no form: one comes into being only when its function is called, and each call gives a
 * separate object.
 */
#include "registro.h"

#include "focalcadiantamento.h"
#include "focalcrescihorasextras.h"
#include "focalcmedias.h"
#include "focalculosfolha.h"
#include "fodescalcularfolha.h"
#include "shell/comandos.h"

void RegistraFormsCalculo()
{
    RegistraForm(QStringLiteral("TfoCalculosFolha"), [] { return new TfoCalculosFolha(); });
    RegistraForm(QStringLiteral("TfoCalcAdiantamento"), [] { return new TfoCalcAdiantamento(); });
    RegistraForm(QStringLiteral("TfoCalcResciHorasExtras"), [] { return new TfoCalcResciHorasExtras(); });
    RegistraForm(QStringLiteral("TfoDescalcularFolha"), [] { return new TfoDescalcularFolha(); });
    RegistraForm(QStringLiteral("TfoCalcFeriasMedias"), [] { return new TfoCalcFeriasMedias(); });
    RegistraForm(QStringLiteral("TfoCalc13Medias"), [] { return new TfoCalc13Medias(); });
}
