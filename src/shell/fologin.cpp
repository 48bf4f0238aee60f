/*
 * Shows the login dialog and passes what the user does to LoginControle, which holds the state and
 * takes the decisions. Handlers follow one pattern: call the controller, then atualiza(), which
 * copies the lists, selections, visibility and wanted focus back to the widgets. The flag
 * m_atualizando keeps the focus and text handlers quiet during that copy. A confirmed login
 * refreshes the main menu's status and closes the form; any other way out goes through done(),
 * which abandons the attempt. ExecutaLogin runs the whole cycle, and LigaLoginAoMenu installs it
 * in the main menu together with the permission check.
 */
#include "fologin.h"

#include "ajuda.h"
#include "fomenufolha.h"
#include "globais.h"
#include "permissoes.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the form is deleted, so ExecutaLogin need not reset it.
QPointer<TfoLogin> foLogin;

namespace {

// Every typed character of the password shows as "@".
class EstiloSenha : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '@';
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

bool ehEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

// Builds a flat picture button from a standard icon of the parent's style; the caller adds it to a
// layout and connects its click.
QToolButton* figura(QWidget* pai, const char* nome, const QString& dica, QStyle::StandardPixmap icone)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

TfoLogin::TfoLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foLogin"));
    setWindowTitle(QStringLiteral("Tovian - Login:"));
    setAutoFillBackground(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    encerrarAplicacao = EncerraAplicacao;

    auto* coluna = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    Lapp = new QLabel(QStringLiteral("Folha de Pagamento"), this);
    Lapp->setObjectName(QStringLiteral("Lapp"));
    QFont grande = Lapp->font();
    grande.setPointSize(grande.pointSize() + 6);
    grande.setBold(true);
    Lapp->setFont(grande);
    LVersaoSistema = new QLabel(this);
    LVersaoSistema->setObjectName(QStringLiteral("LVersaoSistema"));
    topo->addWidget(Lapp);
    topo->addStretch(1);
    topo->addWidget(LVersaoSistema, 0, Qt::AlignBottom);
    coluna->addLayout(topo);

    auto* grupoUsuario = new QGroupBox(QStringLiteral("Usuário e Senha"), this);
    auto* lu = new QVBoxLayout(grupoUsuario);
    CbxUsuario = new QComboBox(grupoUsuario);
    CbxUsuario->setObjectName(QStringLiteral("CbxUsuario"));
    ESenha = new QLineEdit(grupoUsuario);
    ESenha->setObjectName(QStringLiteral("ESenha"));
    auto* estilo = new EstiloSenha;
    // QWidget::setStyle does not take ownership, so the dialog is made the parent that frees the
    // style.
    estilo->setParent(this);
    ESenha->setStyle(estilo);
    ESenha->setEchoMode(QLineEdit::Password);
    lu->addWidget(CbxUsuario);
    lu->addWidget(ESenha);
    coluna->addWidget(grupoUsuario);

    // The company choice and the blank panel that covers it share one place.
    auto* lugar = new QGridLayout;
    escolhaEmpresa = new QWidget(this);
    auto* le = new QVBoxLayout(escolhaEmpresa);
    le->setContentsMargins(0, 0, 0, 0);
    auto* grupoEmpresa = new QGroupBox(QStringLiteral("Empresa"), escolhaEmpresa);
    auto* lg = new QVBoxLayout(grupoEmpresa);
    CbxBase = new QComboBox(grupoEmpresa);
    CbxBase->setObjectName(QStringLiteral("CbxBase"));
    CbxBase->setMaxVisibleItems(12);
    Lbase = new QLabel(grupoEmpresa);
    Lbase->setObjectName(QStringLiteral("Lbase"));
    lg->addWidget(CbxBase);
    lg->addWidget(Lbase);
    le->addWidget(grupoEmpresa);
    Lfilial = new QGroupBox(QStringLiteral("Filial"), escolhaEmpresa);
    Lfilial->setObjectName(QStringLiteral("Lfilial"));
    auto* lf = new QVBoxLayout(Lfilial);
    CbxFilial = new QComboBox(Lfilial);
    CbxFilial->setObjectName(QStringLiteral("CbxFilial"));
    lf->addWidget(CbxFilial);
    le->addWidget(Lfilial);
    le->addStretch(1);
    PEscondeEmpresa = new QWidget(this);
    PEscondeEmpresa->setObjectName(QStringLiteral("PEscondeEmpresa"));
    lugar->addWidget(escolhaEmpresa, 0, 0);
    lugar->addWidget(PEscondeEmpresa, 0, 0);
    coluna->addLayout(lugar, 1);

    auto* botoes = new QHBoxLayout;
    BotaoConfirma = new QPushButton(QStringLiteral("     Acessar Sistema"), this);
    BotaoConfirma->setObjectName(QStringLiteral("BotaoConfirma"));
    // QDialog makes its push buttons auto-default, and Enter in a field could then click one.
    // Enter belongs to eventFilter here, so both buttons opt out.
    BotaoConfirma->setAutoDefault(false);
    BotaoCancelar = new QPushButton(QStringLiteral("Sair do Sistema"), this);
    BotaoCancelar->setObjectName(QStringLiteral("BotaoCancelar"));
    BotaoCancelar->setToolTip(QStringLiteral("Clique para sair do sistema"));
    BotaoCancelar->setAutoDefault(false);
    Image2 = figura(this, "Image2", QStringLiteral("Atualizar Sistema"), QStyle::SP_BrowserReload);
    Image3 = figura(this, "Image3", QString(), QStyle::SP_DirHomeIcon);
    Image4 = figura(this, "Image4", QStringLiteral("Acessar a Central de Ajuda da Tovian"),
                    QStyle::SP_DialogHelpButton);
    botoes->addWidget(Image2);
    botoes->addWidget(Image3);
    botoes->addWidget(Image4);
    botoes->addStretch(1);
    botoes->addWidget(BotaoConfirma);
    botoes->addWidget(BotaoCancelar);
    coluna->addLayout(botoes);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* ajustes = PopupMenu1->addMenu(QStringLiteral("Ajustes"));
    QAction* limpar = ajustes->addAction(QStringLiteral("Limpar Usuario do Ultimo Login"));
    limpar->setObjectName(QStringLiteral("LimparUsuariodoUltimoLogin1"));
    connect(limpar, &QAction::triggered, this, &TfoLogin::LimparUsuariodoUltimoLogin1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    // The signal activated comes only from a choice by the user, also when the same item is chosen
    // again; selections that atualiza() sets from code do not call these handlers.
    connect(CbxUsuario, qOverload<int>(&QComboBox::activated), this, &TfoLogin::CbxUsuarioClick);
    connect(CbxBase, qOverload<int>(&QComboBox::activated), this, &TfoLogin::CbxBaseClick);
    connect(CbxFilial, qOverload<int>(&QComboBox::activated), this, &TfoLogin::CbxFilialClick);
    // Catches changes that come without a key press in the field, such as a paste by mouse. Once
    // the password text differs, the company choice shown for the earlier text must go.
    connect(ESenha, &QLineEdit::textChanged, this, [this] {
        if (m_atualizando) return;
        m_ctl.OcultarEmpresa();
        atualiza();
    });
    connect(BotaoConfirma, &QPushButton::clicked, this, &TfoLogin::BotaoConfirmaClick);
    connect(BotaoCancelar, &QPushButton::clicked, this, &TfoLogin::BotaoCancelarClick);
    connect(Image2, &QToolButton::clicked, this, &TfoLogin::Image2Click);
    connect(Image3, &QToolButton::clicked, this, &TfoLogin::Image3Click);
    connect(Image4, &QToolButton::clicked, this, &TfoLogin::Image4Click);
    for (QWidget* w : {static_cast<QWidget*>(CbxUsuario), static_cast<QWidget*>(ESenha),
                       static_cast<QWidget*>(CbxBase), static_cast<QWidget*>(CbxFilial)})
        w->installEventFilter(this);

    // FormCreate
    m_ctl.FormCreate();
    atualiza();
    setFixedSize(460, 400);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TfoLogin::~TfoLogin() = default;

void TfoLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns; they must not restart the login.
    if (!e->spontaneous()) FormShow();
}

void TfoLogin::FormShow()
{
    m_ctl.FormShow();
    atualiza();
}

bool TfoLogin::eventFilter(QObject* obj, QEvent* e)
{
    // When atualiza() moves the focus it raises this event as well. Without the flag test, placing
    // the focus on the password would hide the company choice and call atualiza() again from
    // inside itself.
    if (e->type() == QEvent::FocusIn && !m_atualizando && (obj == CbxUsuario || obj == ESenha)) {
        // CbxUsuarioEnter, ESenhaEnter. Focus that only comes back after a message box or a
        // drop-down list closed is no entering by the user.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(e)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            m_ctl.OcultarEmpresa();
            atualiza();
        }
    } else if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (obj == ESenha) {
            // Runs before the line edit has handled the key, so for an ordinary character the text
            // is still the old one; only Enter makes ESenhaKeyPress read it. Enter is then
            // swallowed, while other keys go on to the edit.
            ESenhaKeyPress(tecla);
            if (ehEnter(tecla)) return true;
        } else if (ehEnter(tecla)) {
            // In the three lists Enter means "go on to the next step" and is the controller's to
            // judge. Returning true keeps it from the combo box and the dialog.
            if (obj == CbxUsuario) m_ctl.EnterUsuario();
            else if (obj == CbxBase) m_ctl.EnterEmpresa();
            else if (obj == CbxFilial) m_ctl.EnterFilial();
            atualiza();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TfoLogin::CbxUsuarioClick()
{
    const int i = CbxUsuario->currentIndex();
    // The list row serves as the index into the controller's vector, which holds only because
    // atualiza() fills the box in that order. With nothing selected the index is -1 and no call is
    // made. CbxBaseClick and CbxFilialClick work alike.
    if (i >= 0 && i < int(m_ctl.usuarios().size())) m_ctl.UsuarioEscolhido(m_ctl.usuarios()[i].codigo);
    atualiza();
}

void TfoLogin::ESenhaKeyPress(int tecla)
{
    // Hiding comes first: in the reverse order, a company choice opened by EnterSenha would vanish
    // at once.
    m_ctl.OcultarEmpresa();
    if (ehEnter(tecla)) m_ctl.EnterSenha(ESenha->text());
    atualiza();
}

void TfoLogin::CbxBaseClick()
{
    const int i = CbxBase->currentIndex();
    if (i >= 0 && i < int(m_ctl.empresas().size())) m_ctl.EmpresaEscolhida(m_ctl.empresas()[i].codigo);
    atualiza();
}

void TfoLogin::CbxFilialClick()
{
    const int i = CbxFilial->currentIndex();
    if (i >= 0 && i < int(m_ctl.filiais().size())) m_ctl.FilialEscolhida(m_ctl.filiais()[i].codigo);
    atualiza();
}

void TfoLogin::BotaoConfirmaClick()
{
    // A refusal keeps the form open, and atualiza() shows whatever state and focus the controller
    // has left.
    if (!m_ctl.Confirma(ESenha->text())) {
        atualiza();
        return;
    }
    // The menu window may not exist, in which case the pointer is null. Its status text is read
    // from the global login state, so this has to follow a successful Confirma.
    if (foMenuFolha) foMenuFolha->AtualizaStatusLogin();
    accept();
}

void TfoLogin::BotaoCancelarClick()
{
    // The default EncerraAplicacao only queues the exit, so reject() still runs and done() gives
    // up the login before the event loops end.
    encerrarAplicacao();
    reject();
}

void TfoLogin::Image2Click()
{
    // When the updater does not start, the form stays open and the login can go on.
    if (ChamaAtualizador()) {
        encerrarAplicacao();
        reject();
    }
}

void TfoLogin::Image3Click() { AbreSiteTovian(); }
void TfoLogin::Image4Click() { AbreCentralAjuda(); }
void TfoLogin::LimparUsuariodoUltimoLogin1Click() { LimpaUltimoLogin(); }

// Both accept() and reject() end here, and so do Esc and the window's close button, which QDialog
// turns into reject(). One test therefore covers every way out.
void TfoLogin::done(int r)
{
    // Closed in any way but the confirmation: the earlier login's company comes back.
    if (!m_ctl.confirmado()) m_ctl.Abandona();
    QDialog::done(r);
}

void TfoLogin::atualiza()
{
    m_atualizando = true;
    LVersaoSistema->setText(m_ctl.textoVersao());

    // Signals are blocked so that refilling sends no change notices. The items are rebuilt only
    // when the names differ, since atualiza() runs after nearly every user action. An index of -1
    // leaves the box without a selection.
    auto enche = [](QComboBox* cbx, const QStringList& nomes, int atual) {
        cbx->blockSignals(true);
        QStringList antes;
        for (int i = 0; i < cbx->count(); ++i) antes << cbx->itemText(i);
        if (antes != nomes) {
            cbx->clear();
            cbx->addItems(nomes);
        }
        cbx->setCurrentIndex(atual);
        cbx->blockSignals(false);
    };
    QStringList nomes;
    int atual = -1;
    for (const auto& u : m_ctl.usuarios()) {
        // The size before appending is the row the name will get: if the second of three users is
        // current, one name is already in the list and atual becomes 1. No match leaves -1.
        if (u.codigo == m_ctl.usuarioAtual()) atual = int(nomes.size());
        nomes << u.nome;
    }
    enche(CbxUsuario, nomes, atual);
    nomes.clear();
    atual = -1;
    for (const auto& e : m_ctl.empresas()) {
        // The current company may be unset, so it is tested before being dereferenced; the box
        // then shows no selection.
        if (m_ctl.empresaAtual() && e.codigo == *m_ctl.empresaAtual()) atual = int(nomes.size());
        nomes << e.nome;
    }
    enche(CbxBase, nomes, atual);
    nomes.clear();
    atual = -1;
    for (const auto& f : m_ctl.filiais()) {
        if (f.codigo == m_ctl.filialAtual()) atual = int(nomes.size());
        nomes << f.nome;
    }
    enche(CbxFilial, nomes, atual);
    Lbase->setText(m_ctl.pastaEmpresa());

    // The panel and the company choice occupy the same grid cell, so they take opposite values and
    // exactly one is shown.
    PEscondeEmpresa->setVisible(!m_ctl.empresaVisivel());
    escolhaEmpresa->setVisible(m_ctl.empresaVisivel());
    Lfilial->setVisible(m_ctl.filialVisivel());
    BotaoConfirma->setEnabled(m_ctl.confirmaHabilitado());

    QWidget* alvo = nullptr;
    switch (m_ctl.tomaFoco()) {
    case LoginControle::Foco::CbxUsuario: alvo = CbxUsuario; break;
    case LoginControle::Foco::ESenha: alvo = ESenha; break;
    case LoginControle::Foco::CbxBase: alvo = CbxBase; break;
    case LoginControle::Foco::CbxFilial: alvo = CbxFilial; break;
    case LoginControle::Foco::BotaoConfirma: alvo = BotaoConfirma; break;
    case LoginControle::Foco::Nenhum: break;
    }
    // Must follow the visibility and enabling above, as a field revealed in this same pass could
    // not take the focus before. During the constructor the dialog is not yet shown, isVisible()
    // is false and no focus is set.
    if (alvo && alvo->isVisible() && alvo->isEnabled()) alvo->setFocus();
    // Cleared only after setFocus(), whose FocusIn event must still find the flag set.
    m_atualizando = false;
}

bool ExecutaLogin()
{
    auto* f = new TfoLogin();
    foLogin = f;
    f->exec();
    // The answer comes from the controller, not from the result code of exec(), and has to be read
    // before the form is deleted.
    const bool confirmado = f->controle().confirmado();
    delete f;
    return confirmado;
}

void LigaLoginAoMenu(TfoMenuFolha& menu)
{
    menu.executarLogin = ExecutaLogin;
    DefineVerificaPermissao([](const QString& permissao) {
        // The login state is read at each check, not when the function is installed, so after a
        // new login the check applies to the new user and branch.
        const Globais& g = G();
        return TemPermissao(g.BaseLogin, QString::number(g.CodFilial), g.CodUsuario, permissao, g.NivelUsuario, true);
    });
}
