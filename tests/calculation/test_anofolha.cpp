// Amounts followed from one payroll of the demo company into the next ones of the same year: a
// 13th-salary advance paid with the vacation or in the 13th payroll, the 13th payroll "D" of
// December before a dismissal in the same month, an admission in February of a leap year, an
// event row without REFER. Every figure is worked by hand in the comments from the rules and
// the demo's 2025 tables (INSS 9% less 22.77 up to 2793.88; income tax free up to 2428.80, the
// dependant 189.59); an hour item is r2(hours x salary / 220).
#include "calcfixture.h"
#include "mediasfixture.h"

#include "calculation/decimo.h"
#include "calculation/descalcula.h"
#include "calculation/rescisao.h"
#include "demo/demo.h"
#include "platform/clock.h"
#include "schema/papeis.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace papel = schema::papel;

class AnoFolhaTest : public PrefixTest {
protected:
    std::unique_ptr<plat::FixedClock> relogio;
    QString pasta;
    InteracaoMediasTeste caixas;

    // The demo installation made on the 5th of the month: its payroll month ends on the 31st.
    void demo(const QDate& dia)
    {
        relogio = std::make_unique<plat::FixedClock>(QDateTime(dia, QTime(9, 0)));
        demo::criaInstalacao({});
        pasta = demo::pastaEmpresa(1);
    }
    void tipoFolha(const char* tipo)
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE FILIAL SET TIPO_FOL = :t"));
        q.setParam(QStringLiteral("t"), QString::fromLatin1(tipo));
        q.execSQL();
    }
    void cadastro(const char* codfun, const char* campo, const QVariant& v)
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("UPDATE CADFUN SET %1 = :v WHERE CODFUN = :c").arg(QString::fromLatin1(campo)));
        q.setParam(QStringLiteral("v"), v);
        q.setParam(QStringLiteral("c"), QString::fromLatin1(codfun));
        ASSERT_EQ(q.execSQL(), 1);
    }
    // A row standing for a payroll calculated before (FLAG "*") or typed ("").
    void linha(const char* codfun, const char* anoMes, const char* tipo, const char* item, double valor,
               const char* flag = "")
    {
        plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
        t.open();
        t.append();
        const QString am = QString::fromLatin1(anoMes);
        const plat::FieldValues v = {{QStringLiteral("OCORRANO"), am.left(4)}, {QStringLiteral("OCORRMES"), am.mid(4, 2)},
                                     {QStringLiteral("TIPOFOLHA"), QString::fromLatin1(tipo)},
                                     {QStringLiteral("HCODIGO"), QString::fromLatin1(item)},
                                     {QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}, {QStringLiteral("REFER"), 0.0},
                                     {QStringLiteral("VALOR"), valor}, {QStringLiteral("FLAG"), QString::fromLatin1(flag)}};
        for (const auto& [n, x] : v) t.fieldByName(n).setValue(x);
        t.post();
    }
    // Item code -> VALOR to the cent of the employee's rows of the month and type.
    std::map<QString, QString> valores(const char* codfun, const QString& anoMes, const char* tipo)
    {
        std::map<QString, QString> r;
        for (const Row& l : LinhasDoMes(pasta, codfun, anoMes.toLatin1().constData(), tipo)) r[l.item] = l.valor;
        return r;
    }
    // The row's VALOR, "" without the row.
    static QString em(const std::map<QString, QString>& v, const QString& item)
    {
        const auto it = v.find(item);
        return it == v.end() ? QString() : it->second;
    }
    // The item of a role in the demo's catalogue.
    QString item(const QString& p)
    {
        plat::Table t(pasta, QStringLiteral("FIXAOCOR.db"));
        t.open();
        return t.findKey({{QStringLiteral("FCODIGO"), p}}) ? t.fieldByName(QStringLiteral("FHISTORICO")).asString() : QString();
    }
    // The payroll's totals are the sums of its rows: earnings under 912, deductions under 911
    // (in a termination plus the net, 914).
    void totaisConferem(const char* codfun, const QString& anoMes, const char* tipo)
    {
        std::map<QString, int> tipos;
        plat::Table h(pasta, QStringLiteral("HISTFP.db"));
        h.open();
        for (h.first(); !h.eof(); h.next())
            tipos[h.fieldByName(QStringLiteral("HCODIGO")).asString()] = int(h.fieldByName(QStringLiteral("HPRODESC")).asInteger());
        Moeda proventos, descontos;
        const std::map<QString, QString> v = valores(codfun, anoMes, tipo);
        for (const auto& [i, x] : v) {
            if (tipos[i] == 1) proventos += Moeda::deTexto(x);
            if (tipos[i] == 0) descontos += Moeda::deTexto(x);
        }
        const auto de = [&](const QString& p) { const auto it = v.find(item(p)); return it == v.end() ? Moeda() : Moeda::deTexto(it->second); };
        EXPECT_EQ(de(papel::TotalProventos).texto(2), proventos.texto(2)) << codfun << " " << tipo;
        EXPECT_EQ(de(papel::TotalDescontos).texto(2), (descontos + de(papel::LiquidoRescisao)).texto(2)) << codfun << " " << tipo;
    }
    void decimo(const char* codfun)
    {
        tipoFolha("D");
        OpcoesDecimo o;
        o.codInicial = o.codFinal = QString::fromLatin1(codfun);
        ASSERT_EQ(CalculoDecimo(&caixas, pasta).executa(o), medias::FimMedias::Concluido);
        tipoFolha("F");
    }
    void rescisao(const char* codfun)
    {
        InteracaoTeste interacao;
        const QString c = QString::fromLatin1(codfun);
        ASSERT_EQ(CalculoRescisao(&interacao, pasta).executa(c, c), FimRescisao::Concluido);
        EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(" | ").toStdString();
    }
};

} // namespace

