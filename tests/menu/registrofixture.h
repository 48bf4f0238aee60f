#pragma once
// Each test starts with an empty form registry, no permission hook and no windows left
// over from the test before.
#include "shell/comandos.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>

class RegistroTest : public PrefixTest {
protected:
    void SetUp() override { limpa(); }
    void TearDown() override { limpa(); }
    static void limpa()
    {
        RegistroForms::instancia().limpa();
        DefineVerificaPermissao(nullptr);
        QList<QPointer<QWidget>> janelas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget()) janelas.append(w);
        for (const QPointer<QWidget>& w : janelas) delete w.data();
    }
};

// A form that frees itself when closed and can refuse to close, as a screen does while
// a record is being inserted or edited.
class FormTeste : public QWidget {
public:
    explicit FormTeste(bool* recusa = nullptr) : m_recusa(recusa) { setAttribute(Qt::WA_DeleteOnClose); }
protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (m_recusa && *m_recusa) e->ignore();
        else QWidget::closeEvent(e);
    }
private:
    bool* m_recusa;
};

// Closes the active modal window from inside its loop and reports which it was (only its
// address: a form that frees itself is gone once the modal call returns).
inline void fechaModalDepois(const void** visto)
{
    QTimer::singleShot(0, [visto] {
        QWidget* w = QApplication::activeModalWidget();
        *visto = w;
        if (w) w->close();
    });
}
