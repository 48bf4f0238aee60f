#pragma once
// The SQL console: a statement typed by the user runs against the payroll database of the
// logged-in company (alias "Folha"); a query shows its rows in a read-only grid, any other
// statement runs when "UPDATE" is ticked. Table and field lists help to write it. The menu
// opens it for users of level "SUP" only; a statement is stopped after kLimiteSegundos and a
// result keeps its first kLimiteLinhas rows, so that no statement hangs the program. A
// statement that writes (run with "UPDATE" ticked) is stopped sooner, after LimiteEscritaMs:
// it holds the folder's write lock, and the other sessions give up waiting for it after the
// data layer's busy wait (plat::busyTimeout, 10 s).
#include "data/db.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
namespace plat { class DataSetModel; }

class TFSCRIPT : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLimiteSegundos = 30;
    static constexpr int kLimiteLinhas = 100000;
    static constexpr int kLimiteSegundosEscrita = 5;
    // kLimiteSegundosEscrita, or half the busy wait when that is shorter.
    static int LimiteEscritaMs();

    explicit TFSCRIPT(QWidget* parent = nullptr);
    ~TFSCRIPT() override;

    QGroupBox* GroupBox1;          // "SCRIPT :"
    QPlainTextEdit* MSCRIPT;
    QWidget* Panel1;               // table and field lists
    QLabel* Label1;
    QComboBox* Cbx_tabela;
    QLabel* Label2;
    QComboBox* cbx_campo;
    QPushButton* Button1;          // ">>"
    QWidget* DBNavigator1;
    QToolButton* nbFirst;
    QToolButton* nbPrior;
    QToolButton* nbNext;
    QToolButton* nbLast;
    QTableView* DBGrid1;           // read-only, every column of the result as it comes
    QWidget* Panel2;               // bottom panel
    QPushButton* BitBtn1;          // "EXECUTAR"
    QCheckBox* CHK_UPDATE;

    plat::Query QSCRIPT;
    // The company database the lists are read from; opened when the form is shown.
    std::optional<plat::Database> Session1;

    void FormShow();
    void Cbx_tabelaChange();
    void Button1Click();
    void BitBtn1Click();

    // Grid row of the query's current record; -1 without rows.
    int linhaAtual() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostraResultado();
    void fechaResultado();
    void vaiPara(int linha);
    void atualizaNavegador();
    plat::DataSetModel* m_modelo;
    int m_linhaCursor = -1;         // row of the query's cursor
    bool m_mostrado = false;
};

// The console created last; empty once it closed.
extern QPointer<TFSCRIPT> FSCRIPT;

// Tells the menu how to create the console (command "Console SQL").
void RegistraConsoleSql();
