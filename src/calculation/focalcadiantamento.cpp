/*
 * Builds the salary advance form and carries one run from its edits to its message boxes. The
 * constructor creates the widgets, connects the buttons and restores the placement; the first show
 * then fills in the branch's values, the range and the base month. Calcular copies the edits into
 * an OpcoesAdiantamento, hands it to a CalculoAdiantamento made for that click, and shows the log
 * before any box. A run ends in one box only: an error, a refusal, the missing percentage or the
 * usual closing text.
 */
#include "focalcadiantamento.h"

#include "adiantamento.h"
#include "fimcalculo.h"
#include "formcalculo.h"

#include "data/db.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/foselecaomultipla.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfoCalcAdiantamento> foCalcAdiantamento;

TfoCalcAdiantamento::TfoCalcAdiantamento(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("foCalcAdiantamento"));
    setWindowTitle(QStringLiteral("Calculo do Adiantamento"));
    // Closing the form frees it, so it has to be created with new. The QPointer set below then
    // turns null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    foCalcAdiantamento = this;

    auto* coluna = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    // The helper returns the range widgets as a struct, and assigning it to the base part fills
    // the inherited members. This has to come before the connects below, which use
    // BotaoPesquisaCodFunc and JvXPButton1.
    static_cast<FaixaFuncionarios&>(*this) = CriaFaixaFuncionarios(this, grade);
    chkGravaLiquido = new QCheckBox(QStringLiteral("Gravar o Liquido"), this);
    chkGravaLiquido->setObjectName(QStringLiteral("chkGravaLiquido"));
    grade->addWidget(chkGravaLiquido, 0, 4);
    eBaseSalario = new QComboBox(this);
    eBaseSalario->setObjectName(QStringLiteral("eBaseSalario"));
    // Being editable, the box accepts text other than the two items, and Button1Click passes on
    // whatever it holds.
    eBaseSalario->setEditable(true);
    eBaseSalario->addItems({QStringLiteral("Sim"), QString::fromUtf8("Não")});
    eBaseSalario->setCurrentText(QStringLiteral("Sim"));
    grade->addWidget(new QLabel(QString::fromUtf8("Base no Salário:"), this), 2, 0);
    grade->addWidget(eBaseSalario, 2, 1, 1, 2);
    eAnoMesBase = EditCalculo(this, "eAnoMesBase", 80);
    grade->addWidget(new QLabel(QString::fromUtf8("Ano e Mês da Base"), this), 3, 0);
    grade->addWidget(eAnoMesBase, 3, 1);
    eOcorrBase = EditCalculo(this, "eOcorrBase", 50);
    grade->addWidget(new QLabel(QString::fromUtf8("Ocorrência na Base"), this), 4, 0);
    grade->addWidget(eOcorrBase, 4, 1);
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade);

    static_cast<VariaveisEspeciais&>(*this) = CriaVariaveisEspeciais(this);
    coluna->addWidget(GroupBox1);

    const BotoesCalculo botoes = CriaBotoesCalculo(this, coluna, QStringLiteral("Calcular"));
    Button1 = botoes.Button1;
    Button2 = botoes.Button2;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    coluna->addWidget(Memo1, 1);

    connect(Button1, &QPushButton::clicked, this, &TfoCalcAdiantamento::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfoCalcAdiantamento::Button2Click);
    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoCalcAdiantamento::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoCalcAdiantamento::JvXPButton1Click);

    // FormCreate.
    JStoragePos = new plat::FormStorage(this);
    // eBaseSalario is not in the list, so a new form starts at "Sim". eAnoMesBase is in it, but
    // FormShow sets it again on the first show.
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text"),
                                QStringLiteral("chkGravaLiquido.Checked"), QStringLiteral("eAnoMesBase.Text"),
                                QStringLiteral("eOcorrBase.Text")};
    JStorageIniFile = new plat::IniStorage(this);
    CentraNaTela(this);
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
}

TfoCalcAdiantamento::~TfoCalcAdiantamento() = default;

void TfoCalcAdiantamento::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again, for instance after being
    // minimised. Without this guard FormShow would overwrite the range and base month the user has
    // typed.
    if (m_mostrado) return;
    m_mostrado = true;
    FormShow();
}

void TfoCalcAdiantamento::FormShow()
{
    plat::Table f(QStringLiteral("Folha"), QStringLiteral("FILIAL.db"));
    f.open();
    f.first();
    VariaveisEspeciais::mostra(f);
    // With no employee chosen the range edits are left as they are.
    if (!G().CodFunEscolhido.isEmpty()) {
        eFtCodInicial->setText(G().CodFunEscolhido);
        eFtCodFinal->setText(G().CodFunEscolhido);
    }
    // The payroll month as YYYYMM, from the date's dd/mm/yyyy text.
    const QString data = DbDataFolha->text();
    // Positions count from 0: "15/03/2024" gives "2024" + "03" = "202403". An empty date text
    // leaves the edit empty, as mid() past the end returns nothing. The text is read after
    // mostra() has shown the branch's values.
    eAnoMesBase->setText(data.mid(6, 4) + data.mid(3, 2));
}

void TfoCalcAdiantamento::Button1Click()
{
    OpcoesAdiantamento o;
    o.codInicial = eFtCodInicial->text();
    o.codFinal = eFtCodFinal->text();
    o.gravaLiquido = chkGravaLiquido->isChecked();
    o.baseSalario = eBaseSalario->currentText();
    o.anoMesBase = eAnoMesBase->text();
    o.ocorrBase = eOcorrBase->text();
    // A new object for each click, so the log, the refusal and the count of a former run cannot
    // leak into this one.
    CalculoAdiantamento calculo;
    Memo1->clear();
    // The log of the employees done before an error is shown as well.
    const auto mostraLog = [&] { Memo1->setPlainText(calculo.linhas.join(QLatin1Char('\n'))); };
    int calculados = 0;
    try {
        calculados = calculo.executa(o);
    } catch (const plat::DbError& e) {
        // Each way out calls mostraLog() before its box, so the user can read the lines behind it.
        mostraLog();
        plat::showError(e.text());
        return;
    } catch (const std::exception& e) {
        mostraLog();
        plat::showError(QString::fromUtf8(e.what()));
        return;
    }
    mostraLog();
    // A refusal comes back as text in recusa, not as an exception, and it replaces the closing
    // message.
    if (!calculo.recusa.isEmpty()) {
        plat::showError(calculo.recusa);
        return;
    }
    // Both counts must be zero. If two employees have the percentage but none was calculated,
    // comPercentual is 2 and the general text of MensagemFimCalculo appears instead.
    if (calculados == 0 && calculo.comPercentual == 0) {
        plat::showMessage(QString::fromUtf8("Nenhum funcionário da faixa tem \"% Adicional\" (o percentual do "
                                            "adiantamento) no cadastro: nenhum adiantamento calculado."));
        return;
    }
    plat::showMessage(MensagemFimCalculo(calculados));
}

void TfoCalcAdiantamento::Button2Click() { close(); }

void TfoCalcAdiantamento::BotaoPesquisaCodFuncClick() { PesquisaCodigoInicial(eFtCodInicial, eFtCodFinal); }

void TfoCalcAdiantamento::JvXPButton1Click() { PesquisaCodigoFinal(eFtCodFinal); }
