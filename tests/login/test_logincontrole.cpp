/*
 * Drives LoginControle, the logic behind the login form, by calling its methods in the order a
 * login goes through them: FormCreate, FormShow, UsuarioEscolhido, EnterSenha, EmpresaEscolhida,
 * perhaps FilialEscolhida, and finally Confirma or Abandona. Outcomes are read from the
 * controller's getters, from the message boxes gathered in msgs, and from state that outlives a
 * controller: G(), the "Folha" alias and LoginFolha.ini. Because that state carries over from one
 * controller to the next, the tests prepare tables, alias or ini file before the step that reads
 * them, and clear msgs where only later boxes should count.
 */
#include "loginfixture.h"

#include "platform/ini.h"
#include "platform/winpath.h"
#include "shell/dmfolhageral.h"
#include "shell/arquivosini.h"
#include "shell/estacao.h"
#include "shell/logincontrole.h"

#include <QDir>

using Foco = LoginControle::Foco;

namespace {

// User codes are text keys and their leading zeros count. kSup is ADMINISTRADOR, whose level is
// SUP; kAna is ANA, who sees only the companies listed for her.
const QString kSup = "000001";
const QString kAna = "000002";

// Keeps the order in which the companies are offered, so comparing the result with a list checks
// the order as well as the members.
std::vector<int> codigos(const LoginControle& c)
{
    std::vector<int> r;
    for (const auto& e : c.empresas()) r.push_back(e.codigo);
    return r;
}

class ControleTest : public LoginTest {
protected:
    // The form's creation and showing, then the user and the password.
    LoginControle& entra(const QString& usuario, const QString& senha)
    {
        // The assignment destroys the controller of the previous call, so a reference returned by
        // an earlier entra() must not be used after a new one. What that login left in G(), the
        // alias and the ini file remains.
        ctl = std::make_unique<LoginControle>();
        ctl->FormCreate();
        ctl->FormShow();
        // Picks the user explicitly, because FormShow may already have preselected the one
        // remembered in the ini file.
        ctl->UsuarioEscolhido(usuario);
        ctl->EnterSenha(senha);
        return *ctl;
    }
    // A whole login on a company with one branch (or the first branch).
    bool loga(const QString& usuario, const QString& senha, int empresa)
    {
        entra(usuario, senha).EmpresaEscolhida(empresa);
        // Confirma receives the password again and checks it anew; having passed EnterSenha is not
        // enough. No branch is picked here, so the first row of the company's branches is the one
        // confirmed.
        return ctl->Confirma(senha);
    }
    std::unique_ptr<LoginControle> ctl;
};

} // namespace

TEST_F(ControleTest, CreationReadsTheVersionAndListsEveryUser)
{
    LoginControle c;
    c.FormCreate();
    EXPECT_EQ(c.textoVersao(), "Versão : 1.0");
    // An ASSERT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(c.usuarios().size(), 2u);
    EXPECT_EQ(c.usuarios()[0].nome, "ADMINISTRADOR");
    EXPECT_EQ(c.usuarios()[1].nome, "ANA");

    // Written after the first controller was created: the second one must show the new number, so
    // the version is read at each FormCreate and also stored in G().
    plat::IniFile(plat::installDir() + "versao.ini").writeString("Folha", "Versao", "2.3.1");
    LoginControle d;
    d.FormCreate();
    EXPECT_EQ(d.textoVersao(), "Versão : 2.3.1");
    EXPECT_EQ(G().VersaoSistema, "2.3.1");
}

TEST_F(ControleTest, MissingLoginFolderShowsTheErrorAndNoUsers)
{
    // Has to be set before FormCreate, which is where the users are read. The failure must end as
    // one error box and an empty list, not as an exception leaving FormCreate.
    G().BaseLogin = "c:\\nada\\";
    LoginControle c;
    c.FormCreate();
    EXPECT_TRUE(c.usuarios().empty());
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
}

