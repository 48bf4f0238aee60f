#pragma once
// The SEFIP generation form: a thin view over sefip::GeradorSefip. It shows the run's inputs,
// the company grid and, per company, the values dialog; "Gerar" hands what it holds to the
// generator and closes the form when the file was written. Frees itself when closed. The
// typed codes and indicators of the last run that passed the checks come back for the same
// company (its section of the form's settings file); before one they start blank or at the
// form's defaults.
#include "statutory/gerasefip.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class GradeEmpresasView;
namespace plat { class FormStorage; class IniStorage; }

class TfoGeraSefip : public QDialog {
    Q_OBJECT
public:
    explicit TfoGeraSefip(QWidget* parent = nullptr);
    ~TfoGeraSefip() override;

    // What "Gerar" hands to the generator.
    sefip::FormularioSefip formulario() const;

    QLineEdit* eMCompetencia;
    QComboBox* eCbxTipoFolha;
    QLineEdit* eFtCodInicial;
    QLineEdit* eFtCodFinal;
    QToolButton* BotaoPesquisaCodFunc;
    QToolButton* JvXPButton1;
    QLineEdit* ePisInicial;
    QLineEdit* ePisFinal;
    QCheckBox* chkwRecIndiv;
    QCheckBox* chkwCBOAntigo;
    QLineEdit* evCod_Recol;
    QLineEdit* evModalidade;
    QLineEdit* evTipo_Remes;
    QLineEdit* evInd_FGTS;
    QLineEdit* evDtaPagFGTS;
    QLineEdit* evInd_INSS;
    QLineEdit* evDtaPagINSS;
    QLineEdit* evCod_Res;
    QCheckBox* chkwVariasEmp;
    GradeEmpresasView* JvDBGrid1;
    QPushButton* BotaoCalcularFolha;
    QPushButton* Button2;

public slots:
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();
    void BotaoCalcularFolhaClick();
    void Button2Click() { close(); }

private:
    void FormCreate();
    // Keeps the values of a run that passed the checks for the company's next run.
    void GuardaValores(const sefip::FormularioSefip& f);
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;
};

// The section of the form's settings file that holds a company's last accepted values.
QString SecaoValoresSefip(int codigoEmpresa);

// The open form, or nullptr.
extern TfoGeraSefip* foGeraSefip;
