// A run killed in the middle (SIGKILL of the calculating process) leaves every employee either
// wholly calculated or as before (the groups committed before are whole, the open one absent),
// the database intact and the record locks reclaimed.
#include "calcfixture.h"

#include "calculation/itensfolha.h"

#include <QProcess>
#include <algorithm>

class QuedaTest : public CalcTest {};

// The parameter: employees per group.
class QuedaEmLotesTest : public CalcTest, public testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Grupos, QuedaEmLotesTest, testing::Values(1, 6, 100));

TEST_P(QuedaEmLotesTest, EveryEmployeeIsWhollyCalculatedOrUntouched)
{
    const int porLote = GetParam();
    constexpr int kFuncionarios = 40;
    item("601", {{"HFLAGINPS", 1}});
    item("158", {{"HPRODESC", 2}});
    item("912", {{"HPRODESC", 2}});
    papel("058", "158");
    papel("026", "912");
    auto codigo = [](int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); };
    for (int i = 1; i <= kFuncionarios; ++i) {
        const QByteArray c = codigo(i).toLatin1();
        funcionario(c.constData());
        evento(c.constData(), "601", 10, 0);
    }

    QProcess filho;
    filho.setProgram(QStringLiteral(CALC_CRASH_HELPER));
    filho.setArguments({pasta, codigo(20), QString::number(porLote)});
    filho.start();
    ASSERT_TRUE(filho.waitForStarted(10000));
    const QByteArray alvo = "DENTRO " + codigo(20).toLatin1();
    QByteArray linha;
    while (linha != alvo) {
        while (!filho.canReadLine())
            ASSERT_TRUE(filho.waitForReadyRead(20000)) << filho.readAllStandardError().toStdString();
        linha = filho.readLine().trimmed();
    }
    filho.kill();  // SIGKILL, while employee 20's batch waits for its input
    ASSERT_TRUE(filho.waitForFinished(10000));
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);

    plat::Query integridade(pasta);
    integridade.setSql(QStringLiteral("PRAGMA integrity_check"));
    integridade.open();
    EXPECT_EQ(integridade.field(0).asString(), QStringLiteral("ok"));
    integridade.close();

    int calculados = 0;
    for (int i = 1; i <= kFuncionarios; ++i) {
        const QByteArray c = codigo(i).toLatin1();
        SCOPED_TRACE(c.constData());
        const std::vector<Linha> inteiro = {{"158", "0.00", "2200.00", "", "*"},
                                            {"601", "10.00", "100.00", "CC01", ""},
                                            {"912", "0.00", "100.00", "", "*"}};
        const std::vector<Linha> intocado = {{"601", "10.00", "0.00", "", ""}};
        const std::vector<Linha> l = linhas(c.constData());
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM CALCOCOR WHERE CODFUN = :c"));
        q.setParam(QStringLiteral("c"), codigo(i));
        q.open();
        const qint64 registros = q.field(0).asInteger();
        if (l == inteiro) {
            ++calculados;
            EXPECT_EQ(registros, 2);
        } else {
            EXPECT_EQ(l, intocado);
            EXPECT_EQ(registros, 0);
        }
    }
    // Killed inside employee 20: the whole groups before it were committed (one employee a
    // group: the 19 before it).
    EXPECT_EQ(calculados, 19 / porLote * porLote);
    EXPECT_EQ(linhas("000020"), (std::vector<Linha>{{"601", "10.00", "0.00", "", ""}}));

    // The dead process's lock on employee 20 was reclaimed, and a new run goes through.
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000020")}}));
    EXPECT_NO_THROW(cad.edit());
    cad.cancel();
    cad.close();
    calcula(QStringLiteral("000020"), QStringLiteral("000020"));
    // The engine's own steps write the same two items (only 058 and 026 have roles here).
    EXPECT_EQ(linhas("000020"), (std::vector<Linha>{{"158", "0.00", "2200.00", "", "*"},
                                                    {"601", "10.00", "100.00", "CC01", ""},
                                                    {"912", "0.00", "100.00", "", "*"}}));
}

// A box holds the person at the screen: shown inside the employee's write batch, it would keep
// the folder's write lock and every other workstation's save would fail after its wait.
TEST_F(QuedaTest, BoxesOfTheRunAreShownWithNoWriteBatchOpen)
{
    item("601", {{"HPARAMETRO", 3}});
    papel("058", "000");   // unconfigured: the pair of boxes
    funcionario("000001");
    funcionario("000002");
    evento("000001", "601", 0, 10);
    evento("000002", "601", 0, 10);
    QStringList respostas;
    interacao.aoMostrar = [&](const QString&) { respostas << GravaDeOutraEstacao(pasta); };
    calcula();
    ASSERT_EQ(interacao.mensagens.size(), 4) << interacao.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(interacao.mensagens.mid(0, 2), calc::MensagensPapelSemHistorico(QStringLiteral("058"), calc::AvisoPapel::Fixa));
    EXPECT_EQ(interacao.mensagens.mid(2, 2), interacao.mensagens.mid(0, 2));
    for (const QString& r : respostas) EXPECT_TRUE(r.startsWith(QLatin1String("GRAVADO"))) << r.toStdString();
    // Each box came after its employee's rows were committed.
    const std::vector<Linha> l = linhas("000002");
    EXPECT_NE(std::find(l.begin(), l.end(), Linha{"601", "0.00", "10.00", "CC01", ""}), l.end());
}
