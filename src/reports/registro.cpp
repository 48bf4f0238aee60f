#include "registro.h"

#include "folistagens.h"
#include "forelenvelope.h"
#include "listagensfuncionarios.h"
#include "shell/comandos.h"
#include "foemifolhadepagamento.h"

void RegistraFormsRelatorios()
{
    // One line per form class of the reports.
    RegistraForm(QStringLiteral("TfoRelEnvelope"), [] { return new TfoRelEnvelope(); });
    RegistraListagensCadastro();
    RegistraListagensFuncionarios();
    RegistraFolhaPagamento();
}
