// The averages helper as the three calculations use it: the window sums, the quotient steps,
// the role-resolution variants and the item write with or without the cost centre.
#include "mediasfixture.h"

#include "calculation/medias.h"

using namespace medias;

TEST(Medias, QuotientSteps)
{
    struct Caso { const char* soma; std::vector<Divisao> passos; const char* media; };
    const Caso casos[] = {
        {"120", {{12, 3}}, "10"},
        {"120", {{12, 4}, {12, 3}}, "0.833"},   // the termination's 13th on the notice: twice
        {"100", {{12, 4}, {12, 3}}, "0.694"},   // 8.3333 / 12
        {"100", {{12, 5}}, "8.3333"},           // five decimals held with four
        {"1000", {{12, 2}}, "83.33"},
        {"10", {{11, 3}}, "0.909"},
        {"601", {{3, 2}}, "200.33"},
        {"601", {{0, 2}}, "0"},                 // no divisor: no average
    };
    for (const Caso& c : casos) EXPECT_EQ(Media(Moeda(c.soma), c.passos), Moeda(c.media)) << c.soma;
}

TEST_F(MediasTest, WindowSumsAndVariants)
{
    for (const char* am : {"202412", "202501", "202506", "202512", "202601"}) ocorrencia("000001", am, "F", "601", 1.25, 10);
    ocorrencia("000001", "202506", "I", "601", 100, 100);
    ocorrencia("000002", "202506", "F", "601", 100, 100);
    ocorrencia("000001", "202506", "F", "602", 100, 100);
    EXPECT_EQ(SomaJanela(pasta, "000001", "F", "601", Campo::Refer, {"202501", "202512", true}), Moeda("3.75"));
    EXPECT_EQ(SomaJanela(pasta, "000001", "F", "601", Campo::Valor, {"202501", "202512", false}), Moeda(20));
    EXPECT_EQ(SomaJanela(pasta, "000001", "F", "601", Campo::Valor, {"202601", "202601", false}), Moeda());

    // Role 601 maps to an item of the catalogue, 602 to "000", 603 to an item the catalogue lacks.
    papel("601", "601");
    papel("602", "000");
    papel("603", "999");
    papel("541", "541");
    item("601");
    item("541");
    QStringList notas;
    GravacaoMedias ferias(pasta, Resolucao::AnotaSemItem, [&](const QString& p, const QString& t) { notas << p + "|" + t; });
    GravacaoMedias decimo(pasta, Resolucao::Silenciosa);
    GravacaoMedias rescisao(pasta, Resolucao::ItemNoCatalogo);
    EXPECT_EQ(ferias.resolve("602"), std::nullopt);
    EXPECT_EQ(ferias.resolve("603"), QString("999"));
    EXPECT_EQ(ferias.resolve("604"), std::nullopt);   // no row: no note
    EXPECT_EQ(notas, QStringList{"602|Ocorrencia Fixa sem Historico:000 - Fix Oco: 602"});
    EXPECT_EQ(decimo.resolve("602"), std::nullopt);
    EXPECT_EQ(decimo.resolve("603"), QString("999"));
    EXPECT_EQ(rescisao.resolve("603"), std::nullopt);
    EXPECT_EQ(rescisao.resolve("601"), QString("601"));

    // The termination's write carries the cost centre; January to December 2025: 3.75 / 12.
    const Destino d{"202603", "F", "000001", QStringLiteral("CC07")};
    EXPECT_TRUE(rescisao.calcula(d, "F", {"202501", "202601", false},
                                 RegraMedia{"601", "541", Campo::Refer, {{12, 3}}, true}, Moeda(10)));
    EXPECT_FALSE(rescisao.calcula(d, "F", {"202501", "202601", false},
                                  RegraMedia{"601", "541", Campo::Refer, {{12, 3}}, true}, Moeda()));
    plat::Query q(pasta);
    q.setSql("SELECT HCODIGO, REFER, VALOR, CENTCUSTO, FLAG FROM OCORRENC WHERE OCORRMES = '03'");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), "541");
    EXPECT_EQ(MoedaCampo(q.field(1)), Moeda("0.313"));   // r3(3.75 / 12 = 0.3125)
    EXPECT_EQ(MoedaCampo(q.field(2)), Moeda());
    EXPECT_EQ(q.field(3).asString(), "CC07");
    EXPECT_EQ(q.field(4).asString(), "*");
}
