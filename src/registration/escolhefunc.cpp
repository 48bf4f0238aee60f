/*
 * Asks for a year, month, payroll type and employee in a modal dialog and hands them to the
 * caller. EscolhePeriodoFuncionario() runs the whole exchange: it empties G().RetornoSelecao,
 * presets and shows the dialog, and takes a result only when that global holds "Ok" afterwards.
 * The dialog keeps no rules of its own; le() copies its widgets into EscolheFuncControle, which
 * decides, and mostra() copies the answer back. The controller's fields are therefore current only
 * after le().
 */
#include "escolhefunc.h"

#include "painelfiltros.h"
#include "data/db.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "domain/codigofuncionario.h"
#include "shell/dmfolhageral.h"
#include "shell/foselecaomultipla.h"
#include "domain/textos.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TfoEscolheFunc* foEscolheFunc = nullptr;

namespace {
const QString kOk = QStringLiteral("Ok");
}

PeriodoFuncionario PeriodoDaFilial(plat::DataSet& filial)
{
    PeriodoFuncionario p;
    // Both eof and bof mean an empty set, where there is no row to read.
    if (!filial.active() || (filial.eof() && filial.bof())) return p;
    try {
        // "31/05/2024" gives "2024" from position 6 and "05" from position 3, counted from zero;
        // an empty date gives two empty texts.
        const QString data = filial.fieldByName(QStringLiteral("DATA_FOLHA")).asString();   // dd/mm/yyyy
        p.ano = data.mid(6, 4);
        p.mes = data.mid(3, 2);
        p.tipoFolha = filial.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    } catch (const plat::DbError&) {
        // Drops what was already read: a year and month without their payroll type would pass for
        // a whole period.
        return {};
    }
    return p;
}

// ---------------------------------------------------------------- controller

void EscolheFuncControle::Preseleciona(const PeriodoFuncionario& p)
{
    campos.ano = p.ano;
    campos.mes = p.mes;
    campos.tipoFolha = p.tipoFolha;
    // An empty preset must not wipe the employee remembered from the last use.
    if (!p.codFun.isEmpty()) campos.codFun = p.codFun;
}

void EscolheFuncControle::FormShow()
{
    if (TDmFolhaGeral* dm = G().DmFolhaGeral) {
        // When the branch is not found the caller's preset period stays; when it is found its
        // period replaces all three fields, even with empty texts.
        if (dm->PosicionaFilial(G().CodigoEmpresaAtual)) {
            const PeriodoFuncionario f = PeriodoDaFilial(dm->TFilial);
            campos.ano = f.ano;
            campos.mes = f.mes;
            campos.tipoFolha = f.tipoFolha;
        }
    }
    // Last in the order of preference: a preset or remembered employee is already in the field by
    // now and wins.
    if (campos.codFun.isEmpty() && !G().CodFunEscolhido.isEmpty()) campos.codFun = G().CodFunEscolhido;
}

void EscolheFuncControle::AposPesquisaFuncionario()
{
    const QString codigo = SoNumeros(campos.codFun);
    if (!codigo.isEmpty()) G().CodFunEscolhido = codigo;
}

QString EscolheFuncControle::Recusa(int* campo) const
{
    // The fields are checked in the order year, month, employee, and the first refusal is returned
    // alone, so the caller has a single field to focus. An empty employee passes.
    const QString ano = campos.ano.trimmed(), mes = campos.mes.trimmed();
    bool numero = false;
    const int m = mes.toInt(&numero);
    // toInt() alone would accept a sign: "+5" converts to 5 but is refused here, because its
    // digits "5" differ from the text.
    const bool soDigitos = !mes.isEmpty() && SoNumeros(mes) == mes;
    if (ano.size() != 4 || SoNumeros(ano) != ano) {
        if (campo) *campo = 0;
        return QString::fromUtf8("Ano inválido: informe o ano com quatro dígitos.");
    }
    if (!soDigitos || !numero || m < 1 || m > 12) {
        if (campo) *campo = 1;
        return QString::fromUtf8("Mês inválido: informe um mês de 1 a 12.");
    }
    // A code longer than the field names nobody: cut, it would name another employee.
    // Only its digits are the code.
    const QString codfun = SoNumeros(campos.codFun);
    const int largura = schema::larguraCodigo(schema::TipoCodigo::Funcionario);
    if (codfun.size() > largura) {
        if (campo) *campo = 2;
        return QString::fromUtf8("Código do funcionário inválido: %1 tem mais de %2 dígitos.").arg(codfun).arg(largura);
    }
    return {};
}

