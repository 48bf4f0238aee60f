/*
 * Fills a company's tables for payslip tests and runs the payslip generator over them. SetUp
 * writes the branch, role, item and position rows; a test then adds employees and their events and
 * calls gera() to get the copies. The helpers share the company folder's tables as their only
 * state, so rows have to be written before gera() is called.
 */
#pragma once
// The payslip tests' company: one branch (March 2026, monthly payroll, a ceiling of
// 1.000,00), the payslip's roles mapped to items of their own and a small item catalogue;
// tests add employees and event rows.
#include "relatoriofixture.h"
#include "reports/envelope.h"
#include "shell/globais.h"

class EnvelopeTest : public RelatorioTest {
protected:
    void SetUp() override
    {
        // DATA_FOLHA and TIPO_FOL agree with the year, month and type that ocorrencia() writes by
        // default. Change one side and the default rows fall outside the branch's current payroll.
        grava("FILIAL", {{"CODIGO", "001"}, {"NOME", "PADARIA MODELO LTDA"}, {"CGC", "12345678000195"},
                         {"FIL_FONE", "1133334444"}, {"DATA_FOLHA", QDate(2026, 3, 1)}, {"TIPO_FOL", "F"},
                         {"TETO_INSS", 1000.0}});
        const std::pair<const char*, const char*> papeis[] = {
            {"026", "912"}, {"027", "911"}, {"028", "913"}, {"013", "920"},
            {"015", "921"}, {"017", "922"}, {"031", "923"}, {"032", "924"}};
        // Only the mapping is written here: the 91x and 92x items get no HISTFP row in this SetUp.
        for (const auto& [papel, item] : papeis) grava("FIXAOCOR", {{"FCODIGO", papel}, {"FHISTORICO", item}});
        item("001", "SALARIO", 1);
        item("002", "HORAS EXTRAS 50%", 1);
        item("050", "INSS", 0);
        item("051", "IRRF", 0);
        item("060", "BASE DO ADICIONAL", 2);
        grava("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR DE PADEIRO"}});
        grava("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "ENCARREGADO DE PRODUCAO E EXPEDICAO"}});
    }

    void grava(const QString& tabela, const plat::FieldValues& valores) { Grava(tabela, valores); }
    void apaga(const QString& tabela, const plat::FieldValues& chave)
    {
        plat::Table t(pasta, tabela + QStringLiteral(".db"));
        t.open();
        // A key that is not found leaves the table as it was, without failing the test.
        if (t.findKey(chave)) t.deleteRecord();
    }
    void altera(const QString& tabela, const plat::FieldValues& valores)
    {
        plat::Table t(pasta, tabela + QStringLiteral(".db"));
        t.open();
        // Edits the first row only, which suits a table with one row such as FILIAL.
        t.first();
        t.edit();
        for (const auto& [campo, valor] : valores) t.fieldByName(campo).setValue(valor);
        t.post();
    }
    void item(const QString& codigo, const QString& nome, int prodesc)
    {
        grava("HISTFP", {{"HCODIGO", codigo}, {"HNOME", nome}, {"HPRODESC", prodesc}});
    }
    // An active employee with a salary of 1.500,00 in job position 1.
    void funcionario(const QString& codfun, const QString& nome, const plat::FieldValues& extra = {})
    {
        plat::FieldValues v = {{"CODFUN", codfun}, {"NOME", nome}, {"CONDICAO", 1}, {"CARGO", 1},
                               {"VLR_SALAR", 1500.0}, {"DT_ADMIS", QDate(2020, 2, 3)}, {"FONE", "1199998888"}};
        // Grava sets the pairs in order, so an extra pair for a field already listed wins:
        // {"CARGO", 2} replaces position 1.
        v.insert(v.end(), extra.begin(), extra.end());
        grava("CADFUN", v);
    }
    void ocorrencia(const QString& codfun, const QString& hcodigo, const QVariant& refer, const QVariant& valor,
                    const QString& tipo = QStringLiteral("F"), const QString& mes = QStringLiteral("03"))
    {
        grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", hcodigo},
                           {"CODFUN", codfun}, {"REFER", refer}, {"VALOR", valor}});
    }
    std::vector<CopiaEnvelope> gera(const PedidoEnvelope& p = {})
    {
        GeradorEnvelope g;
        g.gera(p);
        return g.copias();
    }
};

inline QString codigos(const std::vector<CopiaEnvelope>& cs)
{
    // Keeps the generator's order, so a test can compare the selection, sequence and copy numbers
    // as one text: copies 1 and 2 of 000001 read "000001/1 000001/2".
    QStringList out;
    for (const auto& c : cs) out << c.funcCod + QLatin1Char('/') + QString::number(c.copia);
    return out.join(QLatin1Char(' '));
}

