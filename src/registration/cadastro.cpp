/*
 * Runs register screens from a description that names a table, its lookups, its fields and the
 * controls that edit them. CadastroControle holds the data side: it opens the tables and takes a
 * row through insert or edit to post or cancel, adding an audit row after a stored change.
 * TfoCadastro builds the window over it, switches between the grid with its search bar and the
 * edit panel, and calls hooks such as AntesGravar and AposGravar along the way. FormCreate must
 * run after construction: it opens the tables and sets TelaAberta, without which inserting,
 * editing, deleting and searching do nothing.
 */
#include "cadastro.h"

#include "platform/formstorage.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "schema/formatograde.h"
#include "schema/tabelas.h"
#include "domain/codigofuncionario.h"
#include "shell/comandos.h"
#include "domain/digitoverificador.h"
#include "shell/auditoria.h"
#include "shell/tabelatemporaria.h"
#include "shell/globais.h"
#include "shell/layouts.h"
#include "shell/logo.h"
#include "shell/permissoes.h"
#include "shell/relatoriopadrao.h"

#include <algorithm>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

namespace {
// The main table and its lookups are opened under this one database alias.
const QString kAliasFolha = QStringLiteral("Folha");

QString textoErro(const std::exception& e)
{
    // A DbError carries its own QString. The text of other exceptions is read as UTF-8, the
    // encoding in which QString::toStdString wrote it.
    if (auto* db = dynamic_cast<const plat::DbError*>(&e)) return db->text();
    return QString::fromUtf8(e.what());
}

// The edits of postcodes and documents take the usual masked forms and store the digits.
QStringList mascarasDoCampo(const QString& campo)
{
    // The first mask of an entry also sets the edit's width in ajustaControles, so the longest
    // comes first: 18 characters for a CNPJ against 14 for a CPF.
    static const std::pair<QStringList, QStringList> mascaras[] = {
        {{"CEP", "FIL_CEP"}, {"00000-000"}},
        {{"NR_CPF", "CPF"}, {"000.000.000-00"}},
        {{"NR_PIS", "PIS"}, {"000.00000.00-0"}},
        // A CNPJ field may hold a CPF (a party of type CPF).
        {{"CNPJ", "CGC"}, {"00.000.000/0000-00", "000.000.000-00"}},
    };
    for (const auto& [campos, m] : mascaras)
        if (campos.contains(campo, Qt::CaseInsensitive)) return m;
    return {};
}

// The check-digit rule of a document edit's digits; none for other fields.
std::optional<Documento> documentoDoCampo(const QString& campo, const QString& digitos)
{
    for (const char* c : {"NR_CPF", "CPF"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return Documento::Cpf;
    for (const char* c : {"NR_PIS", "PIS"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return Documento::Pis;
    // A CNPJ field may hold a CPF (a party of type CPF).
    for (const char* c : {"CNPJ", "CGC"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return digitos.size() == 11 ? Documento::Cpf : Documento::Cnpj;
    // CEP fields have a mask but no check digit; they end here and documentosConferidos passes
    // them over.
    return std::nullopt;
}

QString nomeDocumento(Documento d)
{
    switch (d) {
    case Documento::Cpf: return QStringLiteral("CPF");
    case Documento::Pis: return QStringLiteral("PIS");
    case Documento::Cnpj: return QStringLiteral("CNPJ");
    case Documento::Cei: return QStringLiteral("CEI");
    }
    return QString();
}
} // namespace

std::vector<CampoCadastro> CamposDoCatalogo(const QString& tabela)
{
    // An unknown table gives an empty list without an error, unlike the overload that takes field
    // names.
    std::vector<CampoCadastro> r;
    if (const plat::TableDef* t = schema::findTable(tabela))
        for (const plat::FieldDef& f : t->fields) r.push_back(Campo(f.name, f.displayLabel));
    return r;
}

std::vector<CampoCadastro> CamposDoCatalogo(const QString& tabela, const QStringList& nomes)
{
    const plat::TableDef* t = schema::findTable(tabela);
    std::vector<CampoCadastro> r;
    for (const QString& n : nomes) {
        const plat::FieldDef* f = t ? schema::findField(*t, n) : nullptr;
        // An unknown table leaves t null and ends here too. A misspelt name in a description thus
        // stops the program's setup at once instead of leaving a column out unnoticed.
        if (!f) throw std::logic_error(("no field " + n + " in " + tabela).toStdString());
        r.push_back(Campo(f->name, f->displayLabel));
    }
    return r;
}

CampoCadastro Campo(const QString& campo, const QString& rotulo)
{
    CampoCadastro c;
    c.campo = campo;
    c.rotulo = rotulo;
    return c;
}

// The field shows resultadoLookup from the lookup row whose chaveLookup matches this row's
// campoChave. The number in lookup is the position of the table in the description's lookups,
// counted from 0.
CampoCadastro CampoLookup(const QString& campo, const QString& rotulo, int lookup, const QString& campoChave,
                          const QString& chaveLookup, const QString& resultadoLookup)
{
    CampoCadastro c = Campo(campo, rotulo);
    c.lookup = lookup;
    c.campoChave = campoChave;
    c.chaveLookup = chaveLookup;
    c.resultadoLookup = resultadoLookup;
    return c;
}

ControlePainel Controle(const QString& nome, const QString& campo, TipoControle tipo, const QString& rotulo)
{
    ControlePainel c;
    c.nome = nome;
    c.campo = campo;
    c.tipo = tipo;
    c.rotulo = rotulo;
    return c;
}

ControlePainel ListaFixa(const QString& nome, const QString& campo, const QString& rotulo,
                         std::vector<plat::FixedEntry> itens)
{
    ControlePainel c = Controle(nome, campo, TipoControle::ListaFixa, rotulo);
    c.itens = std::move(itens);
    return c;
}

// Works on its own copy and returns it, so it can wrap a call of Controle or ListaFixa inside a
// list of controls.
ControlePainel Posicionado(ControlePainel c, int pagina, int linha, int coluna, int largura)
{
    c.pagina = pagina;
    c.linha = linha;
    c.coluna = coluna;
    c.largura = largura;
    return c;
}

// The three texts differ in their opening words alone. The lists alternate between fixed text and
// field names, as textoLog reads them; since the opening is fixed text, resto has to begin with a
// field name.
void DefineTextosLog(DescricaoCadastro& d, const QString& inclusao, const QString& alteracao,
                     const QString& exclusao, const QStringList& resto)
{
    d.logInclusao = QStringList{inclusao} + resto;
    d.logAlteracao = QStringList{alteracao} + resto;
    d.logExclusao = QStringList{exclusao} + resto;
}

// ---------------------------------------------------------------- controller

CadastroControle::CadastroControle(const DescricaoCadastro& d) : modelo(&dsTabelaPadraoForm), m_d(d)
{
    TabelaPadraoForm.setDatabaseName(kAliasFolha);
    TabelaPadraoForm.setTableName(d.tabela);
    // Made in the order of the description, so that the index in a field's lookup is also the
    // index in m_lookups.
    for (const TabelaLookup& l : d.lookups) m_lookups.push_back(std::make_unique<plat::Table>(kAliasFolha, l.tabela));
    dsTabelaPadraoForm.setDataSet(&TabelaPadraoForm);
    std::vector<plat::BoundField> campos;
    for (const CampoCadastro& c : d.campos) {
        plat::BoundField f;
        f.name = c.campo;
        f.label = c.rotulo;
        f.gridFormat = schema::formatoGrade(c.campo);
        // A lookup number outside the list leaves the field a plain one, without reaching past the
        // end of m_lookups.
        if (c.lookup >= 0 && c.lookup < int(m_lookups.size())) {
            f.keyField = c.campoChave;
            f.lookupDataSet = m_lookups[size_t(c.lookup)].get();
            f.lookupKeyField = c.chaveLookup;
            f.lookupResultField = c.resultadoLookup;
        }
        campos.push_back(f);
    }
    dsTabelaPadraoForm.setFields(std::move(campos));
}

CadastroControle::~CadastroControle() = default;

// Finds a lookup table by the component name in the description, null when there is none. The
// controller keeps ownership of the table.
plat::Table* CadastroControle::lookup(const QString& componente)
{
    for (size_t i = 0; i < m_d.lookups.size(); ++i)
        if (m_d.lookups[i].componente == componente) return m_lookups[i].get();
    return nullptr;
}

// The lookup tables must be open before refreshLookups reads them, and the lookups must be ready
// before the grid's rows are built. Errors go up to the caller; FormCreate shows them and leaves
// the screen without data.
void CadastroControle::abreTabelas()
{
    TabelaPadraoForm.open();
    for (auto& l : m_lookups) l->open();
    dsTabelaPadraoForm.refreshLookups();
    if (LeModelo) modelo.refresh();
    dsTabelaPadraoForm.recordChanged();
}

// True from a successful insere or altera until the row is posted or cancelled. The screen's
// actions test it first, because their shortcut keys still work while a row is being typed.
bool CadastroControle::pendente() const
{
    return TabelaPadraoForm.state() == plat::DataSetState::Insert || TabelaPadraoForm.state() == plat::DataSetState::Edit;
}

bool CadastroControle::temPermissao(const QString& nome) const
{
    // A description without a permission name leaves the action open to every user.
    if (nome.isEmpty()) return true;
    const Globais& g = G();
    return TemPermissao(g.BaseLogin, QString::number(g.CodFilial), g.CodUsuario, nome, g.NivelUsuario, true);
}

bool CadastroControle::insere()
{
    if (!temPermissao(m_d.permissaoInserir)) return false;
    try {
        TabelaPadraoForm.insert();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
    // Set after the insert succeeded, so a failure leaves the screen free to close. From here
    // closeEvent refuses until grava or cancela sets the flag again, and Modo picks the audit
    // text.
    PodeFechar = false;
    Modo = QStringLiteral("I");
    dsTabelaPadraoForm.refreshLookups();
    dsTabelaPadraoForm.recordChanged();
    return true;
}

// Act_AlterarExecute checks the permission itself before it moves the cursor, and passes false so
// that the check is not made twice.
bool CadastroControle::altera(bool pedePermissao)
{
    if (pedePermissao && !temPermissao(m_d.permissaoAlterar)) return false;
    try {
        TabelaPadraoForm.edit();   // takes the record lock
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
    PodeFechar = false;
    // If edit() leaves the table in the Insert state, the row counts as an inclusion: it is
    // audited as one, and the form enables the code control as for a new row.
    Modo = TabelaPadraoForm.state() == plat::DataSetState::Insert ? QStringLiteral("I") : QStringLiteral("E");
    dsTabelaPadraoForm.refreshLookups();
    dsTabelaPadraoForm.recordChanged();
    return true;
}

// Pieces at even positions are fixed text, those at odd positions are field names. With CODIGO 7
// and NOME Ana, the list "Inclui ", CODIGO, " - ", NOME gives "Inclui 7 - Ana".
QString CadastroControle::textoLog(const QStringList& partes) const
{
    QString t;
    for (int i = 0; i < partes.size(); ++i)
        t += (i % 2 == 0) ? partes[i] : dsTabelaPadraoForm.fieldText(partes[i]);
    return t;
}

// The audit text comes ready from the caller, so the caller has to bring the edits into the row
// before building it, as BotaoGravarClick does. On false the closing flag is unchanged and the
// clerk stays in the edit panel.
bool CadastroControle::grava(const QString& texto)
{
    try {
        // Texts still in the edits are part of the row the audit describes.
        dsTabelaPadraoForm.updateRecord();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
    try {
        const auto posta = [this] { TabelaPadraoForm.post(); };
        // envolve lets a screen put its own work around the post. It has to call the function it
        // is given or throw: a plain return counts as success, and the audit row is written.
        if (envolve) envolve(Operacao::Gravacao, posta);
        else posta();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
    // Only a stored post leaves its audit row.
    if (Modo == QLatin1String("I") || Modo == QLatin1String("E"))
        GravaLog(G().CodFilial, m_d.janela, Modo, G().CodUsuario, QString(), texto);
    PodeFechar = true;
    SalvaAlteracoes(TabelaPadraoForm);
    if (LeModelo) modelo.refresh();
    dsTabelaPadraoForm.recordChanged();
    return true;
}

void CadastroControle::cancela()
{
    // Set before the cancel is tried, so that an error in it cannot keep the window from closing.
    PodeFechar = true;
    try {
        TabelaPadraoForm.cancel();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
    }
    dsTabelaPadraoForm.recordChanged();
}

// The text must be built before the call, while the row still exists; afterwards the fields would
// show another record. envolve has the same duty here as in grava.
bool CadastroControle::exclui(const QString& texto)
{
    try {
        const auto apaga = [this] { TabelaPadraoForm.deleteRecord(); };
        if (envolve) envolve(Operacao::Exclusao, apaga);
        else apaga();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
    GravaLog(G().CodFilial, m_d.janela, QStringLiteral("X"), G().CodUsuario, QString(), texto);
    if (LeModelo) modelo.refresh();
    dsTabelaPadraoForm.recordChanged();
    return true;
}

// Runs twice in an ordinary close, from closeEvent and again from the destructor, so it has to
// cope with closed tables. An error in the cancel is swallowed so that the tables are still
// closed.
void CadastroControle::fechaTabelas()
{
    try {
        if (pendente()) TabelaPadraoForm.cancel();
    } catch (const std::exception&) {
    }
    TabelaPadraoForm.close();
    for (auto& l : m_lookups) l->close();
}

// ---------------------------------------------------------------- form

namespace {
// An entry of the side bar: the action's caption, enabled with it; it never takes the focus.
QPushButton* entradaLateral(QAction* a, QWidget* pai)
{
    auto* b = new QPushButton(a->text(), pai);
    b->setObjectName(QStringLiteral("Entrada_") + a->objectName());
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 6px; }"));
    b->setEnabled(a->isEnabled());
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // Caption and enabled state are changed on the action and reach the button through this
    // signal. With the button as context, the connection ends when the button is destroyed.
    QObject::connect(a, &QAction::changed, b, [a, b] {
        b->setEnabled(a->isEnabled());
        b->setText(a->text());
    });
    return b;
}

QString legendaEstado(plat::DataSetState s)
{
    switch (s) {
    case plat::DataSetState::Inactive: return QStringLiteral("Modo: Inativo");
    case plat::DataSetState::Browse: return QString::fromUtf8("Modo: Navegação");
    case plat::DataSetState::Edit: return QString::fromUtf8("Modo: Alteração");
    case plat::DataSetState::Insert: return QString::fromUtf8("Modo: Inclusão");
    }
    return QString();
}
} // namespace

// montaJanela comes first because MontaPainel fills the pages and chains the buttons it creates.
// The tables stay closed here; FormCreate opens them.
TfoCadastro::TfoCadastro(const DescricaoCadastro& d, QWidget* parent)
    : QWidget(parent, Qt::Window), m_d(d), m_c(d)
{
    // Qt deletes the form after an accepted close, so a pointer kept elsewhere does not outlive
    // the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(d.janela);
    resize(d.tamanho);
    JStorageIniFile = new plat::IniStorage(this);
    JStorageIniFile->setObjectName(QStringLiteral("JStorageIniFile"));
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->setObjectName(QStringLiteral("JStoragePos"));
    montaJanela();
    MontaPainel();
    // The window sees every key first: Enter moves the focus.
    qApp->installEventFilter(this);
}

TfoCadastro::~TfoCadastro()
{
    // The form may be destroyed after the application object, and qApp is null then.
    if (qApp) qApp->removeEventFilter(this);
    // A screen freed without its close still leaves no lock or pending row.
    m_c.fechaTabelas();
}

QAction* TfoCadastro::acao(const QString& nome, const QString& texto, Qt::Key tecla)
{
    auto* a = new QAction(texto, this);
    a->setObjectName(nome);
    a->setShortcut(QKeySequence(tecla));
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut needs its action on a widget. Added to the window itself, the keys keep working
    // while the side bar is hidden during an edit, which is why the handlers test for a pending
    // row.
    addAction(a);
    return a;
}

// Stacks the header, a middle band and the status bar. The band has the side bar on the left and,
// to its right, the edit panel and the grid panel in the same column; mostraEdicao shows one of
// these two at a time.
void TfoCadastro::montaJanela()
{
    Act_Ajuda = acao(QStringLiteral("Act_Ajuda"), QStringLiteral(" F1 - Ajuda"), Qt::Key_F1);
    Act_Inserir = acao(QStringLiteral("Act_Inserir"), QStringLiteral(" F2 - Inserir"), Qt::Key_F2);
    Act_Alterar = acao(QStringLiteral("Act_Alterar"), QStringLiteral(" F3 - Alterar"), Qt::Key_F3);
    Act_Excluir = acao(QStringLiteral("Act_Excluir"), QStringLiteral(" F4 - Excluir"), Qt::Key_F4);
    Act_Consultar = acao(QStringLiteral("Act_Consultar"), QStringLiteral(" F5 - Consultar"), Qt::Key_F5);
    Act_LimpaFiltros = acao(QStringLiteral("Act_LimpaFiltros"), QStringLiteral(" F6 - Limpar Filtros"), Qt::Key_F6);
    Act_Seleciona = acao(QStringLiteral("Act_Seleciona"), QStringLiteral(" F7 - Selecionar"), Qt::Key_F7);
    Act_Imprimir = acao(QStringLiteral("Act_Imprimir"), QStringLiteral(" F8 - Imprimir"), Qt::Key_F8);
    Act_Listar = acao(QStringLiteral("Act_Listar"), QStringLiteral("F9 - Listar"), Qt::Key_F9);
    Act_EnviarEmail = acao(QStringLiteral("Act_EnviarEmail"), QStringLiteral("F10 - Enviar Email"), Qt::Key_F10);
    Act_sair = acao(QStringLiteral("Act_sair"), QStringLiteral(" F12 - Sair"), Qt::Key_F12);
    // No slot is connected to these two here; while disabled they are grey in the side bar and
    // their keys do nothing.
    Act_Ajuda->setEnabled(false);
    Act_Seleciona->setEnabled(false);
    connect(Act_Inserir, &QAction::triggered, this, &TfoCadastro::Act_InserirExecute);
    connect(Act_Alterar, &QAction::triggered, this, &TfoCadastro::Act_AlterarExecute);
    connect(Act_Excluir, &QAction::triggered, this, &TfoCadastro::Act_ExcluirExecute);
    connect(Act_LimpaFiltros, &QAction::triggered, this, &TfoCadastro::Act_LimpaFiltrosExecute);
    connect(Act_Listar, &QAction::triggered, this, &TfoCadastro::Act_ListarExecute);
    connect(Act_sair, &QAction::triggered, this, &TfoCadastro::Act_sairExecute);
    connect(Act_Consultar, &QAction::triggered, this, &TfoCadastro::Act_ConsultarExecute);
    connect(Act_Imprimir, &QAction::triggered, this, &TfoCadastro::Act_ImprimirExecute);
    connect(Act_EnviarEmail, &QAction::triggered, this, &TfoCadastro::Act_EnviarEmailExecute);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Header.
    auto* cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("Cabecalho"));
    cabecalho->setFixedHeight(50);
    cabecalho->setAutoFillBackground(true);
    QPalette pc = cabecalho->palette();
    pc.setColor(QPalette::Window, QColor(0xdd, 0xe6, 0xf0));
    cabecalho->setPalette(pc);
    auto* lc = new QHBoxLayout(cabecalho);
    lc->setContentsMargins(6, 4, 6, 4);
    iLogoFormCad = new QLabel(cabecalho);
    iLogoFormCad->setObjectName(QStringLiteral("iLogoFormCad"));
    iLogoFormCad->setPixmap(LogoPintado(40, 2, QColor(0x1f, 0x5f, 0x9f), QStringLiteral("P")));
    lc->addWidget(iLogoFormCad);
    JVLG_TituloJanela = new QLabel(cabecalho);
    JVLG_TituloJanela->setObjectName(QStringLiteral("JVLG_TituloJanela"));
    JVLG_TituloJanela->setTextFormat(Qt::PlainText);
    QFont ft = JVLG_TituloJanela->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.3);
    JVLG_TituloJanela->setFont(ft);
    lc->addWidget(JVLG_TituloJanela, 1);
    raiz->addWidget(cabecalho);

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    raiz->addLayout(corpo, 1);

    // Side bar: five groups of entries, the exit button at its foot.
    JVLG_PainelLateral = new QWidget(this);
    JVLG_PainelLateral->setObjectName(QStringLiteral("JVLG_PainelLateral"));
    JVLG_PainelLateral->setFixedWidth(153);
    auto* ll = new QVBoxLayout(JVLG_PainelLateral);
    ll->setContentsMargins(4, 4, 4, 4);
    ll->setSpacing(1);
    const std::pair<const char*, std::vector<QAction*>> grupos[] = {
        {"Jvl_Ajuda", {Act_Ajuda}},
        {"Jvl_Cadastro", {Act_Inserir, Act_Alterar, Act_Excluir}},
        {"Jvl_Filtro", {Act_Consultar, Act_LimpaFiltros, Act_Seleciona}},
        {"Jvl_Impressao", {Act_Imprimir, Act_Listar}},
        {"Jvl_Outros", {Act_EnviarEmail}},
    };
    // Runs parallel to grupos: a group added or moved there needs its title at the same position
    // here.
    const char* titulos[] = {"Ajuda", "Cadastro", "Filtro", "Impressão", "Outros"};
    int gi = 0;
    for (const auto& [nome, acoes] : grupos) {
        auto* t = new QLabel(QString::fromUtf8(titulos[gi++]), JVLG_PainelLateral);
        t->setObjectName(QString::fromLatin1(nome));
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        t->setContentsMargins(0, 6, 0, 2);
        ll->addWidget(t);
        QWidget* ultima = t;
        for (QAction* a : acoes) {
            ultima = entradaLateral(a, JVLG_PainelLateral);
            ll->addWidget(ultima);
        }
        // Remembers the last widget of the group, or its title if it has no entries. AdicionaAcao
        // inserts after it.
        m_grupos[QString::fromLatin1(nome)] = ultima;
    }
    // The stretch and the exit button have to stay the last two items of this layout, since
    // AdicionaAcao counts back two places to insert an entry without a known group.
    ll->addStretch(1);
    Jv_Btn_Sair = entradaLateral(Act_sair, JVLG_PainelLateral);
    Jv_Btn_Sair->setObjectName(QStringLiteral("Jv_Btn_Sair"));
    Jv_Btn_Sair->setFlat(false);
    ll->addWidget(Jv_Btn_Sair);
    corpo->addWidget(JVLG_PainelLateral);

    auto* cliente = new QVBoxLayout;
    cliente->setContentsMargins(0, 0, 0, 0);
    cliente->setSpacing(0);
    corpo->addLayout(cliente, 1);

    // Edit panel. Its fields scroll when the fonts of the desktop make them wider or taller
    // than the window, which keeps its designed size.
    const auto rolavel = [this](QWidget* w) {
        auto* area = new QScrollArea(JVLG_PainelCadastro);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // The panels are designed to the window's height; a bar only for a wider font.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The area becomes the parent of w. paginaPainel still finds PainelCampos because
        // findChild searches the whole tree below the edit panel.
        area->setWidget(w);
        return area;
    };
    JVLG_PainelCadastro = new QWidget(this);
    JVLG_PainelCadastro->setObjectName(QStringLiteral("JVLG_PainelCadastro"));
    auto* lp = new QVBoxLayout(JVLG_PainelCadastro);
    lp->setContentsMargins(8, 8, 8, 8);
    if (!m_d.paginas.isEmpty()) {
        PageControl = new QTabWidget(JVLG_PainelCadastro);
        PageControl->setObjectName(QStringLiteral("PageControl"));
        PageControl->setDocumentMode(true);
        for (const QString& p : m_d.paginas) {
            auto* pg = new QWidget(PageControl);
            pg->setObjectName(QStringLiteral("Pagina_") + p);
            // The layout installs itself on the page. It must be a grid, since MontaPainel casts
            // each page's layout to QGridLayout without a check.
            new QGridLayout(pg);
            PageControl->addTab(pg, p);
        }
        lp->addWidget(rolavel(PageControl), 1);
    } else {
        auto* pg = new QWidget(JVLG_PainelCadastro);
        pg->setObjectName(QStringLiteral("PainelCampos"));
        new QGridLayout(pg);
        // An outer box with a stretch below the fields keeps them at the top when the scroll area
        // is taller than they are.
        auto* caixa = new QWidget(JVLG_PainelCadastro);
        auto* lc = new QVBoxLayout(caixa);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(pg);
        lc->addStretch(1);
        lp->addWidget(rolavel(caixa), 1);
    }
    JVLG_PainelGravarCancelar = new QWidget(JVLG_PainelCadastro);
    JVLG_PainelGravarCancelar->setObjectName(QStringLiteral("JVLG_PainelGravarCancelar"));
    auto* lg = new QHBoxLayout(JVLG_PainelGravarCancelar);
    lg->addStretch(1);
    BotaoGravar = new QPushButton(QStringLiteral("Gravar"), JVLG_PainelGravarCancelar);
    BotaoGravar->setObjectName(QStringLiteral("BotaoGravar"));
    BotaoCancelar = new QPushButton(QStringLiteral("Cancelar"), JVLG_PainelGravarCancelar);
    BotaoCancelar->setObjectName(QStringLiteral("BotaoCancelar"));
    for (QPushButton* b : {BotaoGravar, BotaoCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        lg->addWidget(b);
    }
    lp->addWidget(JVLG_PainelGravarCancelar);
    connect(BotaoGravar, &QPushButton::clicked, this, &TfoCadastro::BotaoGravarClick);
    connect(BotaoCancelar, &QPushButton::clicked, this, &TfoCadastro::BotaoCancelarClick);
    // Cancelling drops the text; saving checks it itself.
    plat::setSkipsFieldChecks(BotaoGravar);
    plat::setSkipsFieldChecks(BotaoCancelar);
    connect(&m_c.dsTabelaPadraoForm, &plat::DataSource::refused, this, [this](plat::BoundControl* c) {
        // The focus moved while a refusal was shown: that is not the clerk leaving.
        if (m_recusando) return;
        // The zero delay moves the answer to the event loop, after the focus change has finished;
        // Recusa shifts the focus and opens a box, which would otherwise happen in the middle of
        // it. With this as context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this, c] { recusaAoSair(c); });
    });
    JVLG_PainelCadastro->hide();
    cliente->addWidget(JVLG_PainelCadastro, 1);

    // Grid panel: the search bar over the grid.
    JVLG_PainelGrid = new QWidget(this);
    JVLG_PainelGrid->setObjectName(QStringLiteral("JVLG_PainelGrid"));
    auto* lgr = new QVBoxLayout(JVLG_PainelGrid);
    lgr->setContentsMargins(4, 4, 4, 0);
    JVLG_PainelPesquisa = new QWidget(JVLG_PainelGrid);
    JVLG_PainelPesquisa->setObjectName(QStringLiteral("JVLG_PainelPesquisa"));
    auto* lps = new QHBoxLayout(JVLG_PainelPesquisa);
    lps->setContentsMargins(0, 0, 0, 0);
    auto* tp = new QLabel(QStringLiteral("*** Pesquisar..."), JVLG_PainelPesquisa);
    tp->setObjectName(QStringLiteral("LPesquisar"));
    QFont fp = tp->font();
    fp.setBold(true);
    tp->setFont(fp);
    lps->addWidget(tp);
    CbxComboCampoPesquisa = new QComboBox(JVLG_PainelPesquisa);
    CbxComboCampoPesquisa->setObjectName(QStringLiteral("CbxComboCampoPesquisa"));
    CbxComboCampoPesquisa->setEditable(true);
    // Typed text must not join the list: CbxComboCampoPesquisaClick uses an entry's position as
    // the index into the data source's fields.
    CbxComboCampoPesquisa->setInsertPolicy(QComboBox::NoInsert);
    CbxComboCampoPesquisa->setMinimumWidth(180);
    lps->addWidget(CbxComboCampoPesquisa);
    ePesquisarPor = new plat::DbFindEdit(JVLG_PainelPesquisa);
    ePesquisarPor->setObjectName(QStringLiteral("ePesquisarPor"));
    lps->addWidget(ePesquisarPor, 1);
    chkFiltrar = new QCheckBox(QStringLiteral("Filtrar"), JVLG_PainelPesquisa);
    chkFiltrar->setObjectName(QStringLiteral("chkFiltrar"));
    chkFiltrar->setChecked(true);
    lps->addWidget(chkFiltrar);
    lgr->addWidget(JVLG_PainelPesquisa);
    connect(CbxComboCampoPesquisa, &QComboBox::editTextChanged, this, &TfoCadastro::CbxComboCampoPesquisaChange);
    // Picking an entry fires both signals. The text change looks for a field by caption first,
    // then this one sets the field of the picked entry.
    connect(CbxComboCampoPesquisa, &QComboBox::activated, this, &TfoCadastro::CbxComboCampoPesquisaClick);
    connect(chkFiltrar, &QCheckBox::clicked, this, &TfoCadastro::chkFiltrarClick);
    connect(ePesquisarPor, &plat::DbFindEdit::searchChanged, this, &TfoCadastro::aplicaPesquisa);

    DbGrid = new plat::DataGrid(JVLG_PainelGrid);
    DbGrid->setObjectName(QStringLiteral("DbGrid_") + m_d.janela);
    DbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrid->setAlternatingRowColors(true);
    DbGrid->setSortingEnabled(false);
    DbGrid->verticalHeader()->setDefaultSectionSize(16);
    DbGrid->verticalHeader()->setMinimumSectionSize(16);
    DbGrid->verticalHeader()->setFixedWidth(16);
    DbGrid->horizontalHeader()->setFixedHeight(18);
    DbGrid->horizontalHeader()->setSectionsClickable(true);
    DbGrid->horizontalHeader()->setHighlightSections(false);
    DbGrid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #3a6ea5; }"));
    DbGrid->setColumns({});
    DbGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addSeparator();
    QAction* restaura = PopupMenu1->addAction(QString::fromUtf8(">> Colunas do Grid - Restaurar Padrão"));
    restaura->setObjectName(QStringLiteral("ColunasdoGridRestaurarPadro1"));
    connect(restaura, &QAction::triggered, this, &TfoCadastro::ColunasdoGridRestaurarPadro1Click);
    connect(DbGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DbGrid->viewport()->mapToGlobal(p)); });
    connect(DbGrid, &QAbstractItemView::doubleClicked, this, [this] { Act_AlterarExecute(); });
    connect(DbGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfoCadastro::DbGridTitleClick);
    // Tied to the selection model the grid has at this moment. A later setModel on the grid would
    // give it a new one, and linhaMudou would no longer hear of row changes.
    connect(DbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { linhaMudou(); });
    plat::addColumnChooserArrow(DbGrid);
    lgr->addWidget(DbGrid, 1);
    cliente->addWidget(JVLG_PainelGrid, 1);

    // Status bar.
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setFixedHeight(18);
    auto* ls = new QHBoxLayout(status);
    ls->setContentsMargins(6, 0, 6, 0);
    JvDbStatusOne = new QLabel(status);
    JvDbStatusOne->setObjectName(QStringLiteral("JvDbStatusOne"));
    JvDbStatusTwo = new QLabel(status);
    JvDbStatusTwo->setObjectName(QStringLiteral("JvDbStatusTwo"));
    JvDbStatusOne->setMinimumWidth(260);
    ls->addWidget(JvDbStatusOne);
    ls->addWidget(JvDbStatusTwo);
    ls->addStretch(1);
    raiz->addWidget(status);
    connect(&m_c.dsTabelaPadraoForm, &plat::DataSource::recordMoved, this, &TfoCadastro::AtualizaStatus);
}

// Puts the clerk back into the refused control, with its text selected, and shows the reason. An
// empty text skips the box, for callers that have already asked their own question; a null control
// gives the box alone.
void TfoCadastro::Recusa(QWidget* w, const QString& texto)
{
    // Opening and closing the box moves the focus, which can raise refused again; the flag makes
    // the handler in montaJanela ignore that.
    m_recusando = true;
    if (w) {
        // The page holding the control has to come to the front before the control can take the
        // keyboard focus.
        if (PageControl)
            for (int i = 0; i < PageControl->count(); ++i)
                if (PageControl->widget(i)->isAncestorOf(w)) PageControl->setCurrentIndex(i);
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
    if (!texto.isEmpty()) plat::msgBox(plat::MsgKind::Error, texto, plat::BtnOk);
    // The box took the focus with it, so it is given back once the box is closed.
    if (w) w->setFocus(Qt::OtherFocusReason);
    m_recusando = false;
}

// Goes through the masked edits in tab order and asks about each number whose check digits are
// wrong. Yes moves on to the next one, so several questions may follow each other; the first No
// returns the clerk to that edit and stops the saving.
bool TfoCadastro::documentosConferidos()
{
    for (QWidget* w : m_ordem) {
        auto* e = qobject_cast<plat::DbEdit*>(w);
        if (!e || e->digitMasks().isEmpty()) continue;
        QString digitos;
        for (QChar c : e->text())
            if (c.isDigit()) digitos += c;
        // Zero is what a number field holds for no document.
        if (digitos.isEmpty() || digitos.count(u'0') == digitos.size()) continue;
        const std::optional<Documento> d = documentoDoCampo(e->fieldName(), digitos);
        if (!d || DigitoVerificadorValido(*d, digitos)) continue;
        const QString pergunta = QString::fromUtf8("%1 %2 com dígito verificador inválido. Gravar assim mesmo?")
                                     .arg(nomeDocumento(*d), e->text().trimmed());
        if (plat::msgBox(plat::MsgKind::Confirmation, pergunta, plat::BtnYes | plat::BtnNo) == plat::BtnYes) continue;
        Recusa(e, QString());
        return false;
    }
    return true;
}

void TfoCadastro::recusaAoSair(plat::BoundControl* c)
{
    // By the time the event loop gets here the row may have been saved or cancelled, and then
    // there is nothing left to refuse.
    if (!m_c.pendente()) return;
    try {
        c->commit();   // corrected meanwhile
        return;
    } catch (const plat::FieldRefusal& r) {
        // BoundControl is not itself a QWidget, hence the cross cast; if it fails, Recusa shows
        // the message without moving the focus.
        Recusa(dynamic_cast<QWidget*>(c), r.text());
    }
}

QWidget* TfoCadastro::paginaPainel(int pagina) const
{
    // A page number out of range goes to the nearest page: 5 on a screen of three pages gives the
    // third, index 2. The tab widget exists only when there are pages, so the upper bound is at
    // least 0.
    if (PageControl) return PageControl->widget(std::clamp(pagina, 0, PageControl->count() - 1));
    return JVLG_PainelCadastro->findChild<QWidget*>(QStringLiteral("PainelCampos"));
}

// Makes a cell with label and control for each entry of the description, bound to the data source
// and filed by name for celula and controle. The order of the description is also the tab order.
void TfoCadastro::MontaPainel()
{
    plat::DataSource* ds = &m_c.dsTabelaPadraoForm;
    // Next free row per grid (a page or a titled group).
    std::map<QGridLayout*, int> proximaLinha;
    // Keyed by page and title, so the same title on two pages makes two boxes. The first control
    // of a group creates the box and decides where it stands; the placing given by later ones does
    // not move it.
    std::map<std::pair<int, QString>, QGridLayout*> caixas;
    const QFontMetrics fm(font());
    for (const ControlePainel& c : m_d.controles) {
        QWidget* pagina = paginaPainel(c.pagina);
        auto* grade = static_cast<QGridLayout*>(pagina->layout());
        QWidget* pai = pagina;
        if (!c.grupo.isEmpty()) {
            QGridLayout*& g = caixas[{c.pagina, c.grupo}];
            if (!g) {
                auto* caixa = new QGroupBox(c.grupo, pagina);
                caixa->setObjectName(QStringLiteral("Grupo_") + c.nome);
                g = new QGridLayout(caixa);
                // The rectangle is in grid units: x is the column, y the row, width the columns
                // and height the rows covered. With x 1, y 2, width 2 and height 3 the box fills
                // rows 2 to 4, and the next free row is 5.
                if (!c.celulaGrupo.isNull()) {
                    const QRect& r = c.celulaGrupo;
                    proximaLinha[grade] = std::max(proximaLinha[grade], r.y() + r.height());
                    grade->addWidget(caixa, r.y(), r.x(), r.height(), r.width(), Qt::AlignLeft | Qt::AlignTop);
                } else {
                    // Without a cell of its own the box takes its first control's position if that
                    // is empty, otherwise the next free row in the same column. A control with a
                    // negative row puts the box in column 0.
                    const int linha =
                        c.linha >= 0 && !grade->itemAtPosition(c.linha, c.coluna) ? c.linha : proximaLinha[grade];
                    proximaLinha[grade] = std::max(proximaLinha[grade], linha + 1);
                    grade->addWidget(caixa, linha, c.linha >= 0 ? c.coluna : 0, Qt::AlignLeft | Qt::AlignTop);
                }
            }
            // From here the control is placed in the box's grid, whose rows are counted apart from
            // those of the page.
            grade = g;
            pai = g->parentWidget();
        }
        QWidget* w = nullptr;
        switch (c.tipo) {
        case TipoControle::Edit:
        case TipoControle::EditMaiusculo: {
            auto* e = new plat::DbEdit(pai);
            e->setUpperCase(c.tipo == TipoControle::EditMaiusculo);
            e->setReadOnly(c.somenteLeitura);
            e->bind(ds, c.campo);
            w = e;
            break;
        }
        case TipoControle::Data: {
            auto* e = new plat::DbDateEdit(pai);
            e->setReadOnly(c.somenteLeitura);
            e->bind(ds, c.campo);
            w = e;
            // A default width for controls whose description gives none; a given largura is
            // applied after the switch.
            if (!c.largura) w->setFixedWidth(fm.averageCharWidth() * 12 + 30);
            break;
        }
        case TipoControle::ListaFixa: {
            auto* e = new plat::DbFixedCombo(pai);
            e->bind(ds, c.campo);
            e->setEntries(c.itens);
            w = e;
            if (!c.largura) w->setFixedWidth(fm.averageCharWidth() * 36 + 24);
            break;
        }
        case TipoControle::ListaLookup: {
            auto* e = new plat::DbLookupCombo(pai);
            e->bind(ds, c.campo);
            w = e;
            if (!c.largura) w->setFixedWidth(fm.averageCharWidth() * 50 + 24);
            break;
        }
        }
        w->setObjectName(c.nome);
        if (auto* e = qobject_cast<plat::DbEdit*>(w)) {
            e->setDigitMasks(mascarasDoCampo(c.campo));
            // Chooses how a typed code is completed. Employee codes outside CADFUN take the form
            // stored in the register, other known code types, including the employee's in CADFUN
            // itself, go through CompletaCodigo, and zerosAEsquerda counts only for fields with no
            // code type.
            const schema::TipoCodigo tipo = schema::tipoCodigoDoCampo(m_d.tabela, c.campo);
            const bool cadfun = schema::semExtensao(m_d.tabela).compare(QLatin1String("CADFUN"), Qt::CaseInsensitive) == 0;
            if (tipo == schema::TipoCodigo::Funcionario && !cadfun) {
                // An employee named elsewhere keeps the form her register row has ("7" in a
                // converted company), so that the calculations find her rows.
                plat::Table* tabela = &m_c.TabelaPadraoForm;
                e->setTypedForm([tabela](const QString& t) {
                    return t.trimmed().isEmpty() ? t : codfun::FormaGravada(tabela->databaseName(), t);
                });
            } else if (tipo != schema::TipoCodigo::Nenhum) {
                e->setTypedForm([tipo](const QString& t) { return schema::CompletaCodigo(tipo, t); });
            } else if (const int w = c.zerosAEsquerda; w > 0) {
                // Pads short runs of digits alone: with a width of 6, "123" becomes "000123",
                // while "12A" and "1234567" stay as typed.
                e->setTypedForm([w](const QString& t) {
                    const QString n = t.trimmed();
                    const bool digitos = !n.isEmpty() && std::all_of(n.begin(), n.end(), [](QChar ch) { return ch.isDigit(); });
                    return digitos && n.size() < w ? n.rightJustified(w, QLatin1Char('0')) : t;
                });
            }
        }
        if (c.largura) w->setFixedWidth(fm.averageCharWidth() * c.largura + 24);
        // An edit without a width takes its field's size once the table is open.
        else if (c.tipo == TipoControle::Edit || c.tipo == TipoControle::EditMaiusculo) m_semLargura.push_back(w);
        auto* cel = new QWidget(pai);
        cel->setObjectName(QStringLiteral("Celula_") + c.nome);
        auto* lv = new QVBoxLayout(cel);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(1);
        // The caption is the control's own, else that of the field in campos, else the field's
        // name. The label and the bound control get the same text.
        QString rotulo = c.rotulo;
        if (rotulo.isEmpty())
            for (const CampoCadastro& k : m_d.campos)
                if (k.campo.compare(c.campo, Qt::CaseInsensitive) == 0) rotulo = k.rotulo.isEmpty() ? k.campo : k.rotulo;
        if (rotulo.isEmpty()) rotulo = c.campo;
        if (auto* b = dynamic_cast<plat::BoundControl*>(w)) b->setCaption(rotulo);
        auto* l = new QLabel(rotulo, cel);
        l->setObjectName(QStringLiteral("L") + c.nome);
        l->setBuddy(w);
        lv->addWidget(l);
        w->setParent(cel);
        lv->addWidget(w);
        // A negative row means the next free one. A fixed row pushes that mark on, so after a
        // control in row 3 the next without a row goes to row 4 or below. Controls meant to stand
        // side by side need the same fixed row.
        const int linha = c.linha >= 0 ? c.linha : proximaLinha[grade];
        proximaLinha[grade] = std::max(proximaLinha[grade], linha + 1);
        grade->addWidget(cel, linha, c.coluna, 1, std::max(1, c.colunas), Qt::AlignLeft | Qt::AlignTop);
        m_controles[c.nome] = w;
        m_celulas[c.nome] = cel;
        m_ordem.push_back(w);
    }
    const int paginas = PageControl ? PageControl->count() : 1;
    for (int i = 0; i < paginas; ++i) {
        auto* grade = static_cast<QGridLayout*>(paginaPainel(i)->layout());
        // The counts point one past the last used column and row, so the spare room goes to an
        // empty strip and the cells stay together at the top left. This has to follow the placing
        // of all the cells.
        grade->setColumnStretch(grade->columnCount(), 1);
        grade->setRowStretch(grade->rowCount(), 1);
    }
    // Chains the controls in the order of the description and ends with the two buttons. The Enter
    // key follows the same chain through eventFilter.
    QWidget* anterior = nullptr;
    for (QWidget* w : m_ordem) {
        if (anterior) setTabOrder(anterior, w);
        anterior = w;
    }
    if (anterior) setTabOrder(anterior, BotaoGravar);
    setTabOrder(BotaoGravar, BotaoCancelar);
}

QAction* TfoCadastro::AdicionaAcao(const QString& nome, const QString& texto, Qt::Key tecla, const QString& grupo)
{
    QAction* a = acao(nome, texto, tecla);
    auto* ll = static_cast<QVBoxLayout*>(JVLG_PainelLateral->layout());
    // A new entry goes below the last one of its group and becomes the last itself, so repeated
    // calls keep their order. An unknown group name puts it below all the groups.
    const auto it = m_grupos.find(grupo);
    QPushButton* b = entradaLateral(a, JVLG_PainelLateral);
    if (it == m_grupos.end()) {
        ll->insertWidget(ll->count() - 2, b);   // before the stretch and the exit button
    } else {
        ll->insertWidget(ll->indexOf(it->second) + 1, b);
        it->second = b;
    }
    return a;
}

// The cell holds the label together with the control, so hiding it takes both away. Null for an
// unknown name, as in controle.
QWidget* TfoCadastro::celula(const QString& nome) const
{
    const auto it = m_celulas.find(nome);
    return it == m_celulas.end() ? nullptr : it->second;
}

QWidget* TfoCadastro::controle(const QString& nome) const
{
    const auto it = m_controles.find(nome);
    return it == m_controles.end() ? nullptr : it->second;
}

QString TfoCadastro::TextoLog(const QString& acao) const
{
    const QStringList& partes = acao == QLatin1String("I")   ? m_d.logInclusao
                                : acao == QLatin1String("E") ? m_d.logAlteracao
                                                             : m_d.logExclusao;
    return m_c.textoLog(partes);
}

void TfoCadastro::FormCreate()
{
    setWindowTitle(G().CaptionSessao);
    m_c.PodeFechar = true;
    // Centred the first time; the settings file then places it as the user left it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    RestauraPosicaoForm(m_d.janela, JStoragePos, JStorageIniFile);
    m_c.NomeCadastro = m_d.nomeCadastro;
    JVLG_TituloJanela->setText(QString(18, u' ') + QStringLiteral("Cadastro e Consulta de ") + m_c.NomeCadastro +
                               QStringLiteral(":"));
    DbGrid->setSourceModel(&ModeloGrid());
    // False when a screen shows another data set in its grid; the controller then skips rebuilding
    // its own model. It has to be set before abreTabelas, which reads it.
    m_c.LeModelo = &ModeloGrid() == &m_c.modelo;
    // TelaAberta is not set yet, so this clears the search edit while aplicaPesquisa returns
    // without touching the closed tables.
    Act_LimpaFiltrosExecute();
    try {
        m_c.abreTabelas();
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        AtualizaStatus();
        // The window stays open with TelaAberta unset, so the insert, edit and delete actions do
        // nothing and the clerk can leave.
        return;
    }
    // Edits without a given width need the field sizes, which are read from the open table.
    ajustaControles();
    AposAbrirTabelas();
    ListaCamposPesquisa();
    // The default columns come first, so that the ones the user saved are loaded over a complete
    // set.
    ColunasPadrao();
    CarregaColunasGrid(DbGrid);
    // closeEvent hands this flag to GravaColunasGrid; the menu entry that restores the default
    // columns clears it again.
    m_c.SalvaColunasGrid = true;
    // Must be set before VaiParaLinha, because linhaMudou leaves the table's cursor alone while
    // the screen is not open.
    TelaAberta = true;
    VaiParaLinha(0);
    AtualizaStatus();
}

void TfoCadastro::ListaCamposPesquisa()
{
    // Every caption in field order, no choice shown.
    const plat::DataSource& ds = *ModeloGrid().dataSource();
    // Filling the box changes its edit text, and each change would start a search.
    const QSignalBlocker b(CbxComboCampoPesquisa);
    CbxComboCampoPesquisa->clear();
    for (const plat::BoundField& f : ds.fields()) CbxComboCampoPesquisa->addItem(ds.label(f.name));
    CbxComboCampoPesquisa->setCurrentIndex(-1);
    CbxComboCampoPesquisa->setEditText(QString());
}

void TfoCadastro::ColunasPadrao()
{
    // One column per field, titled with the caption, wide enough for the text and the title.
    const plat::DataSource& ds = *ModeloGrid().dataSource();
    const plat::DataSet* dados = ds.dataSet();
    std::vector<plat::GridColumn> colunas;
    const QFontMetrics fm(DbGrid->font());
    for (const plat::BoundField& f : ds.fields()) {
        int caracteres = 10;
        const int i = dados ? dados->fieldIndex(f.name) : -1;
        int pedida = 0;
        bool semTitulo = false;   // the width asked holds, however wide the caption
        // The requested widths come from campos when the grid shows the screen's own table, and
        // from largurasGrade when it shows another data set.
        if (&ds == &m_c.dsTabelaPadraoForm) {
            for (const CampoCadastro& k : m_d.campos)
                if (k.campo.compare(f.name, Qt::CaseInsensitive) == 0) pedida = k.largura;
        } else {
            for (const auto& [campo, largura] : m_d.largurasGrade)
                if (campo.compare(f.name, Qt::CaseInsensitive) == 0) {
                    pedida = largura;
                    semTitulo = true;
                }
        }
        // The width in characters is the one requested, else 30 for a lookup, else the field's
        // size held between 4 and 40, else 10. A text field of size 60 gets 40 and one of size 2
        // gets 4.
        if (pedida) caracteres = pedida;
        else if (f.isLookup()) caracteres = 30;
        else if (i >= 0) {
            const plat::FieldDef& d = dados->fieldDefs()[size_t(i)];
            caracteres = d.type == plat::FieldType::Alpha ? std::clamp(d.size, 4, 40) : 10;
        }
        const QString titulo = ds.label(f.name);
        const int texto = fm.horizontalAdvance(QString(caracteres, u'0'));
        // A longer caption widens the column, except where largurasGrade fixed the width; ten
        // pixels are added in both cases.
        const int largura = (semTitulo ? texto : std::max(texto, fm.horizontalAdvance(titulo))) + 10;
        colunas.push_back({f.name, titulo, largura, true});
    }
    DbGrid->setColumns(colunas);
}

// Sets the edits left without a width by their field's size and refills the lookup lists. It runs
// again on each insert and edit, so the lists are renewed before the panel is shown.
void TfoCadastro::ajustaControles()
{
    const QFontMetrics fm(font());
    for (QWidget* w : m_semLargura) {
        auto* b = dynamic_cast<plat::BoundControl*>(w);
        int caracteres = 12;
        const int i = b ? m_c.TabelaPadraoForm.fieldIndex(b->fieldName()) : -1;
        if (i >= 0) {
            const plat::FieldDef& d = m_c.TabelaPadraoForm.fieldDefs()[size_t(i)];
            if (d.type == plat::FieldType::Alpha) caracteres = std::clamp(d.size, 4, 60);
        }
        // The field stores bare digits, so its size would be too narrow for the punctuation. A CEP
        // mask of 9 characters gives a width of 10.
        if (auto* e = qobject_cast<plat::DbEdit*>(w); e && !e->digitMasks().isEmpty())
            caracteres = int(e->digitMasks().front().size()) + 1;
        w->setFixedWidth(fm.averageCharWidth() * caracteres + 24);
    }
    for (QWidget* w : m_ordem)
        if (auto* l = qobject_cast<plat::DbLookupCombo*>(w)) l->refreshList();
}

void TfoCadastro::mostraEdicao(bool edicao)
{
    JVLG_PainelGrid->setVisible(!edicao);
    JVLG_PainelLateral->setVisible(!edicao);
    JVLG_PainelCadastro->setVisible(edicao);
}

void TfoCadastro::focaInicio(bool insercao)
{
    if (PageControl) PageControl->setCurrentIndex(0);
    QWidget* codigo = controle(m_d.controleCodigo);
    // The code can be typed for a new row only; on an existing one it is locked.
    if (codigo) codigo->setEnabled(insercao);
    // An insertion starts in the code control, an edit in controleFocoAlteracao; a screen without
    // a code control uses the latter for both. When neither is found, the first control in tab
    // order takes the focus.
    QWidget* alvo = nullptr;
    if (codigo && insercao) alvo = codigo;
    else if (codigo || !m_d.controleFocoAlteracao.isEmpty()) alvo = controle(m_d.controleFocoAlteracao);
    if (!alvo && !m_ordem.empty()) alvo = m_ordem.front();
    if (alvo) alvo->setFocus(Qt::OtherFocusReason);
}

void TfoCadastro::Act_InserirExecute()
{
    if (!TelaAberta || m_c.pendente()) return;
    if (!m_c.insere()) return;
    ajustaControles();
    mostraEdicao(true);
    focaInicio(true);
    AposInserir();
}

bool TfoCadastro::naLinhaDoGrid()
{
    // A member whose grid shows another data set finds the row itself.
    if (&ModeloGrid() != &m_c.modelo) return true;
    // An empty grid, or one whose filter hides all rows, has the current row -1; that stops the
    // edit or deletion before it reaches the table.
    const int linha = DbGrid->currentIndex().row();
    if (linha < 0 || linha >= ModeloGrid().rowCount()) return false;
    try {
        return m_c.modelo.moveCursorTo(linha);
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return false;
    }
}

void TfoCadastro::Act_AlterarExecute()
{
    if (!TelaAberta || m_c.pendente()) return;
    if (!m_c.temPermissao(m_d.permissaoAlterar)) return;
    // The row the grid shows, never a record the search hides.
    if (!naLinhaDoGrid()) return;
    if (!m_c.altera(false)) return;
    ajustaControles();
    mostraEdicao(true);
    // Goes by Modo and not by the button pressed, because altera may have opened a new row.
    focaInicio(m_c.Modo == QLatin1String("I"));
    AposAlterar();
}

// Each step can stop the saving and leave the clerk in the edit panel with the row still pending:
// a refused text, a doubtful document, the screen's own AntesGravar, then the post. The edits go
// into the row first, so that AntesGravar and the audit text see what was typed.
void TfoCadastro::BotaoGravarClick()
{
    if (!m_c.pendente()) return;
    // The texts still in the edits belong to the row the member checks and the audit describes.
    try {
        m_c.dsTabelaPadraoForm.updateRecord();
    } catch (const plat::FieldRefusal& r) {
        // The refusal names its control, so the clerk is taken straight to the field that needs
        // correcting, even on another page.
        Recusa(dynamic_cast<QWidget*>(r.control()), r.text());
        return;
    } catch (const std::exception& e) {
        plat::showError(textoErro(e));
        return;
    }
    if (!documentosConferidos()) return;
    if (!AntesGravar()) return;
    if (!m_c.grava(TextoLog(m_c.Modo))) return;
    TabelaPadraoFormAfterPost();
    mostraEdicao(false);
    AtualizaGrid();
    DbGrid->setFocus();
    AposGravar();
}

void TfoCadastro::TabelaPadraoFormAfterPost()
{
    // The controller has written the post through to disk (SalvaAlteracoes).
}

// Drops the typed row without a question; Act_sairExecute asks before calling it. The panel closes
// even if the cancel reported an error.
void TfoCadastro::BotaoCancelarClick()
{
    m_c.cancela();
    mostraEdicao(false);
    AtualizaGrid();
    DbGrid->setFocus();
    AposCancelar();
}

void TfoCadastro::Act_ExcluirExecute()
{
    if (!TelaAberta || m_c.pendente()) return;
    if (!m_c.temPermissao(m_d.permissaoExcluir)) return;
    if (m_c.TabelaPadraoForm.isEmpty() || !naLinhaDoGrid()) return;
    if (plat::msgBox(plat::MsgKind::Confirmation, QString::fromUtf8("Confirma exclusão do registro selecionado?"),
                     plat::BtnYes | plat::BtnNo) != plat::BtnYes)
        return;
    // Taken before the deletion, while the grid still shows the row.
    const int linha = DbGrid->currentIndex().row();
    if (!m_c.exclui(TextoLog(QStringLiteral("X")))) return;
    // exclui refreshes the controller's own model; a grid on another data set has to be refreshed
    // here.
    if (&ModeloGrid() != &m_c.modelo) ModeloGrid().refresh();
    const int atual = ModeloGrid().rowOfCurrent();
    // Without a current record in the grid, the selection stays at the same height: deleting row
    // 9, the last of ten counted from 0, selects row 8. An emptied grid gives -1, and only the
    // status bar is updated.
    VaiParaLinha(atual >= 0 ? atual : std::min(linha, ModeloGrid().rowCount() - 1));
    AposExcluir();
}

void TfoCadastro::Act_LimpaFiltrosExecute()
{
    if (m_c.pendente()) return;
    {
        // Keeps the two changes from starting a search each; the call at the end runs it once. The
        // field chosen in the box stays, only the text is dropped.
        const QSignalBlocker b(ePesquisarPor);
        ePesquisarPor->setStyle(plat::DbFindEdit::Style::Filter);
        ePesquisarPor->clear();
    }
    CbxComboCampoPesquisaChange();
}

void TfoCadastro::CbxComboCampoPesquisaChange()
{
    // The text typed for the previous field is dropped along with it, and aplicaPesquisa is called
    // directly once the new field is in place.
    const QSignalBlocker b(ePesquisarPor);
    ePesquisarPor->setDataSource(ModeloGrid().dataSource());
    ePesquisarPor->clear();
    ePesquisarPor->setFieldName(ModeloGrid().dataSource()->fieldByLabelOrName(CbxComboCampoPesquisa->currentText()));
    aplicaPesquisa();
}

void TfoCadastro::CbxComboCampoPesquisaClick(int indice)
{
    // The entry's own field: two fields may share a caption.
    const std::vector<plat::BoundField> fs = ModeloGrid().dataSource()->fields();
    if (indice >= 0 && indice < int(fs.size())) {
        const QSignalBlocker b(ePesquisarPor);
        ePesquisarPor->setFieldName(fs[size_t(indice)].name);
        aplicaPesquisa();
    }
    ePesquisarPor->setFocus();
}

void TfoCadastro::DbGridTitleClick(int coluna)
{
    const QString campo = DbGrid->model()->headerData(coluna, Qt::Horizontal, plat::FieldNameRole).toString();
    {
        const QSignalBlocker b(CbxComboCampoPesquisa);
        CbxComboCampoPesquisa->setEditText(DbGrid->model()->headerData(coluna, Qt::Horizontal).toString());
    }
    CbxComboCampoPesquisaChange();
    {
        // The lookup by caption may have found another field with the same caption, so the name of
        // the clicked column replaces it before the search runs again.
        const QSignalBlocker b(ePesquisarPor);
        ePesquisarPor->setFieldName(campo);
    }
    aplicaPesquisa();
    ePesquisarPor->setFocus();
}

void TfoCadastro::chkFiltrarClick()
{
    if (CbxComboCampoPesquisa->currentText().isEmpty()) return;
    ePesquisarPor->setStyle(chkFiltrar->isChecked() ? plat::DbFindEdit::Style::Filter : plat::DbFindEdit::Style::Navigate);
}

// Works in two ways. Filter style leaves the matching rows in the grid; Navigate style shows all
// rows and jumps to a match. With no field chosen the filter is removed.
void TfoCadastro::aplicaPesquisa()
{
    if (!TelaAberta) return;
    const QString campo = ePesquisarPor->fieldName();
    const QString texto = ePesquisarPor->text();
    if (campo.isEmpty() || ePesquisarPor->style() == plat::DbFindEdit::Style::Navigate) {
        ModeloGrid().clearFilter();
        if (!campo.isEmpty() && !texto.isEmpty()) {
            // Without a match the search falls through to the current record's row, so the grid
            // does not lose its place.
            const int r = ModeloGrid().findRow(campo, texto);
            if (r >= 0) { VaiParaLinha(r); return; }
        }
    } else {
        ModeloGrid().setFilter(campo, texto);
    }
    const int atual = ModeloGrid().rowOfCurrent();
    VaiParaLinha(atual >= 0 ? atual : 0);
}

void TfoCadastro::AtualizaGrid()
{
    try {
        if (m_c.LeModelo) m_c.modelo.refresh();
        if (&ModeloGrid() != &m_c.modelo) ModeloGrid().refresh();
    } catch (const plat::DbError& e) {
        // The grid keeps the rows it showed.
        plat::showError(e.text());
    }
    // The current record may be missing from the grid, for instance when the filter hides a row
    // just saved. The first row is selected then, and linhaMudou moves the table's cursor to it
    // when the grid shows that table.
    const int atual = ModeloGrid().rowOfCurrent();
    VaiParaLinha(atual >= 0 ? atual : 0);
}

void TfoCadastro::VaiParaLinha(int linha)
{
    // Also the way out for an empty grid, where callers pass 0 or -1.
    if (linha < 0 || linha >= ModeloGrid().rowCount()) {
        AtualizaStatus();
        return;
    }
    const QModelIndex i = DbGrid->model()->index(linha, 0);
    DbGrid->setCurrentIndex(i);
    DbGrid->selectRow(linha);
    DbGrid->scrollTo(i);
    // Called directly as well, because Qt sends no currentRowChanged when the row number stays the
    // same, though another record may now stand there.
    linhaMudou();
}

void TfoCadastro::linhaMudou()
{
    // The cursor follows the grid while browsing.
    if (!TelaAberta || m_c.pendente()) return;
    const int linha = DbGrid->currentIndex().row();
    // The rows of another data set do not match those of the main table, so its cursor is left
    // where it is.
    if (linha >= 0 && &ModeloGrid() == &m_c.modelo) m_c.modelo.moveCursorTo(linha);
    AtualizaStatus();
}

void TfoCadastro::AtualizaStatus()
{
    JvDbStatusOne->setText(m_c.NomeCadastro + QStringLiteral(": ") + legendaEstado(m_c.TabelaPadraoForm.state()));
    const int linha = DbGrid->currentIndex().row();
    // Position and count, with the position counted from 1: "3:120" is the third of 120 rows, and
    // "0:0" an empty grid.
    JvDbStatusTwo->setText(QStringLiteral("%1:%2").arg(linha >= 0 ? linha + 1 : 0).arg(ModeloGrid().rowCount()));
}

void TfoCadastro::Act_ListarExecute()
{
    if (m_c.pendente()) return;
    if (!m_c.temPermissao(m_d.permissaoListar)) return;
    G().TituloRelatorio = m_d.tituloListagem;
    RelatorioPadrao(G().TituloRelatorio, DbGrid, m_d.janela);
}

void TfoCadastro::ColunasdoGridRestaurarPadro1Click()
{
    ApagaColunasGrid(DbGrid);
    // Without this, closeEvent would save the present columns again right after they were erased.
    // The defaults appear when the screen is next opened.
    m_c.SalvaColunasGrid = false;
    plat::showMessage(QString::fromUtf8("Para concluir esta alteração, a tela será fechada!!!"));
    close();
}

void TfoCadastro::Act_sairExecute()
{
    // A row being typed is not dropped unasked: the clerk keeps it or lets it go.
    if (m_c.pendente()) {
        const QString pergunta = QString::fromUtf8("Sistema em modo de inclusão\\alteração. Cancelar as alterações e "
                                                   "sair da tela?");
        if (plat::msgBox(plat::MsgKind::Confirmation, pergunta, plat::BtnYes | plat::BtnNo) != plat::BtnYes) return;
        // Cancelling first ends the pending row and sets PodeFechar; closeEvent would otherwise
        // refuse to close.
        BotaoCancelarClick();
    }
    m_c.PodeFechar = true;
    close();
}

void TfoCadastro::closeEvent(QCloseEvent* e)
{
    // Stops a close that did not come through Act_sairExecute, such as the window's own close
    // button, while a row is pending. There is no offer to drop the row here; the clerk has to
    // save or cancel.
    if (!m_c.PodeFechar) {
        plat::msgBox(plat::MsgKind::Error,
                     QString::fromUtf8("Sistema em modo de inclusão\\alteração. Grave ou cancele as alterações para "
                                       "sair da tela!"),
                     plat::BtnOk);
        e->ignore();
        return;
    }
    // Losing the column layout is no reason to hold the window, so the error is shown and the
    // closing goes on.
    try {
        GravaColunasGrid(m_c.SalvaColunasGrid, DbGrid);
    } catch (const std::exception& x) {
        plat::showError(textoErro(x));
    }
    // The hook runs while the tables are still open, so a screen can still read them.
    AoFechar();
    m_c.fechaTabelas();
    QWidget::closeEvent(e);
}

bool TfoCadastro::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(obj);
        // The filter sits on the whole application, so the window test limits it to this form's
        // widgets; message boxes and drop-down lists are windows of their own. Buttons are left
        // out and receive the key themselves.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && w && w->window() == this &&
            !qobject_cast<QAbstractButton*>(w) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            // The key ends here, so the control that had the focus does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}

bool RegistraCadastro(const DescricaoCadastro& d)
{
    // The function keeps a reference to d and uses it each time the screen is created, so the
    // description must live as long as the registration.
    return RegistraForm(d.classe, [&d] { return CriaCadastro<TfoCadastro>(d); });
}
