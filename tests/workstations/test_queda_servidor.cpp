// The server crashes right after a monthly run reported its end (a backend killed: the server
// restarts every session and replays what reached its log). Every row of the run is there
// afterwards: the run's groups commit without waiting for the disk, and its end waits once.
// The whole server restarts, so no other test runs meanwhile.
#include "estacoesfixture.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "registration/cadastro.h"
#include "registration/membros.h"
#include "schema/criacao.h"
#include "shell/globais.h"
#include "schema/tabelas.h"

#include <QThread>
#include <functional>
#include <csignal>

class QuedaServidorTest : public EstacoesTest {
protected:
    void TearDown() override
    {
        if (servidor) {
            servidor->exec(QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
            servidor->exec(QStringLiteral("SELECT pg_reload_conf()"));
        }
        EstacoesTest::TearDown();
    }
    // Kills a session of the test's database: the server restarts every session. Returns once
    // the server has reaped it and is restarting: a count read before that would see the rows as
    // they were before the crash, and one read during the restart fails.
    bool derruba()
    {
        const qint64 sessao = servidor->exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                                                            " AND pid <> pg_backend_pid() ORDER BY pid LIMIT 1"))
                                  .toLongLong();
        if (sessao <= 0 || ::kill(pid_t(sessao), SIGKILL) != 0) return false;
        for (int espera = 0; espera < 300 && ::kill(pid_t(sessao), 0) == 0; ++espera) QThread::msleep(10);
        return true;
    }
    // Until the server answers again, its log replayed.
    void esperaServidor()
    {
        for (int tentativa = 0; tentativa < 300; ++tentativa) {
            try {
                servidor->exec(QStringLiteral("SELECT 1"));
                return;
            } catch (const std::exception&) {
                QThread::msleep(100);
            }
        }
    }
    testserver::Database* servidor = nullptr;
};

TEST_F(QuedaServidorTest, ServerOnly_EveryRowOfAFinishedRunOutlivesAServerCrash)
{
    if (!testserver::wanted()) GTEST_SKIP() << "a server crash";
    servidor = testserver::Database::current();
    ASSERT_NE(servidor, nullptr);
    constexpr int kFuncionarios = 30;
    funcionarios(kFuncionarios);
    plat::Query sql(pasta);
    sql.setSql(QStringLiteral("SELECT current_schema()"));
    sql.open();
    const QString esquema = sql.field(0).asString();
    sql.close();
    // The log writer waits long between its rounds: what the run left to it stays in memory.
    servidor->exec(QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'"));
    servidor->exec(QStringLiteral("SELECT pg_reload_conf()"));
    QThread::msleep(300);
    calcula({}, {}, true, [](MotorCalculo& m) {
        m.funcionariosPorLote = 4;   // several groups
    });
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();
    ASSERT_EQ(servidor->exec(QStringLiteral("SELECT count(*) FROM \"%1\".ocorrenc WHERE flag = '*'").arg(esquema)),
              QByteArray::number(2 * kFuncionarios));
    ASSERT_TRUE(derruba());
    QByteArray calculadas, gravadas;
    for (int tentativa = 0; tentativa < 300 && gravadas.isEmpty(); ++tentativa) {
        try {
            calculadas = servidor->exec(QStringLiteral("SELECT count(*) FROM \"%1\".ocorrenc WHERE flag = '*'").arg(esquema));
            gravadas = servidor->exec(QStringLiteral("SELECT count(*) FROM \"%1\".calcocor").arg(esquema));
        } catch (const std::exception&) {
            QThread::msleep(100);   // the server replays its log
        }
    }
    EXPECT_EQ(calculadas, QByteArray::number(2 * kFuncionarios));
    EXPECT_EQ(gravadas, QByteArray::number(2 * kFuncionarios));
}

// The server restarts (a session killed: every other session ends with the server's word of it)
// while the workstation is idle, with tables open on two folders (a screen's list, the
// company's row the menu keeps). One box for the lost server: the first call says so, every
// later one reads on a new connection with no message, the open tables where they stood, and
// a new screen's rows are there.
TEST_F(QuedaServidorTest, ServerOnly_AnIdleWorkstationAfterARestartHearsOfItOnceAndReadsOn)
{
    if (!testserver::wanted()) GTEST_SKIP() << "a server restart";
    servidor = testserver::Database::current();
    ASSERT_NE(servidor, nullptr);
    funcionarios(3);
    const QString outra = QStringLiteral("c:\\dados\\outra\\");
    plat::forceDirectories(outra);
    schema::criaTabelas(outra, {*schema::findTable(QStringLiteral("CARGOS"), schema::Pasta::Empresa)});
    {
        plat::Table c(outra, QStringLiteral("CARGOS.db"));
        c.open();
        for (const char* k : {"1", "2"}) {
            c.append();
            c.fieldByName(QStringLiteral("COD_CARGOS")).setAsString(QString::fromLatin1(k));
            c.fieldByName(QStringLiteral("NOME_CARGO")).setAsString(QStringLiteral("CARGO ") + QString::fromLatin1(k));
            c.post();
        }
    }
    plat::Table cadfun(pasta, QStringLiteral("CADFUN.db"));
    cadfun.open();
    plat::Table cargos(outra, QStringLiteral("CARGOS.db"));
    cargos.open();
    ASSERT_TRUE(derruba());
    esperaServidor();
    QStringList caixas;
    const auto chamada = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const plat::DbError& e) {
            caixas << e.text();
        }
    };
    const auto conta = [&](const QString& p, const QString& tabela) {
        int n = -1;
        chamada([&] {
            plat::Query q(p);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela));
            q.open();
            n = int(q.field(0).asInteger());
        });
        return n;
    };
    // A screen opened now on the other folder: its rows, though its folder's kept connection
    // has not been used since.
    EXPECT_EQ(conta(outra, QStringLiteral("CARGOS")), 2);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'|').toStdString();
    caixas.clear();
    chamada([&] { (void)cadfun.snapshot(); });
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.first().startsWith(QStringLiteral("Conexão com o servidor perdida: "))) << caixas.first().toStdString();
    int n = -1;
    chamada([&] { n = cargos.recordCount(); });
    EXPECT_EQ(n, 2);
    chamada([&] { cargos.next(); });
    EXPECT_EQ(cargos.fieldByName(QStringLiteral("COD_CARGOS")).asString(), QStringLiteral("2"));
    chamada([&] { n = cadfun.recordCount(); });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(conta(outra, QStringLiteral("CARGOS")), 2);
    EXPECT_EQ(conta(pasta, QStringLiteral("CADFUN")), 3);
    EXPECT_EQ(caixas.size(), 1) << caixas.join(u'|').toStdString();
}

