// Formats, typed input, keys and ranges of the report toolkit.
#include "reports/cadastros.h"
#include "reports/entrada.h"
#include "reports/formatos.h"

#include "relatoriofixture.h"

#include <QLocale>

// Checks the small building blocks that the reports share: formatting numbers and dates, reading
// typed input, testing range limits and looking up rows held in memory. Most checks run a table of
// inputs against exact texts. Numbers travel as Moeda with four decimals, and rounding to fewer
// places happens when they are formatted. Refused input arrives as an ErroEntrada whose text is
// compared too. Tests that change the default locale put it back at the end, because it applies to
// the whole process.
TEST(Formatos, NumbersWithBrazilianSeparatorsWhateverTheLocale)
{
    // American separators are the reverse of the Brazilian ones, so any formatting that followed
    // the default locale would show up here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Caso { const char* valor; int largura; int decimais; const char* texto; };
    // The width is a minimum that pads on the left. 1234.5 gives the eight characters 1.234,50 and
    // gets two blanks to reach 10. Rounding comes before grouping: 999.995 becomes 1000.00, gains
    // a separator and fills 9 columns with one blank.
    const Caso casos[] = {
        {"1234.5", 10, 2, "  1.234,50"},
        {"1234.565", 0, 2, "1.234,57"},    // half away from zero from four decimals
        {"1234.5649", 0, 2, "1.234,56"},
        {"-0.005", 6, 2, " -0,01"},
        {"0.004", 6, 2, "  0,00"},          // no "-0,00"
        {"-0.004", 6, 2, "  0,00"},
        {"1234567.891", 9, 2, "1.234.567,89"}, // longer than the width: kept whole
        {"999.995", 9, 2, " 1.000,00"},
        {"12345.67891", 0, 4, "12.345,6789"},
        {"100", 3, 0, "100"},
        {"1000", 0, 0, "1.000"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataN(Moeda(c.valor), c.largura, c.decimais), QString::fromUtf8(c.texto)) << c.valor;
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(FormataValor(Moeda("1234.5")), "1.234,50");
    EXPECT_EQ(FormataReais(Moeda("1234.5")), "R$ 1.234,50");
    // The minus sign goes before the currency symbol, and it disappears when the amount rounds to
    // zero.
    EXPECT_EQ(FormataReais(Moeda("-0.5")), "-R$ 0,50");
    EXPECT_EQ(FormataReais(Moeda("-0.001")), "R$ 0,00");
}

TEST(Formatos, ShortestDecimalAndZeroFilledCodes)
{
    const std::pair<const char*, const char*> curtos[] = {
        {"1234.5", "1234,5"}, {"7", "7"}, {"0", "0"}, {"-0.25", "-0,25"}, {"0.0001", "0,0001"}, {"1000000", "1000000"}};
    // The short form drops trailing zeros and uses no thousands separator, so 1000000 stays a
    // plain run of digits.
    for (const auto& [v, t] : curtos) EXPECT_EQ(DecimalCurto(Moeda(v)), QString::fromLatin1(t)) << v;

    EXPECT_EQ(FormataD(5, 3), "005");
    EXPECT_EQ(FormataD(1234, 3), "1234");
    // The width counts digits only, so the sign comes on top of the three. A longer number is kept
    // whole, whereas Coluna cuts its text to the width.
    EXPECT_EQ(FormataD(-5, 3), "-005");
    EXPECT_EQ(FormataD(7, 10), "0000000007");
    EXPECT_EQ(ChaveCodigo3(5), "005");
    EXPECT_EQ(Coluna(QStringLiteral("ABCDEF"), 4), "ABCD");
    EXPECT_EQ(Coluna(QStringLiteral("AB"), 4), "AB  ");
}

TEST(Formatos, LongDatesAndPeriodsInPortuguese)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DataPorExtenso(QDate(2026, 3, 5)), QString::fromUtf8("05 de março de 2026"));
    EXPECT_EQ(DataPorExtenso(QDate(1999, 12, 31)), "31 de dezembro de 1999");
    // An invalid date prints as an empty text and raises no error.
    EXPECT_EQ(DataPorExtenso(QDate()), "");
    EXPECT_EQ(PeriodoFolha(QDate(2026, 3, 1)), QString::fromUtf8("MARÇO/2026"));
    EXPECT_EQ(PeriodoFolha(QDate(2026, 1, 31)), "JANEIRO/2026");
    QLocale::setDefault(QLocale::c());
}

