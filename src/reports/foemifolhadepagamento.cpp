/*
 * Builds the dialog that collects the options of the payroll sheet and hands them to EmissaoFolha.
 * The constructor creates the boxes with their defaults, ties the order group to the range boxes
 * and ends with FormCreate, which fills the range if either end is empty. Choosing another order
 * rewrites both labels and both ends. Printing copies the boxes as text into an OpcoesFolha, and
 * the numbers are parsed by the print rather than here.
 */
#include "foemifolhadepagamento.h"

#include "folhapagamento.h"
#include "grupoopcoes.h"

#include "schema/codigos.h"
#include "shell/comandos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// The constructor needs these settings for the base class, before any member is set, so they come
// from a free function. The leading :: in that call picks this one over the method of the same
// name.
OpcoesFormRelatorio Opcoes()
{
    OpcoesFormRelatorio o;
    o.nome = QStringLiteral("foEmiFolhadePagamento");
    o.captionSessao = false;
    o.caption = QStringLiteral("Emissao da Folha de Pagamento");
    o.enterProximo = false;
    o.botaoAjuda = false;
    o.nomeImprimir = QStringLiteral("Button1");
    o.textoImprimir = QStringLiteral("Imprimir");
    o.nomeFechar = QStringLiteral("Button2");
    // The part before each dot is an object name set in the constructor, so renaming a box there
    // means changing it here. The other boxes are not listed and start from their defaults.
    o.propriedadesGuardadas = {QStringLiteral("Rg1.ItemIndex"), QStringLiteral("eFtFinal.Text"), QStringLiteral("eFtInicio.Text")};
    return o;
}

// The parent owns the edit, so Qt deletes it together with the form's contents.
QLineEdit* Caixa(QWidget* pai, const char* nome, const QString& texto, int largura)
{
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(largura);
    return e;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, const char* nome = nullptr)
{
    auto* l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QString::fromLatin1(nome));
    return l;
}

} // namespace

