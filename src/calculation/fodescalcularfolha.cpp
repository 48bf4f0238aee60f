/*
 * Shows the period, payroll type and employee picked in a chooser, and runs the undo for that
 * choice. The chooser's answer goes into the controller m_c, and mostraValores copies it from
 * there to the disabled widgets. The employee code then drives a lookup in TabFunc, whose current
 * record supplies the name shown. Descalcular runs on m_c, so changing a widget's text alone does
 * not change what is undone.
 */
#include "fodescalcularfolha.h"

#include "data/db.h"
#include "platform/messages.h"
#include "registration/escolhefunc.h"
#include "schema/codigos.h"
#include "shell/layouts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfoDescalcularFolha> foDescalcularFolha;

// The static is built on the first call and returned by reference, so a function assigned to it
// serves the later calls, including the one made while the form is being constructed.
EscolhaDescalculo& EscolhaPeriodoDescalculo()
{
    static EscolhaDescalculo e = [](const PeriodoFuncionario& p) { return EscolhePeriodoFuncionario(p); };
    return e;
}

namespace {

QLineEdit* campo(QWidget* pai, const char* nome, int largura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(largura);
    e->setEnabled(false);
    return e;
}

} // namespace

TfoDescalcularFolha::TfoDescalcularFolha(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("foDescalcularFolha"));
    setWindowTitle(QStringLiteral("Tovian - Descalcular Folha:"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before the chooser opens below, so the pointer already finds the form while the
    // constructor is still running; as a QPointer it turns null when the form is destroyed.
    foDescalcularFolha = this;

    eFT_Ano = campo(this, "eFT_Ano", 50);
    eFT_Ano->setMaxLength(4);
    eFT_Mes = campo(this, "eFT_Mes", 30);
    eFT_Mes->setMaxLength(2);
    eCbxTipoFolha = new QComboBox(this);
    eCbxTipoFolha->setObjectName(QStringLiteral("eCbxTipoFolha"));
    eCbxTipoFolha->setEditable(true);   // the chooser may give back the letter alone
    eCbxTipoFolha->addItems({QStringLiteral("F - Folha"), QString::fromUtf8("I - Férias"), QString::fromUtf8("D - 13º Salário"),
                             QStringLiteral("A - Adiantamento"), QString::fromUtf8("P - Provisão Férias"),
                             QString::fromUtf8("Q - Provisão 13º Salário")});
    // Filling an empty combo selects its first entry, so the selection is removed to keep "F -
    // Folha" from showing before a choice is made.
    eCbxTipoFolha->setCurrentIndex(-1);
    eCbxTipoFolha->setEditText(QString());
    eCbxTipoFolha->setMinimumWidth(170);
    eCbxTipoFolha->setEnabled(false);
    eFT_CodFun = campo(this, "eFT_CodFun", 60);
    DBEdit1 = campo(this, "DBEdit1", 260);

    auto* grade = new QGridLayout;
    const std::pair<const char*, QWidget*> colunas[] = {
        {"Ano", eFT_Ano}, {"Mês", eFT_Mes}, {"Tipo Folha", eCbxTipoFolha}, {"Código \\ Nome do Funcionário", eFT_CodFun}};
    int col = 0;
    for (const auto& [rotulo, w] : colunas) {
        // The code's label also stands over the name beside it.
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), 0, col, 1, w == eFT_CodFun ? 2 : 1);
        grade->addWidget(w, 1, col++);
    }
    // After the loop col is 4: the code sits in column 3 and its label spans columns 3 and 4, so
    // the name lands under the same label.
    grade->addWidget(DBEdit1, 1, col);

    BotaoPesquisa = new QPushButton(QString::fromUtf8("Período"), this);
    BotaoPesquisa->setObjectName(QStringLiteral("BotaoPesquisa"));
    Button1 = new QPushButton(QStringLiteral("Descalcular"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Sair"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BotaoPesquisa);
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);

    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(grade);
    coluna->addLayout(botoes);
    coluna->setSizeConstraint(QLayout::SetFixedSize);

    connect(BotaoPesquisa, &QPushButton::clicked, this, &TfoDescalcularFolha::BotaoPesquisaClick);
    connect(Button1, &QPushButton::clicked, this, &TfoDescalcularFolha::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfoDescalcularFolha::Button2Click);
    connect(eFT_CodFun, &QLineEdit::textChanged, this, &TfoDescalcularFolha::eFT_CodFunChange);
    CentraNaTela(this);

    // FormCreate: the employees open on the first one, then the chooser opens.
    TabFunc = std::make_unique<plat::Table>(QStringLiteral("Folha"), QStringLiteral("CADFUN.db"));
    // The table has to be open before the chooser runs, because a confirmed choice searches it
    // through eFT_CodFunChange.
    TabFunc->open();
    TabFunc->first();
    mostraNome();
    BotaoPesquisaClick();
}

// Defined here, where plat::Table is a complete type, because unique_ptr needs that to delete the
// table and the header only declares the class.
TfoDescalcularFolha::~TfoDescalcularFolha() = default;

void TfoDescalcularFolha::BotaoPesquisaClick()
{
    const std::optional<PeriodoFuncionario> escolha = EscolhaPeriodoDescalculo()(m_c.valores);
    if (!escolha) return;
    m_c.TomaEscolha(*escolha);
    mostraValores();
}

void TfoDescalcularFolha::mostraValores()
{
    eFT_Ano->setText(m_c.valores.ano);
    eFT_Mes->setText(m_c.valores.mes);
    eCbxTipoFolha->setEditText(m_c.valores.tipoFolha);
    eFT_CodFun->setText(m_c.valores.codFun);
    // textChanged fires only when the text differs, so picking the same employee again would skip
    // the lookup without this call.
    eFT_CodFunChange();
}

void TfoDescalcularFolha::eFT_CodFunChange()
{
    // The name of the employee whose rows the undo deletes, under any stored form of the code;
    // an unknown code shows no name (another employee's would pass for it).
    const QString codigo = eFT_CodFun->text();
    if (codigo.isEmpty()) return;
    for (const QString& forma : schema::formasCodigo(schema::TipoCodigo::Funcionario, codigo))
        if (TabFunc->locate({{QStringLiteral("CODFUN"), forma}})) {
            mostraNome();
            return;
        }
    DBEdit1->clear();
}

void TfoDescalcularFolha::mostraNome()
{
    // eof and bof together mean an empty table, which has no record to read a name from.
    DBEdit1->setText(TabFunc->eof() && TabFunc->bof() ? QString() : TabFunc->fieldByName(QStringLiteral("NOME")).asString());
}

// The form closes only when Descalcular returns true; a false result or a database error leaves it
// open.
void TfoDescalcularFolha::Button1Click()
{
    bool feito = false;
    try {
        feito = m_c.Descalcular();
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return;
    }
    if (feito) close();
}

void TfoDescalcularFolha::Button2Click() { close(); }
