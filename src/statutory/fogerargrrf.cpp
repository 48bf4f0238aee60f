/*
 * Builds the GRRF dialog in code, fills its company grid and passes what the user entered to the
 * generator. The constructor creates and lays out the widgets, connects the two buttons and ends
 * with FormCreate, which loads the companies and calls the position restore. Row i of the grid
 * stands for m_empresas[i], and formulario relies on that pairing when it merges the ticks into a
 * copy of the list. A click on "Gerar" takes a fresh snapshot and gives it to a new generator, so
 * edits made after one run count in the next.
 */
#include "fogerargrrf.h"

#include "data/controls/dbcontrols.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/campocodigo.h"
#include "shell/layouts.h"
#include "statutory/geracao.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column positions in JvDBGrid1. They must follow the order of the header labels set in the
// constructor, because cells are written and ticks are read back by these numbers.
enum Coluna { ColOk, ColCodigo, ColNome };
} // namespace

TfoGerarGRRF::TfoGerarGRRF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foGerarGRRF"));
    // The dialog deletes itself on close, so it has to live on the heap and its pointer must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint drops the default title bar hints, so the ones wanted are listed one by
    // one; minimise and maximise are left out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tovian - Gerar GRRF:"));

    // The limit is applied after the initial text, and QLineEdit cuts a text longer than its
    // limit, so a default must fit: the PIS defaults have exactly 11 characters and the
    // responsible code exactly 3.
    auto edit = [this](const char* nome, const QString& texto, int maximo) {
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(maximo);
        return e;
    };
    auto data = [this](const char* nome) {
        auto* e = new plat::DbDateEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setFixedWidth(110);
        return e;
    };
    auto marca = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    evDtaPagFgts = data("evDtaPagFgts");
    evDtaAvPrev = data("evDtaAvPrev");
    // The two defaults span the whole range of 11-digit numbers, so an untouched form leaves no
    // PIS out by its bounds.
    evInicio = edit("evInicio", QStringLiteral("00000000000"), 11);
    evFinal = edit("evFinal", QStringLiteral("99999999999"), 11);
    evCod_Res = edit("evCod_Res", QStringLiteral("999"), 3);
    CompletaCodigoAoSair(evCod_Res, schema::TipoCodigo::Responsavel);
    evCodSaque = edit("evCodSaque", QString(), 3);
    for (QLineEdit* e : {evInicio, evFinal}) e->setFixedWidth(110);
    for (QLineEdit* e : {evCod_Res, evCodSaque}) e->setFixedWidth(50);
    chkMesAnterior = marca("chkMesAnterior", QStringLiteral("Mês Anterior"));
    chkwVariasEmp = marca("chkwVariasEmp", QStringLiteral("Proc.Varias Empresas"));

    JvDBGrid1 = new QTableWidget(0, 3, this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Ok"), QStringLiteral("Codigo"), QStringLiteral("Nome")});
    JvDBGrid1->verticalHeader()->hide();
    JvDBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvDBGrid1->horizontalHeader()->setSectionResizeMode(ColOk, QHeaderView::ResizeToContents);
    JvDBGrid1->horizontalHeader()->setSectionResizeMode(ColCodigo, QHeaderView::ResizeToContents);
    JvDBGrid1->horizontalHeader()->setStretchLastSection(true);

    BotaoCalcularFolha = new QPushButton(QStringLiteral("Gerar"), this);
    BotaoCalcularFolha->setObjectName(QStringLiteral("BotaoCalcularFolha"));
    Button2 = new QPushButton(QStringLiteral("Fechar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* processamento = new QGroupBox(QStringLiteral("Processamento"), this);
    auto* campos = new QFormLayout(processamento);
    // The fields were created as children of the dialog; adding them to this layout moves them
    // under the group box.
    campos->addRow(QStringLiteral("Data recolheimento GRRF"), evDtaPagFgts);
    campos->addRow(QStringLiteral("Data aviso previo"), evDtaAvPrev);
    campos->addRow(QStringLiteral("PIS Inicial"), evInicio);
    campos->addRow(QStringLiteral("Pis Final"), evFinal);
    campos->addRow(QStringLiteral("Codigo Responsavel"), evCod_Res);
    campos->addRow(QStringLiteral("Código Saque"), evCodSaque);
    campos->addRow(QString(), chkMesAnterior);
    campos->addRow(QString(), chkwVariasEmp);

    auto* empresas = new QGroupBox(QStringLiteral("Empresas"), this);
    auto* grade = new QVBoxLayout(empresas);
    grade->addWidget(JvDBGrid1);

    auto* areas = new QHBoxLayout;
    areas->addWidget(processamento);
    areas->addWidget(empresas, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoCalcularFolha);
    botoes->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(areas);
    layout->addLayout(botoes);
    resize(720, 340);
    // Both rectangles are measured after resize. On an available area of 1920x1080 at the origin
    // the centres are (959,539) and (359,169), which puts the window at (600,370). Without a
    // primary screen the move is skipped.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    connect(BotaoCalcularFolha, &QPushButton::clicked, this, &TfoGerarGRRF::BotaoCalcularFolhaClick);
    connect(Button2, &QPushButton::clicked, this, &TfoGerarGRRF::Button2Click);

    // Both storage objects must exist before FormCreate, which hands them to RestauraPosicaoForm.
    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    FormCreate();
}

TfoGerarGRRF::~TfoGerarGRRF() = default;

void TfoGerarGRRF::FormCreate()
{
    // The list is kept as a member because the cells hold just the tick, the code and the name;
    // formulario needs the complete entries again.
    m_empresas = GradeEmpresasUsuario();
    JvDBGrid1->setRowCount(int(m_empresas.size()));
    for (int i = 0; i < int(m_empresas.size()); ++i) {
        const EmpresaGrade& e = m_empresas[size_t(i)];
        auto* ok = new QTableWidgetItem;
        ok->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Setting a check state is also what makes the box appear; the checkable flag alone draws
        // none.
        ok->setCheckState(e.Selecionada ? Qt::Checked : Qt::Unchecked);
        JvDBGrid1->setItem(i, ColOk, ok);
        auto* codigo = new QTableWidgetItem(QString::number(e.Codigo));
        // ItemIsEditable is left out, so the code can be selected but not typed over. The name
        // below is treated the same way.
        codigo->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        JvDBGrid1->setItem(i, ColCodigo, codigo);
        auto* nome = new QTableWidgetItem(e.Nome);
        nome->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        JvDBGrid1->setItem(i, ColNome, nome);
    }
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
}

grrf::FormularioGrrf TfoGerarGRRF::formulario() const
{
    grrf::FormularioGrrf f;
    f.evDtaPagFgts = evDtaPagFgts->text();
    f.evDtaAvPrev = evDtaAvPrev->text();
    f.evInicio = evInicio->text();
    f.evFinal = evFinal->text();
    f.evCod_Res = evCod_Res->text();
    f.evCodSaque = evCodSaque->text();
    f.chkMesAnterior = chkMesAnterior->isChecked();
    f.chkwVariasEmp = chkwVariasEmp->isChecked();
    f.empresas = m_empresas;
    // Each row got its ColOk item in FormCreate, so item() is not null here. Sorting the grid or
    // removing rows would break the match by index. The ticks go into the copy, and m_empresas
    // keeps the state it was loaded with.
    for (int i = 0; i < int(f.empresas.size()); ++i)
        f.empresas[size_t(i)].Selecionada = JvDBGrid1->item(i, ColOk)->checkState() == Qt::Checked;
    return f;
}

void TfoGerarGRRF::BotaoCalcularFolhaClick()
{
    // The run shows its own refusals; a file written is said, with where it went. The form
    // stays open for another run.
    if (grrf::GeradorGrrf().Gera(formulario()))
        plat::showInformation(TextoArquivoGerado(grrf::ArquivoGrrf()));
}

// Closing also frees the form, through WA_DeleteOnClose.
void TfoGerarGRRF::Button2Click() { close(); }
