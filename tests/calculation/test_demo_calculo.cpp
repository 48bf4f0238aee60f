// The demo installation makes a monthly payroll meaningful: its events are priced by the items
// of its catalogue, and its totals roles map to the items the payroll sheet reads.
#include "calcfixture.h"

#include "calculation/focalculosfolha.h"
#include "demo/demo.h"
#include "schema/papeis.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

class DemoCalculoTest : public PrefixTest {};

TEST_F(DemoCalculoTest, TheDemoMonthIsCalculatedFromItsEvents)
{
    demo::criaInstalacao({});
    const QString pasta = demo::pastaEmpresa(1);
    plat::Table f(pasta, QStringLiteral("FIXAOCOR.db"));
    f.open();
    for (const auto& [papel, item] : {std::pair{schema::papel::TotalProventos, schema::papel::ItemTotalProventos},
                                      std::pair{schema::papel::TotalDescontos, schema::papel::ItemTotalDescontos},
                                      std::pair{schema::papel::Liquido, schema::papel::ItemLiquido}}) {
        ASSERT_TRUE(f.findKey({{QStringLiteral("FCODIGO"), papel}}));
        EXPECT_EQ(f.fieldByName(QStringLiteral("FHISTORICO")).asString(), item);
    }
    f.close();

    InteracaoTeste interacao;
    MotorCalculo m(&interacao, pasta);
    m.abre();
    m.estado.ChamadaExterna = true;
    std::map<QString, Acumuladores> vistos;
    // The accumulators right after the events loop, before any generated item.
    m.passosGerados[0].executa = [&](MotorCalculo& m) { vistos[m.func().func.CODFUN] = m.acum(); };
    m.executa();
    m.fecha();
    EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join(QLatin1Char('\n')).toStdString();
    // All eight: the employee to be dismissed is still active until his termination.
    ASSERT_EQ(vistos.size(), 8u);
    // 220 normal hours give the salary; 10 overtime hours at 50% of 2500.00 / 220 = 170.45.
    EXPECT_EQ(vistos[QStringLiteral("000001")].TotalProventos.texto(2), QStringLiteral("2670.45"));
    EXPECT_EQ(vistos[QStringLiteral("000001")].BaseInss.texto(2), QStringLiteral("2670.45"));
    EXPECT_EQ(vistos[QStringLiteral("000002")].Liquido.texto(2), QStringLiteral("4050.00"));
    // 8 hours of absence of 4500.00 / 220: 163.64.
    EXPECT_EQ(vistos[QStringLiteral("000005")].TotalDescontos.texto(2), QStringLiteral("163.64"));
    // Paid by the hour: 183.33 + 36.67 hours at 15.00.
    EXPECT_EQ(vistos[QStringLiteral("000007")].TotalProventos.texto(2), QStringLiteral("3300.00"));

    // The form on the demo company, after a run from the menu.
    plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
    plat::ScriptedMessages caixas;
    auto* form = new TfoCalculosFolha();
    form->eFtCodInicial->setText(QStringLiteral("000001"));
    form->eFtCodFinal->setText(QStringLiteral("000005"));
    form->show();
    form->BotaoCalcularFolha->click();
    EXPECT_EQ(form->DbTetoInss->text(), QStringLiteral("8157,41"));
    form->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/calculos_folha_demo.png"));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(caixas.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});

    // Building the installation again keeps one consistent set of rows.
    demo::criaInstalacao({});
    plat::Query o(pasta);
    o.setSql(QStringLiteral("SELECT COUNT(*) FROM OCORRENC WHERE FLAG IS NULL OR FLAG <> '*'"));
    o.open();
    // The month's ten events of the base staff and three of the two employees added, and the
    // past months' rows of the vacation (six) and of the termination (three).
    EXPECT_EQ(o.field(0).asInteger(), 22) << "the typed events, besides the calculated rows";
}

// Overtime typed as -10 hours: priced as typed (any amount other than 0 is written) and said
// in the run's log, naming the employee, the event and what it became.
TEST_F(DemoCalculoTest, ANegativeReferenceIsPricedAsTypedAndLogged)
{
    demo::criaInstalacao({});
    const QString pasta = demo::pastaEmpresa(1);
    plat::Query q(pasta);
    q.setSql(QStringLiteral("UPDATE OCORRENC SET REFER = -10 WHERE CODFUN = '000001' AND REFER = 10"));
    ASSERT_EQ(q.execSQL(), 1);
    InteracaoTeste interacao;
    MotorCalculo m(&interacao, pasta);
    m.abre();
    m.estado.ChamadaExterna = true;
    Acumuladores visto;
    m.passosGerados[0].executa = [&](MotorCalculo& m) {
        if (m.func().func.CODFUN == QLatin1String("000001")) visto = m.acum();
    };
    m.executa();
    m.fecha();
    // -10 hours at 50% of 2500.00 / 220: -170.45; the salary's 2500.00 less it.
    EXPECT_EQ(visto.TotalProventos.texto(2), QStringLiteral("2329.55"));
    const QString linhas = interacao.linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(linhas.contains(QString::fromUtf8("Funcionário 000001 ")) && linhas.contains(QString::fromUtf8("com referência negativa (-10.00), calculada em -170.45")))
        << linhas.toStdString();
    EXPECT_EQ(interacao.linhas.size(), 1) << linhas.toStdString();
}
