/*
 * Runs the screen on which a clerk lists, adds, edits and deletes the employees' entries in
 * OCORRENC.db. The form passes its actions to a controller, which keeps the filter, runs the query
 * that fills the grid and finds in the table the row chosen there. Before a post or a delete the
 * controller notes the row's key; the write then runs inside its wrapper, which removes the
 * calculated rows of the periods touched in the same batch. After the write the clerk is told
 * which calculations were undone, and the grid is queried again. An edit also depends on the key
 * noted when it began, since that tells a moved row from one that stayed.
 */
#include "cadocorrenc.h"

#include "escolhefunc.h"
#include "painelfiltros.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "domain/codigofuncionario.h"
#include "shell/dmfolhageral.h"
#include "domain/textos.h"
#include "shell/globais.h"
#include "domain/codigofuncionario.h"
#include "domain/linhascalculadas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kNaoEncontrado = QString::fromUtf8("Registro não encontrado!");
}

// Builds the part of the description that does not depend on who may change rows: it sets the
// listing permission, and the caller adds those for insert, edit and delete together with the
// panel's controls.
DescricaoCadastro DescricaoOcorrencias(const QString& classe, const QString& janela)
{
    DescricaoCadastro d;
    d.classe = classe;
    d.janela = janela;
    d.tabela = QStringLiteral("OCORRENC.db");
    d.nomeCadastro = QStringLiteral("Ocorrencias");
    d.tituloListagem = QString::fromUtf8("Relatório de Ocorrencias:");
    d.permissaoListar = QStringLiteral("Fol-ImprimirCadOcorrenc");
    // The fields below refer to these tables by position, so the order matters: 0 is TabFunc, 1 is
    // TCentro and 2 is THist. LKP_Historico, for example, passes 2 to read HNOME from HISTFP.db by
    // HCODIGO. A table inserted in the middle would shift every number after it.
    d.lookups = {{QStringLiteral("TabFunc"), QStringLiteral("CADFUN.db")},
                 {QStringLiteral("TCentro"), QStringLiteral("CENTCUST.db")},
                 {QStringLiteral("THist"), QStringLiteral("HISTFP.db")}};
    d.campos = {
        Campo("OCORRANO", "Ano"),
        Campo("OCORRMES", QString::fromUtf8("Mês")),
        Campo("TIPOFOLHA", "Tipo Folha"),
        Campo("HCODIGO", "Historico"),
        CampoLookup("LKP_Historico", QString::fromUtf8("Descr. Histórico"), 2, "HCODIGO", "HCODIGO", "HNOME"),
        Campo("CODFUN", "Cod Func"),
        CampoLookup("LKP_NomeFunc", QString::fromUtf8("Nome Funcionário"), 0, "CODFUN", "CODFUN", "NOME"),
        Campo("REFER", "Refer"),
        Campo("VALOR", "Valor"),
        Campo("CENTCUSTO", "Centro de Custo"),
        CampoLookup("LKP_CentroCusto", QString::fromUtf8("Descr. Centro de Custo"), 1, "CENTCUSTO", "COD_CCUSTO",
                    "DESC_CUSTO"),
        Campo("FLAG", "Flag"),
        Campo("DT_INIFERI", "Data Ini Ferias"),
        Campo("DT_FINFERI", QString::fromUtf8("Data Fim Férias")),
        Campo("DT_IGOZFER", "Data Inicio Goza Ferias"),
        Campo("DT_FGOZFER", "Data Fim Goza Ferias"),
        Campo("DT_IABOFER", "Data Inicio Abono Ferias"),
        Campo("DT_FABOFER", "Data Fim Abono Ferias"),
    };
    // Sized from their fields and captions, the codes and the two names would push Refer and
    // Valor out of the 844-pixel window: the codes as wide as their values, the names shorter.
    d.largurasGrade = {{QStringLiteral("TIPOFOLHA"), 4}, {QStringLiteral("HCODIGO"), 5},  {QStringLiteral("CODFUN"), 7},
                       {QStringLiteral("HNOME"), 16},    {QStringLiteral("NOME"), 16},    {QStringLiteral("REFER"), 8},
                       {QStringLiteral("VALOR"), 10},    {QStringLiteral("DESC_CUSTO"), 18}};
    return d;
}

