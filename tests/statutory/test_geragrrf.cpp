// The GRRF run: its checks, the companies and employees it takes, the amounts of record 40,
// the file pinned by golden bytes, GRRF.RE and grrf.db.
#include "fatias.h"
#include "grrffixture.h"

#include <QDir>
#include <QFile>

using grrf::FormularioGrrf;
using grrf::GeradorGrrf;

namespace {

const QByteArray kAntigo = "ARQUIVO ANTERIOR\r\n";

void comparaGolden(const QString& nome, const QByteArray& feito)
{
    const QString arquivo = QStringLiteral(PAYMORA_GOLDEN_DIR "/statutory/") + nome;
    if (qEnvironmentVariableIsSet("PAYMORA_GRAVA_GOLDEN")) {
        QDir().mkpath(QStringLiteral(PAYMORA_GOLDEN_DIR "/statutory"));
        writeHostFile(arquivo, feito);
        return;
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << nome.toStdString();
    EXPECT_EQ(f.readAll(), feito) << "output differs from golden " << nome.toStdString();
}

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
        funcionario(1, "000001", "12011111119",
                    {{"NOME", "ANTONIO PEREIRA"}, {"NR_CART", 1234567.0}, {"SERIE", 12.0}, {"INSTRUCAO", 7},
                     {"DT_NASC", QDate(1985, 5, 10)}, {"HR_SEMAN", 44}, {"CBO", 411005.0}, {"DT_OPCAO", QDate(2020, 1, 2)},
                     {"NR_CPF", 12345678909.0}, {"VLR_FGTSBA", 4321.10}});
        ocorrencia(1, "202603", "F", "000001", "001", 1500.00);
        ocorrencia(1, "202603", "F", "000001", kItemBaseFgts, 1500.00);
        ocorrencia(1, "202603", "D", "000001", kItemBaseFgts, 125.00);
        ocorrencia(1, "202602", "F", "000001", kItemBaseInss, 3000.00);
        // Contract end ("L", typed without its blank) with indemnified notice and alimony.
        funcionario(1, "000002", "12022222228",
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
        funcionario(1, "000003", "12033333337", {{"NOME", "CARLOS LIMA"}, {"CAUS_RESC", "J "}, {"DT_AFAST", QDate(2026, 3, 10)}});
        ocorrencia(1, "202603", "F", "000003", kItemBaseFgts, 900.00);
    }
    void arquivosAntigos()
    {
        writeHostFile(plat::hostPath(grrf::ArquivoGrrf()), kAntigo);
        grava(pasta(1), "grrf", {{"CGC", "99999999000199"}, {"NOME", "ANTERIOR"}, {"TIPO", "1"}});
    }
    bool gera(const FormularioGrrf& f) { return GeradorGrrf().Gera(f); }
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
        {1, 17, "40112345678000195"}, {18, 32, rep(15, '0')}, {33, 43, "12011111119"},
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
        {1, 17, "40112345678000195"}, {33, 43, "12022222228"}, {44, 51, "01062018"}, {52, 53, "01"},
        {54, 123, aEsquerda(70, "BEATRIZ SOUZA")}, {124, 135, "765432100045"}, {136, 136, "2"}, {137, 138, "09"},
        {139, 146, "23111990"}, {147, 148, "40"}, {149, 154, "002521"}, {155, 162, "01062018"},
        {163, 164, "L "},                                      // "L" in its stored form
        {165, 172, "31032026"}, {173, 175, "01 "},
        {176, 184, "2        "},                               // indemnified: no date
        {209, 223, "000000000216667"},                         // 2000.00 + 166.67
        // 031 4383.33 less the 13th-salary item 061 183.33.
        {224, 238, "000000000420000"},
        // Normal base items 001 2000.00 + 046 2200.00, 13th-salary base 061 183.33.
        {239, 253, "000000000438333"},
        {254, 259, "P03000"},                                  // HPERC 30 as a percentage
        {275, 285, "98765432100"}, {306, 320, "000000000987654"},
    });
    ConfereFatias(ls[4], {{1, 2, "90"}, {3, 53, rep(51, '9')}, {54, 359, rep(306, ' ')}});
    comparaGolden("GRRF.TXT", arquivo);

    // The companion, empty; the company in grrf.db.
    EXPECT_TRUE(existe(grrf::ArquivoGrrfRe()));
    EXPECT_EQ(readHostFile(plat::hostPath(grrf::ArquivoGrrfRe())), QByteArray());
    EXPECT_EQ(grrfDb(), QStringList{"12345678000195|EMPRESA GRRF 1 LTDA|1"});
}
