// The GRRF records field by field: 00 header, 10 company, 40 dismissed employee, 90 trailer.
#include "fatias.h"
#include "statutory/registrosgrrf.h"

#include <gtest/gtest.h>

using namespace grrf;

namespace {

// The CGC has 14 digits, which gives inscription type "1" in the records. The phone has ten digits
// for a field of twelve, so the company record shows it as 001133334444. SIMPLES "2" and FPAS 515
// are written as they stand; the company test changes the FPAS to reach the mapped case.
sefip::Filial filial()
{
    sefip::Filial f;
    f.CGC = "12345678000199";
    f.NOME = "EMPRESA TESTE LTDA";
    f.FIL_ENDERE = "RUA DAS FLORES 100";
    f.FIL_BAIRRO = "CENTRO";
    f.FIL_CEP = "01310100";
    f.FIL_CIDADE = "SAO PAULO";
    f.FIL_ESTADO = "SP";
    f.FIL_FONE = "1133334444";
    f.COD_CNAE = "4711302";
    f.SIMPLES = "2";
    f.COD_FPAS = "515";
    return f;
}

// The PIS is held both in the embedded sefip worker and in r.pis, and the two carry the same
// number here. FLAG_13I "N" selects notice kind "1", so the base fixture writes the notice date
// and leaves the indemnified amount at zero.
Funcionario funcionario()
{
    Funcionario r;
    sefip::Funcionario& f = r.f;
    f.CODFUN = "000123";
    f.NOME = QString::fromUtf8("JOSÉ DA SILVA");
    f.NR_PIS = "12345678901";
    f.NR_CART = "12345";
    f.SERIE = "123";
    f.CBO = "411005";
    f.CAUS_RESC = "I1";
    f.DT_ADMIS = QDate(2010, 3, 1);
    f.DT_NASC = QDate(1980, 7, 15);
    f.DT_OPCAO = QDate(2010, 3, 1);
    f.DT_AFAST = QDate(2012, 3, 20);
    f.VINCULO = 1;
    r.pis = f.NR_PIS;
    r.SEXO = "M";
    r.INSTRUCAO = "7";
    r.HR_SEMAN = "44";
    r.NR_CPF = "12345678909";
    r.FLAG_13I = "N";
    r.FLAG_AVISO = "N";
    r.VLR_FGTSBA = Moeda("1500.25");
    return r;
}

Estado estado()
{
    Estado e;
    e.DataRecolGrrf = QDate(2012, 4, 2);
    e.DataAvisoPrevio = QDate(2012, 2, 20);
    e.CodSaque = "01";
    e.BaseMesAnterior = Moeda("2000");
    e.Base13MesAnterior = Moeda("166.67");
    e.RemuneracaoRescisao = Moeda("1234.565");
    e.AvisoIndenizadoNormal = Moeda("2500");
    e.AvisoIndenizado13 = Moeda("208.33");
    return e;
}

} // namespace

// The responsible party comes with blanks around its CGC, a hyphen in its postal code and a
// three-digit area code. The line must hold bare digits, with 011 filled to 0011, and 2 April 2012
// as 02042012, day first.
TEST(RegistrosGrrf, HeaderRightAlignsItsTextsAndCarriesTheCollectionDate)
{
    Estado e = estado();
    const sefip::Responsavel r{"1",         " 98765432000110 ", "CONTABIL ALFA", "MARIA", "AV PAULISTA 1000", "BELA VISTA",
                               "01310-100", "SAO PAULO",        "SP",            "011",   "33334444",         "a@b.example"};
    ConfereFatias(GravaTip00(e, r), {
        {1, 2, "00"}, {3, 53, rep(51, ' ')}, {54, 54, "2"}, {55, 55, "1"}, {56, 69, "98765432000110"},
        {70, 99, aDireita(30, "CONTABIL ALFA")}, {100, 119, aDireita(20, "MARIA")},
        {120, 169, aDireita(50, "AV PAULISTA 1000")}, {170, 189, aDireita(20, "BELA VISTA")},
        {190, 197, "01310100"}, {198, 217, aDireita(20, "SAO PAULO")}, {218, 219, "SP"},
        {220, 223, "0011"}, {224, 231, "33334444"}, {232, 291, aDireita(60, "a@b.example")},
        {292, 299, "02042012"}, {300, 359, rep(60, ' ')}, {360, 360, "*"},
    });
}