// Companies offered after the password: SUP sees every company with a folder, the others
// only their listed ones; a company without a folder is never offered.
TEST_F(ControleTest, CompaniesOfferedByLevelAndUserRows)
{
    // Company 3 gets no Diretorio, and the next row still lists it for ANA. It must be missing
    // from both results, leaving 1 and 2 for SUP and only 1 for ANA: a user row does not make up
    // for the absent folder.
    grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 3}, {"Nome", "SEM PASTA"}});
    grava(demo::pastaLogin(), "UsuariosPorEmpresa", {{"Usuario", kAna}, {"Empresa", 3}});
    struct Caso { QString usuario, senha; std::vector<int> esperado; } casos[] = {
        {kSup, kSenhaSup, {1, 2}},
        {kAna, kSenhaAna, {1}},
    };
    for (const Caso& c : casos) {
        LoginControle& l = entra(c.usuario, c.senha);
        EXPECT_EQ(codigos(l), c.esperado) << c.usuario.toStdString();
        EXPECT_TRUE(l.empresaVisivel());
        // No login has been confirmed in this test, so no company is remembered and confirming
        // stays off until one is picked.
        EXPECT_FALSE(l.confirmaHabilitado());
        EXPECT_EQ(l.foco(), Foco::CbxBase);
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ControleTest, PasswordIsComparedExactly)
{
    // Another letter case, a trailing blank, an empty text and a shortened password: the
    // comparison may neither fold case, nor trim, nor accept a prefix. Each attempt must give its
    // own message, the empty one included, hence four below.
    for (const QString& errada : {QString("ADM#2024"), QString("Adm#2024 "), QString(), QString("Adm#202")}) {
        LoginControle& l = entra(kSup, errada);
        EXPECT_FALSE(l.empresaVisivel());
        EXPECT_FALSE(l.confirmaHabilitado());
    }
    ASSERT_EQ(msgs.texts().size(), 4);
    for (const QString& t : msgs.texts()) EXPECT_EQ(t, "Senha digitada não confere...");
    // With no user picked there is no password to match, not even the first user's.
    LoginControle c;
    c.FormCreate();
    // FormShow was left out, so not even a remembered user could have been preselected before this
    // call.
    c.EnterSenha(kSenhaSup);
    EXPECT_FALSE(c.empresaVisivel());
    EXPECT_EQ(msgs.texts().last(), "Senha digitada não confere...");
}

TEST_F(ControleTest, UserWithoutCompanyRowGetsTheMessageWithTheName)
{
    // The password given below is right and the level is not SUP, so the refusal can only come
    // from the lack of a row in UsuariosPorEmpresa. The message must carry the name, not the code.
    grava(demo::pastaLogin(), "Usuarios",
          {{"Codigo", "000003"}, {"Nome", "JOSÉ SEM EMPRESA"}, {"Senha", "x1"}, {"Nivel", "OPE"}, {"Ativo", "S"}});
    LoginControle& l = entra("000003", "x1");
    EXPECT_FALSE(l.empresaVisivel());
    EXPECT_EQ(msgs.texts(), QStringList{"Nenhuma empresa liberada para acesso do usuario JOSÉ SEM EMPRESA"});
}

TEST_F(ControleTest, TypingInThePasswordAfterTheCompaniesHidesThemAgain)
{
    LoginControle& l = entra(kSup, kSenhaSup);
    // Company 2 has a single branch and can be confirmed at once, which gives the hiding below
    // something to switch off.
    l.EmpresaEscolhida(2);
    ASSERT_TRUE(l.confirmaHabilitado());
    l.OcultarEmpresa();   // a key in the password
    EXPECT_FALSE(l.empresaVisivel());
    EXPECT_FALSE(l.confirmaHabilitado());
    EXPECT_FALSE(l.filialVisivel());
    l.EnterSenha(kSenhaSup);
    EXPECT_TRUE(l.empresaVisivel());
}