TEST(Entrada, TypedNumbersReadInTheBrazilianFormatOrAreRefused)
{
    // A fifth decimal is rounded half to even: 0,00005 falls to 0.0000 while 0,00015 rises to
    // 0.0002. The formatting above rounds half away from zero instead.
    const std::pair<const char*, const char*> bons[] = {
        {"0", "0"}, {" 12 ", "12"}, {"1234,56", "1234.56"}, {"1.234,56", "1234.56"}, {"-7,5", "-7.5"},
        {"1.000.000", "1000000"}, {"0,00005", "0.0000"}, {"0,00015", "0.0002"}, {"+3", "3"}};
    for (const auto& [t, v] : bons) EXPECT_EQ(LeNumero(QString::fromLatin1(t)), Moeda(v)) << t;

    // A dot is accepted only as a separator before groups of three digits, so 7.5 is refused and
    // not read as 75 or as seven and a half. A comma needs a digit before it, and a number too
    // large for the type is refused as well.
    const char* ruins[] = {"", " ", "abc", "7.5", "1,2,3", "12.34", "1.2345", "--1", "1e3", ",5", "99999999999999999999"};
    for (const char* t : ruins) {
        try {
            LeNumero(QString::fromLatin1(t));
            ADD_FAILURE() << "accepted " << t;
        } catch (const ErroEntrada& e) {
            // The input is quoted exactly as typed, blanks included, although valid numbers may
            // have blanks around them.
            EXPECT_EQ(e.texto(), QStringLiteral("'") + QString::fromLatin1(t) + QString::fromUtf8("' não é um número válido"));
        }
    }
    EXPECT_EQ(LeInteiro(" 99 "), 99);
    EXPECT_EQ(LeInteiro("-3"), -3);
    EXPECT_THROW(LeInteiro("9,5"), ErroEntrada);
    EXPECT_THROW(LeInteiro(""), ErroEntrada);
    try {
        // The optional second argument names the box and is put in front of the message.
        LeData("32/01/2026", "Data Inicial");
        ADD_FAILURE();
    } catch (const ErroEntrada& e) {
        EXPECT_EQ(e.texto(), QString::fromUtf8("Data Inicial: '32/01/2026' não é uma data válida"));
    }
}

TEST(Entrada, TypedDates)
{
    EXPECT_EQ(LeData("05/03/2026"), QDate(2026, 3, 5));
    // Two-digit years are spread over two centuries: 26 becomes 2026 and 75 becomes 1975.
    EXPECT_EQ(LeData("5/3/26"), QDate(2026, 3, 5));
    EXPECT_EQ(LeData("5/3/75"), QDate(1975, 3, 5));
    // Besides impossible days and months, the list has the blank date mask and the ISO order,
    // which are both refused.
    for (const char* t : {"31/02/2026", "", "  /  /    ", "2026-03-05", "05/13/2026"}) {
        try {
            LeData(QString::fromLatin1(t));
            ADD_FAILURE() << "accepted " << t;
        } catch (const ErroEntrada& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("'") + QString::fromLatin1(t) + QString::fromUtf8("' não é uma data válida"));
        }
    }
}

TEST(Faixas, NameRangeEndingInZHasNoEndOtherNamesCompareInIndexOrder)
{
    const QString z40(40, QLatin1Char('z'));
    const QString brancos(40, QLatin1Char(' '));
    struct Caso { QString inicio, fim; const char* nome; bool dentro; };
    const Caso casos[] = {
        {brancos, z40, "ÁLVARO", true},
        {brancos, z40, "zé", true},
        {brancos, QStringLiteral("ZZZ"), "ÁLVARO", true},
        {brancos, QStringLiteral("MARIA"), "ÁLVARO", false},    // beyond "MARIA" in byte order
        {brancos, QStringLiteral("MARIA"), "MARIA", true},
        {brancos, QStringLiteral("MARIA"), "MARIANA", false},
        {QStringLiteral("B"), z40, "ANA", false},
        {brancos, QStringLiteral("zzz a"), "zzz b", false},     // not only "z": an ordinary end
    };
    for (const Caso& c : casos) {
        // The third argument marks a name range. In such a range an end made only of the letter z,
        // in either case, means no upper limit. That lets in ÁLVARO, whose first letter sorts
        // after z by byte. An end such as MARIA is an ordinary limit that includes MARIA but not
        // MARIANA.
        const FaixaTexto f(c.inicio, c.fim, true);
        EXPECT_EQ(f.contem(QString::fromUtf8(c.nome)), c.dentro) << c.nome << " <= " << c.fim.toStdString();
    }
    // Code ranges keep their end even when it is made of "z".
    EXPECT_TRUE(FaixaTexto(QStringLiteral("000001"), QStringLiteral("zzz"), false).passouDoFim(QString::fromUtf8("Á")));
    // An empty end is not an open one, so an empty final value still acts as a limit. Case and
    // surrounding blanks do not matter.
    EXPECT_FALSE(FimDeNomeAberto(QString()));
    EXPECT_TRUE(FimDeNomeAberto(QStringLiteral(" ZZz ")));
}

class CadastroTest : public RelatorioTest {};

TEST_F(CadastroTest, PositionsByThreeDigitCodeMissingOnesGiveNoRow)
{
    Grava("CARGOS", {{"COD_CARGOS", "005"}, {"NOME_CARGO", "MOTORISTA"}, {"PERC_APOSE", 25}});
    // A second row with the unpadded code 5. ChaveCodigo3(5) gives 005, so the lookup must return
    // MOTORISTA and not this one.
    Grava("CARGOS", {{"COD_CARGOS", "5"}, {"NOME_CARGO", "OUTRO"}});
    CadastroEmMemoria cargos;
    cargos.Carrega("Folha", "CARGOS.db", "COD_CARGOS", {"NOME_CARGO", "PERC_APOSE"});
    const auto* l = cargos.Busca(ChaveCodigo3(5));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Texto("NOME_CARGO"), "MOTORISTA");
    EXPECT_EQ(l->Inteiro("PERC_APOSE"), 25);
    EXPECT_EQ(cargos.Busca(ChaveCodigo3(7)), nullptr);
    // TextoDe and InteiroDe accept a null row and give an empty text or 0, so a failed lookup can
    // be passed straight to them.
    EXPECT_EQ(TextoDe(cargos.Busca("007"), "NOME_CARGO"), "");
    EXPECT_EQ(InteiroDe(nullptr, "PERC_APOSE"), 0);
}
