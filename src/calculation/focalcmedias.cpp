/*
 * Builds the vacation and 13th-salary forms on one base class and runs their calculations. The
 * base constructor lays out the range, the months and the branch group; each derived constructor
 * then adds its buttons to the layouts left open for it and calls restaura() last. A click copies
 * the edits into an options struct and passes the calculation as a lambda to executa(), which
 * handles errors and a refused months edit. Messages and log lines travel through an
 * InteracaoMedias object that lives only for that click. The vacation form mirrors the log in
 * Memo1, while the 13th form puts the lines into its message boxes.
 */
#include "focalcmedias.h"

#include "decimo.h"
#include "ferias.h"
#include "formcalculo.h"

#include "data/db.h"
#include "platform/formstorage.h"
#include "platform/messages.h"
#include "shell/foselecaomultipla.h"
#include "shell/layouts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfoCalcFeriasMedias> foCalcFeriasMedias;
QPointer<TfoCalc13Medias> foCalc13Medias;

// ---- Shared ----

TfoCalcMediasBase::TfoCalcMediasBase(const char* nome, const QString& titulo, QWidget* parent) : QWidget(parent)
{
    // restaura() passes this name on when it restores the placement, so the two forms need
    // different names.
    setObjectName(QString::fromLatin1(nome));
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);

    coluna = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    static_cast<FaixaFuncionarios&>(*this) = CriaFaixaFuncionarios(this, grade, QStringLiteral("Cod. Func. Inicial"),
                                                          QStringLiteral("Cod. Func. Final"));
    ewMes9 = EditCalculo(this, "ewMes9", 50);
    // A year of commissions: the averaging period of the vacation and of the 13th salary.
    ewMes9->setText(QStringLiteral("12"));
    grade->addWidget(new QLabel(QString::fromUtf8("Meses p/ média comiss.:"), this), 2, 0);
    grade->addWidget(ewMes9, 2, 1);
    grade->setColumnStretch(3, 1);
    coluna->addLayout(grade);

    static_cast<VariaveisEspeciais&>(*this) = CriaVariaveisEspeciais(this);
    coluna->addWidget(GroupBox1);
    // Left out of coluna on purpose: the derived constructor fills it and then adds it, which puts
    // the buttons below the branch group. Until then the layout has no owner, so a new derived
    // form must add it too.
    botoes = new QHBoxLayout;
    botoes->addStretch(1);

    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoCalcMediasBase::BotaoPesquisaCodFuncClick);
    connect(JvXPButton1, &QToolButton::clicked, this, &TfoCalcMediasBase::JvXPButton1Click);
}

void TfoCalcMediasBase::restaura()
{
    JStoragePos = new plat::FormStorage(this);
    JStoragePos->storedProps = {QStringLiteral("eFtCodInicial.Text"), QStringLiteral("eFtCodFinal.Text")};
    JStorageIniFile = new plat::IniStorage(this);
    CentraNaTela(this);
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIniFile);
}

void TfoCalcMediasBase::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows skip the reload, so the branch's values stay as read on the first one.
    if (m_mostrado) return;
    m_mostrado = true;
    // FormShow: the branch's values in force.
    plat::Table f(QStringLiteral("Folha"), QStringLiteral("FILIAL.db"));
    f.open();
    f.first();
    VariaveisEspeciais::mostra(f);
}

// The template is defined in this source file, so only code here can use it. A form in another
// source file would compile against the header but fail to link.
template <typename F> void TfoCalcMediasBase::executa(F calculo)
{
    try {
        // Any other result passes without a word here. The months text is checked by the
        // calculation itself, as the forms pass it on just as typed.
        if (calculo() == medias::FimMedias::MesesInvalidos) ewMes9->setFocus();
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    } catch (const std::exception& e) {
        plat::showError(QString::fromUtf8(e.what()));
    }
}

void TfoCalcMediasBase::BotaoPesquisaCodFuncClick() { PesquisaCodigoInicial(eFtCodInicial, eFtCodFinal); }

void TfoCalcMediasBase::JvXPButton1Click() { PesquisaCodigoFinal(eFtCodFinal); }