void EscolheFuncControle::Escolher() { G().RetornoSelecao = kOk; }

void EscolheFuncControle::Abandonar() { G().RetornoSelecao.clear(); }

PeriodoFuncionario EscolheFuncControle::Resultado() const
{
    // Meant for fields that Recusa() has passed; nothing is checked again here. The payroll type
    // goes back untouched.
    PeriodoFuncionario r = campos;
    r.ano = campos.ano.trimmed();
    r.mes = schema::CompletaCodigo(schema::TipoCodigo::Mes, campos.mes);
    // Also strips the apostrophes the picker puts round a code: '000007' becomes 000007.
    r.codFun = SoNumeros(campos.codFun);
    // The code under which the register holds the employee the digits name ("7" may be
    // "000007", or "7" itself in a converted company), so that her events are found.
    r.codFun = codfun::FormaGravada(QStringLiteral("Folha"), r.codFun);
    return r;
}

// ---------------------------------------------------------------- form

TfoEscolheFunc::TfoEscolheFunc(QWidget* parent) : QDialog(parent)
{
    // The object name is also handed to RestauraPosicaoForm() below, so it must be set before that
    // call.
    setObjectName(QStringLiteral("foEscolheFunc"));
    setWindowTitle(QStringLiteral("Tovian - Folha de Pagamento - Escolha o filtro:"));
    // A fixed border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);
    PainelFiltros p = CriaPainelFiltros(this);
    JVLG_PainelFiltros = p.JVLG_PainelFiltros;
    eFT_Ano = p.eFT_Ano;
    eFT_Mes = p.eFT_Mes;
    eCbxTipoFolha = p.eCbxTipoFolha;
    eFT_CodFun = p.eFT_CodFun;
    BotaoPesquisaCodFunc = AdicionaBotaoPesquisa(eFT_CodFun->parentWidget(), QStringLiteral("BotaoPesquisaCodFunc"));
    raiz->addWidget(JVLG_PainelFiltros);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BotaoGravar = new QPushButton(QStringLiteral("Escolher"), this);
    BotaoGravar->setObjectName(QStringLiteral("BotaoGravar"));
    BotaoCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotaoCancelar->setObjectName(QStringLiteral("BotaoCancelar"));
    for (QPushButton* b : {BotaoGravar, BotaoCancelar}) {
        // Push buttons in a QDialog are auto-default, so Enter would press one of them; here Enter
        // has to move to the next control, which eventFilter() does.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    setTabOrder(eFT_Ano, eFT_Mes);
    setTabOrder(eFT_Mes, eCbxTipoFolha);
    setTabOrder(eCbxTipoFolha, eFT_CodFun);
    setTabOrder(eFT_CodFun, BotaoPesquisaCodFunc);
    setTabOrder(BotaoPesquisaCodFunc, BotaoGravar);
    setTabOrder(BotaoGravar, BotaoCancelar);
    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoEscolheFunc::BotaoPesquisaCodFuncClick);
    connect(BotaoGravar, &QPushButton::clicked, this, &TfoEscolheFunc::BotaoGravarClick);
    connect(BotaoCancelar, &QPushButton::clicked, this, &TfoEscolheFunc::BotaoCancelarClick);
    // The payroll type's inner edit is watched beside the combo box itself. lineEdit() is null
    // unless the combo box is editable, so the panel must build it so.
    for (QWidget* w : {static_cast<QWidget*>(eFT_Ano), static_cast<QWidget*>(eFT_Mes),
                       static_cast<QWidget*>(eCbxTipoFolha), static_cast<QWidget*>(eCbxTipoFolha->lineEdit()),
                       static_cast<QWidget*>(eFT_CodFun)})
        w->installEventFilter(this);
    // The size is settled before the window is placed, because centring uses rect(). On a free
    // area of 1920 x 1040 a 400 x 200 window goes to 959 - 199 = 760 and 519 - 99 = 420.
    adjustSize();
    setFixedSize(sizeHint());

    // FormCreate: centred the first time, then as the user left it, with the remembered employee.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    JStorageIniFile = new plat::IniStorage(this);
    JStorageIniFile->setObjectName(QStringLiteral("JStorageIniFile"));
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->setObjectName(QStringLiteral("JStoragePos"));
    // Named before the restore below, which is to bring back the employee's text along with the
    // placement.
    JStoragePos->storedProps = {QStringLiteral("eFT_CodFun.Text")};
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    // Takes the restored employee into the controller, so that it agrees with the widgets from the
    // start.
    le();
}

