#pragma once
// The GRRF form: the collection and notice dates, the PIS range, the responsible party's code,
// the withdrawal code, "Mês Anterior", the company grid (the companies the login offers the
// user, the logged-in one first and ticked), "Gerar" (GeradorGrrf) and "Fechar". Shown modally
// from the menu; stays open after a run; frees itself when closed.
#include "statutory/geragrrf.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace plat { class DbDateEdit; class FormStorage; class IniStorage; }

class TfoGerarGRRF : public QDialog {
    Q_OBJECT
public:
    explicit TfoGerarGRRF(QWidget* parent = nullptr);
    ~TfoGerarGRRF() override;

    // What "Gerar" hands to the run: the edits as typed and the grid's ticks.
    grrf::FormularioGrrf formulario() const;

    plat::DbDateEdit* evDtaPagFgts;
    plat::DbDateEdit* evDtaAvPrev;
    QLineEdit* evInicio;
    QLineEdit* evFinal;
    QLineEdit* evCod_Res;
    QLineEdit* evCodSaque;
    QCheckBox* chkMesAnterior;
    QCheckBox* chkwVariasEmp;
    QTableWidget* JvDBGrid1;
    QPushButton* BotaoCalcularFolha;
    QPushButton* Button2;

public slots:
    void BotaoCalcularFolhaClick();
    void Button2Click();

private:
    void FormCreate();

    std::vector<EmpresaGrade> m_empresas;   // the memory table JvEmpresas, in grid order
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;
};
