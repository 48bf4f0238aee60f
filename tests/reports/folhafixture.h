/*
 * Sets up a company's payroll tables, prints the payroll sheet and reads the printed text back.
 * The constructor writes the fixed rows, and tests add employees with Funcionario() and events
 * with Ocorrencia() or Calculado(). Options come from Padrao(), Imprime() runs the sheet, and
 * Impressos() and Linhas() take apart the file that SaidaGerada() returns. Rows must be in place
 * before Imprime(), and the two readers see the last print only.
 */
#pragma once
// A company with the catalogue, fixed roles, positions and cost centres the payroll sheet
// reads; employees and event rows are added by each test.
#include "relatoriofixture.h"

#include "reports/folhapagamento.h"

#include <QRegularExpression>

class FolhaTest : public RelatorioTest {
protected:
    // Rows can be written from the constructor because the base constructor has already created
    // the tables and the alias.
    FolhaTest()
    {
        // HISTSALMAT and HISTAUXNAT name items 040 and 041 of the catalogue below. The payroll
        // date and type match the defaults of Ocorrencia().
        Grava("FILIAL", {{"CODIGO", "001"}, {"NOME", "EMPRESA MODELO LTDA"}, {"DATA_FOLHA", QDate(2026, 3, 1)},
                         {"TIPO_FOL", "F"}, {"PER_GRPS17", 20.0}, {"PER_GRPS18", 5.8}, {"INDICE_FAP", 0.0},
                         {"SIMPLES", "2"}, {"HISTSALMAT", "040"}, {"HISTAUXNAT", "041"}});
        // Pairs of role code and item code. Each item named here also has a row in itens, so a
        // role changed here needs its catalogue row too.
        const std::pair<const char*, const char*> papeis[] = {{"011", "611"}, {"012", "612"}, {"013", "613"}, {"014", "614"},
                                                              {"015", "615"}, {"031", "631"}, {"032", "632"}, {"026", "912"},
                                                              {"027", "911"}, {"028", "913"}};
        for (const auto& [papel, item] : papeis) Grava("FIXAOCOR", {{"FCODIGO", papel}, {"FHISTORICO", item}});
        struct Item { const char* cod; const char* nome; int tipo; };
        // The third value goes to HPRODESC: 1 on the earnings, 3 on the deductions, and 2 on the
        // bases, the FGTS and the net.
        const Item itens[] = {
            {"001", "SALARIO BASE MENSALISTA DO MES", 1}, {"002", "HORAS EXTRAS 50%", 1}, {"003", "ADICIONAL NOTURNO", 1},
            {"040", "SALARIO MATERNIDADE", 1},            {"041", "AUXILIO NATALIDADE", 1}, {"101", "VALE TRANSPORTE", 3},
            {"102", "ADIANTAMENTO SALARIAL", 3},          {"611", "SALARIO FAMILIA", 1},   {"612", "INSS", 3},
            {"613", "BASE INSS", 2},                      {"614", "INSS 13 SALARIO", 3},   {"615", "BASE INSS 13", 2},
            {"631", "BASE FGTS", 2},                      {"632", "FGTS DO MES", 2},       {"905", "PRO-LABORE", 1},
            {"911", "TOTAL DE DESCONTOS", 3},             {"912", "TOTAL DE PROVENTOS", 1}, {"913", "LIQUIDO", 2},
        };
        for (const Item& i : itens) Grava("HISTFP", {{"HCODIGO", i.cod}, {"HNOME", QString::fromUtf8(i.nome)}, {"HPRODESC", i.tipo}});
        Grava("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR ADMINISTRATIVO"}, {"PERC_APOSE", 0}});
        Grava("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "OPERADOR DE MAQUINAS PESADAS E EQUIPAMEN"}, {"PERC_APOSE", 6}});
        Grava("CENTCUST", {{"COD_CCUSTO", "01"}, {"DESC_CUSTO", QString::fromUtf8("ADMINISTRAÇÃO")}});
        Grava("CENTCUST", {{"COD_CCUSTO", "02"}, {"DESC_CUSTO", "PRODUCAO E MANUTENCAO INDUSTRIAL GE"}});
    }

    // Callers fill this by position, so reordering the fields would silently shift their values:
    // {"000002", "MARIA ZERADA", 1, 2, 1, 1800, "02"} means vinculo 1, cargo 2, condicao 1.
    struct Func {
        const char* codfun;
        const char* nome;
        int vinculo = 1;
        int cargo = 1;
        int condicao = 1;
        double salario = 1500;
        const char* cc = "01";
    };
    void Funcionario(const Func& f, const plat::FieldValues& extra = {})
    {
        plat::FieldValues v = {{"CODFUN", f.codfun}, {"NOME", QString::fromUtf8(f.nome)}, {"CARGO", f.cargo},
                               {"CONDICAO", f.condicao}, {"VLR_SALAR", f.salario}, {"CENTCUSTO", f.cc}};
        // A negative vinculo leaves the field unset, which is different from storing a number in
        // it.
        if (f.vinculo >= 0) v.push_back({"VINCULO", f.vinculo});
        // Appended last so that an extra pair overrides the default for the same field when Grava
        // sets them in order.
        for (const auto& e : extra) v.push_back(e);
        Grava("CADFUN", v);
    }
    // The value comes before the reference here, the other way round from
    // EnvelopeTest::ocorrencia.
    void Ocorrencia(const char* codfun, const char* item, double valor, double refer = 0, const char* tipo = "F",
                    const char* mes = "03")
    {
        Grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", item},
                           {"CODFUN", codfun}, {"VALOR", valor}, {"REFER", refer}});
    }
    // A calculated employee: salary, INSS and FGTS rows and the three totals.
    void Calculado(const char* codfun, double salario)
    {
        // INSS is cut to the cent while FGTS below is rounded. For 12345.67 the INSS is
        // floor(92592.525) / 100 = 925.92 and the FGTS is round(98765.36) / 100 = 987.65.
        const double inss = std::floor(salario * 7.5) / 100.0;
        Ocorrencia(codfun, "001", salario, 30);
        Ocorrencia(codfun, "612", inss, 7.5);
        Ocorrencia(codfun, "613", salario);
        Ocorrencia(codfun, "631", salario);
        Ocorrencia(codfun, "632", std::round(salario * 8) / 100.0);
        Ocorrencia(codfun, "912", salario);
        Ocorrencia(codfun, "911", inss);
        Ocorrencia(codfun, "913", salario - inss);
    }

    // The data of the whole-sheet golden: an employee with an INSS number, one with only zero
    // rows, one whose items cross the break line, one without rows, one without a position,
    // and an item missing from the catalogue.
    void DadosFolhaGeral()
    {
        // The INSS value given here, 187.5, equals what Calculado works out for 2500.
        Funcionario({"000001", "JOÃO DA SILVA", 1, 1, 1, 2500},
                    {{"NR_INSS", "12345678901"}, {"CLAS_INSS", "05"}, {"VLRCONTINS", 187.5}});
        Calculado("000001", 2500);
        Ocorrencia("000001", "002", 340.9, 10.5);
        Ocorrencia("000001", "777", 12.34, 1);
        Funcionario({"000002", "MARIA ZERADA", 1, 2, 1, 1800, "02"});
        Ocorrencia("000002", "001", 0, 30);
        Ocorrencia("000002", "912", 0);
        Funcionario({"000003", "PEDRO MUITAS LINHAS", 3, 2, 1, 12345.67, "02"});
        Calculado("000003", 12345.67);
        // Items 200 to 244 get their catalogue rows here. The first has reference 10 and value 0,
        // the last reference 54 and value 55, so the run also includes one zero value.
        for (int i = 0; i < 45; ++i) {
            const QString item = QString::asprintf("%03d", 200 + i);
            Grava("HISTFP", {{"HCODIGO", item}, {"HNOME", QStringLiteral("EVENTO VARIAVEL NUMERO %1").arg(i)}, {"HPRODESC", 1}});
            Ocorrencia("000003", item.toLatin1().constData(), 10 + i, 1.25 * i);
        }
        Ocorrencia("000003", "777", 1.0);
        Funcionario({"000004", "SEM OCORRENCIA"});
        // Position 9 has no CARGOS row; the constructor writes only 001 and 002.
        Funcionario({"000005", "ANA ESTAGIARIA", 7, 9, 1, 900});
        Calculado("000005", 900);
    }
    static OpcoesFolha OpcoesFolhaGeral()
    {
        // The amounts are texts as a user types them, with a decimal comma and an optional
        // thousands point.
        OpcoesFolha o = Padrao();
        o.percProlabore = "20";
        o.valorProlabore = "1.000,00";
        o.descrOutro = "Compensacao GPS";
        o.valorOutro = "12,5";
        o.operOutro = "D";
        o.valorJuros = "3,21";
        o.observacoes = {"Primeira observacao", "", QString::fromUtf8("Terceira, com acentuação")};
        return o;
    }

    bool Imprime(const OpcoesFolha& o)
    {
        EmissaoFolha f;
        return f.Imprime(o);
    }
    static OpcoesFolha Padrao(int ordem = 0)
    {
        OpcoesFolha o;
        // The start and end codes come from the chosen order, so changing ordem afterwards without
        // them would leave a range that belongs to another order.
        const FaixaOrdem f = FaixaDaOrdem(ordem);
        o.ordem = ordem;
        o.inicio = f.inicio;
        o.fim = f.fim;
        o.vinculos = {"0", "0", "0", "0", "0"};
        o.observacoes = {"", ""};
        return o;
    }
    // The codes of the employee lines of the output, in order.
    QStringList Impressos() const
    {
        static const QRegularExpression linha(QStringLiteral("^(\\d{6}) "));
        QStringList r;
        // Only a line that starts with six digits and a blank counts. A code that starts two lines
        // is listed twice, which lets a test notice a repeated employee.
        for (const QByteArray& l : SaidaGerada().split('\n')) {
            const auto m = linha.match(QString::fromLatin1(l));
            if (m.hasMatch()) r << m.captured(1);
        }
        return r;
    }
    // The output's lines (CR LF removed) and pages (split at the compressed-print prefix).
    QList<QByteArray> Linhas() const
    {
        QList<QByteArray> r;
        // Output that ends in a line feed gives one empty element at the end.
        for (QByteArray l : SaidaGerada().split('\n')) {
            if (l.endsWith('\r')) l.chop(1);
            r << l;
        }
        return r;
    }
};
