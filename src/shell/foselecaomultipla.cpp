/*
 * Runs a modal dialog in which the user searches a list of codes and descriptions, moves records
 * into a second grid and gets the chosen codes back as one text. The free functions at the end
 * build the dialog, prepare it before it is shown and read the outcome from the global
 * RetornoSelecao. The list, the search and the selection live in m_s; the dialog only asks it for
 * changes and then redraws the two grids from it. Grid row numbers therefore serve directly as
 * indexes into the vectors of m_s. Showing the dialog resets the flags and runs the first search.
 */
#include "foselecaomultipla.h"

#include "domain/textos.h"
#include "globais.h"
#include "layouts.h"
#include "platform/datagrid.h"
#include "data/controls/dbmodel.h"
#include "platform/formstorage.h"
#include "platform/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

TFoSelecaoMultipla* FoSelecaoMultipla = nullptr;

namespace {

const QString MsgSemFiltro =
    QStringLiteral("Selecione um ou mais registros, ou faça alguma pesquisa para selecionar os registros!");
// These two texts are at once the search choices, the grid's field names and its titles, and the
// search receives them as they stand, so changing one changes the field that is looked up.
const QString CampoCodigo = QStringLiteral("Codigo");
const QString CampoDescricao = QStringLiteral("Descricao");

// Rows are marked only with Ctrl or Shift, as in a multi-select data grid: a plain click or
// arrow key moves the current row and drops the marks, so that "add all" after a plain
// click still walks the whole filtered list.
class GradeMarcavel : public plat::DataGrid {
public:
    using plat::DataGrid::DataGrid;
protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        // Both event types derive from QInputEvent, which makes the cast below valid. Other
        // events, and calls without an event, keep the base behaviour.
        if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
            const auto mods = static_cast<const QInputEvent*>(event)->modifiers();
            // Clear without Select empties the marks and marks nothing new; the view still moves
            // its current row by itself.
            if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) return QItemSelectionModel::Clear;
        }
        return plat::DataGrid::selectionCommand(index, event);
    }
};

// Shows the current row of a grid whose current row is not selected.
class DelegadoLinhaAtual : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        const auto* v = qobject_cast<const QAbstractItemView*>(o->widget);
        // Only the row is compared, so every cell of the current row is coloured and not just the
        // one with the focus. A marked row keeps the normal selection colour.
        if (v && v->currentIndex().row() == index.row() && !(o->state & QStyle::State_Selected))
            o->backgroundBrush = QColor(0xc8, 0xdc, 0xf0);
    }
};

QToolButton* botao(QWidget* parent, const char* nome, QStyle::StandardPixmap icone, const QString& dica)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setIcon(parent->style()->standardIcon(icone));
    b->setToolTip(dica);
    // The button shows only an icon, so the hint is also the name that assistive tools read.
    b->setAccessibleName(dica);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 30);
    return b;
}

QWidget* rotulado(QWidget* parent, const QString& rotulo, QWidget* w)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* lbl = new QLabel(rotulo, box);
    lbl->setBuddy(w);
    l->addWidget(lbl);
    // Adding the widget to this layout makes box its parent, so it moves and is destroyed with
    // box, whatever parent it was created with.
    l->addWidget(w);
    return box;
}

} // namespace

// The list's model: field names for the grid columns (the query's fields carry the tables'
// display labels) and the sorted column's title painted yellow.
class ModeloListaSelecao : public plat::DataSetModel {
public:
    using plat::DataSetModel::DataSetModel;
    void setColunaOrdem(int c)
    {
        m_colunaOrdem = c;
        // The whole header is announced as changed because two titles need repainting, the one
        // losing the yellow and the one gaining it. Without columns the last index would be -1,
        // hence the test.
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && section >= 0 && section < int(fields().size())) {
            // The field's own name replaces the display label here; sections outside the field
            // list fall through to the base model.
            if (role == plat::FieldNameRole) return fields()[size_t(section)].name;
            if (role == Qt::BackgroundRole)
                return section == m_colunaOrdem ? QBrush(Qt::yellow) : QApplication::palette().button();
        }
        return plat::DataSetModel::headerData(section, o, role);
    }
