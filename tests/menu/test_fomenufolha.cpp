/*
 * Drives the main menu window through its actions, buttons and status panels. The fixture builds
 * one TfoMenuFolha for each test and replaces the end of the program with a counter. The first
 * show runs executarLogin, so a test that needs a login sets that callback before calling mostra;
 * a logoff closes the other forms and then runs it again. The user data shown in the status bar
 * comes from G(), which the tests fill before AtualizaStatusLogin.
 */
#include "platform/launcher.h"
#include "platform/messages.h"
#include "registrofixture.h"
#include "shell/fomenufolha.h"
#include "shell/globais.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

// The captions of a menu, "-" for a separator.
QStringList itens(const QMenu* m)
{
    QStringList r;
    for (const QAction* a : m->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

// Climbs from the action through its parent menus and puts each title in front, which gives the
// order of ComandoMenu::caminho, such as "Relatórios", "Envelope". It works only while actions and
// submenus have their menu as QObject parent; the climb ends at the first parent that is not a
// QMenu.
QStringList caminhoDe(QAction* a)
{
    QStringList r{a->text()};
    for (auto* m = qobject_cast<QMenu*>(a->parent()); m; m = qobject_cast<QMenu*>(m->parent()))
        r.prepend(m->title());
    return r;
}

// The menu of a test: shown, with its login and end of program recorded.
class MenuTest : public RegistroTest {
protected:
    void SetUp() override
    {
        // The base step has to run first: it deletes every window without a parent, and would
        // delete the new menu too.
        RegistroTest::SetUp();
        menu = new TfoMenuFolha;
        menu->encerrarAplicacao = [this] { ++encerrou; };
    }
    void mostra()
    {
        menu->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // Runs the events the first show left waiting, so the checks that follow see their
        // effects.
        QCoreApplication::processEvents();
    }
    TfoMenuFolha* menu = nullptr;  // freed by the fixture with the other windows
    int encerrou = 0;
};

} // namespace

TEST_F(MenuTest, MenuBarOffersEveryCommandUnderItsCaptionPathDisabledUntilItsFormIsRegistered)
{
    QStringList grupos;
    for (const QAction* a : menu->menuBar()->actions()) grupos << a->text();
    // "Tovian" is not a group of the command table; it comes after the table's five groups.
    EXPECT_EQ(grupos, QString::fromUtf8("Cadastros|Consultas|Folha|Relatórios|Utilitarios|Tovian").split('|'));

    for (const ComandoMenu& c : ComandosMenu()) {
        QAction* a = menu->acao(c.handler);
        ASSERT_NE(a, nullptr) << c.handler.toStdString();
        EXPECT_EQ(a->objectName(), c.nomeItem());
        EXPECT_EQ(caminhoDe(a), c.caminho) << c.handler.toStdString();
        EXPECT_FALSE(a->isEnabled()) << c.handler.toStdString();
    }
    // Registering after the menu exists enables every command of that class, and only those.
    RegistraForm("TfoCadCargos", [] { return new FormTeste; });
    EXPECT_TRUE(menu->acao("Cargos1Click")->isEnabled());
    EXPECT_FALSE(menu->acao("Cargos2Click")->isEnabled());
    // The exit item has no form behind it, so it is enabled from the start. The name here lacks
    // "Click": acao finds an item by its object name as well as by its handler.
    EXPECT_TRUE(menu->acao("SairdoSistema1")->isEnabled());

    // A menu built after the registration starts with the command enabled.
    TfoMenuFolha outro;
    EXPECT_TRUE(outro.acao("Cargos1")->isEnabled());
}

TEST_F(MenuTest, SeparatorsAndSubMenusStandWhereTheSystemPutsThem)
{
    // Menus are found by object name, which lacks the accented letters of the caption:
    // "Relatrios1" is the menu "Relatórios".
    auto grupo = [&](const char* nome) { return menu->findChild<QMenu*>(QString::fromLatin1(nome)); };
    ASSERT_TRUE(grupo("Folha1") && grupo("Relatrios1") && grupo("Utilitarios1") && grupo("Tovian1"));
    EXPECT_EQ(itens(grupo("Folha1")),
              QString::fromUtf8("Calculo Adiantamento|Calculo da Folha|-|Descalcular|-|13º Salário|Férias|-|Rescisão").split('|'));
    EXPECT_EQ(itens(grupo("Relatrios1")),
              QString::fromUtf8("Acordos e Termos|-|Cadastro|-|Afastamento de Funcionários|Comprovante Recebimento de Epi|"
                                "Custo da Folha de Pagamentos|Declaração de Rendimentos PJ|Emissão de Folha de Pagamento|"
                                "Férias|Movimento de Plantões|Registro de Funcionários|-|Envelope").split('|'));
    EXPECT_EQ(itens(grupo("Utilitarios1")), QString::fromUtf8("Geração GRRF|Geração SEFIP|-|Console SQL").split('|'));
    EXPECT_EQ(itens(grupo("Tovian1")), QStringList({"-", "Sair do Sistema"}));
    // These sizes count separators too, because itens adds "-" for each one.
    EXPECT_EQ(itens(grupo("AcordoseTermos1")).size(), 8);
    EXPECT_EQ(itens(grupo("Cadastro1")).size(), 15);
}

TEST_F(MenuTest, PanelsButtonsAndStatusBarStartWithTheirTexts)
{
    EXPECT_EQ(menu->painelStatus(0), QString::fromUtf8("Usuário :"));
    // The installation's version, as the login form shows it (no "versao.ini" here: "1.0").
    EXPECT_EQ(menu->painelStatus(1), QString::fromUtf8("Versão : 1.0"));
    const std::pair<const char*, const char*> dicas[] = {
        {"BtnHelp", "Central de Ajuda - Tovian"}, {"Btn_Logoff", "Fazer Logoff"}, {"Btn_Sair", "Sair do Sistema Tovian"}};
    for (const auto& [nome, dica] : dicas) {
        auto* b = menu->findChild<QToolButton*>(nome);
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(dica));
    }
    EXPECT_EQ(menu->findChild<QLabel*>("Label2")->text(), "Visite nosso site: www.tovian.example");
    EXPECT_EQ(menu->findChild<QLabel*>("Label1")->text(), "        Email: suporte@tovian.example");

    G().VersaoSistema = "1.0";
    G().NomeUsuario = "ANA";
    G().UsuarioWindows = "ana";
    G().IpMaquina = "10.0.0.5";
    // Panel 0 is put together from the user name, the Windows user and the address, so all of them
    // are set before this call.
    menu->AtualizaStatusLogin();
    EXPECT_EQ(menu->painelStatus(0), QString::fromUtf8("Usuário Tovian: ANA |TS: ana |Ip: 10.0.0.5"));
    EXPECT_EQ(menu->painelStatus(1), QString::fromUtf8("Versão : 1.0"));
}

