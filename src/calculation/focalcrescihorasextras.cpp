/*
 * Builds the termination form and runs CalculoRescisao from it, with one progress bar step per
 * employee. The constructor does all the preparation: widgets, calculation, placement, branch
 * values and range, in that order. The calculation and its Interacao are members, so they serve
 * all the runs made while the dialog stays open. During a run the calculation calls back into
 * Interacao, which moves the bar and lets it repaint; at the end Button1Click turns the
 * FimRescisao result into the fitting box.
 */
#include "focalcrescihorasextras.h"

#include "formcalculo.h"
#include "rescisao.h"

#include "data/db.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/foselecaomultipla.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

QPointer<TfoCalcResciHorasExtras> foCalcResciHorasExtras;

// The run's boxes through the message service; its progress on ProgressBar1.
class TfoCalcResciHorasExtras::Interacao : public InteracaoCalculo {
public:
    explicit Interacao(QProgressBar* barra) : m_barra(barra) {}
    void iniciaFuncionarios(int total) override
    {
        // At least 1, because Qt shows a range of 0 to 0 as a busy indicator with no end.
        m_barra->setRange(0, std::max(total, 1));
        m_barra->setValue(0);
    }
    void avancaFuncionario() override
    {
        // Held at the maximum, since QProgressBar ignores a value outside its range.
        m_barra->setValue(std::min(m_barra->value() + 1, m_barra->maximum()));
        // The run blocks the event loop, so the bar paints only through this call. Leaving out
        // user input keeps a click on Button1 from starting a second run inside the first; Qt
        // holds such input back and delivers it later.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressBar* m_barra;
};

TfoCalcResciHorasExtras::TfoCalcResciHorasExtras(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foCalcResciHorasExtras"));
    setWindowTitle(QString::fromUtf8("Calculo da Recsão e Media Horas Extras"));
    setAttribute(Qt::WA_DeleteOnClose);
    foCalcResciHorasExtras = this;

    auto* coluna = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    // This form holds the widgets as its own members instead of inheriting the struct, so they are
    // copied one by one.
    const FaixaFuncionarios faixa =
        CriaFaixaFuncionarios(this, grade, QStringLiteral("Cod. Func. Inicial"), QStringLiteral("Cod. Func. Final"));
    eFtCodInicial = faixa.eFtCodInicial;
    eFtCodFinal = faixa.eFtCodFinal;
    BotaoPesquisaCodFunc = faixa.BotaoPesquisaCodFunc;
    JvXPButton1 = faixa.JvXPButton1;
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade);

    especiais = CriaVariaveisEspeciais(this);
    coluna->addWidget(especiais.GroupBox1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    coluna->addWidget(ProgressBar1);

    const BotoesCalculo botoes = CriaBotoesCalculo(this, coluna, QStringLiteral("Imprimir"));
    Button1 = botoes.Button1;
    Button2 = botoes.Button2;

    connect(Button1, &QPushButton::clicked, this, &TfoCalcResciHorasExtras::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfoCalcResciHorasExtras::Button2Click);
    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoCalcResciHorasExtras::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoCalcResciHorasExtras::JvXPButton1Click);

    m_interacao = std::make_unique<Interacao>(ProgressBar1);
    // The calculation gets a bare pointer to m_interacao, so that one is made first. The header
    // declares it first as well, which means it is destroyed last; swapping the two members would
    // break this.
    m_calculo = std::make_unique<CalculoRescisao>(m_interacao.get());

    // FormCreate.
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text")};
    JStorageIniFile = new plat::IniStorage(this);
    CentraNaTela(this);
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    plat::Table filial(QStringLiteral("Folha"), QStringLiteral("FILIAL.db"));
    filial.open();
    filial.first();
    especiais.mostra(filial);
    // Comes after RestauraPosicaoForm, so the chosen employee wins over the remembered range.
    if (!G().CodFunEscolhido.isEmpty()) {
        eFtCodInicial->setText(G().CodFunEscolhido);
        eFtCodFinal->setText(G().CodFunEscolhido);
    }
}

// Defaulted here, not in the header, because the unique_ptr members need the full types of
// Interacao and CalculoRescisao to delete them.
TfoCalcResciHorasExtras::~TfoCalcResciHorasExtras() = default;

void TfoCalcResciHorasExtras::Button1Click()
{
    // Has no value until executa returns. Both catch blocks leave the method, so the tests below
    // never read it unset.
    FimRescisao fim;
    try {
        fim = m_calculo->executa(eFtCodInicial->text(), eFtCodFinal->text());
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return;
    } catch (const std::exception& e) {
        plat::showError(QString::fromUtf8(e.what()));
        return;
    }
    // A finished run gets a plain message and a refused branch payroll an error box with the
    // calculation's own text. Every other ending is a warning.
    if (fim == FimRescisao::Concluido) plat::showMessage(MensagemFimRescisao(fim));
    else if (fim == FimRescisao::FolhaFilialRecusada) plat::showError(m_calculo->recusa);
    else plat::showWarning(MensagemFimRescisao(fim));
}

void TfoCalcResciHorasExtras::Button2Click() { close(); }

void TfoCalcResciHorasExtras::BotaoPesquisaCodFuncClick() { PesquisaCodigoInicial(eFtCodInicial, eFtCodFinal); }

void TfoCalcResciHorasExtras::JvXPButton1Click() { PesquisaCodigoFinal(eFtCodFinal); }
