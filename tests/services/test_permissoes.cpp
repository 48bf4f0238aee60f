/*
 * Checks how TemPermissao decides whether a user holds a named right, and which message boxes it
 * shows on the way. The fixture fills a login folder with groups, memberships, rights and
 * descriptions, and the tests then ask about branch, user and level combinations. Rights read once
 * stay in a cache shared by the process, so a test that changes user or branch has to discard it
 * first. ScriptedMessages catches the boxes, which lets their number, kind and text be compared.
 */
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/permissoes.h"
#include "shell/globais.h"
#include "support/testprefix.h"

using namespace plat;

namespace {
const QString kLogin = "c:\\login\\";

// Appends one row through a Table of its own, setting fields by name; a field left out of v is not
// touched between append and post.
void linha(const QString& tabela, const FieldValues& v)
{
    Table t(kLogin, tabela + ".db");
    t.open();
    t.append();
    for (const auto& [c, x] : v) t.fieldByName(c).setValue(x);
    t.post();
}

// User 000002 belongs to active group 1 and inactive group 2, and O'BRI to group 1 alone, all of
// it in branch 1. A right found only in group 2, or asked for in branch 2, must therefore be
// refused.
class PermissaoTest : public PrefixTest {
protected:
    void SetUp() override
    {
        // The cache outlives a test, so it is dropped here and again in TearDown; otherwise
        // answers from one set of rows would leak into the next test.
        DescartaCachePermissoes();
        forceDirectories(kLogin);
        // The tables must exist before linha can open them.
        schema::criaTabelas(kLogin, schema::tabelasLogin());
        linha("GruposUsuarios", {{"CodigoGrupo", 1}, {"DescGrupo", "ATIVO"}, {"Ativo", "S"}});
        linha("GruposUsuarios", {{"CodigoGrupo", 2}, {"DescGrupo", "INATIVO"}, {"Ativo", "N"}});
        linha("GruposPorUsuario", {{"CodFilGrupo", 1}, {"CodGrupo", 1}, {"CodUsuario", "000002"}});
        linha("GruposPorUsuario", {{"CodFilGrupo", 1}, {"CodGrupo", 2}, {"CodUsuario", "000002"}});
        linha("GruposPorUsuario", {{"CodFilGrupo", 1}, {"CodGrupo", 1}, {"CodUsuario", "O'BRI"}});
        linha("PermissoesPorGrupo", {{"CodGrupoUsuario", 1}, {"Permissao", 1}, {"NomePermissao", "Fol-AcessoCadBco"}});
        // A Bloqueia(o) name turns the meaning round: holding it returns true and shows a warning,
        // and not holding it returns false in silence.
        linha("PermissoesPorGrupo", {{"CodGrupoUsuario", 1}, {"Permissao", 2}, {"NomePermissao", "Bloqueia(o)Cargos"}});
        linha("PermissoesPorGrupo", {{"CodGrupoUsuario", 2}, {"Permissao", 3}, {"NomePermissao", "Fol-AcessoCadCargos"}});
        // Fol-AcessoCadCargos gets no description on purpose: MessagesWordForWord needs one right
        // that the catalogue does not describe.
        linha("permissoes", {{"NomePermissao", "Fol-AcessoCadBco"}, {"DescPermissao", "Cadastro de Bancos"}});
        linha("permissoes", {{"NomePermissao", "Bloqueia(o)Cargos"}, {"DescPermissao", "Bloqueio de cargos"}});
    }
    void TearDown() override { DescartaCachePermissoes(); }
};
} // namespace

