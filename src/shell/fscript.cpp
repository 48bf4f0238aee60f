/*
 * Runs one SQL statement at a time against the "Folha" database and shows the rows of a query in a
 * grid. A run passes through checks first: the folder behind the alias, then the description of
 * the statement, and only then is it executed or opened. The query, the model and m_linhaCursor
 * describe the same result, so they are filled by mostraResultado and emptied by fechaResultado
 * together. Buttons and grid clicks both move through vaiPara, which keeps the query's cursor and
 * the selected row equal. The table and field lists read through a connection of their own,
 * Session1.
 */
#include "shell/fscript.h"

#include "data/controls/dbmodel.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "shell/comandos.h"
#include "shell/globais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

QPointer<TFSCRIPT> FSCRIPT;

namespace {
const char* const kTextoInicial = "DIGITE AQUI O SCRIPT A SER EXECUTADO...";

// Columns titled by the names the statement gives them, which is what the user typed.
class ModeloResultado : public plat::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // A section outside the current fields, as when the model is empty, falls through to the
        // base class instead of indexing past the end.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(fields().size()))
            return fields()[size_t(section)].name;
        return DataSetModel::headerData(section, o, role);
    }
};

// The installation folder (company list, login folder, enterprise database) and the login
// folder are never a company's: the console's rights there would reach users and passwords.
bool pastaDoSistema(const QString& pasta)
{
    // Both sides are cleaned and end in one slash, so the prefix test compares whole folder names:
    // "/opt/app2/" does not start with "/opt/app/".
    const auto host = [](const QString& p) { return QDir::cleanPath(plat::hostPath(p)) + u'/'; };
    const QString h = host(pasta);
    // These two folders must match exactly, while the installation folder below also covers its
    // subfolders. An empty path is skipped, so a folder that is not set matches nothing.
    for (const QString& p : {G().BaseLogin, plat::Aliases::path(QStringLiteral("Tovian"))})
        if (!p.isEmpty() && h == host(p)) return true;
    return h.startsWith(host(plat::installDir()));
}

QToolButton* botaoNavegador(QWidget* pai, const char* nome, QStyle::StandardPixmap icone, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setIcon(pai->style()->standardIcon(icone));
    // The tips carry accents and are decoded as UTF-8; read as Latin-1, the "ó" of "Próximo" would
    // show as two characters.
    b->setToolTip(QString::fromUtf8(dica));
    b->setAutoRaise(true);
    return b;
}
}

