/*
 * Builds the filter strip for the events screens and the screen base that carries it.
 * CriaPainelFiltros creates the fields and puts each in a labelled cell, and screens can append
 * further cells or a search button afterwards. LeFiltro and MostraFiltro move the texts between
 * the fields and a FiltroOcorrencias. TfoTelaOcorrenc places the strip above the grid in its
 * constructor and adds the F11 action in FormCreate.
 */
#include "painelfiltros.h"

#include "schema/codigos.h"
#include "shell/campocodigo.h"

#include <QAction>
#include <QCheckBox>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The count sets the visible width only, with 16 pixels to spare; it does not limit how much can
// be typed.
QLineEdit* edit(QWidget* pai, const char* nome, int caracteres)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(e->fontMetrics().averageCharWidth() * caracteres + 16);
    return e;
}
} // namespace

// The returned structure only holds pointers: the widgets belong to their Qt parents and go with
// `pai`.
PainelFiltros CriaPainelFiltros(QWidget* pai, int larguraCodFun)
{
    PainelFiltros p;
    p.JVLG_PainelFiltros = new QWidget(pai);
    p.JVLG_PainelFiltros->setObjectName(QStringLiteral("JVLG_PainelFiltros"));
    auto* lv = new QVBoxLayout(p.JVLG_PainelFiltros);
    lv->setContentsMargins(4, 4, 4, 4);
    lv->setSpacing(2);
    auto* titulo = new QLabel(QStringLiteral("*** Filtrar..."), p.JVLG_PainelFiltros);
    titulo->setObjectName(QStringLiteral("LFiltrar"));
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    lv->addWidget(titulo);
    p.linha = new QHBoxLayout;
    p.linha->setContentsMargins(0, 0, 0, 0);
    p.linha->setSpacing(8);
    lv->addLayout(p.linha);
    // Must be added before the first field, because AdicionaNaLinha takes the last item of the row
    // to be this stretch.
    p.linha->addStretch(1);   // the fields stay at the left
    p.eFT_Ano = edit(p.JVLG_PainelFiltros, "eFT_Ano", 5);
    p.eFT_Mes = edit(p.JVLG_PainelFiltros, "eFT_Mes", 3);
    p.eCbxTipoFolha = new QComboBox(p.JVLG_PainelFiltros);
    p.eCbxTipoFolha->setObjectName(QStringLiteral("eCbxTipoFolha"));
    // Editable so that a text outside the list, such as a bare letter, can be entered; NoInsert
    // keeps it from becoming a new item.
    p.eCbxTipoFolha->setEditable(true);
    p.eCbxTipoFolha->setInsertPolicy(QComboBox::NoInsert);
    p.eCbxTipoFolha->addItems(schema::itensTipoFolha());
    // Filling an empty combo box selects its first item, which would filter by that type from the
    // start.
    p.eCbxTipoFolha->setCurrentIndex(-1);
    p.eCbxTipoFolha->setMinimumWidth(p.eCbxTipoFolha->fontMetrics().averageCharWidth() * 26 + 30);
    p.eFT_CodFun = edit(p.JVLG_PainelFiltros, "eFT_CodFun", larguraCodFun);
    CompletaCodigoAoSair(p.eFT_Mes, schema::TipoCodigo::Mes);
    CompletaCodigoAoSair(p.eFT_CodFun, schema::TipoCodigo::Funcionario);
    AdicionaCampoFiltro(p, QStringLiteral("Ano"), p.eFT_Ano);
    AdicionaCampoFiltro(p, QString::fromUtf8("Mês"), p.eFT_Mes);
    AdicionaCampoFiltro(p, QStringLiteral("Tipo Folha"), p.eCbxTipoFolha);
    AdicionaCampoFiltro(p, QStringLiteral("Cod. Func."), p.eFT_CodFun);
    return p;
}