TEST_F(MenuTest, ContactLinesComeFromTheSettingsFile)
{
    writeHostFile(prefix.host("c/arquivos de programas/tovian/ParamFolha.ini"),
                  "[Tovian]\r\nSite=www.folha.test\r\nEmail=contato@folha.test\r\n");
    // The fixture built its menu before the settings file was written, so a second one is built to
    // pick up the new lines.
    TfoMenuFolha outro;
    EXPECT_EQ(outro.findChild<QLabel*>("Label2")->text(), "Visite nosso site: www.folha.test");
    EXPECT_EQ(outro.findChild<QLabel*>("Label1")->text(), "        Email: contato@folha.test");
}

// The first showing runs the login once; coming back from minimised does not.
TEST_F(MenuTest, LoginRunsOnFirstShowOnlyAndItsOutcomeDecidesWhetherTheProgramGoesOn)
{
    int logins = 0;
    menu->executarLogin = [&] { ++logins; G().LoginEfetuado = true; return true; };
    mostra();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(menu->windowTitle(), QString::fromUtf8("TOVIAN INFORMÁTICA - Folha de Pagamento:"));
    // Minimising, restoring, hiding and showing again all bring the window back in some way; the
    // login count must stay at 1 through them.
    menu->showMinimized();
    QCoreApplication::processEvents();
    menu->showNormal();
    QCoreApplication::processEvents();
    menu->hide();
    menu->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(encerrou, 0);

    // A logoff whose login is left unconfirmed asks before it ends the program: "Não" shows the
    // login again (the session of the person who logged off never comes back), "Sim" ends it.
    // The status bar names nobody.
    menu->setPainelStatus(0, QStringLiteral("Usuário Tovian: ANA |TS: ana |Ip: 10.0.0.5"));
    QString statusDurante;
    plat::ScriptedMessages msgs;
    msgs.answer(plat::BtnNo);
    msgs.answer(plat::BtnYes);
    // Reads the panel from inside the login step, which proves that the old user's name is cleared
    // before the login appears and not only after it ends.
    menu->executarLogin = [&] { ++logins; statusDurante = menu->painelStatus(0); return false; };
    menu->findChild<QToolButton*>("Btn_Logoff")->click();
    // One login came from the first show. The logoff adds a second, refused and answered with
    // "Não", and a third, refused and answered with "Sim", which ends the program once.
    EXPECT_EQ(logins, 3);
    EXPECT_EQ(encerrou, 1);
    EXPECT_EQ(msgs.texts(), QStringList(2, MsgSairSemLogin()));
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_EQ(statusDurante, QString::fromUtf8("Usuário :"));
    EXPECT_EQ(menu->painelStatus(0), QString::fromUtf8("Usuário :"));
}

