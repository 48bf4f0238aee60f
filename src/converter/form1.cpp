/*
 * Builds the converter's window and serves as the display of the run it starts. A click on the
 * convert button gathers the fields and check boxes into one options value and hands the form
 * itself to the run, which calls back for the log, the two bars and the labels. The run executes
 * inside the click handler, so those callbacks repaint their widgets at once instead of waiting
 * for the event loop. The two folder texts are restored from the settings file when the form is
 * built.
 */
#include "converter/form1.h"

#include "platform/formstorage.h"
#include "platform/messages.h"
#include "platform/winpath.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>
#include <QToolButton>

namespace {
// The parent owns the widget, so nothing here deletes it. The object name matters beyond lookup:
// the paths in storedProps begin with these names, so a renamed field needs its path changed as
// well.
template <class W>
W* componente(QWidget* pai, const char* nome, const QRect& g)
{
    auto* w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(g);
    return w;
}

QLabel* rotulo(QWidget* pai, const QString& texto, const QRect& g)
{
    auto* l = new QLabel(texto, pai);
    l->setGeometry(g);
    return l;
}
} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tovian - Conversor de dados da folha:"));
    resize(853, 297);

    rotulo(this, QStringLiteral("Diretorio da folha:"), {8, 6, 300, 16});
    eDirFolhaDBF = componente<QLineEdit>(this, "eDirFolhaDBF", {8, 22, 378, 22});
    eDirFolhaDBF->setText(QStringLiteral("E:\\Folha\\Pardel\\Dbx"));
    btnDirFolhaDBF = componente<QToolButton>(this, "btnDirFolhaDBF", {388, 22, 25, 22});
    rotulo(this, QStringLiteral("Diretorio da folha nova:"), {8, 48, 300, 16});
    eDirParadox = componente<QLineEdit>(this, "eDirParadox", {8, 64, 378, 22});
    eDirParadox->setText(QStringLiteral("E:\\Folha\\Pardel"));
    btnDirParadox = componente<QToolButton>(this, "btnDirParadox", {388, 64, 25, 22});
    for (QToolButton* b : {btnDirFolhaDBF, btnDirParadox}) b->setText(QStringLiteral("..."));

    chkRecriaIndices = componente<QCheckBox>(this, "chkRecriaIndices", {8, 94, 200, 20});
    chkRecriaIndices->setText(QStringLiteral("Recriar Indices"));
    chkCopiarDados = componente<QCheckBox>(this, "chkCopiarDados", {212, 94, 200, 20});
    chkCopiarDados->setText(QStringLiteral("Copiar Dados"));
    chkGuardaDir = componente<QCheckBox>(this, "chkGuardaDir", {8, 116, 404, 20});
    chkGuardaDir->setText(QStringLiteral("Guardar dir no empresa_folha.db"));
    chkCopiarIdSec = componente<QCheckBox>(this, "chkCopiarIdSec", {8, 138, 404, 20});
    chkCopiarIdSec->setText(QStringLiteral("Copiar os índices secundários e corrigir"));
    // The starting state matches the defaults of conv::Opcoes. The boxes are not listed in
    // storedProps, unlike the folder texts.
    for (QCheckBox* c : {chkRecriaIndices, chkCopiarDados, chkGuardaDir, chkCopiarIdSec}) c->setChecked(true);

    L_Estrutura = componente<QLabel>(this, "L_Estrutura", {8, 164, 404, 16});
    L_Estrutura->setText(QStringLiteral("Estrutura atual"));
    PB1 = componente<QProgressBar>(this, "PB1", {8, 182, 405, 16});
    rotulo(this, QStringLiteral("Dados"), {8, 204, 40, 16});
    Pb2 = componente<QProgressBar>(this, "Pb2", {50, 204, 363, 16});
    for (QProgressBar* p : {PB1, Pb2}) {
        p->setRange(0, 100);
        p->setValue(0);
    }
    LReg = componente<QLabel>(this, "LReg", {8, 224, 404, 16});
    LReg->setText(QStringLiteral("LReg"));

    Button1 = componente<QPushButton>(this, "Button1", {8, 260, 120, 28});
    Button1->setText(QStringLiteral("Converter"));
    Button2 = componente<QPushButton>(this, "Button2", {136, 260, 120, 28});
    Button2->setText(QStringLiteral("Sair"));
    for (QPushButton* b : {Button1, Button2}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }

    MLog = componente<QPlainTextEdit>(this, "MLog", {424, 8, 421, 281});
    MLog->setReadOnly(true);
    // A long line (an error with a path) is read whole: it wraps, a long path anywhere.
    MLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(btnDirFolhaDBF, &QToolButton::clicked, this, [this] { procuraPasta(eDirFolhaDBF); });
    connect(btnDirParadox, &QToolButton::clicked, this, [this] { procuraPasta(eDirParadox); });

    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    // Comes last because restoring needs the edits to exist, and because a stored folder must
    // replace the initial text set above, not be overwritten by it.
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    JStorageIniFile->fileName = conv::arquivoIni();
    JStoragePos->setStorage(JStorageIniFile);
    JStoragePos->storedProps = {QStringLiteral("eDirFolhaDBF.Text"), QStringLiteral("eDirParadox.Text")};
    JStoragePos->setActive(true);
    // Reads through the storage and the property list set above, so both must be in place before
    // this call.
    JStoragePos->restore();
}