// The description is built on the first call and kept in a static, so the returned reference stays
// valid for the form that holds it.
const DescricaoCadastro& DescricaoCadOcorrenc()
{
    static const DescricaoCadastro d = [] {
        DescricaoCadastro d = DescricaoOcorrencias(QStringLiteral("TfoCadOcorrenc"), QStringLiteral("foCadOcorrenc"));
        d.permissaoInserir = QStringLiteral("Fol-IncCadOcorrenc");
        d.permissaoAlterar = QStringLiteral("Fol-AltCadOcorrenc");
        d.permissaoExcluir = QStringLiteral("Fol-ExcluirCadOcorrenc");
        // A code and the name list beside it share one label; the list's own stays blank.
        d.controles = {
            Posicionado(Controle("DbeAno", "OCORRANO"), 0, 0, 0),
            Posicionado(Controle("DBEdit2", "OCORRMES"), 0, 0, 1),
            Posicionado(Controle("DBEdit3", "TIPOFOLHA"), 0, 0, 2),
            Posicionado(Controle("DBEdit5", "CODFUN", TipoControle::Edit, QString::fromUtf8("Código \\ Nome do Funcionário")),
                        0, 1, 0),
            Posicionado(Controle("DBLookupComboBox1", "LKP_NomeFunc", TipoControle::ListaLookup, " "), 0, 1, 1),
            Posicionado(Controle("DbeCodHistorico", "HCODIGO", TipoControle::Edit,
                                 QString::fromUtf8("Código \\ Descrição do Histórico")),
                        0, 2, 0),
            Posicionado(Controle("DBLookupComboBox3", "LKP_Historico", TipoControle::ListaLookup, " "), 0, 2, 1),
            Posicionado(Controle("DBEdit6", "REFER"), 0, 3, 0),
            Posicionado(Controle("DBEdit7", "VALOR"), 0, 3, 1),
            Posicionado(Controle("DbeFlag", "FLAG"), 0, 3, 2),
        };
        d.controleFocoAlteracao = QStringLiteral("DbeCodHistorico");
        DefineTextosLog(d, QString::fromUtf8("Inclusão de cadastro de "), QString::fromUtf8("Edição de cadastro de "),
                        QString::fromUtf8("Exclusão de cadastro de "), {});
        return d;
    }();
    return d;
}

// ---------------------------------------------------------------- controller

CadOcorrencControle::CadOcorrencControle(CadastroControle& c) : cadastro(c)
{
    // The callback keeps a pointer to this object, so the controller must stay at the same address
    // for as long as the register may call it.
    cadastro.envolve = [this](CadastroControle::Operacao op, const std::function<void()>& faz) { GravaNoLote(op, faz); };
}

