#pragma once
// A logged-in company for the GRRF run: its data folder with the branch, the responsible
// party "999", the fixed roles and their items, the folder "c:\CAIXA\GRRF" and every message
// box scripted. Employees and payroll rows are added by each test.
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/globais.h"
#include "statutory/geragrrf.h"
#include "support/testprefix.h"

#include <QDate>
#include <QList>

// The lines of a statutory file (360 columns and CR LF each).
inline QList<QByteArray> linhas(const QByteArray& arquivo)
{
    QList<QByteArray> r;
    for (qsizetype i = 0; i + 362 <= arquivo.size(); i += 362) r << arquivo.mid(i, 362);
    return r;
}

class GrrfTest : public PrefixTest {
public:
    // Public: the parameter tables of the tests set data up through them too.
    // Item codes of the roles in the fixture's FIXAOCOR.
    static constexpr const char* kItemBaseInss = "811";     // 013
    static constexpr const char* kItemBaseInss13 = "813";   // 015
    static constexpr const char* kItemBaseFgts = "820";     // 031

    void SetUp() override
    {
        G().DiretorioEmpresaAtual = pasta(1);
        G().CodigoEmpresaAtual = QStringLiteral("001");
        criaEmpresa(1, QStringLiteral("12345678000195"));
        plat::forceDirectories(QStringLiteral("c:\\CAIXA\\GRRF\\"));
        grava(pasta(1), "RESPONSA",
              {{"COD_RES", "999"}, {"TIPO", "1"}, {"CGC", "11222333000181"}, {"NOME", "CONTABILIDADE EXEMPLO"},
               {"CONTATO", "CARLOS"}, {"ENDERECO", "AV BRASIL 500"}, {"BAIRRO", "JARDINS"}, {"CEP", "01430000"},
               {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"DDDFONE", "011"}, {"FONE", "30303030"},
               {"E_MAIL", "carlos@contab.example"}});
    }

    static QString pasta(int n) { return QStringLiteral("E:\\FOLHA\\GRRF%1").arg(n); }
    static QString diretorio(int n) { return QStringLiteral("FOLHA\\GRRF%1").arg(n); }

    // A company folder with its branch "001" of March 2026, payroll "F", and its roles.
    static void criaEmpresa(int n, const QString& cgc)
    {
        plat::forceDirectories(pasta(n));
        schema::criaTabelas(pasta(n), schema::tabelasEmpresa());
        grava(pasta(n), "FILIAL",
              {{"CODIGO", "001"}, {"NOME", QStringLiteral("EMPRESA GRRF %1 LTDA").arg(n)}, {"CGC", cgc},
               {"FIL_ENDERE", "RUA UM 10"}, {"FIL_BAIRRO", "CENTRO"}, {"FIL_CEP", "01001000"},
               {"FIL_CIDADE", "SAO PAULO"}, {"FIL_ESTADO", "SP"}, {"FIL_FONE", "1132100000"}, {"COD_CNAE", 4711302.0},
               {"SIMPLES", "2"}, {"COD_FPAS", "515"}, {"DATA_FOLHA", QDate(2026, 3, 1)}, {"TIPO_FOL", "F"}});
        gravaPapeis(n);
        // Items: the indemnified notice is marked as the notice's normal part (HACUMNOR), the
        // 13th on the notice as its 13th-salary part (HACUM13), the salary and the bases as
        // neither; "050" is an alimony item.
        struct Item { const char* cod; const char* nome; int normal, decimo; double perc; };
        const Item itens[] = {{"001", "SALARIO", 0, 0, 0},       {"046", "AVISO PREVIO INDENIZADO", 1, 0, 0},
                              {"061", "13 SOBRE AVISO", 0, 1, 0}, {"050", "PENSAO ALIMENTICIA", 0, 0, 30},
                              {"810", "INSS", 0, 0, 0},          {"811", "BASE INSS", 0, 0, 0},
                              {"812", "INSS 13", 0, 0, 0},       {"813", "BASE INSS 13", 0, 0, 0},
                              {"820", "BASE FGTS", 0, 0, 0},     {"830", "ADIANTAMENTO 13", 0, 0, 0}};
        for (const Item& i : itens)
            grava(pasta(n), "HISTFP", {{"HCODIGO", i.cod}, {"HNOME", i.nome}, {"HACUMNOR", i.normal},
                                       {"HACUM13", i.decimo}, {"HPERC", i.perc}});
    }

