/*
 * Asks the user for one company's additional SEFIP values and returns them as text together with
 * whether they were confirmed. The constructor creates the edits with the defaults of
 * TextosValoresEmpresa and arranges them in rows, and an event filter makes Enter walk through
 * them. "Continuar..." copies the edits into m_c and closes the dialog if Continuar() agrees;
 * "Cancelar..." records the refusal and then closes. After exec() the caller reads resposta(),
 * which must happen while the dialog still exists because it reads the edits again.
 */
#include "fogerasefip_recebevalores.h"

#include "controles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// This class does not set the pointer itself; TfoGeraSefip points it at the dialog around exec()
// and resets it afterwards.
TfoGeraSefip_RecebeValoresEmpresa* foGeraSefip_RecebeValoresEmpresa = nullptr;

namespace {

} // namespace

TfoGeraSefip_RecebeValoresEmpresa::TfoGeraSefip_RecebeValoresEmpresa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foGeraSefip_RecebeValoresEmpresa"));
    setWindowTitle(QStringLiteral("Informe os valores:"));
    GroupBox1 = new QGroupBox(QStringLiteral("Dados adicionais da empresa"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    const sefip::TextosValoresEmpresa d;
    // Input mask for month and year: the 0 makes the first month digit optional, while each 9
    // requires one. The blank is a space, which QLineEdit strips, so an untouched period reads
    // back as "/" and not as empty.
    const QString periodo = QStringLiteral("09/9999; ");
    const int valor = 110;
    // The edits are created in the order in which they are displayed. Qt's tab chain follows
    // creation order, and Enter uses the same chain, so a new edit belongs at its visual position
    // in this list.
    ewLicMat = CriaEdit(GroupBox1, "ewLicMat", d.ewLicMat, valor);
    ewReceita = CriaEdit(GroupBox1, "ewReceita", d.ewReceita, valor);
    ewTipo = CriaEdit(GroupBox1, "ewTipo", d.ewTipo, 30);
    ewRurFis = CriaEdit(GroupBox1, "ewRurFis", d.ewRurFis, valor);
    ewRurJur = CriaEdit(GroupBox1, "ewRurJur", d.ewRurJur, valor);
    ewProces = CriaEdit(GroupBox1, "ewProces", d.ewProces, valor);
    ewProces1 = CriaEdit(GroupBox1, "ewProces1", d.ewProces1, valor);
    ewVara = CriaEdit(GroupBox1, "ewVara", d.ewVara, valor);
    // The periods start blank instead of taking a text from d, leaving just the mask's separator.
    ewIniPerPle = CriaEdit(GroupBox1, "ewIniPerPle", QString(), 70, periodo);
    ewFimPerPle = CriaEdit(GroupBox1, "ewFimPerPle", QString(), 70, periodo);
    ewCompens = CriaEdit(GroupBox1, "ewCompens", d.ewCompens, valor);
    ewTomadComp = CriaEdit(GroupBox1, "ewTomadComp", d.ewTomadComp, 40);
    ewInipercom = CriaEdit(GroupBox1, "ewInipercom", QString(), 70, periodo);
    ewFimPerCom = CriaEdit(GroupBox1, "ewFimPerCom", QString(), 70, periodo);
    ewAntINSS = CriaEdit(GroupBox1, "ewAntINSS", d.ewAntINSS, valor);
    ewAntOutFol = CriaEdit(GroupBox1, "ewAntOutFol", d.ewAntOutFol, valor);
    ewAntINSSRu = CriaEdit(GroupBox1, "ewAntINSSRu", d.ewAntINSSRu, valor);
    ewAntOutRur = CriaEdit(GroupBox1, "ewAntOutRur", d.ewAntOutRur, valor);
    ewAntReceit = CriaEdit(GroupBox1, "ewAntReceit", d.ewAntReceit, valor);
    ewParcFgts1 = CriaEdit(GroupBox1, "ewParcFgts1", d.ewParcFgts1, valor);
    ewParcFgts2 = CriaEdit(GroupBox1, "ewParcFgts2", d.ewParcFgts2, valor);
    ewParcFgtsT = CriaEdit(GroupBox1, "ewParcFgtsT", d.ewParcFgtsT, valor);
    ewVlrCoop = CriaEdit(GroupBox1, "ewVlrCoop", d.ewVlrCoop, valor);

    auto* g = new QGridLayout(GroupBox1);
    int linha = 0;
    // Adds one row, with the caption in column 0 and one or more widgets side by side in column 1.
    // The list must not be empty, as its first widget is dereferenced to become the caption's
    // buddy.
    const auto poe = [&](const QString& rotulo, std::initializer_list<QWidget*> ws) {
        auto* l = new QLabel(rotulo, GroupBox1);
        l->setBuddy(*ws.begin());
        g->addWidget(l, linha, 0);
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch(1);
        // The row counter advances in this last step, after the caption has used it; incrementing
        // earlier would put the caption and its fields on different rows.
        g->addLayout(h, linha++, 1);
    };
    // Created outside the helper because it sits in the middle of the compensation row, between
    // two edits, and has its own buddy.
    auto* tom = new QLabel(QStringLiteral("Tom"), GroupBox1);
    tom->setBuddy(ewTomadComp);
    poe(QStringLiteral("Deducao 13 Salario Licenca Maternidade"), {ewLicMat});
    poe(QStringLiteral("Receita Evento Desportivo/Patrocinio"), {ewReceita});
    poe(QStringLiteral("Tipo - (E/P/A)"), {ewTipo});
    poe(QStringLiteral("Comercial. Producao Rural - Pessoa Fisica"), {ewRurFis});
    poe(QStringLiteral("Comercial. Producao Rural - Pessoa Juridica"), {ewRurJur});
    poe(QStringLiteral("Processo"), {ewProces, ewProces1});
    poe(QStringLiteral("Vara/JCJ"), {ewVara});
    poe(QStringLiteral("Periodo Pleito Reclamatoria Trabalhista"), {ewIniPerPle, ewFimPerPle});
    poe(QStringLiteral("Compensacao"), {ewCompens, tom, ewTomadComp});
    poe(QStringLiteral("Periodo Compensacao"), {ewInipercom, ewFimPerCom});
    poe(QStringLiteral("Recol. Compet.Anterior - Vlr.INSS Folha"), {ewAntINSS});
    poe(QStringLiteral("Recol. Compet.Anterior - Outras Entid. Folha"), {ewAntOutFol});
    poe(QStringLiteral("Recol. Compet.Anterior - Vlr.INSS Prod.Rural"), {ewAntINSSRu});
    poe(QStringLiteral("Recol. Compet.Anterior - Outras Ent.Pr.Rural"), {ewAntOutRur});
    poe(QStringLiteral("Recol. Compet.Anterior - Receitas Desp/Patro"), {ewAntReceit});
    poe(QStringLiteral("Parcelamento FGTS - Categorias 01,02,03 e 05"), {ewParcFgts1});
    poe(QStringLiteral("Parcelamento FGTS - Categoria  04"), {ewParcFgts2});
    poe(QStringLiteral("Parcelamento FGTS - (Deposito + JAM + Multa)"), {ewParcFgtsT});
    poe(QStringLiteral("Vlr. Pago a Cooperativas de Trabalho"), {ewVlrCoop});

    BotaoCalcularFolha = new QPushButton(QStringLiteral("Continuar..."), this);
    BotaoCalcularFolha->setObjectName(QStringLiteral("BotaoCalcularFolha"));
    // Without this, QDialog could treat the button as the default one and let Enter press it,
    // which would conflict with Enter moving between fields.
    BotaoCalcularFolha->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Cancelar..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BotaoCalcularFolha);
    botoes->addWidget(Button1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(GroupBox1);
    l->addLayout(botoes);
    connect(BotaoCalcularFolha, &QPushButton::clicked, this, &TfoGeraSefip_RecebeValoresEmpresa::BotaoCalcularFolhaClick);
    connect(Button1, &QPushButton::clicked, this, &TfoGeraSefip_RecebeValoresEmpresa::Button1Click);
    // Has to run after the last edit is created. The search is recursive, which is needed because
    // the edits are children of GroupBox1 and not of the dialog.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    // The size is taken once the layouts are complete, so that it accounts for the rows and
    // buttons.
    setFixedSize(sizeHint());
}

// Copies the edits through a table pairing a structure member with the widget of the same name.
// The table is rebuilt per call since it holds this dialog's own pointers. An edit missing from it
// would be shown but never returned: its member would keep the structure's default.
sefip::TextosValoresEmpresa TfoGeraSefip_RecebeValoresEmpresa::textos() const
{
    sefip::TextosValoresEmpresa t;
    const std::pair<QString sefip::TextosValoresEmpresa::*, QLineEdit*> campos[] = {
        {&sefip::TextosValoresEmpresa::ewLicMat, ewLicMat},       {&sefip::TextosValoresEmpresa::ewReceita, ewReceita},
        {&sefip::TextosValoresEmpresa::ewTipo, ewTipo},           {&sefip::TextosValoresEmpresa::ewRurFis, ewRurFis},
        {&sefip::TextosValoresEmpresa::ewRurJur, ewRurJur},       {&sefip::TextosValoresEmpresa::ewProces, ewProces},
        {&sefip::TextosValoresEmpresa::ewProces1, ewProces1},     {&sefip::TextosValoresEmpresa::ewVara, ewVara},
        {&sefip::TextosValoresEmpresa::ewIniPerPle, ewIniPerPle}, {&sefip::TextosValoresEmpresa::ewFimPerPle, ewFimPerPle},
        {&sefip::TextosValoresEmpresa::ewCompens, ewCompens},     {&sefip::TextosValoresEmpresa::ewTomadComp, ewTomadComp},
        {&sefip::TextosValoresEmpresa::ewInipercom, ewInipercom}, {&sefip::TextosValoresEmpresa::ewFimPerCom, ewFimPerCom},
        {&sefip::TextosValoresEmpresa::ewAntINSS, ewAntINSS},     {&sefip::TextosValoresEmpresa::ewAntOutFol, ewAntOutFol},
        {&sefip::TextosValoresEmpresa::ewAntINSSRu, ewAntINSSRu}, {&sefip::TextosValoresEmpresa::ewAntOutRur, ewAntOutRur},
        {&sefip::TextosValoresEmpresa::ewAntReceit, ewAntReceit}, {&sefip::TextosValoresEmpresa::ewParcFgts1, ewParcFgts1},
        {&sefip::TextosValoresEmpresa::ewParcFgts2, ewParcFgts2}, {&sefip::TextosValoresEmpresa::ewParcFgtsT, ewParcFgtsT},
        {&sefip::TextosValoresEmpresa::ewVlrCoop, ewVlrCoop},
    };
    for (const auto& [campo, e] : campos) t.*campo = e->text();
    return t;
}

// The texts come from the edits as they stand now, not from the copy in m_c, so they are filled in
// even when the user did not confirm; the caller has to look at the flag.
sefip::RespostaValores TfoGeraSefip_RecebeValoresEmpresa::resposta() const { return {textos(), m_c.confirmou()}; }

void TfoGeraSefip_RecebeValoresEmpresa::BotaoCalcularFolhaClick()
{
    // The copy must precede Continuar(), otherwise the decision would rest on the texts of an
    // earlier click.
    m_c.textos = textos();
    // On refusal the dialog stays open with what was typed. If the type is empty the cursor goes
    // to it; for another cause the focus is left where it is.
    if (m_c.Continuar()) accept();
    else if (m_c.textos.ewTipo.isEmpty()) ewTipo->setFocus();
}

void TfoGeraSefip_RecebeValoresEmpresa::Button1Click()
{
    // Recorded before reject(), which ends exec() and lets the caller read the answer.
    m_c.Cancelar();
    reject();
}

// Sees the events of the edits before they do. Enter moves the focus on, as Tab would, and from
// the last edit it reaches "Continuar...".
bool TfoGeraSefip_RecebeValoresEmpresa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main keyboard's key and Key_Enter the one on the numeric keypad; both
        // are needed.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            // Returning true consumes the key, so neither the edit nor the dialog acts on it as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
