#pragma once
// "Calculo da Recsão e Media Horas Extras": the termination form, a thin view over
// CalculoRescisao. The menu shows it modally; it stays open for another run. FormCreate
// restores the placement and the remembered range, which the employee chosen last replaces.
#include "formcalculo.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class CalculoRescisao;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

class TfoCalcResciHorasExtras : public QDialog {
    Q_OBJECT
public:
    explicit TfoCalcResciHorasExtras(QWidget* parent = nullptr);
    ~TfoCalcResciHorasExtras() override;

    // The calculation behind the form (tests replace its engine hand-off).
    CalculoRescisao& calculo() { return *m_calculo; }

    QLineEdit* eFtCodInicial;
    QToolButton* BotaoPesquisaCodFunc;
    QLineEdit* eFtCodFinal;
    QToolButton* JvXPButton1;
    VariaveisEspeciais especiais;   // GroupBox1 with the branch's values
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;

public slots:
    void Button1Click();
    void Button2Click();
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();

private:
    class Interacao;
    std::unique_ptr<Interacao> m_interacao;
    std::unique_ptr<CalculoRescisao> m_calculo;
};

extern QPointer<TfoCalcResciHorasExtras> foCalcResciHorasExtras;
