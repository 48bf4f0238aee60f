#pragma once
// The print destination dialog: raw text or graphic output, compressed or normal print,
// orientation, lines per page and the destination (a printer, the graphic preview, the
// spreadsheet export or the text viewer). Created once and shown once per report; only
// its OK button closes it.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The device of a printer entry "NAME on PORT:": the text after the first " on ", at most
// 50 characters, without ":". An entry without " on " (a queue name) is its own device.
QString DispositivoDaImpressora(const QString& entrada);

class TfoTipoImpr : public QDialog {
    Q_OBJECT
public:
    explicit TfoTipoImpr(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QRadioButton* rbGrafico;
    QRadioButton* rbTexto;
    QLabel* Label1;
    QLineEdit* MaskEdit1;
    QGroupBox* GroupBox1;
    QRadioButton* rbCompacta;
    QRadioButton* rbNormal;
    QGroupBox* GroupBox3;
    QRadioButton* rbRetrato;
    QRadioButton* rbPaisagem;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QLabel* LblMostraTs;
    QLabel* lDirImpress;

public slots:
    void FormShow();
    void rbTextoClick();
    void rbGraficoClick();
    void rbCompactaClick();
    void rbNormalClick();
    void rbRetratoClick();
    void rbPaisagemClick();
    void ComboBox1Change();
    void LblMostraTsClick();
    void Button1Click();
    // Only OK closes the dialog.
    void reject() override {}

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MostraLinhasDaTabela();
    void SelecionaOrientacao();
};

// The one instance, created at start-up (or by the first EscolheImpressao).
extern TfoTipoImpr* foTipoImpr;
