// The folder copy as the office runs it: its arguments, the company it points at the copy,
// and what a refused, failed or killed copy leaves in the destination.
#include "copiapasta/copiapasta.h"
#include "db/dbfixture.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"

#include <QProcess>

using namespace plat;

namespace {

class CopiaPastaTest : public PrefixTest {
protected:
    // A company on this machine (a SQLite folder in either backend) and its place on the
    // server (a server folder on the server backend).
    const QString origem = QStringLiteral("c:\\origem\\");
    const QString destino = QStringLiteral("E:\\FOLHA\\EMPRESA1\\");

    void SetUp() override
    {
        forceDirectories(origem);
        Database(origem).createTable(cargosDef());
        Database(origem).createTable(bancoDef());
        Table t(origem, QStringLiteral("CARGOS.db"));
        t.open();
        for (int c : {1, 2, 3}) {
            t.append();
            t.fieldByName("COD_CARGOS").setAsInteger(c);
            t.fieldByName("NOME").setAsString(QStringLiteral("Cargo %1").arg(c));
            t.post();
        }
        t.close();
        forceDirectories(installDir());
        schema::criaTabelas(installDir(), {schema::tabelaEmpresaFolha()});
        Table lista(installDir(), QStringLiteral("empresaFOLHA.DB"));
        lista.open();
        lista.append();
        lista.fieldByName("Codigo").setAsInteger(1);
        lista.fieldByName("Diretorio").setAsString(QStringLiteral("FOLHA\\PARDEL"));
        lista.fieldByName("Nome").setAsString(QStringLiteral("Pardel"));
        lista.post();
    }
    void TearDown() override { refuseServerConnectionsForTests(0); }

    static qint64 linhas(const QString& pasta, const QString& tabela)
    {
        Query q(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM \"%1.db\"").arg(tabela));
        q.open();
        return q.field(0).asInteger();
    }
    // The destination holding its own CARGOS, one row.
    void destinoComTabela()
    {
        forceDirectories(destino);
        Database(destino).createTable(cargosDef());
        Table t(destino, QStringLiteral("CARGOS.db"));
        t.open();
        t.append();
        t.fieldByName("COD_CARGOS").setAsInteger(9);
        t.post();
    }
    QString diretorioDaEmpresa1() const
    {
        Table lista(installDir(), QStringLiteral("empresaFOLHA.DB"));
        lista.open();
        EXPECT_TRUE(lista.locate({{QStringLiteral("Codigo"), 1}}));
        return lista.fieldByName("Diretorio").asString();
    }
    // The server's catalogue rows of the folders below E:\FOLHA\ (0 on SQLite).
    static int pastasNoServidor()
    {
        auto* s = testserver::Database::current();
        if (!s) return 0;
        return s->exec(QStringLiteral("SELECT count(*) FROM paymora.folders WHERE folder LIKE 'e:\\\\folha\\\\%'")).toInt();
    }
    struct Saida {
        int codigo;
        QString err;
    };
    static Saida ferramenta(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(COPIA_PASTA), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }
};

// A refused connection at the existence check is no answer: the copy stops naming the server
// and why, and a folder that held tables before keeps them (it was not the run's to remove).
TEST_F(CopiaPastaTest, ServerOnly_AServerRefusingTheExistenceCheckStopsTheCopyAndTheDestinationKeepsItsTables)
{
    if (!onServer()) GTEST_SKIP() << "a server's refusal";
    destinoComTabela();
    // The checks of the destination before the copy opens it (the leftover of a killed run,
    // and whether the folder held a database) are refused, as a full server refuses them.
    refuseServerConnectionsForTests(2);
    try {
        copiapasta::copia(origem, destino);
        FAIL() << "copied";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Não foi possível conectar ao servidor"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("too many clients"))) << e.text().toStdString();
    }
    refuseServerConnectionsForTests(0);
    ASSERT_TRUE(Database::existsIn(destino));
    EXPECT_EQ(linhas(destino, QStringLiteral("CARGOS")), 1);

    // Reached, the copy is refused for the table that is there, which stays as it was.
    try {
        copiapasta::copia(origem, destino);
        FAIL() << "copied";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("já existe"))) << e.text().toStdString();
    }
    EXPECT_EQ(linhas(destino, QStringLiteral("CARGOS")), 1);
}