// Wraps the write itself, given as faz, so that the row's change and the removal of the calculated
// rows are committed together. It relies on the keys that AntesGravar or AntesExcluir noted
// beforehand; by the time the removal runs, a deleted row can no longer be read.
void CadOcorrencControle::GravaNoLote(CadastroControle::Operacao op, const std::function<void()>& faz)
{
    // The employees whose calculated rows go with this change: the saved row's and, after an
    // edit that moved it, the former one's; none for a deleted calculated row.
    std::vector<ChaveOcorrencia> periodos;
    if (op == CadastroControle::Operacao::Gravacao) {
        periodos.push_back(m_chaveGravada);
        // The item code is left out of the comparison because the removal works on employee and
        // period. Moving an entry of 000007 from month 03 to 04 gives two periods to clean;
        // changing just its item gives one.
        if (m_chaveAnterior && (m_chaveAnterior->codfun != m_chaveGravada.codfun || m_chaveAnterior->ano != m_chaveGravada.ano ||
                                m_chaveAnterior->mes != m_chaveGravada.mes || m_chaveAnterior->tipoFolha != m_chaveGravada.tipoFolha))
            periodos.push_back(*m_chaveAnterior);
    } else if (!m_excluidaCalculada) {
        periodos.push_back(m_chaveExcluida);
    }
    // Each employee's calculation lock before the change: a calculation of hers that is open
    // elsewhere commits first and its rows go here, or the change waits unmade. Taken before
    // the batch, whose write lock a calculation waiting for its next group would otherwise
    // hold us against.
    const QString base = cadastro.TabelaPadraoForm.databaseName();
    std::vector<std::unique_ptr<calculadas::TravaCalculo>> travas;
    for (const ChaveOcorrencia& p : periodos) {
        // One lock serves both periods of the same employee, so a move between months does not ask
        // for it twice. The codes are compared in their stored form, the form the lock's own code
        // is matched against; a blank code takes no lock.
        const bool mesmo = std::any_of(travas.begin(), travas.end(), [&](const auto& t) {
            return t->codfun() == codfun::Gravado(base, p.codfun);
        });
        if (!p.codfun.trimmed().isEmpty() && !mesmo) travas.push_back(std::make_unique<calculadas::TravaCalculo>(base, p.codfun));
    }
    // The old list is dropped first and the new one is handed over after the commit. If the write
    // or the removal throws, the list stays empty and no message speaks of a calculation that was
    // not undone.
    m_desfeitos.clear();
    std::vector<ChaveOcorrencia> desfeitos;
    // Declared after the locks, so on leaving the function, by exception too, the batch is
    // destroyed before they are released.
    plat::WriteBatch lote(base);
    faz();
    for (const ChaveOcorrencia& p : periodos) {
        const calculadas::TravaCalculo* trava = nullptr;
        // Finds the lock taken above for this period's employee; the pointer stays null when the
        // code was blank. A period is reported just when rows were really removed.
        for (const auto& t : travas)
            if (t->codfun() == codfun::Gravado(base, p.codfun)) trava = t.get();
        if (ApagaCalculados(p, trava) > 0) desfeitos.push_back(p);
    }
    lote.commit();
    m_desfeitos = std::move(desfeitos);
}

// Gives the text for the periods undone by the last write, or an empty string when there were
// none. Each is written like "000007 - NAME (03/2024, folha 1)", and the name part drops out when
// the employee is not found.
QString CadOcorrencControle::MsgCalculoDesfeito() const
{
    if (m_desfeitos.empty()) return QString();
    QStringList quem;
    plat::Table* func = cadastro.lookup(QStringLiteral("TabFunc"));
    for (const ChaveOcorrencia& p : m_desfeitos) {
        QString nome;
        if (func && func->findKey({{QStringLiteral("CODFUN"), p.codfun}}))
            nome = func->fieldByName(QStringLiteral("NOME")).asString().trimmed();
        quem << QString::fromUtf8("%1%2 (%3/%4, folha %5)")
                    .arg(p.codfun, nome.isEmpty() ? QString() : QStringLiteral(" - ") + nome, p.mes, p.ano, p.tipoFolha);
    }
    // At most two periods reach this list, the saved one and the former one, which is why joining
    // them with " e " is enough.
    if (quem.size() == 1)
        return QString::fromUtf8("O funcionário %1 já estava calculado: os itens calculados foram apagados com "
                                 "esta alteração. Calcule esse funcionário novamente antes de imprimir a folha ou o recibo.")
            .arg(quem.front());
    return QString::fromUtf8("Os funcionários %1 já estavam calculados: os itens calculados foram apagados com "
                             "esta alteração. Calcule esses funcionários novamente antes de imprimir a folha ou o recibo.")
        .arg(quem.join(QStringLiteral(" e ")));
}

// The text is built before the list is emptied, and the list is emptied before the message is
// shown, so the same undoing is not announced twice.
void CadOcorrencControle::AvisaCalculoDesfeito()
{
    const QString texto = MsgCalculoDesfeito();
    m_desfeitos.clear();
    if (!texto.isEmpty()) plat::showInformation(texto);
}