// ---- Vacation ----

// The log goes to Memo1 as well.
class TfoCalcFeriasMedias::Interacao : public medias::InteracaoMedias {
public:
    explicit Interacao(QPlainTextEdit* memo) : m_memo(memo) {}
    void limpaLog() override
    {
        // The base version still runs, so the log it keeps and the one on the form are cleared and
        // filled together.
        InteracaoMedias::limpaLog();
        m_memo->clear();
    }
    void log(const QString& linha) override
    {
        InteracaoMedias::log(linha);
        m_memo->appendPlainText(linha);
    }

private:
    // Borrowed from the form, which outlives this object: it is a local of Button1Click.
    QPlainTextEdit* m_memo;
};

TfoCalcFeriasMedias::TfoCalcFeriasMedias(QWidget* parent)
    : TfoCalcMediasBase("foCalcFeriasMedias", QString::fromUtf8("Calculo das Férias e Médias"), parent)
{
    foCalcFeriasMedias = this;
    Button1 = new QPushButton(QStringLiteral("Calcular"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Fechar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    coluna->addLayout(botoes);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The stretch factor of 1 gives the memo the spare height when the window grows.
    coluna->addWidget(Memo1, 1);
    connect(Button1, &QPushButton::clicked, this, &TfoCalcFeriasMedias::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfoCalcFeriasMedias::Button2Click);
    // Has to stay the last step, after the buttons and the memo exist.
    restaura();
}

TfoCalcFeriasMedias::~TfoCalcFeriasMedias() = default;

void TfoCalcFeriasMedias::Button1Click()
{
    OpcoesFerias o;
    o.codInicial = eFtCodInicial->text();
    o.codFinal = eFtCodFinal->text();
    o.meses = ewMes9->text();
    // Declared outside the lambda because the calculation gets only its address. The CalculoFerias
    // is a temporary that is gone before this object is.
    Interacao interacao(Memo1);
    executa([&] { return CalculoFerias(&interacao).executa(o); });
}

void TfoCalcFeriasMedias::Button2Click() { close(); }

// ---- 13th salary ----

TfoCalc13Medias::TfoCalc13Medias(QWidget* parent)
    : TfoCalcMediasBase("foCalc13Medias", QStringLiteral("Calculo 13 e Medias"), parent)
{
    foCalc13Medias = this;
    BotaoCalcular13 = new QPushButton(QStringLiteral("Calcular"), this);
    BotaoCalcular13->setObjectName(QStringLiteral("BotaoCalcular13"));
    Fechar = new QPushButton(QStringLiteral("Fechar"), this);
    Fechar->setObjectName(QStringLiteral("Fechar"));
    botoes->addWidget(BotaoCalcular13);
    botoes->addWidget(Fechar);
    coluna->addLayout(botoes);
    // With no memo to take the spare height, the stretch keeps the widgets at the top.
    coluna->addStretch(1);
    connect(BotaoCalcular13, &QPushButton::clicked, this, &TfoCalc13Medias::BotaoCalcular13Click);
    connect(Fechar, &QPushButton::clicked, this, &TfoCalc13Medias::FecharClick);
    restaura();
}

TfoCalc13Medias::~TfoCalc13Medias() = default;

void TfoCalc13Medias::BotaoCalcular13Click()
{
    OpcoesDecimo o;
    o.codInicial = eFtCodInicial->text();
    o.codFinal = eFtCodFinal->text();
    o.meses = ewMes9->text();
    // The form has no log: the lines of the run (an employee skipped because his termination is
    // calculated) open its closing box.
    class Interacao : public medias::InteracaoMedias {
    public:
        void mensagem(const QString& texto) override
        {
            // With the lines "A" and "B" the box reads A, B, an empty line and then the text; with
            // no lines, just the text. This holds for each message of the run, not only the last.
            InteracaoMedias::mensagem(linhas.isEmpty() ? texto : linhas.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + texto);
        }
    } interacao;
    executa([&] { return CalculoDecimo(&interacao).executa(o); });
}

void TfoCalc13Medias::FecharClick() { close(); }