TEST(RegistrosGrrf, CompanyRecordLeftAlignsItsTextsAndMapsFpas868ToSimples1)
{
    Estado e = estado();
    sefip::Filial f = filial();
    ConfereFatias(GravaTip10(e, f), {
        {1, 2, "10"}, {3, 3, "1"}, {4, 17, "12345678000199"}, {18, 53, rep(36, '0')},
        {54, 93, aEsquerda(40, "EMPRESA TESTE LTDA")}, {94, 143, aEsquerda(50, "RUA DAS FLORES 100")},
        {144, 163, aEsquerda(20, "CENTRO")}, {164, 171, "01310100"}, {172, 191, aEsquerda(20, "SAO PAULO")},
        {192, 193, "SP"}, {194, 205, "001133334444"}, {206, 212, "4711302"}, {213, 213, "2"},
        {214, 216, "515"}, {217, 359, rep(143, ' ')},
    });

    // A 12-digit CEI: type "2", zero-filled; FPAS 868 writes SIMPLES "1".
    f.CGC = "123456789012";
    // One slice covers two neighbouring fields: "1868" is SIMPLES "1" followed by FPAS 868,
    // although the fixture still stores SIMPLES "2".
    f.COD_FPAS = "868";
    ConfereFatias(GravaTip10(e, f), {{3, 3, "2"}, {4, 17, "00123456789012"}, {213, 216, "1868"}});
    // 13 characters count as a CNPJ.
    f.CGC = "1234567890123";
    ConfereFatias(GravaTip10(e, f), {{3, 3, "1"}, {4, 17, "01234567890123"}});
}

// The slices run on without a gap from column 1 to 359, so a field that grows or shrinks shifts
// its neighbours and is noticed. Amounts are in cents, filled with zeros to 15 columns.
TEST(RegistrosGrrf, EmployeeRecordFieldByField)
{
    Estado e = estado();
    const Funcionario fun = funcionario();
    ConfereFatias(GravaTip40(e, filial(), fun, {}), {
        {1, 2, "40"}, {3, 3, "1"}, {4, 17, "12345678000199"}, {18, 18, "0"}, {19, 32, rep(14, '0')},
        {33, 43, "12345678901"}, {44, 51, "01032010"}, {52, 53, "01"},
        {54, 123, aEsquerda(70, QString::fromUtf8("JOSÉ DA SILVA"))}, {124, 130, "0012345"}, {131, 135, "00123"},
        {136, 136, "1"}, {137, 138, "07"}, {139, 146, "15071980"}, {147, 148, "44"},
        // "00" and the first four digits of the CBO.
        {149, 154, "004110"}, {155, 162, "01032010"}, {163, 164, "I1"}, {165, 172, "20032012"},
        {173, 175, "01 "}, {176, 176, "1"}, {177, 184, "20022012"}, {185, 185, "S"}, {186, 193, rep(8, ' ')},
        {194, 208, rep(15, '0')},
        {209, 223, "000000000216667"},   // 2000 + 166.67
        {224, 238, "000000000123457"},   // 1234.565 rounded half up
        {239, 253, rep(15, '0')},        // FLAG_13I "N": no indemnified notice
        {254, 254, "N"}, {255, 259, "00000"}, {260, 274, rep(15, '0')}, {275, 285, "12345678909"},
        {286, 288, "000"}, {289, 292, "0000"}, {293, 305, rep(13, '0')}, {306, 320, "000000000150025"},
        {321, 359, rep(39, ' ')},
    });
    // The writer takes the Estado by reference and adds refused amounts to negativos, so a clean
    // employee must leave that list empty.
    EXPECT_TRUE(e.negativos.isEmpty());
}

// "N" alone gives kind "1" with the notice date. The other values tried give kind "2" and a blank
// date, and of these just "S" carries the amount, so an empty or unknown flag pays nothing.
TEST(RegistrosGrrf, NoticeKindFollowsFlag13IAndTheAmountsOnlyWhenIndemnified)
{
    struct Caso { const char* flag13i; const char* tipo; QString data; const char* valor; };
    const Caso casos[] = {
        {"N", "1", "20022012", "000000000000000"},
        {"S", "2", rep(8, ' '), "000000000270833"},   // 2500 + 208.33
        {"", "2", rep(8, ' '), "000000000000000"},
        {"X", "2", rep(8, ' '), "000000000000000"},
    };
    for (const Caso& c : casos) {
        Estado e = estado();
        Funcionario fun = funcionario();
        fun.FLAG_13I = c.flag13i;
        ConfereFatias(GravaTip40(e, filial(), fun, {}),
                      {{176, 176, c.tipo}, {177, 184, c.data}, {239, 253, c.valor}});
    }
}