private:
    // A source column number; -1 matches no section, so no title is yellow until one is clicked.
    int m_colunaOrdem = -1;
};

TFoSelecaoMultipla::TFoSelecaoMultipla(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FoSelecaoMultipla"));
    setWindowTitle(QStringLiteral("Filtro de Seleção Multipla :"));
    // With CustomizeWindowHint only the listed parts of the frame are requested, and the close
    // button is not among them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);

    auto* PanelFiltro = new QWidget(this);
    PanelFiltro->setObjectName(QStringLiteral("PanelFiltro"));
    CbxCampoPesquisa = new QComboBox(PanelFiltro);
    CbxCampoPesquisa->setObjectName(QStringLiteral("CbxCampoPesquisa"));
    CbxCampoPesquisa->addItems({CampoCodigo, CampoDescricao});
    CbxFtLogico = new QComboBox(PanelFiltro);
    CbxFtLogico->setObjectName(QStringLiteral("CbxFtLogico"));
    CbxFtLogico->addItems({QStringLiteral("Iniciando"), QStringLiteral("Contendo")});
    CbxFtLogico->setCurrentIndex(1);
    EditLocaliza = new QLineEdit(PanelFiltro);
    EditLocaliza->setObjectName(QStringLiteral("EditLocaliza"));
    BtnLocaliza = new QToolButton(PanelFiltro);
    BtnLocaliza->setObjectName(QStringLiteral("BtnLocaliza"));
    BtnLocaliza->setText(QStringLiteral("  Localizar"));
    BtnLocaliza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnLocaliza->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* lf = new QHBoxLayout(PanelFiltro);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(rotulado(PanelFiltro, QStringLiteral("Pesquisar Em"), CbxCampoPesquisa));
    lf->addWidget(rotulado(PanelFiltro, QStringLiteral("Lógico"), CbxFtLogico));
    lf->addWidget(rotulado(PanelFiltro, QStringLiteral("Valor"), EditLocaliza), 1);
    lf->addWidget(BtnLocaliza, 0, Qt::AlignBottom);

    DbgLista = new GradeMarcavel(this);
    DbgLista->setObjectName(QStringLiteral("DbgLista"));
    m_modeloLista = new ModeloListaSelecao(this);
    DbgLista->setSourceModel(m_modeloLista);
    DbgLista->setColumns({{CampoCodigo, CampoCodigo, 90, true}, {CampoDescricao, CampoDescricao, 280, true}});
    DbgLista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DbgLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate, so the grid is given as its parent to have
    // it destroyed with the grid.
    DbgLista->setItemDelegate(new DelegadoLinhaAtual(DbgLista));
    DbgLista->horizontalHeader()->setSectionsClickable(true);
    DbgLista->horizontalHeader()->setHighlightSections(false);
    DbgLista->horizontalHeader()->setStretchLastSection(true);
    DbgLista->verticalHeader()->hide();
    // Tab leaves the grid instead of walking its cells, which the tab order set further down
    // relies on.
    DbgLista->setTabKeyNavigation(false);

    PCentral = new QWidget(this);
    PCentral->setObjectName(QStringLiteral("PCentral"));
    Btn_sel = botao(PCentral, "Btn_sel", QStyle::SP_DialogApplyButton, QStringLiteral("F3 - Confirma Seleção"));
    Btn_cancela = botao(PCentral, "Btn_cancela", QStyle::SP_DialogCancelButton, QStringLiteral("Cancela Seleção"));
    BtnSel = botao(PCentral, "BtnSel", QStyle::SP_ArrowRight, QStringLiteral("Adiciona Item P/ Filtro"));
    Btn_SelectFiltro = botao(PCentral, "Btn_SelectFiltro", QStyle::SP_MediaSeekForward,
                             QStringLiteral("Inserir Todos os Itens do Filtro"));
    BtnDel = botao(PCentral, "BtnDel", QStyle::SP_ArrowLeft, QStringLiteral("Remove Item do Filtro"));
    SpeedButton2 = botao(PCentral, "SpeedButton2", QStyle::SP_DialogResetButton,
                         QStringLiteral("Limpa Itens Selecionados"));
    auto* lc = new QVBoxLayout(PCentral);
    lc->setContentsMargins(2, 0, 2, 0);
    for (QToolButton* b : {Btn_sel, Btn_cancela}) lc->addWidget(b);
    lc->addSpacing(16);
    for (QToolButton* b : {BtnSel, Btn_SelectFiltro, BtnDel, SpeedButton2}) lc->addWidget(b);
    lc->addStretch(1);

    GrSelecionados = new QGroupBox(QStringLiteral("Seleção"), this);
    GrSelecionados->setObjectName(QStringLiteral("GrSelecionados"));
    DBGrid2 = new QTableView(GrSelecionados);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    m_modeloSel = new QStandardItemModel(0, 2, this);
    m_modeloSel->setHorizontalHeaderLabels({CampoCodigo, CampoDescricao});
    DBGrid2->setModel(m_modeloSel);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->setTabKeyNavigation(false);
    DBGrid2->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setColumnWidth(0, 70);
    auto* lg = new QVBoxLayout(GrSelecionados);
    lg->setContentsMargins(4, 4, 4, 4);
    lg->addWidget(DBGrid2);

    auto* rodape = new QLabel(QStringLiteral("Pressione F3 para fechar tela de seleção com o resultado atual ou ESC "
                                             "para sair sem alterar a seleção atual"),
                              this);
    rodape->setObjectName(QStringLiteral("LblRodape"));

    auto* meio = new QHBoxLayout;
    meio->addWidget(DbgLista, 3);
    meio->addWidget(PCentral);
    meio->addWidget(GrSelecionados, 2);
    auto* lt = new QVBoxLayout(this);
    lt->addWidget(PanelFiltro);
    lt->addLayout(meio, 1);
    lt->addWidget(rodape);
    resize(760, 440);

    ActSeleciona = new QAction(this);
    ActSeleciona->setObjectName(QStringLiteral("ActSeleciona"));
    ActSeleciona->setShortcut(Qt::Key_F3);
    ActSeleciona->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only once the action belongs to a widget of that window; added to
    // the form, F3 confirms from whichever child has the focus.
    addAction(ActSeleciona);

    setTabOrder(CbxCampoPesquisa, CbxFtLogico);
    setTabOrder(CbxFtLogico, EditLocaliza);
    setTabOrder(EditLocaliza, BtnLocaliza);
    setTabOrder(BtnLocaliza, DbgLista);
    setTabOrder(DbgLista, Btn_sel);
    setTabOrder(Btn_sel, Btn_cancela);
    setTabOrder(Btn_cancela, BtnSel);
    setTabOrder(BtnSel, Btn_SelectFiltro);
    setTabOrder(Btn_SelectFiltro, BtnDel);
    setTabOrder(BtnDel, SpeedButton2);
    setTabOrder(SpeedButton2, DBGrid2);
    // Tool buttons take the focus by Tab only unless told otherwise; with StrongFocus a click
    // gives it too, and eventFilter can then treat Enter as a press of that button.
    for (QToolButton* b : {BtnLocaliza, Btn_sel, Btn_cancela, BtnSel, Btn_SelectFiltro, BtnDel, SpeedButton2})
        b->setFocusPolicy(Qt::StrongFocus);

    connect(BtnLocaliza, &QToolButton::clicked, this, &TFoSelecaoMultipla::BtnLocalizaClick);
    connect(BtnSel, &QToolButton::clicked, this, &TFoSelecaoMultipla::BtnSelClick);
    connect(Btn_SelectFiltro, &QToolButton::clicked, this, &TFoSelecaoMultipla::Btn_SelectFiltroClick);
    connect(BtnDel, &QToolButton::clicked, this, &TFoSelecaoMultipla::BtnDelClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFoSelecaoMultipla::SpeedButton2Click);
    connect(Btn_sel, &QToolButton::clicked, this, &TFoSelecaoMultipla::ActSelecionaExecute);
    connect(Btn_cancela, &QToolButton::clicked, this, &TFoSelecaoMultipla::Btn_cancelaClick);
    connect(ActSeleciona, &QAction::triggered, this, &TFoSelecaoMultipla::ActSelecionaExecute);
    connect(DbgLista, &QAbstractItemView::clicked, this, [this] { listaClicada(); });
    connect(DbgLista, &QAbstractItemView::doubleClicked, this, [this] { listaDuploClique(); });
    connect(DbgLista->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { tituloClicado(c); });
    // The delegate colours a full row, so the whole viewport is repainted when the current row
    // changes; otherwise cells of the row just left could keep the colour.
    connect(DbgLista->selectionModel(), &QItemSelectionModel::currentRowChanged, DbgLista->viewport(),
            qOverload<>(&QWidget::update));
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TFoSelecaoMultipla::BtnDelClick);
    // The typed value is shown in upper case.
    connect(EditLocaliza, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString up = t.toUpper();
        if (up == t) return;
        const int pos = EditLocaliza->cursorPosition();
        // setText leaves the cursor at the end, so it is put back: typing "b" between A and C
        // gives "AbC" with the cursor at 2, then "ABC" with the cursor at 2 again. The minimum
        // covers a text whose length changes in upper case. textEdited is not emitted by setText,
        // so this does not call itself.
        EditLocaliza->setText(up);
        EditLocaliza->setCursorPosition(std::min(pos, int(up.size())));
    });

    // The form sees the keys first.
    installEventFilter(this);
    // Only children that exist at this moment get the filter, so this has to stay after the
    // creation of the widgets.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Centring comes before the restore call below, so that a position set there is the one that
    // stays.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
}

