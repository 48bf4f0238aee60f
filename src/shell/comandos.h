#pragma once
// The main menu's commands as one table, and the registry through which each subsystem
// tells the menu how to create the form of a command. A command whose form class is not
// registered stays in the menu, disabled.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

enum class ModoExibicao { NaoModal, Modal };

struct ComandoMenu {
    QStringList caminho;      // captions from the menu group down to the item
    QString handler;          // "Bancos1Click"
    QString classe;           // "TfoCadBancos"
    QString permissao;        // empty: opened without a permission check
    ModoExibicao exibicao;
    // A separator stands before the item, or before its sub-menu when the row opens one.
    bool separadorAntes = false;
    // Only a user of level "SUP" may run it (the SQL console reaches every table).
    bool somenteSup = false;

    QString caption() const { return caminho.last(); }
    // The menu item's component name: the handler without "Click" ("Bancos1").
    QString nomeItem() const;
    // The form variable: the class without its leading T ("foCadBancos").
    QString variavel() const;
};

// Every command of the menu bar that opens a form, in menu order.
const std::vector<ComandoMenu>& ComandosMenu();
const ComandoMenu* ComandoPorHandler(const QString& handler);

// Creates a new, parentless instance of a form; the form frees itself when it closes
// (Qt::WA_DeleteOnClose) or is freed with the application.
using FabricaForm = std::function<QWidget*()>;

class RegistroForms : public QObject {
    Q_OBJECT
public:
    static RegistroForms& instancia();

    // Registers the form of a class and enables every command that opens it. Returns
    // false when no menu command uses the class (the factory is kept all the same).
    bool registra(const QString& classe, FabricaForm fabrica);
    bool registrado(const QString& classe) const;
    // A new instance, kept as the class's form variable; nullptr when not registered.
    QWidget* cria(const QString& classe);
    // The form variable: the instance created last, nullptr once it was freed.
    QWidget* formAtual(const QString& classe) const;
    // Forgets every factory and variable (tests).
    void limpa();

signals:
    void formRegistrado(const QString& classe);

private:
    std::map<QString, FabricaForm> m_fabricas;
    std::map<QString, QPointer<QWidget>> m_variaveis;
};

inline bool RegistraForm(const QString& classe, FabricaForm fabrica)
{
    return RegistroForms::instancia().registra(classe, std::move(fabrica));
}

// The menu's permission check, filled by the permission service; it shows its own refusal
// message and returns false to stop the command. Unset: every command may run.
using VerificaPermissao = std::function<bool(const QString& permissao)>;
void DefineVerificaPermissao(VerificaPermissao verifica);

// The main menu's window: each form a command opens becomes one of its windows, kept above it.
void DefineJanelaPrincipal(QWidget* janela);

// Runs one menu command: the level check of a command for "SUP" only, the permission
// check (skipped when the command has no permission name), a new instance of its form, shown as the command says. An error
// while the form is created or shown goes to the standard error box. Returns the form
// while it lives (a modal form is usually gone when this returns).
QPointer<QWidget> ExecutaComando(const ComandoMenu& comando);

// The refusal of a command for "SUP" only to a user of another level.
QString MsgSomenteSup(const QString& caption, const QString& codUsuario, const QString& nomeUsuario,
                      const QString& nivelUsuario);

// Shows a form; modal waits until the form is hidden or freed.
void MostraForm(QWidget* form, ModoExibicao modo);