// A source on a server that cannot be reached is not a source without tables.
TEST_F(CopiaPastaTest, ServerOnly_ASourceOnAnUnreachableServerIsReportedAsSuchNotAsEmpty)
{
    if (!onServer()) GTEST_SKIP() << "a server's refusal";
    const QString fonte = QStringLiteral("c:\\dados\\");
    forceDirectories(fonte);
    Database(fonte).createTable(bancoDef());
    DataSet::closeAll(QStringLiteral("teste"));
    refuseServerConnectionsForTests(1);
    try {
        copiapasta::copia(fonte, QStringLiteral("c:\\copia\\"));
        FAIL() << "copied";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Não foi possível conectar ao servidor"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(QStringLiteral("não tem tabelas"))) << e.text().toStdString();
    }
    EXPECT_FALSE(dirExists(QStringLiteral("c:\\copia\\")));
}

// A copy that fails into a folder it made leaves nothing: no folder, no schema, no catalogue row.
TEST_F(CopiaPastaTest, AFailedCopyIntoANewFolderLeavesNothingBehind)
{
    // The source table open elsewhere cannot be held exclusively: the copy fails after the
    // destination's database was made.
    Table aberta(origem, QStringLiteral("CARGOS.db"));
    aberta.open();
    EXPECT_THROW(copiapasta::copia(origem, destino), DbError);
    EXPECT_FALSE(dirExists(destino));
    EXPECT_EQ(pastasNoServidor(), 0);
}

// What a killed copy left (the destination's database made, no table stored) is cleared by
// the next run, which then copies.
TEST_F(CopiaPastaTest, TheNextCopyClearsWhatAKilledCopyLeft)
{
    forceDirectories(destino);
    {
        WriteBatch morto(destino);
    }
    ASSERT_TRUE(Database::existsIn(destino));
    const auto copiadas = copiapasta::copia(origem, destino);
    ASSERT_EQ(copiadas.size(), size_t(2));
    EXPECT_EQ(linhas(destino, QStringLiteral("CARGOS")), 3);
    EXPECT_EQ(pastasNoServidor(), onServer() ? 1 : 0);
}

TEST_F(CopiaPastaTest, TheArgumentsAreReadStrictly)
{
    const QString o = QStringLiteral("A"), d = QStringLiteral("B");
    const struct {
        QStringList args;
        int empresa;                  // -1: refused
    } casos[] = {
        {{o, d}, 0},
        {{o, d, "--empresa", "1"}, 1},
        {{"--empresa", "12", o, d}, 12},
        {{o, d, "--empresa", "x"}, -1},
        {{o, d, "--empresa", "-3"}, -1},
        {{o, d, "--empresa", "0"}, -1},
        {{o, d, "--empresa", "+1"}, -1},
        {{o, d, "--empresa", " 1"}, -1},
        {{o, d, "--empresa", "99999999999"}, -1},
        {{o, d, "--empresa"}, -1},
        {{o, d, "--empresa", "1", "--empresa", "2"}, -1},
        {{o, d, "--empressa", "1"}, -1},
        {{o}, -1},
    };
    for (const auto& c : casos) {
        const auto a = copiapasta::leArgumentos(c.args);
        EXPECT_EQ(a ? a->empresa : -1, c.empresa) << c.args.join(u' ').toStdString();
        if (a) {
            EXPECT_EQ(a->origem, o);
            EXPECT_EQ(a->destino, d);
        }
    }
}

// The company and the arguments are checked before anything is written: a refused run leaves
// the destination as it was, and the run with the right code then goes through.
TEST_F(CopiaPastaTest, TheToolChecksTheCompanyBeforeItCopies)
{
    for (const char* codigo : {"x", "-3"}) {
        const Saida s = ferramenta({origem, destino, QStringLiteral("--empresa"), QString::fromLatin1(codigo)});
        EXPECT_EQ(s.codigo, 2) << codigo << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("usage"))) << s.err.toStdString();
    }
    EXPECT_FALSE(dirExists(destino));

    const Saida s9 = ferramenta({origem, destino, QStringLiteral("--empresa"), QStringLiteral("9")});
    EXPECT_EQ(s9.codigo, 1) << s9.err.toStdString();
    EXPECT_TRUE(s9.err.contains(QStringLiteral("A empresa 9 não está na lista de empresas"))) << s9.err.toStdString();
    EXPECT_FALSE(dirExists(destino) && Database::existsIn(destino));
    EXPECT_EQ(pastasNoServidor(), 0);
    EXPECT_EQ(diretorioDaEmpresa1(), QStringLiteral("FOLHA\\PARDEL"));

    const Saida s1 = ferramenta({origem, destino, QStringLiteral("--empresa"), QStringLiteral("1")});
    EXPECT_EQ(s1.codigo, 0) << s1.err.toStdString();
    EXPECT_EQ(linhas(destino, QStringLiteral("CARGOS")), 3);
    EXPECT_EQ(diretorioDaEmpresa1(), QStringLiteral("FOLHA\\EMPRESA1"));
}

} // namespace
