/*
 * Gives each SEFIP test a fresh pair of companies and a short path through a run. SetUp fills the
 * tables and the global login state, a test adds employees with funcionario and their amounts with
 * lancamento, and gera runs the generator on the form from formulario. linhas then cuts the
 * written file into records, while dialogos and msgs hold what the user would have seen. The
 * defaults agree with one another (month, payroll type, collection code, position), so a test
 * changes just the field it is about.
 */
#pragma once
// A small installation for SEFIP runs: a company list of two companies, their data folders with
// a branch of March 2012 (payroll "F", collection code 115, blank modality), the fixed roles,
// one position, the responsible party 001, the output folder and the supplier's CNPJ. Employees
// and payroll rows are added by each test.
#include "fatias.h"

#include "data/db.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"
#include "shell/globais.h"
#include "statutory/gerasefip.h"
#include "support/linhateste.h"
#include "support/testprefix.h"

#include <QDir>

// Full paths, as the table classes take them. The company list stores the same folders without the
// drive, "FOLHA\\UM".
inline const QString kUm = QStringLiteral("E:\\FOLHA\\UM");
inline const QString kDois = QStringLiteral("E:\\FOLHA\\DOIS");

class SefipTest : public PrefixTest {
public:
    // Public: the parameter tables of the tests set data up through them too.
    void SetUp() override
    {
        // Folders come before tables, and tables before rows: grava needs the table to be there.
        for (const QString& p : {kUm, kDois}) {
            plat::forceDirectories(p);
            schema::criaTabelas(p, schema::tabelasEmpresa());
        }
        plat::forceDirectories(QStringLiteral("c:\\CAIXA\\SEFIP"));
        plat::forceDirectories(plat::installDir());
        plat::IniFile(ArquivoParamFolha()).writeString("Tovian", "CnpjFornecedor", "11222333000181");
        schema::criaTabelas(plat::installDir(), {schema::tabelaEmpresaFolha()});
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 1}, {"Nome", "EMPRESA UM LTDA"}, {"Diretorio", "FOLHA\\UM"}});
        grava(plat::installDir(), "empresaFOLHA", {{"Codigo", 2}, {"Nome", "EMPRESA DOIS LTDA"}, {"Diretorio", "FOLHA\\DOIS"}});
        // The state a login would leave behind: company 1 is the current one, both by folder and
        // by its code in the list.
        G().NivelUsuario = "SUP";
        G().DiretorioEmpresaAtual = kUm;
        G().CodigoEmpresaAtual = "001";
        G().CodigoEmpresaLista = 1;
        filial(kUm, "12345678000195", "EMPRESA UM LTDA");
        filial(kDois, "98765432000198", "EMPRESA DOIS LTDA");
        // Stored in company 1's folder alone, under the three-digit key "001"; the form may give
        // "1", because the typed code is padded before the search ("7" is looked up as 007).
        grava(kUm, "RESPONSA", {{"COD_RES", "001"}, {"NOME", "CONTABIL ALFA"}, {"TIPO", "1"}, {"CGC", "55666777000181"},
                                {"CEP", "01310100"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"DDDFONE", "011"},
                                {"FONE", "33334444"}, {"CONTATO", "MARIA"}, {"E_MAIL", "dp@alfa.example"},
                                {"ENDERECO", "AV PAULISTA 1000"}, {"BAIRRO", "BELA VISTA"}});
    }

    static void grava(const QString& pasta, const QString& tabela, const plat::FieldValues& v)
    {
        GravaLinhaTeste(pasta, tabela, v);
    }
    // Changes fields of the rows the key finds.
    static void muda(const QString& pasta, const QString& tabela, const plat::FieldValues& chave, const plat::FieldValues& v)
    {
        // Edits the one row findKey lands on. The ASSERT leaves just this function, so after a
        // missing row the test is marked failed but its caller carries on.
        plat::Table t(pasta, tabela + QStringLiteral(".db"));
        t.open();
        ASSERT_TRUE(t.findKey(chave)) << tabela.toStdString();
        t.edit();
        for (const auto& [c, x] : v) t.fieldByName(c).setValue(x);
        t.post();
    }

    // COD_RFGTS must equal the collection code of the form and TIPO_FOL must be a type the run
    // accepts, or the company is passed over. DATA_FOLHA is the month that lancamento's defaults
    // 03/2012 belong to.
    static void filial(const QString& pasta, const char* cgc, const char* nome)
    {
        grava(pasta, "FILIAL", {{"CODIGO", "001"}, {"NOME", nome}, {"CGC", cgc}, {"FIL_ENDERE", "RUA DAS FLORES 100"},
                                {"FIL_BAIRRO", "CENTRO"}, {"FIL_CEP", "01310100"}, {"FIL_CIDADE", "SAO PAULO"},
                                {"FIL_ESTADO", "SP"}, {"FIL_FONE", "1133334444"}, {"DATA_FOLHA", QDate(2012, 3, 1)},
                                {"TIPO_FOL", "F"}, {"COD_RFGTS", "115"}, {"COD_FPAS", "515"}, {"PER_GRPS17", 23.0}, {"COD_SAT", "2"},
                                {"COD_GRPS18", "0115"}, {"COD_PAGA", "2100"}, {"SIMPLES", "1"}, {"COD_CNAE", 4711302.0},
                                {"FIL_ALTEND", "N"}, {"FIL_ALTCNA", "N"}, {"HISTSALMAT", "350"}});
        // Each pair ties a fixed role to the payroll item that fills it. Payroll rows carry the
        // item and not the role: the FGTS base, role 031, is entered as item "331".
        const std::pair<const char*, const char*> papeis[] = {
            {"011", "301"}, {"012", "302"}, {"014", "304"}, {"017", "317"}, {"019", "319"}, {"021", "321"},
            {"031", "331"}, {"013", "313"}, {"015", "315"}, {"100", "400"}, {"101", "401"}};
        for (const auto& [papel, item] : papeis) grava(pasta, "FIXAOCOR", {{"FCODIGO", papel}, {"FHISTORICO", item}});
        grava(pasta, "CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR"}, {"COD_OCORRE", ""}});
        // Differs from position 001 by a filled COD_OCORRE; an employee gets it with {"CARGO", 5}
        // in extra.
        grava(pasta, "CARGOS", {{"COD_CARGOS", "005"}, {"NOME_CARGO", "MOTORISTA"}, {"COD_OCORRE", "02"}});
    }

    // An employee of category 1 on position 1, admitted 01/02/2010.
    static void funcionario(const QString& pasta, const char* cod, const char* nome, double pis, const plat::FieldValues& extra = {})
    {
        // CARGO holds the number 1 while CARGOS is keyed by the text "001", so the two match only
        // once the number is padded.
        plat::FieldValues v = {{"CODFUN", cod}, {"NOME", nome}, {"NR_PIS", pis}, {"VINCULO", 1}, {"CARGO", 1},
                               {"DT_ADMIS", QDate(2010, 2, 1)}, {"DT_OPCAO", QDate(2010, 2, 1)},
                               {"DT_NASC", QDate(1980, 7, 15)}, {"NR_CART", 12345.0}, {"SERIE", 1.0}, {"CBO", 514320.0},
                               {"CONDICAO", 1}};
        // A field in extra replaces the default of the same name and a new one is appended, so no
        // field is given twice: {"CARGO", 5} takes the place of the 1 above.
        for (const auto& x : extra) {
            auto it = std::find_if(v.begin(), v.end(), [&](const auto& y) { return y.first == x.first; });
            if (it != v.end()) it->second = x.second;
            else v.push_back(x);
        }
        grava(pasta, "CADFUN", v);
    }
    // The defaults match the branch's payroll; another tipo, such as "I" for the vacation payroll,
    // puts the row outside it.
    static void lancamento(const QString& pasta, const char* codfun, const char* item, double valor,
                           const char* tipo = "F", const char* mes = "03", const char* ano = "2012")
    {
        grava(pasta, "OCORRENC", {{"OCORRANO", ano}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", item},
                                  {"CODFUN", codfun}, {"VALOR", valor}, {"FLAG", "*"}});
    }

    // A form that passes every check, with company 1 ticked.
    static sefip::FormularioSefip formulario()
    {
        sefip::FormularioSefip f;
        f.evCod_Recol = "115";
        f.evModalidade = "";
        f.evInd_FGTS = "1";
        f.evInd_INSS = "1";
        f.evCod_Res = "1";
        f.evDtaPagFGTS = "06/04/2012";
        f.empresas = {{1, "EMPRESA UM LTDA", true, "FOLHA\\UM"}, {2, "EMPRESA DOIS LTDA", false, "FOLHA\\DOIS"}};
        return f;
    }

    // Runs "Gerar" with a values dialog that confirms Tipo "P" (or the texts given).
    bool gera(const sefip::FormularioSefip& f)
    {
        // Stands in for the values dialog: it notes which company was asked about and returns
        // resposta, which a test may change beforehand. The names pile up over several runs in one
        // test.
        sefip::GeradorSefip g([this](const EmpresaGrade& e) {
            dialogos << e.Nome;
            return resposta;
        });
        return g.Gera(f);
    }

    QByteArray saida() const { return readHostFile(prefix.host("c/CAIXA/SEFIP/SEFIP.TXT")); }
    QList<QByteArray> linhas() const
    {
        QList<QByteArray> r;
        const QByteArray b = saida();
        // Records have a fixed 362 bytes, line end included. 1812 bytes give 5 records and a
        // remainder of 2, which the check below reports; the loop leaves the partial piece out.
        for (qsizetype i = 0; i + 362 <= b.size(); i += 362) r << b.mid(i, 362);
        EXPECT_EQ(b.size() % 362, 0);
        return r;
    }
    static QStringList tipos(const QList<QByteArray>& ls)
    {
        QStringList r;
        // The first two characters are the record type, so a whole file reads as "00", "10", "30",
        // "90".
        for (const QByteArray& l : ls) r << QString::fromLatin1(l.left(2));
        return r;
    }
    static int linhasSefipDb(const QString& pasta)
    {
        plat::Table t(pasta, "SEFIP.db");
        t.open();
        return t.recordCount();
    }

    // Without confirmou the texts are ignored and the file gets no record 12.
    sefip::RespostaValores resposta = [] {
        sefip::RespostaValores r;
        r.textos.ewTipo = "P";
        r.confirmou = true;
        return r;
    }();
    QStringList dialogos;
    plat::ScriptedMessages msgs;
};