TEST_F(ControleTest, BranchListOnlyForACompanyWithSeveralBranches)
{
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(2);
    EXPECT_FALSE(l.filialVisivel());
    EXPECT_TRUE(l.confirmaHabilitado());
    // A sole branch is taken without showing the list, so EnterEmpresa goes straight to the
    // confirm button. With several branches, as in company 1 below, it stops at the branch list
    // instead.
    EXPECT_EQ(l.filialAtual(), "001");
    l.EnterEmpresa();
    EXPECT_EQ(l.foco(), Foco::BotaoConfirma);

    l.EmpresaEscolhida(1);
    EXPECT_TRUE(l.filialVisivel());
    ASSERT_EQ(l.filiais().size(), 2u);
    EXPECT_EQ(l.filialAtual(), "001");   // the first row until another is picked
    // The branch the list shows is the chosen one: no second pick is needed to go on.
    EXPECT_TRUE(l.confirmaHabilitado());
    l.EnterEmpresa();
    EXPECT_EQ(l.foco(), Foco::CbxFilial);
    EXPECT_TRUE(l.confirmaHabilitado());
    l.FilialEscolhida("002");
    EXPECT_EQ(l.filialAtual(), "002");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ControleTest, CompanyWithoutBranchesSaysSo)
{
    // An emptied table still opens and yields no rows, which is a different case from a missing
    // table: the message speaks of no branches instead of a table not found.
    plat::Table f(demo::pastaEmpresa(2), "FILIAL.db");
    f.open();
    f.emptyTable();
    f.close();
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(2);
    EXPECT_FALSE(l.confirmaHabilitado());
    EXPECT_EQ(msgs.texts(), QStringList{"Nenhuma filial cadastrada na base selecionada!"});
}

TEST_F(ControleTest, SetaDiretorioKeepsTheDriveOfTheAliasFolder)
{
    plat::forceDirectories("E:\\FOLHA\\B");
    grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 7}, {"Nome", "B"}, {"Diretorio", "FOLHA\\B"}});
    // Diretorio holds no drive, so it comes from where the alias points now: "E:\FOLHA\A" gives
    // "E:", and "FOLHA\B" becomes "E:\FOLHA\B". The folder was created without tables, yet the
    // alias and the globals must still end on it after a pick by hand.
    plat::Aliases::setPath("Folha", "E:\\FOLHA\\A");
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(7);
    EXPECT_EQ(plat::Aliases::path("Folha"), "E:\\FOLHA\\B");
    EXPECT_EQ(G().DiretorioEmpresaAtual, "E:\\FOLHA\\B");
    EXPECT_EQ(G().DiretorioBaseDados, "E:\\FOLHA\\B");
    EXPECT_EQ(l.pastaEmpresa(), "E:\\FOLHA\\B");
    // The users table is read again by key after the connections closed.
    l.EmpresaEscolhida(2);
    EXPECT_EQ(G().DiretorioEmpresaAtual, "E:\\FOLHA\\EMPRESA2");
    EXPECT_TRUE(l.Confirma(kSenhaSup));
}

