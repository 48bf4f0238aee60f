#pragma once
// The application object of the programs and the desktop conventions their users know from
// the platform, set once for every window:
// - Enter on a focused push button presses it, as Space does;
// - Qt's own texts (the standard buttons of message boxes and dialogs) are in Brazilian
//   Portuguese, from Qt's translations; dates and numbers keep the system's own formats;
// - an exception that leaves an event handler is shown in the standard error box instead of
//   ending the program.
// With PAYMORA_ANUNCIA_JANELAS set (a test hook, see tests/README.md: the start test and the
// start-up benchmark, headless), each window's name is written to standard output the first
// time it is shown ("janela foLogin"), and each message box is written there ("mensagem " and
// its text on one line) and answered OK, else No, else Cancel, without being shown.
#include <QApplication>

namespace plat {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs the Enter key rule and Qt's Portuguese texts on the application (done by the
// constructor of Application; for an application object of another class).
void installDesktopConventions(QApplication& app);

// Whether Qt's Portuguese texts were found and loaded.
bool qtTranslationsLoaded();

} // namespace plat