TFoSelecaoMultipla::~TFoSelecaoMultipla()
{
    // The pointer is cleared only if it still refers to this form. SelecionaRegistros normally
    // resets it beforehand; this covers leaving that function through an exception it does not
    // catch.
    if (FoSelecaoMultipla == this) FoSelecaoMultipla = nullptr;
}

// Has to run before the form is shown, because showEvent searches at once with the criteria set
// here: an empty value in the description field. The text already in the target edit is handed
// over as the starting selection, or an empty text when there is no edit.
void TFoSelecaoMultipla::Prepara(const ParametrosSelecao& p)
{
    CbxCampoPesquisa->setCurrentText(CampoDescricao);
    EditLocaliza->clear();
    m_s.prepara(p, p.editDestino ? p.editDestino->text() : QString());
    mostraLista();
    mostraSelecao();
}

void TFoSelecaoMultipla::mostraLista()
{
    if (m_s.consulta().active())
        m_modeloLista->refresh(m_s.consulta());
    else
        m_modeloLista->clear();
    vaiParaLinha(0);
}

// Rebuilds the grid in the order of m_s.selecao(), which keeps row n equal to record n, as
// BtnDelClick needs. Removing all rows also drops the grid's current row.
void TFoSelecaoMultipla::mostraSelecao()
{
    m_modeloSel->removeRows(0, m_modeloSel->rowCount());
    for (const SelecaoMultipla::Registro& r : m_s.selecao())
        m_modeloSel->appendRow({new QStandardItem(r.codigo), new QStandardItem(r.descricao)});
}

