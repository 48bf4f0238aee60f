#pragma once
// The main window of the program: menu bar with every command of the registry, the top
// panel with the help, logoff and exit buttons, the status bar the login fills and the
// bottom panel with the maker's contact lines.
#include "comandos.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

class TfoMenuFolha : public QMainWindow {
    Q_OBJECT
public:
    explicit TfoMenuFolha(QWidget* parent = nullptr);
    ~TfoMenuFolha() override;

    // Shows the login form modally and returns when it closed: true when a login was
    // confirmed in it. Filled by the login work. Unset: no login runs and the menu stays open.
    std::function<bool()> executarLogin;
    // Ends the program; tests replace it.
    std::function<void()> encerrarAplicacao;

    // The menu item of a command, by handler ("Bancos1Click") or component name ("Bancos1").
    QAction* acao(const QString& nome) const;
    // Runs a command as its menu item does.
    void executa(const QString& handler);

    // The status bar's panels: 0 the user line, 1 the version.
    QString painelStatus(int i) const;
    void setPainelStatus(int i, const QString& texto);
    // The login's user and version lines, from the login state.
    void AtualizaStatusLogin();

    void FormShow();
    void Btn_LogoffClick();
    void Btn_SairClick();
    void SairdoSistema1Click();
    void BtnHelpClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void criaMenus();
    void criaPaineis();
    void atualizaDisponiveis(const QString& classe);
    bool fechaOutrasJanelas();

    QStatusBar* m_status = nullptr;
    QLabel* m_paineis[2] = {nullptr, nullptr};
    std::vector<std::pair<const ComandoMenu*, QAction*>> m_acoes;
    bool m_mostrado = false;
    bool m_jaLogou = false;   // a login was confirmed in this run
};

// The main form, while it exists.
extern TfoMenuFolha* foMenuFolha;

// The caption the main form takes at each login.
QString CaptionMenuFolha();
// The question when a login after a logoff is left unconfirmed (Esc, the close box).
QString MsgSairSemLogin();
// Ends the program: every event loop returns, the one of main() included (also when
// called before it runs).
void EncerraAplicacao();
