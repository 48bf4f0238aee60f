#pragma once
// The spreadsheet export of a text report: the user adjusts the column layout
// taken from the report's title line, and the rows go into an .xlsx workbook.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace plat { class FormStorage; class IniStorage; }

class TfoExportarRelExcel : public QDialog {
    Q_OBJECT
public:
    // Computes its column layout file from the title and restores placement and check boxes.
    explicit TfoExportarRelExcel(const QString& titulo, QWidget* parent = nullptr);

    // The column layout computed from the report and the report file's path; a stored
    // layout for the title replaces it in the edit.
    void Prepara(const QString& especificacao, const QString& arquivoWin);
    QString arquivoEspecificacao() const { return m_arquivoCfg; }

    // Asks where to save (a host path; empty: cancelled). The default is the save dialog.
    std::function<QString(const QString& sugestao)> escolheArquivo;

    QLineEdit* eColunasSeparadas;
    QLineEdit* eNomeArqRelTxt;
    QCheckBox* chkVisualizaExcel;
    QCheckBox* chkManterCabecalhoOriginal;
    QPushButton* BotaoRestaura;
    QPushButton* BotaoExportar;
    QPushButton* BotaoSair;
    QProgressBar* Pb1;

private slots:
    void BotaoRestauraClick();
    void BotaoExportarClick();

private:
    // "Visualizar no Excel": the desktop's spreadsheet program, or a box that says where the
    // workbook was saved when none opens it.
    void AbrePlanilha(const QString& hostArquivo);

private:
    QString m_titulo;       // the report title without "/" and "."
    QString m_arquivoCfg;
    QString m_calculada;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIni;
};

// The boxes of "Visualizar no Excel" when no program shows the saved workbook.
QString MsgPlanilhaSemPrograma(const QString& hostArquivo);
QString MsgPlanilhaNaoAberta(const QString& hostArquivo);