// The percentage has two implied decimals in five columns: 30 becomes 03000, and 12.345 becomes
// 1234.5 hundredths, rounded up to 01235. A nonzero first member decides the mark "P" even when
// there is no percentage.
TEST(RegistrosGrrf, AlimonyMarkAndPercentage)
{
    struct Caso { Pensao pensao; const char* marca; const char* perc; };
    const Caso casos[] = {
        {{0, std::nullopt}, "N", "00000"},
        {{0, Moeda("30")}, "N", "00000"},     // SAL_FAM 0: nothing, whatever HISTFP holds
        {{7, Moeda("30")}, "P", "03000"},
        {{7, Moeda("12.345")}, "P", "01235"},
        {{7, std::nullopt}, "P", "00000"},    // the item is not in HISTFP
    };
    for (const Caso& c : casos) {
        Estado e = estado();
        ConfereFatias(GravaTip40(e, filial(), funcionario(), c.pensao), {{254, 254, c.marca}, {255, 259, c.perc}});
    }
}

// Both codes keep their text and are filled with blanks on the right, the cause to two columns and
// the withdrawal code to three, so "1" is written as "1  " and never as "001".
TEST(RegistrosGrrf, CauseInItsStoredFormZeroFilledAndWithdrawalCodeBlankFilled)
{
    const std::pair<const char*, const char*> causas[] = {{"L", "L "}, {"L ", "L "}, {"I2", "I2"}, {"I4", "I4"}};
    for (const auto& [causa, escrito] : causas) EXPECT_EQ(CausaRescisaoGrrf(causa), escrito) << causa;

    const std::pair<const char*, const char*> saques[] = {{"01", "01 "}, {"", "   "}, {"1", "1  "}, {"05A", "05A"}};
    for (const auto& [saque, escrito] : saques) {
        Estado e = estado();
        e.CodSaque = saque;
        Funcionario fun = funcionario();
        fun.f.CAUS_RESC = "L";
        ConfereFatias(GravaTip40(e, filial(), fun, {}), {{163, 164, "L "}, {173, 175, escrito}});
    }
}

// The previous-month base is a sum, -3000 + 166.67 = -2833.33, so a negative part makes the whole
// field zero and the worker is listed once. The -10 is also written as zeros but adds no entry.
TEST(RegistrosGrrf, NegativeAmounts)
{
    Estado e = estado();
    e.RemuneracaoRescisao = Moeda("-10");
    e.BaseMesAnterior = Moeda("-3000");
    Funcionario fun = funcionario();
    const QByteArray l = GravaTip40(e, filial(), fun, {});
    // The termination-month remuneration is zero by rule; any other negative amount is listed.
    ConfereFatias(l, {{224, 238, rep(15, '0')}, {209, 223, rep(15, '0')}});
    // A fatal assertion is needed here, since the next statement indexes the first entry and must
    // not run on an empty list.
    ASSERT_EQ(e.negativos.size(), 1);
    EXPECT_TRUE(e.negativos[0].startsWith(QString::fromUtf8("funcionário 000123 - JOSÉ DA SILVA: remuneração do mês anterior")))
        << e.negativos[0].toStdString();
}

// The weekly hours have two columns, 147 and 148. "440" would need three, and the writer throws
// instead of cutting it to "44", which would look like a valid value.
TEST(RegistrosGrrf, NumbersTooLongStopTheRun)
{
    Estado e = estado();
    Funcionario fun = funcionario();
    fun.HR_SEMAN = "440";
    EXPECT_THROW(GravaTip40(e, filial(), fun, {}), ValorNaoCabe);
}

// A default Estado is enough, because the trailer expects constant content: nines up to column 53,
// blanks and the closing asterisk.
TEST(RegistrosGrrf, Trailer)
{
    Estado e;
    ConfereFatias(GravaTip90(e), {{1, 2, "90"}, {3, 53, rep(51, '9')}, {54, 359, rep(306, ' ')}, {360, 360, "*"}});
}
