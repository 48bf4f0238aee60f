#pragma once
// The filter panel of the events forms (the entry screen, the events query and the period
// and employee chooser): the title "*** Filtrar..." and labelled fields in one row: year,
// month, the editable payroll-type list and the employee, each named as the forms name them.
#include "cadastro.h"
#include "ocorrencias.h"

#include <QString>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

struct PainelFiltros {
    QWidget* JVLG_PainelFiltros = nullptr;
    QLineEdit* eFT_Ano = nullptr;
    QLineEdit* eFT_Mes = nullptr;
    QComboBox* eCbxTipoFolha = nullptr;   // the six payroll-type items; a bare letter stays as set
    QLineEdit* eFT_CodFun = nullptr;
    QHBoxLayout* linha = nullptr;
};

// The panel with its four fields; larguraCodFun is the employee field's width in characters.
PainelFiltros CriaPainelFiltros(QWidget* pai, int larguraCodFun = 8);
// A labelled field appended to the row; returns the cell holding the label and the field.
QWidget* AdicionaCampoFiltro(PainelFiltros& p, const QString& rotulo, QWidget* campo);
// A widget appended to the row (a button).
void AdicionaNaLinha(PainelFiltros& p, QWidget* w);
// A picker button "..." beside a field's cell.
QToolButton* AdicionaBotaoPesquisa(QWidget* celula, const QString& nome);
// The four fields' texts (the item field is not the panel's).
FiltroOcorrencias LeFiltro(const PainelFiltros& p);
void MostraFiltro(const PainelFiltros& p, const FiltroOcorrencias& f);
// Sets a payroll-type list's text, an item text or a bare letter alike.
void DefineTipoFolha(QComboBox* lista, const QString& texto);

// What both events screens add to the template: the filter panel over the search bar, the
// search bar without "Filtrar", F11 at the end of the "Filtro" group, and the grid over the
// events query, which closes with the tables.
class TfoTelaOcorrenc : public TfoCadastro {
    Q_OBJECT
public:
    // The query belongs to the member and is used only once the member exists (FormCreate).
    TfoTelaOcorrenc(const DescricaoCadastro& d, ConsultaOcorrencias& consulta, int larguraCodFun);

    void FormCreate() override;
    virtual void Act_FiltrarExecute() = 0;

    QWidget* JVLG_PainelFiltros;
    QLineEdit* eFT_Ano;
    QLineEdit* eFT_Mes;
    QComboBox* eCbxTipoFolha;
    QLineEdit* eFT_CodFun;
    QAction* Act_Filtrar = nullptr;

protected:
    plat::DataSourceModel& ModeloGrid() override { return m_consulta.modelo; }
    void AoFechar() override { m_consulta.Fecha(); }

    PainelFiltros m_painel;

private:
    ConsultaOcorrencias& m_consulta;
};
