/*
 * Checks the SEFIP records by writing one line from small fixtures and comparing column slices of
 * it, numbered from 1 with both ends included. Each test starts from a valid state, branch and
 * worker, changes the few fields under test and calls a writer, which returns the line as bytes.
 * The state goes in by reference because writers also leave results in it, such as the list of
 * negative amounts and the 13th-salary movement base, so cases build a new one. Questions to the
 * user are caught by scripted messages. The last tests cross writers with categories, inscription
 * lengths and awkward texts.
 */
#include "fatias.h"
#include "statutory/registrossefip.h"

#include "platform/messages.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sefip;

namespace {

// Shared by the branch fixture and the test with awkward sources, which needs a valid CGC while
// the other texts vary.
const QString kCgc = QStringLiteral("12345678000199");

// PER_GRPS17 (23.5) and COD_SAT (2) differ on purpose, so a rate taken from the wrong one shows up
// in columns 215 to 216 of record 10. PER_FILANT 12.5 stays unseen with FPAS 515 and appears as
// 01250 when a case switches to 639.
Filial filial()
{
    Filial f;
    f.CODIGO = "001";
    f.CGC = kCgc;
    f.NOME = "EMPRESA TESTE LTDA";
    f.FIL_ENDERE = "RUA DAS FLORES 100";
    f.FIL_BAIRRO = "CENTRO";
    f.FIL_CEP = "01310100";
    f.FIL_CIDADE = "SAO PAULO";
    f.FIL_ESTADO = "SP";
    f.FIL_FONE = "1133334444";
    f.FIL_ALTEND = "N";
    f.COD_CNAE = "4711302";
    f.FIL_ALTCNA = "N";
    f.SIMPLES = "1";
    f.COD_FPAS = "515";
    f.COD_GRPS18 = "0115";
    f.COD_PAGA = "2100";
    f.PER_GRPS17 = Moeda("23.5");
    f.COD_SAT = "2";
    f.PER_FILANT = Moeda("12.5");
    return f;
}

// The competence 201203 lies after the cut-off periods the tests probe, and code 115 with payroll
// "F" is the ordinary case, so a test reaches a special rule by changing one field. The advance
// and instalment amounts run 1.23, 2.34, 3.45 and so on: with no two alike, fields swapped in
// records 12 or 21 are detected.
Estado estado()
{
    Estado e;
    e.Competencia = "201203";
    e.PeriodoFolha = "201203";
    e.TipoFolha = "F";
    e.CodRecolhimento = "115";
    e.TipoRemessa = "1";
    e.IndRecolFGTS = "1";
    e.Modalidade = " ";
    e.DataRecolFGTS = QDate(2012, 4, 6);
    e.IndRecolINSS = "1";
    e.DataRecolINSS = QDate(2012, 4, 20);
    e.CnpjFornecedor = "11222333000181";
    e.SalarioFamiliaEmpresa = Moeda("58.86");
    e.SalarioMaternidadeEmpresa = Moeda("1200.50");
    e.RetencaoTomador = Moeda("150");
    e.FaturasTomador = Moeda("1363.64");
    e.RemuneracaoSem13 = Moeda("2500");
    e.ValorDescontado = Moeda("275");
    ValoresEmpresa& v = e.valores;
    v.ewLicMat = Moeda("100");
    v.ewReceita = Moeda("2500.75");
    v.ewTipo = "P";
    v.ewRurJur = Moeda("10.5");
    v.ewProces = "12345";
    v.ewProces1 = "2011";
    v.ewVara = "12";
    v.ewIniPerPle = "01/2011";
    v.ewFimPerPle = "12/2011";
    v.ewCompens = Moeda("300");
    v.ewInipercom = "01/2012";
    v.ewFimPerCom = "02/2012";
    v.ewAntINSS = Moeda("1.23");
    v.ewAntOutFol = Moeda("2.34");
    v.ewAntINSSRu = Moeda("3.45");
    v.ewAntOutRur = Moeda("4.56");
    v.ewAntReceit = Moeda("5.67");
    v.ewParcFgts1 = Moeda("6.78");
    v.ewParcFgts2 = Moeda("7.89");
    v.ewParcFgtsT = Moeda("8.9");
    v.ewVlrCoop = Moeda("9.01");
    return e;
}

// Blanks around the CGC, the area code and the phone, and a hyphen in the postal code, make the
// header test prove that the writer cleans its input. " 011" and "33334444 " must join as
// 001133334444.
Responsavel responsavel()
{
    return {"1", " 98765432000110 ", "CONTABIL ALFA", "MARIA", "AV PAULISTA 1000", "BELA VISTA",
            "01310-100", "SAO PAULO", "SP", " 011", "33334444 ", "contato@alfa.example"};
}

// Dismissal and return have different causes ("J " and "Z1") and dates (15 and 10 March), so the
// two writers of record 32 cannot be confused. VINCULO 1 belongs to the category sets behind the
// conditional fields, so the base worker has them filled in. Cause "J " raises no FGTS question.
Funcionario funcionario()
{
    Funcionario f;
    f.CODFUN = "000123";
    f.NOME = "JOSÉ DA SILVA";
    f.NR_PIS = "12345678901";
    f.NR_CART = "54321";
    f.SERIE = "123";
    f.ENDERECO = "RUA A 10";
    f.BAIRRO = "JARDIM DAS ACÁCIAS DO NORTE";
    f.CEP = "04567-000";
    f.CIDADE = "SÃO PAULO";
    f.UF = "SP";
    f.CBO = "514320";
    f.CAUS_RESC = "J ";
    f.CAUS_RETOR = "Z1";
    f.DT_ADMIS = QDate(2010, 2, 1);
    f.DT_OPCAO = QDate(2010, 2, 1);
    f.DT_NASC = QDate(1980, 7, 15);
    f.DT_AFAST = QDate(2012, 3, 15);
    f.DT_RETORNO = QDate(2012, 3, 10);
    f.VINCULO = 1;
    return f;
}

Tomador tomador()
{
    return {"1", "55666777000122", "TOMADORA BETA SA", "RUA B 20", "LAPA", "05050000", "SAO PAULO", "SP"};
}

// The defaults match the CODFUN of the worker fixture and the PeriodoFolha of the state, so the
// row counts as the worker's own in the period. Pass another code or period to build a row that
// should not match.
TomadorDoFuncionario tomadorDoFuncionario(const QString& codfun = "000123", const QString& anoMes = "201203")
{
    return {tomador(), {codfun, anoMes, {}, {}, {}}};
}

// Occurrence "02" is valid and nonblank, so a record 30 test that does not deal with occurrences
// neither throws nor leaves columns 200 to 201 empty.
const Cargo kCargo{"02", {}};

// One change of the fixture and the slice it decides.
struct Caso {
    // Shown by SCOPED_TRACE when the case fails; without it the shared loop would not tell which
    // row broke.
    const char* nome;
    // Receives new copies of the fixtures and may change any of the three before the line is
    // written.
    std::function<void(Estado&, Filial&, Funcionario&)> muda;
    // First and last column of the slice, counted from 1 and both included, so 215 and 216 cover
    // two characters.
    int inicio, fim;
    QString esperado;
};

using Escritor = std::function<QByteArray(Estado&, const Filial&, const Funcionario&)>;

// Rebuilds the state, branch and worker for each row, so a change such as Competencia = "199809"
// cannot reach the next case and the rows may be reordered freely. It checks one slice per case; a
// rule that touches several fields needs several rows or one slice wide enough to span them.
void confereCasos(const Escritor& escreve, std::initializer_list<Caso> casos)
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Estado e = estado();
        Filial f = filial();
        Funcionario fun = funcionario();
        c.muda(e, f, fun);
        ConfereFatias(escreve(e, f, fun), {{c.inicio, c.fim, c.esperado}});
    }
}

