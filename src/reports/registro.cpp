/*
 * Gives the main menu a factory for the envelope form, then runs the registration functions of the
 * other report and document groups.
 */
#include "registro.h"

#include "fodocumentos.h"
#include "foemifolhadepagamento.h"
#include "folistagens.h"
#include "forelenvelope.h"
#include "listagensfuncionarios.h"
#include "shell/comandos.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
    RegistraForm(QStringLiteral("TfoRelEnvelope"), [] { return new TfoRelEnvelope(); });
    RegistraListagensCadastro();
    RegistraListagensFuncionarios();
    RegistraFolhaPagamento();
    RegistraDocumentos();
}