TfoEscolheFunc::~TfoEscolheFunc() = default;

void TfoEscolheFunc::le()
{
    const FiltroOcorrencias f = LeFiltro({JVLG_PainelFiltros, eFT_Ano, eFT_Mes, eCbxTipoFolha, eFT_CodFun, nullptr});
    m_c.campos = {f.ano, f.mes, f.tipoFolha, f.codFun};
}

void TfoEscolheFunc::mostra()
{
    const PeriodoFuncionario& c = m_c.campos;
    MostraFiltro({JVLG_PainelFiltros, eFT_Ano, eFT_Mes, eCbxTipoFolha, eFT_CodFun, nullptr}, {c.ano, c.mes, c.tipoFolha, c.codFun, {}});
}

void TfoEscolheFunc::Preseleciona(const PeriodoFuncionario& p)
{
    // Read first, so that mostra() writes the remembered employee back when the preset carries
    // none.
    le();
    m_c.Preseleciona(p);
    mostra();
}

void TfoEscolheFunc::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // reloading then would overwrite what the user has typed.
    if (!e->spontaneous()) {
        le();
        m_c.FormShow();
        mostra();
        eFT_Ano->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(e);
}

void TfoEscolheFunc::BotaoPesquisaCodFuncClick()
{
    SelecionaConsulta(ConsultaFuncionarios(), eFT_CodFun, 1);
    // The picker writes to the widget only, so the controller must read it before the code is
    // remembered.
    le();
    m_c.AposPesquisaFuncionario();
}

void TfoEscolheFunc::BotaoGravarClick()
{
    le();
    int campo = 0;
    if (const QString recusa = m_c.Recusa(&campo); !recusa.isEmpty()) {
        plat::showWarning(recusa);
        // The numbers are those Recusa() reports; the payroll type has none, as it is not refused.
        QLineEdit* e = campo == 0 ? eFT_Ano : campo == 1 ? eFT_Mes : eFT_CodFun;
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        return;
    }
    // Set before closing, since the caller judges the outcome by this global after exec() returns.
    // The base done() is called directly, and the fields need no second reading because le() ran
    // above.
    m_c.Escolher();
    QDialog::done(QDialog::Accepted);
}

// reject() ends in the virtual done(), so this way out also empties RetornoSelecao.
void TfoEscolheFunc::BotaoCancelarClick() { reject(); }

void TfoEscolheFunc::done(int r)
{
    // Only "Escolher" confirms; Esc, the close box and "Cancelar" come here rejected.
    if (r != QDialog::Accepted || G().RetornoSelecao != kOk) m_c.Abandonar();
    le();
    QDialog::done(r);
}

bool TfoEscolheFunc::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // Returning true keeps the key from the control and the dialog. Enter with Shift, Ctrl
            // or Alt held is left to the usual handling.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

std::optional<PeriodoFuncionario> EscolhePeriodoFuncionario(const PeriodoFuncionario& preset, QWidget* dono)
{
    // An "Ok" left over from an earlier choice would otherwise turn a cancelled dialog into a
    // confirmed one.
    G().RetornoSelecao.clear();
    // Held by the window that asks (the events screen, the undo form): a click on the main
    // window then cannot put that window behind it while the chooser waits over it.
    auto form = std::make_unique<TfoEscolheFunc>(dono ? dono : QApplication::activeWindow());
    form->setWindowModality(Qt::ApplicationModal);
    foEscolheFunc = form.get();
    form->Preseleciona(preset);
    form->exec();
    std::optional<PeriodoFuncionario> r;
    // The values are read while the form still exists; it is freed when this function returns,
    // after the global pointer to it has been emptied.
    if (G().RetornoSelecao == kOk) r = form->controle().Resultado();
    foEscolheFunc = nullptr;
    return r;
}
