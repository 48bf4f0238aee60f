/*
 * Opens the dialogs that show or export a finished report file. Both ways first check that the
 * file exists and show the same error box if it does not; the dialogs then run modally.
 */
#include "saidasrelatorio.h"

#include "foexportarrelexcel.h"
#include "foimprimereltxtgrafico.h"
#include "globais.h"
#include "relatorios_saida.h"
#include "platform/messages.h"
#include "platform/winpath.h"

bool MostraRelatorioTexto(const QString& arquivoWin, const QString& titulo)
{
    if (!plat::fileExists(arquivoWin)) {
        plat::msgBox(plat::MsgKind::Error, MsgArquivoNaoLocalizado(arquivoWin), plat::BtnOk);
        return false;
    }
    TfoImprimeRelTxtGrafico form;
    form.CarregaArquivo(arquivoWin);
    form.setTitulo(titulo);
    form.exec();
    return true;
}

void VisualizaRelatorioGrafico(const QString& arquivoWin)
{
    // Deleted only after the preview has been closed, and not when the file was missing.
    if (MostraRelatorioTexto(arquivoWin, G().TituloRelatorio)) plat::deleteFile(arquivoWin);
}

void ExportaRelatorioExcel(const QString& arquivoWin)
{
    if (!plat::fileExists(arquivoWin)) {
        plat::msgBox(plat::MsgKind::Error, MsgArquivoNaoLocalizado(arquivoWin), plat::BtnOk);
        return;
    }
    const QStringList linhas = LeLinhasRelatorio(arquivoWin);
    // The column titles are expected on the fifth line, index 4; a shorter file takes the warning
    // below.
    const QString colunasTexto = linhas.size() >= 5 ? EspecificacaoColunas(linhas.at(4)) : QString();
    if (colunasTexto.isEmpty()) {
        plat::showWarning(QStringLiteral("O relatório não tem títulos de colunas na quinta linha; nada foi exportado."));
        return;
    }
    // An empty title is filled from the third line, at most 60 characters, and stays in G() after
    // the export form closes.
    if (G().TituloRelatorio.isEmpty())
        G().TituloRelatorio = linhas.size() >= 3 ? linhas.at(2).left(60).trimmed() : QString();
    TfoExportarRelExcel form(G().TituloRelatorio);
    form.Prepara(colunasTexto, arquivoWin);
    form.exec();
}
