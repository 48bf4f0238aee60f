/*
 * Prints the rows of a grid as a text listing whose columns the clerk can adjust first.
 * RelatorioPadrao takes the saved layout, lets TfoLayoutRelatorio edit it, has PosicoesColunas
 * turn pixel widths into character positions, and runs EscreveListagem between opening and closing
 * the print. Output goes through a MotorImpressao, by default one that forwards to the global
 * print functions. Page size, current line and print type live in the shared G() object and must
 * be set before the first row is written.
 */
#include "relatoriopadrao.h"

#include "impressao.h"

#include "globais.h"
#include "platform/messages.h"
#include "platform/winpath.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {
MotorPaginas g_paginas;
MotorImpressao* g_motor = &g_paginas;

QString campoDaColuna(const QAbstractItemModel* m, int c)
{
    QString f = m->headerData(c, Qt::Horizontal, plat::FieldNameRole).toString();
    if (f.isEmpty()) f = m->headerData(c, Qt::Horizontal).toString();
    return f;
}

int colunaDoCampo(const QAbstractItemModel* m, const QString& campo)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (campoDaColuna(m, c).compare(campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// A cell text never reaches past the buffer, and a control character in a value would
// make the engine take the whole text as one control sequence.
QString textoDaCelula(const QString& texto, int posicao)
{
    // Positions start at 1, so a column at position p has kLarguraBuffer - p + 1 characters left.
    // The cut is at the end of the buffer, not at the column's width.
    return SemControles(texto.left(kLarguraBuffer - posicao + 1));
}

// Has to run before ArquivoLayoutRelatorio, which builds its path from DirRelCfg.
void garanteDirRelCfg()
{
    if (G().DirRelCfg.isEmpty()) G().DirRelCfg = plat::programDir() + QStringLiteral("RelCfg\\");
    plat::forceDirectories(G().DirRelCfg);
}

class JanelaProgresso : public QDialog {
public:
    JanelaProgresso(const QString& titulo, int maximo)
    {
        setObjectName(QStringLiteral("foProgressoRelatorioPadrao"));
        setWindowTitle(QStringLiteral("Aguarde o procedimento..."));
        setFixedSize(428, 98);
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Gerando ") + titulo + QStringLiteral("..."), this));
        barra = new QProgressBar(this);
        // A maximum of 0 would turn the bar into Qt's endless busy indicator, so an empty model
        // counts as 1.
        barra->setMaximum(std::max(1, maximo));
        l->addWidget(barra);
    }
    QProgressBar* barra;
};
} // namespace

// The leading :: picks the global function; without it each of these members would call itself.
void MotorImpressao::DeslocaPagina(int linhas) { ::DeslocaPagina(linhas); }
void MotorPaginas::EscolheImpressao() { ::EscolheImpressao(); }
bool MotorPaginas::AbreImpressao() { return ::AbreImpressao(); }
void MotorPaginas::LimpaPagina() { ::LimpaPagina(); }
void MotorPaginas::CabecalhoPadrao(const QString& t, const QString& s) { ::CabecalhoPadrao(t, s); }
void MotorPaginas::EscreveTexto(int l, int c, const QString& t) { ::EscreveTexto(l, c, t); }
void MotorPaginas::DescarregaPagina() { ::DescarregaPagina(); }
void MotorPaginas::FechaImpressao() { ::FechaImpressao(); }
void MotorPaginas::DescartaImpressao() { ::DescartaImpressao(); }

// Null brings back the built-in engine. The pointer is kept but not owned, so the engine must
// outlive its use here.
void setMotorImpressao(MotorImpressao* motor) { g_motor = motor ? motor : &g_paginas; }
MotorImpressao* motorImpressao() { return g_motor; }

// Turns visible columns into character positions at six pixels a character: 64 pixels give 10.
// When the total exceeds the page, widths shrink first; a column that still starts beyond the
// limit is dropped and its title goes to deFora, if given. A field the model lacks takes up its
// width but is neither printed nor reported.
std::vector<ColunaListagem> PosicoesColunas(const std::vector<plat::GridColumn>& colunas, const QAbstractItemModel* modelo,
                                            int larguraPagina, QStringList* deFora)
{
    struct Escolhida {
        QString titulo;
        int origem;
        int largura;
    };
    std::vector<Escolhida> escolhidas;
    int total = 0;
    for (const auto& c : colunas) {
        if (!c.visible) continue;
        const int origem = colunaDoCampo(modelo, c.fieldName);
        const QString titulo =
            c.title.isEmpty() && origem >= 0 ? modelo->headerData(origem, Qt::Horizontal).toString() : c.title;
        escolhidas.push_back({titulo, origem, c.width / 6});
        total += c.width / 6;
    }
    const int limite = larguraPagina > 0 ? std::min(larguraPagina, kLarguraBuffer) : kLarguraBuffer;
    if (larguraPagina > 0 && total > larguraPagina) {
        // Room each column can give up: what it has beyond its title, keeping eight cells.
        auto minimo = [](const Escolhida& e) { return std::min<int>(e.largura, std::max<int>(8, int(e.titulo.size()) + 1)); };
        // sobra is all the room that can be given up, and excesso is capped by it, so titles and
        // the eight-cell minimum win over fitting the page.
        int sobra = 0;
        for (const Escolhida& e : escolhidas) sobra += e.largura - minimo(e);
        const int excesso = std::min(total - larguraPagina, sobra);
        if (sobra > 0) {
            int tirado = 0;
            for (Escolhida& e : escolhidas) {
                // Each share is proportional to the column's spare room and rounded up; the next
                // line stops the sum at excesso. Widths 60, 40 and 20 with short titles on a page
                // of 100 have 52, 32 and 12 to spare: the shares are 11, 7 and 3, the last cut to
                // 2, leaving 49, 33 and 18.
                const int daqui = int((qint64(excesso) * (e.largura - minimo(e)) + sobra - 1) / sobra);
                const int t = std::min({daqui, e.largura - minimo(e), excesso - tirado});
                e.largura -= t;
                tirado += t;
            }
        }
    }
    std::vector<ColunaListagem> out;
    int posicao = 1;
    for (const Escolhida& e : escolhidas) {
        // The employee grid is wider than the buffer: columns beyond it are left out.
        if (posicao <= limite && e.origem >= 0) out.push_back({e.titulo.toUpper(), e.origem, posicao});
        else if (deFora && e.origem >= 0) deFora->append(e.titulo);
        // Widths 49, 33 and 18 start at 1, 50 and 83. A column left out still advances the
        // position, so a later one does not move into its place.
        posicao += e.largura;
    }
    return out;
}

QString MsgColunasForaDaPagina(const QStringList& deFora, int larguraPagina)
{
    // The titles are filled in last, so a percent sign followed by a digit in one of them is not
    // taken as a place marker.
    return QStringLiteral("Não cabem na largura da página (%1 caracteres) e ficarão fora da listagem: %2.\r\n\r\n"
                          "Desmarque outras colunas ou diminua as larguras no layout (F9) para imprimi-las.")
        .arg(larguraPagina)
        .arg(deFora.join(QStringLiteral(", ")));
}

QString ArquivoLayoutRelatorio(const QString& nome)
{
    return plat::includeTrailingBackslash(G().DirRelCfg) + nome + QStringLiteral(".cfg");
}

// Returns the saved layout only if it has columns and the model knows each field; one unknown
// field rejects the whole file. Otherwise the grid's own columns are saved in its place and
// returned. A failure to write is left to the caller.
std::vector<plat::GridColumn> ColunasLayoutRelatorio(const plat::DataGrid* grid, const QString& nome)
{
    garanteDirRelCfg();
    const QString arq = ArquivoLayoutRelatorio(nome);
    const auto desenhadas = grid->columns();
    if (plat::fileExists(arq)) {
        try {
            auto cols = plat::DataGrid::readLayout(arq);
            const bool conhecidas = std::all_of(cols.begin(), cols.end(), [&](const plat::GridColumn& c) {
                return colunaDoCampo(grid->sourceModel(), c.fieldName) >= 0;
            });
            if (!cols.empty() && conhecidas) return cols;
        } catch (const std::runtime_error&) {
            // Unreadable: written again below, as for a first listing.
        }
    }
    plat::DataGrid::writeLayout(arq, desenhadas);
    return desenhadas;
}

// Cancelling leaves the file alone. Restoring deletes it, so the next ColunasLayoutRelatorio saves
// the grid's own columns again.
void AplicaLayoutRelatorio(TfoLayoutRelatorio::Resultado r, const QString& nome, const std::vector<plat::GridColumn>& colunas)
{
    const QString arq = ArquivoLayoutRelatorio(nome);
    if (r == TfoLayoutRelatorio::Confirmado) plat::DataGrid::writeLayout(arq, colunas);
    else if (r == TfoLayoutRelatorio::Restaurado && plat::fileExists(arq)) plat::deleteFile(arq);
}

// An empty model writes nothing, not even a heading. The caller sets LinhaAtual high enough for
// the first row to open the first page.
void EscreveListagem(MotorImpressao& motor, const QString& titulo, const std::vector<ColunaListagem>& colunas,
                     QAbstractItemModel* modelo, const std::function<void(int)>& progresso)
{
    while (modelo->canFetchMore({})) modelo->fetchMore({});
    const int linhas = modelo->rowCount();
    for (int r = 0; r < linhas; ++r) {
        if (progresso) progresso(r + 1);
        Globais& g = G();
        ++g.LinhaAtual;
        // The last five lines stay free of rows: with 66 lines a row may sit on 61, and one due on
        // 62 opens a new page.
        if (g.LinhaAtual > g.LinhasPorPagina - 5) {
            motor.CabecalhoPadrao(titulo, QString());
            // The titles go one line below where CabecalhoPadrao leaves LinhaAtual, and the step
            // of 2 leaves a blank line before the rows.
            ++g.LinhaAtual;
            for (const auto& c : colunas)
                motor.EscreveTexto(g.LinhaAtual, c.posicao, textoDaCelula(c.titulo, c.posicao));
            g.LinhaAtual += 2;
        }
        for (const auto& c : colunas) {
            const QString texto = modelo->index(r, c.colunaOrigem).data(Qt::DisplayRole).toString();
            if (!texto.isEmpty()) motor.EscreveTexto(g.LinhaAtual, c.posicao, textoDaCelula(texto, c.posicao));
        }
    }
}

TfoLayoutRelatorio::TfoLayoutRelatorio(QAbstractItemModel* modelo, const std::vector<plat::GridColumn>& colunas, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("foLayoutRelatorioPadrao"));
    // It waits for the clerk's choice, not for a procedure.
    setWindowTitle(QStringLiteral("Tovian - Colunas do Relatório:"));
    resize(850, 235);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Escolha as colunas presentes no relatório, e configure o posicionamento e "
                                           "tamanho através do grid :"),
                            this));
    DbGridLayout = new plat::DataGrid(this);
    DbGridLayout->setObjectName(QStringLiteral("DbGridLayout"));
    DbGridLayout->setSourceModel(modelo);
    DbGridLayout->setColumns(colunas);
    DbGridLayout->setToolTip(QStringLiteral("Clique na seta (parte superior) para adicionar ou remover colunas; Altere a "
                                            "ordem das colunas; Aumente ou diminua o tamanho das colunas;"));
    DbGridLayout->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DbGridLayout->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this] { escolheColunas(); });
    l->addWidget(DbGridLayout, 1);
    // The arrow in the grid's title row, over the corner of the headers.
    m_seta = new QToolButton(DbGridLayout);
    m_seta->setObjectName(QStringLiteral("BotaoColunas"));
    m_seta->setArrowType(Qt::DownArrow);
    m_seta->setToolTip(QStringLiteral("Adicionar ou remover colunas"));
    connect(m_seta, &QToolButton::clicked, this, [this] { escolheColunas(); });

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const QString& nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // Push buttons in a QDialog are auto-default, so Enter would otherwise press one of them
        // and close the dialog.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    auto* conf = botao(QStringLiteral("BotaoConfirmar"), QStringLiteral("Confirmar"),
                       QStringLiteral("Clique para salvar o layout do relatório e em seguida imprimir..."));
    auto* canc = botao(QStringLiteral("BotaoCancelar"), QStringLiteral("Cancelar"),
                       QStringLiteral("Clique para sair sem salvar o layout do relatório e em seguida imprimir..."));
    auto* rest = botao(QStringLiteral("BotaoRestaurar"), QStringLiteral("Restaurar"),
                       QStringLiteral("Clique para sair sem salvar e restaurar o layout original do relatório e em "
                                      "seguida imprimir..."));
    l->addLayout(botoes);
    connect(conf, &QPushButton::clicked, this, &TfoLayoutRelatorio::BotaoConfirmarClick);
    connect(canc, &QPushButton::clicked, this, &TfoLayoutRelatorio::BotaoCancelarClick);
    connect(rest, &QPushButton::clicked, this, &TfoLayoutRelatorio::BotaoRestaurarClick);
}

