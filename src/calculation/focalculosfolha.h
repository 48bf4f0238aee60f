#pragma once
// "Calculos da Folha": the monthly payroll form, a thin view over MotorCalculo. The menu opens
// it modelessly; the vacation, 13th-salary and termination calculations may drive it by the
// calling contract: create it, set eFtCodInicial and eFtCodFinal to the employee, set
// ChamadaExterna and ModoCalculo, click BotaoCalcularFolha, close it.
#include "motorcalculo.h"

#include "formcalculo.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

// The range edits and the branch group are the shared pieces of formcalculo.h, kept under
// their component names.
class TfoCalculosFolha : public QWidget, public FaixaFuncionarios, public VariaveisEspeciais {
    Q_OBJECT
public:
    // FormCreate: placement and range edits restored, the tables opened, the range preset to
    // the employee chosen last. Database errors reach the caller.
    explicit TfoCalculosFolha(QWidget* parent = nullptr);
    ~TfoCalculosFolha() override;

    // Public fields a caller sets before the run.
    int ModoCalculo = 0;
    bool ChamadaExterna = false;
    QString TipoFolhaCalculo;   // replaced by the branch's TIPO_FOL at every run

    MotorCalculo& motor() { return *m_motor; }

    QCheckBox* chkSalarioFamilia;
    QCheckBox* CheckBox2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QPushButton* BotaoCalcularFolha;
    QPushButton* Button2;
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;
    QPlainTextEdit* Memo1;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;

public slots:
    void BotaoCalcularFolhaClick();
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();
    void Button2Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void mostraFilial();
    class Interacao;
    std::unique_ptr<Interacao> m_interacao;
    std::unique_ptr<MotorCalculo> m_motor;
};

// The form variable: the instance created last, null once it was freed.
extern QPointer<TfoCalculosFolha> foCalculosFolha;
