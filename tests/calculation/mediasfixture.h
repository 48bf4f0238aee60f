#pragma once
// The company of CalcTest prepared for the vacation and 13th-salary calculations: scripted boxes
// and log, the branch's month and type, events of any month and type, and the rows read back
// with REFER to four decimals.
#include "calcfixture.h"

#include "calculation/medias.h"

class InteracaoMediasTeste : public medias::InteracaoMedias {
public:
    void mensagem(const QString& texto) override
    {
        mensagens << texto;
        if (aoMostrar) aoMostrar(texto);
    }
    void erro(const QString& texto) override { erros << texto; }
    bool tentaNovamente() override { return false; }
    QStringList mensagens, erros;
    std::function<void(const QString&)> aoMostrar;   // while the box is on screen
};

// (item, REFER to four decimals, VALOR to the cent, FLAG).
struct Row {
    QString item, refer, valor, flag;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Row& r)
    {
        return o << "{" << r.item.toStdString() << " " << r.refer.toStdString() << " " << r.valor.toStdString()
                 << " flag=" << r.flag.toStdString() << "}";
    }
};
using Rows = std::vector<Row>;

// The employee's rows of the month "YYYYMM" and payroll type in the folder, by item code.
inline Rows LinhasDoMes(const QString& pasta, const char* codfun, const char* anoMes, const char* tipo)
{
    const QString am = QString::fromLatin1(anoMes);
    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT HCODIGO, REFER, VALOR, FLAG FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m"
                            " AND TIPOFOLHA = :t AND CODFUN = :c ORDER BY HCODIGO"));
    q.setParam(QStringLiteral("a"), am.left(4));
    q.setParam(QStringLiteral("m"), am.mid(4, 2));
    q.setParam(QStringLiteral("t"), QString::fromLatin1(tipo));
    q.setParam(QStringLiteral("c"), QString::fromLatin1(codfun));
    q.open();
    Rows r;
    for (; !q.eof(); q.next())
        r.push_back({q.field(0).asString(), MoedaCampo(q.field(1)).texto(4), MoedaCampo(q.field(2)).texto(2),
                     q.field(3).asString()});
    return r;
}

class MediasTest : public CalcTest {
protected:
    InteracaoMediasTeste caixas;

    void folha(const QDate& data, const char* tipo)
    {
        plat::Table t(pasta, QStringLiteral("FILIAL.db"));
        t.open();
        t.first();
        t.edit();
        t.fieldByName(QStringLiteral("DATA_FOLHA")).setAsDate(data);
        t.fieldByName(QStringLiteral("TIPO_FOL")).setAsString(QString::fromLatin1(tipo));
        t.post();
    }
    // An event row of the month "YYYYMM" and type.
    void ocorrencia(const char* codfun, const char* anoMes, const char* tipo, const char* hcodigo, double refer,
                    double valor, const char* flag = "")
    {
        const QString am = QString::fromLatin1(anoMes);
        grava("OCORRENC", {{"OCORRANO", am.left(4)}, {"OCORRMES", am.mid(4, 2)}, {"TIPOFOLHA", tipo},
                           {"HCODIGO", hcodigo}, {"CODFUN", codfun}, {"REFER", refer}, {"VALOR", valor},
                           {"FLAG", flag}});
    }
    // INSS brackets "010" to "012" (the ceiling row "013" is the fixture's) and income-tax
    // brackets "001" to "003" with the dependant deduction "021".
    void tabelasInssIrrf()
    {
        grava("TABELAS", {{"COD_TABELA", "010"}, {"COL1_TAB", 0.0}, {"COL2_TAB", 1518.00}, {"COL3_TAB", 7.5}});
        grava("TABELAS", {{"COD_TABELA", "011"}, {"COL1_TAB", 1518.01}, {"COL2_TAB", 2793.88}, {"COL3_TAB", 9.0}});
        grava("TABELAS", {{"COD_TABELA", "012"}, {"COL1_TAB", 2793.89}, {"COL2_TAB", 4190.83}, {"COL3_TAB", 12.0}});
        const std::tuple<const char*, double, double, double, double> irrf[] = {
            {"001", 0.0, 2428.80, 0.0, 0.0}, {"002", 2428.80, 2826.65, 0.075, 182.16}, {"003", 2826.65, 3751.05, 0.15, 394.16}};
        for (const auto& [c, de, ate, taxa, deducao] : irrf)
            grava("TABELAS", {{"COD_TABELA", c}, {"COL1_TAB", de}, {"COL2_TAB", ate}, {"COL3_TAB", taxa}, {"COL4_TAB", deducao}});
        grava("TABELAS", {{"COD_TABELA", "021"}, {"COL1_TAB", 189.59}});
    }
    // Items of a calculation's own payroll: deductions, informative bases, and the totals
    // 026, 027, 028 under the items "912", "911", "913"; each mapped by the role of its code.
    void itensGerados(std::initializer_list<const char*> descontos, std::initializer_list<const char*> bases)
    {
        for (const char* r : descontos) { item(r, {{"HPRODESC", 0}, {"HPARAMETRO", 3}}); papel(r, r); }
        for (const char* r : bases) { item(r, {{"HPRODESC", 2}, {"HPARAMETRO", 3}}); papel(r, r); }
        for (auto [r, i] : {std::pair{"026", "912"}, {"027", "911"}, {"028", "913"}}) {
            item(i, {{"HPRODESC", 2}, {"HPARAMETRO", 3}});
            papel(r, i);
        }
    }
    // Roles mapped to items of the same code.
    void papeis(std::initializer_list<const char*> codigos)
    {
        for (const char* c : codigos) papel(c, c);
    }
    Rows rows(const char* codfun, const char* anoMes, const char* tipo) { return LinhasDoMes(pasta, codfun, anoMes, tipo); }
    // A run that is refused with the error box and writes nothing.
    template <typename F> void recusada(F calculo, const QString& erro)
    {
        caixas.erros.clear();
        EXPECT_NE(calculo(), medias::FimMedias::Concluido) << erro.toStdString();
        EXPECT_EQ(caixas.erros, QStringList{erro});
        EXPECT_EQ(contaLinhas(), 0);
    }
    int contaLinhas()
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM OCORRENC"));
        q.open();
        return int(q.field(0).asInteger());
    }
};
