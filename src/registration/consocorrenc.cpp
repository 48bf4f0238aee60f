/*
 * Runs the read-only events query: the filter fields become a FiltroOcorrencias, the controller
 * queries with it, and the grid inherited from TfoTelaOcorrenc shows the rows. Text moves from the
 * widgets to the controller through le() and back through mostra(), so an action reads the panel
 * before it works on the filter. The pickers only fill a field; the query waits for F5.
 */
#include "consocorrenc.h"

#include "cadocorrenc.h"
#include "painelfiltros.h"
#include "platform/messages.h"
#include "shell/foselecaomultipla.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const DescricaoCadastro& DescricaoConsOcorrenc()
{
    static const DescricaoCadastro d = DescricaoOcorrencias(QStringLiteral("TfoConsOcorrenc"), QStringLiteral("foConsOcorrenc"));
    return d;
}

bool ConsOcorrencControle::Consultar() { return consulta.Consulta(filtro); }

void ConsOcorrencControle::LimpaFiltros()
{
    filtro.ano.clear();
    filtro.mes.clear();
    filtro.tipoFolha.clear();
    filtro.codFun.clear();
}

TfoConsOcorrenc::TfoConsOcorrenc() : TfoTelaOcorrenc(DescricaoConsOcorrenc(), m_o.consulta, 20)
{
    BotaoPesquisaCodFunc = AdicionaBotaoPesquisa(eFT_CodFun->parentWidget(), QStringLiteral("BotaoPesquisaCodFunc"));
    eFT_CodHisto = new QLineEdit(JVLG_PainelFiltros);
    eFT_CodHisto->setObjectName(QStringLiteral("eFT_CodHisto"));
    eFT_CodHisto->setFixedWidth(eFT_CodFun->width());
    BotaoPesquisaCodHisto = AdicionaBotaoPesquisa(AdicionaCampoFiltro(m_painel, QStringLiteral("Cod. Histo"), eFT_CodHisto),
                                                  QStringLiteral("BotaoPesquisaCodHisto"));
    connect(BotaoPesquisaCodFunc, &QToolButton::clicked, this, &TfoConsOcorrenc::BotaoPesquisaCodFuncClick);
    connect(BotaoPesquisaCodHisto, &QToolButton::clicked, this, &TfoConsOcorrenc::BotaoPesquisaCodHistoClick);

    // No "Cadastro" group: its title and entries go, and its keys with its actions.
    if (auto* t = JVLG_PainelLateral->findChild<QLabel*>(QStringLiteral("Jvl_Cadastro"))) t->hide();
    // Hiding the side button alone would leave the shortcut working, so the action is also
    // disabled and taken off the window. The button is found by name, "Entrada_" plus the action's
    // object name.
    for (QAction* a : {Act_Inserir, Act_Alterar, Act_Excluir}) {
        a->setEnabled(false);
        removeAction(a);
        if (auto* b = JVLG_PainelLateral->findChild<QPushButton*>(QStringLiteral("Entrada_") + a->objectName())) b->hide();
    }
}

void TfoConsOcorrenc::AposAbrirTabelas()
{
    // The filter was emptied with the search (F6): every event is listed.
    m_o.Consultar();
}

void TfoConsOcorrenc::le()
{
    // The shared panel reader knows nothing of the item field, which this screen added itself, so
    // its text is read apart.
    m_o.filtro = LeFiltro(m_painel);
    m_o.filtro.codHisto = eFT_CodHisto->text();
}

void TfoConsOcorrenc::mostra()
{
    MostraFiltro(m_painel, m_o.filtro);
    eFT_CodHisto->setText(m_o.filtro.codHisto);
}

void TfoConsOcorrenc::Act_ConsultarExecute()
{
    if (!TelaAberta) return;
    le();
    m_o.Consultar();
    VaiParaLinha(0);
}

void TfoConsOcorrenc::Act_LimpaFiltrosExecute()
{
    TfoCadastro::Act_LimpaFiltrosExecute();
    // Read before emptying: mostra() writes the item back too, and without this an item typed
    // since the last F5 would be replaced by the older one in the filter.
    le();
    m_o.LimpaFiltros();
    mostra();
}

void TfoConsOcorrenc::BotaoPesquisaCodFuncClick()
{
    SelecionaConsulta(ConsultaFuncionarios(), eFT_CodFun, MaximoSelecaoEventos);
}

void TfoConsOcorrenc::BotaoPesquisaCodHistoClick()
{
    SelecionaConsulta(ConsultaHistoricosEventos(), eFT_CodHisto, MaximoSelecaoEventos);
}