// The widgets come first, the connections next and FormCreate last, because it reads Rg1 and the
// range boxes. Called from here, it runs this class's override.
TfoEmiFolhadePagamento::TfoEmiFolhadePagamento(QWidget* parent) : TFormRelatorio(::Opcoes(), parent)
{
    Button1 = BotaoImprimir;
    Button2 = BotaoFechar;
    QWidget* c = Conteudo;
    auto* raiz = new QVBoxLayout(c);
    raiz->setContentsMargins(10, 10, 10, 10);

    // The position of each item is what counts: 0 code, 1 name, 2 position, the same numbers
    // FaixaDaOrdem and the register walk use.
    Rg1 = new GrupoOpcoes(QStringLiteral("Ordem"), {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Cargo")}, 3, c);
    Rg1->setObjectName(QStringLiteral("Rg1"));
    raiz->addWidget(Rg1);

    auto* faixa = new QGridLayout();
    L_eFtInicio = Rotulo(c, QStringLiteral("Inicial"), "L_eFtInicio");
    L_eFtFinal = Rotulo(c, QStringLiteral("Final"), "L_eFtFinal");
    eFtInicio = Caixa(c, "eFtInicio", QString(), 300);
    eFtFinal = Caixa(c, "eFtFinal", QString(), 300);
    faixa->addWidget(L_eFtInicio, 0, 0);
    faixa->addWidget(eFtInicio, 0, 1);
    faixa->addWidget(L_eFtFinal, 1, 0);
    faixa->addWidget(eFtFinal, 1, 1);
    faixa->setColumnStretch(2, 1);
    raiz->addLayout(faixa);

    auto* vinculos = new QGridLayout();
    // Addresses of the members, so that one loop can create each box and store it in its field.
    // The names below must keep the same order.
    QLineEdit** caixas[] = {&eVinculo1, &eVinculo2, &eVinculo3, &eVinculo4, &eVinculo5};
    const char* nomes[] = {"eVinculo1", "eVinculo2", "eVinculo3", "eVinculo4", "eVinculo5"};
    for (int i = 0; i < 5; ++i) {
        // Each category takes one column: label, box, hint. The "0" each box starts with is the
        // mark of an unused slot that the print tests for.
        vinculos->addWidget(Rotulo(c, QStringLiteral("Vinculos (%1)").arg(i + 1)), 0, i);
        *caixas[i] = Caixa(c, nomes[i], QStringLiteral("0"), 70);
        vinculos->addWidget(*caixas[i], 1, i);
        vinculos->addWidget(Rotulo(c, QStringLiteral("0- Todos")), 2, i);
    }
    vinculos->setColumnStretch(5, 1);
    raiz->addLayout(vinculos);

    auto* valores = new QGridLayout();
    epercAposent = Caixa(c, "epercAposent", QStringLiteral("99"), 70);
    ePercProlabore = Caixa(c, "ePercProlabore", QStringLiteral("0"), 90);
    eValorProlabore = Caixa(c, "eValorProlabore", QStringLiteral("0"), 110);
    valores->addWidget(Rotulo(c, QStringLiteral("% Aposent. Especial")), 0, 0);
    valores->addWidget(epercAposent, 1, 0);
    valores->addWidget(Rotulo(c, QStringLiteral("99- Todos")), 2, 0);
    valores->addWidget(Rotulo(c, QStringLiteral("% Prolabore")), 0, 1);
    valores->addWidget(ePercProlabore, 1, 1);
    valores->addWidget(Rotulo(c, QStringLiteral("Valor Prolabore")), 0, 2);
    valores->addWidget(eValorProlabore, 1, 2);
    ewVlr_Juros = Caixa(c, "ewVlr_Juros", QStringLiteral("0"), 110);
    valores->addWidget(Rotulo(c, QStringLiteral("Valor Juros\\Mora")), 0, 3);
    valores->addWidget(ewVlr_Juros, 1, 3);
    ewDescrOutr = Caixa(c, "ewDescrOutr", QString(), 200);
    ewVlr_Outro = Caixa(c, "ewVlr_Outro", QStringLiteral("0"), 110);
    ewOper_Outro = new QComboBox(c);
    ewOper_Outro->setObjectName(QStringLiteral("ewOper_Outro"));
    ewOper_Outro->setEditable(true);
    ewOper_Outro->addItems({QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("N")});
    // Adding items to an empty combo box selects the first one, so the blank start has to be set
    // after addItems.
    ewOper_Outro->setCurrentIndex(-1);
    ewOper_Outro->setFixedWidth(60);
    valores->addWidget(Rotulo(c, QString::fromUtf8("Descrição Outros")), 3, 0, 1, 2);
    valores->addWidget(ewDescrOutr, 4, 0, 1, 2);
    valores->addWidget(Rotulo(c, QStringLiteral("Valor Outro")), 3, 2);
    valores->addWidget(ewVlr_Outro, 4, 2);
    valores->addWidget(ewOper_Outro, 4, 3, Qt::AlignLeft);
    valores->setColumnStretch(4, 1);
    raiz->addLayout(valores);

    raiz->addWidget(Rotulo(c, QStringLiteral("Observacoes")));
    mObservacoes = new QPlainTextEdit(c);
    mObservacoes->setObjectName(QStringLiteral("mObservacoes"));
    // One line break makes two empty blocks, so an untouched box gives two empty remarks, which
    // print the same as none.
    mObservacoes->setPlainText(QStringLiteral("\n"));
    mObservacoes->setFixedHeight(90);
    raiz->addWidget(mObservacoes);

    auto* base = new QHBoxLayout();
    chkQuebraFunc = new QCheckBox(QStringLiteral("Emite uma folha para cada Vinculo"), c);
    chkQuebraFunc->setObjectName(QStringLiteral("chkQuebraFunc"));
    RadioGroup1 = new GrupoOpcoes(QString::fromUtf8("Emitir Funcionários"),
                                  {QStringLiteral("[T]odos"), QStringLiteral("[A]tivos"), QStringLiteral("[I]nativos")}, 3, c);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    base->addWidget(chkQuebraFunc);
    base->addWidget(RadioGroup1, 1);
    raiz->addLayout(base);

    connect(Rg1, &GrupoOpcoes::itemIndexChanged, this, &TfoEmiFolhadePagamento::Rg1Click);
    // In code order the two ends are employee codes, shown filled once the clerk leaves them.
    for (QLineEdit* e : {eFtInicio, eFtFinal})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // The order is tested when the clerk leaves the box, so names and positions stay as
            // typed.
            if (Rg1->itemIndex() != 0) return;
            const QString forma = schema::CompletaCodigo(schema::TipoCodigo::Funcionario, e->text());
            if (forma != e->text()) e->setText(forma);
        });
    FormCreate();
}

