/*
 * Builds the SEFIP dialog, restores what was remembered for the current company and drives the
 * generator from the "Gerar" button. The constructor takes its starting texts from a default
 * FormularioSefip, and FormCreate then overlays the company's saved values and a previously chosen
 * employee. On "Gerar", formulario copies the widgets into a plain structure for the generator,
 * which calls back into the form for a company's extra values and to report accepted ones.
 * GuardaValores writes those to the section that FormCreate reads, and both walk the same
 * kLembrados table, so saving and loading stay in step.
 */
#include "fogerasefip.h"

#include "fogerasefip_recebevalores.h"
#include "gradeempresasview.h"
#include "data/db.h"
#include "platform/formstorage.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "shell/campocodigo.h"
#include "shell/foselecaomultipla.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "controles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it follows the form's lifetime without
// an owner having to maintain it.
TfoGeraSefip* foGeraSefip = nullptr;

namespace {

QCheckBox* marca(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QGroupBox* grupo(QWidget* pai, const char* nome, const QString& titulo)
{
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(QString::fromLatin1(nome));
    return g;
}

// Label above its control.
QWidget* rotulado(QWidget* pai, const QString& rotulo, QWidget* w, QWidget* extra = nullptr)
{
    auto* box = new QWidget(pai);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* l = new QLabel(rotulo, box);
    // The buddy link ties the caption to its control, which lets Qt associate the two for
    // accessibility.
    l->setBuddy(w);
    v->addWidget(l);
    auto* h = new QHBoxLayout;
    h->setSpacing(2);
    // The control was created under the group box; adding it here moves it into this small
    // container, so its direct parent changes while its object name stays.
    h->addWidget(w);
    if (extra) h->addWidget(extra);
    // The stretch takes the spare width, keeping the control and its search button together at the
    // left.
    h->addStretch(1);
    v->addLayout(h);
    return box;
}

// Input mask for dates: eight required digits, with a space as the blank after the semicolon.
// QLineEdit strips blanks but keeps separators, so an untouched date reads back as "//" and not as
// an empty string.
const QString kMascaraData = QStringLiteral("99/99/9999; ");

// The typed values a run keeps for the next one of the same company, in the form's settings
// file; the payment dates change from month to month and are not kept.
struct ValorLembrado {
    // Key within the company's section; it is written and read by this exact text, so renaming it
    // loses the values already saved.
    const char* nome;
    // Where GuardaValores takes the value from: the form data that the generator hands back, not
    // the edit.
    QString sefip::FormularioSefip::*campo;
    // Where FormCreate puts the saved text.
    QLineEdit* TfoGeraSefip::*edit;
};
// One row is enough to have a value both saved and restored. For the first row, GuardaValores
// writes f.evCod_Recol under "evCod_Recol", and FormCreate later sets that text in the evCod_Recol
// edit.
const ValorLembrado kLembrados[] = {
    {"evCod_Recol", &sefip::FormularioSefip::evCod_Recol, &TfoGeraSefip::evCod_Recol},
    {"evModalidade", &sefip::FormularioSefip::evModalidade, &TfoGeraSefip::evModalidade},
    {"evTipo_Remes", &sefip::FormularioSefip::evTipo_Remes, &TfoGeraSefip::evTipo_Remes},
    {"evInd_FGTS", &sefip::FormularioSefip::evInd_FGTS, &TfoGeraSefip::evInd_FGTS},
    {"evInd_INSS", &sefip::FormularioSefip::evInd_INSS, &TfoGeraSefip::evInd_INSS},
    {"evCod_Res", &sefip::FormularioSefip::evCod_Res, &TfoGeraSefip::evCod_Res},
};

} // namespace

// Builds one section name per company: code 7 gives "UltimaGeracao_7". Saving and loading both go
// through here, so a change of format orphans the sections already written.
QString SecaoValoresSefip(int codigoEmpresa) { return QStringLiteral("UltimaGeracao_%1").arg(codigoEmpresa); }

TfoGeraSefip::TfoGeraSefip(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foGeraSefip"));
    setWindowTitle(QStringLiteral("Tovian - Geração da SEFIP:"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Published before the widgets exist; code reached from this constructor must not use the
    // pointer to get at them yet.
    foGeraSefip = this;

    auto* gComp = grupo(this, "GroupBox1", QStringLiteral("Competência"));
    eMCompetencia = CriaEdit(gComp, "eMCompetencia", QString(), 70, QStringLiteral("99/9999;_"));
    eCbxTipoFolha = new QComboBox(gComp);
    eCbxTipoFolha->setObjectName(QStringLiteral("eCbxTipoFolha"));
    eCbxTipoFolha->addItems(schema::itensTipoFolha());
    // The folha type is displayed but cannot be changed by the user here.
    eCbxTipoFolha->setEnabled(false);
    auto* lc = new QHBoxLayout(gComp);
    lc->addWidget(rotulado(gComp, QStringLiteral("Competencia"), eMCompetencia));
    lc->addWidget(rotulado(gComp, QStringLiteral("Tipo Folha"), eCbxTipoFolha));

    auto* gFun = grupo(this, "GroupBox2", QStringLiteral("Seleção de Funcionários"));
    eFtCodInicial = CriaEdit(gFun, "eFtCodInicial", QString(), 70);
    eFtCodFinal = CriaEdit(gFun, "eFtCodFinal", QString(), 70);
    CompletaCodigoAoSair(eFtCodInicial, schema::TipoCodigo::Funcionario);
    CompletaCodigoAoSair(eFtCodFinal, schema::TipoCodigo::Funcionario);
    BotaoPesquisaCodFunc = new QToolButton(gFun);
    BotaoPesquisaCodFunc->setObjectName(QStringLiteral("BotaoPesquisaCodFunc"));
    JvXPButton1 = new QToolButton(gFun);
    JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    for (QToolButton* b : {BotaoPesquisaCodFunc, JvXPButton1}) b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // A default-constructed structure supplies the initial texts below, so the defaults are
    // defined in one place, with the generator's input type.
    const sefip::FormularioSefip d;
    ePisInicial = CriaEdit(gFun, "ePisInicial", d.ePisInicial, 100);
    ePisFinal = CriaEdit(gFun, "ePisFinal", d.ePisFinal, 100);
    chkwRecIndiv = marca(gFun, "chkwRecIndiv", QStringLiteral("Recol. Individual."));
    chkwCBOAntigo = marca(gFun, "chkwCBOAntigo", QStringLiteral("CBO Antigo"));
    auto* lf = new QGridLayout(gFun);
    lf->addWidget(rotulado(gFun, QStringLiteral("Funcionário Inicial:"), eFtCodInicial, BotaoPesquisaCodFunc), 0, 0);
    lf->addWidget(rotulado(gFun, QStringLiteral("Funcionário Final:"), eFtCodFinal, JvXPButton1), 0, 1);
    lf->addWidget(rotulado(gFun, QStringLiteral("Pis Inicial"), ePisInicial), 1, 0);
    lf->addWidget(rotulado(gFun, QStringLiteral("Pis Final"), ePisFinal), 1, 1);
    lf->addWidget(chkwRecIndiv, 2, 0);
    lf->addWidget(chkwCBOAntigo, 2, 1);

    // The FGTS and INSS groups: an indicator and a collection date each.
    const auto complemento = [&](const char* nome, const QString& titulo, const char* nomeInd, const QString& ind,
                                 const QString& rotuloInd, const char* nomeData, const QString& rotuloData,
                                 QLineEdit*& eInd, QLineEdit*& eData) {
        auto* g = grupo(this, nome, titulo);
        eInd = CriaEdit(g, nomeInd, ind, 70);
        eData = CriaEdit(g, nomeData, QString(), 90, kMascaraData);
        auto* l = new QHBoxLayout(g);
        l->addWidget(rotulado(g, rotuloInd, eInd));
        l->addWidget(rotulado(g, rotuloData, eData));
        return g;
    };
    auto* gFgts = complemento("GroupBox3", QStringLiteral("Complemento FGTS"), "evInd_FGTS", d.evInd_FGTS,
                              QStringLiteral("Ind. Recolhimento FGTS"), "evDtaPagFGTS", QStringLiteral("Data Recolhimento FGTS"),
                              evInd_FGTS, evDtaPagFGTS);
    auto* gInss = complemento("GroupBox4", QStringLiteral("Complemento INSS"), "evInd_INSS", d.evInd_INSS,
                              QStringLiteral("Ind. Recol. INSS"), "evDtaPagINSS", QStringLiteral("Data Recol. INSS"),
                              evInd_INSS, evDtaPagINSS);

    auto* gResp = grupo(this, "GroupBox5", QStringLiteral("Responsável"));
    evCod_Res = CriaEdit(gResp, "evCod_Res", d.evCod_Res, 50);
    CompletaCodigoAoSair(evCod_Res, schema::TipoCodigo::Responsavel);
    auto* lr = new QHBoxLayout(gResp);
    lr->addWidget(rotulado(gResp, QStringLiteral("Codigo"), evCod_Res));

    auto* gProc = grupo(this, "GroupBox6", QStringLiteral("Processamento"));
    evCod_Recol = CriaEdit(gProc, "evCod_Recol", d.evCod_Recol, 50);
    evModalidade = CriaEdit(gProc, "evModalidade", d.evModalidade, 50);
    evTipo_Remes = CriaEdit(gProc, "evTipo_Remes", d.evTipo_Remes, 50);
    chkwVariasEmp = marca(gProc, "chkwVariasEmp", QStringLiteral("Proc.Varias Empresas"));
    BotaoCalcularFolha = new QPushButton(QStringLiteral("Gerar"), gProc);
    BotaoCalcularFolha->setObjectName(QStringLiteral("BotaoCalcularFolha"));
    BotaoCalcularFolha->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Button2 = new QPushButton(QStringLiteral("Fechar"), gProc);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then click one. Turning this off keeps Enter from starting a run or closing the form.
    for (QPushButton* b : {BotaoCalcularFolha, Button2}) b->setAutoDefault(false);
    auto* lp = new QGridLayout(gProc);
    lp->addWidget(rotulado(gProc, QStringLiteral("Cod. Recolhimento"), evCod_Recol), 0, 0);
    lp->addWidget(rotulado(gProc, QStringLiteral("Modal"), evModalidade), 0, 1);
    lp->addWidget(rotulado(gProc, QStringLiteral("Tipo Remessa"), evTipo_Remes), 0, 2);
    lp->addWidget(chkwVariasEmp, 1, 0, 1, 3);
    auto* bs = new QHBoxLayout;
    bs->addStretch(1);
    bs->addWidget(BotaoCalcularFolha);
    bs->addWidget(Button2);
    lp->addLayout(bs, 2, 0, 1, 3);

    auto* gEmp = grupo(this, "GroupBox7", QStringLiteral("Empresas"));
    JvDBGrid1 = new GradeEmpresasView(gEmp);
    auto* le = new QVBoxLayout(gEmp);
    le->addWidget(JvDBGrid1);

    auto* esquerda = new QVBoxLayout;
    for (QWidget* g : {gComp, gFun, gFgts, gInss, gResp}) esquerda->addWidget(g);
    esquerda->addStretch(1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(gProc);
    direita->addWidget(gEmp, 1);
    auto* l = new QHBoxLayout(this);
    l->addLayout(esquerda);
    l->addLayout(direita, 1);

    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoGeraSefip::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoGeraSefip::JvXPButton1Click);
    connect(BotaoCalcularFolha, &QPushButton::clicked, this, &TfoGeraSefip::BotaoCalcularFolhaClick);
    connect(Button2, &QPushButton::clicked, this, &TfoGeraSefip::Button2Click);

    JStoragePos = new plat::FormStorage(this);
    JStorageIniFile = new plat::IniStorage(this);
    // Names widget properties as object name, dot, property. The first parts must match the object
    // names given to the two edits above, and the list has to be set before FormCreate passes
    // JStoragePos on.
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text")};
    resize(820, 560);
    setFixedSize(size());
    // Comes last because it writes into edits and uses the storage objects created above.
    FormCreate();
}

TfoGeraSefip::~TfoGeraSefip()
{
    if (foGeraSefip == this) foGeraSefip = nullptr;
}

// Applies the sources in rising priority: constructor defaults, then the position restore, then
// the company's saved values, then the chosen employee. Reordering the steps would change which
// one wins.
void TfoGeraSefip::FormCreate()
{
    // A database error while loading the companies is shown and the form still opens, without the
    // list. Exceptions of other types are not caught here.
    try {
        JvDBGrid1->mostra(GradeEmpresasUsuario());
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    }
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    // The values of the company's last run that passed the checks; the defaults before one.
    const plat::IniFile ini(JStorageIniFile->fileName);
    const QString secao = SecaoValoresSefip(G().CodigoEmpresaLista);
    // The existence test matters: a key that is absent leaves the constructor's default in the
    // edit instead of replacing it.
    for (const ValorLembrado& v : kLembrados)
        if (ini.valueExists(secao, QLatin1String(v.nome))) (this->*v.edit)->setText(ini.readString(secao, QLatin1String(v.nome)));
    // An employee already chosen elsewhere becomes both ends of the range, overriding whatever the
    // edits held. With none chosen they are left alone.
    if (!G().CodFunEscolhido.isEmpty()) {
        eFtCodInicial->setText(G().CodFunEscolhido);
        eFtCodFinal->setText(G().CodFunEscolhido);
    }
}

// Takes a snapshot of the widgets without checking or converting anything; the masked dates go
// along with their separators. Members not assigned here keep the defaults of FormularioSefip.
sefip::FormularioSefip TfoGeraSefip::formulario() const
{
    sefip::FormularioSefip f;
    f.ePisInicial = ePisInicial->text();
    f.ePisFinal = ePisFinal->text();
    f.chkwRecIndiv = chkwRecIndiv->isChecked();
    f.chkwCBOAntigo = chkwCBOAntigo->isChecked();
    f.evCod_Recol = evCod_Recol->text();
    f.evModalidade = evModalidade->text();
    f.evTipo_Remes = evTipo_Remes->text();
    f.evInd_FGTS = evInd_FGTS->text();
    f.evDtaPagFGTS = evDtaPagFGTS->text();
    f.evInd_INSS = evInd_INSS->text();
    f.evDtaPagINSS = evDtaPagINSS->text();
    f.evCod_Res = evCod_Res->text();
    f.empresas = JvDBGrid1->empresas();
    return f;
}

void TfoGeraSefip::BotaoPesquisaCodFuncClick()
{
    // The copy below is unconditional, so the range collapses to one employee: with 10 to 50 typed
    // and the initial code still 10 afterwards, it becomes 10 to 10. To search for a wider range,
    // the final code is picked second, with the other button.
    SelecionaCodigo(ConsultaFuncionarios(), eFtCodInicial);
    eFtCodFinal->setText(eFtCodInicial->text());
}

void TfoGeraSefip::JvXPButton1Click() { SelecionaCodigo(ConsultaFuncionarios(), eFtCodFinal); }

void TfoGeraSefip::BotaoCalcularFolhaClick()
{
    // The generator calls this when it needs a company's extra values. A new dialog is built per
    // call, so nothing typed for one company shows up for the next.
    sefip::GeradorSefip gerador([this](const EmpresaGrade&) {
        TfoGeraSefip_RecebeValoresEmpresa dlg(this);
        // The global points at a stack object, so it is valid just while exec() runs and is reset
        // before the dialog goes out of scope.
        foGeraSefip_RecebeValoresEmpresa = &dlg;
        dlg.exec();
        foGeraSefip_RecebeValoresEmpresa = nullptr;
        // The result of exec() is not used; whether the user confirmed travels inside the answer.
        return dlg.resposta();
    });
    // Must be assigned before Gera runs. Both callbacks capture this, which holds because the
    // generator is local and ends before the form can be freed.
    gerador.valoresAceitos = [this](const sefip::FormularioSefip& f) { GuardaValores(f); };
    // The widgets are read once, before the run starts. On false the form stays open with its
    // contents, so the user can correct them and try again.
    if (gerador.Gera(formulario())) close();
}

void TfoGeraSefip::GuardaValores(const sefip::FormularioSefip& f)
{
    try {
        plat::IniFile ini(JStorageIniFile->fileName);
        // Deferred mode is switched on before the writes and flush() follows the last one; keep
        // these steps together and in this order, since the object is local and goes away right
        // after.
        ini.setDeferred(true);
        const QString secao = SecaoValoresSefip(G().CodigoEmpresaLista);
        for (const ValorLembrado& v : kLembrados) ini.writeString(secao, QLatin1String(v.nome), f.*v.campo);
        ini.flush();
    } catch (const std::exception& e) {
        // Only next month's typing depends on it; the run goes on.
        qWarning("%s", e.what());
    }
}