    static void gravaPapeis(int n)
    {
        const std::pair<const char*, const char*> papeis[] = {{"012", "810"}, {"013", kItemBaseInss}, {"014", "812"},
                                                              {"015", kItemBaseInss13}, {"031", kItemBaseFgts}, {"059", "830"}};
        for (const auto& [papel, item] : papeis) grava(pasta(n), "FIXAOCOR", {{"FCODIGO", papel}, {"FHISTORICO", item}});
    }
    static void grava(const QString& pasta, const char* tabela, const plat::FieldValues& v)
    {
        plat::Table t(pasta, QString::fromLatin1(tabela) + QStringLiteral(".db"));
        t.open();
        t.append();
        for (const auto& [c, x] : v) t.fieldByName(c).setValue(x);
        t.post();
    }
    // Changes the fields of the rows the SQL condition picks (values bound).
    static void altera(const QString& pasta, const QString& sql, const QList<QVariant>& params = {})
    {
        plat::Query q(pasta);
        q.setSql(sql);
        for (int i = 0; i < params.size(); ++i) q.setParam(QStringLiteral("p%1").arg(i), params[i]);
        q.execSQL();
    }

    // An employee dismissed in March 2026 ("I1", worked notice), with what the test overrides.
    static void funcionario(int n, const char* codfun, const char* pis, const plat::FieldValues& extra = {})
    {
        plat::FieldValues v = {{"CODFUN", codfun}, {"NOME", QStringLiteral("FUNCIONARIO %1").arg(codfun)},
                               {"NR_PIS", QString::fromLatin1(pis).toDouble()}, {"DT_ADMIS", QDate(2020, 1, 2)},
                               {"DT_NASC", QDate(1985, 5, 10)},
                               {"VINCULO", 1}, {"SEXO", "M"}, {"CAUS_RESC", "I1"}, {"DT_AFAST", QDate(2026, 3, 18)},
                               {"FLAG_13I", "N"}, {"FLAG_AVISO", "N"}};
        for (const auto& [campo, valor] : extra) {
            bool trocou = false;
            for (auto& [c, x] : v)
                if (c == campo) { x = valor; trocou = true; }
            if (!trocou) v.emplace_back(campo, valor);
        }
        grava(pasta(n), "CADFUN", v);
    }
    static void ocorrencia(int n, const char* anoMes, const char* tipo, const char* codfun, const char* item, double valor)
    {
        const QString am = QString::fromLatin1(anoMes);
        grava(pasta(n), "OCORRENC", {{"OCORRANO", am.left(4)}, {"OCORRMES", am.mid(4, 2)}, {"TIPOFOLHA", tipo},
                                     {"HCODIGO", item}, {"CODFUN", codfun}, {"VALOR", valor}});
    }

    // The form as it starts, with both dates typed and only the logged-in company ticked.
    static grrf::FormularioGrrf form()
    {
        grrf::FormularioGrrf f;
        f.evDtaPagFgts = QStringLiteral("06/04/2026");
        f.evDtaAvPrev = QStringLiteral("16/02/2026");
        f.evCodSaque = QStringLiteral("01");
        f.empresas = {{1, QStringLiteral("EMPRESA UM"), true, diretorio(1)}, {2, QStringLiteral("EMPRESA DOIS"), false, diretorio(2)}};
        return f;
    }

    static QByteArray arquivoGrrf() { return readHostFile(plat::hostPath(grrf::ArquivoGrrf())); }
    static bool existe(const QString& winPath) { return plat::fileExists(winPath); }
    // grrf.db of the logged-in folder: "CGC|NOME|TIPO" per row in key order.
    static QStringList grrfDb()
    {
        plat::Table t(pasta(1), QStringLiteral("grrf.db"));
        t.open();
        QStringList r;
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName("CGC").asString() + '|' + t.fieldByName("NOME").asString() + '|' + t.fieldByName("TIPO").asString();
        return r;
    }

    plat::ScriptedMessages msgs;
};
