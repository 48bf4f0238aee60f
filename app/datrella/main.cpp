/*
 * Shows a single TForm1 window and exits with the event loop's return value.
 */
#include "converter/form1.h"

#include "platform/desktopapp.h"
#include "platform/messages.h"

int main(int argc, char** argv)
{
    plat::Application app(argc, argv);
    plat::setApplicationTitle(QStringLiteral("Datrella"));
    TForm1 form;
    form.show();
    return app.exec();
}