TEST_F(ControleTest, FailedChecksAreGatheredInOneBoxAndTheStateStaysWhole)
{
    // A first login fills the state the failed ones must not touch.
    ASSERT_TRUE(loga(kAna, kSenhaAna, 1));
    // Kept to prove that a refused confirmation does not replace the data module of the session
    // already open.
    const TDmFolhaGeral* dmAntes = G().DmFolhaGeral;
    // The login above stored company 1 in the ini file. EnterSenha would select it again, and the
    // cases that expect a missing company would not report one.
    LimpaUltimoLogin();   // nothing preselected
    msgs.shown.clear();

    struct Caso { const char* nome; std::function<void(LoginControle&)> prepara; QString senha; QString esperado; };
    // Confirma adds one "\r" and a text for each failed check, in a fixed order: password,
    // company, branch, data module. The first two cases prepare nothing and differ only in the
    // password given to Confirma, so the second yields the same list without its first entry.
    const Caso casos[] = {
        {"wrong password, no company", [](LoginControle&) {}, "errada",
         "\rSenha digitada não confere com usuario selecionado!\rNão selecionou empresa!"
         "\rNão selecionou filial!\rNão selecionou filial no datamodule!"},
        {"company without its branch open", [](LoginControle&) {}, kSenhaSup,
         "\rNão selecionou empresa!\rNão selecionou filial!\rNão selecionou filial no datamodule!"},
        {"branch gone from the data module", [](LoginControle& l) {
             l.EmpresaEscolhida(2);
             // Opened through the alias, which the pick above has just moved to company 2, so the
             // pick must come first. The controller still holds branch "001", so the company and
             // branch checks pass and only the lookup in the data module fails.
             plat::Table f("Folha", "FILIAL.db");
             f.open();
             ASSERT_TRUE(f.findKey({{"CODIGO", "001"}}));
             f.deleteRecord();
         }, kSenhaSup, "\rNão selecionou filial no datamodule!"},
    };
    for (const Caso& c : casos) {
        LoginControle& l = entra(kSup, kSenhaSup);
        c.prepara(l);
        // Cleared after prepara, so the count below covers Confirma alone.
        msgs.shown.clear();
        EXPECT_FALSE(l.Confirma(c.senha)) << c.nome;
        ASSERT_EQ(msgs.shown.size(), 1u) << c.nome;
        EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
        EXPECT_EQ(msgs.shown[0].text, c.esperado) << c.nome;
        // The refused user is SUP, so finding ANA here shows that no part of the new login was
        // written before the checks failed.
        EXPECT_EQ(G().CodUsuario, kAna) << c.nome;
        EXPECT_EQ(G().NomeUsuario, "ANA");
        EXPECT_EQ(G().DmFolhaGeral, dmAntes);
    }
}

TEST_F(ControleTest, InactiveUserAndNonNumericBranchAreRefused)
{
    plat::Table u(demo::pastaLogin(), "Usuarios.db");
    u.open();
    ASSERT_TRUE(u.findKey({{"Codigo", kAna}}));
    u.edit();
    u.fieldByName("Ativo").setAsString("N");
    u.post();
    u.close();
    // This branch can be listed and picked, but Confirma must refuse it: G().CodFilial is a
    // number, as when "002" becomes 2, and "0A1" has no such value.
    grava(demo::pastaEmpresa(1), "FILIAL", {{"CODIGO", "0A1"}, {"NOME", "LETRAS"}});

    LoginControle& l = entra(kAna, kSenhaAna);
    l.EmpresaEscolhida(1);
    EXPECT_FALSE(l.Confirma(kSenhaAna));
    EXPECT_EQ(msgs.texts().last(), "\rUsuário inativo: acesso não liberado!");

    LoginControle& s = entra(kSup, kSenhaSup);
    s.EmpresaEscolhida(1);
    s.FilialEscolhida("0A1");
    EXPECT_FALSE(s.Confirma(kSenhaSup));
    EXPECT_EQ(msgs.texts().last(), "\rCódigo da filial selecionada não é numérico!");
    EXPECT_FALSE(G().LoginEfetuado);
    // Nobody had logged in before, so after both refusals there must still be no data module.
    EXPECT_EQ(G().DmFolhaGeral, nullptr);
}

