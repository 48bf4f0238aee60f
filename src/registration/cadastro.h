#pragma once
// The registration screen: one template through which every master table is entered,
// changed, searched, deleted and listed. A member is this template plus one description
// (DescricaoCadastro): its table, titles, permission names, fields with their captions,
// lookup tables, edit-panel controls and audit texts. Most members are only data.
//
// Rules the template keeps:
// - The screen validates no field beyond what the table enforces and what the edits refuse
//   (a text too long or not of the field's type is refused, never cut; the edits of postcodes,
//   CPF, PIS and CNPJ take the usual masked forms and store the digits): a refused text is
//   named by its control's label when the focus leaves it and again at "Gravar", which then
//   moves to the control's page and focuses it (Recusa). The data layer's other errors go to
//   the standard error box and the handler stops at the failed step.
// - F3 and F4 act on the row the grid shows as current (the table's cursor is put on it
//   first); with no row shown (a search that leaves the grid empty) they do nothing, after the
//   permission check.
// - Insert, edit, delete and list ask TemPermissao first (a member without a list
//   permission lists without asking); a refusal changes nothing.
// - PodeFechar and Modo change only once the table is in insert or edit mode. A save sets
//   PodeFechar only after a successful post: after a failed post the row stays pending and
//   the close box stays refused. F12 with a pending row asks whether to cancel it and close;
//   "No" keeps the row and the screen.
// - The audit row is written once the post or delete it describes is stored (none for a
//   failed one); a successful post is flushed to disk (SalvaAlteracoes); a deletion is not.
// - While a row is pending, F2, F3, F4, F6 and F9 do nothing.
// - Enter typed anywhere in the window moves the focus to the next control in tab order
//   (except on a push button, which the platform presses); the function keys belong to the
//   window wherever the focus is.
// - The search-field list binds the find edit when its text names a caption or a field and
//   leaves it unbound otherwise, without a message; an entry chosen in the list and a column
//   title clicked bind that entry's or column's own field.
//
// Extension points for members that differ from the template (override in a subclass of
// TfoCadastro; create it through CriaCadastro<T>() so that FormCreate runs once the
// subclass exists):
// - MontaPainel(): builds the edit panel from the description; override to lay it out by
//   hand (controle(nome) finds a control by its component name).
// - AposAbrirTabelas(): after the edited table and the lookups opened (extra tables).
// - AposInserir() / AposAlterar(): after the row entered insert or edit mode and the panel
//   is shown (defaults, enabling); the focus is already set.
// - AntesGravar(): before the audit row and the post; false stops the save (the member has
//   shown its message). Before it, a CPF, PIS or CNPJ edit whose check digits are wrong asks
//   whether to save anyway. AposGravar(), AposCancelar(), AposExcluir(): after each.
// - TextoLog(acao): the audit text of "I", "E" or "X"; defaults to the description's.
// - AoFechar(): before the tables close (extra tables).
// - Every handler is virtual; AdicionaAcao() adds an action (F11) with its side-bar entry;
//   JVLG_PainelGrid's vertical layout takes further panels (a filter panel at index 1);
//   chkFiltrar may be hidden; ModeloGrid() lets the grid show a query instead of the table
//   (the edited table's rows are then not read into the template's model).
// - Edit-panel controls are data (ControlePainel): kind, label, page, cell, width, titled
//   group, read-only; celula(nome) gives a control's cell for a picker button or a label.
#include "platform/datagrid.h"
#include "data/db.h"
#include "data/controls/dbcontrols.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace plat { class FormStorage; class IniStorage; }

// A field of the screen, in field order: the grid's default columns, the search-field list
// and the default listing columns follow this order. An empty caption shows the field name.
struct CampoCadastro {
    QString campo;
    QString rotulo;
    int largura = 0;          // the grid column's default width in characters; 0: from the field
    // Lookup fields only (not stored): the index of the lookup table in the description,
    // the row's key field, and the lookup table's key and result fields.
    int lookup = -1;
    QString campoChave;
    QString chaveLookup;
    QString resultadoLookup;
};

