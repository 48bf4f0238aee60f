/*
 * Turns a text report into an .xlsx workbook through a small dialog. Prepara must run before an
 * export: it fills the column edit and the hidden edit that holds the report's path, and
 * BotaoExportarClick reads both back from the widgets. The export stores the edited layout, parses
 * it into columns, reads the report lines, asks for a target and writes the workbook, moving the
 * progress bar as it goes. A layout stored for a title is offered again the next time that title
 * is exported.
 */
#include "foexportarrelexcel.h"

#include "globais.h"
#include "layouts.h"
#include "relatorios_saida.h"
#include "platform/encoding.h"
#include "platform/formstorage.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/savedialog.h"
#include "platform/safefile.h"
#include "platform/winpath.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>

TfoExportarRelExcel::TfoExportarRelExcel(const QString& titulo, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("foExportarRelExcel"));
    setWindowTitle(QStringLiteral("Tovian - Exportar relatório txt para Excel:"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* lblTitulos = new QLabel(QStringLiteral("Títulos das colunas:"), this);
    eColunasSeparadas = new QLineEdit(this);
    eColunasSeparadas->setObjectName(QStringLiteral("eColunasSeparadas"));
    eColunasSeparadas->setFont(QFont(QStringLiteral("Courier New")));
    auto* lblAjuda = new QLabel(
        QStringLiteral("O caractere \"@\" indica o fim de uma coluna. Se um título tiver \"@\" no meio, apague-o: "
                       "\"@Codigo @do @Produto@\" deve ficar \"@Codigo do Produto@\"."),
        this);
    lblAjuda->setWordWrap(true);
    chkVisualizaExcel = new QCheckBox(QStringLiteral("Visualizar no Excel"), this);
    chkVisualizaExcel->setObjectName(QStringLiteral("chkVisualizaExcel"));
    chkVisualizaExcel->setToolTip(QStringLiteral("Marque esta opção se deseja visualizar diretamente no excel após salvar"));
    chkVisualizaExcel->setChecked(true);
    chkManterCabecalhoOriginal = new QCheckBox(QStringLiteral("Manter cabeçalho do relatório"), this);
    chkManterCabecalhoOriginal->setObjectName(QStringLiteral("chkManterCabecalhoOriginal"));
    chkManterCabecalhoOriginal->setToolTip(
        QStringLiteral("Marque esta opção caso queira manter o cabeçalho original do arquivo"));
    chkManterCabecalhoOriginal->setChecked(true);
    BotaoRestaura = new QPushButton(QStringLiteral("  Restaura"), this);
    BotaoRestaura->setObjectName(QStringLiteral("BotaoRestaura"));
    BotaoExportar = new QPushButton(QStringLiteral("  Exportar"), this);
    BotaoExportar->setObjectName(QStringLiteral("BotaoExportar"));
    BotaoSair = new QPushButton(QStringLiteral("  Fechar"), this);
    BotaoSair->setObjectName(QStringLiteral("BotaoSair"));
    Pb1 = new QProgressBar(this);
    Pb1->setObjectName(QStringLiteral("Pb1"));
    eNomeArqRelTxt = new QLineEdit(this);
    eNomeArqRelTxt->setObjectName(QStringLiteral("eNomeArqRelTxt"));
    eNomeArqRelTxt->hide();

    auto* g = new QGridLayout(this);
    g->addWidget(lblTitulos, 0, 0, 1, 3);
    g->addWidget(eColunasSeparadas, 1, 0, 1, 3);
    g->addWidget(lblAjuda, 2, 0, 1, 3);
    g->addWidget(chkVisualizaExcel, 3, 0);
    g->addWidget(chkManterCabecalhoOriginal, 3, 1, 1, 2);
    g->addWidget(BotaoRestaura, 4, 0);
    g->addWidget(BotaoExportar, 4, 1);
    g->addWidget(BotaoSair, 4, 2);
    g->addWidget(Pb1, 5, 0, 1, 3);
    setFixedSize(640, 210);

    connect(BotaoRestaura, &QPushButton::clicked, this, &TfoExportarRelExcel::BotaoRestauraClick);
    connect(BotaoExportar, &QPushButton::clicked, this, &TfoExportarRelExcel::BotaoExportarClick);
    // Closing by this button neither stores the layout nor deletes the report file; both happen
    // only in BotaoExportarClick.
    connect(BotaoSair, &QPushButton::clicked, this, &QDialog::reject);

    m_titulo = titulo;
    m_titulo.remove(QLatin1Char('/')).remove(QLatin1Char('.'));
    // The layout file is derived from the title as passed in, not from m_titulo, which has lost
    // its "/" and "." and serves only to suggest the workbook's name.
    m_arquivoCfg = ArquivoEspecificacaoExcel(titulo);

    // Held in a replaceable function, so that a caller can supply the target path without showing
    // the dialog.
    escolheArquivo = [this](const QString& sugestao) {
        return plat::askSaveFile(this, QStringLiteral("Salvar planilha"), QStringLiteral("C:\\"), sugestao,
                                 {QStringLiteral("Planilha Excel (*.xlsx)")});
    };

    JStoragePos = new plat::FormStorage(this);
    // The part before the dot is the object name given to the check box above; renaming one
    // without the other breaks the pair.
    JStoragePos->storedProps = {QStringLiteral("chkVisualizaExcel.Checked"),
                                QStringLiteral("chkManterCabecalhoOriginal.Checked")};
    JStorageIni = new plat::IniStorage(this);
    // Comes last, so that restored values replace the checked defaults set above and the widgets
    // they belong to already exist.
    RestauraPosicaoForm(objectName(), JStoragePos, JStorageIni);
}

void TfoExportarRelExcel::Prepara(const QString& especificacao, const QString& arquivoWin)
{
    // Kept apart from the edit, so that BotaoRestauraClick can bring the computed layout back
    // after a stored one or the user's typing has replaced it.
    m_calculada = especificacao;
    eColunasSeparadas->setText(especificacao);
    eNomeArqRelTxt->setText(arquivoWin);
    if (plat::fileExists(m_arquivoCfg)) {
        QFile f(plat::hostPath(m_arquivoCfg));
        if (f.open(QIODevice::ReadOnly)) {
            // The layout is the first line alone, in code page 1252. The line end written by the
            // export is stripped, since it would otherwise become part of the last column title.
            // If the file cannot be opened, the computed layout set above stays.
            const QString guardada = plat::fromCp1252(f.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            eColunasSeparadas->setText(guardada);
        }
    }
}

void TfoExportarRelExcel::BotaoRestauraClick() { eColunasSeparadas->setText(m_calculada); }

// These two texts differ in cause: here no program is registered for the file, while
// MsgPlanilhaNaoAberta is for a program that was found but failed. Both name the saved path in the
// form shown to the user.
QString MsgPlanilhaSemPrograma(const QString& hostArquivo)
{
    return QStringLiteral("A planilha foi gravada em:\n%1\n\nNenhum programa de planilhas está instalado para abri-la; "
                          "abra o arquivo em outro computador ou instale um programa de planilhas.")
        .arg(plat::shownPath(hostArquivo));
}

QString MsgPlanilhaNaoAberta(const QString& hostArquivo)
{
    return QStringLiteral("A planilha foi gravada em:\n%1\n\nO programa de planilhas não conseguiu abri-la.")
        .arg(plat::shownPath(hostArquivo));
}

void TfoExportarRelExcel::AbrePlanilha(const QString& hostArquivo)
{
    // The workbook is saved either way; the clerk must learn where it is when nothing shows it.
    if (!plat::hasDesktopHandler(hostArquivo)) {
        plat::showWarning(MsgPlanilhaSemPrograma(hostArquivo));
        return;
    }
    // Captures the path by value and not the dialog, because the launcher may call it after this
    // function has returned and the form has closed. It serves both failures: a start that is
    // refused at once, reported by the false result, and one that the watch notices later.
    const auto falhou = [hostArquivo] { plat::showWarning(MsgPlanilhaNaoAberta(hostArquivo)); };
    if (!plat::launcher().startWatched({plat::desktopOpener(), {hostArquivo}, false, false}, falhou)) falhou();
}

void TfoExportarRelExcel::BotaoExportarClick()
{
    const QString colunasTexto = eColunasSeparadas->text();
    const QString arquivo = eNomeArqRelTxt->text();
    try {
        plat::forceDirectories(plat::extractFilePath(m_arquivoCfg));
        // The layout is stored before the target is asked for, so the user's corrections to the
        // titles survive a cancelled save dialog or a failed export.
        plat::writeFileSafely(plat::hostPath(m_arquivoCfg), plat::toCp1252(colunasTexto) + "\r\n", 0644, m_arquivoCfg);

        const auto colunas = ColunasDaEspecificacao(colunasTexto);
        // Without columns there is nowhere to put the rows, so the dialog stays open for the user
        // to correct the titles.
        if (colunas.empty()) {
            plat::showWarning(QStringLiteral("Nenhuma coluna encontrada em \"Títulos das colunas\"; nada foi exportado."));
            return;
        }
        const QStringList linhas = LeLinhasRelatorio(arquivo);
        // A range of 0 to 0 would make QProgressBar show its endless busy animation, so a report
        // that divides into no pages gets a maximum of 1; one of 12 pages gets 12.
        Pb1->setMaximum(std::max<int>(1, static_cast<int>(DividePaginas(linhas, G().NomeSistema).size())));
        Pb1->setValue(0);

        const QString destino = escolheArquivo(TituloParaArquivo(m_titulo, false) + QStringLiteral(".xlsx"));
        if (!destino.isEmpty()) {
            OpcoesPlanilha op;
            op.manterCabecalho = chkManterCabecalhoOriginal->isChecked();
            op.titulo = G().TituloRelatorio;
            op.nomeSistema = G().NomeSistema;
            // The callback receives the progress count during the writing and passes it straight
            // to the bar, whose maximum is the page count.
            GravaPlanilhaRelatorio(destino, linhas, colunas, op, [this](int n) { Pb1->setValue(n); });
            if (chkVisualizaExcel->isChecked()) AbrePlanilha(destino);
        }
    } catch (const std::exception& e) {
        // The report file stays, as when the spreadsheet cannot be written.
        plat::showError(QString::fromStdString(e.what()));
        return;
    }
    // The failure and no-column paths return earlier, so they keep both the report file and the
    // open dialog for another attempt.
    plat::deleteFile(arquivo);
    accept();
}
