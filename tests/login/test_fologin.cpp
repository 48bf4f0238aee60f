#include "loginfixture.h"
#include "support/tela.h"

#include "platform/winpath.h"
#include "shell/comandos.h"
#include "shell/fologin.h"
#include "shell/fomenufolha.h"
#include "shell/arquivosini.h"
#include "shell/estacao.h"
#include "shell/inicializacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

template <class T>
T* peca(QWidget* w, const char* nome)
{
    T* p = w->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(p, nullptr) << nome;
    return p;
}

// Picks an entry as the user does with the mouse.
void escolhe(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

void digitaSenha(QWidget* f, const QString& senha)
{
    auto* e = peca<QLineEdit>(f, "ESenha");
    QTest::keyClicks(e, senha);
    QTest::keyClick(e, Qt::Key_Return);
}

// Lets events run until the condition holds (a failure is gtest's, unlike QTRY_VERIFY's).
bool esperaAte(const std::function<bool()>& condicao, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

QString artefato(const char* nome) { return QString::fromLatin1(PAYMORA_BIN_DIR) + QLatin1Char('/') + nome; }

class FormLoginTest : public LoginTest {
protected:
    void TearDown() override
    {
        // The login form's own "Sair do Sistema" ends the program: from then on Qt ends every
        // event loop at once (a modal login included) until the application's loop has run.
        // Its queued request is spent, then that loop runs once, so the next test starts clean.
        QCoreApplication::processEvents();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        delete menu;
        RegistroForms::instancia().limpa();
        DefineVerificaPermissao(nullptr);
        LoginTest::TearDown();
    }
    // Starts the menu as the program does and runs acao once the login form is up.
    void iniciaPrograma(std::function<void(TfoLogin*)> acao)
    {
        InicializaSistema({QStringLiteral("PDF")});
        menu = new TfoMenuFolha;
        menu->encerrarAplicacao = [this] { ++encerrou; };
        LigaLoginAoMenu(*menu);
        auto* espera = new QTimer(menu);
        espera->setInterval(10);
        QObject::connect(espera, &QTimer::timeout, [espera, acao] {
            if (!foLogin || !foLogin->isVisible()) return;
            espera->stop();
            acao(foLogin);
        });
        espera->start();
        menu->show();
    }
    TfoMenuFolha* menu = nullptr;
    int encerrou = 0;
};

} // namespace

TEST_F(FormLoginTest, ProgramStartsOnTheDemoInstallationAndLogsInThroughTheForm)
{
    RegistraForm("TfoCadCargos", [] { return new QWidget; });
    RegistraForm("TfoCadSindicatos", [] { return new QWidget; });
    bool confirmou = false;
    iniciaPrograma([&](TfoLogin* f) {
        EXPECT_EQ(f->windowTitle(), "Tovian - Login:");
        EXPECT_EQ(peca<QLabel>(f, "LVersaoSistema")->text(), QStringLiteral("Versão : 1.0"));
        auto* esconde = peca<QWidget>(f, "PEscondeEmpresa");
        auto* confirma = peca<QPushButton>(f, "BotaoConfirma");
        EXPECT_TRUE(esconde->isVisible());
        escolhe(peca<QComboBox>(f, "CbxUsuario"), "ANA");
        digitaSenha(f, kSenhaAna);
        EXPECT_FALSE(esconde->isVisible());
        auto* base = peca<QComboBox>(f, "CbxBase");
        EXPECT_EQ(base->count(), 1);
        escolhe(base, QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"));
        EXPECT_EQ(peca<QLabel>(f, "Lbase")->text(), "E:\\FOLHA\\EMPRESA1");
        EXPECT_TRUE(peca<QGroupBox>(f, "Lfilial")->isVisible());
        // The list shows the first branch as chosen, and that one may be confirmed as it is.
        EXPECT_EQ(peca<QComboBox>(f, "CbxFilial")->currentIndex(), 0);
        EXPECT_TRUE(confirma->isEnabled());
        QDir().mkpath(artefato("screenshots"));
        SalvaTela(artefato("screenshots/login_filiais.png"));
        escolhe(peca<QComboBox>(f, "CbxFilial"), QStringLiteral("DEMONSTRAÇÃO - FILIAL CAMPINAS"));
        EXPECT_TRUE(confirma->isEnabled());
        EXPECT_TRUE(f->grab().save(artefato("login.png")));
        confirma->click();
        confirmou = true;
    });
    ASSERT_TRUE(esperaAte([&] { return confirmou && !foLogin; }));
    EXPECT_EQ(encerrou, 0);
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
    // The caption names the branch logged into, not a bare colon.
    EXPECT_EQ(menu->windowTitle(), QString::fromUtf8("TOVIAN INFORMÁTICA - Folha de Pagamento: ") + G().CodigoEmpresaAtual +
                                       QString::fromUtf8(" - DEMONSTRAÇÃO - FILIAL CAMPINAS"));
    EXPECT_EQ(menu->painelStatus(0), QStringLiteral("Usuário Tovian: ANA |TS: ") + ObtemUsuarioWindows()
                                         + QStringLiteral(" |Ip: ") + ObtemIp());
    EXPECT_EQ(menu->painelStatus(1), QStringLiteral("Versão : 1.0"));
    EXPECT_EQ(G().CodFilial, 2);
    EXPECT_TRUE(menu->grab().save(artefato("menu-apos-login.png")));

    // The menu's commands now ask the permission service for ANA in branch 2, where
    // she belongs to no group: both are refused and create no form.
    for (const char* h : {"Cargos1Click", "Sindicatos1Click"}) {
        msgs.shown.clear();
        menu->executa(QString::fromLatin1(h));
        EXPECT_EQ(msgs.shown.size(), 1u) << h;
    }
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadCargos"), nullptr);
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadSindicatos"), nullptr);
}

TEST_F(FormLoginTest, RightsOfTheBranchLoggedInOpenTheCommand)
{
    RegistraForm("TfoCadCargos", [] { return new QWidget; });
    RegistraForm("TfoCadSindicatos", [] { return new QWidget; });
    bool confirmou = false;
    iniciaPrograma([&](TfoLogin* f) {
        escolhe(peca<QComboBox>(f, "CbxUsuario"), "ANA");
        digitaSenha(f, kSenhaAna);
        // Any key in the password hides the companies again until Enter is pressed there.
        auto* senha = peca<QLineEdit>(f, "ESenha");
        QTest::keyClick(senha, Qt::Key_End);
        EXPECT_TRUE(peca<QWidget>(f, "PEscondeEmpresa")->isVisible());
        QTest::keyClick(senha, Qt::Key_Return);
        EXPECT_FALSE(peca<QWidget>(f, "PEscondeEmpresa")->isVisible());
        escolhe(peca<QComboBox>(f, "CbxBase"), QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"));
        QTest::keyClick(peca<QComboBox>(f, "CbxBase"), Qt::Key_Return);   // the first branch
        peca<QPushButton>(f, "BotaoConfirma")->click();
        confirmou = true;
    });
    ASSERT_TRUE(esperaAte([&] { return confirmou && !foLogin; }));
    ASSERT_EQ(G().CodFilial, 1);
    menu->executa("Cargos1Click");
    EXPECT_NE(RegistroForms::instancia().formAtual("TfoCadCargos"), nullptr);
    menu->executa("Sindicatos1Click");
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadSindicatos"), nullptr);
    EXPECT_EQ(msgs.shown.size(), 1u);
}

TEST_F(FormLoginTest, LeavingTheFirstLoginEndsTheProgram)
{
    for (const char* como : {"close box", "BotaoCancelar"}) {
        const int antes = encerrou;
        bool saiu = false;
        delete menu;
        iniciaPrograma([&](TfoLogin* f) {
            if (QByteArray(como) == "close box") f->close();
            else peca<QPushButton>(f, "BotaoCancelar")->click();
            saiu = true;
        });
        ASSERT_TRUE(esperaAte([&] { return saiu && !foLogin; }));
        EXPECT_GT(encerrou, antes) << como;
        EXPECT_FALSE(G().LoginEfetuado);
    }
}

TEST_F(FormLoginTest, ComponentsCarryTheSystemsTexts)
{
    TfoLogin f;
    EXPECT_EQ(peca<QLabel>(&f, "Lapp")->text(), "Folha de Pagamento");
    EXPECT_EQ(peca<QPushButton>(&f, "BotaoConfirma")->text(), "     Acessar Sistema");
    auto* sair = peca<QPushButton>(&f, "BotaoCancelar");
    EXPECT_EQ(sair->text(), "Sair do Sistema");
    EXPECT_EQ(sair->toolTip(), "Clique para sair do sistema");
    EXPECT_EQ(peca<QToolButton>(&f, "Image2")->toolTip(), "Atualizar Sistema");
    EXPECT_EQ(peca<QToolButton>(&f, "Image4")->toolTip(), "Acessar a Central de Ajuda da Tovian");
    auto* senha = peca<QLineEdit>(&f, "ESenha");
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha), '@');
    EXPECT_EQ(peca<QComboBox>(&f, "CbxBase")->maxVisibleItems(), 12);

    GravaIni("000002", "UsuarioUltLogin", "Usuario", plat::programDir(), "LoginFolha.ini");
    auto* limpar = f.PopupMenu1->findChild<QAction*>("LimparUsuariodoUltimoLogin1");
    ASSERT_NE(limpar, nullptr);
    EXPECT_EQ(limpar->text(), "Limpar Usuario do Ultimo Login");
    limpar->trigger();
    EXPECT_EQ(LeIni(ArquivoUltimoLogin(), "UsuarioUltLogin", "Usuario"), "");
}

// After "Fazer Logoff" the session of the person who logged off must not stay open to the next
// one at the desk: a login left without confirmation ends the program, as at the first login.
TEST_F(FormLoginTest, LeavingTheLoginAfterALogoffEndsTheProgram)
{
    bool confirmou = false;
    iniciaPrograma([&](TfoLogin* f) {
        escolhe(peca<QComboBox>(f, "CbxUsuario"), "ANA");
        digitaSenha(f, kSenhaAna);
        auto* base = peca<QComboBox>(f, "CbxBase");
        escolhe(base, QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"));
        QTest::keyClick(base, Qt::Key_Return);   // the first branch
        auto* confirma = peca<QPushButton>(f, "BotaoConfirma");
        QApplication::setActiveWindow(f);
        confirma->setFocus();
        QTest::keyClick(confirma, Qt::Key_Return);   // Enter presses "Acessar Sistema"
        confirmou = true;
        if (foLogin && foLogin->isVisible()) {
            ADD_FAILURE() << "Enter did not press the button";
            foLogin->reject();
        }
    });
    ASSERT_TRUE(esperaAte([&] { return confirmou && !foLogin; }));
    ASSERT_TRUE(G().LoginEfetuado);
    ASSERT_EQ(encerrou, 0);
    ASSERT_TRUE(menu->painelStatus(0).contains(QStringLiteral("ANA")));

    for (const char* como : {"Esc", "close box"}) {
        const int antes = encerrou;
        QString statusDurante;
        auto* espera = new QTimer(menu);
        espera->setInterval(10);
        QObject::connect(espera, &QTimer::timeout, [&, espera] {
            if (!foLogin || !foLogin->isVisible()) return;
            espera->stop();
            statusDurante = menu->painelStatus(0);
            if (QByteArray(como) == "Esc") QTest::keyClick(foLogin, Qt::Key_Escape);
            else foLogin->close();
        });
        espera->start();
        menu->Btn_LogoffClick();
        EXPECT_EQ(encerrou, antes + 1) << como;
        EXPECT_EQ(statusDurante, QString::fromUtf8("Usuário :")) << como;
        EXPECT_FALSE(menu->painelStatus(0).contains(QStringLiteral("ANA"))) << como;
    }
}

// A company whose folder has no payroll tables: the box says so, the branch list of the
// company picked before goes, and the folder stays as it was.
TEST_F(FormLoginTest, ACompanyFolderWithoutTablesHidesTheBranchListAndStaysEmpty)
{
    plat::forceDirectories("E:\\FOLHA\\VAZIA");
    grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 7}, {"Nome", "EMPRESA VAZIA"}, {"Diretorio", "FOLHA\\VAZIA"}});
    bool feito = false;
    iniciaPrograma([&](TfoLogin* f) {
        escolhe(peca<QComboBox>(f, "CbxUsuario"), "ADMINISTRADOR");
        digitaSenha(f, kSenhaSup);
        auto* base = peca<QComboBox>(f, "CbxBase");
        escolhe(base, QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"));
        EXPECT_TRUE(peca<QGroupBox>(f, "Lfilial")->isVisible());
        msgs.shown.clear();
        escolhe(base, QStringLiteral("EMPRESA VAZIA"));
        EXPECT_EQ(msgs.texts(), QStringList{"Tabela não encontrada: Filial"});
        EXPECT_FALSE(peca<QGroupBox>(f, "Lfilial")->isVisible());
        EXPECT_FALSE(peca<QPushButton>(f, "BotaoConfirma")->isEnabled());
        EXPECT_TRUE(f->grab().save(artefato("login-pasta-sem-tabelas.png")));
        feito = true;
        f->close();
    });
    ASSERT_TRUE(esperaAte([&] { return feito && !foLogin; }));
    EXPECT_TRUE(QDir(plat::hostPath("E:\\FOLHA\\VAZIA")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
