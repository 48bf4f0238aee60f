/*
 * Runs the dialog that decides how and where a report is printed. Each showing loads the shared
 * settings from G() into the controls and rebuilds the destination list; OK checks the line count,
 * writes the choices back and closes. In between, the radio buttons' handlers keep the line count,
 * the orientation group and the destination list in step with the print type. ComboBox1 holds what
 * the user sees and the hidden ComboBox2 the matching device, tied by row number alone, so both
 * must be filled in the same order.
 */
#include "fotipoimpr.h"

#include "globais.h"
#include "configimpressao.h"
#include "shell/rotinas.h"

#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/sysinfo.h"
#include "platform/winpath.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

TfoTipoImpr* foTipoImpr = nullptr;

namespace {
const QString kPrinters = QStringLiteral("C:\\Printers.txt");
// These three texts are both rows of ComboBox1 and the keys ComboBox1Change and Button1Click
// compare against, so a printer entry with the same text would be taken for that destination.
const QString kVisualizar = QStringLiteral("VISUALIZAR");
const QString kBrowser = QStringLiteral("BROWSER");
const QString kExcel = QStringLiteral("EXCEL");
// Fewer lines leave no room for a row under the listings' header and column titles.
constexpr int kMinimoLinhas = 7;

// Gives one entry per line, whether lines end in CR LF or LF; a file that cannot be opened gives
// an empty list, the same as an empty file.
QStringList LinhasDoArquivo(const QString& winPath)
{
    QFile f(plat::hostPath(winPath));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = plat::fromCp1252(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // The end of the last line is not an entry of its own: "A\r\nB\r\n" splits into "A", "B" and
    // "", and the last is dropped. Blank lines further up stay as entries.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}
} // namespace

QString DispositivoDaImpressora(const QString& entrada)
{
    const int pos = PosicaoTexto(entrada, QStringLiteral(" on "));
    if (pos == 0) return entrada;
    // pos counts from 1, with 0 for not found, while mid() counts from 0; the 4 skips " on "
    // itself. For "HP on LPT1:" pos is 3, so mid(6, 50) gives "LPT1:" and the result is "LPT1".
    return RetiraCaracter(entrada.mid(pos - 1 + 4, 50), QLatin1Char(':'));
}

TfoTipoImpr::TfoTipoImpr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foTipoImpr"));
    setWindowTitle(QStringLiteral("Tipo de Impressão"));
    // With CustomizeWindowHint only the title is asked for, so the window brings no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    GroupBox2 = new QGroupBox(this);
    rbGrafico = new QRadioButton(QStringLiteral("Grafico"), GroupBox2);
    rbTexto = new QRadioButton(QStringLiteral("Texto"), GroupBox2);
    Label1 = new QLabel(QStringLiteral("Linhas por pagina"), GroupBox2);
    MaskEdit1 = new QLineEdit(GroupBox2);
    // The pattern also accepts an empty field, which is why Button1Click tests for one.
    MaskEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), MaskEdit1));
    MaskEdit1->setMaxLength(3);
    MaskEdit1->setFixedWidth(MaskEdit1->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* l2 = new QGridLayout(GroupBox2);
    l2->addWidget(rbGrafico, 0, 0);
    l2->addWidget(rbTexto, 1, 0);
    l2->addWidget(Label1, 0, 1);
    l2->addWidget(MaskEdit1, 1, 1);

    GroupBox1 = new QGroupBox(this);
    rbCompacta = new QRadioButton(QStringLiteral("Compactada"), GroupBox1);
    rbNormal = new QRadioButton(QStringLiteral("Normal"), GroupBox1);
    auto* l1 = new QVBoxLayout(GroupBox1);
    l1->addWidget(rbCompacta);
    l1->addWidget(rbNormal);

    GroupBox3 = new QGroupBox(this);
    rbRetrato = new QRadioButton(QStringLiteral("Retrato"), GroupBox3);
    rbPaisagem = new QRadioButton(QStringLiteral("Paisagem"), GroupBox3);
    auto* l3 = new QVBoxLayout(GroupBox3);
    l3->addWidget(rbRetrato);
    l3->addWidget(rbPaisagem);
    GroupBox3->hide();

    Label2 = new QLabel(QStringLiteral("Impressora"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setMinimumContentsLength(30);
    ComboBox2 = new QComboBox(this);
    // Never shown: it only keeps the device for each printer row of ComboBox1.
    ComboBox2->hide();
    ListBox1 = new QListWidget(this);
    ListBox1->hide();
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);

    LblMostraTs = new QLabel(this);
    LblMostraTs->setStyleSheet(QStringLiteral("color: blue;"));
    // A QLabel has no click signal; eventFilter turns the mouse release into one.
    LblMostraTs->installEventFilter(this);
    lDirImpress = new QLabel(this);

    auto* grupos = new QHBoxLayout;
    grupos->addWidget(GroupBox2);
    grupos->addWidget(GroupBox1);
    grupos->addWidget(GroupBox3);
    auto* destino = new QHBoxLayout;
    destino->addWidget(Label2);
    destino->addWidget(ComboBox1, 1);
    destino->addWidget(Button1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(LblMostraTs);
    rodape->addStretch(1);
    rodape->addWidget(lDirImpress);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grupos);
    principal->addLayout(destino);
    principal->addLayout(rodape);
    // The layout holds the dialog at its size hint, so hiding or showing GroupBox3 changes the
    // window's size.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Selecting a radio button, by the user or by the code, runs its rule.
    connect(rbTexto, &QRadioButton::toggled, this, [this](bool on) { if (on) rbTextoClick(); });
    connect(rbGrafico, &QRadioButton::toggled, this, [this](bool on) { if (on) rbGraficoClick(); });
    connect(rbCompacta, &QRadioButton::toggled, this, [this](bool on) { if (on) rbCompactaClick(); });
    connect(rbNormal, &QRadioButton::toggled, this, [this](bool on) { if (on) rbNormalClick(); });
    connect(rbRetrato, &QRadioButton::toggled, this, [this](bool on) { if (on) rbRetratoClick(); });
    connect(rbPaisagem, &QRadioButton::toggled, this, [this](bool on) { if (on) rbPaisagemClick(); });
    // Only a choice of the user, not the refilling of the list, counts as a change.
    connect(ComboBox1, &QComboBox::activated, this, &TfoTipoImpr::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TfoTipoImpr::Button1Click);
}

void TfoTipoImpr::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // What FormShow shows or hides changes the size: the size it ends with is centred, so that
    // the dialog opens at one place every time.
    if (layout()) layout()->activate();
    adjustSize();
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
}

