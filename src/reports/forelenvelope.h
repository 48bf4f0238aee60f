#pragma once
// The payslip form: the employee range with its two pickers, the print order, the three
// message lines, "Gerar" (the work tables filled by GeradorEnvelope, then the modal preview
// of the payslips) and "Fechar". Shown modally from the menu; frees itself when closed.
#include "bandas.h"
#include "envelope.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

// What shows the payslips; the default opens the modal preview. Tests install a recorder;
// nullptr restores the preview.
using VisualizadorEnvelope = std::function<void(const bandas::DocumentoBandas& documento)>;
void DefineVisualizadorEnvelope(VisualizadorEnvelope visualizador);

class TfoRelEnvelope : public QDialog {
    Q_OBJECT
public:
    explicit TfoRelEnvelope(QWidget* parent = nullptr);
    ~TfoRelEnvelope() override;

    GeradorEnvelope& gerador() { return m_gerador; }

    QLineEdit* eFtCodInicial;
    QToolButton* BotaoPesquisaCodFunc;
    QLineEdit* eFtCodFinal;
    QToolButton* JvXPButton1;
    QComboBox* cbxOrdemImpressao;
    QLineEdit* edMsg1;
    QLineEdit* edMsg2;
    QLineEdit* edMsg3;
    QPushButton* BotaoCalcularFolha;
    QPushButton* Button2;

public slots:
    void BotaoPesquisaCodFuncClick();
    void JvXPButton1Click();
    void BotaoCalcularFolhaClick();
    void Button2Click();

private:
    void FormCreate();

    GeradorEnvelope m_gerador;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;
};

// The title of the payslip preview and of its files.
QString TituloEnvelope();
