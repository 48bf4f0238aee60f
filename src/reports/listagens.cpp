/*
 * Prints simple table listings from data instead of one routine per report. criaDescricoes fills a
 * Descricao for each listing with its table, orders, titles, columns and formats, and descricoes
 * keeps them for the life of the program. Imprime takes one of them with the user's options,
 * settles the destination, loads the lookup tables into Buscas and walks the table, turning each
 * field into text with Renderiza or a lookup. The line counter in the global state is shared by
 * the page header and the row loop, so both must advance it in step with what they write.
 */
#include "listagens.h"

#include "cadastros.h"
#include "entrada.h"
#include "formatos.h"
#include "sessaoimpressao.h"

#include "shell/globais.h"
#include "domain/moeda.h"

#include "platform/messages.h"

#include <QRegularExpression>
#include <map>
#include <memory>

namespace listagem {

namespace {

using F = Formato;

// Serves as the default final name: a text of only "z" stands for a range without an end.
QString zs(int n) { return QString(n, QLatin1Char('z')); }

// The order of the four entries is fixed: Imprime takes the texts by position, as first code, last
// code, first name, last name. An entry inserted in between would shift the range it reads.
std::vector<EditFaixa> editsFaixa(int zetas, const QString& rotuloFinal = QStringLiteral("Código Final"))
{
    return {{QStringLiteral("Edit1"), QStringLiteral("Código Inicial"), QStringLiteral("0")},
            {QStringLiteral("Edit2"), rotuloFinal, QStringLiteral("999999")},
            {QStringLiteral("Edit3"), QStringLiteral("Nome Inicial"), QStringLiteral("A")},
            {QStringLiteral("Edit4"), QStringLiteral("Nome Final"), zs(zetas)}};
}

// The code order carries no index name and the name order carries the given one. The item texts
// double as keys, because Imprime compares them with the chosen order letter by letter.
std::vector<Ordem> codigoNome(const QString& indiceNome)
{
    return {{QStringLiteral("Codigo"), QString()}, {QStringLiteral("Nome"), indiceNome}};
}

// Each block describes one listing. Titles and row fields are placed by separate column numbers,
// so moving a column means changing both lists, and the entries of one line need enough room
// between them for their formatted width.
std::vector<Descricao> criaDescricoes()
{
    std::vector<Descricao> v;

    {
        Descricao d;
        d.classe = "TfoCadRelAfastFun"; d.nomeForm = "foCadRelAfastFun";
        d.tituloPainel = "Tovian - Relatório de Afastamento de Funcionário:";
        d.tabela = "AFASTFUN.db"; d.componente = "tbAfastFun";
        d.tituloPagina = "RELATORIO DE AFASTAMENTO DE FUNCIONARIOS";
        d.titulos = {{{"Codigo Func", 6}, {"Código", 20}, {"Data", 29}, {"Caus Resc", 41}}};
        // D6 fills to six digits, so code 123 prints "000123" in columns 6 to 11, well before the
        // next field at 20.
        d.linhas = {{{"CODFUN", F::D6, 6}, {"HCODIGO", F::Texto, 20}, {"DATA", F::Texto, 29}, {"CAUS_RESC", F::Texto, 41}}};
        d.ajuda = true;
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoRelBancos"; d.nomeForm = "foRelBancos";
        d.tituloPainel = "Tovian - Relatório de Cadastro de Bancos:";
        d.baseDados = "Tovian"; d.tabela = "Banco.DB"; d.componente = "tbBancos";
        d.ordens = codigoNome("Nome do Banco");
        d.tituloPagina = "RELATORIO DE BANCOS";
        d.titulos = {{{"Codigo", 6}, {"Nome", 16}, {"Agencia", 48}, {"Cidade", 86}, {"Conta", 108}}};
        // The prefix joins two fields into one printed item: an agency of up to five characters
        // fills columns 48 to 52, the "-" falls on 53 and the agency's name follows from 54. A
        // longer agency code would run into the dash.
        d.linhas = {{{"Cod_Banco", F::D8, 6}, {"Nome", F::Texto, 16}, {"Agencia", F::Texto, 48},
                     {"NomeAgenci", F::Texto, 53, "-"}, {"Cidade", F::Texto, 86}, {"Bco_Conta", F::Texto, 108}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelCargos"; d.nomeForm = "foCadRelCargos";
        d.tituloPainel = "Tovian - Relatório de Cargos:";
        d.tabela = "CARGOS.db"; d.componente = "tbCargos";
        d.ordens = codigoNome("NOMECARGOS");
        d.tituloPagina = "RELATORIO DE CARGOS";
        d.titulos = {{{"Codigo", 6}, {"Nome", 15}, {"%Apos.", 57}, {"Cod Ocor", 65}}};
        // N62 pads to six characters but does not cut. The percentage normally takes columns 57 to
        // 62, and even "1.234,50", with eight characters, ends at 64, just before the "-" at 65.
        d.linhas = {{{"COD_CARGOS", F::D3, 6}, {"NOME_CARGO", F::Texto, 15}, {"PERC_APOSE", F::N62, 57},
                     {"COD_OCORRE", F::Texto, 65, "-"}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelCentCust"; d.nomeForm = "foCadRelCentCust";
        d.tituloPainel = "Tovian - Relatório de Centro de Custo:";
        d.tabela = "CENTCUST.db"; d.componente = "tbCentCust";
        d.ordens = codigoNome("DESCRICAODOCENTRODECUSTO");
        d.tituloPagina = "RELATORIO DE CENTRO DE CUSTO";
        d.titulos = {{{"Codigo", 6}, {"Descricao", 22}}};
        d.linhas = {{{"COD_CCUSTO", F::Texto, 6}, {"DESC_CUSTO", F::Texto, 22}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelCustofp"; d.nomeForm = "foCadRelCustofp";
        d.tituloPainel = "Tovian - RelatórioCusto da Folha de Pagamento:";
        d.tabela = "CUSTOFP.db"; d.componente = "tbCustofp";
        d.ordens = codigoNome("NOME CUSTO");
        d.tituloPagina = "RELATORIO DE CUSTO DA FOLHA DE PAGAMENTOS";
        d.titulos = {{{"Codigo Nome", 6}, {"Nome Custo", 21}}};
        d.linhas = {{{"Cod_Nome", F::D3, 6}, {"Nome_cc", F::Texto, 21}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelDepende"; d.nomeForm = "foCadRelDepende";
        d.tituloPainel = "Tovian - Relatório de Dependentes:";
        d.tabela = "DEPENDE.db"; d.componente = "tbDepende";
        d.ordens = codigoNome(QString());
        // Imprime then does not look the chosen order up, and the index name stays empty whichever
        // item is picked. The other listings that pass codigoNome an empty index name set this
        // flag too.
        d.ordemConsultada = false;
        d.tituloPagina = "RELATORIO DE DEPENDENTE";
        d.titulos = {{{"Codigo Func", 6}, {"Numero", 20}, {"Nome Depend", 29}, {"Data Nasc", 71}, {"Anos IRPF", 83}}};
        d.linhas = {{{"CODFUN", F::D6, 6}, {"NUMERO", F::Texto, 20}, {"NOME_DEPEN", F::Texto, 29},
                     {"DT_NASC", F::Texto, 71}, {"ANOS_IRPF", F::Texto, 83}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelFuntomad"; d.nomeForm = "foCadRelFuntomad";
        d.tituloPainel = "Tovian - Relatório de Funcionário Tomador:";
        d.tabela = "FUNTOMAD.db"; d.componente = "tbFuntomad";
        d.ordens = codigoNome(QString());
        d.ordemConsultada = false;
        d.tituloPagina = "RELATORIO DE FUNCIONARIO TOMADOR";
        d.titulos = {{{"Nome", 4}, {"Código Func.", 14}, {"Tomador", 29}, {"Valor", 39}, {"Valor 13", 49},
                      {"Pis", 60}, {"Valor afast.", 74}}};
        d.linhas = {{{"ANOMES", F::Texto, 4}, {"CODFUN", F::Texto, 14}, {"TOMADOR", F::Texto, 29},
                     {"VALOR", F::Texto, 39}, {"VALOR13", F::Texto, 49}, {"PIS", F::Texto, 60},
                     {"VALORAFAST", F::Texto, 74}}};
        d.edits = editsFaixa(24);
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelHistAfas"; d.nomeForm = "foCadRelHistAfas";
        d.tituloPainel = "Tovian - Relatório de Histórico de Afastamento:";
        d.tabela = "HISTAFAS.db"; d.componente = "tbHistAfas";
        d.ordens = codigoNome("NOME");
        d.tituloPagina = "RELATORIO DE HISTÓRICO DE AFASTAMENTO";
        d.titulos = {{{"Codigo", 6}, {"Nome", 16}, {"Calc 13", 48}, {"Calc Ferias", 58}, {"Calc Normal", 72}}};
        d.linhas = {{{"HCODIGO", F::D3, 6}, {"HNOME", F::Texto, 16}, {"CALC13", F::Texto, 48},
                     {"CALCFERIAS", F::Texto, 58}, {"CALCNORMAL", F::Texto, 72}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoRelCadHistfp"; d.nomeForm = "foRelCadHistfp";
        d.tituloPainel = "Tovian - Relatório de Históricos da Folha de Pagamento:";
        d.tabela = "HISTFP.db"; d.componente = "tbHistfp";
        d.ordens = codigoNome("NomeHistorico");
        d.tituloPagina = "RELATORIO DE HISTORICO DA FOLHA DE PAGAMENTOS";
        // Each record takes three printed lines, and the titles take three as well, so
        // MinimoLinhas asks for 5 + 3 + 3 = 11 lines per page.
        d.titulos = {
            {{"Codigo", 1}, {"Nome", 10}, {"Hflagins13", 43}, {"Hflaginsf", 56}, {"Hflaginsn", 68},
             {"Hflagread", 80}, {"Hflagre100", 91}, {"Hflagre70", 105}, {"Hflagre60", 118}},
            {{"Hflagre50", 1}, {"Hflagfen", 14}, {"Hflagfev", 25}, {"Hflagfep", 35}, {"Hflag13n", 45},
             {"Hflag13i", 55}, {"Hflaginps", 65}, {"Hflagirrf", 76}, {"Hflagfgts", 87}, {"Hflagins", 98},
             {"Hflagmed", 108}, {"Hflagperc", 118}},
            {{"Hprodesc", 2}, {"Hparametro", 12}, {"Hacumnor", 24}, {"Hacum13", 34}, {"Hacumfev", 43},
             {"Hacumbsir", 53}, {"Hacumirrf", 64}, {"Hflagper", 75}},
        };
        // The three inner lists follow the three title lines in order. Flags use D1, which sets a
        // minimum and not a limit: 12 would print both digits. The last field uses N55, where 1.5
        // becomes "1,50000" in columns 75 to 81.
        d.linhas = {
            {{"HCODIGO", F::D3, 1}, {"HNOME", F::Texto, 10}, {"HFLAGINS13", F::D1, 43}, {"HFLAGINSF", F::D1, 56},
             {"HFLAGINSN", F::D1, 68}, {"HFLAGREAD", F::D1, 80}, {"HFLAGRE100", F::D1, 91},
             {"HFLAGRE70", F::D1, 105}, {"HFLAGRE60", F::D1, 118}},
            {{"HFLAGRE50", F::D1, 1}, {"HFLAGFEN", F::D1, 14}, {"HFLAGFEV", F::D1, 25}, {"HFLAGFEP", F::D1, 35},
             {"HFLAG13N", F::D1, 45}, {"HFLAG13I", F::D1, 55}, {"HFLAGINPS", F::D1, 65},
             {"HFLAGIRRF", F::D1, 76}, {"HFLAGFGTS", F::D1, 87}, {"HFLAGINS", F::D1, 98},
             {"HFLAGMED", F::D1, 108}, {"HPERC", F::N62, 118}},
            {{"HPRODESC", F::D1, 2}, {"HPARAMETRO", F::D2, 12}, {"HACUMNOR", F::D3, 24}, {"HACUM13", F::D3, 34},
             {"HACUMFEV", F::D3, 43}, {"HACUMBSIR", F::D3, 53}, {"HACUMIRRF", F::D3, 64},
             {"HFLAGPER", F::N55, 75}},
        };
        d.edits = editsFaixa(27, QStringLiteral("Codigo Final"));
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelLinha"; d.nomeForm = "foCadRelLinha";
        d.tituloPainel = "Tovian - Relatório de Cadastro de Linhas:";
        d.tabela = "LINHA.db"; d.componente = "tbLinhas";
        d.ordens = codigoNome("NOMEDELINHA");
        d.tituloPagina = "RELATORIO DE LINHAS";
        d.titulos = {{{"Codigo", 6}, {"Nome", 14}, {"Valor", 46}}};
        d.linhas = {{{"CODIGO", F::D3, 6}, {"NOME", F::Texto, 16}, {"VALOR", F::N62, 48}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoRelCadMovplant"; d.nomeForm = "foRelCadMovplant";
        d.tituloPainel = "Tovian - Relatório de Movimento de Plantões:";
        d.tabela = "MOVPLANT.db"; d.componente = "tbMovplant";
        d.ordens = codigoNome(QString());
        d.ordemConsultada = false;
        d.tituloPagina = "RELATORIO DE MOVIMENTO DE PLANTOES";
        d.titulos = {{{"Planta Ano", 6}, {"Planta Mes", 20}, {"Tipo Folha", 33}, {"Código Func.", 45},
                      {"Código Planta", 59}, {"Quantidade", 75}, {"Flag", 87}}};
        d.linhas = {{{"PLANT_ANO", F::Texto, 6}, {"PLANT_MES", F::Texto, 21}, {"TIPOFOLHA", F::Texto, 33},
                     {"CODFUN", F::Texto, 44}, {"COD_PLANTA", F::Texto, 59}, {"QUANTIDADE", F::Texto, 75},
                     {"FLAG", F::Texto, 87}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelFixaocor"; d.nomeForm = "foCadRelFixaocor";
        d.tituloPainel = "Tovian - Relatório de Ocorrência Fixa:";
        d.tabela = "FIXAOCOR.db"; d.componente = "tbFixaocor";
        d.ordens = codigoNome(QString());
        d.ordemConsultada = false;
        d.tituloPagina = "RELATORIO DE OCORRENCIA FIXA";
        d.titulos = {{{"Codigo", 4}, {"Descriçao", 12}, {"Historico", 55}, {"Valor", 68}}};
        // Separate runs of dashes replace the full-width line. Each pair is a start column and a
        // length, and the starts match the titles: the run at 12 with 40 dashes ends at column 51,
        // clear of the next one at 55.
        d.tracos = {{4, 3}, {12, 40}, {55, 3}, {68, 8}};
        d.linhas = {{{"FCODIGO", F::D3, 4}, {"FDESCRICAO", F::Texto, 12}, {"FHISTORICO", F::Texto, 55},
                     {"FVALOR", F::Texto, 68}}};
        d.linhasAposRegistro = 1;
        d.edits = editsFaixa(22);
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoRelCadPlantoes"; d.nomeForm = "foRelCadPlantoes";
        d.tituloPainel = "Tovian - Relatório de Plantões:";
        d.tabela = "PLANTOES.db"; d.componente = "tbPlantoes";
        d.ordens = codigoNome("NomePlantao");
        d.tituloPagina = "RELATORIO DE PLANTOES";
        d.titulos = {
            {{"Codigo", 3}, {"Nome", 12}, {"Hrs. Norma", 45}, {"Adic. not", 58}, {"Extra 50", 69},
             {"Extra 100", 80}, {"N40 Extra 50", 91}, {"N40 Extra 100", 106}, {"Hrs. Reduc.", 121}},
            {{"Hrs. Planta", 3}, {"Calculo lei", 17}},
        };
        // On the first line the numbers start to the right of their titles so that both end in the
        // same column. "Hrs. Norma" covers 45 to 54, and a six-character number from 49 also ends
        // at 54. Changing a title's length or column means recomputing the number's start.
        d.linhas = {
            {{"COD_PLANTA", F::D3, 3}, {"NOME", F::Texto, 12}, {"HRS_NORMA", F::N62, 49}, {"ADIC_NOT", F::N62, 61},
             {"EXTRA_50", F::N62, 71}, {"EXTRA_100", F::N62, 83}, {"N40_EXT50", F::N62, 97},
             {"N40_EXT100", F::N62, 113}, {"HRS_REDUC", F::N62, 126}},
            {{"HRS_PLANTA", F::N62, 3}, {"CALC_LEI", F::N62, 17}},
        };
        d.edits = editsFaixa(22);
        // Makes Imprime read the four edits and skip the rows outside them. The two field names
        // below are needed with it, since they say which fields of the row are compared with the
        // code range and the name range.
        d.filtraFaixas = true;
        d.campoCodigoFaixa = "COD_PLANTA";
        d.campoNomeFaixa = "NOME";
        v.push_back(d);
    }
    {
        // The columns are this system's choice: one word per title, so that the spreadsheet
        // export finds each column.
        Descricao d;
        d.classe = "TfoRelCadFunc"; d.nomeForm = "foRelCadFunc";
        d.tituloPainel = "Tovian - Relatório de Funcionários:";
        d.tabela = "CADFUN.db"; d.componente = "tbFunc";
        d.outrosComponentes = {"tbCargos", "tbCentCust"};
        d.ordens = codigoNome("NOMEFUNCIONARIO");
        // Appended after the two usual orders; its item text is what the options must carry for
        // this index to be used.
        d.ordens.push_back({"Centro de Custo", "CCusto_Nome"});
        d.tituloPagina = "RELATORIO DE FUNCIONARIOS";
        d.titulos = {{{"Codigo", 1}, {"Nome", 8}, {"CCusto", 49}, {"Descricao", 60}, {"Cargo", 96}, {"Admissao", 123}}};
        // A looked-up field names a column of the other table in campo, while origem names the
        // field of the employee row that holds the key.
        Campo custo{"DESC_CUSTO", F::Texto, 60};
        custo.origem = "CENTCUSTO";
        // The false keeps the cost centre code as the text it has in the row; the cargo lookup
        // below passes true and has its code turned into a three-digit key first.
        custo.busca = {"CENTCUST.db", "COD_CCUSTO", false};
        Campo cargo{"NOME_CARGO", F::Texto, 96};
        // Cuts the name to columns 96 to 120, so that a long one cannot reach the admission date
        // at 123.
        cargo.largura = 25;
        cargo.origem = "CARGO";
        cargo.busca = {"CARGOS.db", "COD_CARGOS", true};
        d.linhas = {{{"CODFUN", F::Texto, 1}, {"NOME", F::Texto, 8}, {"CENTCUSTO", F::Texto, 49}, custo, cargo,
                     {"DT_ADMIS", F::Texto, 123}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelSindicatos"; d.nomeForm = "foCadRelSindicatos";
        d.tituloPainel = "Tovian - Relatório de Sindicatos:";
        d.tabela = "SINDICAT.db"; d.componente = "tbSindicatos";
        d.ordens = codigoNome("NOMEDOSINDICATO");
        d.tituloPagina = "RELATORIO DE SINDICATOS";
        d.titulos = {{{"Codigo", 6}, {"Nome", 15}}};
        d.linhas = {{{"COD_SIND", F::D3, 6}, {"NOME_SIND", F::Texto, 15}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelTabelas"; d.nomeForm = "foCadRelTabelas";
        d.tituloPainel = "Tovian - Relatório de Tabelas:";
        // No orders are given, so the search in Imprime finds nothing and the index name stays
        // empty.
        d.tabela = "TABELAS.db"; d.componente = "tbTabelas";
        d.tituloPagina = "RELATORIO DE TABELAS";
        d.titulos = {{{"Codigo", 6}, {"Col1 Tab", 21}, {"Col2 Tab", 33}, {"Col3 Tab", 44}, {"Col4 Tab", 56}}};
        d.linhas = {{{"COD_TABELA", F::D3, 6}, {"COL1_TAB", F::Texto, 21}, {"COL2_TAB", F::Texto, 33},
                     {"COL3_TAB", F::Texto, 44}, {"COL4_TAB", F::Texto, 56}}};
        v.push_back(d);
    }
    {
        Descricao d;
        d.classe = "TfoCadRelTomador"; d.nomeForm = "foCadRelTomador";
        d.tituloPainel = "Tovian - Relatório de Tomador:";
        d.tabela = "TOMADOR.db"; d.componente = "tbTomador";
        d.ordens = codigoNome("NOMETOMADOR");
        d.tituloPagina = "RELATORIO DE TOMADOR";
        d.titulos = {{{"Codigo", 4}, {"Nome", 10}, {"Endereco", 52}, {"Cidade", 104}},
                     {{"Bairro", 10}, {"UF", 32}, {"Cep", 37}, {"Tipo", 47}, {"CGC", 53}}};
        // Each record takes two lines, matching the two title lines. The second starts at column
        // 10, under the name, which leaves the code standing alone at the left.
        d.linhas = {{{"COD_TOMAD", F::D3, 4}, {"NOME", F::Texto, 10}, {"ENDERECO", F::Texto, 52}, {"CIDADE", F::Texto, 104}},
                    {{"BAIRRO", F::Texto, 10}, {"UF", F::Texto, 32}, {"CEP", F::Texto, 37}, {"TIPO", F::Texto, 47},
                     {"CGC", F::Texto, 53}}};
        v.push_back(d);
    }
    return v;
}

QString digitos(qint64 v, int n) { return FormataD(v, n); }

// Lookups of one print, loaded at its start.
class Buscas {
public:
    // Works in two passes so that each lookup table is loaded once, however many fields come from
    // it: the first gathers the wanted columns by table, the second loads them from the database
    // of the listing itself.
    Buscas(const Descricao& d)
    {
        for (const auto& linha : d.linhas)
            for (const Campo& c : linha) {
                if (c.busca.tabela.isEmpty()) continue;
                auto& campos = m_campos[c.busca.tabela];
                // Fields that share a lookup table must also share its key field, because the last
                // one read here sets the key for the whole table.
                campos.chave = c.busca.campoChave;
                if (!campos.lista.contains(c.campo, Qt::CaseInsensitive)) campos.lista << c.campo;
            }
        for (auto& [tabela, campos] : m_campos)
            m_tabelas[tabela].Carrega(d.baseDados, tabela, campos.chave, campos.lista);
    }

    // Takes the key from the current row and reads the answer from memory. Call it just for fields
    // with a lookup table: the at() below throws for a table the constructor did not load.
    QString valor(const Campo& c, plat::DataSet& ds, const QString& tabela) const
    {
        const plat::Field origem = ds.fieldByName(c.origem);
        // With codigo3 the code is read as a number and turned into the "%3.3d" key, so 7 is
        // searched as "007". A code that is not a whole number raises ErroInteiro here and ends
        // the print.
        const QString chave = c.busca.codigo3 ? ChaveCodigo3(LeInteiroCampo(origem, tabela)) : origem.asString();
        return TextoDe(m_tabelas.at(c.busca.tabela).Busca(chave), c.campo);
    }

private:
    struct Campos { QString chave; QStringList lista; };
    std::map<QString, Campos> m_campos;
    std::map<QString, CadastroEmMemoria> m_tabelas;
};

} // namespace

// Built on the first call and not changed afterwards, so references and pointers into the list
// stay valid while the program runs.
const std::vector<Descricao>& descricoes()
{
    static const std::vector<Descricao> v = criaDescricoes();
    return v;
}

// The class name must match exactly, capitals included. The result points into the shared list, so
// the caller must not delete it, and it is null for an unknown class.
const Descricao* descricaoPorClasse(const QString& classe)
{
    for (const Descricao& d : descricoes())
        if (d.classe == classe) return &d;
    return nullptr;
}

// Reads an integer out of whatever type the column has. A null or blank field counts as 0, a
// logical one as 1 or 0, and a value with a fraction or other text raises ErroInteiro naming the
// table and the field, rather than printing a wrong code.
qint64 LeInteiroCampo(const plat::Field& campo, const QString& tabela)
{
    if (campo.isNull()) return 0;
    // Only builds the exception; the throw stays at the place of use.
    const auto erro = [&](const QString& valor) {
        return ErroInteiro(QStringLiteral("Valor não inteiro em %1, campo %2: '%3'")
                               .arg(plat::tableBaseName(tabela).toUpper(), campo.fieldName(), valor));
    };
    switch (campo.type()) {
    case plat::FieldType::Short:
    case plat::FieldType::Long:
    case plat::FieldType::AutoInc:
        return campo.asInteger();
    case plat::FieldType::Number: {
        const Moeda m = MoedaCampo(campo);
        // A number column may hold whole values: 12.0000 equals its truncation and gives 12, while
        // 12.5 does not and is reported as '12,5'.
        if (m.trunca(0) != m) throw erro(DecimalCurto(m));
        return m.parteInteira();
    }
    case plat::FieldType::Logical:
        return campo.asBoolean() ? 1 : 0;
    default: {
        // Eighteen digits is the longest run that always fits: qint64 ends a little above 9.2 *
        // 10^18, a number of nineteen digits, so the conversion below cannot overflow.
        static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d{1,18}$"));
        const QString t = campo.asString().trimmed();
        if (t.isEmpty()) return 0;
        // The pattern is tested on the trimmed text, but the message shows the field as it is
        // stored, blanks included.
        if (!inteiro.match(t).hasMatch()) throw erro(campo.asString());
        return t.toLongLong();
    }
    }
}

// The D formats go through LeInteiroCampo, so a null prints as zeros ("000" for D3) and a value
// that is not an integer throws. The N formats print amounts, and Texto follows the type of the
// column in the second switch.
QString Renderiza(const plat::Field& campo, Formato formato, const QString& tabela)
{
    switch (formato) {
    case F::D1: return digitos(LeInteiroCampo(campo, tabela), 1);
    case F::D2: return digitos(LeInteiroCampo(campo, tabela), 2);
    case F::D3: return digitos(LeInteiroCampo(campo, tabela), 3);
    case F::D6: return digitos(LeInteiroCampo(campo, tabela), 6);
    case F::D8: return digitos(LeInteiroCampo(campo, tabela), 8);
    case F::N62: return FormataN(MoedaCampo(campo), 6);
    // Five decimals: the fifth of a four-decimal value is always 0.
    case F::N55: return FormataN(MoedaCampo(campo), 4, 4) + QLatin1Char('0');
    // Leaves the switch to reach the choice by column type below, where a null gives an empty text
    // instead of zeros.
    case F::Texto: break;
    }
    if (campo.isNull()) return QString();
    switch (campo.type()) {
    // The shortest form has no thousands point: 1234.5 prints "1234,5" here and "1.234,50" under
    // N62.
    case plat::FieldType::Number: return DecimalCurto(MoedaCampo(campo));
    case plat::FieldType::Short:
    case plat::FieldType::Long:
    case plat::FieldType::AutoInc: return QString::number(campo.asInteger());
    default: return campo.asString();
    }
}

// Grows with the description: a listing with one title line and one row line needs 7 lines, one
// with two of each needs 9.
int MinimoLinhas(const Descricao& d) { return 5 + int(d.titulos.size()) + int(d.linhas.size()); }

// Returns false when the user does not confirm, the page is too short or the output does not open,
// and true once Conclui has run. Errors in typed ranges or in field values leave as exceptions, so
// the caller must be ready for them; the session then discards what was written.
bool Imprime(const Descricao& d, const Opcoes& opcoes)
{
    // The index of the order shown; the first item when none or an unknown one is given.
    QString indice;
    // The item is compared exactly, and without a match the index name stays empty.
    if (d.ordemConsultada) {
        for (const Ordem& o : d.ordens)
            if (o.item == opcoes.ordem) indice = o.indice;
    }

    SessaoImpressao s;
    s.EscolheDestino();
    if (!SessaoImpressao::Confirma()) return false;
    // A page shorter than the header, the titles, the dash line and one row would get headers
    // only: every row would start past its page's end.
    const int minimo = MinimoLinhas(d);
    // Tested after the destination dialog, which can change the lines per page, and before Abre,
    // so that a refusal leaves no output open.
    if (G().LinhasPorPagina < minimo) {
        plat::showError(QStringLiteral("Minimo de %1 linhas por pagina").arg(minimo));
        return false;
    }
    if (!s.Abre(132)) return false;

    Globais& g = G();
    MotorImpressao& m = s.motor();
    // Continues from the line where CabecalhoPadrao leaves the counter. If that is L and there is
    // one title line, the titles go to L + 1, the dashes to L + 2, and the counter ends on L + 3,
    // where the caller writes the waiting row without advancing again.
    const auto cabecalho = [&] {
        m.CabecalhoPadrao(d.tituloPagina, QString());
        for (const auto& linha : d.titulos) {
            ++g.LinhaAtual;
            for (const Texto& t : linha) m.EscreveTexto(g.LinhaAtual, t.coluna, t.texto);
        }
        ++g.LinhaAtual;
        if (d.tracos.empty()) {
            m.EscreveTexto(g.LinhaAtual, 1, QString(g.LarguraPagina, QLatin1Char('-')));
        } else {
            for (const Traco& t : d.tracos) m.EscreveTexto(g.LinhaAtual, t.coluna, QString(t.tamanho, QLatin1Char('-')));
        }
        ++g.LinhaAtual;
    };

    // Loaded before the walk, so that a lookup for a row searches memory and does not open a table
    // each time.
    const Buscas buscas(d);
    plat::Table t(d.baseDados, d.tabela);
    t.setIndexName(indice);
    t.open();

    // The shift listing's ranges, read at its first row.
    bool faixasLidas = false;
    qint64 codIni = 0, codFim = 0;
    std::unique_ptr<FaixaTexto> nomes;
    // A range text missing from the options counts as empty instead of being read past the end of
    // the list.
    const auto texto = [&](int i) { return i < opcoes.edits.size() ? opcoes.edits[i] : QString(); };

    for (t.first(); !t.eof(); t.next()) {
        if (d.filtraFaixas) {
            // The ranges are read once and kept for the following rows. With an empty table the
            // loop body does not run, so the typed texts are not checked at all.
            if (!faixasLidas) {
                codIni = LeInteiro(texto(0));
                codFim = LeInteiro(texto(1));
                nomes = std::make_unique<FaixaTexto>(texto(2), texto(3), true);
                faixasLidas = true;
            }
            const qint64 cod = LeInteiroCampo(t.fieldByName(d.campoCodigoFaixa), d.tabela);
            // Both code limits belong to the range. The row is dropped before the line counter
            // moves, so a skipped row leaves no gap on the page.
            if (cod < codIni || cod > codFim || !nomes->contem(t.fieldByName(d.campoNomeFaixa).asString())) continue;
        }
        ++g.LinhaAtual;
        // The first row always opens a page, whatever the page length.
        if (g.LinhaAtual > g.LinhasPorPagina - 4 || g.PaginaAtual == 0) cabecalho();
        for (size_t i = 0; i < d.linhas.size(); ++i) {
            // The first line of the record is already counted, by the step above or by the page
            // header, so just the later ones advance the counter.
            if (i > 0) ++g.LinhaAtual;
            for (const Campo& c : d.linhas[i]) {
                QString v = c.busca.tabela.isEmpty() ? Renderiza(t.fieldByName(c.campo), c.formato, d.tabela)
                                                     : buscas.valor(c, t, d.tabela);
                // The cut applies to the value alone; the prefix is added afterwards and does not
                // count towards the width.
                if (c.largura > 0) v = v.left(c.largura);
                m.EscreveTexto(g.LinhaAtual, c.coluna, c.prefixo + v);
            }
        }
        // These empty lines come on top of the step to the next row at the start of the loop.
        g.LinhaAtual += d.linhasAposRegistro;
    }
    t.close();
    // Reached only when every row has been handled; leaving earlier, by an exception, makes the
    // session discard the output. A table with no matching row also gets here, without a page
    // header having been written, and the result is still true.
    s.Conclui();
    return true;
}

} // namespace listagem
