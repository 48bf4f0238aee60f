/*
 * Builds the employee registration screen on the TfoCadastro template, mostly from data. The
 * pages, boxes and controls listed in paginas() are turned by controleDoItem and flui into the
 * DescricaoCadastro that the template reads, built once on first use. The constructor then gives
 * each code edit named in kSeletores a picker button and a description label; an index into that
 * table is what pesquisa and nomeDoCodigo work from. The labels are cleared on insert, and on edit
 * refilled from the lookup tables. Before a save, AntesGravar checks a new employee's code and
 * asks about a PIS or CPF that another employee already has.
 */
#include "registration/cadfuncionarios.h"

#include "schema/codigos.h"
#include "platform/messages.h"
#include "schema/tabelas.h"
#include "domain/codigofuncionario.h"
#include "shell/foselecaomultipla.h"
#include "domain/textos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>
#include <stdexcept>

namespace {

// A control of a page: its label, its field and its kind ('e' plain edit, 'm' date edit,
// 'l' list of fixed codes, 'p' code filled by a picker), the component name when the
// system names it, the grid columns it spans and whether it starts a new row.
struct Item {
    const char* rotulo;
    const char* campo;
    char tipo = 'e';
    // When empty, controleDoItem makes the name from the field: "Cbx_" for a code list, "Dbe_"
    // otherwise. VINCULO stands on two pages and so becomes "Cbx_VINCULO" on one and "Dbe_VINCULO"
    // on the other, which keeps the two controls apart when they are looked up by name.
    const char* nome = "";
    int colunas = 1;
    // On the vacation page it leaves DIAS_FER alone on the first row, so that each start date
    // below sits in the left column with its end date on the right.
    bool novaLinha = false;
};

// A titled box of a page: the page cells it takes and how many columns its controls fill.
struct Grupo {
    const char* titulo;
    // Given as column, row, columns, rows: QRect(0, 1, 2, 1) is the second row of the page across
    // both columns.
    QRect celula;
    int colunas;
    std::vector<Item> itens;
};

// A page holds either loose items or boxes in the present data. One with both would need box cells
// below the rows the items fill, because flui places loose items from row 0 of the same page.
struct Pagina {
    const char* titulo;
    int colunas;            // the controls fill the page's rows from the left
    std::vector<Item> itens;
    std::vector<Grupo> grupos;
};

// The position of an entry is its page number, and the order of the items within it is the tab
// order. Component names given here are looked up elsewhere as text (kSeletores, criaDescricao,
// codigoAceito), so a rename must be made there too.
const std::vector<Pagina>& paginas()
{
    static const std::vector<Pagina> p = {
        {"Principal", 3,
         {{"Codigo", "CODFUN", 'e', "DbeCod"},
          {"Nome", "NOME", 'e', "DbeNome"},
          {"Fone", "FONE"},
          {"Endereço", "ENDERECO"},
          {"Cidade", "CIDADE"},
          {"Bairro", "BAIRRO"},
          {"Uf", "UF"},
          {"Cep", "CEP"},
          {"Nome Pai", "NOMEPAI"},
          {"Nome Mãe", "NOMEMAE"},
          {"Data Nasc.", "DT_NASC", 'm'},
          {"Cidade Nascimento", "CIDADE_NAS"},
          {"Uf Nascimento", "UF_NASC"},
          {"Data Admissão", "DT_ADMIS", 'm'},
          {"Ano Chegada", "ANO_CHEG"},
          {"Cobertura", "COBERTURA"},
          {"Data Retorno", "DT_RETORNO"},
          {"Data Afastamento", "DT_AFAST"},
          {"Codigo Cargo", "CARGO", 'p', "DbeCargo"},
          {"Codigo Sindicato", "COD_SIND", 'p', "DbeSindicato"},
          {"Codigo Tomador", "COD_TOMAD", 'p', "DbeTomador"}},
         {}},
        {"Classificações", 2,
         {{"Aposentado", "APOSENT", 'l'},
          {"Causa Rescisão", "CAUS_RESC", 'l'},
          {"Codigo Adimssão", "COD_ADMISS", 'l'},
          {"Condição", "CONDICAO", 'l'},
          {"Deficiente", "DEFICIENTE", 'l'},
          {"Estado Civíl", "EST_CIVIL", 'l'},
          {"Instrução", "INSTRUCAO", 'l'},
          {"Nacionalidade", "NACIONAL", 'l'},
          {"Raça / Cor", "RACACOR", 'l'},
          {"Sexo", "SEXO", 'l'},
          {"Vinculo", "VINCULO", 'l'},
          {"Causa Retorno", "CAUS_RETOR", 'l'}},
         {}},
        {"Documentação", 1,
         {},
         {{"Principal", QRect(0, 0, 1, 1), 2, {{"Cartão Ponto", "CART_PONT"}, {"CPF", "NR_CPF"}}},
          {"Identidade",
           QRect(1, 0, 1, 1),
           5,
           {{"Nro Identidade", "NR_IDENTID"},
            {"Rg", "RG"},
            {"Orgão", "CI_ORGAO"},
            {"Estado", "CI_ESTADO"},
            {"Data de Emissão", "CI_EMISSAO", 'm'}}},
          {"Carteira de Trabalho",
           QRect(0, 1, 2, 1),
           5,
           {{"Numero", "NR_CART"},
            {"Série", "SERIE"},
            {"Sigla", "SIGLA"},
            {"Dígito Ver.", "DVSERIECAR"},
            {"Data de Emissão", "CP_EMISSAO", 'm'},
            {"Cart. Menor", "CART_MENOR"},
            {"PIS", "NR_PIS"},
            {"Nro INSS", "NR_INSS"},
            {"Classe INSS", "CLAS_INSS"}}},
          {"Titulo Eleitoral",
           QRect(0, 2, 1, 1),
           3,
           {{"Numero", "TIT_ELEI"}, {"Seção", "SECAO_ELEI"}, {"Zona", "ZONA_ELEI"}}},
          {"Reservista",
           QRect(1, 2, 1, 1),
           3,
           {{"Numero Carteira", "CART_RESER"}, {"Série", "SERI_RESER"}, {"Categoria", "CATE_RESER"}}},
          {"Carteira de Motorista",
           QRect(0, 3, 1, 1),
           3,
           {{"Numero", "CART_MOTOR"}, {"Categoria", "CATE_MOTOR"}, {"Data Validade", "VALI_MOTOR", 'm'}}}}},
        {"13º e Férias", 2,
         {{"Dias Férias", "DIAS_FER"},
          {"Data Inicio Férias", "DT_INIFERI", 'm', "", 1, true},
          {"Data Fim Férias", "DT_FINFERI", 'm'},
          {"Data Inicio Goza Férias", "DT_IGOZFER", 'm'},
          {"Data Fim Goza Férias", "DT_FGOZFER", 'm'},
          {"Data Inicio Abono Férias", "DT_IABOFER", 'm'},
          {"Data Fim Abono Férias", "DT_FABOFER", 'm'},
          {"13o Indenizado", "FLAG_13I", 'l'},
          {"Flag 13º", "FLAG_13", 'l'},
          {"Flag Férias Vencidas", "FLAG_FERVC", 'l'},
          {"Flag Ferias Prorrog", "FLAG_FERPR", 'l'}},
         {}},
        {"Banco", 3,
         {{"Cod. Banco", "COD_BANCO"},
          {"Tipo Conta", "TIPO_CONTA"},
          {"Nro Conta", "NR_CONTA"},
          {"Bco FGTS", "BCO_FGTS"},
          {"Cta FGTS", "CTA_FGTS"},
          {"Conta Pag. Banco", "CTABCOPAG"}},
         {}},
        {"Calculo", 6,
         {{"Valor Salário", "VLR_SALAR"},
          {"Salário Família", "SAL_FAM"},
          {"Insalubre", "INSALUBRE"},
          {"Periculosidade", "PERICULOS"},
          {"Hr Semana", "HR_SEMAN"},
          {"Qtd Plant", "QTD_PLANTA"},
          {"Cod Planta", "COD_PLANTA"},
          {"% Adicional", "PERC_ADI"},
          {"Dependente", "DEPENDEN"},
          {"Vinculo", "VINCULO"},
          {"Valor Contins", "VLRCONTINS"},
          {"Qtd Quinzena", "QTD_QUIN"},
          {"Valor FGTS Base", "VLR_FGTSBA"},
          {"Arredondamento", "ARREDOND"},
          {"Codigo Dissidio", "COD_DISSID"},
          {"Data Quinzena", "DT_QUIN"},
          {"Data Opção", "DT_OPCAO"},
          {"Flag Saldo", "FLAG_SALDO"},
          {"Meio Dia", "MEIO_DIA"},
          {"Tipo Pag", "TIPO_PAG", 'l', "", 2, true},
          {"Calculo", "CALCULO", 'l', "", 2},
          {"Calc Flag", "CALC_FLAG", 'l', "", 2},
          {"Mão de Obra", "MAO_OBRA", 'l', "", 2},
          {"Ad Quinz", "AD_QUINZ", 'l', "", 2},
          {"Cheque", "CHEQUE", 'l', "", 2},
          {"Base ENIO", "BASE_ENIO", 'l', "", 2},
          {"Tipo ENIO", "TIPO_ENIO", 'l', "", 2},
          {"Aviso Prévio", "FLAG_AVISO", 'l', "", 2}},
         {}},
        {"Outros", 3,
         {{"Centro de Custo", "CENTCUSTO"},
          {"Cbo", "CBO"},
          {"Codigo Linha 1", "COD_LINHA1"},
          {"Codigo Linha 2", "COD_LINHA2"},
          {"Qtd Linha 1", "QTD_LINHA1"},
          {"Qtd Linha 2", "QTD_LINHA2"},
          {"Alt Cadastro", "ALT_CADAST"},
          {"Inf Sefip An", "INFSEFIPAN"},
          {"Resumo Contabil", "CONTABIL"}},
         {}},
        {"Históricos", 1,
         {{"Histórico 001", "HISTO1", 'p', "DbeHist01"},
          {"Histórico 002", "HISTO2", 'p', "DbeHist02"},
          {"Histórico 003", "HISTO3", 'p', "DbeHist03"},
          {"Histórico 004", "HISTO4", 'p', "DbeHist04"},
          {"Histórico 005", "HISTO5", 'p', "DbeHist05"}},
         {}},
    };
    return p;
}

// Each picker: its button, code edit and field, lookup table with its key and name fields,
// the picker's query and the description label.
struct Seletor {
    const char* botao;
    const char* edit;
    const char* campo;
    // The component name given in criaDescricao's lookups, not the table's file name; nomeDoCodigo
    // finds the open table by it.
    const char* lookup;
    const char* chave;
    const char* nomeCampo;
    ConsultaSelecao (*consulta)();
    const char* rotulo;
};

// Each edit named here must exist in paginas(), since the constructor uses its cell without
// testing for null. The order matters as well: JvXPButton6 serves the third history and
// JvXPButton5 the fourth, and the constructor's pointer arrays follow the same sequence.
const Seletor kSeletores[] = {
    {"BotaoPesquisaCodFunc", "DbeCargo", "CARGO", "TbCargos", "COD_CARGOS", "NOME_CARGO", ConsultaCargos, "LDescCargo"},
    {"JvXPButton1", "DbeSindicato", "COD_SIND", "TbSindicatos", "COD_SIND", "NOME_SIND", ConsultaSindicatos,
     "LDescSindicato"},
    {"JvXPButton2", "DbeTomador", "COD_TOMAD", "TbTomad", "COD_TOMAD", "NOME", ConsultaTomadores, "LDescTomador"},
    {"JvXPButton3", "DbeHist01", "HISTO1", "TbHist", "HCODIGO", "HNOME", ConsultaHistoricos, "LDescHist1"},
    {"JvXPButton4", "DbeHist02", "HISTO2", "TbHist", "HCODIGO", "HNOME", ConsultaHistoricos, "LDescHist2"},
    {"JvXPButton6", "DbeHist03", "HISTO3", "TbHist", "HCODIGO", "HNOME", ConsultaHistoricos, "LDescHist3"},
    {"JvXPButton5", "DbeHist04", "HISTO4", "TbHist", "HCODIGO", "HNOME", ConsultaHistoricos, "LDescHist4"},
    {"JvXPButton7", "DbeHist05", "HISTO5", "TbHist", "HCODIGO", "HNOME", ConsultaHistoricos, "LDescHist5"},
};
// Bounds the loops over the pickers. A further Seletor also needs its entry in the constructor's
// botoes and rotulos arrays, or the loop there would read past their ends.
constexpr int kNumSeletores = int(std::size(kSeletores));

// The entries of a field's code list, with VINCULO's empty first entry.
std::vector<plat::FixedEntry> entradas(const QString& campo)
{
    std::vector<plat::FixedEntry> r;
    const schema::ListaCodigos* l = schema::listaCodigos(campo);
    // A field marked 'l' without a code list is a mistake in the data, so it stops the building of
    // the description instead of showing an empty list.
    if (!l) throw std::logic_error(("no code list for " + campo).toStdString());
    if (l->itemVazio) r.push_back({QVariant(), QString()});
    for (const schema::ItemCodigo& i : l->itens) r.push_back({i.valor, i.texto});
    return r;
}

// Texts wider than this scroll in their edits, so that a page's columns fit the window.
constexpr int kLarguraMaxima = 30;

// Turns one item into a control with its page and span; the cell and the box are left for flui to
// fill in.
ControlePainel controleDoItem(const Item& i, int pagina)
{
    const QString campo = QString::fromLatin1(i.campo);
    const QString rotulo = QString::fromUtf8(i.rotulo);
    QString nome = QString::fromLatin1(i.nome);
    ControlePainel c;
    switch (i.tipo) {
    case 'l':
        c = ListaFixa(nome.isEmpty() ? QStringLiteral("Cbx_") + campo : nome, campo, rotulo, entradas(campo));
        break;
    case 'm': c = Controle(nome.isEmpty() ? QStringLiteral("Dbe_") + campo : nome, campo, TipoControle::Data, rotulo); break;
    // Serves both 'e' and 'p'. It has to stay the last label, because C++ refuses a jump to a
    // later case past the initialisation of f.
    default:
        c = Controle(nome.isEmpty() ? QStringLiteral("Dbe_") + campo : nome, campo, TipoControle::Edit, rotulo);
        // A picked code cannot be typed, so it changes only through pesquisa, which also brings
        // the description label up to date.
        c.somenteLeitura = i.tipo == 'p';
        const plat::FieldDef* f = schema::findField(*schema::findTable(QStringLiteral("CADFUN.db")), campo);
        // A text field of size 50 gets a width of 30 characters, while one of size 12 keeps
        // largura 0 and so takes its width from the field. Only the display is narrowed, not what
        // the field can hold.
        if (f && f->type == plat::FieldType::Alpha && f->size > kLarguraMaxima) c.largura = kLarguraMaxima;
        break;
    }
    c.pagina = pagina;
    c.colunas = i.colunas;
    return c;
}

// Places the items row by row in that many columns, each taking its span.
void flui(std::vector<ControlePainel>& destino, const std::vector<Item>& itens, int pagina, int colunas,
          const QString& grupo = QString(), const QRect& celulaGrupo = QRect())
{
    int linha = 0, coluna = 0;
    for (const Item& i : itens) {
        // On the six-column "Calculo" page the first 19 items fill rows 0 to 2 and the first cell
        // of row 3. TIPO_PAG then asks for a new row and starts row 4; with spans of 2, CALCULO
        // and CALC_FLAG follow at columns 2 and 4, and MAO_OBRA (6 + 2 > 6) wraps to row 5. The
        // test for coluna > 0 prevents an empty row when an item already stands at the start of
        // one.
        if (coluna > 0 && (i.novaLinha || coluna + i.colunas > colunas)) {
            ++linha;
            coluna = 0;
        }
        ControlePainel c = controleDoItem(i, pagina);
        c.linha = linha;
        c.coluna = coluna;
        c.grupo = grupo;
        // The template reads a box's page cells from the box's first control only. Comparing
        // addresses works because the loop variable is a reference into the vector, not a copy.
        if (&i == &itens.front()) c.celulaGrupo = celulaGrupo;
        destino.push_back(c);
        coluna += i.colunas;
    }
}

DescricaoCadastro criaDescricao()
{
    DescricaoCadastro d;
    d.classe = QStringLiteral("TfoCadFuncionarios");
    d.janela = QStringLiteral("foCadFuncionarios");
    d.tabela = QStringLiteral("CADFUN.db");
    d.nomeCadastro = QString::fromUtf8("Funcionários");
    d.tituloListagem = QString::fromUtf8("Relatório de Funcionários:");
    d.permissaoInserir = QStringLiteral("Fol-IncCadFuncionarios");
    d.permissaoAlterar = QStringLiteral("Fol-AltCadFuncionarios");
    d.permissaoExcluir = QStringLiteral("Fol-ExcluirCadFuncionarios");
    d.permissaoListar = QStringLiteral("Fol-ImprimirCadFuncionarios");
    // One history table serves all five history pickers, so they share its cursor.
    d.lookups = {{"TbCargos", "CARGOS.db"}, {"TbSindicatos", "SINDICAT.db"}, {"TbTomad", "TOMADOR.db"},
                 {"TbHist", "HISTFP.db"}};
    d.controleCodigo = QStringLiteral("DbeCod");
    d.controleFocoAlteracao = QStringLiteral("DbeNome");
    // Each opening ends with the caption of the code, which is why the remaining list begins with
    // a field: literals and fields must alternate.
    DefineTextosLog(d, QString::fromUtf8("Inclusão de cadastro de funcionários |Codigo: "),
                    QString::fromUtf8("Edição de de cadastro de funcionários |Codigo: "),
                    QString::fromUtf8("Exclusão de cadastro de funcionários |Codigo: "),
                    {"CODFUN", "|Nome: ", "NOME", QString::fromUtf8("|Salário: "), "VLR_SALAR"});

    // Table order, CONTABIL before COD_DISSID, the three picked codes last.
    QStringList ordem;
    for (const plat::FieldDef& f : schema::findTable(d.tabela)->fields) ordem << f.name;
    const QStringList ultimos = {"CARGO", "COD_SIND", "COD_TOMAD"};
    // Taken out before the move below, so that the positions found there belong to the shortened
    // list; they are appended again at the end.
    for (const QString& u : ultimos) ordem.removeAll(u);
    // The item lands on the position COD_DISSID held and pushes it one further: with COD_DISSID at
    // 5 and CONTABIL at 9, they end at 6 and 5. This relies on both names being present and on
    // CONTABIL coming later in the table.
    ordem.move(ordem.indexOf("CONTABIL"), ordem.indexOf("COD_DISSID"));
    d.campos = CamposDoCatalogo(d.tabela, ordem + ultimos);

    // Counts in step with d.paginas, so each control carries the index of the title just added.
    int n = 0;
    for (const Pagina& p : paginas()) {
        d.paginas << QString::fromUtf8(p.titulo);
        flui(d.controles, p.itens, n, p.colunas);
        // Every box starts again at its own row 0 and column 0; g.celula alone says where the box
        // stands on the page.
        for (const Grupo& g : p.grupos) flui(d.controles, g.itens, n, g.colunas, QString::fromUtf8(g.titulo), g.celula);
        ++n;
    }
    return d;
}

} // namespace