// Takes payroll type, year and month from the branch's record and leaves the filter's employee as
// it was. Without the data module the filter stays unchanged.
void CadOcorrencControle::PeriodoAtual()
{
    TDmFolhaGeral* dm = G().DmFolhaGeral;
    if (!dm) return;
    const PeriodoFuncionario p = PeriodoDaFilial(dm->TFilial);
    filtro.tipoFolha = p.tipoFolha;
    filtro.ano = p.ano;
    filtro.mes = p.mes;
}

bool CadOcorrencControle::Consultar() { return consulta.Consulta(filtro); }

void CadOcorrencControle::LimpaFiltros()
{
    filtro = {};
    filtroTabela = {};
}

// Turns the typed filter into the table's filter. The copy must be made first, because
// LimpaFiltros empties both of them; afterwards the new table filter stands and the typed one is
// blank.
void CadOcorrencControle::Filtrar()
{
    const FiltroTabelaOcorrencias f = FiltroTabelaOcorrencias::DoFiltro(filtro);
    LimpaFiltros();
    filtroTabela = f;
}

// Moves the register's table to the row with this key and tells the data source, since the move
// was made directly on the table. The result is false for an empty key, a closed table or a
// missing row, and also for a row that exists but falls outside the table's filter; in that last
// case the table has already moved.
bool CadOcorrencControle::Localiza(const ChaveOcorrencia& chave)
{
    plat::Table& t = cadastro.TabelaPadraoForm;
    if (!t.active() || chave == ChaveOcorrencia{}) return false;
    if (!t.findKey(chave.valores())) return false;
    const bool passa = filtroTabela.aceita(t);
    cadastro.dsTabelaPadraoForm.recordChanged();
    return passa;
}

// Fills the new row from the filter, so the clerk starts with the employee and period being
// viewed. The employee's code is cut to its digits and brought to the stored form, and the month
// is completed to its full code, so the key matches rows already stored.
void CadOcorrencControle::PreparaInsercao()
{
    plat::DataSource& ds = cadastro.dsTabelaPadraoForm;
    ds.setFieldText(QStringLiteral("CODFUN"),
                    codfun::FormaGravada(cadastro.TabelaPadraoForm.databaseName(), SoNumeros(filtro.codFun)));
    ds.setFieldText(QStringLiteral("TIPOFOLHA"), schema::codigoTipoFolha(filtro.tipoFolha));
    ds.setFieldText(QStringLiteral("OCORRANO"), filtro.ano);
    ds.setFieldText(QStringLiteral("OCORRMES"), schema::CompletaCodigo(schema::TipoCodigo::Mes, filtro.mes));
    // A new row has no former period; a key left from an abandoned edit must not count as one.
    m_chaveAnterior.reset();
}

// Must run when the edit opens, before the clerk changes anything: ChaveRepetida and GravaNoLote
// compare the row's later key with this one.
void CadOcorrencControle::InicioAlteracao()
{
    m_chaveAnterior = ChaveOcorrencia::DoRegistro(cadastro.TabelaPadraoForm);
}

QString MsgHistoricoNaoCadastrado(const QString& item)
{
    return QString::fromUtf8("Histórico não cadastrado: ") + item.trimmed();
}

// Returns the refusal text when another row already has the key of the row being saved, or an
// empty string when the key is free.
QString CadOcorrencControle::ChaveRepetida()
{
    const ChaveOcorrencia k = ChaveOcorrencia::DoRegistro(cadastro.TabelaPadraoForm);
    // An edit that keeps its key stores over its own row.
    if (cadastro.Modo == QLatin1String("E") && m_chaveAnterior && *m_chaveAnterior == k) return QString();
    // The search uses a table of its own, because findKey on the screen's table would move it away
    // from the row being edited.
    plat::Table t(cadastro.TabelaPadraoForm.databaseName(), QStringLiteral("OCORRENC.db"));
    t.open();
    if (!t.findKey(k.valores())) return QString();
    return QString::fromUtf8("O histórico %1 já está lançado para o funcionário %2 em %3/%4, folha %5: altere o lançamento "
                             "existente.")
        .arg(k.hcodigo, k.codfun, k.mes, k.ano, k.tipoFolha);
}

