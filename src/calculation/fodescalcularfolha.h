#pragma once
// "Descalcular": the undo form, a thin view over DescalculaControle. Its values are disabled
// and come only from the period and employee chooser, which opens once while the form is
// created. A finished undo, "Sair" and the close box close the form, which frees itself.
#include "descalcula.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace plat { class Table; }

// The chooser exchange: the form's values as preset, the chosen values back when the user
// confirmed ("Escolher"). The default runs the period and employee chooser; tests replace it.
using EscolhaDescalculo = std::function<std::optional<PeriodoFuncionario>(const PeriodoFuncionario& preset)>;
EscolhaDescalculo& EscolhaPeriodoDescalculo();

class TfoDescalcularFolha : public QDialog {
    Q_OBJECT
public:
    explicit TfoDescalcularFolha(QWidget* parent = nullptr);
    ~TfoDescalcularFolha() override;

    DescalculaControle& controle() { return m_c; }

    QLineEdit* eFT_Ano;
    QLineEdit* eFT_Mes;
    QComboBox* eCbxTipoFolha;
    QLineEdit* eFT_CodFun;
    QLineEdit* DBEdit1;
    QPushButton* BotaoPesquisa;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    void BotaoPesquisaClick();
    void eFT_CodFunChange();
    void Button1Click();
    void Button2Click();

private:
    void mostraValores();
    void mostraNome();

    DescalculaControle m_c;
    std::unique_ptr<plat::Table> TabFunc;
};

extern QPointer<TfoDescalcularFolha> foDescalcularFolha;
