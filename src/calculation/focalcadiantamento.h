#pragma once
// "Calculo do Adiantamento": the salary advance form, a thin view over CalculoAdiantamento.
// Opened modelessly from the menu; FormShow presets the range to the employee chosen last and
// the base month to the payroll month.
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

class TfoCalcAdiantamento : public QWidget {
    Q_OBJECT
public:
    explicit TfoCalcAdiantamento(QWidget* parent = nullptr);
    ~TfoCalcAdiantamento() override;

    QLineEdit* eFtCodInicial;
    QLineEdit* eFtCodFinal;
    QToolButton* BotaoPesquisaCodFunc;
    QToolButton* JvXPButton1;
    QCheckBox* chkGravaLiquido;
    QComboBox* eBaseSalario;
    QLineEdit* eAnoMesBase;
    QLineEdit* eOcorrBase;
    QPushButton* Button1;
    QPushButton* Button2;
    QGroupBox* GroupBox1;
    QLineEdit *DbTetoInss, *DbTipoFolha, *DbValorMinimo, *DbDataFolha;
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