// The template and its CadastroControle keep a reference to the description, not a copy, so it
// must outlive every screen. The static local gives that and is built at the first call.
const DescricaoCadastro& DescricaoFuncionarios()
{
    static const DescricaoCadastro d = criaDescricao();
    return d;
}

// Relies on the template's constructor having built the panel already: the page control, the edits
// and their cells are all used here.
TfoCadFuncionarios::TfoCadFuncionarios(QWidget* parent) : TfoCadastro(DescricaoFuncionarios(), parent)
{
    // A second pointer to the template's own page control, not another widget.
    JvPageControl1 = PageControl;
    JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
    // Both arrays run parallel to kSeletores, hence JvXPButton6 before JvXPButton5. A different
    // order would hand a member the button of another code.
    QPushButton** botoes[] = {&BotaoPesquisaCodFunc, &JvXPButton1, &JvXPButton2, &JvXPButton3,
                              &JvXPButton4,          &JvXPButton6, &JvXPButton5, &JvXPButton7};
    QLabel** rotulos[] = {&LDescCargo, &LDescSindicato, &LDescTomador, &LDescHist1,
                          &LDescHist2, &LDescHist3,     &LDescHist4,   &LDescHist5};
    for (int i = 0; i < kNumSeletores; ++i) {
        const Seletor& s = kSeletores[i];
        // The button beside the code edit, the description below them; the button is not in
        // the tab order.
        QWidget* cel = celula(QString::fromLatin1(s.edit));
        QWidget* edit = controle(QString::fromLatin1(s.edit));
        auto* lv = static_cast<QVBoxLayout*>(cel->layout());
        // Read before the edit is removed, since indexOf gives -1 afterwards. If the edit was at
        // index 1, the new row with edit and button takes index 1, and the description goes to the
        // end of the cell.
        const int pos = lv->indexOf(edit);
        lv->removeWidget(edit);
        auto* linha = new QHBoxLayout;
        linha->setSpacing(2);
        linha->addWidget(edit);
        auto* b = new QPushButton(QStringLiteral("..."), cel);
        b->setObjectName(QString::fromLatin1(s.botao));
        // A click on the button also leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        linha->addWidget(b);
        linha->addStretch(1);
        lv->insertLayout(pos, linha);
        auto* l = new QLabel(cel);
        l->setObjectName(QString::fromLatin1(s.rotulo));
        // Names come from the tables, so characters that look like markup are shown as they are.
        l->setTextFormat(Qt::PlainText);
        // The label starts empty; the reserved width keeps the page from shifting when a name of
        // up to about 40 characters appears.
        l->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        lv->addWidget(l);
        *botoes[i] = b;
        *rotulos[i] = l;
    }
    // The name is the one controleDoItem makes for DEPENDEN, which has none of its own in
    // paginas().
    if (auto* e = qobject_cast<plat::DbEdit*>(controle(QStringLiteral("Dbe_DEPENDEN")))) e->setNonNegative(true);
    connect(BotaoPesquisaCodFunc, &QPushButton::clicked, this, &TfoCadFuncionarios::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton1Click);
    connect(JvXPButton2, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton2Click);
    connect(JvXPButton3, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton3Click);
    connect(JvXPButton4, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton4Click);
    connect(JvXPButton6, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton6Click);
    connect(JvXPButton5, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton5Click);
    connect(JvXPButton7, &QPushButton::clicked, this, &TfoCadFuncionarios::JvXPButton7Click);
}