TEST_F(ControleTest, ConfirmationFillsTheLoginState)
{
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(1);
    l.FilialEscolhida("002");
    ASSERT_TRUE(l.Confirma(kSenhaSup));
    const Globais& g = G();
    EXPECT_TRUE(g.LoginEfetuado);
    EXPECT_EQ(g.NomeUsuario, "ADMINISTRADOR");
    EXPECT_EQ(g.CodUsuario, kSup);
    EXPECT_EQ(g.NivelUsuario, "SUP");
    EXPECT_EQ(g.CodFilial, 2);
    // Despite its name, CodigoEmpresaAtual holds the code of the branch, as text with its zeros.
    // The number of the company picked is in CodigoEmpresaLista.
    EXPECT_EQ(g.CodigoEmpresaAtual, "002");
    EXPECT_EQ(g.CodigoEmpresaLista, 1);
    EXPECT_EQ(g.NomeFilial.toStdString(), "DEMONSTRAÇÃO - FILIAL CAMPINAS");
    EXPECT_EQ(g.NomeSistema, "FOLHA DE PAGAMENTO");
    EXPECT_EQ(g.PrefixoImpressora, QString(QChar(15)));
    EXPECT_EQ(g.TipoImpressao, 'T');
    EXPECT_EQ(g.DestinoImpressao, 'I');
    EXPECT_EQ(g.OrientacaoImpressao, 'R');
    EXPECT_EQ(g.UsuarioWindows, ObtemUsuarioWindows());
    EXPECT_EQ(g.CaptionSessao, MontaCaptionSessao("1.0", "ADMINISTRADOR", g.UsuarioWindows, g.IpMaquina));
    ASSERT_NE(g.DmFolhaGeral, nullptr);
    // The data module's branch table must stand on the branch confirmed, not on the first row. It
    // is opened by the alias name and not by a folder, so the last check pins where that alias
    // leads.
    EXPECT_EQ(g.DmFolhaGeral->TFilial.fieldByName("CODIGO").asString(), "002");
    EXPECT_EQ(g.DmFolhaGeral->TFilial.databaseName(), "Folha");
    EXPECT_EQ(plat::Aliases::path("Folha"), "E:\\FOLHA\\EMPRESA1");
}

TEST_F(ControleTest, CaptionSessaoIsComposedWithoutAddedBlanks)
{
    // The arguments are version, user, Windows user and IP address, placed in the text as given.
    // "ANA" and "ana" differ in case so that swapping the two users would show.
    EXPECT_EQ(MontaCaptionSessao("1.0", "ANA", "ana", "10.0.0.5"),
              "Tovian Informática - Sistema de Folha de Pagamento: Versão: 1.0 Usuário: ANA logado com ana em IP 10.0.0.5");
}

