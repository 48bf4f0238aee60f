#include "fomenufolha.h"

#include "ajuda.h"
#include "configsistema.h"
#include "globais.h"
#include "logincontrole.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfoMenuFolha* foMenuFolha = nullptr;

namespace {

// Component name of a menu item: its caption without blanks, punctuation or accented
// letters, and a digit.
QString nomeComponente(const QString& caption)
{
    QString n;
    for (QChar c : caption)
        if (c.unicode() < 128 && c.isLetterOrNumber()) n.append(c);
    return n + QLatin1Char('1');
}

const char* const kGrupos[] = {"Cadastros", "Consultas", "Folha", "Relatórios", "Utilitarios", "Tovian"};

} // namespace

QString CaptionMenuFolha()
{
    // The branch logged into follows the colon: the window says where the clerk works.
    const QString base = QStringLiteral("TOVIAN INFORMÁTICA - Folha de Pagamento:");
    const QString filial = G().NomeFilial.trimmed();
    if (filial.isEmpty()) return base;
    const QString codigo = G().CodigoEmpresaAtual.trimmed();
    return base + QLatin1Char(' ') + (codigo.isEmpty() ? filial : codigo + QStringLiteral(" - ") + filial);
}

void EncerraAplicacao()
{
    // Queued, so that a call made before main()'s loop runs still ends it; exit() then
    // leaves every running loop, a modal form's included.
    if (qApp) QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

TfoMenuFolha::TfoMenuFolha(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("foMenuFolha"));
    setWindowTitle(plat::applicationTitle());
    encerrarAplicacao = EncerraAplicacao;
    criaMenus();
    criaPaineis();
    resize(1024, 700);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    connect(&RegistroForms::instancia(), &RegistroForms::formRegistrado, this, &TfoMenuFolha::atualizaDisponiveis);
    foMenuFolha = this;
    DefineJanelaPrincipal(this);
}

TfoMenuFolha::~TfoMenuFolha()
{
    if (foMenuFolha == this) foMenuFolha = nullptr;
}

void TfoMenuFolha::criaMenus()
{
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));
    std::map<QString, QMenu*> menus;  // by the captions of the path, joined
    for (const char* g : kGrupos) {
        const QString caption = QString::fromUtf8(g);
        QMenu* m = barra->addMenu(caption);
        m->setObjectName(nomeComponente(caption));
        m->menuAction()->setObjectName(m->objectName());
        menus[caption] = m;
    }
    const RegistroForms& registro = RegistroForms::instancia();
    for (const ComandoMenu& c : ComandosMenu()) {
        QMenu* pai = menus.at(c.caminho.first());
        QString chave = c.caminho.first();
        bool separadorPendente = c.separadorAntes;
        for (int i = 1; i + 1 < c.caminho.size(); ++i) {
            chave += QLatin1Char('|') + c.caminho.at(i);
            auto it = menus.find(chave);
            if (it == menus.end()) {
                if (separadorPendente) pai->addSeparator();
                separadorPendente = false;
                QMenu* sub = pai->addMenu(c.caminho.at(i));
                sub->setObjectName(nomeComponente(c.caminho.at(i)));
                sub->menuAction()->setObjectName(sub->objectName());
                it = menus.emplace(chave, sub).first;
            }
            pai = it->second;
        }
        if (separadorPendente) pai->addSeparator();
        QAction* a = pai->addAction(c.caption());
        a->setObjectName(c.nomeItem());
        a->setEnabled(registro.registrado(c.classe));
        const ComandoMenu* cmd = &c;
        connect(a, &QAction::triggered, this, [cmd] { ExecutaComando(*cmd); });
        m_acoes.emplace_back(cmd, a);
    }
    QMenu* tovian = menus.at(QStringLiteral("Tovian"));
    tovian->addSeparator();
    QAction* sair = tovian->addAction(QStringLiteral("Sair do Sistema"));
    sair->setObjectName(QStringLiteral("SairdoSistema1"));
    connect(sair, &QAction::triggered, this, &TfoMenuFolha::SairdoSistema1Click);
}