TfoEmiFolhadePagamento::~TfoEmiFolhadePagamento() = default;

// The base runs first so that the test below sees whatever it restored. One empty end is enough to
// discard the other and return to the code order.
void TfoEmiFolhadePagamento::FormCreate()
{
    TFormRelatorio::FormCreate();
    // A first opening (nothing stored) starts from the code order and its whole range.
    if (eFtInicio->text().isEmpty() || eFtFinal->text().isEmpty()) {
        // Setting the index to the value it already has cannot be counted on to emit
        // itemIndexChanged, so in that case Rg1Click is called directly. From a stored order 1,
        // the change to 0 is left to the signal.
        const bool mudou = Rg1->itemIndex() != 0;
        Rg1->setItemIndex(0);
        if (!mudou) Rg1Click();
    }
}

// Whatever was typed in the two ends is replaced, since a code range means nothing among names or
// positions. Going from code to position turns 000001 and 999999 into 000 and 999. An index of -1
// counts as 0.
void TfoEmiFolhadePagamento::Rg1Click()
{
    const FaixaOrdem f = FaixaDaOrdem(std::max(0, Rg1->itemIndex()));
    L_eFtInicio->setText(f.rotuloInicio);
    L_eFtFinal->setText(f.rotuloFim);
    eFtInicio->setText(f.inicio);
    eFtFinal->setText(f.fim);
}

// Nothing is validated here; LeOpcoes reports a bad number. The order is raised from -1 to 0,
// while situacao may pass on as -1, which LeOpcoes takes as all employees.
OpcoesFolha TfoEmiFolhadePagamento::Opcoes() const
{
    OpcoesFolha o;
    o.ordem = std::max(0, Rg1->itemIndex());
    o.inicio = eFtInicio->text();
    o.fim = eFtFinal->text();
    o.vinculos = {eVinculo1->text(), eVinculo2->text(), eVinculo3->text(), eVinculo4->text(), eVinculo5->text()};
    o.percAposent = epercAposent->text();
    o.percProlabore = ePercProlabore->text();
    o.valorProlabore = eValorProlabore->text();
    o.descrOutro = ewDescrOutr->text();
    o.valorOutro = ewVlr_Outro->text();
    o.operOutro = ewOper_Outro->currentText();
    o.valorJuros = ewVlr_Juros->text();
    o.umaFolhaPorVinculo = chkQuebraFunc->isChecked();
    o.situacao = RadioGroup1->itemIndex();
    // A block is a typed line, not a wrapped one, and empty lines are kept, so the remark numbers
    // on paper follow the lines of the box.
    for (QTextBlock b = mObservacoes->document()->begin(); b.isValid(); b = b.next()) o.observacoes << b.text();
    return o;
}

// The print object lives for this one call. Its result is not used because Imprime shows its own
// messages, and the form stays open for another print.
void TfoEmiFolhadePagamento::BotaoImprimirClick()
{
    EmissaoFolha folha;
    folha.Imprime(Opcoes());
}

// The factory builds a new form at each call, so no box carries its text from one opening to the
// next except through the stored properties.
void RegistraFolhaPagamento()
{
    RegistraForm(QStringLiteral("TfoEmiFolhadePagamento"), [] { return new TfoEmiFolhadePagamento(); });
}