void TfoCadFuncionarios::limpaDescricoes()
{
    for (const Seletor& s : kSeletores) findChild<QLabel*>(QString::fromLatin1(s.rotulo))->clear();
}

// Reads the code from the edit's text, not from the row, so the panel must already show the row.
// The result is empty for an empty code, a lookup table that is not open or a code not found;
// callers cannot tell these apart.
QString TfoCadFuncionarios::nomeDoCodigo(int i)
{
    const Seletor& s = kSeletores[i];
    auto* edit = qobject_cast<plat::DbEdit*>(controle(QString::fromLatin1(s.edit)));
    // The number shown as "000" (or typed short) is the other table's three-character code;
    // 0 and an empty field name none.
    const QString codigo = edit ? schema::codigoDoCampoS(edit->text().trimmed()) : QString();
    plat::Table* t = TfoCadastro::controle().lookup(QString::fromLatin1(s.lookup));
    if (codigo.isEmpty() || !t || !t->active()) return QString();
    // Moves the lookup table's cursor, so the name is read at once, before another picker on the
    // same table searches again.
    if (!t->locate({{QString::fromLatin1(s.chave), codigo}})) return QString();
    return t->fieldByName(QString::fromLatin1(s.nomeCampo)).asString();
}

// Without this the labels would still show the names of the employee edited before.
void TfoCadFuncionarios::AposInserir() { limpaDescricoes(); }