TEST_F(PermissaoTest, RightsOfActiveGroupsInTheBranch)
{
    // tem is the expected return value and msgs the number of boxes expected with it.
    struct Caso { const char* filial; const char* usuario; const char* nivel; const char* nome; bool tem; int msgs; };
    const Caso casos[] = {
        {"1", "000001", "SUP", "Fol-AcessoCadTabelas", true, 0},       // SUP without rows
        {"1", "000002", "OPE", "Fol-AcessoCadBco", true, 0},
        {"1", "000002", "OPE", "Fol-AcessoCadCargos", false, 1},       // only an inactive group holds it
        {"2", "000002", "OPE", "Fol-AcessoCadBco", false, 1},          // right of branch 1 only
        {"1", "000002", "OPE", "fol-acessocadbco", false, 1},          // letter case differs
        {"1", "000002", "OPE", "Bloqueia(o)Cargos", true, 1},          // a block held
        {"1", "000003", "OPE", "Bloqueia(o)Cargos", false, 0},         // a block not held: silent
        {"1", "O'BRI", "OPE", "Fol-AcessoCadBco", true, 0},            // a quote in the user code
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.nome + " filial " + c.filial);
        // The cases change user and branch over the same folder, so without this a case would be
        // answered from the rights cached by the one before.
        DescartaCachePermissoes();
        ScriptedMessages msgs;
        EXPECT_EQ(TemPermissao(kLogin, c.filial, c.usuario, c.nome, c.nivel, true), c.tem);
        EXPECT_EQ(int(msgs.shown.size()), c.msgs);
        for (const auto& m : msgs.shown) EXPECT_EQ(m.kind, MsgKind::Warning);
    }
}

// The logged-in user is named; a permission the catalogue does not describe has no empty
// "Nome Permissão" line.
TEST_F(PermissaoTest, MessagesWordForWord)
{
    ScriptedMessages msgs;
    // This fixture adds no Usuarios row, so the name ANA in the text has to come from G().
    G().CodUsuario = "000002";
    G().NomeUsuario = "ANA";
    EXPECT_FALSE(TemPermissao(kLogin, "1", "000002", "Fol-AcessoCadCargos", "OPE", true));
    EXPECT_TRUE(TemPermissao(kLogin, "1", "000002", "Bloqueia(o)Cargos", "OPE", true));
    // With false as the last argument the refusal stays and the box goes, which is why three calls
    // leave two messages.
    EXPECT_FALSE(TemPermissao(kLogin, "1", "000002", "Fol-AcessoCadCargos", "OPE", false));
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[0].text,
              QString::fromUtf8("O usuário 000002 - ANA não possui permissão de acesso para esta função! \r\n\r\n"
                                "Nome Interno   : Fol-AcessoCadCargos\r\n\r\n"
                                "Entre em contato com o administrador de sistema para que atribua esta permissão "
                                "ao seu grupo de usuários!"));
    EXPECT_EQ(msgs.shown[1].text,
              QString::fromUtf8("O usuário 000002 - ANA possui BLOQUEIO de acesso para esta função! \r\n\r\n"
                                "Nome Bloqueio : Bloqueio de cargos\r\nNome Interno   : Bloqueia(o)Cargos\r\n\r\n"
                                "Entre em contato com o administrador de sistema!"));
    // G() is state shared by the whole process, so the user is cleared for whatever runs next.
    G().CodUsuario.clear();
    G().NomeUsuario.clear();
}

TEST_F(PermissaoTest, CachesServeUntilDiscardedAndErrorsRefuse)
{
    ScriptedMessages msgs;
    EXPECT_TRUE(TemPermissao(kLogin, "1", "000002", "Fol-AcessoCadBco", "OPE", true));
    // Another user without discarding: the first user's rights are still in the cache.
    EXPECT_TRUE(TemPermissao(kLogin, "1", "000009", "Fol-AcessoCadBco", "OPE", true));
    DescartaCachePermissoes();
    // User 000009 is in no group; the true just before came from the cache alone.
    EXPECT_FALSE(TemPermissao(kLogin, "1", "000009", "Fol-AcessoCadBco", "OPE", true));
    msgs.shown.clear();

    DescartaCachePermissoes();
    // A failed read refuses even level SUP, which otherwise passes without any rows. Its box is
    // Plain, unlike the warnings for a missing right or a block.
    EXPECT_FALSE(TemPermissao("c:\\naoexiste\\", "1", "000002", "Fol-AcessoCadBco", "SUP", true));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Plain);
    EXPECT_TRUE(msgs.shown[0].text.startsWith(QString::fromUtf8("Erro na leitura de permissão : Fol-AcessoCadBco ERRO : ")));
}