void TFoSelecaoMultipla::BtnLocalizaClick()
{
    // The logical choice is compared by its text: "Iniciando" asks for a match at the start,
    // anything else for one anywhere. When pesquisa returns false the list on screen stays as it
    // is.
    if (m_s.pesquisa(CbxCampoPesquisa->currentText(), CbxFtLogico->currentText() == QLatin1String("Iniciando"),
                     EditLocaliza->text()))
        mostraLista();
}

int TFoSelecaoMultipla::linhaAtual() const
{
    const int r = DbgLista->currentIndex().row();
    // Gives -1 both when the grid has no current row and when the row lies outside the list.
    return r >= 0 && r < int(m_s.lista().size()) ? r : -1;
}

void TFoSelecaoMultipla::vaiParaLinha(int linha)
{
    // Out-of-range rows are ignored, so callers need not check: after adding row 4 of a
    // five-record list, the request for row 5 leaves the current row where it was.
    if (linha < 0 || linha >= int(m_s.lista().size())) return;
    // NoUpdate moves the current row without touching the marked rows.
    DbgLista->selectionModel()->setCurrentIndex(DbgLista->model()->index(linha, 0), QItemSelectionModel::NoUpdate);
    DbgLista->scrollTo(DbgLista->currentIndex());
}

void TFoSelecaoMultipla::adiciona(int linha)
{
    // With any other outcome both the selection grid and the current row stay unchanged.
    if (m_s.adiciona(linha) != SelecaoMultipla::Adicao::Adicionado) return;
    mostraSelecao();
    // On to the next record, so that repeated clicks add consecutive records.
    vaiParaLinha(linha + 1);
}