void TfoCadFuncionarios::AposAlterar()
{
    // Cleared first so that, if a lookup below throws, no name of the previous employee is left
    // beside a code of this one.
    limpaDescricoes();
    for (int i = 0; i < kNumSeletores; ++i) findChild<QLabel*>(QString::fromLatin1(kSeletores[i].rotulo))->setText(nomeDoCodigo(i));
}

// Runs the picker of kSeletores[i], reduces the edit to the bare code and shows its name.
void TfoCadFuncionarios::pesquisa(int i)
{
    const Seletor& s = kSeletores[i];
    auto* edit = qobject_cast<plat::DbEdit*>(controle(QString::fromLatin1(s.edit)));
    if (!edit) return;
    SelecionaConsulta(s.consulta(), edit, 1);
    // The picker leaves the chosen code between apostrophes (a cancel leaves the text).
    const QString digitos = SoNumeros(edit->text());
    // A picked '012' becomes 012. Text that is already only digits, as after a cancel, is not
    // written again, so the row is left untouched.
    if (digitos != edit->text()) edit->setTextAsTyped(digitos);
    const QString nome = nomeDoCodigo(i);
    // With no name found, as after a cancel on an empty code, the label keeps its text.
    if (!nome.isEmpty()) findChild<QLabel*>(QString::fromLatin1(s.rotulo))->setText(nome);
}

