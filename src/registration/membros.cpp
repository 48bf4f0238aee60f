/*
 * Builds the descriptions of the registration screens that need little more than data: one row of
 * kMembros per screen, turned into a DescricaoCadastro by descricao(). Each description starts
 * from the table's catalogue fields with one default control per field; a screen that differs has
 * a function in kAjustes that reworks the result. Column layout and edit widths come after that,
 * so they apply to the final controls. The list is built once, on first use, and DescricaoMembro()
 * looks a screen up in it by class name.
 */
#include "registration/membros.h"

#include "schema/tabelas.h"

#include <map>

namespace {

// What every member states: identity, titles, permissions, code and focus controls, the
// audit texts (three openings, then the first field and each further literal and field),
// the window size and how many columns its edit panel lays its controls in.
struct Identidade {
    // The rows of kMembros fill these members by position, so a new member belongs at the end,
    // with a default; put in the middle it would shift the values of every row. The texts are
    // UTF-8, and those that may hold accents are converted with u8().
    const char* classe;
    const char* tabela;
    const char* nomeCadastro;
    const char* tituloListagem;
    const char* inserir;
    const char* alterar;
    const char* excluir;
    const char* listar;            // "": lists without asking
    // When this is empty, campoCodigo must be empty too: controlesPadrao() then names no control
    // as the code control.
    const char* codigo;            // "DbeCod", "" for none
    const char* campoCodigo;
    const char* foco;              // the edit's focus control
    const char* campoFoco;
    const char* logInclusao;
    const char* logAlteracao;
    const char* logExclusao;
    // Starts with a field name and then alternates literal and field. For the on-call table
    // {"COD_PLANTA", "|Nome: ", "NOME"} continues the opening that ends in "|Codigo: " with the
    // code, then "|Nome: ", then the name. An empty list adds no field to the opening.
    QStringList logResto;
    // Above 1, descricao() places all controls row by row in this many columns and overwrites the
    // cells an adjustment has chosen. Screens that set their own cells must therefore stay at 1.
    int colunas = 1;
    QSize tamanho{844, 587};
    int larguraMaxima = 40;        // longer texts scroll in their edits, so that the columns fit
};

// Rows that stop after the log list take the defaults of Identidade: one column, 844 x 587 and a
// cap of 40 characters. A row that needs only another window size must still state the column
// count before it, as the 1 before {818, 615} does. The class name is the key for both kAjustes
// and DescricaoMembro(), so it must be unique here and spelled the same there.
const Identidade kMembros[] = {
    {"TfoCadBancos", "BANCO.db", "Bancos", "Relatório de Bancos", "Fol-IncCadBco", "Fol-AltCadBco",
     "Fol-ExcluirCadBco", "", "DbeCod", "COD_BANCO", "DbeNumero", "NUMERO",
     "Inclusão de cadastro de banco |Codigo: ", "Edição de cadastro de banco |Codigo: ",
     "Exclusão de cadastro de banco |Codigo: ", {"COD_BANCO", " |Nome): ", "NOME", " |Ag: ", "AGENCIA"}, 2},
    {"TfoCadCargos", "CARGOS.db", "Cargos", "Relatório de Cargos:", "Fol-IncCadCargos", "Fol-AltCadCargos",
     "Fol-ExcluirCadCargos", "Fol-ImprimirCadCargos", "DbeCod", "COD_CARGOS", "DbeNome", "NOME_CARGO",
     "Inclusão de cadastro de cargos |Codigo: ", "Edição de cadastro de cargos |Codigo: ",
     "Exclusão de cadastro de cargos |Codigo: ",
     {"COD_CARGOS", "|Nome: ", "NOME_CARGO", "|Ocorrencia: ", "COD_OCORRE", "|Perc Aposent: ", "PERC_APOSE"}},
    {"TfoCadCentroCusto", "CENTCUST.db", "Centro de Custo", "Relatório de Centro de Custo:",
     "Fol-IncCadCentroCusto", "Fol-AltCadCentroCusto", "Fol-ExcluirCadCentroCusto", "Fol-ImprimirCadCentroCusto",
     "DbeCod", "COD_CCUSTO", "DbeNome", "DESC_CUSTO", "Inclusão de Centro de Custo |Codigo: ",
     "Edição de Centro de Custo |Codigo: ", "Exclusão de cadastro de Centro de Custo |Codigo: ",
     {"COD_CCUSTO", "|Descr.: ", "DESC_CUSTO"}},
    {"TfoCadDependentes", "DEPENDE.db", "Dependentes", "Relatório de DEPENDE:", "Fol-IncCadDependentes",
     "Fol-AltCadDependentes", "Fol-ExcluirCadDependentes", "Fol-ImprimirCadDependentes", "DbeCod", "CODFUN",
     "DbeNumero", "NUMERO", "Inclusão de cadastro de dependente |Func: ", "Edição de cadastro de dependente |Func: ",
     "Exclusão de cadastro de dependente |Func: ",
     {"CODFUN", "|Num: ", "NUMERO", "|Nome Dependente: ", "NOME_DEPEN", "|Dt Nasc: ", "DT_NASC", "|Anos IRPF: ",
      "ANOS_IRPF"}},
    {"TfoCadHistAfastamento", "HISTAFAS.db", "Historicos de Afastamento", "Relatório de Historicos de Afastamento:",
     "Fol-IncCadHistAfastamento", "Fol-AltCadHistAfastamento", "Fol-ExcluirCadHistAfastamento",
     "Fol-ImprimirCadHistAfastamento", "DbeCod", "HCODIGO", "DbeNome", "HNOME",
     "Inclusão de cadastro de historico de afastamento |Codigo: ",
     "Edição de cadastro de historico de afastamento |Codigo: ",
     "Exclusão de cadastro de historico de afastamento |Codigo: ",
     {"HCODIGO", "|Descr.: ", "HNOME", "|13º: ", "CALC13", "|Ferias: ", "CALCFERIAS", "|Normal: ", "CALCNORMAL",
      "|Rais: ", "CODIGORAIS"},
     1, {818, 615}},
    {"TfoCadHistFolhaPag", "HISTFP.db", "Hist. Folha", "Relatório de HISTFP:", "Fol-IncCadHistFolhaPag",
     "Fol-AltCadHistFolhaPag", "Fol-ExcluirCadHistFolhaPag", "Fol-ImprimirCadHistFolhaPag", "DbeCod", "HCODIGO",
     "DbeNome", "HNOME", "Inclusão de cadastro de historicos da folha ", "Edição de cadastro de historicos da folha ",
     "Exclusão de cadastro de historicos da folha ", {"HCODIGO", " Nome: ", "HNOME", " |Parametro: ", "HPARAMETRO"},
     1, {999, 587}},
    {"TfoCadLinhas", "LINHA.db", "Linhas", "Relatório de Linhas:", "Fol-IncCadLinhas", "Fol-AltCadLinhas",
     "Fol-ExcluirCadLinhas", "Fol-ImprimirCadLinhas", "DbeCod", "CODIGO", "DbeNome", "NOME",
     "Inclusão de cadastro de linhas |Codigo: ", "Edição de cadastro de linhas |Codigo: ",
     "Exclusão de cadastro de linhas |Codigo: ", {"CODIGO", "|Nome: ", "NOME", "|Valor: ", "VALOR"}},
    {"TfoCadOcorrenFixa", "FIXAOCOR.db", "Ocorrência Fixa", "Relatório de Ocorrência Fixa:", "Fol-IncCadOcorrenFixa",
     "Fol-AltCadOcorrenFixa", "Fol-ExcluirCadOcorrenFixa", "Fol-ImprimirCadOcorrenFixa", "DbeCod", "FCODIGO",
     "DbeNome", "FDESCRICAO", "Inclusão de cadastro de ocorrencia fixa |Codigo: ",
     "Edição de cadastro de ocorrencia fixa |Codigo: ", "Exclusão de cadastro de ocorrencia fixa |Codigo: ",
     {"FCODIGO", "|Descr.: ", "FDESCRICAO", "|Histo.: ", "FHISTORICO", "|Valor: ", "FVALOR"}},
    {"TfoCadPlantoes", "PLANTOES.db", "Plantões", "Relatório de Plantões:", "Fol-IncCadPlantoes",
     "Fol-AltCadPlantoes", "Fol-ExcluirCadPlantoes", "Fol-ImprimirCadPlantoes", "DbeCod", "COD_PLANTA", "DbeNome",
     "NOME", "Inclusão de cadastro de plantões |Codigo: ", "Edição de cadastro de plantões |Codigo: ",
     "Exclusão de plantões |Codigo: ", {"COD_PLANTA", "|Nome: ", "NOME"}, 2},
    {"TfoCadResponsavel", "RESPONSA.db", "Responsável", "Relatório de Responsável:", "Fol-IncCadResponsavel",
     "Fol-AltCadResponsavel", "Fol-ExcluirCadResponsavel", "Fol-ImprimirCadResponsavel", "DbeCod", "COD_RES",
     "DbeNome", "NOME", "Inclusão de cadastro de responsaveis |Codigo: ", "Edição de cadastro de responsaveis |Codigo: ",
     "Exclusão de cadastro de responsaveis |Codigo: ", {"COD_RES", " |Nome: ", "NOME"}, 3},
    {"TfoCadSindicatos", "SINDICAT.db", "Sindicatos", "Relatório de Sindicatos:", "Fol-IncCadSindicatos",
     "Fol-AltCadSindicatos", "Fol-ExcluirCadSindicatos", "Fol-ImprimirCadSindicatos", "DbeCod", "COD_SIND", "DbeNome",
     "NOME_SIND", "Inclusão de cadastro de sindicatos |Codigo: ", "Edição de cadastro de sindicatos |Codigo: ",
     "Exclusão de cadastro de sindicatos |Codigo: ", {"COD_SIND", "|Nome: ", "NOME_SIND", " |Cnpj: ", "CNPJ"}},
    {"TfoCadTomador", "TOMADOR.db", "Tomador", "Relatório de Tomador:", "Fol-IncCadTomador", "Fol-AltCadTomador",
     "Fol-ExcluirCadTomador", "Fol-ImprimirCadTomador", "DbeCod", "COD_TOMAD", "DbeNome", "NOME",
     "Inclusão de cadastro de tomador |Codigo: ", "Edição de cadastro de tomador |Codigo: ",
     "Exclusão de cadastro de tomador |Codigo: ", {"COD_TOMAD", " |Nome: ", "NOME"}, 2},
    {"TfoCadAfastFun", "AFASTFUN.db", "Afastamento de Funcionários", "Relatório de Afastamento de Funcionários:",
     "Fol-IncCadAfastFun", "Fol-AltCadAfastFun", "Fol-ExcluirCadAfastFun", "Fol-ImprimirCadAfastFun", "DbeCod",
     "CODFUN", "DbeNome", "LKP_NomeFunc", "Inclusão de cadastro de afastamento de funcionarios |Cod Fun: ",
     "Edição de cadastro de afastamento de funcionarios |Cod Fun: ",
     "Exclusão de afastamento de funcionarios |Cod Fun: ",
     {"CODFUN", "|Histo Afast: ", "HCODIGO", "|Causa: ", "CAUS_RESC", "|Data: ", "DATA"}},
    {"TfoCadTabelas", "TABELAS.db", "Tabelas", "Relatório de Tabelas:", "Fol-Fol-IncCadTabelas",
     "Fol-Fol-AltCadTabelas", "Fol-Fol-ExcluirCadTabelas", "Fol-Fol-ImprimirCadTabelas", "DbeCod", "COD_TABELA",
     "DBEdit1", "COL1_TAB", "Inclusão de cadastro de tabelas |Codigo: ", "Edição de cadastro de tabelas |Codigo: ",
     "Exclusão de cadastro de tabelas |Codigo: ",
     {"COD_TABELA", "|Col1: ", "COL1_TAB", "|Col2: ", "COL2_TAB", "|Col3: ", "COL3_TAB", "|Col4: ", "COL4_TAB"}},
    {"TfoCadFuncTomador", "FUNTOMAD.db", "Func.Tomador", "Relatório de Func. Tomador:", "Fol-IncCadFuncTomador",
     "Fol-AltCadFuncTomador", "Fol-ExcluirCadFuncTomador", "Fol-ImprimirCadFuncTomador", "", "", "DbeAnoMes",
     "ANOMES", "Inclusão de cadastro de funcionario tomador |AnoMes: ",
     "Edição de cadastro de funcionario tomador |AnoMes: ", "Exclusão de cadastro de funcionario tomador |AnoMes: ",
     {"ANOMES", "|CodFun: ", "CODFUN", "|Valor: ", "VALOR", "|Valor13: ", "VALOR13", "|Valor Afast: ", "VALORAFAST",
      "|Pìs: ", "PIS"}},
    {"TfoCadMovPlant", "MOVPLANT.db", "Mov. Plantões", "Relatório de Mov. Plantões:", "Fol-IncCadMovPlant",
     "Fol-AltCadMovPlant", "Fol-ExcluirCadMovPlant", "Fol-ImprimirCadMovPlant", "", "", "DbeAno", "PLANT_ANO",
     "Inclusão de cadastro de movimento de plantões |Ano: ", "Edição de cadastro de movimento de plantões |Ano: ",
     "Exclusão de cadastro de movimento de plantões |Ano: ",
     {"PLANT_ANO", "|Mes: ", "PLANT_MES", "|Cod Fun: ", "CODFUN", "|Tipo Folha: ", "TIPOFOLHA", "|Quant.: ",
      "QUANTIDADE", "|Flag: ", "FLAG"}},
    {"TfoCadSefip", "SEFIP.db", "Sefip", "Relatório de Sefip:", "Fol-IncCadSefip", "Fol-AltCadSefip",
     "Fol-ExcluirCadSefip", "Fol-ImprimirCadSefip", "DbeCod", "CGC", "DbeNome", "NOME",
     "Inclusão de cadastro de sefip |Cnpj: ", "Edição de cadastro de cadastro de sefip |Cnpj: ",
     "Exclusão de cadastro de sefip |Cnpj: ", {"CGC", "|Nome: ", "NOME", "|Tipo: ", "TIPO"}},
    {"TfoCadFilial", "FILIAL.db", "Filial", "Relatório de Filial:", "Fol-IncCadFilial", "Fol-AltCadFilial",
     "Fol-ExcluirCadFilial", "Fol-ImprimirCadFilial", "DbeCod", "CODIGO", "DbeNome", "NOME",
     "Inclusão de cadastro de ", "Edição de cadastro de ", "Exclusão de cadastro de ", {}, 6, {844, 587}, 20},
};

// With parentheses this is an ordinary function call, not the u8 prefix of a string literal.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Finds the first control on a field, ignoring case, or returns nullptr. The pointer goes into
// d.controles, so it is good only until that vector is rebuilt or grows. The adjustments use the
// result without a test, so the fields they name must have a control at that moment.
ControlePainel* controleDoCampo(DescricaoCadastro& d, const QString& campo)
{
    for (ControlePainel& c : d.controles)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// One control per field in field order: a plain edit on a stored field, a lookup list on a
// lookup field; the code and focus controls under their names, the others "Dbe_" + field.
std::vector<ControlePainel> controlesPadrao(const DescricaoCadastro& d, const QString& campoCodigo,
                                            const QString& campoFoco)
{
    std::vector<ControlePainel> r;
    for (const CampoCadastro& f : d.campos) {
        QString nome = QStringLiteral("Dbe_") + f.campo;
        // The empty test matters for screens without a code control. Where one field was both code
        // and focus, the code control's name would win. The comparison is case-sensitive, unlike
        // controleDoCampo(), so the names in kMembros must match the catalogue's spelling.
        if (!campoCodigo.isEmpty() && f.campo == campoCodigo) nome = d.controleCodigo;
        else if (f.campo == campoFoco) nome = d.controleFocoAlteracao;
        // A lookup of 0 or more marks a field that shows a value from another table; negative
        // means a stored field.
        r.push_back(Controle(nome, f.campo, f.lookup >= 0 ? TipoControle::ListaLookup : TipoControle::Edit));
    }
    return r;
}

// An edit's width in characters when its field is longer than the cap; 0: the field's own.
int largura(const DescricaoCadastro& d, const QString& campo, int maxima)
{
    const plat::TableDef* t = schema::findTable(d.tabela);
    const plat::FieldDef* f = t ? schema::findField(*t, campo) : nullptr;
    // Only text fields are capped. With a cap of 40, a field of 60 characters gets 40, while one
    // of 30 gets 0 and keeps its own width; an unknown table or field gives 0 as well.
    return f && f->type == plat::FieldType::Alpha && f->size > maxima ? maxima : 0;
}

// Lays the controls (from the given one on) out row by row in that many columns.
void emColunas(DescricaoCadastro& d, int colunas, size_t desde = 0, int primeiraLinha = 0)
{
    for (size_t i = desde; i < d.controles.size(); ++i) {
        ControlePainel& c = d.controles[i];
        // Counts from the starting control, so the first one placed lands in column 0 of
        // primeiraLinha. With 4 columns, start 2 and first row 3, control 7 has n = 5 and goes to
        // row 3 + 5 / 4 = 4, column 5 % 4 = 1. The controls before the start keep their cells.
        const int n = int(i - desde);
        c.linha = primeiraLinha + n / colunas;
        c.coluna = n % colunas;
    }
}

// Puts the controls in the tab order of the fields named.
void ordemTab(DescricaoCadastro& d, const QStringList& campos)
{
    // Collected in a separate vector because the lookups still read d.controles. The new vector
    // replaces the old one, so a control whose field is not listed disappears from the panel; a
    // field added to the screen must be added to the list as well.
    std::vector<ControlePainel> r;
    for (const QString& f : campos) r.push_back(*controleDoCampo(d, f));
    d.controles = std::move(r);
}

// ---- What members do differently ----

void dependentes(DescricaoCadastro& d) { controleDoCampo(d, "DT_NASC")->tipo = TipoControle::Data; }

std::vector<plat::FixedEntry> itens(std::initializer_list<const char*> textos)
{
    // Each entry's value is the number its text begins with.
    std::vector<plat::FixedEntry> r;
    for (const char* t : textos) {
        const QString s = u8(t);
        // "3 - Lança Valor na Ocorrência" gives 3, the text before the first space. The value
        // comes from the text and not from the position because a list may skip numbers:
        // HPARAMETRO offers 1 and 3 only. A text that begins with no number would give 0.
        r.push_back({s.section(QLatin1Char(' '), 0, 0).toInt(), s});
    }
    return r;
}

void historicosFolha(DescricaoCadastro& d)
{
    // Code and description on the first row, the six lists on the next two, the other edits
    // below; the tab order takes the 24 edits first, then the lists.
    const std::pair<const char*, std::vector<plat::FixedEntry>> listas[] = {
        {"HFLAGINPS", itens({"0 - Não Incide INSS", "1 - Inps Normal", "2 - Inps 13º Salário", "3 - Inps Férias",
                              "4 - Inps Recisão"})},
        {"HFLAGIRRF", itens({"0 - Não Incide IRRF", "1 - IRRF Normal", "2 - IRRF 13º Salário", "3 - IRRF Férias",
                              "4 - IRRF Recisão"})},
        {"HFLAGFGTS", itens({"0 - Não Incide", "1 - Normal"})},
        {"HFLAGINSN", itens({"0 - Não Incide Insalubridade", "1 - Insalubridade Normal",
                              "2 - Insalubridade 13º Salário", "3 - Insalubridade Férias",
                              "4 - Insalubridade Férias Vencidas", "5 - Insalubridade Férias Proporcionais",
                              "6 - Insalubridade Aviso Prévio"})},
        {"HFLAGMED", itens({"0 - Não Incide Quinquênio", "1 - Quinquênio Normal", "2 - Quinquênio 13º Salário",
                             "3 - Quinquênio Férias", "4 - Quinquênio Férias Vencidas",
                             "5 - Quinquênio Férias Proporcionais", "6 - Quinquênio Aviso Prévio Indenizado"})},
        {"HPARAMETRO", itens({"1 - Referencia x Horas", "3 - Lança Valor na Ocorrência"})},
    };
    // Paired with listas by position, so a list added, removed or moved there needs the same
    // change here.
    const QStringList rotulos = {"Flag INPS", "Flag IRPF", "Flag FGTS", "Flag Insalub. Normal",
                                 u8("Flag  Quinquênio"), "Parametro"};
    std::vector<ControlePainel> edits, cbx;
    for (const ControlePainel& c : d.controles) {
        bool soLista = false;
        for (const auto& l : listas)
            soLista = soLista || (c.campo == QLatin1String(l.first) && c.campo != QLatin1String("HPARAMETRO"));
        if (!soLista) edits.push_back(c);
    }
    int i = 0;
    for (const auto& [campo, entradas] : listas) {
        ControlePainel c = ListaFixa(QStringLiteral("Cbx_") + QString::fromLatin1(campo), QString::fromLatin1(campo),
                                     rotulos[i], entradas);
        // Row 0 belongs to code and description, so the lists start on row 1, three to a row: the
        // fifth (i = 4) goes to row 2, column 1.
        c.linha = 1 + i / 3;
        c.coluna = i % 3;
        cbx.push_back(c);
        ++i;
    }
    d.controles = edits;
    // Run before the lists are appended, so only edits are laid out here. It starts at the third
    // edit and at row 3, below the two rows of lists; the first two edits get their cells by hand
    // in the next lines.
    emColunas(d, 4, 2, 3);
    d.controles[0].linha = d.controles[1].linha = 0;
    d.controles[0].coluna = 0;
    d.controles[1].coluna = 1;
    // The order of this vector is the tab order, and appending puts the lists after the edits
    // although they stand above most of them on the panel.
    d.controles.insert(d.controles.end(), cbx.begin(), cbx.end());
}

void responsavel(DescricaoCadastro& d)
{
    controleDoCampo(d, "COD_RES")->rotulo = QStringLiteral("Codigo");
    // Only the order is set here. The screen's three columns are filled from it afterwards by
    // descricao(), so this list decides the cells as well: the fourth name, NUMERO, starts the
    // second row.
    ordemTab(d, {"COD_RES", "NOME", "ENDERECO", "NUMERO", "COMPLEMENT", "COD_CIDADE", "CIDADE", "BAIRRO", "UF", "CEP",
                 "TIPO", "CGC", "CONTATO", "E_MAIL", "DDDFONE", "FONE", "DDDFAX", "FAX"});
}

// Puts each named field's control in the cell given (row, column), in the order listed.
void celulas(DescricaoCadastro& d, std::initializer_list<std::tuple<const char*, int, int>> onde)
{
    std::vector<ControlePainel> r;
    for (const auto& [campo, linha, coluna] : onde) {
        // A copy, so the name, type and label set earlier go along with the control. As in
        // ordemTab(), a control whose field is not listed is dropped, and the order listed becomes
        // the tab order.
        ControlePainel c = *controleDoCampo(d, QString::fromLatin1(campo));
        c.linha = linha;
        c.coluna = coluna;
        r.push_back(c);
    }
    d.controles = std::move(r);
}

void afastamentos(DescricaoCadastro& d)
{
    d.lookups = {{"TFunc", "CADFUN.db"}, {"THistoAfast", "HISTAFAS.db"}};
    // Lookup fields are not among the catalogue's stored fields, so the list is taken afresh and
    // each name is inserted beside its code. The second position, 3, already counts the field
    // inserted at 1. The numbers 0 and 1 given to CampoLookup follow the order of d.lookups:
    // employees, then leave reasons.
    d.campos = CamposDoCatalogo(d.tabela);
    d.campos.insert(d.campos.begin() + 1,
                    CampoLookup("LKP_NomeFunc", "Nome Funcionario", 0, "CODFUN", "CODFUN", "NOME"));
    d.campos.insert(d.campos.begin() + 3, CampoLookup("LKP_DescHistoAfast", "Desc. Hist. Afastamento", 1, "HCODIGO",
                                                      "HCODIGO", "HNOME"));
    // The controls made by descricao() knew nothing of the lookup fields and must be built again
    // after the insertions. Only now does the focus control get its name, since its field
    // LKP_NomeFunc did not exist before. Labels and types are set after this line, or the rebuild
    // would lose them.
    d.controles = controlesPadrao(d, "CODFUN", "LKP_NomeFunc");
    controleDoCampo(d, "CODFUN")->rotulo = QStringLiteral("Codigo");
    controleDoCampo(d, "DATA")->tipo = TipoControle::Data;
    celulas(d, {{"CODFUN", 0, 0}, {"LKP_NomeFunc", 0, 1}, {"HCODIGO", 1, 0}, {"LKP_DescHistoAfast", 1, 1},
                {"DATA", 2, 0}, {"CAUS_RESC", 3, 0}});
}

void funcionarioTomador(DescricaoCadastro& d)
{
    d.lookups = {{"TabFunc", "CADFUN.db"}, {"TabTomador", "TOMADOR.db"}};
    d.campos = CamposDoCatalogo(d.tabela);
    // Inserted at 2 so that the name follows the employee's code in the field list; the customer's
    // name simply goes last. The cells below decide the panel separately, with each name to the
    // right of its code.
    d.campos.insert(d.campos.begin() + 2, CampoLookup("LKP_NomeFunc", u8("Nome Funcionário"), 0, "CODFUN", "CODFUN", "NOME"));
    d.campos.push_back(CampoLookup("LKP_Tomador", "Nome Tomador", 1, "TOMADOR", "COD_TOMAD", "NOME"));
    // The empty code field means no control takes the code control's name, which this screen
    // leaves empty in kMembros; ANOMES gets the focus control's name.
    d.controles = controlesPadrao(d, QString(), "ANOMES");
    celulas(d, {{"ANOMES", 0, 0}, {"CODFUN", 1, 0}, {"LKP_NomeFunc", 1, 1}, {"TOMADOR", 2, 0}, {"LKP_Tomador", 2, 1},
                {"VALOR", 3, 0}, {"VALOR13", 3, 1}, {"PIS", 4, 0}, {"VALORAFAST", 4, 1}});
}

void movimentoPlantoes(DescricaoCadastro& d)
{
    d.lookups = {{"TabFunc", "CADFUN.db"}, {"TabPlantao", "PLANTOES.db"}};
    d.campos = CamposDoCatalogo(d.tabela);
    d.campos.insert(d.campos.begin() + 4, CampoLookup("LKP_NomeFunc", u8("Nome Funcionário"), 0, "CODFUN", "CODFUN", "NOME"));
    // Position 6 counts the employee's name inserted just above; swapping the two inserts would
    // put both names in other places.
    d.campos.insert(d.campos.begin() + 6,
                    CampoLookup("LKP_NomePlantao", u8("Nome Plantão"), 1, "COD_PLANTA", "COD_PLANTA", "NOME"));
    d.controles = controlesPadrao(d, QString(), "PLANT_ANO");
    celulas(d, {{"PLANT_ANO", 0, 0}, {"PLANT_MES", 0, 1}, {"TIPOFOLHA", 1, 0}, {"CODFUN", 2, 0},
                {"LKP_NomeFunc", 2, 1}, {"COD_PLANTA", 3, 0}, {"LKP_NomePlantao", 3, 1}, {"QUANTIDADE", 4, 0},
                {"FLAG", 4, 1}});
}

void filial(DescricaoCadastro& d)
{
    // The field list is written out instead of taking the catalogue's order, and the controls are
    // built from it. Since this screen asks for 6 columns, the sequence also decides the cells:
    // the first six names fill row 0 and FIL_CIDADE starts row 1.
    d.campos = CamposDoCatalogo(
        d.tabela, {"CODIGO",     "NOME",       "FIL_FONE",   "FIL_FAX",    "FIL_ENDERE", "FIL_NUMERO", "FIL_CIDADE",
                   "FIL_BAIRRO", "FIL_ESTADO", "FIL_CEP",    "CGC",        "INSCEST",    "HORAS_MES",  "HORAS_DESC",
                   "TETO_INSS",  "V_ASSOCIAC", "DATA_FOLHA", "TIPO_FOL",   "VLR_MINIMO", "FVALOR",     "BCOAGFGTS",
                   "HISTAUXNAT", "HISTSALMAT", "PER_GRPS17", "PER_GRPS18", "COD_SAT",    "COD_FPAS",   "CODEMPFGTS",
                   "COD_CNAE",   "TIPOQUI",    "TIPOASS",    "TIPODIS",    "TIPO_COM",   "SIMPLES",    "COD_PAGA",
                   "COD_CIDADE", "PER_PROLAB", "FIL_ALTEND", "FIL_ALTCNA", "PER_FILANT", "MODALIDADE"});
    d.controles = controlesPadrao(d, "CODIGO", "NOME");
    controleDoCampo(d, "DATA_FOLHA")->tipo = TipoControle::Data;
    controleDoCampo(d, "TIPO_FOL")->tipo = TipoControle::EditMaiusculo;
    d.paginas = QStringList{"Principal"};
    // Runs after the controls are rebuilt, so that each one belongs to the only page; controls
    // made later would lack the group.
    for (ControlePainel& c : d.controles) c.grupo = QStringLiteral("Principal");
}

void tabelas(DescricaoCadastro& d)
{
    // The calculations subtract the fourth column from a band's product: the income-tax and
    // INSS bands' deduction; in the family allowance's row it is the quota of the second limit.
    for (CampoCadastro& c : d.campos)
        if (c.campo == QLatin1String("COL4_TAB")) c.rotulo = u8("Coluna 4 - Dedução ou 2ª Cota");
    // The control has a label of its own, set apart from the field's and longer, so a change of
    // wording has to be made in both places.
    controleDoCampo(d, "COL4_TAB")->rotulo = u8("Coluna 4 - Parcela a Deduzir (IRRF/INSS) ou 2ª Cota (Sal. Família)");
}

// Screens missing from this map keep the default controls. A key that matches no class in kMembros
// is never looked up, and its adjustment would silently not run.
const std::map<QString, void (*)(DescricaoCadastro&)> kAjustes = {
    {"TfoCadDependentes", dependentes},     {"TfoCadHistFolhaPag", historicosFolha},
    {"TfoCadResponsavel", responsavel},     {"TfoCadAfastFun", afastamentos},
    {"TfoCadFuncTomador", funcionarioTomador}, {"TfoCadMovPlant", movimentoPlantoes},
    {"TfoCadFilial", filial},               {"TfoCadTabelas", tabelas},
};

DescricaoCadastro descricao(const Identidade& m)
{
    DescricaoCadastro d;
    d.classe = QString::fromLatin1(m.classe);
    // Drops the leading T: "TfoCadBancos" gives the window name "foCadBancos".
    d.janela = d.classe.mid(1);
    d.tabela = QString::fromLatin1(m.tabela);
    d.nomeCadastro = u8(m.nomeCadastro);
    d.tituloListagem = u8(m.tituloListagem);
    d.permissaoInserir = QString::fromLatin1(m.inserir);
    d.permissaoAlterar = QString::fromLatin1(m.alterar);
    d.permissaoExcluir = QString::fromLatin1(m.excluir);
    d.permissaoListar = QString::fromLatin1(m.listar);
    // The two control names must be set before controlesPadrao() is called, here or in an
    // adjustment, because it reads them from the description.
    d.controleCodigo = QString::fromLatin1(m.codigo);
    d.controleFocoAlteracao = QString::fromLatin1(m.foco);
    d.tamanho = m.tamanho;
    DefineTextosLog(d, u8(m.logInclusao), u8(m.logAlteracao), u8(m.logExclusao), m.logResto);
    d.campos = CamposDoCatalogo(d.tabela);
    d.controles = controlesPadrao(d, QString::fromLatin1(m.campoCodigo), QString::fromLatin1(m.campoFoco));
    // Comes after the default fields and controls, which the adjustments change or replace, and
    // before the layout and widths, which must see the final set of controls.
    if (const auto it = kAjustes.find(d.classe); it != kAjustes.end()) it->second(d);
    if (m.colunas > 1) emColunas(d, m.colunas);
    for (ControlePainel& c : d.controles)
        if (!c.largura && c.tipo != TipoControle::ListaLookup && c.tipo != TipoControle::ListaFixa)
            c.largura = largura(d, c.campo, m.larguraMaxima);
    return d;
}

} // namespace

const std::vector<DescricaoCadastro>& DescricoesMembros()
{
    // Built on the first call and constant afterwards, so the references and pointers handed out
    // stay good for the rest of the run.
    static const std::vector<DescricaoCadastro> v = [] {
        std::vector<DescricaoCadastro> r;
        for (const Identidade& m : kMembros) r.push_back(descricao(m));
        return r;
    }();
    return v;
}

const DescricaoCadastro* DescricaoMembro(const QString& classe)
{
    // The match is exact, case included. An unknown class gives nullptr, which the caller has to
    // test.
    for (const DescricaoCadastro& d : DescricoesMembros())
        if (d.classe == classe) return &d;
    return nullptr;
}