TFSCRIPT::TFSCRIPT(QWidget* parent) : QDialog(parent), m_modelo(new ModeloResultado(this))
{
    setObjectName(QStringLiteral("FSCRIPT"));
    // Closing the dialog destroys it, and the QPointer FSCRIPT then turns null by itself. No one
    // may keep a plain pointer to it past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("CONSOLE DE COMANDOS SQL :"));
    resize(760, 560);

    // Text typed here may be anything: it reaches the company's payroll tables and nothing else.
    QSCRIPT.setDatabaseName(QStringLiteral("Folha"));
    QSCRIPT.setRestricted(true);
    // The limit is in milliseconds: 30 s gives 30000. BitBtn1Click lowers it for a writing
    // statement and puts this value back.
    QSCRIPT.setTimeLimit(kLimiteSegundos * 1000);
    QSCRIPT.setRowLimit(kLimiteLinhas);

    GroupBox1 = new QGroupBox(QStringLiteral("SCRIPT :"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    MSCRIPT = new QPlainTextEdit(GroupBox1);
    MSCRIPT->setObjectName(QStringLiteral("MSCRIPT"));
    MSCRIPT->setPlainText(QString::fromLatin1(kTextoInicial));

    Panel1 = new QWidget(GroupBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* lPainel = new QVBoxLayout(Panel1);
    lPainel->setContentsMargins(0, 0, 0, 0);
    // Builds one label and list pair in Panel1. The pointers come in by reference because the
    // lambda assigns the dialog's own members.
    auto lista = [&](QLabel*& rotulo, const char* nomeRotulo, const char* texto, QComboBox*& combo, const char* nome) {
        rotulo = new QLabel(QString::fromLatin1(texto), Panel1);
        rotulo->setObjectName(QString::fromLatin1(nomeRotulo));
        combo = new QComboBox(Panel1);
        combo->setObjectName(QString::fromLatin1(nome));
        combo->setMinimumContentsLength(18);
        rotulo->setBuddy(combo);
        lPainel->addWidget(rotulo);
        lPainel->addWidget(combo);
    };
    lista(Label1, "Label1", "Tabela", Cbx_tabela, "Cbx_tabela");
    lista(Label2, "Label2", "Campo", cbx_campo, "cbx_campo");
    Button1 = new QPushButton(QStringLiteral(">>"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    lPainel->addWidget(Button1);
    lPainel->addStretch();
    auto* lGrupo = new QHBoxLayout(GroupBox1);
    lGrupo->addWidget(MSCRIPT, 1);
    lGrupo->addWidget(Panel1);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    nbFirst = botaoNavegador(DBNavigator1, "nbFirst", QStyle::SP_MediaSkipBackward, "Primeiro");
    nbPrior = botaoNavegador(DBNavigator1, "nbPrior", QStyle::SP_ArrowLeft, "Anterior");
    nbNext = botaoNavegador(DBNavigator1, "nbNext", QStyle::SP_ArrowRight, "Próximo");
    nbLast = botaoNavegador(DBNavigator1, "nbLast", QStyle::SP_MediaSkipForward, "Último");
    auto* lNav = new QHBoxLayout(DBNavigator1);
    lNav->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {nbFirst, nbPrior, nbNext, nbLast}) lNav->addWidget(b);
    lNav->addStretch();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_modelo);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    BitBtn1 = new QPushButton(QStringLiteral("   EXECUTAR"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    CHK_UPDATE = new QCheckBox(QStringLiteral("UPDATE"), Panel2);
    CHK_UPDATE->setObjectName(QStringLiteral("CHK_UPDATE"));
    auto* lBaixo = new QHBoxLayout(Panel2);
    lBaixo->setContentsMargins(0, 0, 0, 0);
    lBaixo->addWidget(BitBtn1);
    lBaixo->addWidget(CHK_UPDATE);
    lBaixo->addStretch();

    auto* l = new QVBoxLayout(this);
    l->addWidget(GroupBox1, 2);
    l->addWidget(DBNavigator1);
    l->addWidget(DBGrid1, 3);
    l->addWidget(Panel2);

    // Enter belongs to the memo; no button runs the statement on its own.
    for (QPushButton* b : {Button1, BitBtn1}) b->setAutoDefault(false);

    // The activated signal comes from the user's choice alone, so filling or clearing the list in
    // FormShow does not read any table's fields.
    connect(Cbx_tabela, &QComboBox::activated, this, [this] { Cbx_tabelaChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(nbFirst, &QToolButton::clicked, this, [this] { vaiPara(0); });
    connect(nbPrior, &QToolButton::clicked, this, [this] { vaiPara(linhaAtual() - 1); });
    connect(nbNext, &QToolButton::clicked, this, [this] { vaiPara(linhaAtual() + 1); });
    connect(nbLast, &QToolButton::clicked, this, [this] { vaiPara(m_modelo->rowCount() - 1); });
    // Must come after setModel, which gives the view a new selection model. A click in the grid
    // moves the query's cursor here; when vaiPara itself moved the row, m_linhaCursor already
    // equals it and the call does not repeat.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { if (atual.isValid() && atual.row() != m_linhaCursor) vaiPara(atual.row()); });
    atualizaNavegador();
}

TFSCRIPT::~TFSCRIPT() = default;

void TFSCRIPT::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog hidden and shown again keeps its position and its lists.
    if (m_mostrado) return;
    m_mostrado = true;
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    FormShow();
}

// Fills the table list through a fresh connection. A database error is shown and leaves the
// console open with the list as far as it got.
void TFSCRIPT::FormShow()
{
    Cbx_tabela->clear();
    try {
        Session1.emplace(QSCRIPT.databaseName());
        Cbx_tabela->addItems(Session1->tableNames());
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    }
    // Adding items to an empty list selects the first one; -1 undoes this, so a table counts as
    // chosen only after the user picks it.
    Cbx_tabela->setCurrentIndex(-1);
}

void TFSCRIPT::Cbx_tabelaChange()
{
    cbx_campo->clear();
    const QString tabela = Cbx_tabela->currentText();
    if (tabela.isEmpty()) return;
    try {
        if (!Session1) Session1.emplace(QSCRIPT.databaseName());
        for (const plat::FieldDef& f : Session1->tableDef(tabela).fields) cbx_campo->addItem(f.name);
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    }
    cbx_campo->setCurrentIndex(-1);
}

void TFSCRIPT::Button1Click()
{
    // The name goes into a new paragraph at the end of the memo, not at the text cursor. With no
    // field chosen the paragraph holds just two spaces.
    MSCRIPT->appendPlainText(QLatin1Char(' ') + cbx_campo->currentText() + QLatin1Char(' '));
}

void TFSCRIPT::BitBtn1Click()
{
    // The old result goes first, so a refusal or an error further down leaves an empty grid and
    // not rows of an earlier statement.
    fechaResultado();
    QSCRIPT.setSql(MSCRIPT->toPlainText());
    // The alias is resolved again at each run, so the check sees the folder it points to now.
    const QString pasta = plat::Aliases::resolve(QSCRIPT.databaseName());
    if (pastaDoSistema(pasta)) {
        plat::showError(QStringLiteral("O console SQL só trabalha nas pastas de dados das empresas; %1 é uma pasta do sistema.").arg(pasta));
        return;
    }
    try {
        // Only the first statement of a text would run; the rest would be dropped unseen.
        const plat::StatementInfo info = QSCRIPT.describe();
        if (info.moreStatements) {
            plat::showWarning(QStringLiteral("O script tem mais de um comando SQL. Execute um comando de cada vez."));
            return;
        }
        // With the box ticked even a query goes through execSQL, and its rows are not shown.
        if (CHK_UPDATE->isChecked()) {
            // A writing statement holds the folder's write lock while it runs: it stops before
            // the layer's busy wait would fail the other sessions' posts ("database is locked").
            const int leitura = QSCRIPT.timeLimit();
            // A statement that returns rows keeps the 30 s limit; another gets the smaller value,
            // such as min(30000, 5000) = 5000 ms.
            if (!info.returnsRows) QSCRIPT.setTimeLimit(std::min(leitura, LimiteEscritaMs()));
            // The destructor puts the reading limit back even when execSQL throws; otherwise the
            // next query would run under the short one.
            struct Restaura {
                plat::Query& q;
                int ms;
                ~Restaura() { q.setTimeLimit(ms); }
            } restaura{QSCRIPT, leitura};
            QSCRIPT.execSQL();
        } else {
            // Refused before it runs: nothing may change while the box says it is a query.
            if (!info.returnsRows) {
                plat::showWarning(QStringLiteral("Este comando não devolve linhas. Para executá-lo, marque \"UPDATE\"."));
                return;
            }
            QSCRIPT.open();
            mostraResultado();
            // The rows kept are already in the grid, so this only warns, and the run still ends as
            // executed. The locale writes the limit as "100.000", and arg fills both %1 marks.
            if (QSCRIPT.truncated())
                plat::showWarning(QStringLiteral("A consulta devolve mais de %1 linhas: só as primeiras %1 são mostradas.")
                                      .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kLimiteLinhas)));
        }
    } catch (const plat::DbError& e) {
        fechaResultado();
        plat::showError(e.text());
        return;
    } catch (const std::bad_alloc&) {
        fechaResultado();
        plat::showError(QStringLiteral("Memória insuficiente para mostrar o resultado da consulta."));
        return;
    }
    plat::showMessage(QStringLiteral("Script executado"));
}

int TFSCRIPT::LimiteEscritaMs()
{
    // A busy wait of 10000 ms gives 5000, one of 4000 gives 2000. The lower bound keeps the limit
    // at 1 ms or more when the halved wait is 0.
    return std::clamp(plat::busyTimeout() / 2, 1, kLimiteSegundosEscrita * 1000);
}

int TFSCRIPT::linhaAtual() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Needs an open QSCRIPT. The model is loaded before vaiPara, which takes the row count from it.
void TFSCRIPT::mostraResultado()
{
    m_modelo->refresh(QSCRIPT);
    DBGrid1->resizeColumnsToContents();
    vaiPara(0);
}

void TFSCRIPT::fechaResultado()
{
    QSCRIPT.close();
    // -1 marks the cursor position as unknown, so the next vaiPara starts with first() before it
    // counts steps.
    m_linhaCursor = -1;
    m_modelo->clear();
    atualizaNavegador();
}

// Moves the query's cursor and the grid's current row together.
void TFSCRIPT::vaiPara(int linha)
{
    const int n = m_modelo->rowCount();
    if (QSCRIPT.active() && n > 0) {
        // Lets the buttons ask for a row beyond either end: "previous" on row 0 asks for -1 and
        // gets 0.
        linha = std::clamp(linha, 0, n - 1);
        // The ends are reached by a jump and other rows by single steps: from row 3 to row 5,
        // next() runs twice. The cursor moves before the grid, because the grid's signal compares
        // its row with m_linhaCursor.
        if (m_linhaCursor < 0 || linha == 0) { QSCRIPT.first(); m_linhaCursor = 0; }
        if (linha == n - 1) { QSCRIPT.last(); m_linhaCursor = linha; }
        for (; m_linhaCursor < linha; ++m_linhaCursor) QSCRIPT.next();
        for (; m_linhaCursor > linha; --m_linhaCursor) QSCRIPT.prior();
        if (linhaAtual() != linha) DBGrid1->setCurrentIndex(m_modelo->index(linha, 0));
    }
    atualizaNavegador();
}

// With a single row all four buttons are off; on row 1 of 3 all are on. Without an open result n
// is 0, which turns them off whatever the grid says.
void TFSCRIPT::atualizaNavegador()
{
    const int n = QSCRIPT.active() ? m_modelo->rowCount() : 0;
    const int atual = linhaAtual();
    nbFirst->setEnabled(n > 0 && atual > 0);
    nbPrior->setEnabled(n > 0 && atual > 0);
    nbNext->setEnabled(n > 0 && atual < n - 1);
    nbLast->setEnabled(n > 0 && atual < n - 1);
}

// The registered function creates a new console without a parent at each call; the dialog deletes
// itself on closing, and FSCRIPT follows the latest one.
void RegistraConsoleSql()
{
    RegistraForm(QStringLiteral("TFSCRIPT"), [] {
        auto* f = new TFSCRIPT;
        FSCRIPT = f;
        return static_cast<QWidget*>(f);
    });
}
