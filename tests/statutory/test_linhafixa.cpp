/*
 * Exercises LinhaFixa, which builds a line of 360 fixed columns field by field, numbered from 1.
 * Most tests go through comCampo, which puts one field at column 10 and completes the line so that
 * bytes() accepts it. Values that don't fit raise ValorNaoCabe, a wrong layout raises
 * std::logic_error, and negative amounts are only noted in negativos(). The last test covers
 * DigitosInteiros, which turns a floating-point number into digits.
 */
#include "fatias.h"
#include "statutory/linhafixa.h"

#include "platform/encoding.h"
#include "domain/datas.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A line with one field at columns 10.. and blanks elsewhere.
QByteArray comCampo(int largura, const std::function<void(LinhaFixa&)>& poe, LinhaFixa* saida = nullptr)
{
    // This description comes back in the text of ValorNaoCabe, which is how a user finds the row
    // at fault.
    LinhaFixa l(QStringLiteral("funcionário 000123 - ANA"));
    l.brancos(1, 9);
    poe(l);
    // The blanks start right after the field: with a width of 5 they fill columns 15 to 359 (345
    // of them), leaving 360 for the star. A wrong largura would leave a gap or an overlap.
    l.brancos(10 + largura, 360 - 10 - largura).literal(360, QStringLiteral("*"));
    // The copy gives the caller access to negativos(), which the returned bytes don't carry.
    if (saida) *saida = l;
    return l.bytes();
}

} // namespace

