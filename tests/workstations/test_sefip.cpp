// The SEFIP generation on one workstation while the other calculates the company: the run's
// mark, held by the other process (and, with the tables on a server, by the other machine), is
// asked about before any file is written.
#include "estacao.h"
#include "statutory/sefipfixture.h"

class SefipDuranteCalculo : public SefipTest {};

TEST_F(SefipDuranteCalculo, AsksWhileTheOtherWorkstationCalculatesAndWritesAWholeFile)
{
    const plat::FieldValues mensalista = {{"VLR_SALAR", 2500.0}, {"TIPO_PAG", 1}, {"HR_SEMAN", 44}, {"CALCULO", 1}, {"CALC_FLAG", 0}};
    funcionario(kUm, "000001", "ANA LIMA", 10000000008.0, mensalista);
    funcionario(kUm, "000002", "BRUNO COSTA", 10000000016.0, mensalista);
    funcionario(kUm, "000003", "CELIA REIS", 10000000024.0, mensalista);
    for (const char* c : {"000001", "000002", "000003"}) lancamento(kUm, c, "331", 2500.00);
    const QString pergunta = QString::fromUtf8("Há um cálculo da folha em andamento na empresa 1 - EMPRESA UM LTDA. "
                                               "O arquivo pode misturar funcionários calculados e não calculados. Continuar?");

    // The other run stops at BRUNO, whose record is held here: its mark stays, no batch open.
    plat::Table cad(kUm, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000002")}}));
    cad.edit();
    Estacao outra({QStringLiteral("calcula"), kUm, QString(), QString()});
    const QStringList ate = outra.ate(QStringLiteral("PERGUNTA"));
    ASSERT_FALSE(ate.isEmpty());
    ASSERT_EQ(ate.last(), QStringLiteral("PERGUNTA")) << ate.join(u'|').toStdString();

    msgs.answer(plat::BtnNo);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(gera(formulario()));
    Figura("SEFIP refused at the question", t.elapsed());
    EXPECT_EQ(msgs.texts(), QStringList{pergunta});
    EXPECT_TRUE(saida().isEmpty());

    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    t.restart();
    EXPECT_TRUE(gera(formulario()));
    Figura("SEFIP generated while the other run waits", t.elapsed());
    ASSERT_FALSE(msgs.texts().isEmpty());
    EXPECT_EQ(msgs.texts().first(), pergunta);
    const QByteArray durante = saida();
    EXPECT_GT(durante.size(), 0);
    EXPECT_EQ(durante.size() % 362, 0);

    outra.diz("nao");
    const QStringList resto = outra.ate(QStringLiteral("FIM"));
    cad.cancel();
    ASSERT_FALSE(resto.isEmpty());
    EXPECT_TRUE(resto.last().startsWith(QLatin1String("FIM"))) << resto.join(u'|').toStdString();
    EXPECT_TRUE(resto.contains(QStringLiteral("CAIXA FUNCIONARIO BRUNO COSTA NAO CALCULADO"))) << resto.join(u'|').toStdString();

    // The run over, the mark is gone: no question.
    msgs.shown.clear();
    msgs.answer(plat::BtnOk);   // the overwrite question
    EXPECT_TRUE(gera(formulario()));
    EXPECT_FALSE(msgs.texts().contains(pergunta)) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(saida().size() % 362, 0);
}
