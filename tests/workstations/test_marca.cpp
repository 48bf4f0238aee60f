// The calculation mark as every workstation sees it: held by a run of another process, shared
// by several runs, given back with its holder and with a holder killed outright.
#include "estacoesfixture.h"

#include <signal.h>

class MarcaTest : public EstacoesTest {};

TEST_F(MarcaTest, AnotherProcessSeesTheMarkOfThisOneAndItsEnd)
{
    {
        const CalculoEmAndamento marca(pasta);
        Estacao outra({QStringLiteral("pergunta"), pasta});
        ASSERT_TRUE(outra.iniciou);
        EXPECT_EQ(outra.linha(), QStringLiteral("SIM"));
        // The alias names the same folder.
        EXPECT_TRUE(CalculoEmAndamento::NaPasta(QStringLiteral("Folha")));
    }
    EXPECT_FALSE(CalculoEmAndamento::NaPasta(pasta));
    Estacao outra({QStringLiteral("pergunta"), pasta});
    EXPECT_EQ(outra.linha(), QStringLiteral("NAO"));
}

TEST_F(MarcaTest, SeveralRunsHoldTheMarkAtOnceAndTheLastOneEndsIt)
{
    Estacao outra({QStringLiteral("marca"), pasta});
    ASSERT_EQ(outra.linha(), QStringLiteral("MARCADA"));
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    {
        // A run here while the other one holds the mark: both hold it; this one's end leaves
        // the other's.
        const CalculoEmAndamento aqui(pasta);
        const CalculoEmAndamento outraAqui(pasta);
        EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    }
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    ASSERT_TRUE(outra.termina());
    // The server ends a session a moment after its client went.
    const qint64 espera = esperaMarca(false);
    EXPECT_GE(espera, 0) << "the mark outlived its holder";
    Figura("mark freed after its holder ended", espera);
}

TEST_F(MarcaTest, AHolderKilledOutrightLeavesNoMark)
{
    Estacao outra({QStringLiteral("marca"), pasta});
    ASSERT_EQ(outra.linha(), QStringLiteral("MARCADA"));
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(outra.p.processId()), SIGKILL);
    ASSERT_TRUE(outra.p.waitForFinished(10000));
    EXPECT_EQ(outra.p.exitStatus(), QProcess::CrashExit);
    // The server sees the dead connection when its socket closes; it may take a moment.
    const qint64 espera = esperaMarca(false);
    EXPECT_GE(espera, 0) << "the mark outlived its killed holder";
    Figura("mark freed after kill -9", t.elapsed());
    // A new run marks the folder again.
    const CalculoEmAndamento nova(pasta);
    Estacao pergunta({QStringLiteral("pergunta"), pasta});
    EXPECT_EQ(pergunta.linha(), QStringLiteral("SIM"));
}

// A calculating process killed while it waits at its question: its mark goes with it, and
// what it committed stays.
TEST_F(MarcaTest, ARunKilledOutrightAtItsQuestionLeavesNoMark)
{
    funcionarios(3);
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), codigo(2)}}));
    cad.edit();
    Estacao outra({QStringLiteral("calcula"), pasta, QString(), QString()});
    ASSERT_EQ(outra.ate(QStringLiteral("PERGUNTA")), (QStringList{QStringLiteral("INICIO"), QStringLiteral("PERGUNTA")}));
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(outra.p.processId()), SIGKILL);
    ASSERT_TRUE(outra.p.waitForFinished(10000));
    EXPECT_GE(esperaMarca(false), 0) << "the mark outlived its killed run";
    Figura("mark of a run freed after kill -9", t.elapsed());
    cad.cancel();
    EXPECT_EQ(linhasDe(1), calculado());
    EXPECT_EQ(linhasDe(2), intocado());
    EXPECT_EQ(linhasDe(3), intocado());
}

// The mark is a lock of its own: records and tables stay free for the runs it marks.
TEST_F(MarcaTest, TheMarkLeavesRecordAndTableLocksAlone)
{
    funcionarios(3);
    Estacao outra({QStringLiteral("marca"), pasta});
    ASSERT_EQ(outra.linha(), QStringLiteral("MARCADA"));
    {
        plat::Table t(pasta, QStringLiteral("CADFUN.db"));
        t.setExclusive(true);
        EXPECT_NO_THROW(t.open());
        for (t.first(); !t.eof(); t.next()) {
            EXPECT_NO_THROW(t.edit());
            t.cancel();
        }
    }
    // Record locks held meanwhile do not end the mark.
    {
        auto evento = seguraEvento("000001", "601");
        EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
        Estacao pergunta({QStringLiteral("pergunta"), pasta});
        EXPECT_EQ(pergunta.linha(), QStringLiteral("SIM"));
    }
    calcula();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(linhasDe(i), calculado()) << i;
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
}

// A folder that cannot be reached gets no mark and reads as unmarked.
TEST_F(MarcaTest, AMissingFolderHasNoMark)
{
    const QString outra = QStringLiteral("E:\\FOLHA\\NAOEXISTE\\");
    const CalculoEmAndamento marca(outra);
    EXPECT_FALSE(CalculoEmAndamento::NaPasta(outra));
}
