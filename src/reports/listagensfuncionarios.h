#pragma once
// The two listings of employees with a selection of their own: vacation periods and birth
// dates. Both follow the page route of the master-table listings (listagens.h).
//
// Vacation listing: active employees (VINCULO not 99, CONDICAO not 0) in a code range whose
// reference date lies in a date range. The reference date is DT_ADMIS while DT_FINFERI is
// empty, else DT_FINFERI + 1 day: the first day not yet paid. "Avo" prints the paid period,
// the enjoyment and the due date; "Vencimento" (or no choice) the unpaid period up to the
// payroll date DATA_FOLHA and its months (whole months, a rest of 15 days or more counting one).
//
// Birth-date listing: employees with CONDICAO 1, no DT_AFAST and CALCULO 0 or 1, in a code and
// a name range, with job, admission and birth dates; "Sim" also prints each dependant on its
// own line after its employee.
#include "formrelatorio.h"

#include <QDate>
#include <QString>

class QComboBox;
class QLineEdit;

struct OpcoesRelFerias {
    QString ordem;            // "Codigo" (or empty) / "Nome"
    QString codigoInicial = QStringLiteral("000000"), codigoFinal = QStringLiteral("999999");
    QString dataInicial, dataFinal;   // dd/mm/yyyy as typed
    QString tipo;             // "Vencimento", "Avo" or empty
};

struct OpcoesRelDataNascimento {
    QString ordem;
    QString codigoInicial = QStringLiteral("000000"), codigoFinal = QStringLiteral("999999");
    QString nomeInicial = QStringLiteral("A"), nomeFinal = QString(26, QLatin1Char('z'));
    QString dependentes;      // "Sim", "Não" or empty
};

// Months of the unpaid period from `referencia` to `dataFolha`, both included.
int MesesPeriodo(const QDate& referencia, const QDate& dataFolha);
// DT_ADMIS when DT_FINFERI is empty, else DT_FINFERI + 1 day.
QDate DataReferenciaFerias(const QDate& admissao, const QDate& fimAquisitivo);

// The prints; false when nothing was handed over (a box refused, No, output not opened).
// A typed range that does not convert is refused with an error box before the dialog.
bool ImprimeRelFerias(const OpcoesRelFerias& o);
bool ImprimeRelDataNascimento(const OpcoesRelDataNascimento& o);

class TfoRelFerias : public TFormRelatorio {
    Q_OBJECT
public:
    TfoRelFerias();
    QComboBox* cbxOrdem;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QLineEdit *MaskEdit1, *MaskEdit2;
    QComboBox* ComboBox1;
    void BotaoImprimirClick() override;
};

class TfoRelFuncDataNasci : public TFormRelatorio {
    Q_OBJECT
public:
    TfoRelFuncDataNasci();
    QComboBox* cbxOrdem;
    QLineEdit *Edit1, *Edit2, *Edit4, *Edit5;
    QComboBox* ComboBox1;
    void BotaoImprimirClick() override;
};

void RegistraListagensFuncionarios();