// Refuses close requests from the window system; the Esc key goes to reject(), which does nothing
// either.
void TfoTipoImpr::closeEvent(QCloseEvent* e) { e->ignore(); }

bool TfoTipoImpr::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == LblMostraTs && e->type() == QEvent::MouseButtonRelease) {
        LblMostraTsClick();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

// Runs at each showing. The order matters: the old row is read before the lists are cleared, and
// the line count is written after the radio buttons, whose handlers overwrite it.
void TfoTipoImpr::FormShow()
{
    Globais& g = G();
    LeDiretoriosImpressao();
    LblMostraTs->setText(QStringLiteral("*** Impressão Local"));
    LblMostraTs->show();
    lDirImpress->setText(QStringLiteral("Dir. de impressão: ") + g.DirImpTmp);

    // clear() resets the current row to -1, so the last choice is saved first. On the first
    // showing the list is still empty and this is -1.
    const int anterior = ComboBox1->currentIndex();
    ComboBox1->clear();
    ComboBox2->clear();

    // A printers file replaces the installed printers altogether. Its lines go unchanged into both
    // lists, so here the device is the whole line.
    const bool temArquivo = plat::fileExists(kPrinters);
    if (temArquivo) {
        const QStringList linhas = LinhasDoArquivo(kPrinters);
        ComboBox1->addItems(linhas);
        ComboBox2->addItems(linhas);
    }

    // Character 15 stands for compressed and 18 for normal print, the pair Button1Click stores;
    // another prefix leaves the buttons as they are.
    if (g.PrefixoImpressora == QString(QChar(15))) rbCompacta->setChecked(true);
    if (g.PrefixoImpressora == QString(QChar(18))) rbNormal->setChecked(true);

    if (g.TipoImpressao == QLatin1Char('T')) rbTexto->setChecked(true);
    // toggled fires only on a change: the first time, this runs rbGraficoClick with its printer
    // choice, but a Grafico still checked from the last report runs nothing.
    if (g.TipoImpressao == QLatin1Char('G')) {
        rbGrafico->setChecked(true);
        GroupBox3->show();
    }
    // isHidden() reports the group's own hidden state, whether or not the dialog is on the screen
    // yet.
    if (!GroupBox3->isHidden()) SelecionaOrientacao();

    // Text output starts again at 66 lines, so the 90 stored for BROWSER or EXCEL does not carry
    // over to the next text report. The format pads to three digits: 66 shows as "066".
    if (rbTexto->isChecked()) g.LinhasPorPagina = 66;
    MaskEdit1->setText(QString::asprintf("%3.3d", g.LinhasPorPagina));

    if (!temArquivo) {
        ListBox1->clear();
        const QStringList impressoras = plat::printerNames();
        ListBox1->addItems(impressoras);
        const int atual = int(impressoras.indexOf(plat::defaultPrinterName()));
        if (atual >= 0) ListBox1->setCurrentRow(atual);
        for (const QString& entrada : impressoras) {
            ComboBox1->addItem(entrada);
            ComboBox2->addItem(DispositivoDaImpressora(entrada));
        }
    }

    // Added to ComboBox1 only and after the printers, so printer rows keep the same number in both
    // lists. VISUALIZAR must stay last: it is the choice of the first showing.
    ComboBox1->addItem(kBrowser);
    ComboBox1->addItem(kExcel);
    ComboBox1->addItem(kVisualizar);

    if (anterior >= 0) {
        // A list that got shorter since the last report falls back to its last entry.
        ComboBox1->setCurrentIndex(std::min(anterior, ComboBox1->count() - 1));
        // With two printers ComboBox1 has five rows and ComboBox2 two: a former row 4 (VISUALIZAR)
        // has no device, hence -1.
        ComboBox2->setCurrentIndex(anterior < ComboBox2->count() ? anterior : -1);
    } else {
        ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
        ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
    }

    if (!g.ImpressoraEscolhida.isEmpty()) {
        raise();
        activateWindow();
    }
}

// While neither button is checked Retrato is taken, whatever is stored; the stored 'R' or 'P'
// counts from the next call on. FormShow's own call therefore applies a stored 'P' after
// rbGraficoClick has made the first selection.
void TfoTipoImpr::SelecionaOrientacao()
{
    const QChar o = G().OrientacaoImpressao;
    if (!rbRetrato->isChecked() && !rbPaisagem->isChecked()) rbRetrato->setChecked(true);
    else if (o == QLatin1Char('R')) rbRetrato->setChecked(true);
    else if (o == QLatin1Char('P')) rbPaisagem->setChecked(true);
}

// Compressed means "not Normal", so having neither button checked counts as compressed, as it does
// in Button1Click.
void TfoTipoImpr::MostraLinhasDaTabela()
{
    const int n = LinhasPorPaginaTabela(rbGrafico->isChecked(), !rbNormal->isChecked(), rbPaisagem->isChecked());
    MaskEdit1->setText(QString::asprintf("%3.3d", n));
}

void TfoTipoImpr::rbTextoClick()
{
    GroupBox3->hide();
    ComboBox1->setEnabled(true);
    MaskEdit1->setText(QStringLiteral("066"));
}

// The orientation is settled before the table is read, since the count depends on it. The printer
// comes from plat::choosePrinter, so ComboBox1 is locked, yet it keeps its row and Button1Click
// still stores it.
void TfoTipoImpr::rbGraficoClick()
{
    GroupBox3->show();
    SelecionaOrientacao();
    MostraLinhasDaTabela();
    ComboBox1->setEnabled(false);
    plat::choosePrinter(this);
}

// The density changes the line count in graphic mode only; text keeps its own count.
void TfoTipoImpr::rbCompactaClick()
{
    if (rbGrafico->isChecked()) MostraLinhasDaTabela();
}

void TfoTipoImpr::rbNormalClick()
{
    if (rbGrafico->isChecked()) MostraLinhasDaTabela();
}

void TfoTipoImpr::rbRetratoClick()
{
    MaskEdit1->setText(QString::asprintf("%3.3d", LinhasPorPaginaTabela(true, !rbNormal->isChecked(), false)));
}

void TfoTipoImpr::rbPaisagemClick()
{
    MaskEdit1->setText(QString::asprintf("%3.3d", LinhasPorPaginaTabela(true, !rbNormal->isChecked(), true)));
}

void TfoTipoImpr::ComboBox1Change()
{
    const QString t = ComboBox1->currentText();
    if (t == kVisualizar || t == kBrowser || t == kExcel) rbTexto->setChecked(true);
}

void TfoTipoImpr::LblMostraTsClick() { LblMostraTs->hide(); }

// Both checks come before the first write to the shared settings, so a refused count leaves them
// untouched.
void TfoTipoImpr::Button1Click()
{
    const QString linhas = MaskEdit1->text().trimmed();
    if (linhas.isEmpty()) {
        plat::showWarning(QStringLiteral("Informe o número de linhas por página."));
        MaskEdit1->setFocus();
        return;
    }
    // Text that is no number gives 0 and is refused with the small counts: "006" fails, "007"
    // passes.
    const int n = linhas.toInt();
    if (n < kMinimoLinhas) {
        plat::showWarning(QStringLiteral("O número de linhas por página deve ser no mínimo %1.").arg(kMinimoLinhas));
        MaskEdit1->setFocus();
        return;
    }

    Globais& g = G();
    const QString entrada = ComboBox1->currentText();
    g.PrefixoImpressora = QString(QChar(rbNormal->isChecked() ? 18 : 15));
    g.TipoImpressao = rbGrafico->isChecked() ? QLatin1Char('G') : QLatin1Char('T');
    g.OrientacaoImpressao = rbPaisagem->isChecked() ? QLatin1Char('P') : QLatin1Char('R');
    // BROWSER and EXCEL get 90 lines whatever was typed, though the typed count must still pass
    // the checks above.
    g.LinhasPorPagina = (entrada == kBrowser || entrada == kExcel) ? 90 : n;
    g.ImpressoraEscolhida = entrada;
    const int i = ComboBox1->currentIndex();
    // A row past the printers selects -1, which makes the device an empty text.
    ComboBox2->setCurrentIndex(i < ComboBox2->count() ? i : -1);
    g.DispositivoImpressao = ComboBox2->currentText();
    // Whatever is not one of the three fixed texts counts as a printer, 'I'.
    if (entrada == kVisualizar) g.DestinoImpressao = QLatin1Char('V');
    else if (entrada == kBrowser) g.DestinoImpressao = QLatin1Char('@');
    else if (entrada == kExcel) g.DestinoImpressao = QLatin1Char('$');
    else g.DestinoImpressao = QLatin1Char('I');
    accept();
}
