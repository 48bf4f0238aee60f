/*
 * Collects an employee range, a print order and three messages, and turns them into payslips on
 * screen. The constructor builds and wires the widgets, then calls FormCreate, which restores the
 * stored state and prepares the work tables. Gerar runs gera, copias and DocumentoEnvelope in that
 * order, each step relying on the one before, and passes the document to g_visualizador or, when
 * that is empty, to the modal preview. Exceptions of that run end in an error box and the form
 * stays open.
 */
#include "forelenvelope.h"

#include "envelopelayout.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/campocodigo.h"
#include "shell/foselecaomultipla.h"
#include "domain/textos.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by all forms of the process and tested at each Gerar, so a replacement also takes effect
// in a form that is already open.
VisualizadorEnvelope g_visualizador;

void mostraPreview(const bandas::DocumentoBandas& documento)
{
    TfoVisualizaPaginas preview;
    preview.setObjectName(QStringLiteral("foVisualizaEnvelope"));
    preview.setTitulo(TituloEnvelope());
    // The preview gets the address, not a copy. exec() returns only after the preview is closed,
    // so the caller's document has to live just for the length of this call.
    preview.setDocumento(&documento);
    preview.exec();
}

// The employee picker over the edit; only the code's digits stay in it.
void escolheFuncionario(QLineEdit* edit)
{
    const ConsultaSelecao c = ConsultaFuncionarios();
    SelecionaRegistros(QStringLiteral("Folha"), c.sql, QString(), QString(), c.campoCodigo, c.campoDescricao,
                       QStringLiteral("Codigo"), QStringLiteral("'"), edit, 1);
    // Runs whatever the outcome of the picker, so text it left in place is filtered as well: "12a"
    // becomes "12".
    edit->setText(SoNumeros(edit->text()));
}
} // namespace

void DefineVisualizadorEnvelope(VisualizadorEnvelope visualizador) { g_visualizador = std::move(visualizador); }

QString TituloEnvelope() { return QStringLiteral("Demonstrativo de Pagamento"); }