// The job-position screen open through a restart, through its controller: the first read of
// the open screen is the one word of the loss; then it reads on where it stood, and a second
// such screen opened now shows its rows.
TEST_F(QuedaServidorTest, ServerOnly_AnOpenScreenAfterARestartReadsOnAndANewOneShowsItsRows)
{
    if (!testserver::wanted()) GTEST_SKIP() << "a server restart";
    servidor = testserver::Database::current();
    ASSERT_NE(servidor, nullptr);
    plat::FixedClock relogio(QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
    plat::ScriptedMessages caixas;
    cargosDaTela();
    CadastroControle aberta(*DescricaoMembro(QStringLiteral("TfoCadCargos")));
    aberta.abreTabelas();
    ASSERT_EQ(aberta.TabelaPadraoForm.fieldByName(QStringLiteral("COD_CARGOS")).asString(), QStringLiteral("001"));
    ASSERT_TRUE(derruba());
    esperaServidor();
    QStringList palavras;
    try {
        (void)aberta.TabelaPadraoForm.recordCount();   // a read of the server (its walk holds rows already)
    } catch (const plat::DbError& e) {
        palavras << e.text();
    }
    ASSERT_EQ(palavras.size(), 1);
    EXPECT_TRUE(palavras.first().startsWith(QStringLiteral("Conexão com o servidor perdida: "))) << palavras.first().toStdString();
    try {
        CadastroControle nova(*DescricaoMembro(QStringLiteral("TfoCadCargos")));
        nova.abreTabelas();
        EXPECT_EQ(nova.TabelaPadraoForm.recordCount(), 2);
        aberta.TabelaPadraoForm.next();
        EXPECT_EQ(aberta.TabelaPadraoForm.fieldByName(QStringLiteral("COD_CARGOS")).asString(), QStringLiteral("002"));
        EXPECT_TRUE(aberta.altera(false));
    } catch (const plat::DbError& e) {
        ADD_FAILURE() << "a second word: " << e.what();
    }
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(u'|').toStdString();
}