void TFoSelecaoMultipla::BtnSelClick() { adiciona(linhaAtual()); }

void TFoSelecaoMultipla::Btn_SelectFiltroClick()
{
    std::vector<int> marcadas;
    // Marked rows take precedence over the search value: with 40 records listed and 3 marked, 3
    // are passed on. Without marks the whole list is added, but only if the value field has text;
    // an empty one brings the message instead of adding an unfiltered list.
    for (const QModelIndex& i : DbgLista->selectionModel()->selectedRows()) marcadas.push_back(i.row());
    if (!marcadas.empty())
        m_s.adicionaLinhas(marcadas);
    else if (!EditLocaliza->text().isEmpty())
        m_s.adicionaLista();
    else
        plat::msgBox(plat::MsgKind::Error, MsgSemFiltro, plat::BtnOk);
    mostraSelecao();
}

void TFoSelecaoMultipla::BtnDelClick()
{
    // The row is -1 when the selection grid has no current row.
    m_s.remove(DBGrid2->currentIndex().row());
    mostraSelecao();
}

void TFoSelecaoMultipla::SpeedButton2Click()
{
    // Remembers that the emptiness is deliberate, so that confirming returns an empty result and
    // does not pick up the current list row.
    m_usuarioLimpou = true;
    m_s.limpa();
    mostraSelecao();
    vaiParaLinha(0);
}

void TFoSelecaoMultipla::ActSelecionaExecute()
{
    // Lets the user click one row and confirm without adding it first. This happens only with an
    // empty selection, after a real click in the list and if the selection was not cleared by
    // hand; merely opening the picker and pressing F3 therefore adds nothing.
    if (m_s.selecao().empty() && !m_usuarioLimpou && m_linhaClicada) adiciona(linhaAtual());
    // The result is stored before accept() ends the modal loop, since the callers read it as soon
    // as exec() returns.
    G().RetornoSelecao = m_s.resultado();
    if (QLineEdit* edit = m_s.parametros().editDestino) edit->setText(G().RetornoSelecao);
    accept();
}

void TFoSelecaoMultipla::Btn_cancelaClick() { reject(); }

// Btn_cancela, Esc and a close request to the dialog all end here, so the result is emptied in one
// place.
void TFoSelecaoMultipla::reject()
{
    // A cancelled picker returns nothing; the target edit keeps its text.
    G().RetornoSelecao.clear();
    QDialog::reject();
}

void TFoSelecaoMultipla::listaClicada() { m_linhaClicada = true; }

void TFoSelecaoMultipla::listaDuploClique()
{
    m_linhaClicada = true;
    // Leaves before adding when m_s reports a full selection, which also skips the automatic
    // confirmation below.
    if (m_s.avisaCheia()) return;
    adiciona(linhaAtual());
    // With a limit of one record a double click both chooses and confirms.
    if (m_s.parametros().maximo == 1) ActSelecionaExecute();
}

