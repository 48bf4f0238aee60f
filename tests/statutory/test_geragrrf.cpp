// The GRRF run: its checks, the companies and employees it takes, the amounts of record 40,
// the file pinned by golden bytes, GRRF.RE and grrf.db.
#include "fatias.h"
#include "grrffixture.h"

#include "demo/demo.h"
#include "domain/calculoemandamento.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <tuple>

using grrf::FormularioGrrf;
using grrf::GeradorGrrf;

namespace {

const QByteArray kAntigo = "ARQUIVO ANTERIOR\r\n";
const QString kNenhuma = QStringLiteral("Nenhuma empresa foi gravada no arquivo c:\\CAIXA\\GRRF\\GRRF.TXT; "
                                        "o arquivo anterior foi mantido.");

// Column slices of the records 40 of a file, by the employee's PIS (columns 33-43).
QStringList pisGravados(const QList<QByteArray>& ls)
{
    QStringList r;
    for (const QByteArray& l : ls)
        if (l.startsWith("40")) r << Colunas(l, 33, 43);
    return r;
}

class GeraGrrfTest : public GrrfTest {
protected:
    // The golden company: three employees of the March 2026 payroll.
    void funcionariosGolden()
    {
        // Dismissed without cause ("I1") with worked notice; rows of the 13th-salary payroll too.
        funcionario(1, "000001", "12011111198",
                    {{"NOME", "ANTONIO PEREIRA"}, {"NR_CART", 1234567.0}, {"SERIE", 12.0}, {"INSTRUCAO", 7},
                     {"DT_NASC", QDate(1985, 5, 10)}, {"HR_SEMAN", 44}, {"CBO", 411005.0}, {"DT_OPCAO", QDate(2020, 1, 2)},
                     {"NR_CPF", 12345678909.0}, {"VLR_FGTSBA", 4321.10}});
        ocorrencia(1, "202603", "F", "000001", "001", 1500.00);
        ocorrencia(1, "202603", "F", "000001", kItemBaseFgts, 1500.00);
        ocorrencia(1, "202603", "D", "000001", kItemBaseFgts, 125.00);
        ocorrencia(1, "202602", "F", "000001", kItemBaseInss, 3000.00);
        // Contract end ("L", typed without its blank) with indemnified notice and alimony.
        funcionario(1, "000002", "12022222280",
                    {{"NOME", "BEATRIZ SOUZA"}, {"DT_ADMIS", QDate(2018, 6, 1)}, {"NR_CART", 7654321.0}, {"SERIE", 45.0},
                     {"SEXO", "F"}, {"INSTRUCAO", 9}, {"DT_NASC", QDate(1990, 11, 23)}, {"HR_SEMAN", 40},
                     {"CBO", 252105.0}, {"DT_OPCAO", QDate(2018, 6, 1)}, {"CAUS_RESC", "L"},
                     {"DT_AFAST", QDate(2026, 3, 31)}, {"FLAG_13I", "S"}, {"FLAG_AVISO", "S"}, {"SAL_FAM", 50},
                     {"NR_CPF", 98765432100.0}, {"VLR_FGTSBA", 9876.54}});
        ocorrencia(1, "202603", "F", "000002", "001", 2000.00);
        ocorrencia(1, "202603", "F", "000002", "046", 2200.00);
        ocorrencia(1, "202603", "F", "000002", "061", 183.33);
        ocorrencia(1, "202603", "F", "000002", kItemBaseFgts, 4383.33);
        ocorrencia(1, "202602", "F", "000002", kItemBaseInss, 2000.00);
        ocorrencia(1, "202602", "F", "000002", kItemBaseInss13, 166.67);
        // Dismissed by the employee ("J") in the month: not in the GRRF.
        funcionario(1, "000003", "12033333371", {{"NOME", "CARLOS LIMA"}, {"CAUS_RESC", "J "}, {"DT_AFAST", QDate(2026, 3, 10)}});
        ocorrencia(1, "202603", "F", "000003", kItemBaseFgts, 900.00);
    }
    void arquivosAntigos()
    {
        writeHostFile(plat::hostPath(grrf::ArquivoGrrf()), kAntigo);
        grava(pasta(1), "grrf", {{"CGC", "99999999000199"}, {"NOME", "ANTERIOR"}, {"TIPO", "1"}});
    }
    // A run; unless told to keep them, without the files of the run before (and their questions).
    void confereArquivosAntigos()
    {
        EXPECT_EQ(arquivoGrrf(), kAntigo);
        EXPECT_EQ(grrfDb(), QStringList{"99999999000199|ANTERIOR|1"});
        EXPECT_FALSE(existe(grrf::ArquivoGrrfRe()));
    }
    bool gera(const FormularioGrrf& f, bool mantemArquivos = false)
    {
        if (!mantemArquivos) {
            plat::deleteFile(grrf::ArquivoGrrf());
            plat::deleteFile(grrf::ArquivoGrrfRe());
        }
        return GeradorGrrf().Gera(f);
    }
};

} // namespace

