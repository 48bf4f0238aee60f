#include "platform/messages.h"
#include "shell/fomenufolha.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::setApplicationTitle(QStringLiteral("Tovian - Folha de Pagamento"));
    TfoMenuFolha menu;
    menu.show();
    return app.exec();
}