// The cell is a column with the label as item 0 and the field's row as item 1, a layout
// AdicionaBotaoPesquisa relies on. The field needs its object name beforehand: "eFT_Ano" gives
// "Celula_eFT_Ano" and "LeFT_Ano".
QWidget* AdicionaCampoFiltro(PainelFiltros& p, const QString& rotulo, QWidget* campo)
{
    auto* cel = new QWidget(p.JVLG_PainelFiltros);
    cel->setObjectName(QStringLiteral("Celula_") + campo->objectName());
    auto* lv = new QVBoxLayout(cel);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(1);
    auto* l = new QLabel(rotulo, cel);
    l->setObjectName(QStringLiteral("L") + campo->objectName());
    l->setBuddy(campo);
    lv->addWidget(l);
    auto* lh = new QHBoxLayout;
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(2);
    campo->setParent(cel);
    lh->addWidget(campo);
    lv->addLayout(lh);
    AdicionaNaLinha(p, cel);
    return cel;
}

void AdicionaNaLinha(PainelFiltros& p, QWidget* w)
{
    // With two cells and the stretch the count is 3, so the new one goes in at index 2, before the
    // stretch. Bottom alignment keeps widgets without a label level with the fields.
    p.linha->insertWidget(p.linha->count() - 1, w, 0, Qt::AlignBottom);
}

QToolButton* AdicionaBotaoPesquisa(QWidget* celula, const QString& nome)
{
    auto* b = new QToolButton(celula);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    // Tab reaches the button, but a click does not take the focus away from the field being
    // edited.
    b->setFocusPolicy(Qt::TabFocus);
    auto* lv = static_cast<QVBoxLayout*>(celula->layout());
    // Holds only for a cell made by AdicionaCampoFiltro, since neither cast is checked.
    static_cast<QHBoxLayout*>(lv->itemAt(1)->layout())->addWidget(b);
    return b;
}

FiltroOcorrencias LeFiltro(const PainelFiltros& p)
{
    // The strip has no item field, so codHisto stays empty for the caller to fill.
    return {p.eFT_Ano->text(), p.eFT_Mes->text(), p.eCbxTipoFolha->currentText(), p.eFT_CodFun->text(), {}};
}

void MostraFiltro(const PainelFiltros& p, const FiltroOcorrencias& f)
{
    p.eFT_Ano->setText(f.ano);
    p.eFT_Mes->setText(f.mes);
    DefineTipoFolha(p.eCbxTipoFolha, f.tipoFolha);
    p.eFT_CodFun->setText(f.codFun);
}

void DefineTipoFolha(QComboBox* lista, const QString& texto)
{
    const int i = lista->findText(texto);
    if (i >= 0) lista->setCurrentIndex(i);
    else {
        // Clearing the index also clears the edit text, so it has to come before setEditText.
        lista->setCurrentIndex(-1);
        lista->setEditText(texto);
    }
}

// The base constructor must already have made JVLG_PainelGrid with a vertical layout, as the strip
// is created in it and inserted at its top.
TfoTelaOcorrenc::TfoTelaOcorrenc(const DescricaoCadastro& d, ConsultaOcorrencias& consulta, int larguraCodFun)
    : TfoCadastro(d), m_painel(CriaPainelFiltros(JVLG_PainelGrid, larguraCodFun)), m_consulta(consulta)
{
    JVLG_PainelFiltros = m_painel.JVLG_PainelFiltros;
    eFT_Ano = m_painel.eFT_Ano;
    eFT_Mes = m_painel.eFT_Mes;
    eCbxTipoFolha = m_painel.eCbxTipoFolha;
    eFT_CodFun = m_painel.eFT_CodFun;
    static_cast<QVBoxLayout*>(JVLG_PainelGrid->layout())->insertWidget(0, JVLG_PainelFiltros);
    chkFiltrar->hide();
}

// Act_Filtrar is created here and not in the constructor, so it can be used only after this call.
void TfoTelaOcorrenc::FormCreate()
{
    TfoCadastro::FormCreate();
    Act_Filtrar = AdicionaAcao(QStringLiteral("Act_Filtrar"), QStringLiteral(" F11 - Filtrar"), Qt::Key_F11,
                               QStringLiteral("Jvl_Filtro"));
    connect(Act_Filtrar, &QAction::triggered, this, &TfoTelaOcorrenc::Act_FiltrarExecute);
}
