/*
 * Covers the way from the company list to a finished SEFIP file, on the demo installation. The
 * grid is built from the list, the user's rights and the logged-in company; its rows then go into
 * the form the generator runs on. Between the two, TabelasEmpresa opens a company's tables by
 * folder, so the alias used by the rest of the program stays where it is. loga sets the global
 * login state and must run before the grid is asked for.
 */
#include "statutory/empresas.h"
#include "statutory/gerasefip.h"

#include "platform/messages.h"

#include "demo/demo.h"
#include "data/db.h"
#include "platform/winpath.h"
#include "shell/globais.h"
#include "support/testprefix.h"

#include <gtest/gtest.h>

namespace {

class EmpresasTest : public PrefixTest {
protected:
    void SetUp() override
    {
        demo::criaInstalacao({QStringLiteral("Adm#2024"), QStringLiteral("ana-9x"), QString()});
        G().BaseLogin = demo::pastaLogin();
    }
    // Replaces all four values each time, so one case leaves nothing behind for the next.
    void loga(const char* usuario, const char* nivel, int empresa)
    {
        G().CodUsuario = usuario;
        G().NivelUsuario = nivel;
        G().CodigoEmpresaLista = empresa;
        G().DiretorioEmpresaAtual = demo::pastaEmpresa(empresa);
    }
    // Keeps the code and the tick, enough to compare order and selection in one expression.
    static std::vector<std::pair<int, bool>> linhas(const std::vector<EmpresaGrade>& g)
    {
        std::vector<std::pair<int, bool>> r;
        for (const EmpresaGrade& e : g) r.emplace_back(e.Codigo, e.Selecionada);
        return r;
    }
};

using Linhas = std::vector<std::pair<int, bool>>;

} // namespace

TEST_F(EmpresasTest, GridListsTheLoggedInCompanyFirstAndTickedThenTheUsersOthersInListOrder)
{
    plat::Table lista(plat::installDir(), "empresaFOLHA.DB");
    lista.open();
    // Company 3 has a folder and company 4 has none; 4 appears in no expected grid, because a
    // company without a folder cannot be opened.
    for (const auto& [cod, dir] : {std::pair{3, "FOLHA\\EMPRESA3"}, std::pair{4, ""}}) {
        lista.append();
        lista.fieldByName("Codigo").setAsInteger(cod);
        lista.fieldByName("Nome").setAsString(QStringLiteral("EMPRESA %1").arg(cod));
        if (*dir) lista.fieldByName("Diretorio").setAsString(dir);
        lista.post();
    }
    lista.close();

    struct Caso { const char* usuario; const char* nivel; int logada; Linhas esperado; };
    const Caso casos[] = {
        {"000001", "SUP", 2, {{2, true}, {1, false}, {3, false}}},
        {"000001", "SUP", 1, {{1, true}, {2, false}, {3, false}}},
        // The other user may open company 1 only: the others are never offered.
        {"000002", "", 1, {{1, true}}},
        // A user without company rows gets an empty grid.
        {"000009", "", 1, {}},
    };
    for (const Caso& c : casos) {
        loga(c.usuario, c.nivel, c.logada);
        EXPECT_EQ(linhas(GradeEmpresasUsuario()), c.esperado) << c.usuario << " " << c.logada;
    }
    // The comma makes loga run first. With company 2 logged in, company 1 is the second row.
    const std::vector<EmpresaGrade> g = (loga("000001", "SUP", 2), GradeEmpresasUsuario());
    EXPECT_EQ(g[1].Nome, QString::fromUtf8("EMPRESA DEMONSTRAÇÃO LTDA"));
    EXPECT_EQ(g[1].Diretorio, "FOLHA\\EMPRESA1");
}

// Code 9 matches no row, so the order stays too; code 6 moves from second to first and is ticked.
TEST_F(EmpresasTest, ALoggedInCompanyOutsideTheListLeavesEveryRowUnticked)
{
    const std::vector<EmpresaLista> lista = {{5, "A", "X"}, {6, "B", "Y"}};
    EXPECT_EQ(linhas(GradeEmpresas(lista, 9)), (Linhas{{5, false}, {6, false}}));
    EXPECT_EQ(linhas(GradeEmpresas(lista, 6)), (Linhas{{6, true}, {5, false}}));
}

TEST_F(EmpresasTest, CompanyTablesOpenByFolderWithoutRepointingTheAlias)
{
    loga("000001", "SUP", 1);
    plat::Aliases::setPath("Folha", demo::pastaEmpresa(1));
    plat::Table naAlias("Folha", "CADFUN.db");
    naAlias.open();

    // The list holds the path without a drive, and this adds it.
    EXPECT_EQ(PastaEmpresa("FOLHA\\EMPRESA2"), "E:\\FOLHA\\EMPRESA2");
    TabelasEmpresa t({"FILIAL.db", "CADFUN.db"});
    t.aponta(PastaEmpresa("FOLHA\\EMPRESA2"));
    // Company 2 has no branch 002. The answer is false, yet the table is open and on a row, as the
    // next line reads its name; the lookup also ignores the case of "filial.DB".
    EXPECT_FALSE(PosicionaFilial(t["filial.DB"], "002"));
    EXPECT_EQ(t["FILIAL.db"].fieldByName("NOME").asString(), "COMERCIO EXEMPLO LTDA");

    t.aponta(PastaEmpresa("FOLHA\\EMPRESA1"));
    // Pointing to another folder closes the tables, so no row of the former company can be read by
    // mistake; PosicionaFilial opens the table again.
    EXPECT_FALSE(t["FILIAL.db"].active());
    EXPECT_TRUE(PosicionaFilial(t["FILIAL.db"], "002"));
    EXPECT_EQ(t["FILIAL.db"].fieldByName("CODIGO").asString(), "002");
    // Only tables named in the constructor can be asked for.
    EXPECT_THROW(t["TOMADOR.db"], std::out_of_range);

    EXPECT_TRUE(naAlias.active());
    EXPECT_EQ(plat::Aliases::path("Folha"), demo::pastaEmpresa(1));
}

TEST_F(EmpresasTest, TheDemoCompanyGivesASefipFile)
{
    loga("000001", "SUP", 1);
    G().CodigoEmpresaAtual = "001";
    plat::ScriptedMessages msgs;
    sefip::FormularioSefip f;
    f.evCod_Recol = "115";
    f.evModalidade = "";
    f.evInd_FGTS = "1";
    f.evInd_INSS = "1";
    f.evCod_Res = "1";
    f.empresas = GradeEmpresasUsuario();
    // confirmou is left unset, so no record 12 is written.
    sefip::GeradorSefip g([](const EmpresaGrade&) {
        sefip::RespostaValores r;
        r.textos.ewTipo = "P";
        return r;
    });
    ASSERT_TRUE(g.Gera(f)) << msgs.texts().join("\n").toStdString();
    const QByteArray txt = readHostFile(prefix.host("c/CAIXA/SEFIP/SEFIP.TXT"));
    // Header, company, seven employees, the one dismissed in the month with his movement, trailer.
    EXPECT_EQ(txt.size(), 12 * 362);
}