class RegistrosSefip : public ::testing::Test {
protected:
    // Lives as long as each test, so a writer's question lands in its shown list. Tests that need
    // chosen answers create their own instance in an inner scope.
    plat::ScriptedMessages mensagens;
};

} // namespace

// With indicator "1" the collection date is left out even though the state holds 6 April 2012:
// columns 301 to 310 are the indicator, the modality and eight columns of date. The social
// security field at 311 to 319 behaves alike, with one indicator and eight columns of date.
TEST_F(RegistrosSefip, Header00)
{
    Estado e = estado();
    ConfereFatias(GravaTip00(e, responsavel()),
                  {{1, 2, "00"},
                   {3, 53, rep(51, ' ')},
                   {54, 54, "1"},
                   {55, 55, "1"},
                   {56, 69, "98765432000110"},
                   {70, 99, aDireita(30, "CONTABIL ALFA")},
                   {100, 119, aDireita(20, "MARIA")},
                   {120, 169, aDireita(50, "AV PAULISTA 1000")},
                   {170, 189, aDireita(20, "BELA VISTA")},
                   {190, 197, "01310100"},
                   {198, 217, aDireita(20, "SAO PAULO")},
                   {218, 219, "SP"},
                   {220, 231, "001133334444"},
                   {232, 291, aDireita(60, "contato@alfa.example")},
                   {292, 297, "201203"},
                   {298, 300, "115"},
                   {301, 310, "1" + rep(9, ' ')},
                   {311, 319, "1" + rep(8, ' ')},
                   {320, 326, rep(7, ' ')},
                   {327, 327, "1"},
                   {328, 341, "11222333000181"},
                   {342, 359, rep(18, ' ')}});
}

// Each expected text is one column of FGTS indicator, one of modality and eight of date. For code
// 307 with indicator "2" and modality "9", "2106042012" reads as indicator 2, modality 1 and
// 06/04/2012. Codes 640 and 145, and 345 with payroll "D", turn a stored "1" into "2" with its
// date and a blank modality, while 903 and 211 blank the ten columns.
TEST_F(RegistrosSefip, HeaderRulesAForTheFgtsIndicatorModalityAndDate)
{
    struct C { const char* cod; const char* tipo; const char* ind; const char* mod; QString esperado; };
    const C casos[] = {
        {"640", "F", "1", "1", "2 06042012"},
        {"145", "F", "1", "1", "2 06042012"},
        {"345", "D", "1", "1", "2 06042012"},
        {"903", "F", "2", "1", rep(10, ' ')},
        {"211", "F", "2", "1", rep(10, ' ')},
        {"115", "D", "2", "1", " 1" + rep(8, ' ')},
        {"307", "F", "2", "9", "2106042012"},
        {"337", "F", "1", "9", "11" + rep(8, ' ')},
        {"115", "F", "2", " ", "2 06042012"},
        {"115", "F", "1", "9", "19" + rep(8, ' ')},
        {"115", "F", "5", "", "5 " + rep(8, ' ')},
    };
    for (const C& c : casos) {
        SCOPED_TRACE(c.cod);
        Estado e = estado();
        e.CodRecolhimento = c.cod;
        e.TipoFolha = c.tipo;
        e.IndRecolFGTS = c.ind;
        e.Modalidade = c.mod;
        ConfereFatias(GravaTip00(e, responsavel()), {{301, 310, c.esperado}});
    }
}

// The slice is one indicator column and eight of date, and the date appears just with indicator
// "2". Periods before 199810 and the codes 145, 317, 660 and 911 force "3" whatever is stored. The
// rows 199809 and 199810 hold the boundary on both sides, and 201213 shows that a month 13
// compares like any later period.
TEST_F(RegistrosSefip, HeaderRulesBForTheSocialSecurityIndicatorAndDate)
{
    struct C { const char* comp; const char* cod; const char* ind; QString esperado; };
    const C casos[] = {
        {"199809", "115", "2", "3" + rep(8, ' ')},
        {"199810", "115", "2", "220042012"},
        {"201203", "145", "1", "3" + rep(8, ' ')},
        {"201203", "317", "1", "3" + rep(8, ' ')},
        {"201203", "660", "2", "3" + rep(8, ' ')},
        {"201203", "911", "2", "3" + rep(8, ' ')},
        {"201203", "115", "1", "1" + rep(8, ' ')},
        {"201213", "650", "2", "220042012"},
    };
    for (const C& c : casos) {
        // One operand must be a std::string, because two C string pointers cannot be joined with
        // +.
        SCOPED_TRACE(std::string(c.comp) + " " + c.cod);
        Estado e = estado();
        e.Competencia = c.comp;
        e.CodRecolhimento = c.cod;
        e.IndRecolINSS = c.ind;
        ConfereFatias(GravaTip00(e, responsavel()), {{311, 319, c.esperado}});
    }
}

// The slices cover columns 1 to 359 without a gap, so a wrong field width moves its neighbours and
// is reported. Money is in cents over 15 columns: a family allowance of 58.86 becomes
// 000000000005886. The philanthropy percentage is blank because FPAS 515 does not ask for it.
TEST_F(RegistrosSefip, Company10)
{
    Estado e = estado();
    ConfereFatias(GravaTip10(e, filial()),
                  {{1, 2, "10"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 53, rep(36, '0')},
                   {54, 93, aDireita(40, "EMPRESA TESTE LTDA")},
                   {94, 143, aDireita(50, "RUA DAS FLORES 100")},
                   {144, 163, aDireita(20, "CENTRO")},
                   {164, 171, "01310100"},
                   {172, 191, aDireita(20, "SAO PAULO")},
                   {192, 193, "SP"},
                   {194, 205, "001133334444"},
                   {206, 206, "N"},
                   {207, 213, "4711302"},
                   {214, 214, "N"},
                   // RAT: the rate of COD_SAT (2%) times ten, not the GPS percentage.
                   {215, 216, "20"},
                   {217, 217, "0"},
                   {218, 218, "1"},
                   {219, 221, "515"},
                   {222, 225, "0115"},
                   {226, 229, "2100"},
                   {230, 234, rep(5, ' ')},
                   {235, 249, "000000000005886"},
                   {250, 264, "000000000120050"},
                   {265, 279, rep(15, '0')},
                   {280, 280, "0"},
                   {281, 294, rep(14, '0')},
                   {295, 310, rep(16, ' ')},
                   {311, 355, rep(45, '0')},
                   {356, 359, rep(4, ' ')}});
}