TEST_F(GeraGrrfTest, GoldenFileOfOneCompanyWithThreeEmployees)
{
    funcionariosGolden();
    FormularioGrrf f = form();
    f.chkMesAnterior = true;
    ASSERT_TRUE(gera(f)) << msgs.texts().join('\n').toStdString();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();

    const QByteArray arquivo = arquivoGrrf();
    const QList<QByteArray> ls = linhas(arquivo);
    ASSERT_EQ(arquivo.size(), 5 * 362);
    ASSERT_EQ(ls.size(), 5);
    for (const QByteArray& l : ls) EXPECT_TRUE(FormaDeLinha(l));

    ConfereFatias(ls[0], {
        {1, 2, "00"}, {3, 53, rep(51, ' ')},
        {54, 54, "2"},                                         // remittance type
        {55, 69, "111222333000181"},                           // RESPONSA.TIPO, CGC
        {70, 99, aDireita(30, "CONTABILIDADE EXEMPLO")},       // texts right-aligned
        {100, 119, aDireita(20, "CARLOS")}, {120, 169, aDireita(50, "AV BRASIL 500")},
        {170, 189, aDireita(20, "JARDINS")}, {190, 197, "01430000"}, {198, 217, aDireita(20, "SAO PAULO")},
        {218, 219, "SP"}, {220, 223, "0011"}, {224, 231, "30303030"},   // DDD "011" zero-filled to 4
        {232, 291, aDireita(60, "carlos@contab.example")},
        {292, 299, "06042026"},                                // collection date
        {300, 359, rep(60, ' ')},
    });
    ConfereFatias(ls[1], {
        {1, 2, "10"}, {3, 3, "1"}, {4, 17, "12345678000195"}, {18, 53, rep(36, '0')},
        {54, 93, aEsquerda(40, "EMPRESA GRRF 1 LTDA")}, {94, 143, aEsquerda(50, "RUA UM 10")},
        {144, 163, aEsquerda(20, "CENTRO")}, {164, 171, "01001000"}, {172, 191, aEsquerda(20, "SAO PAULO")},
        {192, 193, "SP"}, {194, 205, "001132100000"}, {206, 212, "4711302"},
        {213, 213, "2"},                                       // SIMPLES, FPAS is not 868
        {214, 216, "515"}, {217, 359, rep(143, ' ')},
    });
    // ANTONIO: I1, worked notice from the typed date.
    ConfereFatias(ls[2], {
        {1, 17, "40112345678000195"}, {18, 32, rep(15, '0')}, {33, 43, "12011111198"},
        {44, 51, "02012020"}, {52, 53, "01"}, {54, 123, aEsquerda(70, "ANTONIO PEREIRA")},
        {124, 130, "1234567"}, {131, 135, "00012"}, {136, 136, "1"}, {137, 138, "07"}, {139, 146, "10051985"},
        {147, 148, "44"}, {149, 154, "004110"}, {155, 162, "02012020"}, {163, 164, "I1"}, {165, 172, "18032026"},
        {173, 175, "01 "},
        {176, 184, "116022026"},                               // FLAG_13I "N": worked, notice date
        {185, 193, "S        "}, {194, 208, rep(15, '0')},
        {209, 223, "000000000300000"},                         // previous month: 013 3000.00 + 015 0
        {224, 238, "000000000162500"},                         // 031 in "D" 125.00 + in "F" 1500.00
        {239, 253, rep(15, '0')},                              // not indemnified
        {254, 259, "N00000"},                                  // no alimony
        {260, 274, rep(15, '0')}, {275, 285, "12345678909"}, {286, 305, rep(20, '0')},
        {306, 320, "000000000432110"},                         // VLR_FGTSBA 4321.10
        {321, 359, rep(39, ' ')},
    });
    // BEATRIZ: L, indemnified notice, alimony item 050 of 30%.
    ConfereFatias(ls[3], {
        {1, 17, "40112345678000195"}, {33, 43, "12022222280"}, {44, 51, "01062018"}, {52, 53, "01"},
        {54, 123, aEsquerda(70, "BEATRIZ SOUZA")}, {124, 135, "765432100045"}, {136, 136, "2"}, {137, 138, "09"},
        {139, 146, "23111990"}, {147, 148, "40"}, {149, 154, "002521"}, {155, 162, "01062018"},
        {163, 164, "L "},                                      // "L" in its stored form
        {165, 172, "31032026"}, {173, 175, "01 "},
        {176, 184, "2        "},                               // indemnified: no date
        {209, 223, "000000000216667"},                         // 2000.00 + 166.67
        // 031 4383.33 less the notice the record declares below: 4383.33 - 2383.33 = 2000.00,
        // her salary, so that each amount of the FGTS base is declared once.
        {224, 238, "000000000200000"},
        // The notice's normal part 046 2200.00 and its 13th-salary part 061 183.33.
        {239, 253, "000000000238333"},
        {254, 259, "P03000"},                                  // HPERC 30 as a percentage
        {275, 285, "98765432100"}, {306, 320, "000000000987654"},
    });
    ConfereFatias(ls[4], {{1, 2, "90"}, {3, 53, rep(51, '9')}, {54, 359, rep(306, ' ')}});
    ComparaGolden(QStringLiteral("statutory/GRRF.TXT"), arquivo);

    // The companion, empty; the company in grrf.db.
    EXPECT_TRUE(existe(grrf::ArquivoGrrfRe()));
    EXPECT_EQ(readHostFile(plat::hostPath(grrf::ArquivoGrrfRe())), QByteArray());
    EXPECT_EQ(grrfDb(), QStringList{"12345678000195|EMPRESA GRRF 1 LTDA|1"});
}