// A blank code counts as not registered. The search moves the shared lookup table, so its current
// row should not be relied on afterwards.
bool CadOcorrencControle::ItemCadastrado(const QString& item)
{
    plat::Table* hist = cadastro.lookup(QStringLiteral("THist"));
    return hist && !item.trimmed().isEmpty() && hist->findKey({{QStringLiteral("HCODIGO"), item}});
}

// Notes the key about to be stored and copies the employee's cost centre into the row. It has to
// run after the duplicate check and before the post: GravaNoLote and AposGravar both use the key
// noted here.
void CadOcorrencControle::AntesGravar()
{
    plat::Table& t = cadastro.TabelaPadraoForm;
    m_chaveGravada = ChaveOcorrencia::DoRegistro(t);
    if (cadastro.Modo != QLatin1String("E")) m_chaveAnterior.reset();
    // The employee's cost centre; none for an employee that does not exist.
    QString centro;
    if (plat::Table* func = cadastro.lookup(QStringLiteral("TabFunc"))) {
        if (!m_chaveGravada.codfun.isEmpty() && func->findKey({{QStringLiteral("CODFUN"), m_chaveGravada.codfun}}))
            centro = func->fieldByName(QStringLiteral("CENTCUSTO")).asString();
    }
    // Set even when no employee was found, so a row whose employee was changed does not keep the
    // previous one's cost centre.
    cadastro.dsTabelaPadraoForm.setFieldText(QStringLiteral("CENTCUSTO"), centro);
}

// Queries again after the post and returns the grid line of the saved row, or -1 when the query
// fails. The form goes to the first line for a negative result.
int CadOcorrencControle::AposGravar()
{
    m_chaveAnterior.reset();
    AvisaCalculoDesfeito();
    if (!Consultar()) return -1;
    return consulta.LinhaDaChave(m_chaveGravada);
}

// Has to run while the row still exists. Besides the key it notes whether the row came from the
// calculation: deleting such a row leaves the employee's other calculated rows alone, while
// deleting any other row removes them.
void CadOcorrencControle::AntesExcluir()
{
    plat::Table& t = cadastro.TabelaPadraoForm;
    m_chaveExcluida = ChaveOcorrencia::DoRegistro(t);
    m_excluidaCalculada = schema::geradoPorCalculo(t.fieldByName(QStringLiteral("FLAG")).asString());
}

void CadOcorrencControle::AposExcluir()
{
    AvisaCalculoDesfeito();
    Consultar();
}

// ---------------------------------------------------------------- form