void TfoMenuFolha::criaPaineis()
{
    auto* centro = new QWidget(this);
    auto* coluna = new QVBoxLayout(centro);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    auto* topo = new QFrame(centro);
    topo->setObjectName(QStringLiteral("PanelTop"));
    topo->setFrameShape(QFrame::StyledPanel);
    auto* botoes = new QHBoxLayout(topo);
    botoes->setContentsMargins(6, 4, 6, 4);
    auto botao = [&](const char* nome, const char* dica, QStyle::StandardPixmap icone, void (TfoMenuFolha::*acao)()) {
        auto* b = new QToolButton(topo);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(dica));
        b->setIcon(style()->standardIcon(icone));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, acao);
        botoes->addWidget(b);
    };
    botao("BtnHelp", "Central de Ajuda - Tovian", QStyle::SP_DialogHelpButton, &TfoMenuFolha::BtnHelpClick);
    botao("Btn_Logoff", "Fazer Logoff", QStyle::SP_BrowserReload, &TfoMenuFolha::Btn_LogoffClick);
    botao("Btn_Sair", "Sair do Sistema Tovian", QStyle::SP_DialogCloseButton, &TfoMenuFolha::Btn_SairClick);
    botoes->addStretch(1);
    coluna->addWidget(topo);
    coluna->addStretch(1);

    const ParamFolha p = LeParamFolha();
    auto* rodape = new QFrame(centro);
    rodape->setObjectName(QStringLiteral("Panel1"));
    rodape->setFrameShape(QFrame::StyledPanel);
    QFont negrito = rodape->font();
    negrito.setBold(true);
    rodape->setFont(negrito);
    auto* linhas = new QHBoxLayout(rodape);
    auto* site = new QLabel(QStringLiteral("Visite nosso site: ") + p.Site, rodape);
    site->setObjectName(QStringLiteral("Label2"));
    auto* email = new QLabel(QStringLiteral("        Email: ") + p.Email, rodape);
    email->setObjectName(QStringLiteral("Label1"));
    linhas->addWidget(site);
    linhas->addWidget(email);
    linhas->addStretch(1);
    coluna->addWidget(rodape);
    setCentralWidget(centro);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar0"));
    m_paineis[0] = new QLabel(QStringLiteral("Usuário :"), m_status);   // no login yet
    m_paineis[0]->setFixedWidth(400);
    // The last panel takes the rest of the bar's width.
    m_paineis[1] = new QLabel(QStringLiteral("Versão : ") + VersaoInstalada(), m_status);
    m_paineis[1]->setMinimumWidth(50);
    m_status->addWidget(m_paineis[0]);
    m_status->addWidget(m_paineis[1], 1);
    setStatusBar(m_status);
}

void TfoMenuFolha::atualizaDisponiveis(const QString& classe)
{
    const bool ok = RegistroForms::instancia().registrado(classe);
    for (auto& [cmd, a] : m_acoes)
        if (cmd->classe == classe) a->setEnabled(ok);
}

QAction* TfoMenuFolha::acao(const QString& nome) const
{
    QString n = nome;
    if (n.endsWith(QLatin1String("Click"))) n.chop(5);
    return findChild<QAction*>(n);
}

void TfoMenuFolha::executa(const QString& handler)
{
    if (QAction* a = acao(handler); a && a->isEnabled()) a->trigger();
}

QString TfoMenuFolha::painelStatus(int i) const { return m_paineis[i]->text(); }
void TfoMenuFolha::setPainelStatus(int i, const QString& texto) { m_paineis[i]->setText(texto); }

void TfoMenuFolha::AtualizaStatusLogin()
{
    const Globais& g = G();
    setPainelStatus(1, QStringLiteral("Versão : ") + g.VersaoSistema);
    setPainelStatus(0, QStringLiteral("Usuário Tovian: ") + g.NomeUsuario + QStringLiteral(" |TS: ") + g.UsuarioWindows
                           + QStringLiteral(" |Ip: ") + g.IpMaquina);
}

void TfoMenuFolha::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The login runs on the first showing only, not when the window comes back from
    // minimised; queued so that it runs inside the message loop.
    if (m_mostrado) return;
    m_mostrado = true;
    QTimer::singleShot(0, this, &TfoMenuFolha::FormShow);
}

void TfoMenuFolha::FormShow() { Btn_LogoffClick(); }

bool TfoMenuFolha::fechaOutrasJanelas()
{
    QList<QPointer<QWidget>> abertas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            abertas.append(w);
    for (const QPointer<QWidget>& w : abertas)
        if (w && w->isVisible() && !w->close()) return false;
    return true;
}

void TfoMenuFolha::Btn_LogoffClick()
{
    // Each open form closes through its own close path first, so that a record being
    // inserted or edited stops the logoff instead of losing its tables to the next company.
    if (!fechaOutrasJanelas()) {
        plat::showWarning(QStringLiteral("Não foi possível fazer o logoff: há uma janela com registro em "
                                         "inclusão ou alteração. Grave ou cancele o registro e tente novamente."));
        return;
    }
    if (executarLogin) {
        // The person who logged off is no longer the one at the desk.
        setPainelStatus(0, QStringLiteral("Usuário :"));
        // A login left without confirmation ends the program, after a logoff too: the
        // earlier session must not stay open to the next person at the desk. After a day's
        // work an Esc must not end it unasked: "Não" shows the login again.
        bool confirmado = executarLogin();
        while (!confirmado && m_jaLogou && !plat::confirmYesNo(MsgSairSemLogin()))
            confirmado = executarLogin();
        if (!confirmado) {
            encerrarAplicacao();
            return;
        }
        m_jaLogou = true;
    }
    setWindowTitle(CaptionMenuFolha());
}

QString MsgSairSemLogin()
{
    return QStringLiteral("O login não foi confirmado. Deseja sair do sistema?\r\n\r\n"
                          "Responda \"Não\" para fazer o login novamente.");
}

void TfoMenuFolha::Btn_SairClick() { encerrarAplicacao(); }

void TfoMenuFolha::SairdoSistema1Click() { Btn_SairClick(); }

void TfoMenuFolha::BtnHelpClick() { AbreCentralAjuda(); }