TEST_F(GeraGrrfTest, ChecksBeforeTheFileLeaveTheOldFileAndGrrfDbAsTheyWere)
{
    funcionariosGolden();
    const QString regravar = QStringLiteral("ARQUIVO c:\\CAIXA\\GRRF\\GRRF.TXT Ja existe. Regravar ? ");
    const QStringList papeis = {
        "Ocorrencia fixa 012 (Valor INSS Normal) nao existe", "Ocorrencia fixa 013 (Base INSS Normal) nao existe",
        "Ocorrencia fixa 014 (INSS 13 Salario) nao existe",   "Ocorrencia fixa 015 (Vlr Base INSS 13) nao existe",
        "Ocorrencia fixa 031 (Vlr Base FGTS) nao existe",     "Ocorrencia fixa 059 (Vlr Base FGTS) nao existe"};
    struct Caso {
        const char* nome;
        std::function<void(FormularioGrrf&)> prepara;
        QStringList mensagens;
        plat::MsgButton resposta = plat::BtnOk;
    };
    const Caso casos[] = {
        {"empty collection date", [](FormularioGrrf& f) { f.evDtaPagFgts = "  /  /    "; },
         {"Preencher Data recolheimento GRRF"}},
        {"invalid notice date", [](FormularioGrrf& f) { f.evDtaAvPrev = "31/02/2026"; },
         {"Data aviso previo invalida: 31/02/2026"}},
        // The roles missing at the start give their messages and the run goes on to the next check.
        {"roles missing, payroll type D",
         [](FormularioGrrf&) {
             altera(pasta(1), "DELETE FROM FIXAOCOR");
             altera(pasta(1), "UPDATE FILIAL SET TIPO_FOL = 'D'");
         },
         papeis + QStringList{QString::fromUtf8("Folha não é do tipo F")}},
        {"no responsible code", [](FormularioGrrf& f) { f.evCod_Res = "  "; }, {"Preencher codigo responsavel"}},
        {"responsible not found", [](FormularioGrrf& f) { f.evCod_Res = "5"; }, {"Empresa responsavel Nao Cadastrada"}},
        // The year is checked before the overwrite question.
        {"year before 1967", [](FormularioGrrf&) { altera(pasta(1), "UPDATE FILIAL SET DATA_FOLHA = '1966-12-01'"); },
         {"Competencia menor que 1967"}},
        {"overwrite cancelled", [](FormularioGrrf&) {}, {regravar}, plat::BtnCancel},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        arquivosAntigos();
        FormularioGrrf f = form();
        c.prepara(f);
        msgs.shown.clear();
        msgs.answer(c.resposta);
        EXPECT_FALSE(gera(f, true));
        EXPECT_EQ(msgs.texts(), c.mensagens);
        confereArquivosAntigos();
        // Back to the fixture's state.
        altera(pasta(1), "DELETE FROM grrf");
        altera(pasta(1), "UPDATE FILIAL SET TIPO_FOL = 'F', DATA_FOLHA = '2026-03-01'");
        if (c.mensagens.size() > 1) gravaPapeis(1);
    }
    EXPECT_EQ(msgs.shown.back().title, "Regravar");
    EXPECT_EQ(msgs.shown.back().buttons, plat::BtnOk | plat::BtnCancel);
}