TfoCadOcorrenc::TfoCadOcorrenc() : TfoTelaOcorrenc(DescricaoCadOcorrenc(), m_o.consulta, 8), m_o(controle())
{
    // Only the program fills the filter.
    for (QWidget* w : {static_cast<QWidget*>(eFT_Ano), static_cast<QWidget*>(eFT_Mes),
                       static_cast<QWidget*>(eCbxTipoFolha), static_cast<QWidget*>(eFT_CodFun)})
        w->setEnabled(false);
    BotaoPesquisa = new QPushButton(QString::fromUtf8("Período"), JVLG_PainelFiltros);
    BotaoPesquisa->setObjectName(QStringLiteral("BotaoPesquisa"));
    // In a dialog, an auto-default button can be pressed by Enter; this one must open the chooser
    // on a click, not while the clerk is confirming an edit.
    BotaoPesquisa->setAutoDefault(false);
    AdicionaNaLinha(m_painel, BotaoPesquisa);
    connect(BotaoPesquisa, &QPushButton::clicked, this, &TfoCadOcorrenc::BotaoPesquisaClick);

    // Each name list stands right beside its code, under the code's label, across the panel.
    for (const auto& [codigo, lista] : {std::pair{"DBEdit5", "DBLookupComboBox1"}, std::pair{"DbeCodHistorico", "DBLookupComboBox3"}}) {
        QWidget* cel = celula(QString::fromLatin1(codigo));
        QWidget* celLista = celula(QString::fromLatin1(lista));
        auto* lv = static_cast<QVBoxLayout*>(cel->layout());
        QWidget* e = controle(QString::fromLatin1(codigo));
        // The edit leaves the cell's vertical layout and returns in a horizontal one with its
        // list, which keeps the label above both.
        lv->removeWidget(e);
        auto* lh = new QHBoxLayout;
        lh->setContentsMargins(0, 0, 0, 0);
        lh->addWidget(e);
        lh->addWidget(controle(QString::fromLatin1(lista)));
        lv->addLayout(lh);
        auto* grade = static_cast<QGridLayout*>(cel->parentWidget()->layout());
        int linha = 0, coluna = 0, rs = 0, cs = 0;
        // The position must be read before the cell is removed, as the grid can no longer find it
        // afterwards.
        grade->getItemPosition(grade->indexOf(cel), &linha, &coluna, &rs, &cs);
        grade->removeWidget(celLista);
        // By now the list itself has moved to the code's cell, so hiding its old cell removes the
        // blank label without hiding the list.
        celLista->hide();
        grade->removeWidget(cel);
        grade->addWidget(cel, linha, 0, 1, grade->columnCount(), Qt::AlignLeft | Qt::AlignTop);
    }
    // Moving the lists took them out of the tab order: the description's order again.
    QWidget* anterior = nullptr;
    // Chains each control to the one before it, and the save button follows the last. A control
    // added to the description joins the order by itself.
    for (const ControlePainel& c : descricao().controles) {
        if (anterior) setTabOrder(anterior, controle(c.nome));
        anterior = controle(c.nome);
    }
    setTabOrder(anterior, BotaoGravar);
    // The flag is shown but not typed: AntesExcluir reads it to tell calculated rows from the
    // clerk's own entries.
    controle(QStringLiteral("DbeFlag"))->setEnabled(false);
}

void TfoCadOcorrenc::AposAbrirTabelas()
{
    // The grid starts without rows; the query's fields give the columns and the search list.
    m_o.consulta.AbreVazia();
    // An item the catalogue lacks is refused as the clerk leaves its edit: the grid would never
    // list the row, so it could be neither seen nor deleted.
    if (auto* e = findChild<plat::DbEdit*>(QStringLiteral("DbeCodHistorico"))) {
        // The code is completed first and then searched for, so a short form of a registered item
        // is accepted. A blank passes here, letting the clerk leave the edit, and is refused in
        // AntesGravar.
        e->setTypedForm([this, e](const QString& t) {
            const QString codigo = schema::CompletaCodigo(schema::TipoCodigo::Item, t);
            if (!t.trimmed().isEmpty() && !m_o.ItemCadastrado(codigo))
                throw plat::FieldRefusal(e, MsgHistoricoNaoCadastrado(codigo));
            return codigo;
        });
    }
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored; they must not reset the period or open the chooser again.
void TfoCadOcorrenc::showEvent(QShowEvent* e)
{
    TfoCadastro::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TfoCadOcorrenc::FormShow()
{
    m_o.PeriodoAtual();
    mostraFiltro();
    // The chooser opens once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && TelaAberta) BotaoPesquisaClick();
    });
}

void TfoCadOcorrenc::mostraFiltro() { MostraFiltro(m_painel, m_o.filtro); }

// Offers the current filter as the starting choice. Cancelling returns before anything is changed,
// so both the filter and the grid stay as they were.
void TfoCadOcorrenc::BotaoPesquisaClick()
{
    const FiltroOcorrencias& f = m_o.filtro;
    const std::optional<PeriodoFuncionario> p = EscolhePeriodoFuncionario({f.ano, f.mes, f.tipoFolha, f.codFun}, this);
    if (!p) return;
    m_o.filtro.ano = p->ano;
    m_o.filtro.mes = p->mes;
    m_o.filtro.tipoFolha = p->tipoFolha;
    m_o.filtro.codFun = p->codFun;
    mostraFiltro();
    Act_ConsultarExecute();
}