// A further table of the company data folder, opened after the edited one, in this order.
struct TabelaLookup {
    QString componente;   // "TFunc"
    QString tabela;       // "CADFUN.db"
};

enum class TipoControle {
    Edit,           // plain edit
    EditMaiusculo,  // edit that turns typed letters into capitals
    Data,           // date edit that may stay empty, with a calendar
    ListaFixa,      // fixed entries (itens)
    ListaLookup,    // bound to a lookup field: lists its result, stores the key
};

// A control of the edit panel, in tab order. Two controls may show one field.
struct ControlePainel {
    QString nome;                    // component name: "DbeCod"
    QString campo;
    TipoControle tipo = TipoControle::Edit;
    QString rotulo;                  // the label; empty: the field's caption
    std::vector<plat::FixedEntry> itens;
    int pagina = 0;                  // page of the panel (when it has pages)
    int linha = -1;                  // grid cell of the panel; -1: the next row
    int coluna = 0;
    int largura = 0;                 // characters; 0: from the field
    int colunas = 1;                 // grid columns the control's cell spans
    QString grupo;                   // a titled box of the page holding the controls that name it;
                                     // linha and coluna are then cells of that box
    QRect celulaGrupo;               // on the first control of a box: the page cells it takes
                                     // (column, row, columns, rows); null: placed by that control
    bool somenteLeitura = false;     // shown, not typed into (a code filled by a picker)
    int zerosAEsquerda = 0;          // a number of digits typed shorter is stored filled with
                                     // zeros to this width ("1" -> "01"); 0: as typed
};

struct DescricaoCadastro {
    QString classe;                  // "TfoCadBancos"
    QString janela;                  // "foCadBancos": settings file, grid name, audit window
    QString tabela;                  // "BANCO.db" in the company data folder (alias "Folha")
    QString nomeCadastro;            // "Bancos"
    QString tituloListagem;          // "Relatório de Bancos"
    QString permissaoInserir, permissaoAlterar, permissaoExcluir;
    QString permissaoListar;         // empty: lists without asking
    std::vector<CampoCadastro> campos;
    std::vector<TabelaLookup> lookups;
    std::vector<ControlePainel> controles;
    QStringList paginas;             // empty: the panel has no pages
    QString controleCodigo;          // empty: no code control
    QString controleFocoAlteracao;   // the edit's focus; without a code control also the insert's
    // Audit texts: literal, field, literal, field... (beginning with a literal).
    QStringList logInclusao, logAlteracao, logExclusao;
    QSize tamanho{844, 587};
    // A grid that shows another data set than the table (the events' query): the default widths
    // in characters of some of its columns, by field, even where the caption is wider (the
    // header then cuts it); the others are sized from their fields and captions.
    std::vector<std::pair<QString, int>> largurasGrade;
};

// The fields of a catalogue table ("CADFUN.db") in table order, captioned with their display
// labels (a field without one shows its name).
std::vector<CampoCadastro> CamposDoCatalogo(const QString& tabela);
// The named fields of a catalogue table, in the order given (a screen that shows some of
// them, or in another order); a name the table lacks throws std::logic_error.
std::vector<CampoCadastro> CamposDoCatalogo(const QString& tabela, const QStringList& nomes);

// Short forms for descriptions written as data.
CampoCadastro Campo(const QString& campo, const QString& rotulo);
CampoCadastro CampoLookup(const QString& campo, const QString& rotulo, int lookup, const QString& campoChave,
                          const QString& chaveLookup, const QString& resultadoLookup);
ControlePainel Controle(const QString& nome, const QString& campo, TipoControle tipo = TipoControle::Edit,
                        const QString& rotulo = QString());
ControlePainel ListaFixa(const QString& nome, const QString& campo, const QString& rotulo,
                         std::vector<plat::FixedEntry> itens);
// The same control placed in a cell of the panel (page, row, column) and with a width in characters.
ControlePainel Posicionado(ControlePainel c, int pagina, int linha, int coluna, int largura = 0);

// The three audit texts of a member whose texts differ only in their opening: resto holds
// the first field, then each further literal and field.
void DefineTextosLog(DescricaoCadastro& d, const QString& inclusao, const QString& alteracao,
                     const QString& exclusao, const QStringList& resto);

