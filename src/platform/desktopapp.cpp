#include "desktopapp.h"

#include "db.h"
#include "messages.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <exception>
#include <new>

namespace plat {

namespace {

bool g_traduzido = false;

// Enter or the keypad's Enter, without Ctrl, Alt or Meta, on a push button that has the focus.
class EnterPressionaBotao : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        auto* botao = qobject_cast<QPushButton*>(obj);
        if (!botao || !botao->hasFocus() || !botao->isEnabled() || !botao->isVisible()) return false;
        if (!k->isAutoRepeat()) botao->click();
        return true;
    }
};

void mostraErroNaoTratado(const QString& texto)
{
    // An error while the box of an earlier one is shown is not stacked on top of it.
    static bool mostrando = false;
    if (mostrando) {
        qWarning("%s", qPrintable(texto));
        return;
    }
    mostrando = true;
    try {
        showError(texto);
    } catch (...) {
        qWarning("%s", qPrintable(texto));
    }
    mostrando = false;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installDesktopConventions(*this);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        mostraErroNaoTratado(QStringLiteral("Memória insuficiente para concluir a operação."));
    } catch (const DbError& e) {
        mostraErroNaoTratado(e.text());
    } catch (const std::exception& e) {
        mostraErroNaoTratado(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mostraErroNaoTratado(QStringLiteral("Erro inesperado."));
    }
    return false;
}

void installDesktopConventions(QApplication& app)
{
    app.installEventFilter(new EnterPressionaBotao(&app));
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
        app.installTranslator(qtbase);
        g_traduzido = true;
    } else {
        delete qtbase;
    }
}

bool qtTranslationsLoaded() { return g_traduzido; }

} // namespace plat
