// Several workstations on one installation: the audit log written by several processes at
// once, and the login reading what another workstation (or the server's own tools) changed.
#include "loginfixture.h"

#include "platform/clock.h"
#include "platform/winpath.h"
#include "schema/tabelas.h"
#include "shell/auditoria.h"
#include "shell/tabelatemporaria.h"
#include "shell/logincontrole.h"
#include "support/testserver.h"

#include <QFileInfo>
#include <QProcess>
#include <memory>

namespace {

// The moment the log helpers write at: every row of every process has the same date, and the
// rows of one process go 0.6 s apart (GravaLog's pauses), so their keys differ by AutoInc alone.
const QDateTime kMomento(QDate(2026, 3, 5), QTime(14, 7, 9));

class EstacoesTest : public LoginTest {
protected:
    plat::FixedClock relogio{kMomento};
};

// The schemas of the server folders (the folder in lower case, "\", ":", " " and "." as "_"); the
// tables and fields in them are in lower case.
const QString kEsquemaEmpresas = QStringLiteral("\"c__arquivos_de_programas_tovian_\"");
const QString kEsquemaLogin = QStringLiteral("\"c__arquivos_de_programas_tovian_loginfolha_\"");

} // namespace

// Three workstations log 40 actions each at the same moments: every row is there, each with
// its own AutoInc, and each workstation finds all of its own rows.
TEST_F(EstacoesTest, AuditRowsOfSeveralProcessesAtOnceKeepDistinctKeysAndNoneIsLost)
{
    constexpr int kProcessos = 3, kLinhas = 40;
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(LOG_HELPER));
        p->setArguments({QStringLiteral("estacao%1").arg(i + 1), QString::number(kLinhas)});
        p->start();
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) ASSERT_TRUE(p->waitForStarted(10000));
    for (auto& p : ps) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(120000)) << p->readAllStandardError().toStdString();
        EXPECT_EQ(p->readAllStandardOutput().trimmed(), QByteArray("DONE ") + QByteArray::number(kLinhas))
            << p->readAllStandardError().toStdString();
    }

    plat::Query q(QStringLiteral("Tovian"));
    q.setSql(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT AutoInc), MIN(AutoInc), MAX(AutoInc) FROM \"%1.db\"")
                 .arg(schema::nomeTabelaLogSys(kMomento.date())));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), kProcessos * kLinhas);
    EXPECT_EQ(q.field(1).asInteger(), kProcessos * kLinhas);
    // No number was skipped either: no post failed and was given up.
    EXPECT_EQ(q.field(3).asInteger() - q.field(2).asInteger() + 1, kProcessos * kLinhas);
    q.close();
    for (int i = 0; i < kProcessos; ++i) {
        q.setSql(QStringLiteral("SELECT COUNT(DISTINCT Log) FROM \"%1.db\" WHERE Log LIKE :p")
                     .arg(schema::nomeTabelaLogSys(kMomento.date())));
        q.setParam(QStringLiteral("p"), QStringLiteral("estacao%1 %").arg(i + 1));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), kLinhas) << i;
        q.close();
    }
    // Each name is listed once, however many workstations met it at the same moment.
    q.setSql(QStringLiteral("SELECT Tipo, Campo, COUNT(*) FROM \"LogSys_Tipos.db\" GROUP BY Tipo, Campo ORDER BY Tipo, Campo"));
    q.open();
    QStringList nomes;
    for (; !q.eof(); q.next())
        nomes << q.field(0).asString() + QLatin1Char(' ') + q.field(1).asString() + QLatin1Char(' ') + q.field(2).asString();
    EXPECT_EQ(nomes, QStringList({QStringLiteral("A Editar 1"), QStringLiteral("J Cadastro de Funcionários 1"),
                                  QStringLiteral("T CADFUN 1")}));
}

