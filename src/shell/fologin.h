#pragma once
// The login form: a thin view over LoginControle, with the system's components and
// handlers. Created anew for each login and shown modally.
#include "logincontrole.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TfoLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfoLogin(QWidget* parent = nullptr);
    ~TfoLogin() override;

    LoginControle& controle() { return m_ctl; }
    // Ends the program ("Sair do Sistema", the updater); tests replace it.
    std::function<void()> encerrarAplicacao;

    void FormShow();
    void CbxUsuarioClick();
    void ESenhaKeyPress(int tecla);
    void CbxBaseClick();
    void CbxFilialClick();
    void BotaoConfirmaClick();
    void BotaoCancelarClick();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void LimparUsuariodoUltimoLogin1Click();

    QMenu* PopupMenu1 = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void atualiza();

    LoginControle m_ctl;
    QLabel* Lapp = nullptr;
    QLabel* LVersaoSistema = nullptr;
    QComboBox* CbxUsuario = nullptr;
    QLineEdit* ESenha = nullptr;
    QComboBox* CbxBase = nullptr;
    QComboBox* CbxFilial = nullptr;
    QGroupBox* Lfilial = nullptr;
    QLabel* Lbase = nullptr;
    QWidget* escolhaEmpresa = nullptr;
    QWidget* PEscondeEmpresa = nullptr;
    QPushButton* BotaoConfirma = nullptr;
    QPushButton* BotaoCancelar = nullptr;
    QToolButton* Image2 = nullptr;
    QToolButton* Image3 = nullptr;
    QToolButton* Image4 = nullptr;
    bool m_atualizando = false;
};

// The login form while it is shown.
extern QPointer<TfoLogin> foLogin;

class TfoMenuFolha;

// Creates the login form, shows it modally and frees it (the main menu's login); true when
// the login was confirmed.
bool ExecutaLogin();
// The main menu's login and the menu's permission check on the login state.
void LigaLoginAoMenu(TfoMenuFolha& menu);
