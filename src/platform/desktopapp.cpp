/*
 * Runs event delivery inside a catch-all that turns an escaped exception into an error box, and
 * installs filters that see the events of the whole application. The constructor of Application
 * calls installDesktopConventions, which needs a living QApplication because the filters and the
 * translator become its children. The filter that prints window names and the service that answers
 * messages are put in place only when the environment variable is set.
 */
#include "desktopapp.h"

#include "data/db.h"
#include "messages.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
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
        // Shift and the keypad flag are not in this mask, so Shift+Enter and the keypad's Enter
        // press the button too.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        auto* botao = qobject_cast<QPushButton*>(obj);
        if (!botao || !botao->hasFocus() || !botao->isEnabled() || !botao->isVisible()) return false;
        // A held Enter clicks once: its repeats are consumed without a click. Returning true in
        // both cases keeps the key from the button and its dialog.
        if (!k->isAutoRepeat()) botao->click();
        return true;
    }
};

// Names each window on standard output the first time it is shown.
class AnunciaJanelas : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::Show && obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow() &&
            !obj->property(kAnunciada).toBool()) {
            // The mark stays on the window, so hiding it and showing it again prints nothing more.
            obj->setProperty(kAnunciada, true);
            std::fprintf(stdout, "janela %s\n", qPrintable(obj->objectName()));
            std::fflush(stdout);
        }
        return false;
    }
    static constexpr const char* kAnunciada = "_paymora_anunciada";
};

class AnunciaMensagens : public MessageService {
public:
    MsgButton ask(const MessageRequest& req) override
    {
        QString texto = req.text;
        texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fprintf(stdout, "mensagem %s\n", texto.toUtf8().constData());
        std::fflush(stdout);
        // The first of OK, No and Cancel that is offered wins: a request with No and Cancel gets
        // No. One with none of the three gets OK.
        for (MsgButton b : {BtnOk, BtnNo, BtnCancel})
            if (req.buttons & b) return b;
        return BtnOk;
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
    // The callers are the catch handlers of notify, so an exception from the box itself has to end
    // here; the flag is then reset on either path.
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
    // Handlers are tried in order, so std::bad_alloc, itself a std::exception, has to come before
    // the general one.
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
    if (qEnvironmentVariableIsSet("PAYMORA_ANUNCIA_JANELAS")) {
        app.installEventFilter(new AnunciaJanelas(&app));
        // Static, so that the address handed over stays valid after this function returns.
        static AnunciaMensagens anuncia;
        setMessageService(&anuncia);
    }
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
