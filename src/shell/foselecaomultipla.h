#pragma once
// The multi-record picker: every lookup button lists a query of codes and descriptions,
// lets the user search it and move records into a selection, and gets the chosen codes
// back as one text, each code between the caller's quote characters, joined by ",".
#include "selecaomultipla.h"

#include <QDialog>
#include <QString>
#include <QStringList>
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

class TFoSelecaoMultipla : public QDialog {
    Q_OBJECT
public:
    explicit TFoSelecaoMultipla(QWidget* parent = nullptr);
    ~TFoSelecaoMultipla() override;

    // Keeps the parameters, opens the list and builds the selection from the target edit.
    // Database errors reach the caller.
    void Prepara(const ParametrosSelecao& p);
    const std::vector<SelecaoMultipla::Registro>& lista() const { return m_s.lista(); }
    const std::vector<SelecaoMultipla::Registro>& selecao() const { return m_s.selecao(); }
    QString textoConsulta() const { return m_s.textoConsulta(); }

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
    void mostraLista();
    void adiciona(int linha);
    void mostraSelecao();
    void listaClicada();
    void listaDuploClique();
    void tituloClicado(int coluna);
    int linhaAtual() const;
    void vaiParaLinha(int linha);

    SelecaoMultipla m_s;
    ModeloListaSelecao* m_modeloLista;
    QStandardItemModel* m_modeloSel;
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

// A lookup over one of the payroll queries (ConsultaFuncionarios() and the like).
bool SelecionaConsulta(const ConsultaSelecao& c, QLineEdit* editDestino, int maximo);
// A single-record lookup: on confirmation the edit keeps only the digits of the code
// (SoNumeros) and that code is returned; a cancel returns "" and leaves the edit alone.
QString SelecionaCodigo(const ConsultaSelecao& c, QLineEdit* editDestino);