// A database error in any of the checks is shown and counts as a refusal, so the row stays pending
// and can be corrected or saved again.
bool TfoCadFuncionarios::AntesGravar()
{
    try {
        // The first refusal ends the chain, so the user deals with one field at a time. The code
        // comes first because documentoAceito uses CODFUN to leave out the employee being saved,
        // and by then it is filled in and completed.
        return codigoAceito() && documentoAceito(QStringLiteral("NR_PIS"), QStringLiteral("Dbe_NR_PIS"), QStringLiteral("PIS")) &&
               documentoAceito(QStringLiteral("NR_CPF"), QStringLiteral("Dbe_NR_CPF"), QStringLiteral("CPF"));
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return false;
    }
}

// For a new row, refuses an empty or already stored code and then writes the completed form into
// the row.
bool TfoCadFuncionarios::codigoAceito()
{
    CadastroControle& c = TfoCadastro::controle();
    if (c.Modo != QLatin1String("I")) return true;   // a stored code is not changed here
    QWidget* edit = controle(QStringLiteral("DbeCod"));
    const QString digitado = c.dsTabelaPadraoForm.fieldText(QStringLiteral("CODFUN")).trimmed();
    if (digitado.isEmpty()) {
        Recusa(edit, QString::fromUtf8("Informe o código do funcionário (campo \"Codigo\")."));
        return false;
    }
    // The message quotes the code returned from the search, not the text typed, so the user sees
    // it in the form in which it is stored.
    const QString gravado = codfun::Gravado(c.TabelaPadraoForm.databaseName(), digitado);
    if (!gravado.isEmpty()) {
        Recusa(edit, QString::fromUtf8("Já existe funcionário com o código %1.").arg(gravado));
        return false;
    }
    const QString completo = schema::CompletaCodigo(schema::TipoCodigo::Funcionario, digitado);
    // Compared with the field's own text and not with digitado, so spaces that were trimmed off
    // also cause the row to be rewritten.
    if (completo != c.dsTabelaPadraoForm.fieldText(QStringLiteral("CODFUN")))
        c.dsTabelaPadraoForm.setFieldText(QStringLiteral("CODFUN"), completo);
    return true;
}

