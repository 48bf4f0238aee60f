#pragma once
// "Emissao da Folha de Pagamento": the boxes of the payroll sheet; the print is EmissaoFolha
// (folhapagamento.h). Modal, with a caption of its own; it keeps the order and the range
// in its settings file.
#include "formrelatorio.h"

class GrupoOpcoes;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class MotorImpressao;
struct OpcoesFolha;

class TfoEmiFolhadePagamento : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfoEmiFolhadePagamento(QWidget* parent = nullptr);
    ~TfoEmiFolhadePagamento() override;

    GrupoOpcoes* Rg1;
    QLabel* L_eFtInicio;
    QLabel* L_eFtFinal;
    QLineEdit* eFtInicio;
    QLineEdit* eFtFinal;
    QLineEdit* eVinculo1;
    QLineEdit* eVinculo2;
    QLineEdit* eVinculo3;
    QLineEdit* eVinculo4;
    QLineEdit* eVinculo5;
    QLineEdit* epercAposent;
    QLineEdit* ePercProlabore;
    QLineEdit* eValorProlabore;
    QLineEdit* ewDescrOutr;
    QLineEdit* ewVlr_Outro;
    QComboBox* ewOper_Outro;
    QLineEdit* ewVlr_Juros;
    QPlainTextEdit* mObservacoes;
    QCheckBox* chkQuebraFunc;
    GrupoOpcoes* RadioGroup1;
    QPushButton* Button1; // "Imprimir"
    QPushButton* Button2; // "Fechar"

    // What the boxes say, as the print reads them.
    OpcoesFolha Opcoes() const;

public slots:
    void Rg1Click();
    void BotaoImprimirClick() override; // Button1Click
    void Button1Click() { BotaoImprimirClick(); }
    void Button2Click() { close(); }

protected:
    void FormCreate() override;
};

void RegistraFolhaPagamento();
