#include "calculation/registro.h"
#include "platform/desktopapp.h"
#include "platform/sysinfo.h"
#include "registration/registro.h"
#include "reports/registro.h"
#include "shell/fologin.h"
#include "shell/fomenufolha.h"
#include "shell/fotipoimpr.h"
#include "shell/fscript.h"
#include "shell/inicializacao.h"
#include "statutory/registro.h"

int main(int argc, char** argv)
{
    plat::Application app(argc, argv);
    InicializaSistema(plat::printerNames());
    // The forms of the subsystems are registered here as their work lands: RegistraForm(...).
    RegistraConsoleSql();
    RegistraFormsCadastro();
    RegistraFormsRelatorios();
    RegistraFormsCalculo();
    RegistraFormsEstatutarios();
    TfoMenuFolha menu;
    LigaLoginAoMenu(menu);
    // The print destination dialog lives hidden until the program ends.
    foTipoImpr = new TfoTipoImpr();
    menu.show();
    return app.exec();
}
