#pragma once
// The multi-record picker: every lookup button lists a query of codes and descriptions,
// lets the user search it and move records into a selection, and gets the chosen codes
// back as one text, each code between the caller's quote characters, joined by ",".
#include "platform/db.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;
namespace plat { class DataGrid; class FormStorage; class IniStorage; }
class ModeloListaSelecao;

// What SelecionaRegistros takes, in its order.
struct ParametrosSelecao {
    QString baseDados;          // alias or folder of the query ("Folha")
    QString sql;                // selects "as Codigo" and "as Descricao"
    QString condicao;           // a WHERE clause appended after the query, or empty
    QString ordem;              // an ORDER BY clause appended last, or empty
    QString campoCodigo;        // the table's column behind Codigo
    QString campoDescricao;     // the table's column behind Descricao
    QString campoChave = QStringLiteral("Codigo"); // the query column that identifies a record
    QString aspas = QStringLiteral("'");
    QLineEdit* editDestino = nullptr; // receives the result; its text preselects
    int maximo = 1;
};

class TFoSelecaoMultipla : public QDialog {
    Q_OBJECT
public:
    explicit TFoSelecaoMultipla(QWidget* parent = nullptr);
    ~TFoSelecaoMultipla() override;

    // Keeps the parameters, opens the list and builds the selection from the target edit.
    // Database errors reach the caller.
    void Prepara(const ParametrosSelecao& p);
    const ParametrosSelecao& parametros() const { return m_p; }

    // One list record and one selection record.
    struct Registro {
        QString codigo;
        QString descricao;
        QString chave;
    };
    const std::vector<Registro>& lista() const { return m_lista; }
    const std::vector<Registro>& selecao() const { return m_sel; }
    // The query text of the last search.
    QString textoConsulta() const { return m_qlista.sql(); }

    QComboBox* CbxCampoPesquisa;
    QComboBox* CbxFtLogico;
    QLineEdit* EditLocaliza;
    QToolButton* BtnLocaliza;
    plat::DataGrid* DbgLista;
    QWidget* PCentral;
    QToolButton* Btn_sel;
    QToolButton* Btn_cancela;
    QToolButton* BtnSel;
    QToolButton* Btn_SelectFiltro;
    QToolButton* BtnDel;
    QToolButton* SpeedButton2;
    QGroupBox* GrSelecionados;
    QTableView* DBGrid2;
    QAction* ActSeleciona;

public slots:
    void BtnLocalizaClick();     // the search
    void BtnSelClick();          // add the current list record
    void Btn_SelectFiltroClick();// add the marked rows, or the whole filtered list
    void BtnDelClick();          // remove the current selection record
    void SpeedButton2Click();    // clear the selection
    void ActSelecionaExecute();  // confirm
    void Btn_cancelaClick();     // cancel
    void reject() override;      // cancel: RetornoSelecao emptied, the edit kept

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void abreLista(const QString& texto, const std::vector<std::pair<QString, QVariant>>& params);
    void adiciona(int linha);
    bool selecionado(const QString& chave) const;
    bool selecaoCheia();         // shows the maximum message when full
    void acrescenta(const Registro& r);
    void mostraSelecao();
    void listaClicada();
    void listaDuploClique();
    void tituloClicado(int coluna);
    int linhaAtual() const;
    void vaiParaLinha(int linha);

    ParametrosSelecao m_p;
    plat::Query m_qlista;
    ModeloListaSelecao* m_modeloLista;
    QStandardItemModel* m_modeloSel;
    std::vector<Registro> m_lista;
    std::vector<Registro> m_sel;
    int m_colunaOrdem = -1;
    bool m_usuarioLimpou = false;
    bool m_linhaClicada = false;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;
};

// The open picker, or nullptr.
extern TFoSelecaoMultipla* FoSelecaoMultipla;

// Shows the picker modally over the query and returns when it closes. On confirmation the
// chosen codes go into G().RetornoSelecao and the target edit, and the result is true; a
// cancelled picker leaves the edit as it was, RetornoSelecao empty, and returns false.
bool SelecionaRegistros(const QString& baseDados, const QString& sql, const QString& condicao,
                        const QString& ordem, const QString& campoCodigo, const QString& campoDescricao,
                        const QString& campoChave, const QString& aspas, QLineEdit* editDestino, int maximo);
bool SelecionaRegistros(const ParametrosSelecao& p);

// The quoted result text: each code between the quote text (a quote inside a code doubled),
// joined by ",".
QString TextoSelecao(const QStringList& codigos, const QString& aspas);
// The codes of a target edit's text: pieces cut at ",", a piece between the quote text read
// back with its doubled quotes, any other piece without apostrophes; empty pieces skipped.
QStringList CodigosDoTexto(const QString& texto, const QString& aspas);

// The lookups of the payroll tables (database "Folha", key "Codigo", quote "'").
struct ConsultaSelecao {
    QString sql;
    QString campoCodigo;
    QString campoDescricao;
};
ConsultaSelecao ConsultaCargos();
ConsultaSelecao ConsultaSindicatos();
ConsultaSelecao ConsultaTomadores();
ConsultaSelecao ConsultaHistoricos();          // the employee screen's item buttons
ConsultaSelecao ConsultaFuncionarios();        // employee range buttons, chooser, events query
ConsultaSelecao ConsultaHistoricosEventos();   // the events query's items
// How many records the events query lets the user pick.
constexpr int MaximoSelecaoEventos = 999;

// A lookup over one of the queries above.
bool SelecionaConsulta(const ConsultaSelecao& c, QLineEdit* editDestino, int maximo);
// A single-record lookup: on confirmation the edit keeps only the digits of the code
// (SoNumeros) and that code is returned; a cancel returns "" and leaves the edit alone.
QString SelecionaCodigo(const ConsultaSelecao& c, QLineEdit* editDestino);