TEST_F(ControleTest, LastLoginIsRememberedAndCleared)
{
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(1);
    l.FilialEscolhida("002");
    ASSERT_TRUE(l.Confirma(kSenhaSup));
    const QString ini = ArquivoUltimoLogin();
    EXPECT_EQ(ini, "C:\\Paymora\\LoginFolha.ini");
    // The company is stored as a plain number, while the branch and the user keep their leading
    // zeros.
    EXPECT_EQ(LeIni(ini, "BaseDadosUltLogin", "Base"), "1");
    EXPECT_EQ(LeIni(ini, "BaseDadosUltLogin", "CodFilial"), "002");
    EXPECT_EQ(LeIni(ini, "UsuarioUltLogin", "Usuario"), kSup);

    // The next login preselects the user, then after the password the company and branch.
    LoginControle p;
    p.FormCreate();
    p.FormShow();
    EXPECT_EQ(p.usuarioAtual(), kSup);
    // With the user already known the focus goes to the password. Company and branch wait until
    // EnterSenha accepts it.
    EXPECT_EQ(p.foco(), Foco::ESenha);
    p.EnterSenha(kSenhaSup);
    EXPECT_EQ(p.empresaAtual(), 1);
    EXPECT_TRUE(p.filialVisivel());
    EXPECT_EQ(p.filialAtual(), "002");
    EXPECT_TRUE(p.confirmaHabilitado());

    LimpaUltimoLogin();
    for (const char* chave : {"Base", "CodFilial"}) EXPECT_EQ(LeIni(ini, "BaseDadosUltLogin", chave), "");
    EXPECT_EQ(LeIni(ini, "UsuarioUltLogin", "Usuario"), "");
    LoginControle n;
    n.FormCreate();
    n.FormShow();
    EXPECT_EQ(n.usuarioAtual(), "");
    EXPECT_EQ(n.foco(), Foco::CbxUsuario);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ControleTest, RememberedCodesThatAreGoneAreForgottenSilently)
{
    // No user has this code, so FormShow must select nobody and start at the user list, without a
    // message.
    GravaIni("000009", "UsuarioUltLogin", "Usuario", plat::programDir(), "LoginFolha.ini");
    LoginControle a;
    a.FormCreate();
    a.FormShow();
    EXPECT_EQ(a.usuarioAtual(), "");
    EXPECT_EQ(a.foco(), Foco::CbxUsuario);

    GravaIni(kAna, "UsuarioUltLogin", "Usuario", plat::programDir(), "LoginFolha.ini");
    GravaIni("2", "BaseDadosUltLogin", "Base", plat::programDir(), "LoginFolha.ini");   // not ANA's
    LoginControle b;
    b.FormCreate();
    b.FormShow();
    b.EnterSenha(kSenhaAna);
    // Company 2 exists but is not among those offered to ANA, so the remembered code is matched
    // against her list and dropped.
    EXPECT_FALSE(b.empresaAtual().has_value());
    EXPECT_FALSE(b.confirmaHabilitado());
    EXPECT_EQ(b.foco(), Foco::CbxBase);
    EXPECT_TRUE(msgs.shown.empty());

    // A remembered company whose branch table cannot be read: forgotten without a message,
    // the choice cleared and the alias back on its folder.
    plat::Database(demo::pastaEmpresa(2)).dropTable("Filial");
    GravaIni(kSup, "UsuarioUltLogin", "Usuario", plat::programDir(), "LoginFolha.ini");
    GravaIni("2", "BaseDadosUltLogin", "Base", plat::programDir(), "LoginFolha.ini");
    // Read before EnterSenha, which tries the remembered company 2 and must put the alias back
    // when its branches cannot be read. A pick by hand that fails shows a box; this automatic one
    // must not.
    const QString aliasAntes = plat::Aliases::path("Folha");
    LoginControle c;
    c.FormCreate();
    c.FormShow();
    c.EnterSenha(kSenhaSup);
    EXPECT_TRUE(c.empresaVisivel());
    EXPECT_FALSE(c.empresaAtual().has_value());
    EXPECT_FALSE(c.confirmaHabilitado());
    EXPECT_FALSE(c.filialVisivel());
    EXPECT_EQ(c.pastaEmpresa(), "");
    EXPECT_EQ(c.foco(), Foco::CbxBase);
    EXPECT_EQ(plat::Aliases::path("Folha"), aliasAntes);
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
    // The code is forgotten for this login: the company picked by hand still works.
    c.EmpresaEscolhida(1);
    EXPECT_TRUE(c.confirmaHabilitado() || c.filialVisivel());
}

TEST_F(ControleTest, AbandonedLoginRestoresTheCompanyOfTheLoginState)
{
    ASSERT_TRUE(loga(kAna, kSenhaAna, 1));
    // The data module belongs to the login state, not to the controller: entra() below destroys
    // the controller that confirmed ANA, and this pointer must remain valid.
    TDmFolhaGeral* dm = G().DmFolhaGeral;
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(2);
    // Picking another company already closes the branch table of the open session, before anything
    // is confirmed. That is why leaving the login needs Abandona, which must restore the folders
    // and reopen the same data module on its old branch.
    EXPECT_FALSE(dm->TFilial.active());
    l.Abandona();
    EXPECT_EQ(plat::Aliases::path("Folha"), "E:\\FOLHA\\EMPRESA1");
    EXPECT_EQ(G().DiretorioEmpresaAtual, "E:\\FOLHA\\EMPRESA1");
    EXPECT_EQ(G().DiretorioBaseDados, "E:\\FOLHA\\EMPRESA1");
    EXPECT_EQ(G().DmFolhaGeral, dm);
    ASSERT_TRUE(dm->TFilial.active());
    EXPECT_EQ(dm->TFilial.fieldByName("CODIGO").asString(), "001");
    EXPECT_EQ(G().CodUsuario, kAna);
}

