#include "converter/form1.h"

#include "platform/messages.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::setApplicationTitle(QStringLiteral("Datrella"));
    TForm1 form;
    form.show();
    return app.exec();
}