// The screen's state and its table work, without widgets.
class CadastroControle {
public:
    explicit CadastroControle(const DescricaoCadastro& d);
    ~CadastroControle();
    const DescricaoCadastro& descricao() const { return m_d; }

    plat::Table TabelaPadraoForm;
    plat::DataSource dsTabelaPadraoForm;
    plat::DataSourceModel modelo;
    plat::Table& lookup(int i) { return *m_lookups[size_t(i)]; }
    plat::Table* lookup(const QString& componente);

    QString Modo;
    QString NomeCadastro;
    bool PodeFechar = true;
    bool SalvaColunasGrid = false;
    // Whether the table's own rows are read into `modelo` (open, save, delete). A screen whose
    // grid shows another data set switches it off, so that a large table is never read whole.
    bool LeModelo = true;

    // Opens the edited table, then the lookups in order; errors propagate.
    void abreTabelas();
    // A row is pending (the table is in insert or edit mode).
    bool pendente() const;
    // TemPermissao with the login state; an empty name is granted.
    bool temPermissao(const QString& nome) const;

    // Each shows its errors and returns whether it got through.
    bool insere();
    // The edit permission is asked unless the caller already did.
    bool altera(bool pedePermissao = true);
    bool grava(const QString& textoLog);
    void cancela();
    // Delete without the permission and confirmation (the form asks them).
    bool exclui(const QString& textoLog);
    // A member whose save or delete writes more than the row (the events screen deletes the
    // employee's calculated rows) runs the post or delete it is handed inside its own write
    // batch with that work. A throw before the call leaves the row as it was (still pending
    // for a save); a throw after it undoes the batch. The audit row follows a stored change.
    enum class Operacao { Gravacao, Exclusao };
    std::function<void(Operacao, const std::function<void()>&)> envolve;
    // The audit text of literal, field, literal, field... with the fields' current texts.
    QString textoLog(const QStringList& partes) const;
    // Drops a pending row and closes every table.
    void fechaTabelas();

private:
    const DescricaoCadastro& m_d;
    std::vector<std::unique_ptr<plat::Table>> m_lookups;
};

class TfoCadastro : public QWidget {
    Q_OBJECT
public:
    explicit TfoCadastro(const DescricaoCadastro& d, QWidget* parent = nullptr);
    ~TfoCadastro() override;

    const DescricaoCadastro& descricao() const { return m_d; }
    CadastroControle& controle() { return m_c; }

    // Handlers of the screen, under the system's names. A member that departs from the
    // template overrides the handler and calls the template's where it keeps its steps.
    virtual void FormCreate();
    virtual void BotaoGravarClick();
    virtual void BotaoCancelarClick();
    virtual void TabelaPadraoFormAfterPost();
    virtual void ColunasdoGridRestaurarPadro1Click();
    virtual void Act_InserirExecute();
    virtual void Act_AlterarExecute();
    virtual void Act_ExcluirExecute();
    virtual void Act_ConsultarExecute() {}       // F5: no effect in the template
    virtual void Act_LimpaFiltrosExecute();
    virtual void Act_ImprimirExecute() {}        // F8: no effect in the template
    virtual void Act_ListarExecute();
    virtual void Act_EnviarEmailExecute() {}     // F10: no effect in the template
    virtual void Act_sairExecute();
    virtual void CbxComboCampoPesquisaChange();
    virtual void CbxComboCampoPesquisaClick(int indice);
    virtual void chkFiltrarClick();
    virtual void DbGridTitleClick(int coluna);

    // A control of the edit panel by component name; nullptr when none.
    QWidget* controle(const QString& nome) const;
    // The cell that holds a control and its label (a vertical layout), to put a button or a
    // description label beside or below it; nullptr when none.
    QWidget* celula(const QString& nome) const;
    // Adds an action with its key and its side-bar entry at the end of a group ("Jvl_Filtro").
    QAction* AdicionaAcao(const QString& nome, const QString& texto, Qt::Key tecla, const QString& grupo);

