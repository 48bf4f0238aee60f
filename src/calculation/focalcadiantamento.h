#pragma once
// "Calculo do Adiantamento": the salary advance form, a thin view over CalculoAdiantamento.
// Opened modelessly from the menu; FormShow presets the range to the employee chosen last and
// the base month to the payroll month.
#include "formcalculo.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

// The range edits and the branch group are the shared pieces of formcalculo.h, kept under
// their component names.
class TfoCalcAdiantamento : public QWidget, public FaixaFuncionarios, public VariaveisEspeciais {
    Q_OBJECT
public:
    explicit TfoCalcAdiantamento(QWidget* parent = nullptr);
    ~TfoCalcAdiantamento() override;

    QCheckBox* chkGravaLiquido;
    QComboBox* eBaseSalario;
    QLineEdit* eAnoMesBase;
    QLineEdit* eOcorrBase;
    QPushButton* Button1;
    QPushButton* Button2;
    QPlainTextEdit* Memo1;   // the run's log: employees left without an advance, and why
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;

public slots:
    void Button1Click();
    void Button2Click();
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    bool m_mostrado = false;
};

extern QPointer<TfoCalcAdiantamento> foCalcAdiantamento;