// On a server installation the login reads the company list, the users and the rights from the
// server: rows changed there by someone else are what the next login sees.
TEST_F(EstacoesTest, ServerOnly_TheLoginSeesTheCompaniesUsersAndRightsChangedOnTheServer)
{
    if (!testserver::wanted()) GTEST_SKIP() << "the tables on a server";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    server->exec(QStringLiteral("UPDATE %1.empresafolha SET nome = 'COMERCIO DO SERVIDOR' WHERE codigo = 2").arg(kEsquemaEmpresas));
    server->exec(QStringLiteral("UPDATE %1.usuarios SET nome = 'ANA PAULA' WHERE codigo = '000002'").arg(kEsquemaLogin));
    // Ana's group, the one that gives her the rights on branch 1, switched off.
    server->exec(QStringLiteral("UPDATE %1.gruposusuarios SET ativo = 'N' WHERE codigogrupo = 1").arg(kEsquemaLogin));

    LoginControle l;
    l.FormCreate();
    l.FormShow();
    ASSERT_EQ(l.usuarios().size(), 2u);
    EXPECT_EQ(l.usuarios()[1].nome, QStringLiteral("ANA PAULA"));
    l.UsuarioEscolhido(QStringLiteral("000001"));
    l.EnterSenha(kSenhaSup);
    ASSERT_EQ(l.empresas().size(), 2u);
    EXPECT_EQ(l.empresas()[1].nome, QStringLiteral("COMERCIO DO SERVIDOR"));

    // Each confirmed login reloads the rights.
    auto anaPode = [this] {
        LoginControle a;
        a.FormCreate();
        a.FormShow();
        a.UsuarioEscolhido(QStringLiteral("000002"));
        a.EnterSenha(kSenhaAna);
        a.EmpresaEscolhida(1);
        EXPECT_TRUE(a.Confirma(kSenhaAna)) << msgs.texts().join('\n').toStdString();
        return TemPermissao(G().BaseLogin, QStringLiteral("1"), G().CodUsuario, QStringLiteral("Fol-AcessoCadCargos"),
                            G().NivelUsuario, false);
    };
    EXPECT_FALSE(anaPode());
    server->exec(QStringLiteral("UPDATE %1.gruposusuarios SET ativo = 'S' WHERE codigogrupo = 1").arg(kEsquemaLogin));
    EXPECT_TRUE(anaPode());
}

// A workstation's work tables stay in a file of its own even where the server settings cover
// the program folder: they are its own, and a server schema per process would outlive it.
TEST_F(EstacoesTest, ServerOnly_WorkTablesStayLocalWhenTheServerSettingsCoverTheProgramFolder)
{
    if (!testserver::wanted()) GTEST_SKIP() << "the tables on a server";
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    writeHostFile(prefix.host(QStringLiteral("c/Paymora/Servidor.ini")),
                  QStringLiteral("[Servidor]\r\nConexao=%1\r\nPastas=C:\\;E:\\\r\n").arg(server->conninfo()).toUtf8());
    plat::Table t;
    t.defs().name = QStringLiteral("Tmp0001");
    plat::FieldDef codigo;
    codigo.name = QStringLiteral("Func_Cod");
    codigo.size = 20;
    t.defs().fields = {codigo};
    t.defs().primaryKey = {QStringLiteral("Func_Cod")};
    CriaTabelaTemporaria(QStringLiteral("Tmp0001.db"), t);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("Func_Cod")).setAsString(QStringLiteral("000001"));
    t.post();
    t.close();
    EXPECT_TRUE(QFileInfo::exists(plat::hostPath(G().DirTmpDb + QStringLiteral("paymora.sqlite")))) << G().DirTmpDb.toStdString();
    EXPECT_EQ(server->exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname LIKE '%tmpdb%'")), "0");
    // The company folders are on the server all the same.
    plat::Table c(demo::pastaEmpresa(1), QStringLiteral("CADFUN.db"));
    c.open();
    EXPECT_FALSE(QFileInfo::exists(plat::hostPath(demo::pastaEmpresa(1) + QStringLiteral("paymora.sqlite"))));
}