TEST_F(GeraGrrfTest, AFailureMidRunLeavesTheOldFileAndGrrfDbAsTheyWere)
{
    funcionariosGolden();
    struct Caso { const char* nome; std::function<void(FormularioGrrf&)> prepara; };
    const Caso casos[] = {
        // The second company's folder holds no tables: the first one's lines are already written.
        {"company folder without tables", [](FormularioGrrf& f) { f.empresas[1].Selecionada = true; }},
        {"a number too long for its field",
         [](FormularioGrrf&) { altera(pasta(1), "UPDATE CADFUN SET HR_SEMAN = 440 WHERE CODFUN = '000002'"); }},
        // 1e18 passes the money type's range (about 9.2e14): told as an error, not a crash. Last,
        // as it stays.
        {"an amount out of the money range",
         [](FormularioGrrf&) { altera(pasta(1), "UPDATE OCORRENC SET VALOR = 1e18 WHERE CODFUN = '000002'"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        arquivosAntigos();
        FormularioGrrf f = form();
        c.prepara(f);
        msgs.shown.clear();
        msgs.answer(plat::BtnOk);
        EXPECT_FALSE(gera(f, true));
        ASSERT_FALSE(msgs.shown.empty());
        EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Error) << msgs.texts().join('\n').toStdString();
        confereArquivosAntigos();
        EXPECT_EQ(QDir(plat::hostPath("c:\\CAIXA\\GRRF\\")).entryList(QDir::Files), QStringList{"GRRF.TXT"});
        altera(pasta(1), "DELETE FROM grrf");
        altera(pasta(1), "UPDATE CADFUN SET HR_SEMAN = 40 WHERE CODFUN = '000002'");
    }
}

TEST_F(GeraGrrfTest, CompaniesThatDoNotMatchTheRunAreSkippedAfterTheirMessage)
{
    const QString semMovimento = QStringLiteral("Empresa sem funcionarios com movimento");
    const QStringList papeis = {
        "Ocorrencia fixa 012 (Valor INSS Normal) nao existe", "Ocorrencia fixa 013 (Base INSS Normal) nao existe",
        "Ocorrencia fixa 014 (Valor INSS 13) nao existe",     "Ocorrencia fixa 015 (Base INSS 13) nao existe",
        "Ocorrencia fixa 031 (Base FGTS 13) nao existe",      "Ocorrencia fixa 059 (Vlr Base FGTS) nao existe"};
    struct Caso { const char* nome; const char* sql; QStringList mensagens; bool gravada; };
    const Caso casos[] = {
        {"no branch rows", "DELETE FROM FILIAL", {}, false},
        {"branch not found", "UPDATE FILIAL SET CODIGO = '002'",
         {QString::fromUtf8("Filial não encontrada 001 na empresa EMPRESA DOIS")}, false},
        {"payroll type E", "UPDATE FILIAL SET TIPO_FOL = 'E'", {"Empresa com tipo folha igual a E 001 na empresa EMPRESA DOIS"}, false},
        {"another month", "UPDATE FILIAL SET DATA_FOLHA = '2026-02-01'",
         {"Data da folha fora de prazo 202602 001 na empresa EMPRESA DOIS"}, false},
        {"another payroll type", "UPDATE FILIAL SET TIPO_FOL = 'D'", {"tipo de folha diferente 001 na empresa EMPRESA DOIS"}, false},
        {"nobody dismissed in the month", "UPDATE CADFUN SET CAUS_RESC = 'J '", {semMovimento}, false},
        // Missing roles: the company's own texts, and the company goes into the file.
        {"roles missing", "DELETE FROM FIXAOCOR", papeis, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The company made anew: its tables too, which a server keeps apart from the folder.
        if (plat::Database::existsIn(pasta(2))) plat::Database::removeStorage(pasta(2));
        QDir(plat::hostPath(pasta(2))).removeRecursively();
        criaEmpresa(2, "98765432000198");
        funcionario(2, "000001", "13000000010");
        altera(pasta(2), QString::fromLatin1(c.sql));
        FormularioGrrf f = form();
        f.empresas[0].Selecionada = false;
        f.empresas[1].Selecionada = true;
        msgs.shown.clear();
        EXPECT_EQ(gera(f), c.gravada);
        // A run that writes no company writes no file.
        EXPECT_EQ(msgs.texts(), c.gravada ? c.mensagens : c.mensagens + QStringList{kNenhuma});
        EXPECT_EQ(existe(grrf::ArquivoGrrf()), c.gravada);
        if (c.gravada) {
            const QList<QByteArray> ls = linhas(arquivoGrrf());
            ASSERT_EQ(ls.size(), 4);
            EXPECT_TRUE(ls.front().startsWith("00"));
            EXPECT_TRUE(ls.back().startsWith("90"));
        }
        EXPECT_EQ(grrfDb(), c.gravada ? QStringList{"98765432000198|EMPRESA GRRF 2 LTDA|1"} : QStringList{});
    }
}

TEST_F(GeraGrrfTest, WhichEmployeesGoIntoTheFile)
{
    struct Caso { const char* pis; plat::FieldValues campos; bool gravado; };
    const Caso casos[] = {
        {"12000000012", {}, true},                                                       // I1 in the month
        {"12000000020", {{"CAUS_RESC", "I2"}, {"VINCULO", 7}}, true},
        {"12000000039", {{"DT_AFAST", QVariant()}}, false},                              // no DT_AFAST
        {"13000000045", {}, false},                                                      // PIS above the bound
        {"11999999999", {}, false},                                                      // PIS below the bound
        {"12000000055", {{"VINCULO", 8}}, false},
        {"12000000063", {{"DT_AFAST", QDate(2026, 2, 27)}}, false},                      // an earlier month
        {"12000000071", {{"CAUS_RESC", "J "}}, false},                                   // "J" in the month
        {"12000000080", {{"CAUS_RESC", "L"}, {"DT_AFAST", QDate(2026, 4, 2)}}, true},    // "L" next month
        {"12000000098", {{"CAUS_RESC", "P1"}, {"DT_AFAST", QDate(2026, 4, 2)}}, false},  // a leave next month
    };
    int n = 0;
    QStringList esperados;
    for (const Caso& c : casos) {
        funcionario(1, QString::number(++n).rightJustified(6, '0').toLatin1().constData(), c.pis, c.campos);
        if (c.gravado) esperados << QString::fromLatin1(c.pis);
    }
    FormularioGrrf f = form();
    f.evInicio = "12000000000";
    f.evFinal = "12999999999";
    ASSERT_TRUE(gera(f));
    EXPECT_EQ(pisGravados(linhas(arquivoGrrf())), esperados);   // in PIS order
}

TEST_F(GeraGrrfTest, PreviousMonthIsTheCalendarMonthBeforeThePayrollMonth)
{
    EXPECT_EQ(grrf::MesAnteriorGrrf("202603"), "202602");
    EXPECT_EQ(grrf::MesAnteriorGrrf("202601"), "202512");
    struct Caso { QDate dataFolha; const char* anterior; const char* menos32; };
    // DATA_FOLHA minus 32 days would give another month for the first two.
    const Caso casos[] = {{QDate(2026, 3, 1), "202602", "202601"},
                          {QDate(2026, 3, 31), "202602", "202602"},
                          {QDate(2026, 1, 15), "202512", "202512"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dataFolha.toString().toStdString());
        altera(pasta(1), "DELETE FROM CADFUN");
        altera(pasta(1), "DELETE FROM OCORRENC");
        altera(pasta(1), "UPDATE FILIAL SET DATA_FOLHA = :p0", {c.dataFolha});
        funcionario(1, "000001", "12000000012", {{"DT_AFAST", c.dataFolha}});
        ocorrencia(1, c.anterior, "F", "000001", kItemBaseInss, 1000.00);
        ocorrencia(1, c.anterior, "F", "000001", kItemBaseInss13, 83.33);
        ocorrencia(1, c.anterior, "D", "000001", kItemBaseInss13, 500.00);   // another payroll type
        if (QLatin1String(c.menos32) != QLatin1String(c.anterior))
            ocorrencia(1, c.menos32, "F", "000001", kItemBaseInss, 7777.00);
        for (const bool marcado : {true, false}) {
            FormularioGrrf f = form();
            f.chkMesAnterior = marcado;
            f.evDtaAvPrev = c.dataFolha.addDays(-30).toString(QStringLiteral("dd/MM/yyyy"));   // before the dismissal
            ASSERT_TRUE(gera(f)) << msgs.texts().join('\n').toStdString();
            ConfereFatias(linhas(arquivoGrrf())[2], {{209, 223, marcado ? "000000000108333" : "000000000000000"}});
        }
    }
}

TEST_F(GeraGrrfTest, TerminationMonthAmounts)
{
    struct Caso {
        const char* nome;
        plat::FieldValues campos;
        std::vector<std::tuple<const char*, const char*, double>> linhas;   // type, item, value
        const char* remuneracao;
        const char* aviso;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"031 in D plus F", {}, {{"F", kItemBaseFgts, 1000.00}, {"D", kItemBaseFgts, 83.34}, {"F", "001", 1000.00}},
         "000000000108334", "000000000000000", {}},
        // FLAG_AVISO "S" but a worked notice (FLAG_13I "N"): the record declares no notice, so its
        // items stay in the remuneration: the whole base 1000.00, none of it left undeclared.
        {"notice items, FLAG_13I N", {{"FLAG_AVISO", "S"}}, {{"F", kItemBaseFgts, 1000.00}, {"F", "061", 100.00}},
         "000000000100000", "000000000000000", {}},
        // Indemnified: the notice 300.00 + 100.00 is declared as the notice and leaves the
        // remuneration, 1000.00 - 400.00 = 600.00; together the FGTS base 1000.00 once.
        {"notice items indemnified", {{"FLAG_AVISO", "S"}, {"FLAG_13I", "S"}},
         {{"F", kItemBaseFgts, 1000.00}, {"F", "046", 300.00}, {"F", "061", 100.00}},
         "000000000060000", "000000000040000", {}},
        // FLAG_AVISO other than "S": the notice items count for nothing.
        {"FLAG_AVISO N", {{"FLAG_13I", "S"}}, {{"F", kItemBaseFgts, 1000.00}, {"F", "046", 300.00}, {"F", "061", 100.00}},
         "000000000100000", "000000000000000", {}},
        // The declared notice exceeds the FGTS base (50.00 - 100.00): zeros, without a warning.
        {"negative remuneration", {{"FLAG_AVISO", "S"}, {"FLAG_13I", "S"}}, {{"F", kItemBaseFgts, 50.00}, {"F", "046", 100.00}},
         "000000000000000", "000000000010000", {}},
        {"item not in HISTFP", {{"FLAG_AVISO", "S"}, {"SAL_FAM", 77}}, {{"F", kItemBaseFgts, 1000.00}, {"F", "999", 10.00}},
         "000000000100000", "000000000000000", {"Historico nao cadastrado 999", "Historico nao cadastrado 077"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        altera(pasta(1), "DELETE FROM CADFUN");
        altera(pasta(1), "DELETE FROM OCORRENC");
        funcionario(1, "000001", "12000000012", c.campos);
        for (const auto& [tipo, item, valor] : c.linhas) ocorrencia(1, "202603", tipo, "000001", item, valor);
        msgs.shown.clear();
        ASSERT_TRUE(gera(form()));
        EXPECT_EQ(msgs.texts(), c.mensagens);
        ConfereFatias(linhas(arquivoGrrf())[2], {{224, 238, c.remuneracao}, {239, 253, c.aviso}});
    }
}

TEST_F(GeraGrrfTest, AMissingRoleMatchesNoRow)
{
    funcionario(1, "000001", "12000000012");
    ocorrencia(1, "202603", "F", "000001", kItemBaseFgts, 1000.00);
    // A row of an empty item code would match an empty role.
    altera(pasta(1), "DELETE FROM FIXAOCOR WHERE FCODIGO = '031'");
    ASSERT_TRUE(gera(form()));
    EXPECT_EQ(msgs.texts(), (QStringList{"Ocorrencia fixa 031 (Vlr Base FGTS) nao existe",
                                         "Ocorrencia fixa 031 (Base FGTS 13) nao existe"}));
    ConfereFatias(linhas(arquivoGrrf())[2], {{224, 238, rep(15, '0')}});
}

TEST_F(GeraGrrfTest, TwoCompaniesOfTheSameCgcAreListedAndNoFileIsWritten)
{
    // The GRRF program would take two records 10 of one company.
    arquivosAntigos();
    funcionario(1, "000001", "12000000012");
    criaEmpresa(2, "12345678000195");
    funcionario(2, "000001", "12000000020");
    criaEmpresa(3, "123456789010");   // a CEI: zero-filled, type "2"
    funcionario(3, "000001", "12000000039");
    FormularioGrrf f = form();
    f.empresas[1].Selecionada = true;
    f.empresas.push_back({3, "EMPRESA TRES", true, diretorio(3)});
    EXPECT_FALSE(gera(f, true));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo GRRF não aceita; nenhum arquivo foi gravado:\n"
                                "empresas 1 - EMPRESA UM e 2 - EMPRESA DOIS: mesma inscrição 12345678000195 "
                                "(o arquivo teria a empresa duas vezes)")});
    confereArquivosAntigos();

    // Without the copy: a CEI company zero-filled with type "2" beside the first.
    f.empresas[1].Selecionada = false;
    msgs.shown.clear();
    msgs.answer(plat::BtnOk);
    ASSERT_TRUE(gera(f, true)) << msgs.texts().join('\n').toStdString();
    QStringList tipos;
    for (const QByteArray& l : linhas(arquivoGrrf())) tipos << QString::fromLatin1(l.left(2));
    EXPECT_EQ(tipos, QString("00 10 40 10 40 90").split(' '));
    EXPECT_EQ(grrfDb(), (QStringList{"00123456789010|EMPRESA GRRF 3 LTDA|2", "12345678000195|EMPRESA GRRF 1 LTDA|1"}));
}

TEST_F(GeraGrrfTest, NoCompanySelectedLeavesThePreviousFiles)
{
    // A file of the header and the trailer alone would replace the last good one for nothing.
    arquivosAntigos();
    FormularioGrrf f = form();
    f.empresas[0].Selecionada = false;
    msgs.answer(plat::BtnOk);
    EXPECT_FALSE(gera(f, true));
    EXPECT_EQ(msgs.texts(), (QStringList{"ARQUIVO c:\\CAIXA\\GRRF\\GRRF.TXT Ja existe. Regravar ? ", kNenhuma}));
    EXPECT_EQ(msgs.shown.back().kind, plat::MsgKind::Warning);
    confereArquivosAntigos();
    EXPECT_EQ(QDir(plat::hostPath("c:\\CAIXA\\GRRF\\")).entryList(QDir::Files | QDir::Hidden), QStringList{"GRRF.TXT"});
}

TEST_F(GeraGrrfTest, DatesRecord40CannotCarryAreListedBeforeAnyFile)
{
    funcionariosGolden();
    // Admitted after his dismissal; no admission date; no birth date.
    altera(pasta(1), "UPDATE CADFUN SET DT_ADMIS = '2026-03-20' WHERE CODFUN = '000001'");
    altera(pasta(1), "UPDATE CADFUN SET DT_ADMIS = NULL, DT_NASC = NULL WHERE CODFUN = '000002'");
    arquivosAntigos();
    EXPECT_FALSE(gera(form(), true));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo GRRF não aceita; nenhum arquivo foi gravado:\n"
                                "funcionário 000001 - ANTONIO PEREIRA: data de admissão 20/03/2026 posterior ao afastamento 18/03/2026\n"
                                "funcionário 000002 - BEATRIZ SOUZA: data de admissão vazia\n"
                                "funcionário 000002 - BEATRIZ SOUZA: data de nascimento vazia")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    confereArquivosAntigos();

    // A worked notice typed after the dismissal.
    altera(pasta(1), "UPDATE CADFUN SET DT_ADMIS = '2020-01-02', DT_NASC = '1985-05-10'");
    FormularioGrrf f = form();
    f.evDtaAvPrev = "19/03/2026";
    msgs.shown.clear();
    EXPECT_FALSE(gera(f, true));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo GRRF não aceita; nenhum arquivo foi gravado:\n"
                                "funcionário 000001 - ANTONIO PEREIRA: data do aviso prévio 19/03/2026 posterior ao afastamento 18/03/2026")});
    confereArquivosAntigos();
}