TEST_F(MenuTest, NoConfirmedLoginEndsTheProgram)
{
    // At the start there is no day's work to lose: no question.
    plat::ScriptedMessages msgs;
    menu->executarLogin = [] { return false; };
    mostra();
    EXPECT_EQ(encerrou, 1);
    EXPECT_TRUE(msgs.shown.empty());
    // The title is the sign that the start went on; a refused login must not set it.
    EXPECT_NE(menu->windowTitle(), QString::fromUtf8("TOVIAN INFORMÁTICA - Folha de Pagamento:"));
}

TEST_F(MenuTest, WithoutALoginStepTheMenuStaysOpen)
{
    // executarLogin is left unset here, and the menu has to take that as nothing to ask, not as a
    // refused login.
    mostra();
    EXPECT_EQ(encerrou, 0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->windowTitle(), QString::fromUtf8("TOVIAN INFORMÁTICA - Folha de Pagamento:"));
}

TEST_F(MenuTest, ExitButtonAndMenuItemEndTheProgram)
{
    menu->findChild<QToolButton*>("Btn_Sair")->click();
    // The replaced end of program only counts, so the menu is still there for the second way out
    // and the count reaches 2.
    menu->acao("SairdoSistema1Click")->trigger();
    EXPECT_EQ(encerrou, 2);
}

// Logoff closes the other forms first; one that refuses (record being edited) stops it.
TEST_F(MenuTest, LogoffStopsWhileAFormRefusesToClose)
{
    bool recusa = true;
    // The form keeps the address of recusa, so the test can later let the same window close by
    // changing the variable.
    RegistraForm("TfoCadCargos", [&] { return new FormTeste(&recusa); });
    int logins = 0;
    menu->executarLogin = [&] { ++logins; G().LoginEfetuado = true; return true; };
    mostra();
    menu->executa("Cargos1Click");
    QPointer<QWidget> cargos = RegistroForms::instancia().formAtual("TfoCadCargos");
    ASSERT_TRUE(cargos && cargos->isVisible());

    plat::ScriptedMessages msgs;
    menu->Btn_LogoffClick();
    // Still the login of the first show: a stopped logoff must not ask for a new one.
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
    EXPECT_TRUE(cargos && cargos->isVisible());

    recusa = false;
    menu->Btn_LogoffClick();
    EXPECT_EQ(logins, 2);
    // The closed form may be hidden and waiting for its deletion, or already deleted with the
    // pointer null; both count as closed.
    EXPECT_FALSE(cargos && cargos->isVisible());
}

TEST_F(MenuTest, HelpButtonOpensTheHelpPageMaximised)
{
    plat::RecordingLauncher rec;
    menu->findChild<QToolButton*>("BtnHelp")->click();
    ASSERT_EQ(rec.started.size(), 1u);
    // No settings file exists in this prefix, so the built-in address is expected.
    EXPECT_EQ(rec.started[0].program, "https://www.tovian.example/Help.html");
    EXPECT_TRUE(rec.started[0].isUrl);
    EXPECT_TRUE(rec.started[0].maximised);
}

TEST_F(MenuTest, ScreenshotOfTheMainMenu)
{
    RegistraForm("TfoCadCargos", [] { return new FormTeste; });
    G().VersaoSistema = "1.0";
    G().NomeUsuario = "ADMINISTRADOR";
    G().UsuarioWindows = "ana";
    G().IpMaquina = "10.0.0.5";
    mostra();
    menu->AtualizaStatusLogin();
    const QString arquivo = QString::fromLatin1(PAYMORA_BIN_DIR) + "/menu-principal.png";
    // The pictures are only saved, not compared with a reference; the test fails only if they
    // cannot be written.
    EXPECT_TRUE(menu->grab().save(arquivo));
    QMenu* cadastros = menu->findChild<QMenu*>("Cadastros1");
    // popup returns at once, unlike exec, so the test can go on and grab the open menu.
    cadastros->popup(menu->mapToGlobal(QPoint(10, 30)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cadastros->grab().save(QString::fromLatin1(PAYMORA_BIN_DIR) + "/menu-cadastros.png"));
    cadastros->hide();
}
