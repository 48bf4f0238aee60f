#pragma once
// The Datrella window: a thin view over Conversor. The edits and check boxes make the run's
// Opcoes; the bars and labels show its progress (the record bar at most every 100 ms, so that
// repainting does not slow the copy); the two folder texts and the placement live in
// "Datrella.ini", section "Form1".
#include "converter/conversor.h"

#include <QElapsedTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace plat {
class FormStorage;
class IniStorage;
}

class TForm1 : public QWidget, public conv::Acompanhamento {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    // The folder dialog's choice (a host folder) into the edit as a Windows folder text.
    void escolhePasta(QLineEdit* edit, const QString& pastaHost);

    conv::Opcoes opcoes() const;

    QLineEdit* eDirFolhaDBF = nullptr;
    QLineEdit* eDirParadox = nullptr;
    QToolButton* btnDirFolhaDBF = nullptr;
    QToolButton* btnDirParadox = nullptr;
    QCheckBox* chkRecriaIndices = nullptr;
    QCheckBox* chkCopiarDados = nullptr;
    QCheckBox* chkGuardaDir = nullptr;
    QCheckBox* chkCopiarIdSec = nullptr;
    QLabel* L_Estrutura = nullptr;
    QProgressBar* PB1 = nullptr;
    QProgressBar* Pb2 = nullptr;
    QLabel* LReg = nullptr;
    QPlainTextEdit* MLog = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    plat::FormStorage* JStoragePos = nullptr;
    plat::IniStorage* JStorageIniFile = nullptr;

    // conv::Acompanhamento
    void limpaLog() override;
    void log(const QString& linha) override;
    void tabelas(int feitas, int total) override;
    void estrutura(const QString& texto) override;
    void registros(int feitos, int total, int numero) override;

private:
    void procuraPasta(QLineEdit* edit);
    QElapsedTimer m_pintura;
};