TEST_F(GeraGrrfTest, EveryDismissedWorkerWithAWrongPisCheckDigitIsListedBeforeAnyFile)
{
    funcionariosGolden();
    // 120.11111.11-9 and 120.22222.22-8: the weighted sums 42 and 77 give the check digits 2 and 0.
    altera(pasta(1), "UPDATE CADFUN SET NR_PIS = 12011111119 WHERE CODFUN = '000001'");
    altera(pasta(1), "UPDATE CADFUN SET NR_PIS = 12022222228 WHERE CODFUN = '000002'");
    arquivosAntigos();
    EXPECT_FALSE(gera(form(), true));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Dados que o arquivo GRRF não aceita; nenhum arquivo foi gravado:\n"
                                "funcionário 000001 - ANTONIO PEREIRA: PIS 12011111119 com dígito verificador inválido\n"
                                "funcionário 000002 - BEATRIZ SOUZA: PIS 12022222228 com dígito verificador inválido")});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    confereArquivosAntigos();
}

TEST_F(GeraGrrfTest, AsksWhileTheCompanyIsCalculatedAndWarnsOfUncalculatedWorkers)
{
    funcionariosGolden();
    // An active worker the engine calculates, without a calculated row in the month.
    funcionario(1, "000004", "12044444463", {{"NOME", "DANIEL"}, {"CAUS_RESC", QVariant()}, {"DT_AFAST", QVariant()},
                                            {"CONDICAO", 1}});
    arquivosAntigos();
    const QString pergunta = QString::fromUtf8("Há um cálculo da folha em andamento na empresa 1 - EMPRESA UM. "
                                               "O arquivo pode misturar funcionários calculados e não calculados. Continuar?");
    const QString aviso = QString::fromUtf8("Na empresa 1 - EMPRESA UM, 1 funcionário(s) ativo(s) sem cálculo da folha em 03/2026:\n"
                                            "000004 - DANIEL\n\nAs remunerações deles serão gravadas zeradas. Continuar?");
    {
        const CalculoEmAndamento calculo(pasta(1));
        msgs.answer(plat::BtnNo);
        EXPECT_FALSE(gera(form(), true));
        EXPECT_EQ(msgs.texts(), QStringList{pergunta});
        confereArquivosAntigos();
    }
    msgs.shown.clear();
    msgs.answer(plat::BtnNo);
    EXPECT_FALSE(gera(form(), true));
    EXPECT_EQ(msgs.texts(), QStringList{aviso});
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
    confereArquivosAntigos();

    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    EXPECT_TRUE(gera(form()));
    EXPECT_EQ(msgs.texts(), QStringList{aviso});
    EXPECT_EQ(linhas(arquivoGrrf()).size(), 5);
}

