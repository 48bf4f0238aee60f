// The server crashes right after a monthly run reported its end (a backend killed: the server
// restarts every session and replays what reached its log). Every row of the run is there
// afterwards: the run's groups commit without waiting for the disk, and its end waits once.
// The whole server restarts, so no other test runs meanwhile.
#include "estacoesfixture.h"

#include <QThread>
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
    const qint64 sessao = servidor->exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                                                        " AND pid <> pg_backend_pid() ORDER BY pid LIMIT 1"))
                              .toLongLong();
    ASSERT_GT(sessao, 0);
    ASSERT_EQ(::kill(pid_t(sessao), SIGKILL), 0);
    QByteArray calculadas;
    for (int tentativa = 0; tentativa < 300 && calculadas.isEmpty(); ++tentativa) {
        try {
            calculadas = servidor->exec(QStringLiteral("SELECT count(*) FROM \"%1\".ocorrenc WHERE flag = '*'").arg(esquema));
        } catch (const std::exception&) {
            QThread::msleep(100);   // the server replays its log
        }
    }
    EXPECT_EQ(calculadas, QByteArray::number(2 * kFuncionarios));
    EXPECT_EQ(servidor->exec(QStringLiteral("SELECT count(*) FROM \"%1\".calcocor").arg(esquema)), QByteArray::number(2 * kFuncionarios));
}