// JOÃO (000001, 2500.00, one dependant) asked for half his 13th salary, 1250.00, with his
// vacation of March: the vacation payroll paid it (role 059's item 059, FGTS only) and the
// month brought the row in (FLAG "*"). The 13th of December: 12 months, 220.00 h, 2500.00;
// INSS 225.00 - 22.77 = 202.23; tax on 2500.00 - 189.59 - 202.23 = 2108.18: free; the advance
// deducted under 066 (item 070): net 2500.00 - 202.23 - 1250.00 = 1047.77 (2297.77 when the
// vacation's advance was not seen). FGTS base 2500.00 - 1250.00 = 1250.00: with March's 1250.00
// the year's FGTS is on the 13th's 2500.00 once (3750.00 before).
TEST_F(AnoFolhaTest, The13thDeductsAnAdvancePaidWithTheVacationOnce)
{
    demo(QDate(2026, 12, 5));
    linha("000001", "202603", "I", "059", 1250.00);
    linha("000001", "202603", "F", "059", 1250.00, "*");
    decimo("000001");
    const auto d = valores("000001", QStringLiteral("202612"), "D");
    EXPECT_EQ(em(d, "052"), "2500.00");
    EXPECT_EQ(em(d, item(papel::Inss13)), "202.23");
    EXPECT_EQ(em(d, item(papel::DescontoAdiantamento13)), "1250.00");
    EXPECT_EQ(em(d, item(papel::Liquido)), "1047.77");
    EXPECT_EQ(em(d, item(papel::BaseFgts)), "1250.00");
    totaisConferem("000001", QStringLiteral("202612"), "D");
}