void TfoCadOcorrenc::Act_ConsultarExecute()
{
    if (!TelaAberta) return;
    m_o.Consultar();
    VaiParaLinha(0);
}

void TfoCadOcorrenc::Act_LimpaFiltrosExecute()
{
    // The base action also changes the table's filter, so a row still being edited blocks the
    // whole command.
    if (controle().pendente()) return;
    TfoCadastro::Act_LimpaFiltrosExecute();
    m_o.LimpaFiltros();
    mostraFiltro();
}

void TfoCadOcorrenc::Act_FiltrarExecute()
{
    // Changing the table's filter would drop a pending row.
    if (!TelaAberta || controle().pendente()) return;
    // The typed filter is converted before the base action clears the screen, and the panel is
    // redrawn last to show the emptied filter.
    m_o.Filtrar();
    TfoCadastro::Act_LimpaFiltrosExecute();
    mostraFiltro();
}

void TfoCadOcorrenc::AposInserir() { m_o.PreparaInsercao(); }

// The grid shows the query's rows, while edit and delete work on the table, so the table must
// first be brought to the chosen line. A database error shows its own text and skips the "not
// found" message.
bool TfoCadOcorrenc::localizaLinhaAtual()
{
    bool achou = false;
    try {
        achou = m_o.Localiza(m_o.consulta.ChaveDaLinha(DbGrid->currentIndex().row()));
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return false;
    }
    if (!achou) plat::msgBox(plat::MsgKind::Error, kNaoEncontrado, plat::BtnOk);
    return achou;
}

// The permission is checked before the search, so a clerk without it does not move the table. The
// base action then edits the row just located.
void TfoCadOcorrenc::Act_AlterarExecute()
{
    if (!TelaAberta || controle().pendente()) return;
    if (!controle().temPermissao(descricao().permissaoAlterar)) return;
    if (!localizaLinhaAtual()) return;
    TfoCadastro::Act_AlterarExecute();
}

void TfoCadOcorrenc::AposAlterar() { m_o.InicioAlteracao(); }

// Refusals come first, the unknown item and then the repeated key, and the row is completed once
// both have passed. False stops the post, also when the database fails during the checks.
bool TfoCadOcorrenc::AntesGravar()
{
    try {
        const QString item = controle().TabelaPadraoForm.fieldByName(QStringLiteral("HCODIGO")).asString();
        if (!m_o.ItemCadastrado(item)) {
            Recusa(findChild<plat::DbEdit*>(QStringLiteral("DbeCodHistorico")), MsgHistoricoNaoCadastrado(item));
            return false;
        }
        if (const QString repetida = m_o.ChaveRepetida(); !repetida.isEmpty()) {
            Recusa(findChild<plat::DbEdit*>(QStringLiteral("DbeCodHistorico")), repetida);
            return false;
        }
        m_o.AntesGravar();
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return false;
    }
    return true;
}

void TfoCadOcorrenc::AposGravar()
{
    const int linha = m_o.AposGravar();
    VaiParaLinha(linha >= 0 ? linha : 0);
}

void TfoCadOcorrenc::Act_ExcluirExecute()
{
    if (!TelaAberta || controle().pendente()) return;
    if (!controle().temPermissao(descricao().permissaoExcluir)) return;
    if (!localizaLinhaAtual()) return;
    // Between locating the row and the base action is the one place where the key and flag can be
    // taken: the table is on the right row and the row still exists.
    m_o.AntesExcluir();
    TfoCadastro::Act_ExcluirExecute();
}

// The controller queries again first, so the move to the first line applies to the new result.
void TfoCadOcorrenc::AposExcluir()
{
    m_o.AposExcluir();
    VaiParaLinha(0);
}