void TFoSelecaoMultipla::tituloClicado(int coluna)
{
    // The header gives the logical column; columns() would list them in on-screen order.
    if (coluna < 0 || coluna >= DbgLista->columnCount()) return;
    // The model paints titles by its own column numbers, so the clicked grid column is translated
    // first. The new order is set before the search is repeated with the criteria now in the
    // panel.
    m_modeloLista->setColunaOrdem(DbgLista->sourceColumn(coluna));
    m_s.ordena(DbgLista->fieldName(coluna));
    BtnLocalizaClick();
}

void TFoSelecaoMultipla::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // they must not reset the flags or repeat the search while the user is working.
    if (event->spontaneous()) return;
    m_usuarioLimpou = false;
    m_linhaClicada = false;
    BtnLocalizaClick();
}

bool TFoSelecaoMultipla::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the free area of the middle panel hides or shows the selection group.
    if (event->type() == QEvent::MouseButtonDblClick && watched == PCentral) {
        GrSelecionados->setVisible(!GrSelecionados->isVisible());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);
    // Once something is selected, Enter confirms from any watched widget, so this test precedes
    // the others. With an empty selection Enter searches from the value field, goes from the field
    // choice to the value, presses a focused button, or else moves on to the next widget.
    if (!m_s.selecao().empty())
        ActSelecionaExecute();
    else if (watched == EditLocaliza)
        BtnLocalizaClick();
    else if (watched == CbxCampoPesquisa)
        EditLocaliza->setFocus(Qt::TabFocusReason);
    else if (auto* b = qobject_cast<QAbstractButton*>(watched))
        b->click();
    else
        focusNextChild();
    // The key ends here, so neither the widget nor the dialog's own Enter handling acts on it as
    // well.
    return true;
}

bool SelecionaRegistros(const ParametrosSelecao& p)
{
    // Emptied up front, so that a failure in Prepara does not leave the result of an earlier
    // picker behind.
    G().RetornoSelecao.clear();
    auto form = std::make_unique<TFoSelecaoMultipla>();
    FoSelecaoMultipla = form.get();
    bool confirmado = false;
    try {
        form->Prepara(p);
        confirmado = form->exec() == QDialog::Accepted;
    } catch (const plat::DbError& e) {
        // A database error is shown to the user and then counts as a cancel: confirmado is still
        // false.
        plat::showError(e.text());
    }
    // Reset while the form still exists; it is destroyed on return, after the global has stopped
    // pointing to it.
    FoSelecaoMultipla = nullptr;
    return confirmado;
}

bool SelecionaRegistros(const QString& baseDados, const QString& sql, const QString& condicao,
                        const QString& ordem, const QString& campoCodigo, const QString& campoDescricao,
                        const QString& campoChave, const QString& aspas, QLineEdit* editDestino, int maximo)
{
    // The values are matched to the structure's members by position, so their order here must
    // follow its declaration.
    return SelecionaRegistros(ParametrosSelecao{baseDados, sql, condicao, ordem, campoCodigo, campoDescricao,
                                                campoChave, aspas, editDestino, maximo});
}

bool SelecionaConsulta(const ConsultaSelecao& c, QLineEdit* editDestino, int maximo)
{
    // The condition and order are left empty, the key field is fixed as "Codigo" whatever
    // c.campoCodigo holds, and codes are wrapped in single quotes.
    return SelecionaRegistros(QStringLiteral("Folha"), c.sql, QString(), QString(), c.campoCodigo, c.campoDescricao,
                              CampoCodigo, QStringLiteral("'"), editDestino, maximo);
}

QString SelecionaCodigo(const ConsultaSelecao& c, QLineEdit* editDestino)
{
    if (!SelecionaConsulta(c, editDestino, 1)) return QString();
    // The confirmed text still carries its quotes, and the picker has already written it to the
    // edit: '123' becomes 123 here and replaces it. Confirming an empty selection also returns an
    // empty text, as a cancel does, but it clears the edit.
    const QString codigo = SoNumeros(G().RetornoSelecao);
    if (editDestino) editDestino->setText(codigo);
    return codigo;
}
