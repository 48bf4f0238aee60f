/*
 * Builds the monthly payroll form around one MotorCalculo that lives as long as the form. The
 * constructor creates the widgets first, then the engine, opens it, and only then shows the
 * branch's values from the engine's own table. A click on Calcular copies the edits, the check
 * boxes and the public fields into the engine and runs it. The engine reports back through
 * Interacao, which writes the log to Memo1 and moves one bar per employee and one per event row.
 * Closing the form closes the engine before the form is freed.
 */
#include "focalculosfolha.h"

#include "formcalculo.h"

#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/foselecaomultipla.h"
#include "shell/globais.h"
#include "shell/layouts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfoCalculosFolha> foCalculosFolha;

// The engine's boxes, log and progress shown on the form.
class TfoCalculosFolha::Interacao : public InteracaoCalculo {
public:
    // Keeps a bare pointer to the form that owns it, so it must not outlive the form.
    explicit Interacao(TfoCalculosFolha* f) : m_f(f) {}
    void limpaLog() override
    {
        // The base version still runs, so its own handling of the log is kept beside the memo.
        InteracaoCalculo::limpaLog();
        m_f->Memo1->clear();
    }
    void log(const QString& linha) override
    {
        InteracaoCalculo::log(linha);
        m_f->Memo1->appendPlainText(linha);
    }
    void iniciaFuncionarios(int total) override
    {
        // A run with no employees gets the range 0 to 1, as Qt draws 0 to 0 as an endless busy
        // bar.
        m_f->ProgressBar1->setRange(0, std::max(total, 1));
        m_f->ProgressBar1->setValue(0);
    }
    void avancaFuncionario() override
    {
        // More calls than the announced total leave the bar full; Qt would ignore a value above
        // the maximum.
        m_f->ProgressBar1->setValue(std::min(m_f->ProgressBar1->value() + 1, m_f->ProgressBar1->maximum()));
        // The run holds the window; let the bars paint.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The run's end fills both bars (the rows' bar was left at the last employee's few rows).
    void terminaFuncionarios() override
    {
        m_f->ProgressBar1->setValue(m_f->ProgressBar1->maximum());
        m_f->ProgressBar2->setValue(m_f->ProgressBar2->maximum());
    }
    void iniciaEventos() override
    {
        // Goes back to the starting range, so the doubling done for one long list of rows does not
        // shrink the steps of the next.
        m_f->ProgressBar2->setRange(0, kEventosIniciais);
        m_f->ProgressBar2->setValue(0);
    }
    void avancaEvento() override
    {
        // The row count is not known in advance: the bar grows as rows come.
        QProgressBar* p = m_f->ProgressBar2;
        // The range has to grow before the value is set, or Qt would drop the value. At row 31 the
        // maximum goes from 30 to 60, so the bar falls back to about half and climbs again; at row
        // 61 it goes to 120.
        if (p->value() + 1 > p->maximum()) p->setMaximum(p->maximum() * 2);
        p->setValue(p->value() + 1);
    }

private:
    static constexpr int kEventosIniciais = 30;
    TfoCalculosFolha* m_f;
};

TfoCalculosFolha::TfoCalculosFolha(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("foCalculosFolha"));
    setWindowTitle(QStringLiteral("Calculos da Folha"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before the tables are opened. If opening throws, the widget is destroyed and the
    // QPointer returns to null, so no dead form stays behind.
    foCalculosFolha = this;

    auto* coluna = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    // Assigning to the base part fills the inherited range members, which the connects and the run
    // use by name.
    static_cast<FaixaFuncionarios&>(*this) = CriaFaixaFuncionarios(this, grade);
    chkSalarioFamilia = new QCheckBox(QStringLiteral("Sal. Familia <S/N>?:"), this);
    chkSalarioFamilia->setObjectName(QStringLiteral("chkSalarioFamilia"));
    chkSalarioFamilia->setLayoutDirection(Qt::RightToLeft);
    CheckBox2 = new QCheckBox(QStringLiteral("Automatico <S/N>?:"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setLayoutDirection(Qt::RightToLeft);
    grade->addWidget(chkSalarioFamilia, 0, 4, Qt::AlignRight);
    grade->addWidget(CheckBox2, 1, 4, Qt::AlignRight);
    Edit3 = EditCalculo(this, "Edit3", 60);
    Edit4 = EditCalculo(this, "Edit4", 60);
    grade->addWidget(new QLabel(QStringLiteral("Horas Descanso Mes:"), this), 2, 0);
    grade->addWidget(Edit3, 2, 1);
    grade->addWidget(new QLabel(QStringLiteral("Horas Util Mes?"), this), 3, 0);
    grade->addWidget(Edit4, 3, 1);
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade);

    static_cast<VariaveisEspeciais&>(*this) = CriaVariaveisEspeciais(this);
    coluna->addWidget(GroupBox1);

    auto* botoes = new QHBoxLayout;
    BotaoCalcularFolha = new QPushButton(QStringLiteral("Calcular"), this);
    BotaoCalcularFolha->setObjectName(QStringLiteral("BotaoCalcularFolha"));
    Button2 = new QPushButton(QStringLiteral("Fechar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addStretch(1);
    botoes->addWidget(BotaoCalcularFolha);
    botoes->addWidget(Button2);
    coluna->addLayout(botoes);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    // The text is hidden because a percentage would mislead on the second bar, whose range grows
    // during the run.
    for (QProgressBar* p : {ProgressBar1, ProgressBar2}) {
        p->setValue(0);
        p->setTextVisible(false);
        coluna->addWidget(p);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    coluna->addWidget(Memo1, 1);
    resize(560, 460);

    connect(BotaoCalcularFolha, &QPushButton::clicked, this, &TfoCalculosFolha::BotaoCalcularFolhaClick);
    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoCalculosFolha::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoCalculosFolha::JvXPButton1Click);
    connect(Button2, &QPushButton::clicked, this, &TfoCalculosFolha::Button2Click);

    // FormCreate.
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text")};
    JStorageIniFile = new plat::IniStorage(this);
    CentraNaTela(this);
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
    // Made once the memo and both bars exist, as its methods use them without a check. The engine
    // below receives its address.
    m_interacao = std::make_unique<Interacao>(this);
    m_motor = std::make_unique<MotorCalculo>(m_interacao.get());
    // Has to come before the next two steps, which read the payroll type and the branch table from
    // the engine. An exception is not caught here and reaches whoever creates the form.
    m_motor->abre();
    TipoFolhaCalculo = m_motor->estado.TipoFolhaCalculo;
    mostraFilial();
    // Done after the placement is restored, so the chosen employee replaces the remembered range.
    if (!G().CodFunEscolhido.isEmpty()) {
        eFtCodInicial->setText(G().CodFunEscolhido);
        eFtCodFinal->setText(G().CodFunEscolhido);
    }
}

// Defaulted here because Interacao is complete only in this source file. The engine is declared
// after m_interacao and so is destroyed before it, while its pointer is still valid.
TfoCalculosFolha::~TfoCalculosFolha() = default;

void TfoCalculosFolha::mostraFilial()
{
    // Reads the table the engine already holds open instead of opening a second one.
    VariaveisEspeciais::mostra(m_motor->tbFilial);
}

void TfoCalculosFolha::BotaoCalcularFolhaClick()
{
    MotorCalculo& m = *m_motor;
    // The engine stays the same from click to click, so these inputs are copied afresh each time.
    // ModoCalculo and ChamadaExterna come from the form's public fields, and a caller has to set
    // them before the click.
    m.CodInicial = eFtCodInicial->text();
    m.CodFinal = eFtCodFinal->text();
    m.estado.ModoCalculo = ModoCalculo;
    m.estado.ChamadaExterna = ChamadaExterna;
    m.estado.SalarioFamilia = chkSalarioFamilia->isChecked();
    m.estado.Automatico = CheckBox2->isChecked();
    try {
        // Errors end in a box and go no further, since Qt does not support exceptions thrown out
        // of a slot. A caller that triggers the click therefore gets no sign of failure from it.
        m.executa();
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    } catch (const std::exception& e) {
        plat::showError(QString::fromUtf8(e.what()));
    }
    // Also reached after an error, so the field follows the engine's state even when a run was cut
    // short.
    TipoFolhaCalculo = m.estado.TipoFolhaCalculo;
}

void TfoCalculosFolha::BotaoPesquisaCodFuncClick() { PesquisaCodigoInicial(eFtCodInicial, eFtCodFinal); }

void TfoCalculosFolha::JvXPButton1Click() { PesquisaCodigoFinal(eFtCodFinal); }

void TfoCalculosFolha::Button2Click() { close(); }

void TfoCalculosFolha::closeEvent(QCloseEvent* e)
{
    // FormClose: the events table closes with the engine when the form is freed.
    m_motor->fecha();
    e->accept();
}
