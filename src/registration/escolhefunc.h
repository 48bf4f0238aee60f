#pragma once
// The period and employee chooser `TfoEscolheFunc`: a small modal dialog that picks a year,
// month, payroll type and employee for the events entry, the undo of a calculation and the
// termination.
//
// Protocol of every caller (EscolhePeriodoFuncionario runs it):
// 1. empty G().RetornoSelecao;
// 2. create a TfoEscolheFunc without parent (owned by the application) into foEscolheFunc;
// 3. optionally preset the four fields (Preseleciona); showing the chooser replaces year, month
//    and type with the branch's current period again, so only a preset employee survives;
// 4. show it modally;
// 5. only when G().RetornoSelecao is "Ok" take back the year, month, payroll-type text and the
//    employee: the digits of the employee field (SoNumeros), as the register stores the
//    employee they name ("7" comes back "000007", or "7" in a company converted with short
//    codes); otherwise change nothing;
// 6. free it and empty foEscolheFunc, confirmed or not.
//
// The chooser's rules:
// - The employee field at showing: the caller's preset; else the text remembered in the
//   window's settings file (saved with the placement when it closes); else CodFunEscolhido.
// - The employee picker (one record) puts the chosen code between apostrophes into the field;
//   afterwards CodFunEscolhido takes the field's digits (never emptied: an empty field leaves
//   it as it was).
// - "Escolher" sets RetornoSelecao to "Ok" and closes; every other way out ("Cancelar", Esc,
//   the close box) leaves RetornoSelecao empty, also after the picker set it meanwhile.
// - "Escolher" refuses a month that is not 1 to 12 and a year that is not four digits, with a
//   warning, and the chooser stays open on that field. A month of one digit goes back filled
//   ("5" -> "05"), as the period keys hold it; an unknown employee goes back as its digits
//   filled to six; an empty type as it is. Enter moves to the next control.
#include "domain/periodofuncionario.h"

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace plat { class DataSet; class FormStorage; class IniStorage; }

// The current payroll period of the branch record on which the data set stands: year
// (characters 7 to 10) and month (4 and 5) of DATA_FOLHA as dd/mm/yyyy, and TIPO_FOL; all
// empty without a current row.
PeriodoFuncionario PeriodoDaFilial(plat::DataSet& filial);

// What the chooser does, without widgets: the texts of its four fields and the protocol values.
class EscolheFuncControle {
public:
    PeriodoFuncionario campos;   // eFT_Ano, eFT_Mes, eCbxTipoFolha, eFT_CodFun

    // A caller's preset: year, month and type; the employee only when not empty.
    void Preseleciona(const PeriodoFuncionario& p);
    // Showing: re-reads the login branch of the data module (when there is one) and takes its
    // period; an empty employee field takes CodFunEscolhido.
    void FormShow();
    // After the employee picker: CodFunEscolhido := the field's digits, when there are any.
    void AposPesquisaFuncionario();
    // What "Escolher" refuses in the fields: the message, empty when they pass; *campo tells
    // which field (0 year, 1 month, 2 employee). A code longer than the field is refused.
    QString Recusa(int* campo = nullptr) const;
    // "Escolher": RetornoSelecao := "Ok".
    void Escolher();
    // Any other way out: RetornoSelecao emptied.
    void Abandonar();
    // The values the caller takes back: the month filled to two digits; the employee as its
    // digits, in the form the register holds her under when it holds her (codfun::Gravado on
    // "Folha"), else filled to six.
    PeriodoFuncionario Resultado() const;
};

class TfoEscolheFunc : public QDialog {
    Q_OBJECT
public:
    explicit TfoEscolheFunc(QWidget* parent = nullptr);
    ~TfoEscolheFunc() override;

    EscolheFuncControle& controle() { return m_c; }
    // Step 3 of the protocol.
    void Preseleciona(const PeriodoFuncionario& p);

    QWidget* JVLG_PainelFiltros;
    QLineEdit* eFT_Ano;
    QLineEdit* eFT_Mes;
    QComboBox* eCbxTipoFolha;
    QLineEdit* eFT_CodFun;
    QToolButton* BotaoPesquisaCodFunc;
    QPushButton* BotaoGravar;
    QPushButton* BotaoCancelar;

public slots:
    void BotaoPesquisaCodFuncClick();
    void BotaoGravarClick();
    void BotaoCancelarClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void le();
    void mostra();

    EscolheFuncControle m_c;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;
};

// The chooser while a caller shows it, else nullptr.
extern TfoEscolheFunc* foEscolheFunc;

// Runs the protocol with the caller's preset (an empty employee is no preset): the chosen
// values when the user pressed "Escolher", else nothing.
// dono: the window that asks, which holds the chooser (none: the active window).
std::optional<PeriodoFuncionario> EscolhePeriodoFuncionario(const PeriodoFuncionario& preset, QWidget* dono = nullptr);