void TfoLayoutRelatorio::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const int f = DbGridLayout->frameWidth();
    // The arrow is in no layout, so it is placed by hand once the headers have their sizes. The
    // minimum of 16 keeps it visible when the row header has little or no width.
    m_seta->setGeometry(f, f, std::max(16, DbGridLayout->verticalHeader()->width()),
                        DbGridLayout->horizontalHeader()->height());
    m_seta->raise();
}

void TfoLayoutRelatorio::escolheColunas()
{
    QMenu menu(this);
    const auto cols = DbGridLayout->columns();
    QHeaderView* h = DbGridLayout->horizontalHeader();
    for (int v = 0; v < static_cast<int>(cols.size()); ++v) {
        // The list is read by visual position, but hiding and sizing go by logical index, which
        // stays the same when columns are dragged.
        const int logical = h->logicalIndex(v);
        auto* a = menu.addAction(DbGridLayout->model()->headerData(logical, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(cols[v].visible);
        connect(a, &QAction::toggled, this, [this, logical](bool on) {
            DbGridLayout->setColumnHidden(logical, !on);
            // A column with no width would stay invisible even after being switched on.
            if (on && DbGridLayout->columnWidth(logical) <= 0) DbGridLayout->setColumnWidth(logical, 64);
        });
    }
    menu.exec(m_seta->mapToGlobal(QPoint(0, m_seta->height())));
}

std::vector<plat::GridColumn> TfoLayoutRelatorio::colunas() const { return DbGridLayout->columns(); }

void TfoLayoutRelatorio::BotaoConfirmarClick()
{
    m_resultado = Confirmado;
    accept();
}

void TfoLayoutRelatorio::BotaoCancelarClick()
{
    // Gives up only the saving: RelatorioPadrao goes on to printing with the columns as the dialog
    // shows them.
    m_resultado = Cancelado;
    reject();
}

void TfoLayoutRelatorio::BotaoRestaurarClick()
{
    m_resultado = Restaurado;
    accept();
}

void RelatorioPadrao(const QString& titulo, plat::DataGrid* grid, const QString& nomeLayout)
{
    RelatorioPadrao(titulo, grid, nomeLayout, *g_motor);
}

// Settles layout, printer, dropped columns and confirmation before anything is printed. An
// exception in the layout step or during printing ends the run with a message box and does not
// reach the caller.
void RelatorioPadrao(const QString& titulo, plat::DataGrid* grid, const QString& nomeLayout, MotorImpressao& motor)
{
    auto erro = [](const QString& texto) {
        plat::msgBox(plat::MsgKind::Error, QStringLiteral("Erro ao gerar relatório padronizado :\n\n") + texto, plat::BtnOk);
    };
    std::vector<plat::GridColumn> colunas;
    try {
        TfoLayoutRelatorio dlg(grid->sourceModel(), ColunasLayoutRelatorio(grid, nomeLayout), grid->window());
        dlg.exec();
        colunas = dlg.colunas();
        AplicaLayoutRelatorio(dlg.resultado(), nomeLayout, colunas);
    } catch (const std::exception& e) {
        erro(QString::fromStdString(e.what()));
        return;
    }

    Globais& g = G();
    g.PrefixoImpressora = QString(QChar(15));
    g.TipoImpressao = QLatin1Char('T');
    motor.EscolheImpressao();
    // Worked out after EscolheImpressao so that a print type or orientation changed there counts.
    const int largura = (g.TipoImpressao == QLatin1Char('G') && g.OrientacaoImpressao == QLatin1Char('P')) ? 160 : 100;
    QStringList deFora;
    QAbstractItemModel* modelo = grid->sourceModel();
    const std::vector<ColunaListagem> posicoes = PosicoesColunas(colunas, modelo, largura, &deFora);
    if (!deFora.isEmpty()) plat::showWarning(MsgColunasForaDaPagina(deFora, largura));
    if (!plat::confirmYesNo(QStringLiteral("Confirma Emissao"))) return;

    while (modelo->canFetchMore({})) modelo->fetchMore({});
    auto progresso = std::make_unique<JanelaProgresso>(titulo, modelo->rowCount());
    progresso->show();

    g.PaginaAtual = 0;
    g.TamanhoPagina = g.LinhasPorPagina;
    g.LarguraPagina = largura;
    // High on purpose: the first row makes it 100, past the break limit for any page of up to 104
    // lines, so the heading comes first.
    g.LinhaAtual = 99;
    // True only from a successful AbreImpressao until FechaImpressao returns; an exception in that
    // span must discard the print, one outside it must not.
    bool aberta = false;
    // Each way out below has to turn updates on again, or the grid stops repainting.
    grid->setUpdatesEnabled(false);
    try {
        if (!motor.AbreImpressao()) {
            grid->setUpdatesEnabled(true);
            return;
        }
        aberta = true;
        motor.LimpaPagina();
        // Events are handled every 50 rows so the bar repaints; user input is excluded, so no
        // click can start something else midway.
        EscreveListagem(motor, titulo, posicoes, modelo, [&](int n) {
            progresso->barra->setValue(n);
            if (n % 50 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // EscreveListagem ends without calling this for the last page, so it is done here before
        // closing.
        motor.DescarregaPagina();
        motor.FechaImpressao();
        aberta = false;
    } catch (const std::exception& e) {
        grid->setUpdatesEnabled(true);
        progresso.reset();
        if (aberta) motor.DescartaImpressao();
        erro(QString::fromStdString(e.what()));
        return;
    }
    grid->setUpdatesEnabled(true);
}