    // Components.
    QLabel* JVLG_TituloJanela = nullptr;
    QLabel* iLogoFormCad = nullptr;
    QWidget* JVLG_PainelLateral = nullptr;
    QWidget* JVLG_PainelCadastro = nullptr;
    QTabWidget* PageControl = nullptr;       // only when the description has pages
    QWidget* JVLG_PainelGravarCancelar = nullptr;
    QPushButton* BotaoGravar = nullptr;
    QPushButton* BotaoCancelar = nullptr;
    QWidget* JVLG_PainelGrid = nullptr;
    QWidget* JVLG_PainelPesquisa = nullptr;
    QComboBox* CbxComboCampoPesquisa = nullptr;
    plat::DbFindEdit* ePesquisarPor = nullptr;
    QCheckBox* chkFiltrar = nullptr;
    plat::DataGrid* DbGrid = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* JvDbStatusOne = nullptr;
    QLabel* JvDbStatusTwo = nullptr;
    QPushButton* Jv_Btn_Sair = nullptr;
    QAction *Act_Ajuda, *Act_Inserir, *Act_Alterar, *Act_Excluir, *Act_Consultar, *Act_LimpaFiltros,
        *Act_Seleciona, *Act_Imprimir, *Act_Listar, *Act_EnviarEmail, *Act_sair;

protected:
    virtual void MontaPainel();
    virtual void AposAbrirTabelas() {}
    virtual void AposInserir() {}
    virtual void AposAlterar() {}
    virtual bool AntesGravar() { return true; }
    virtual void AposGravar() {}
    virtual void AposCancelar() {}
    virtual void AposExcluir() {}
    virtual QString TextoLog(const QString& acao) const;
    virtual void AoFechar() {}

    // The page widget of the panel (the panel itself without pages).
    QWidget* paginaPainel(int pagina) const;
    // A refused value: shows the control's page, focuses it and shows the message (none when
    // empty).
    void Recusa(QWidget* controle, const QString& texto);
    // What the grid shows: the edited table's rows unless a member shows another data set
    // (a query); the search list, the find edit, the title click and the listing work on it.
    // While the grid shows the edited table, the table's cursor follows the grid's row.
    virtual plat::DataSourceModel& ModeloGrid() { return m_c.modelo; }
    // Refills the search-field list from the grid's fields, with no choice shown.
    void ListaCamposPesquisa();
    // Sets the grid's default columns from the grid's fields (then the saved layout applies).
    void ColunasPadrao();
    // Reads the grid's rows again and stands on the current record (else the first row).
    void AtualizaGrid();
    void VaiParaLinha(int linha);
    void AtualizaStatus();
    // Set by FormCreate once the tables opened: the actions work from then on. A member
    // that builds its own opening sets it at the same step.
    bool TelaAberta = false;

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void montaJanela();
    void ajustaControles();
    QAction* acao(const QString& nome, const QString& texto, Qt::Key tecla);
    void mostraEdicao(bool edicao);
    void focaInicio(bool insercao);
    void aplicaPesquisa();
    void linhaMudou();
    // Puts the edited table on the grid's current row; false when the grid shows none.
    bool naLinhaDoGrid();
    void recusaAoSair(plat::BoundControl* c);
    // The Yes/No question of each document edit with wrong check digits; false for a No.
    bool documentosConferidos();
    bool m_recusando = false;

    const DescricaoCadastro& m_d;
    CadastroControle m_c;
    std::map<QString, QWidget*> m_controles;
    std::map<QString, QWidget*> m_celulas;
    std::map<QString, QWidget*> m_grupos;
    std::vector<QWidget*> m_ordem;
    std::vector<QWidget*> m_semLargura;
    plat::FormStorage* JStoragePos = nullptr;
    plat::IniStorage* JStorageIniFile = nullptr;
};

// A member's screen with FormCreate already run.
template <class T, class... A>
T* CriaCadastro(A&&... a)
{
    T* f = new T(std::forward<A>(a)...);
    f->FormCreate();
    return f;
}

// Registers a member that is only data: its description lives for the program. False when
// no menu command opens its class.
bool RegistraCadastro(const DescricaoCadastro& d);
