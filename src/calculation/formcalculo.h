#pragma once
// Pieces the calculation forms share: the employee-code edits with their picker buttons and
// the group "Variáveis especiais:" that shows the branch's ceiling, type, minimum and date.
#include <QString>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace plat { class DataSet; }

QLineEdit* EditCalculo(QWidget* pai, const char* nome, int largura);
// The small "..." button beside an employee-code edit.
QToolButton* BotaoPesquisaFuncionario(QWidget* pai, const char* nome);

// The first and last employee codes with their edits and picker buttons, on rows 0 and 1,
// columns 0 to 2, of the grid; labelled "Funcionário Inicial:" and "Funcionário Final:" unless
// the form names them otherwise.
struct FaixaFuncionarios {
    QLineEdit *eFtCodInicial = nullptr, *eFtCodFinal = nullptr;
    QToolButton *BotaoPesquisaCodFunc = nullptr, *JvXPButton1 = nullptr;
};
FaixaFuncionarios CriaFaixaFuncionarios(QWidget* pai, QGridLayout* grade,
                                        const QString& rotuloInicial = QString::fromUtf8("Funcionário Inicial:"),
                                        const QString& rotuloFinal = QString::fromUtf8("Funcionário Final:"));

// The range's pickers: one employee into the first code, which the last code then copies; one
// employee into the last code. The edits keep only the digits of the choice.
void PesquisaCodigoInicial(QLineEdit* eFtCodInicial, QLineEdit* eFtCodFinal);
void PesquisaCodigoFinal(QLineEdit* eFtCodFinal);

// The row of the run button (Button1) and "Fechar" (Button2), right-aligned, added to the layout.
struct BotoesCalculo {
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
};
BotoesCalculo CriaBotoesCalculo(QWidget* pai, QBoxLayout* coluna, const QString& rotuloExecuta);

struct VariaveisEspeciais {
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit *DbTetoInss = nullptr, *DbTipoFolha = nullptr, *DbValorMinimo = nullptr, *DbDataFolha = nullptr;
    // The branch record's values; an empty data set clears them.
    void mostra(plat::DataSet& filial) const;
};
VariaveisEspeciais CriaVariaveisEspeciais(QWidget* pai);