conv::Opcoes TForm1::opcoes() const
{
    conv::Opcoes o;
    o.origem = eDirFolhaDBF->text().trimmed();
    o.destino = eDirParadox->text().trimmed();
    o.recriaIndices = chkRecriaIndices->isChecked();
    o.copiaDados = chkCopiarDados->isChecked();
    o.guardaDir = chkGuardaDir->isChecked();
    o.copiaIdSec = chkCopiarIdSec->isChecked();
    return o;
}

void TForm1::Button1Click()
{
    // Disabled for the length of the run, so that a click handled while the run shows a message
    // box cannot start a second run inside the first.
    Button1->setEnabled(false);
    // Forgets the last paint of an earlier run, so the first record call of this one is painted
    // even if it comes within 100 ms.
    m_pintura.invalidate();
    conv::Conversor(*this).converte(opcoes());
    Button1->setEnabled(true);
}

void TForm1::Button2Click() { close(); }

void TForm1::procuraPasta(QLineEdit* edit)
{
    // The edits hold Windows paths while the dialog works on host paths, hence the conversion here
    // and the reverse one in escolhePasta. A cancelled dialog returns an empty text and leaves the
    // edit as it was.
    const QString inicio = plat::hostPath(edit->text().isEmpty() ? QStringLiteral("C:\\") : edit->text());
    const QString escolhida = QFileDialog::getExistingDirectory(this, QStringLiteral("Escolha a pasta"), inicio);
    if (!escolhida.isEmpty()) escolhePasta(edit, escolhida);
}

void TForm1::escolhePasta(QLineEdit* edit, const QString& pastaHost)
{
    const QString win = plat::winPathFromHost(pastaHost);
    // A host folder that no drive reaches has no Windows path; the edit then keeps its former
    // text.
    if (win.isEmpty()) {
        plat::showWarning(QStringLiteral("A pasta %1 fica fora das unidades do sistema.").arg(pastaHost));
        return;
    }
    edit->setText(win);
}

void TForm1::limpaLog() { MLog->clear(); }

void TForm1::log(const QString& linha) { MLog->appendPlainText(linha); }

void TForm1::tabelas(int feitas, int total)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: with 100
    // still set, 250 of 400 would not show. It is at least 1, since a range of 0 to 0 turns the
    // bar into a busy indicator.
    PB1->setMaximum(std::max(total, 1));
    PB1->setValue(feitas);
    PB1->repaint();
}

void TForm1::estrutura(const QString& texto)
{
    L_Estrutura->setText(texto);
    L_Estrutura->repaint();
}

void TForm1::registros(int feitos, int total, int numero)
{
    // Every record's call arrives here; paint the first, the last, and otherwise every 100 ms.
    if (m_pintura.isValid() && m_pintura.elapsed() < 100 && feitos != 0 && feitos != total) return;
    // Restarted only when painting, so the 100 ms count from the last paint: with calls at 0, 40
    // and 120 ms, the one at 40 is skipped and the one at 120 is painted.
    m_pintura.start();
    Pb2->setMaximum(std::max(total, 1));
    Pb2->setValue(feitos);
    LReg->setText(numero ? QStringLiteral("Registro %1").arg(numero) : QString());
    Pb2->repaint();
    LReg->repaint();
}
