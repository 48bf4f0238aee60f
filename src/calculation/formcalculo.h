#pragma once
// Pieces the calculation forms share: the employee-code edits with their picker buttons and
// the group "Variáveis especiais:" that shows the branch's ceiling, type, minimum and date.
#include <QString>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;
namespace plat { class DataSet; }

QLineEdit* EditCalculo(QWidget* pai, const char* nome, int largura);
// The small "..." button beside an employee-code edit.
QToolButton* BotaoPesquisaFuncionario(QWidget* pai, const char* nome);

// The employee pickers of the range: the first code picked is copied into the last; the last is
// picked alone. Both edits keep the code's digits only.
void PesquisaCodigoInicial(QLineEdit* inicial, QLineEdit* final);
void PesquisaCodigoFinal(QLineEdit* final);

// "Funcionário Inicial:" and "Funcionário Final:" with their edits and picker buttons, on rows 0
// and 1, columns 0 to 2, of the grid.
struct FaixaFuncionarios {
    QLineEdit *eFtCodInicial = nullptr, *eFtCodFinal = nullptr;
    QToolButton *BotaoPesquisaCodFunc = nullptr, *JvXPButton1 = nullptr;
};
FaixaFuncionarios CriaFaixaFuncionarios(QWidget* pai, QGridLayout* grade);

struct VariaveisEspeciais {
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit *DbTetoInss = nullptr, *DbTipoFolha = nullptr, *DbValorMinimo = nullptr, *DbDataFolha = nullptr;
    // The branch record's values; an empty data set clears them.
    void mostra(plat::DataSet& filial) const;
};
VariaveisEspeciais CriaVariaveisEspeciais(QWidget* pai);