TfoRelEnvelope::TfoRelEnvelope(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foRelEnvelope"));
    // Closing deletes the object, so the form must be created with new and no pointer to it used
    // after it has closed, by Fechar or by the title bar.
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint switches off the default title bar set; only the title, system menu and
    // close button named here are requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tovian - Emissão do Envelope:"));

    auto edit = [this](const char* nome, int maximo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // A maximo of 0 keeps Qt's own limit, as for the two code edits; the messages stop at 100
        // characters.
        if (maximo > 0) e->setMaxLength(maximo);
        return e;
    };
    auto lupa = [this](const char* nome) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Pesquisar funcionário"));
        // Without a focus policy the button takes focus neither by click nor by Tab, so pressing
        // it does not by itself count as leaving the code edit, and Tab skips it.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    eFtCodInicial = edit("eFtCodInicial", 0);
    BotaoPesquisaCodFunc = lupa("BotaoPesquisaCodFunc");
    eFtCodFinal = edit("eFtCodFinal", 0);
    CompletaCodigoAoSair(eFtCodInicial, schema::TipoCodigo::Funcionario);
    CompletaCodigoAoSair(eFtCodFinal, schema::TipoCodigo::Funcionario);
    JvXPButton1 = lupa("JvXPButton1");
    cbxOrdemImpressao = new QComboBox(this);
    cbxOrdemImpressao->setObjectName(QStringLiteral("cbxOrdemImpressao"));
    // Being editable, the combo can hold text outside the three items, and Gerar passes on
    // whatever stands there.
    cbxOrdemImpressao->setEditable(true);
    cbxOrdemImpressao->addItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cartão")});
    cbxOrdemImpressao->setCurrentIndex(0);
    edMsg1 = edit("edMsg1", 100);
    edMsg2 = edit("edMsg2", 100);
    edMsg3 = edit("edMsg3", 100);
    BotaoCalcularFolha = new QPushButton(QStringLiteral("Gerar"), this);
    BotaoCalcularFolha->setObjectName(QStringLiteral("BotaoCalcularFolha"));
    Button2 = new QPushButton(QStringLiteral("Fechar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto comLupa = [this](QLineEdit* e, QToolButton* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        e->setFixedWidth(90);
        h->addWidget(e);
        h->addWidget(b);
        h->addStretch();
        return w;
    };
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Funcionário Inicial:"), comLupa(eFtCodInicial, BotaoPesquisaCodFunc));
    campos->addRow(QStringLiteral("Funcionário Final:"), comLupa(eFtCodFinal, JvXPButton1));
    cbxOrdemImpressao->setFixedWidth(140);
    campos->addRow(QStringLiteral("Ordem de Impressão:"), cbxOrdemImpressao);
    campos->addRow(QStringLiteral("Mensagem 1"), edMsg1);
    campos->addRow(QStringLiteral("Mensagem 2"), edMsg2);
    campos->addRow(QStringLiteral("Mensagem 3"), edMsg3);

    auto* painel = new QHBoxLayout;
    painel->addStretch();
    painel->addWidget(BotaoCalcularFolha);
    painel->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addSpacing(8);
    layout->addLayout(painel);
    setFixedSize(560, 250);
    // The size must be fixed first, because rect().center() is half of it: 560 by 250 gives (279,
    // 124), subtracted from the screen's centre to get the top left corner. FormCreate runs later,
    // so a restored position can replace this one.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoRelEnvelope::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoRelEnvelope::JvXPButton1Click);
    connect(BotaoCalcularFolha, &QPushButton::clicked, this, &TfoRelEnvelope::BotaoCalcularFolhaClick);
    connect(Button2, &QPushButton::clicked, this, &TfoRelEnvelope::Button2Click);

    // Both storages must exist before FormCreate, which hands them to RestauraPosicaoForm. The
    // stored keys use the object names set above, so renaming an edit means changing its key too.
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text")};
    JStorageIniFile = new plat::IniStorage(this);
    FormCreate();
}

TfoRelEnvelope::~TfoRelEnvelope() = default;

void TfoRelEnvelope::FormCreate()
{
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    m_gerador.criaTabelas();
    // Comes after the restore so that the employee chosen elsewhere wins over a stored range: with
    // 12 chosen, a restored 5 to 90 becomes 12 to 12. With none chosen the edits stay as they are.
    if (!G().CodFunEscolhido.isEmpty()) {
        eFtCodInicial->setText(G().CodFunEscolhido);
        eFtCodFinal->setText(G().CodFunEscolhido);
    }
}

void TfoRelEnvelope::BotaoPesquisaCodFuncClick()
{
    escolheFuncionario(eFtCodInicial);
    // Picking the first employee also resets the last, giving a range of one. For a wider range
    // the second picker has to be used afterwards, as it changes only the final code.
    eFtCodFinal->setText(eFtCodInicial->text());
}

void TfoRelEnvelope::JvXPButton1Click() { escolheFuncionario(eFtCodFinal); }

void TfoRelEnvelope::BotaoCalcularFolhaClick()
{
    PedidoEnvelope p;
    // The codes lose surrounding blanks; the order and the messages go as typed.
    p.codInicial = eFtCodInicial->text().trimmed();
    p.codFinal = eFtCodFinal->text().trimmed();
    p.ordem = cbxOrdemImpressao->currentText();
    p.mensagens[0] = edMsg1->text();
    p.mensagens[1] = edMsg2->text();
    p.mensagens[2] = edMsg3->text();
    try {
        // A false from gera ends the run here with neither message nor preview.
        if (!m_gerador.gera(p)) return;
        const std::vector<CopiaEnvelope> copias = m_gerador.copias();
        // An empty preview ("Página 0 de 0") would look like a printed run.
        if (copias.empty()) {
            plat::showWarning(QString::fromUtf8("Nenhum funcionário ativo encontrado na faixa informada!"));
            return;
        }
        const auto documento = DocumentoEnvelope(copias);
        if (g_visualizador) g_visualizador(*documento);
        else mostraPreview(*documento);
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    } catch (const std::exception& e) {
        plat::showError(QString::fromStdString(e.what()));
    }
}

void TfoRelEnvelope::Button2Click() { close(); }