// A number shared with another employee is not forbidden: the user decides, and the function
// returns false only when the answer is not Yes.
bool TfoCadFuncionarios::documentoAceito(const QString& campo, const QString& nomeControle, const QString& nome)
{
    CadastroControle& c = TfoCadastro::controle();
    const QVariant valor = c.dsTabelaPadraoForm.fieldValue(campo);
    // Empty and zero both mean that no number was given; without this test, employees with a zero
    // there would be reported as duplicates of each other.
    if (valor.isNull() || valor.toDouble() == 0) return true;
    // SEFIP would carry two workers under one number.
    plat::Query q(c.TabelaPadraoForm.databaseName());
    // The column name is put into the text because SQL takes no parameter in that place; the
    // callers pass fixed field names. The order makes the question name the lowest code when
    // several employees share the number.
    q.setSql(QStringLiteral("SELECT CODFUN, NOME FROM \"CADFUN.db\" WHERE %1 = :v AND CODFUN <> :c ORDER BY CODFUN").arg(campo));
    q.setParam(QStringLiteral("v"), valor);
    // When an existing employee is edited, the stored row holds the same number and would
    // otherwise be found as its own duplicate.
    q.setParam(QStringLiteral("c"), c.dsTabelaPadraoForm.fieldText(QStringLiteral("CODFUN")));
    q.open();
    if (q.eof()) return true;
    QWidget* w = controle(nomeControle);
    auto* e = qobject_cast<QLineEdit*>(w);
    // Shows the number as it stands in the edit, falling back to the field's text if the control
    // is not a line edit. All four values are filled in by one arg call, so a percent sign in a
    // name is not taken for a placeholder.
    const QString pergunta = QString::fromUtf8("O %1 %2 já está no cadastro do funcionário %3 - %4. Gravar assim mesmo?")
                                 .arg(nome, e ? e->text() : c.dsTabelaPadraoForm.fieldText(campo), q.field(0).asString(),
                                      q.field(1).asString());
    if (plat::msgBox(plat::MsgKind::Confirmation, pergunta, plat::BtnYes | plat::BtnNo) == plat::BtnYes) return true;
    // The empty text moves to the control's page and focuses it without a second message, as the
    // question has already explained the reason.
    Recusa(w, QString());
    return false;
}
