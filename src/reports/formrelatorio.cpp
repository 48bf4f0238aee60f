/*
 * Builds the dialog frame around a report's inputs and runs its life from creation to close. The
 * constructor lays out the title panel, Conteudo and the button bar from the options; the derived
 * class then fills Conteudo and calls FormCreate, which sizes and places the window and hooks the
 * key filter. The first show leads to FormShow and a close to FormClose, so a derived form can
 * open its tables in one and close them in the other.
 */
#include "formrelatorio.h"

#include "shell/ajuda.h"
#include "shell/globais.h"
#include "shell/layouts.h"
#include "shell/logo.h"

#include "platform/formstorage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an input
    // could then press one of them.
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

} // namespace

TFormRelatorio::TFormRelatorio(const OpcoesFormRelatorio& opcoes, QWidget* parent)
    : QDialog(parent), m_opcoes(opcoes)
{
    setObjectName(opcoes.nome);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(opcoes.caption);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Without a title text the panel is not built, and JVLG_TituloJanela, iLogoFormRel and LTitulo
    // stay null, so test them before use.
    if (!opcoes.tituloPainel.isEmpty()) {
        auto* painel = new QFrame(this);
        painel->setObjectName(QStringLiteral("JVLG_TituloJanela"));
        painel->setAutoFillBackground(true);
        QPalette pal = painel->palette();
        pal.setColor(QPalette::Window, QColor(0xe8, 0xee, 0xf7));
        painel->setPalette(pal);
        auto* l = new QHBoxLayout(painel);
        l->setContentsMargins(8, 6, 8, 6);
        iLogoFormRel = new QLabel(painel);
        iLogoFormRel->setObjectName(QStringLiteral("iLogoFormRel"));
        iLogoFormRel->setPixmap(LogoPintado(36, 1, QColor(0x1f, 0x4e, 0x8c), QStringLiteral("T")));
        LTitulo = new QLabel(opcoes.tituloPainel, painel);
        QFont f = LTitulo->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        LTitulo->setFont(f);
        l->addWidget(iLogoFormRel);
        l->addWidget(LTitulo, 1);
        JVLG_TituloJanela = painel;
        raiz->addWidget(painel);
    }

    Conteudo = new QWidget(this);
    Conteudo->setObjectName(QStringLiteral("Conteudo"));
    raiz->addWidget(Conteudo, 1);

    auto* base = new QFrame(this);
    base->setObjectName(QStringLiteral("Panel1"));
    base->setFrameShape(QFrame::StyledPanel);
    auto* lb = new QHBoxLayout(base);
    lb->setContentsMargins(8, 6, 8, 6);
    lb->addStretch(1);
    BotaoImprimir = Botao(base, opcoes.nomeImprimir, opcoes.textoImprimir);
    lb->addWidget(BotaoImprimir);
    if (opcoes.botaoAjuda) {
        BotaoAjuda = Botao(base, QStringLiteral("BotaoAjuda"), QStringLiteral("Ajuda?"));
        lb->addWidget(BotaoAjuda);
        connect(BotaoAjuda, &QPushButton::clicked, this, &TFormRelatorio::BotaoAjudaClick);
    }
    BotaoFechar = Botao(base, opcoes.nomeFechar, opcoes.textoFechar);
    lb->addWidget(BotaoFechar);
    Panel1 = base;
    raiz->addWidget(base);

    // BotaoImprimirClick is virtual, and the call made at click time reaches the derived form's
    // print.
    connect(BotaoImprimir, &QPushButton::clicked, this, [this] { BotaoImprimirClick(); });
    connect(BotaoFechar, &QPushButton::clicked, this, &TFormRelatorio::BotaoFecharClick);

    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    // Must be set before FormCreate, which hands this storage to RestauraPosicaoForm.
    JStoragePos->storedProps = opcoes.propriedadesGuardadas;
}

TFormRelatorio::~TFormRelatorio() = default;

void TFormRelatorio::FormCreate()
{
    if (m_opcoes.captionSessao) setWindowTitle(G().CaptionSessao);
    adjustSize();
    // The size is fixed from the layout's hint at this moment, so inputs added after FormCreate
    // would not enlarge the window, nor would they get the key filter installed below.
    setFixedSize(sizeHint());
    // Centring comes before the restore so that a stored position can replace it.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    // The form sees the keys first (Enter to the next input).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TFormRelatorio::BotaoAjudaClick()
{
    if (m_opcoes.ajudaAbre) AbreAjudaForm(objectName());
}

void TFormRelatorio::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A form that is hidden and shown again gets another show event; the flag keeps FormShow to
    // the first one.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFormRelatorio::closeEvent(QCloseEvent* e)
{
    // Not QDialog's: it would route the close through reject(), which a report form ignores.
    FormClose();
    // With Qt::WA_DeleteOnClose an accepted close leads to the form's deletion, so FormClose has
    // to run before this.
    e->accept();
}

bool TFormRelatorio::eventFilter(QObject* obj, QEvent* e)
{
    if (m_opcoes.enterProximo && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // A memo keeps Enter for its new lines.
        const bool memo = qobject_cast<QPlainTextEdit*>(obj) || qobject_cast<QTextEdit*>(obj);
        // Enter together with Shift or Ctrl is left to the widget that has the focus.
        if (enter && !memo && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            // Returning true stops the event here, so the widget itself does not receive this
            // Enter.
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}