// LUCAS (000006, 2500.00) dismissed on 15 March with the proportional 13th salary: 300.00 of
// 13th advance paid in the 13th payroll "D" of January and 500.00 with his vacation of
// February (brought into February's month as a calculated row). The termination deducts both,
// 800.00 under 066, once: net 10101.30 (10601.30 with the January advance alone), its FGTS base
// the e2e's 4636.60 less 800.00 = 3836.60 (item 070 takes the advance off it: FGTS was paid on it).
TEST_F(AnoFolhaTest, TheTerminationDeductsEvery13thAdvanceOfTheYearOnce)
{
    demo(QDate(2026, 3, 5));
    linha("000006", "202601", "D", "059", 300.00);
    linha("000006", "202602", "I", "059", 500.00);
    linha("000006", "202602", "F", "059", 500.00, "*");
    rescisao("000006");
    const auto f = valores("000006", QStringLiteral("202603"), "F");
    EXPECT_EQ(em(f, item(papel::DescontoAdiantamento13)), "800.00");
    EXPECT_EQ(em(f, item(papel::LiquidoRescisao)), "10101.30");
    EXPECT_EQ(em(f, item(papel::BaseFgts)), "3836.60");
    totaisConferem("000006", QStringLiteral("202603"), "F");
}

// December: the 13th payroll "D" on the 20th, LUCAS dismissed on the 28th. "D" pays 12 months,
// 220.00 h 2500.00, and the average of his overtime of October and November, 18 h / 11 =
// 1.636 h at 1.5: r2(2.45 h) 27.84; 13th INSS base 2527.84, INSS 227.5056 - 22.77 = 204.73. The
// termination alone: 13th on the notice 208.30 + 2.16, proportional 13th 2500.00 + 25.57, 13th
// base 2736.03, INSS 246.2427 - 22.77 = 223.47. After "D" the termination pays the year's 13th
// less what "D" paid: 066 2527.84; 13th base 2736.03 - 2527.84 = 208.19 and INSS 223.47 - 204.73
// = 18.74, so that over both payrolls the 13th is 2736.03 with INSS 223.47 (SEFIP saw 5263.87),
// and "D"'s net and the termination's together are the termination's alone.
TEST_F(AnoFolhaTest, ATerminationAfterTheMonths13thPayrollPaysAndTaxesThe13thOnce)
{
    demo(QDate(2026, 12, 5));
    cadastro("000006", "DT_AFAST", QDate(2026, 12, 28));
    rescisao("000006");
    const QString dez = QStringLiteral("202612");
    const auto sozinha = valores("000006", dez, "F");
    EXPECT_EQ(em(sozinha, item(papel::BaseInss13)), "2736.03");
    EXPECT_EQ(em(sozinha, item(papel::Inss13)), "223.47");
    DescalculaControle desfaz(pasta);
    desfaz.valores = {QStringLiteral("2026"), QStringLiteral("12"), QStringLiteral("F"), QStringLiteral("000006")};
    ASSERT_GT(desfaz.Apaga(), 0);

    decimo("000006");
    const auto d = valores("000006", dez, "D");
    EXPECT_EQ(em(d, item(papel::BaseInss13)), "2527.84");
    EXPECT_EQ(em(d, item(papel::Inss13)), "204.73");
    EXPECT_EQ(em(d, item(papel::Liquido)), "2323.11");
    rescisao("000006");
    const auto f = valores("000006", dez, "F");
    EXPECT_EQ(em(f, item(papel::DescontoAdiantamento13)), "2527.84");
    EXPECT_EQ(em(f, item(papel::BaseInss13)), "208.19");
    EXPECT_EQ(em(f, item(papel::Inss13)), "18.74");
    const QString liquido = item(papel::LiquidoRescisao);
    EXPECT_EQ((Moeda::deTexto(em(d, item(papel::Liquido))) + Moeda::deTexto(em(f, liquido))).texto(2), em(sozinha, liquido));
    // Everything else of the termination stays as it was alone.
    for (const auto& [i, v] : sozinha) {
        if (i == liquido || i == item(papel::TotalDescontos) || i == item(papel::BaseInss13) || i == item(papel::Inss13) ||
            i == item(papel::BaseIrrf13) || i == item(papel::BaseFgts) || i == item(papel::FgtsRescisao) ||
            i == item(papel::MultaFgts))
            continue;
        EXPECT_EQ(em(f, i), v) << i.toStdString();
    }
    // The 13th's FGTS base too is the termination's alone over both payrolls.
    const QString baseFgts = item(papel::BaseFgts);
    EXPECT_EQ((Moeda::deTexto(em(d, baseFgts)) + Moeda::deTexto(em(f, baseFgts))).texto(2), em(sozinha, baseFgts));
    totaisConferem("000006", dez, "D");
    totaisConferem("000006", dez, "F");

    // Without the proportional 13th (FLAG_13 "N") only the 13th on the notice, 208.30 + 2.16 =
    // 210.46, comes on top of "D"'s: nothing deducted, its own base declared, and the INSS of the
    // year's 2738.30, 246.447 - 22.77 = 223.67, less "D"'s 204.73: 18.94.
    ASSERT_GT(desfaz.Apaga(), 0);
    cadastro("000006", "FLAG_13", QStringLiteral("N"));
    rescisao("000006");
    const auto aviso = valores("000006", dez, "F");
    EXPECT_EQ(em(aviso, item(papel::DescontoAdiantamento13)), QString());
    EXPECT_EQ(em(aviso, item(papel::BaseInss13)), "210.46");
    EXPECT_EQ(em(aviso, item(papel::Inss13)), "18.94");
}