TEST_F(GeraGrrfTest, TheFilesAreReadableByTheirOwnerOnly)
{
    funcionario(1, "000001", "12000000012");
    const mode_t antes = ::umask(0);
    const bool gerado = gera(form());
    ::umask(antes);
    ASSERT_TRUE(gerado) << msgs.texts().join('\n').toStdString();
    for (const QString& a : {grrf::ArquivoGrrf(), grrf::ArquivoGrrfRe()}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(plat::hostPath(a)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << a.toStdString();
    }
}

TEST_F(GeraGrrfTest, AnExistingCompanionIsEmptiedAfterItsOwnQuestion)
{
    funcionario(1, "000001", "12000000012");
    const QString re = plat::hostPath(grrf::ArquivoGrrfRe());
    for (const plat::MsgButton resposta : {plat::BtnCancel, plat::BtnOk}) {
        plat::deleteFile(grrf::ArquivoGrrf());
        writeHostFile(re, "CONTEUDO");
        msgs.shown.clear();
        msgs.answer(resposta);
        ASSERT_TRUE(gera(form(), true));   // GRRF.TXT is in place either way
        EXPECT_EQ(msgs.texts(), QStringList{"ARQUIVO c:\\CAIXA\\GRRF\\GRRF.RE Ja existe. Regravar ? "});
        EXPECT_EQ(readHostFile(re), resposta == plat::BtnOk ? QByteArray() : QByteArray("CONTEUDO"));
        EXPECT_EQ(linhas(arquivoGrrf()).size(), 4);
        EXPECT_EQ(grrfDb().size(), 1);
    }
}

TEST(GrrfDemo, TheDemoCompanyHasADismissalOfItsPayrollMonth)
{
    TestPrefix prefix;
    plat::ScriptedMessages msgs;
    demo::criaInstalacao({QStringLiteral("Adm#2024"), QStringLiteral("ana-9x"), QString()});
    G().DiretorioEmpresaAtual = demo::pastaEmpresa(1);
    G().CodigoEmpresaAtual = QStringLiteral("001");
    FormularioGrrf f;
    f.evDtaPagFgts = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The demo's dismissal on the 15th of the month, with the notice indemnified that day.
    const QDate mes(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    f.evDtaAvPrev = mes.addDays(14).toString(QStringLiteral("dd/MM/yyyy"));
    f.chkMesAnterior = true;
    f.empresas = {{1, QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"), true, QStringLiteral("FOLHA\\EMPRESA1")}};
    msgs.answer(plat::BtnYes);
    ASSERT_TRUE(GeradorGrrf().Gera(f)) << msgs.texts().join('\n').toStdString();
    // The demo's month is not calculated: the warning names its eight employees, the one to be
    // dismissed among them, and his termination has no FGTS base yet; the month before's INSS
    // base 2500.00 is there.
    ASSERT_EQ(msgs.texts().size(), 1) << msgs.texts().join('\n').toStdString();
    EXPECT_TRUE(msgs.texts()[0].startsWith(QString::fromUtf8(
        "Na empresa 1 - EMPRESA DEMONSTRAÇÃO LTDA, 8 funcionário(s) ativo(s) sem cálculo da folha")));
    const QList<QByteArray> ls = linhas(readHostFile(plat::hostPath(grrf::ArquivoGrrf())));
    ASSERT_EQ(ls.size(), 4);
    ConfereFatias(ls[2], {{33, 43, "12345678919"}, {209, 238, "000000000250000000000000000000"}});
}