TEST_F(RegistrosSefip, Company10ConditionalFields)
{
    // The worker is ignored: record 10 depends on the state and the branch alone, and the
    // parameter exists so that the lambda fits Escritor.
    const auto escreve = [](Estado& e, const Filial& f, const Funcionario&) { return GravaTip10(e, f); };
    using E = Estado;
    using F = Filial;
    using U = Funcionario;
    // Rows with a period come in pairs around a limit. Maternity pay is written in 199911, zero
    // from 199912 to 200308 and written again from 200309, so each edge is tested on both sides.
    // An absent value is blank in the code fields but zeros in the amounts. The rows without a
    // valid Cod Sat prove that FPAS 604 and periods before 199810 settle the RAT before the stored
    // rate is read; otherwise they would throw.
    confereCasos(escreve, {
        // RAT
        {"RAT before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; }, 215, 216, "  "},
        {"RAT 145", [](E& e, F&, U&) { e.CodRecolhimento = "145"; }, 215, 216, "  "},
        {"RAT 660", [](E& e, F&, U&) { e.CodRecolhimento = "660"; }, 215, 216, "  "},
        {"RAT FPAS 604", [](E&, F& f, U&) { f.COD_FPAS = "604"; }, 215, 216, "00"},
        {"RAT FPAS 868", [](E&, F& f, U&) { f.COD_FPAS = "868"; }, 215, 216, "00"},
        {"RAT FPAS 604 without Cod Sat", [](E&, F& f, U&) { f.COD_FPAS = "604"; f.COD_SAT = ""; }, 215, 216, "00"},
        {"RAT before 199810 without Cod Sat", [](E& e, F& f, U&) { e.Competencia = "199809"; f.COD_SAT = "7"; }, 215, 216, "  "},
        {"RAT 1", [](E&, F& f, U&) { f.COD_SAT = "1"; }, 215, 216, "10"},
        {"RAT 2,0", [](E&, F& f, U&) { f.COD_SAT = "2,0"; }, 215, 216, "20"},
        {"RAT 3.0", [](E&, F& f, U&) { f.COD_SAT = " 3.0 "; }, 215, 216, "30"},
        {"RAT 0", [](E&, F& f, U&) { f.COD_SAT = "0"; }, 215, 216, "00"},
        {"RAT not the GPS percentage", [](E&, F& f, U&) { f.PER_GRPS17 = Moeda("5.8"); }, 215, 216, "20"},
        // SIMPLES
        {"SIMPLES before 199612", [](E& e, F&, U&) { e.Competencia = "199611"; }, 218, 218, " "},
        {"SIMPLES 640", [](E& e, F&, U&) { e.CodRecolhimento = "640"; }, 218, 218, " "},
        {"SIMPLES 130", [](E& e, F& f, U&) { e.CodRecolhimento = "130"; f.SIMPLES = "2"; }, 218, 218, "1"},
        {"SIMPLES FPAS 639", [](E&, F& f, U&) { f.COD_FPAS = "639"; f.SIMPLES = "2"; }, 218, 218, "1"},
        {"SIMPLES stored", [](E&, F& f, U&) { f.SIMPLES = "2"; }, 218, 218, "2"},
        {"SIMPLES empty", [](E&, F& f, U&) { f.SIMPLES = ""; }, 218, 218, " "},
        // FPAS
        {"FPAS 779", [](E&, F& f, U&) { f.COD_FPAS = "779"; }, 219, 221, "   "},
        {"FPAS 620", [](E&, F& f, U&) { f.COD_FPAS = "620"; }, 219, 221, "   "},
        // Other entities
        {"entities before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; }, 222, 225, "    "},
        {"entities 345", [](E& e, F&, U&) { e.CodRecolhimento = "345"; }, 222, 225, "    "},
        {"entities FPAS 582", [](E&, F& f, U&) { f.COD_FPAS = "582"; }, 222, 225, "0000"},
        {"entities SIMPLES 2", [](E&, F& f, U&) { f.SIMPLES = "2"; }, 222, 225, "    "},
        {"entities SIMPLES 3", [](E&, F& f, U&) { f.SIMPLES = "3"; }, 222, 225, "    "},
        // The SIMPLES written (1 for code 130) decides, not the one stored.
        {"entities SIMPLES 2 with 130", [](E& e, F& f, U&) { e.CodRecolhimento = "130"; f.SIMPLES = "2"; }, 222, 225, "0115"},
        // GPS payment code
        {"GPS 155", [](E& e, F&, U&) { e.CodRecolhimento = "155"; }, 226, 229, "    "},
        {"GPS before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; }, 226, 229, "    "},
        {"GPS 650", [](E& e, F&, U&) { e.CodRecolhimento = "650"; }, 226, 229, "2100"},
        // Philanthropy
        {"philanthropy 639 from 199904", [](E& e, F& f, U&) { e.Competencia = "199904"; f.COD_FPAS = "639"; }, 230, 234, "01250"},
        {"philanthropy 639 before 199904", [](E& e, F& f, U&) { e.Competencia = "199903"; f.COD_FPAS = "639"; }, 230, 234, "     "},
        // Family allowance
        {"family 307", [](E& e, F&, U&) { e.CodRecolhimento = "307"; }, 235, 249, "000000000005886"},
        {"family 905", [](E& e, F&, U&) { e.CodRecolhimento = "905"; }, 235, 249, "000000000005886"},
        {"family 150", [](E& e, F&, U&) { e.CodRecolhimento = "150"; }, 235, 249, rep(15, '0')},
        {"family D", [](E& e, F&, U&) { e.TipoFolha = "D"; }, 235, 249, rep(15, '0')},
        {"family before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; }, 235, 249, rep(15, '0')},
        // Maternity pay window
        {"maternity 199911", [](E& e, F&, U&) { e.Competencia = "199911"; }, 250, 264, "000000000120050"},
        {"maternity 199912", [](E& e, F&, U&) { e.Competencia = "199912"; }, 250, 264, rep(15, '0')},
        {"maternity 200308", [](E& e, F&, U&) { e.Competencia = "200308"; }, 250, 264, rep(15, '0')},
        {"maternity 200309", [](E& e, F&, U&) { e.Competencia = "200309"; }, 250, 264, "000000000120050"},
        {"maternity D", [](E& e, F&, U&) { e.TipoFolha = "D"; }, 250, 264, rep(15, '0')},
        {"maternity before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; }, 250, 264, rep(15, '0')},
    });
}

// The accepted spellings are narrow: "2" and "2,0" give a rate in the previous test, while "02"
// and "2,5" are refused here. Stopping matters because a made-up rate would still fill two columns
// and look correct.
TEST_F(RegistrosSefip, ACodSatThatHoldsNoRatRateStopsTheRunNamingTheBranchAndTheField)
{
    for (const char* cod : {"", "  ", "7", "23", "2,5", "02", "A"}) {
        SCOPED_TRACE(cod);
        Estado e = estado();
        Filial f = filial();
        f.COD_SAT = cod;
        // A plain EXPECT_THROW could not look at the message, so the exception is caught and its
        // opening compared. Reaching ADD_FAILURE means the writer accepted the bad code.
        try {
            GravaTip10(e, f);
            ADD_FAILURE() << "no error";
        } catch (const ErroGeracao& x) {
            EXPECT_TRUE(x.texto().startsWith("Filial 001 - EMPRESA TESTE LTDA: o campo Cod Sat")) << x.texto().toStdString();
        }
    }
}

// Periods are typed as MM/AAAA and written as AAAAMM, so 01/2011 becomes 201101. Numbers are
// zero-filled to their width, such as lawsuit 12345 in 11 columns and court 12 in five. The steps
// after the full check change the same state, so their order counts.
TEST_F(RegistrosSefip, CompanyAdditional12)
{
    Estado e = estado();
    ConfereFatias(GravaTip12(e, filial()),
                  {{1, 2, "12"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 53, rep(36, '0')},
                   {54, 68, "000000000010000"},
                   {69, 83, "000000000250075"},
                   {84, 84, "P"},
                   {85, 99, rep(15, '0')},
                   {100, 114, "000000000001050"},
                   {115, 125, "00000012345"},
                   {126, 129, "2011"},
                   {130, 134, "00012"},
                   // The lawsuit period AAAAMM, as the layout writes every period (typed 01/2011).
                   {135, 140, "201101"},
                   {141, 146, "201112"},
                   {147, 161, "000000000030000"},
                   {162, 167, "201201"},
                   {168, 173, "201202"},
                   {174, 188, "000000000000123"},
                   {189, 203, "000000000000234"},
                   {204, 218, "000000000000345"},
                   {219, 233, "000000000000456"},
                   {234, 248, "000000000000567"},
                   {249, 263, "000000000000678"},
                   {264, 278, "000000000000789"},
                   {279, 293, "000000000000890"},
                   {294, 308, "000000000000901"},
                   {309, 359, rep(51, '0')}});

    // The start of the lawsuit period and the end of the compensation period are emptied while
    // their partners stay filled, which shows that the ends of a period are treated separately.
    e.valores.ewIniPerPle = e.valores.ewFimPerCom = "";
    e.valores.ewTipo = "";
    // No period informed: blanks, which the layout asks for an absent period ("000000" is refused).
    ConfereFatias(GravaTip12(e, filial()), {{84, 84, " "}, {135, 140, rep(6, ' ')}, {168, 173, rep(6, ' ')}});
    // An input mask left unfilled, with just its slash, counts as no period and must not be read
    // as an invalid one.
    e.valores.ewFimPerPle = "  /    ";
    ConfereFatias(GravaTip12(e, filial()), {{141, 146, rep(6, ' ')}});

    // A month without its leading zero is neither empty nor MM/AAAA, so the writer stops instead
    // of guessing.
    e.valores.ewInipercom = "1/2012";
    EXPECT_THROW(GravaTip12(e, filial()), ErroGeracao);
    // The bad period has to be cleared first, or the next call could stop on it and never show the
    // error of the lawsuit number, which has 12 digits for 11 columns.
    e.valores.ewInipercom = "";
    e.valores.ewProces = "123456789012";
    EXPECT_THROW(GravaTip12(e, filial()), ValorNaoCabe);

    // The overlong lawsuit number is still in the state, so an empty result without an exception
    // shows that code 150 drops the record before that number is formatted. A caller has to expect
    // an empty line here.
    e.CodRecolhimento = "150";
    EXPECT_TRUE(GravaTip12(e, filial()).isEmpty());
}

// The card number and its series are zero-filled to seven and five columns, 54321 becoming 0054321
// and 123 becoming 00123, and the postal code loses its hyphen. Accented letters take one column
// each, as the cut district shows.
TEST_F(RegistrosSefip, WorkerRegisterChange14)
{
    Estado e = estado();
    ConfereFatias(GravaTip14(e, filial(), funcionario()),
                  {{1, 2, "14"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 53, rep(36, '0')},
                   {54, 64, "12345678901"},
                   {65, 72, "01022010"},
                   {73, 74, "01"},
                   {75, 144, aDireita(70, "JOSÉ DA SILVA")},
                   {145, 151, "0054321"},
                   {152, 156, "00123"},
                   {157, 206, aDireita(50, "RUA A 10")},
                   // The district of 25 characters loses its end in 20 columns.
                   {207, 226, "JARDIM DAS ACÁCIAS D"},
                   {227, 234, "04567000"},
                   {235, 254, aDireita(20, "SÃO PAULO")},
                   {255, 256, "SP"},
                   {257, 359, rep(103, ' ')}});

    const auto escreve = [](Estado& e, const Filial& f, const Funcionario& u) { return GravaTip14(e, f, u); };
    using E = Estado;
    using F = Filial;
    using U = Funcionario;
    // The two admission rows separate two kinds of absence: a category that does not report the
    // date leaves blanks, while a reporting category with an empty date writes zeros. Category 2
    // shows that the card follows a different set from the admission date, since it lacks the date
    // but carries the card.
    confereCasos(escreve, {
        {"admission outside the set", [](E&, F&, U& u) { u.VINCULO = 2; }, 65, 72, rep(8, ' ')},
        {"admission empty", [](E&, F&, U& u) { u.DT_ADMIS = QDate(); }, 65, 72, "00000000"},
        {"card outside the set", [](E&, F&, U& u) { u.VINCULO = 5; }, 145, 156, rep(12, ' ')},
        {"card of category 2", [](E&, F&, U& u) { u.VINCULO = 2; }, 145, 156, "005432100123"},
        {"UF empty", [](E&, F&, U& u) { u.UF = ""; }, 255, 256, "  "},
    });
}

// Records 20 and 21 begin alike, with the branch in columns 3 to 17 and the taker's type and
// number in 18 to 32. Record 20 then carries the taker's address and amounts, such as the
// retention of 150 as 000000000015000, and record 21 the compensation and instalments that record
// 12 also holds.
TEST_F(RegistrosSefip, ServiceTaker20And21)
{
    Estado e = estado();
    ConfereFatias(GravaTip20(e, filial(), tomador()),
                  {{1, 2, "20"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 18, "1"},
                   {19, 32, "55666777000122"},
                   {33, 53, rep(21, '0')},
                   {54, 93, aDireita(40, "TOMADORA BETA SA")},
                   {94, 143, aDireita(50, "RUA B 20")},
                   {144, 163, aDireita(20, "LAPA")},
                   {164, 171, "05050000"},
                   {172, 191, aDireita(20, "SAO PAULO")},
                   {192, 193, "SP"},
                   {194, 197, "    "},
                   {198, 212, "000000000005886"},
                   {213, 227, rep(15, '0')},
                   {228, 228, "0"},
                   {229, 242, rep(14, '0')},
                   {243, 257, "000000000015000"},
                   {258, 272, "000000000136364"},
                   {273, 317, rep(45, '0')},
                   {318, 359, rep(42, ' ')}});

    // The taker stays the same in these cases, because the rules under test depend on the state.
    const auto escreve = [](Estado& e, const Filial& f, const Funcionario&) { return GravaTip20(e, f, tomador()); };
    using E = Estado;
    using F = Filial;
    using U = Funcionario;
    // The GPS code works the other way round from record 10: code 155 fills it here and blanks it
    // there, and the ordinary code 115 leaves it blank here. SalFamInformado turns the family
    // allowance to zeros, so an amount already informed is not written again for a later taker.
    confereCasos(escreve, {
        {"GPS 155", [](E& e, F&, U&) { e.CodRecolhimento = "155"; }, 194, 197, "2100"},
        {"GPS 910", [](E& e, F&, U&) { e.CodRecolhimento = "910"; }, 194, 197, "2100"},
        {"GPS 155 before 199810", [](E& e, F&, U&) { e.Competencia = "199809"; e.CodRecolhimento = "155"; }, 194, 197, "    "},
        {"family already informed", [](E& e, F&, U&) { e.SalFamInformado = true; }, 198, 212, rep(15, '0')},
        {"family D", [](E& e, F&, U&) { e.TipoFolha = "D"; }, 198, 212, rep(15, '0')},
        {"no retention", [](E& e, F&, U&) { e.RetencaoTomador = Moeda(0); }, 243, 257, rep(15, '0')},
    });

    ConfereFatias(GravaTip21(e, filial(), tomador()),
                  {{1, 2, "21"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 18, "1"},
                   {19, 32, "55666777000122"},
                   {33, 53, rep(21, '0')},
                   {54, 68, "000000000030000"},
                   {69, 74, "201201"},
                   {75, 80, "201202"},
                   {81, 95, "000000000000123"},
                   {96, 110, "000000000000234"},
                   {111, 125, "000000000000678"},
                   {126, 140, "000000000000789"},
                   {141, 155, "000000000000890"},
                   {156, 359, rep(204, ' ')}});
    // A compensation period not informed is blank, as in record 12.
    e.valores.ewInipercom = e.valores.ewFimPerCom = "";
    // One slice of twelve columns covers both ends of the period, AAAAMM twice.
    ConfereFatias(GravaTip21(e, filial(), tomador()), {{69, 80, rep(12, ' ')}});
}

// The name is aligned with the opposite helper from the one used for records 14 and 32, so the
// three must not be made to share one call. The CBO 514320 becomes 05143, a zero and its first
// four digits. The worker's discount of 275 is in cents at 202 to 216, while the fields for bases
// not set in the state are zeros.
TEST_F(RegistrosSefip, Worker30)
{
    Estado e = estado();
    const TomadorDoFuncionario t = tomadorDoFuncionario();
    ConfereFatias(GravaTip30(e, filial(), funcionario(), kCargo, &t),
                  {{1, 2, "30"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 32, "155666777000122"},
                   {33, 43, "12345678901"},
                   {44, 51, "01022010"},
                   {52, 53, "01"},
                   {54, 123, aEsquerda(70, "JOSÉ DA SILVA")},
                   {124, 134, "00000000123"},
                   {135, 141, "0054321"},
                   {142, 146, "00123"},
                   {147, 154, "01022010"},
                   {155, 162, "15071980"},
                   {163, 167, "05143"},
                   {168, 182, "000000000250000"},
                   {183, 197, rep(15, '0')},
                   {198, 199, "  "},
                   {200, 201, "02"},
                   {202, 216, "000000000027500"},
                   {217, 231, rep(15, '0')},
                   {232, 246, rep(15, '0')},
                   {247, 261, rep(15, '0')},
                   {262, 359, rep(98, ' ')}});
}

TEST_F(RegistrosSefip, Worker30ConditionalFields)
{
    // Passing nullptr as the taker keeps these cases free of the matching rule, which has its own
    // test below.
    const auto escreve = [](Estado& e, const Filial& f, const Funcionario& u) {
        return GravaTip30(e, f, u, kCargo, nullptr);
    };
    using E = Estado;
    using F = Filial;
    using U = Funcionario;
    // The CBO has two forms: the new one is a zero and four digits, 514320 giving 05143, and the
    // old one, chosen by CBOAntigo "S", is the first five digits, giving 51432. In payroll "D"
    // columns 168 to 197 are zeros and the base at 232 to 246 shows 2500, while the monthly
    // payroll writes Base13Movimento, 7.00, in that same place. A retired worker changes
    // occurrence 02 to 05.
    confereCasos(escreve, {
        {"CBO new", [](E&, F&, U& u) { u.CBO = "514320"; }, 163, 167, "05143"},
        {"CBO new short", [](E&, F&, U& u) { u.CBO = "123"; }, 163, 167, "00123"},
        {"CBO old", [](E& e, F&, U& u) { e.CBOAntigo = "S"; u.CBO = "95130"; }, 163, 167, "95130"},
        {"CBO old of six digits", [](E& e, F&, U& u) { e.CBOAntigo = "S"; u.CBO = "514320"; }, 163, 167, "51432"},
        {"CBO old short", [](E& e, F&, U& u) { e.CBOAntigo = "S"; u.CBO = "123"; }, 163, 167, "00123"},
        {"CBO empty", [](E&, F&, U& u) { u.CBO = ""; }, 163, 167, "00000"},
        {"640 blanks both dates", [](E& e, F&, U&) { e.CodRecolhimento = "640"; }, 147, 162, rep(16, ' ')},
        {"option date empty", [](E&, F&, U& u) { u.DT_OPCAO = QDate(); }, 147, 154, rep(8, ' ')},
        {"category 13 admission", [](E&, F&, U& u) { u.VINCULO = 13; }, 44, 51, rep(8, '0')},
        {"category 13 registration", [](E&, F&, U& u) { u.VINCULO = 13; }, 124, 134, rep(11, ' ')},
        {"category 13 card", [](E&, F&, U& u) { u.VINCULO = 13; }, 135, 146, rep(12, '0')},
        {"category 13 dates", [](E&, F&, U& u) { u.VINCULO = 13; }, 147, 162, rep(16, ' ')},
        {"category 12 birth only", [](E&, F&, U& u) { u.VINCULO = 12; }, 147, 162, rep(8, ' ') + "15071980"},
        {"short registration", [](E&, F&, U& u) { u.CODFUN = "123"; }, 124, 134, "00000000123"},
        {"class of category 14", [](E&, F&, U& u) { u.VINCULO = 14; u.CLAS_INSS = "3"; }, 198, 199, "03"},
        {"class of category 14 in D", [](E& e, F&, U& u) { e.TipoFolha = "D"; u.VINCULO = 14; u.CLAS_INSS = "3"; }, 198, 199, "  "},
        {"retired", [](E&, F&, U& u) { u.APOSENT = 1; }, 200, 201, "05"},
        {"13th payroll", [](E& e, F&, U&) { e.TipoFolha = "D"; e.Base13GPS = Moeda("2500"); e.Base13Movimento = Moeda("7"); }, 168, 261,
         rep(30, '0') + "  02" + "000000000027500" + rep(15, '0') + "000000000250000" + rep(15, '0')},
        {"monthly payroll bases", [](E& e, F&, U&) { e.Base13GPS = Moeda("2500"); e.Base13Movimento = Moeda("7"); e.BaseCalculoINSS = Moeda("2500"); }, 217, 261,
         QString("000000000250000") + "000000000000700" + "000000000250000"},
    });

    // The position's occurrence: blanks (never exposed) for none, else its first two characters
    // zero-filled; the layout allows only blank or 01 to 08.
    const std::pair<const char*, const char*> ocorrencias[] = {
        {"", "  "}, {"  ", "  "}, {"01", "01"}, {"4", "04"}, {"08", "08"}, {" 8", "08"}};
    // Blanks around the code are dropped before the zero is added, so " 8" and "4" come out as 08
    // and 04, and a code of blanks means none.
    for (const auto& [cod, esperado] : ocorrencias) {
        SCOPED_TRACE(cod);
        Estado e = estado();
        ConfereFatias(GravaTip30(e, filial(), funcionario(), Cargo{cod, "005"}, nullptr), {{200, 201, esperado}});
    }
    // "0" and "00" are refused and not taken as a blank, and "09" and "10" sit just above the
    // range. The message quotes the code as stored and names the position, here 005, so that the
    // user can find the record to correct.
    for (const char* cod : {"9", "09", "0", "00", "10", "A1"}) {
        SCOPED_TRACE(cod);
        Estado e = estado();
        try {
            GravaTip30(e, filial(), funcionario(), Cargo{cod, "005"}, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ErroGeracao& x) {
            EXPECT_EQ(x.texto(), QStringLiteral("Cargo 005: a ocorrencia \"%1\" deve ser de 01 a 08 ou ficar em branco.").arg(cod));
        }
    }
}

// Both keys have to match, the worker's CODFUN and the payroll period. The second and third rows
// each break one key, and a failed match leaves the 15 taker columns blank, the same as having no
// taker.
TEST_F(RegistrosSefip, Worker30CarriesTheTakerOnlyForTheWorkersRowOfThePeriod)
{
    struct C { const char* nome; std::optional<TomadorDoFuncionario> t; QString esperado; };
    const C casos[] = {
        {"the worker's row of the period", tomadorDoFuncionario(), "155666777000122"},
        {"another worker's row", tomadorDoFuncionario("000124"), rep(15, ' ')},
        {"another period", tomadorDoFuncionario("000123", "201202"), rep(15, ' ')},
        {"no taker", std::nullopt, rep(15, ' ')},
    };
    for (const C& c : casos) {
        SCOPED_TRACE(c.nome);
        Estado e = estado();
        // The pointer goes straight to the value held in the optional, which stays alive in the
        // table during the call; an empty optional becomes nullptr.
        ConfereFatias(GravaTip30(e, filial(), funcionario(), kCargo, c.t ? &*c.t : nullptr), {{18, 32, c.esperado}});
    }
}

// A competence whose month is 13 produces record 30 for some categories and an empty line for the
// rest, which the caller must not take for a failure. VINCULO 99 is left out because it stands for
// category 11, which is not among them.
TEST_F(RegistrosSefip, Worker30OfACompetence13OnlyForItsCategories)
{
    for (int v : {1, 2, 3, 4, 5, 7, 11, 12, 13, 19, 20, 21, 26, 99}) {
        Estado e = estado();
        e.Competencia = "201113";
        e.TipoFolha = "D";
        Funcionario fun = funcionario();
        fun.VINCULO = v;
        const bool escrito = v == 1 || v == 4 || v == 7 || v == 12 || v == 19 || v == 20 || v == 21 || v == 26;
        const QByteArray l = GravaTip30(e, filial(), fun, kCargo, nullptr);
        EXPECT_EQ(!l.isEmpty(), escrito) << v;
        // The shape check makes sense just for a written line, since an empty one has no columns.
        if (escrito) FormaDeLinha(l);
    }
    // The same category 13 that gets no line in 201113 does get one in 201112, so the restriction
    // comes from the month and not from the category alone.
    Estado e = estado();
    e.Competencia = "201112";
    Funcionario fun = funcionario();
    fun.VINCULO = 13;
    EXPECT_FALSE(GravaTip30(e, filial(), fun, kCargo, nullptr).isEmpty());
}

// The rule starts on 21 December: the 20th gives zeros and the 21st one cent, written as
// 000000000000001. A November day after the 20th does not count, so month and day are tested
// together, and payroll "D" is left out. The cent is also stored in the state, where later code
// can read it.
TEST_F(RegistrosSefip, Worker30AMovementAfter20DecemberInformsOneCent)
{
    struct C { QDate afast; const char* tipo; QString esperado; Moeda base; };
    const C casos[] = {
        {QDate(2012, 12, 21), "F", "000000000000001", Moeda("0.01")},
        {QDate(2012, 12, 31), "I", "000000000000001", Moeda("0.01")},
        {QDate(2012, 12, 20), "F", rep(15, '0'), Moeda(0)},
        {QDate(2012, 11, 21), "F", rep(15, '0'), Moeda(0)},
        {QDate(2012, 12, 21), "D", rep(15, '0'), Moeda(0)},
        // The empty date is day zero, 30 December 1899: no movement.
        {QDate(), "F", rep(15, '0'), Moeda(0)},
    };
    for (const C& c : casos) {
        SCOPED_TRACE(c.afast.toString().toStdString() + " " + c.tipo);
        Estado e = estado();
        e.TipoFolha = c.tipo;
        Funcionario fun = funcionario();
        fun.DT_AFAST = c.afast;
        ConfereFatias(GravaTip30(e, filial(), fun, kCargo, nullptr), {{232, 246, c.esperado}});
        // The writer must leave the base in the state in agreement with the line, zero included.
        EXPECT_EQ(e.Base13Movimento, c.base);
    }
}

// Two functions write type 32: GravTip32D takes CAUS_RESC and DT_AFAST, and GravTip32R takes
// CAUS_RETOR and DT_RETORNO. The taker's row here is from 201101 and is still accepted, unlike in
// record 30, but it must belong to the same worker, as the row for 000124 shows.
TEST_F(RegistrosSefip, WorkerMovement32)
{
    Estado e = estado();
    // The taker's period is not compared in record 32.
    const TomadorDoFuncionario t = tomadorDoFuncionario("000123", "201101");
    ConfereFatias(GravTip32D(e, filial(), funcionario(), &t),
                  {{1, 2, "32"},
                   {3, 3, "1"},
                   {4, 17, "12345678000199"},
                   {18, 32, "155666777000122"},
                   {33, 43, "12345678901"},
                   {44, 51, "01022010"},
                   {52, 53, "01"},
                   {54, 123, aDireita(70, "JOSÉ DA SILVA")},
                   {124, 125, "J "},
                   {126, 133, "15032012"},
                   {134, 134, " "},
                   {135, 359, rep(225, ' ')}});
    ConfereFatias(GravTip32R(e, filial(), funcionario(), &t),
                  {{18, 32, "155666777000122"}, {124, 125, "Z1"}, {126, 133, "10032012"}, {134, 134, " "}});
    // Neither the dismissal with "J " nor the return has put a question so far, and so column 134
    // is blank in both lines.
    EXPECT_TRUE(mensagens.shown.empty());

    const TomadorDoFuncionario outro = tomadorDoFuncionario("000124");
    ConfereFatias(GravTip32D(e, filial(), funcionario(), &outro), {{18, 32, rep(15, ' ')}});

    // Category 13 does not report the admission date, and the two writers mark that differently:
    // blanks in the dismissal and zeros in the return.
    Funcionario fora = funcionario();
    fora.VINCULO = 13;
    ConfereFatias(GravTip32D(e, filial(), fora, nullptr), {{44, 51, rep(8, ' ')}});
    ConfereFatias(GravTip32R(e, filial(), fora, nullptr), {{44, 51, rep(8, '0')}});
    // An empty dismissal date is written as zeros and not as blanks, and the record is still
    // produced.
    fora.DT_AFAST = QDate();
    ConfereFatias(GravTip32D(e, filial(), fora, nullptr), {{126, 133, rep(8, '0')}});
}

TEST_F(RegistrosSefip, WorkerMovement32CodesAndTheFgtsQuestion)
{
    struct C { const char* causa; plat::MsgButton resposta; const char* codigo; const char* fgts; bool pergunta; };
    const C casos[] = {
        {"I", plat::BtnYes, "I1", "S", true},
        {"I ", plat::BtnNo, "I1", "N", true},
        {"I2", plat::BtnYes, "I2", "S", true},
        {"L ", plat::BtnNo, "L ", "N", true},
        {"L", plat::BtnYes, "L ", "S", true},
        {"N", plat::BtnYes, "N1", " ", false},
        {"N2", plat::BtnYes, "N2", " ", false},
        {"H", plat::BtnYes, "H ", " ", false},
        {"", plat::BtnYes, "  ", " ", false},
    };
    for (const C& c : casos) {
        SCOPED_TRACE(c.causa);
        // A new instance per case starts with an empty shown list, so the count below belongs to
        // this cause alone.
        plat::ScriptedMessages m;
        // The answer is prepared even for causes that should not ask, so a wrong question shows up
        // as a count of one.
        m.answer(c.resposta);
        Estado e = estado();
        Funcionario fun = funcionario();
        fun.CAUS_RESC = c.causa;
        ConfereFatias(GravTip32D(e, filial(), fun, nullptr), {{124, 125, c.codigo}, {134, 134, c.fgts}});
        // This must be fatal, because the checks that follow read the first message and would
        // index an empty list if the question was missing.
        ASSERT_EQ(m.shown.size(), c.pergunta ? 1u : 0u);
        if (c.pergunta) {
            EXPECT_EQ(m.shown[0].kind, plat::MsgKind::Confirmation);
            EXPECT_EQ(m.shown[0].buttons, unsigned(plat::BtnYes | plat::BtnNo));
            EXPECT_EQ(m.shown[0].text, QStringLiteral("O funcionário 000123-JOSÉ DA SILVA\nRecolheu FGTS?"));
        }
    }
    // The return never asks.
    plat::ScriptedMessages m;
    Estado e = estado();
    Funcionario fun = funcionario();
    // This cause makes the dismissal ask, so silence here shows that the return does not apply the
    // question to CAUS_RESC.
    fun.CAUS_RESC = "I1";
    GravTip32R(e, filial(), fun, nullptr);
    EXPECT_TRUE(m.shown.empty());
}

TEST_F(RegistrosSefip, Trailer90)
{
    Estado e = estado();
    ConfereFatias(GravaTip90(e), {{1, 2, "90"}, {3, 53, rep(51, '9')}, {54, 359, rep(306, ' ')}});
}

// The category is VINCULO in two digits, except that 99 is written as 11. Records 14, 30 and both
// forms of 32 are compared because they must name the same category for one worker.
TEST_F(RegistrosSefip, CategoryOfTheWorker)
{
    struct C { int vinculo; const char* esperado; };
    const C casos[] = {{99, "11"}, {7, "07"}, {1, "01"}, {26, "26"}, {0, "00"}};
    for (const C& c : casos) {
        SCOPED_TRACE(c.vinculo);
        Estado e = estado();
        Funcionario fun = funcionario();
        fun.VINCULO = c.vinculo;
        ConfereFatias(GravaTip14(e, filial(), fun), {{73, 74, c.esperado}});
        ConfereFatias(GravaTip30(e, filial(), fun, kCargo, nullptr), {{52, 53, c.esperado}});
        ConfereFatias(GravTip32D(e, filial(), fun, nullptr), {{52, 53, c.esperado}});
        ConfereFatias(GravTip32R(e, filial(), fun, nullptr), {{52, 53, c.esperado}});
    }
    // The sets of categories hold written categories: VINCULO 99 is category 11 in every field.
    Estado e = estado();
    Funcionario fun = funcionario();
    // The code has to be translated before the sets are consulted: tested as 99 it would belong to
    // no set and lose the admission date and the registration number.
    fun.VINCULO = 99;
    ConfereFatias(GravaTip14(e, filial(), fun), {{65, 72, "01022010"}});
    ConfereFatias(GravaTip30(e, filial(), fun, kCargo, nullptr), {{44, 51, "01022010"}, {124, 134, "00000000123"}});
}

// The length of the CGC chooses between "1" and "2", and the number is zero-filled to 14 columns.
// At 13 characters the records disagree on purpose in this test: record 10 writes "2" and the
// others "1", so one shared rule for both would break a row.
TEST_F(RegistrosSefip, InscriptionTypeByTheLengthOfTheCgc)
{
    struct C { const char* cgc; const char* tip10; const char* outros; const char* numero; };
    const C casos[] = {
        {"12345678000199", "1", "1", "12345678000199"},
        {"1234567890123", "2", "1", "01234567890123"},
        {"123456789012", "2", "2", "00123456789012"},
    };
    for (const C& c : casos) {
        SCOPED_TRACE(c.cgc);
        Estado e = estado();
        Filial f = filial();
        f.CGC = c.cgc;
        const TomadorDoFuncionario t = tomadorDoFuncionario();
        ConfereFatias(GravaTip10(e, f), {{3, 3, c.tip10}, {4, 17, c.numero}});
        // Seven writers share the branch columns 3 to 17. Code 115 keeps record 12 in the list,
        // since code 150 would return an empty line for it.
        for (const QByteArray& l : {GravaTip12(e, f), GravaTip14(e, f, funcionario()), GravaTip20(e, f, tomador()),
                                    GravaTip21(e, f, tomador()), GravaTip30(e, f, funcionario(), kCargo, &t),
                                    GravTip32D(e, f, funcionario(), &t), GravTip32R(e, f, funcionario(), &t)})
            ConfereFatias(l, {{1, 2, Colunas(l, 1, 2)}, {3, 3, c.outros}, {4, 17, c.numero}});
    }
}

// Crosses five kinds of text with ten lines. Empty, overlong, accented and control characters must
// change the content of the fields but not the width of the line, as one extra or missing column
// would shift the fields after it.
TEST_F(RegistrosSefip, EveryLineHas360ColumnsWhateverTheSourcesHold)
{
    // 120 characters exceed the widest text field checked in these records, the worker's name with
    // 70 columns, so the text fields have to cut it.
    const QString longo = QString(120, QLatin1Char('X'));
    const QString acentos = QStringLiteral("ÇÃO ação çã Ç ã");
    const QString controles = QStringLiteral("A\tB\nC\rD\x01\x7f");
    struct Fonte { const char* nome; QString texto; QString codigo1; QString codigo2; };
    const Fonte fontes[] = {
        {"empty", "", "", ""},
        {"short", "A", "1", "I"},
        {"overlong", longo, "2", "I4"},
        {"accented", acentos, QStringLiteral("Ç"), QStringLiteral("ã")},
        {"control characters", controles, "\t", "\n"},
    };
    for (const Fonte& s : fontes) {
        SCOPED_TRACE(s.nome);
        Estado e;
        // The empty source also uses a default Estado, so missing dates, codes and amounts are
        // tried along with missing texts; the other sources keep the filled state.
        if (s.texto.isEmpty()) e = Estado{};
        else e = estado();
        e.TipoRemessa = s.codigo1;
        e.Modalidade = s.codigo1;
        Responsavel r{s.codigo1, "", s.texto, s.texto, s.texto, s.texto, "", s.texto, s.codigo2, "", "", s.texto};
        Filial f;
        f.CGC = s.texto.isEmpty() ? "" : kCgc;
        f.NOME = f.FIL_ENDERE = f.FIL_BAIRRO = f.FIL_CIDADE = f.FIL_ESTADO = s.texto;
        f.FIL_ALTEND = f.FIL_ALTCNA = f.SIMPLES = s.codigo1;
        f.COD_FPAS = f.COD_GRPS18 = f.COD_PAGA = s.codigo2;
        // Has to stay a valid rate for the sources, because an empty or odd Cod Sat stops record
        // 10 with an exception before its width can be measured.
        f.COD_SAT = "1";
        Funcionario fun;
        fun.CODFUN = s.codigo2;
        fun.NOME = fun.ENDERECO = fun.BAIRRO = fun.CIDADE = s.texto;
        fun.UF = fun.CAUS_RESC = fun.CAUS_RETOR = s.codigo2;
        fun.CBO = fun.CLAS_INSS = s.texto;
        fun.VINCULO = 1;
        Tomador tom{s.codigo1, "", s.texto, s.texto, s.texto, "", s.texto, s.codigo2};
        // The worker code and period are copied from the same sources so that the row matches in
        // record 30 and the taker columns are filled from the awkward data instead of being left
        // blank.
        const TomadorDoFuncionario t{tom, {fun.CODFUN, e.PeriodoFolha, {}, {}, {}}};
        e.valores.ewTipo = s.codigo1;
        const QByteArray linhas[] = {
            GravaTip00(e, r),          GravaTip10(e, f),      GravaTip12(e, f),
            GravaTip14(e, f, fun),     GravaTip20(e, f, tom), GravaTip21(e, f, tom),
            GravaTip30(e, f, fun, Cargo{"04", {}}, &t),     GravTip32D(e, f, fun, &t),
            GravTip32R(e, f, fun, &t), GravaTip90(e),
        };
        for (const QByteArray& l : linhas) {
            FormaDeLinha(l);
            // Just the first 360 bytes are searched, so what follows the last column does not
            // count. A tab or line break within them would come from a source text and split or
            // disturb the record.
            EXPECT_FALSE(l.left(360).contains('\n') || l.left(360).contains('\r') || l.left(360).contains('\t'));
        }
    }
}

// The file receives zeros, and the amount survives in negativos as a message with the worker, the
// field and the value with a decimal comma. Comparing the whole list also proves that the other
// amounts of the line added no entry.
TEST_F(RegistrosSefip, NegativeAmountsAreWrittenAsZerosAndListed)
{
    Estado e = estado();
    e.RemuneracaoSem13 = Moeda("-12.34");
    ConfereFatias(GravaTip30(e, filial(), funcionario(), kCargo, nullptr), {{168, 182, rep(15, '0')}});
    EXPECT_EQ(e.negativos, QStringList{QStringLiteral("funcionário 000123 - JOSÉ DA SILVA: remuneração sem 13º: -12,34")});
}

// A PIS of 12 digits does not fit in columns 33 to 43. It is not cut, because 11 digits of it
// would look like another valid number, and the message names the table field and the worker so
// that the user can find the record.
TEST_F(RegistrosSefip, ANumberLongerThanItsFieldStopsTheRunNamingTheWorker)
{
    Estado e = estado();
    Funcionario fun = funcionario();
    fun.NR_PIS = "123456789012";
    try {
        GravaTip30(e, filial(), fun, kCargo, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const ValorNaoCabe& x) {
        EXPECT_EQ(x.texto(), QStringLiteral("O valor 123456789012 do campo CADFUN.NR_PIS não cabe em 11 posições "
                                            "(funcionário 000123 - JOSÉ DA SILVA)."));
    }
}

TEST_F(RegistrosSefip, CategorySetsDecideWhichWorkerFieldsAreWritten)
{
    // Per VINCULO, "1" where the field carries its value, in this order: record 14 admission and
    // CTPS; record 30 admission, registration, CTPS, option date and birth date; record 32 admission.
    // The layout asks the admission date of categories 01, 03 to 07, 11, 12, 19 to 21 and 26 in
    // every record that has it; VINCULO 99 is category 11.
    struct Campo { int registro, inicio, fim; QString valor, ausente; };
    // The last member holds what the field shows when the category does not report it, and this
    // varies by record: the admission date is blank in records 14 and 32 but zeros in 30.
    const Campo campos[] = {
        {14, 65, 72, "01022010", rep(8, ' ')},      {14, 145, 156, "005432100123", rep(12, ' ')},
        {30, 44, 51, "01022010", rep(8, '0')},      {30, 124, 134, "00000000123", rep(11, ' ')},
        {30, 135, 146, "005432100123", rep(12, '0')}, {30, 147, 154, "01022010", rep(8, ' ')},
        {30, 155, 162, "15071980", rep(8, ' ')},    {32, 44, 51, "01022010", rep(8, ' ')},
    };
    // Each mark belongs to the field at the same position above. For category 2, "01011000" means
    // the card in record 14, then the registration and the card in record 30, and none of the
    // dates.
    const std::pair<int, const char*> categorias[] = {
        {1, "11111111"}, {2, "01011000"}, {3, "11111111"}, {4, "11111111"}, {5, "10110111"},
        {6, "11101111"}, {7, "11111111"}, {11, "10110001"}, {12, "10110011"}, {13, "00000000"},
        {19, "10110011"}, {21, "10110011"}, {26, "10110011"}, {99, "10110001"},
    };
    for (const auto& [vinculo, marcas] : categorias) {
        SCOPED_TRACE(vinculo);
        Estado e = estado();
        Funcionario fun = funcionario();
        fun.VINCULO = vinculo;
        const QByteArray l14 = GravaTip14(e, filial(), fun);
        const QByteArray l30 = GravaTip30(e, filial(), fun, kCargo, nullptr);
        const QByteArray l32 = GravTip32D(e, filial(), fun, nullptr);
        // The limit equals the number of fields and the length of each mark string. A new field
        // needs a mark in every category and a higher limit, or it will not be checked.
        for (int i = 0; i < 8; ++i) {
            const Campo& c = campos[i];
            const QByteArray& l = c.registro == 14 ? l14 : c.registro == 30 ? l30 : l32;
            ConfereFatias(l, {{c.inicio, c.fim, marcas[i] == '1' ? c.valor : c.ausente}});
        }
    }
}