// BEATRIZ (000008, 3500.00) admitted on 15 February 2028, a leap year: 15 days of February
// worked, so February counts: 11 months, 44 / 6 x 2.5 x 11 = 201.67 h (10 months, 183.33 h,
// before); admitted on the 16th she worked 14 days and gets 10.
TEST_F(AnoFolhaTest, AnAdmissionOnThe15thOfFebruaryOfALeapYearCountsFebruary)
{
    demo(QDate(2028, 12, 5));
    for (const auto& [dia, horas] : {std::pair{15, "201.6700"}, {16, "183.3300"}}) {
        cadastro("000008", "DT_ADMIS", QDate(2028, 2, dia));
        decimo("000008");
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT REFER FROM OCORRENC WHERE OCORRANO = '2028' AND OCORRMES = '12' AND TIPOFOLHA = 'D'"
                                " AND CODFUN = '000008' AND HCODIGO = '052'"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(MoedaCampo(q.field(0)).texto(4), horas) << dia;
    }
}

// JOÃO's normal hours (001) with REFER NULL, as a converted company may hold: priced 0.00 and
// said in the run's log. His month is then the overtime alone, 10 h at 1.5 = 170.45, and its
// rest reflex, 10 / 220 x 30 = 1.3636 h, r2(1.5 x 1.3636) = 2.05 at 2500.00 / 220 = 23.30:
// 193.75, INSS 7.5% 14.53, net 179.22.
TEST_F(AnoFolhaTest, AnEventRowWithoutReferIsPricedZeroAndLogged)
{
    demo(QDate(2026, 3, 5));
    plat::Query q(pasta);
    q.setSql(QStringLiteral("UPDATE OCORRENC SET REFER = NULL WHERE CODFUN = '000001' AND HCODIGO = '001' AND TIPOFOLHA = 'F'"));
    ASSERT_EQ(q.execSQL(), 1);
    InteracaoTeste interacao;
    CalculaFuncionarioExterno(QStringLiteral("000001"), 0, &interacao, pasta);
    EXPECT_EQ(valores("000001", QStringLiteral("202603"), "F").at(item(papel::Liquido)), "179.22");
    EXPECT_EQ(interacao.linhas,
              QStringList{QString::fromUtf8("Funcionário 000001 JOÃO DA SILVA: ocorrência 001 com referência vazia, calculada em 0.00")});
}