TEST(LinhaFixa, FieldKindsFillAndCutToTheirWidth)
{
    using P = std::function<void(LinhaFixa&)>;
    struct Caso { int largura; P poe; const char* esperado; };
    // Numbers keep only their digits, and none at all gives zeros. Text is cut at its end even
    // when right-aligned, and a tab, CR or LF each becomes one blank. Codes are zero-filled when
    // numeric, otherwise left-aligned. The flag of data() picks zeros or blanks for an invalid
    // date. Percentages are written in hundredths: 2.005 is 200.5, rounded to 00201.
    const Caso casos[] = {
        {5, [](LinhaFixa& l) { l.numero(10, 5, "123", "X"); }, "00123"},
        {14, [](LinhaFixa& l) { l.numero(10, 14, "12.345.678/0001-99", "X"); }, "12345678000199"},
        {5, [](LinhaFixa& l) { l.numero(10, 5, "", "X"); }, "00000"},
        {5, [](LinhaFixa& l) { l.numero(10, 5, "abc", "X"); }, "00000"},
        {5, [](LinhaFixa& l) { l.textoADireita(10, 5, "ABC"); }, "  ABC"},
        {5, [](LinhaFixa& l) { l.textoADireita(10, 5, "ABCDEFG"); }, "ABCDE"},
        {5, [](LinhaFixa& l) { l.textoADireita(10, 5, ""); }, "     "},
        {5, [](LinhaFixa& l) { l.textoAEsquerda(10, 5, "ABC"); }, "ABC  "},
        {5, [](LinhaFixa& l) { l.textoAEsquerda(10, 5, "ABCDEFG"); }, "ABCDE"},
        {6, [](LinhaFixa& l) { l.textoAEsquerda(10, 6, "A\tB\r\nC"); }, "A B  C"},
        {6, [](LinhaFixa& l) { l.textoAEsquerda(10, 6, QStringLiteral("Ção ã")); }, "Ção ã "},
        // Decomposed letters are composed before they are counted and encoded.
        {3, [](LinhaFixa& l) { l.textoADireita(10, 3, QString::fromUtf8("C\xCC\xA7")); }, "  Ç"},
        {4, [](LinhaFixa& l) { l.textoAEsquerda(10, 4, QString::fromUtf8("\xE2\x82\xAC\xC5\x82\xF0\x9F\x98\x80x")); }, "€l?x"},
        {2, [](LinhaFixa& l) { l.codigo(10, 2, "H", "X"); }, "H "},
        {2, [](LinhaFixa& l) { l.codigo(10, 2, "I1", "X"); }, "I1"},
        {3, [](LinhaFixa& l) { l.codigo(10, 3, "5", "X"); }, "005"},
        {1, [](LinhaFixa& l) { l.codigo(10, 1, "", "X"); }, " "},
        {8, [](LinhaFixa& l) { l.data(10, QDate(2012, 3, 5), false); }, "05032012"},
        {8, [](LinhaFixa& l) { l.data(10, QDate(), true); }, "00000000"},
        {8, [](LinhaFixa& l) { l.data(10, QDate(), false); }, "        "},
        {8, [](LinhaFixa& l) { l.data(10, DataZero(), true); }, "00000000"},
        {5, [](LinhaFixa& l) { l.percentual(10, Moeda("12.5"), "X"); }, "01250"},
        {5, [](LinhaFixa& l) { l.percentual(10, Moeda("2.005"), "X"); }, "00201"},
        {4, [](LinhaFixa& l) { l.repete(10, 4, '9'); }, "9999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        ConfereFatias(comCampo(c.largura, c.poe), {{10, 9 + c.largura, c.esperado}});
    }
    // One byte per column in the code page.
    const QByteArray l = comCampo(3, [](LinhaFixa& l) { l.textoAEsquerda(10, 3, QStringLiteral("Çã")); });
    // Index 9 is column 10. In UTF-8 the two letters would take four bytes and push every later
    // column to the right.
    EXPECT_EQ(l.mid(9, 3), QByteArray("\xC7\xE3 "));
}

TEST(LinhaFixa, AmountsInWholeCentsRoundedHalfUp)
{
    struct Caso { Moeda v; const char* esperado; };
    // 1234.565 is 123456.5 cents and goes up to 123457, while 0.0049 is 0.49 cents and goes down
    // to zero. Cutting instead of rounding would turn the double 4.35 into 434.
    const Caso casos[] = {
        {Moeda(0), "000000000000000"},
        {Moeda("1234.56"), "000000000123456"},
        {Moeda::deDouble(4.35), "000000000000435"},   // 4.3499999... in the table's double
        {Moeda::deDouble(0.29), "000000000000029"},
        {Moeda("1234.565"), "000000000123457"},
        {Moeda("0.005"), "000000000000001"},
        {Moeda("0.0049"), "000000000000000"},
        {Moeda("-12.34"), "000000000000000"},
    };
    for (const Caso& c : casos) {
        LinhaFixa l;
        const QByteArray b = comCampo(15, [&](LinhaFixa& x) { x.valor(10, c.v, "VALOR"); }, &l);
        ConfereFatias(b, {{10, 24, c.esperado}});
        // A negative amount is written as zeros, so negativos() is the one place where it still
        // shows.
        EXPECT_EQ(l.negativos().isEmpty(), c.v.sinal() >= 0) << c.esperado;
    }
    LinhaFixa l;
    comCampo(15, [](LinhaFixa& x) { x.valor(10, Moeda("-12.34"), "Remuneração"); }, &l);
    EXPECT_EQ(l.negativos(), QStringList{QStringLiteral("Remuneração: -12,34")});
}

TEST(LinhaFixa, ValuesLongerThanTheirFieldStopTheRun)
{
    using P = std::function<void(LinhaFixa&)>;
    // Each value is one character too long: 12 digits for 11, two for one, 16 digits of cents for
    // 15, and 100000 hundredths for five columns. Unlike text, these are never cut, since a
    // shortened number would be a different number.
    const P casos[] = {
        [](LinhaFixa& l) { l.numero(10, 11, "123456789012", "NR_PIS"); },
        [](LinhaFixa& l) { l.codigo(10, 1, "12", "NR_PIS"); },
        [](LinhaFixa& l) { l.valor(10, Moeda("10000000000000.00"), "NR_PIS"); },
        [](LinhaFixa& l) { l.percentual(10, Moeda("1000"), "NR_PIS"); },
    };
    for (const P& poe : casos) {
        try {
            // The error leaves comCampo while the field is being placed, so the width of 15 need
            // not match the fields here.
            comCampo(15, poe);
            ADD_FAILURE() << "no error";
        } catch (const ValorNaoCabe& e) {
            EXPECT_TRUE(e.texto().contains("NR_PIS")) << e.what();
            EXPECT_TRUE(e.texto().contains(QStringLiteral("funcionário 000123 - ANA"))) << e.what();
        }
    }
}

TEST(LinhaFixa, GapsOverlapsAndAMissingStarAreProgrammingErrors)
{
    LinhaFixa lacuna;
    // Column 101 stays unfilled. A gap can only be found by bytes(), once the line is meant to be
    // complete.
    lacuna.brancos(1, 100).brancos(102, 258).literal(360, "*");
    EXPECT_THROW(lacuna.bytes(), std::logic_error);

    LinhaFixa sobreposta;
    sobreposta.brancos(1, 100);
    // Overlaps and columns outside 1 to 360 are refused at once, when the field is placed: column
    // 100 is already taken, and three columns from 359 would end at 361.
    EXPECT_THROW(sobreposta.zeros(100, 2), std::logic_error);
    EXPECT_THROW(sobreposta.zeros(359, 3), std::logic_error);
    EXPECT_THROW(sobreposta.zeros(0, 1), std::logic_error);

    LinhaFixa semEstrela;
    semEstrela.brancos(1, 360);
    EXPECT_THROW(semEstrela.bytes(), std::logic_error);

    LinhaFixa certa;
    certa.brancos(1, 359).literal(360, "*");
    // The line end comes on top of the 360 columns, making 362 bytes.
    EXPECT_EQ(certa.bytes(), QByteArray(359, ' ') + "*\r\n");
}

TEST(LinhaFixa, DigitsOfFloatingPointFields)
{
    EXPECT_EQ(DigitosInteiros(12345678901.0), "12345678901");
    // A value a hair below a whole number is taken as that number, but a real fraction such as
    // 12.7 is dropped, not rounded. The sign is lost too, and 1e20 shows that the digits may
    // exceed a 64-bit integer.
    EXPECT_EQ(DigitosInteiros(5.9999999999), "6");
    EXPECT_EQ(DigitosInteiros(12.7), "12");
    EXPECT_EQ(DigitosInteiros(-42), "42");
    EXPECT_EQ(DigitosInteiros(1e20), "100000000000000000000");
    EXPECT_EQ(DigitosInteiros(0), "0");
}