// The caches of one login serve until the next confirmed login, which loads its own user's.
TEST_F(ControleTest, EachConfirmedLoginReloadsThePermissions)
{
    grava(demo::pastaLogin(), "Usuarios",
          {{"Codigo", "000003"}, {"Nome", "SEM GRUPO"}, {"Senha", "x1"}, {"Nivel", "OPE"}, {"Ativo", "S"}});
    grava(demo::pastaLogin(), "UsuariosPorEmpresa", {{"Usuario", "000003"}, {"Empresa", 2}});
    // Reads G() at each call, so it asks for whoever is logged in at that moment. All three logins
    // below land in branch 1, so the user and level are what changes: if ANA's cached rights
    // survived the second login, user 000003, who has no group, would be let in.
    auto pode = [] {
        const Globais& g = G();
        return TemPermissao(g.BaseLogin, QString::number(g.CodFilial), g.CodUsuario, "Fol-AcessoCadCargos",
                            g.NivelUsuario, false);
    };
    ASSERT_TRUE(loga(kAna, kSenhaAna, 1));
    EXPECT_TRUE(pode());
    ASSERT_TRUE(loga("000003", "x1", 2));
    EXPECT_FALSE(pode());
    ASSERT_TRUE(loga(kSup, kSenhaSup, 2));
    EXPECT_TRUE(pode());
}

// A company whose folder holds no payroll tables is refused with nothing made in its folder,
// and the branch list of the company picked before it goes.
TEST_F(ControleTest, AFolderWithoutTablesIsReadWithoutCreatingAnything)
{
    plat::forceDirectories("E:\\FOLHA\\VAZIA");
    grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 7}, {"Nome", "VAZIA"}, {"Diretorio", "FOLHA\\VAZIA"}});
    LoginControle& l = entra(kSup, kSenhaSup);
    // Company 1 has several branches, so its visible list gives the failed pick something to take
    // away.
    l.EmpresaEscolhida(1);
    ASSERT_TRUE(l.filialVisivel());
    msgs.shown.clear();
    l.EmpresaEscolhida(7);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("Tabela não encontrada")) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(l.filialVisivel());
    EXPECT_FALSE(l.confirmaHabilitado());
    // Hidden entries are listed too, so that a hidden file left behind by the attempt to read
    // would also be noticed.
    EXPECT_TRUE(QDir(plat::hostPath("E:\\FOLHA\\VAZIA")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(plat::Database::existsIn("E:\\FOLHA\\VAZIA"));
}

// A users table that cannot be read at the confirmation (a full disk, a lost server) says so;
// the password was never compared and is not called wrong.
TEST_F(ControleTest, AnUnreadableUsersTableIsNotAWrongPassword)
{
    LoginControle& l = entra(kSup, kSenhaSup);
    l.EmpresaEscolhida(2);
    // Closes every data set first, so the drop does not meet an open Usuarios table and Confirma
    // has to read it anew.
    plat::DataSet::closeAll(QStringLiteral("teste"));
    plat::Database(demo::pastaLogin()).dropTable("Usuarios");
    msgs.shown.clear();
    EXPECT_FALSE(l.Confirma(kSenhaSup));
    // The read error must come as a single box of its own, without the password text that a failed
    // comparison would add.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains("Tabela não encontrada")) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(msgs.shown[0].text.contains("Senha")) << msgs.shown[0].text.toStdString();
}
