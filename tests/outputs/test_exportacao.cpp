/*
 * Exports a report file to an xlsx workbook through the modal export form and checks what is left
 * behind: the workbook, the stored column layout, the report file, the messages and the programs
 * started. Each test finds a fresh report at kArq and queues an action that works the form once it
 * is open, because the export call blocks until the form closes. The title and folders pass
 * through the globals of G(), while the scripted messages and the recording launcher stand in for
 * the clerk and the desktop.
 */
#include "support/tela.h"
#include "reporttext.h"
#include "xlsxreader.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "shell/foexportarrelexcel.h"
#include "shell/globais.h"
#include "shell/relatorios_saida.h"
#include "shell/saidasrelatorio.h"
#include "support/modal.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {
const QString kArq = "c:\\tmp\\TMP46000123.IMP";

class ExportTest : public PrefixTest {
protected:
    // NomeSistema has the same text that ReportText puts in its header by default, so the system
    // line of the report written here matches it.
    void SetUp() override
    {
        G().NomeSistema = "FOLHA DE PAGAMENTO";
        G().DirExpExcelCfg = "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\";
        G().DirIni = "C:\\Paymora\\ini\\";
        ReportText r;
        r.paginas = {{"000001    BANCO DO BRASIL", "000002    CAIXA"}};
        gravaRelatorio(kArq, r.bytes());
    }
    // Runs the export; acao acts on the form while it is shown.
    void exporta(const std::function<void(TfoExportarRelExcel&)>& acao)
    {
        // The timer is queued before the blocking call and fires inside the form's own event loop;
        // queued afterwards, it would come too late to close the form.
        QTimer::singleShot(0, [acao] {
            auto* f = qobject_cast<TfoExportarRelExcel*>(QApplication::activeModalWidget());
            if (!ModalEsperada(f)) return;
            acao(*f);
            // An action that neither exports nor closes leaves the form open, and
            // ExportaRelatorioExcel would then not return.
            if (f->isVisible()) f->BotaoSair->click();
        });
        ExportaRelatorioExcel(kArq);
    }
    plat::ScriptedMessages msgs;
    plat::RecordingLauncher launcher;
};
} // namespace

TEST_F(ExportTest, ExportWritesTheWorkbookRemembersTheColumnsAndOpensTheFile)
{
    G().TituloRelatorio = "Relação de Bancos";
    const QString xlsx = prefix.host("saida/bancos.xlsx");
    QDir().mkpath(prefix.host("saida"));
    QString sugerido;
    exporta([&](TfoExportarRelExcel& f) {
        // The titles take 14 characters of a line padded to 100, so the NOME segment carries the
        // other 86 blanks.
        EXPECT_EQ(f.eColunasSeparadas->text(), "@CODIGO    @NOME" + QString(86, ' ') + "@");
        EXPECT_TRUE(f.chkVisualizaExcel->isChecked());
        // This cuts the NOME column to 4 characters, which is why B5 later reads "BANC" and not
        // "BANCO DO BRASIL".
        f.eColunasSeparadas->setText("@CODIGO    @NOME@");
        f.escolheArquivo = [&](const QString& s) { sugerido = s; return xlsx; };
        f.BotaoExportar->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(sugerido, "Relação de Bancos.xlsx");
    // Row 5 holds the first record only when the report header is kept: three header rows, then
    // the titles on row 4. Without the header the records would start on row 3.
    EXPECT_EQ(readXlsx(xlsx).text("B5"), "BANC");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].args, QStringList({xlsx}));
    // A finished export removes the report file, so the test must write it again before the next
    // run.
    EXPECT_FALSE(plat::fileExists(kArq));
    // The name of the layout file is the title without its blanks.
    const QString cfg = "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\RelaçãodeBancos.cfg";
    EXPECT_EQ(readHostFile(plat::hostPath(cfg)), QByteArray("@CODIGO    @NOME@\r\n"));

    // The next export of that title starts from the stored columns; "Restaura" brings back
    // the report's own; "Fechar" leaves the report file. The check boxes are remembered.
    ReportText r;
    r.paginas = {{"000001    BANCO DO BRASIL"}};
    gravaRelatorio(kArq, r.bytes());
    G().TituloRelatorio = "Relação de Bancos";
    exporta([&](TfoExportarRelExcel& f) {
        EXPECT_EQ(f.eColunasSeparadas->text(), "@CODIGO    @NOME@");
        EXPECT_EQ(f.BotaoSair->text().trimmed(), "Fechar");
        SalvaTela(QStringLiteral(PAYMORA_BIN_DIR "/screenshots/exportar_excel.png"));
        f.BotaoRestaura->click();
        EXPECT_EQ(f.eColunasSeparadas->text(), "@CODIGO    @NOME" + QString(86, ' ') + "@");
        // No export follows; the helper closes the form with BotaoSair, so the tick must be
        // remembered on closing too.
        f.chkVisualizaExcel->setChecked(false);
    });
    EXPECT_TRUE(plat::fileExists(kArq));
    G().TituloRelatorio = "Relação de Bancos";
    exporta([&](TfoExportarRelExcel& f) {
        EXPECT_FALSE(f.chkVisualizaExcel->isChecked());
        // Cancelling the save dialog saves nothing and still ends with the report file.
        f.escolheArquivo = [](const QString&) { return QString(); };
        f.BotaoExportar->click();
    });
    // The count is still the 1 of the first export: neither closing nor cancelling started a
    // program.
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_FALSE(plat::fileExists(kArq));
}

// With no program for the workbook the clerk is told where it was saved, at once or when the
// program started gives up.
TEST_F(ExportTest, WhenNoSpreadsheetProgramOpensTheWorkbookABoxSaysWhereItIs)
{
    // The folder "c" under the prefix is drive C:, so the messages can name this file as
    // C:\bancos.xlsx.
    const QString xlsx = prefix.host("c/bancos.xlsx");
    // aplicativo is the desktop's default program (empty for none), saida its exit code, inicia
    // whether a start is expected, and texto the expected warning, empty when there is none.
    struct Caso { const char* aplicativo; int saida; bool inicia; QString texto; };
    const Caso casos[] = {
        {"", 0, false, MsgPlanilhaSemPrograma(xlsx)},
        {"calc.desktop", 4, true, MsgPlanilhaNaoAberta(xlsx)},
        {"calc.desktop", 0, true, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aplicativo);
        // The cases share one set of fakes, so the records of the case before are emptied or the
        // counts below would add up.
        msgs.shown.clear();
        launcher.started.clear();
        launcher.mimeQueries.clear();
        launcher.desktopDefault = QString::fromLatin1(c.aplicativo);
        launcher.exitCode = c.saida;
        G().TituloRelatorio = "Relação de Bancos";
        ReportText r;
        r.paginas = {{"000001    BANCO DO BRASIL"}};
        gravaRelatorio(kArq, r.bytes());
        exporta([&](TfoExportarRelExcel& f) {
            f.escolheArquivo = [&](const QString&) { return xlsx; };
            f.BotaoExportar->click();
        });
        QCoreApplication::processEvents();   // a program's end is seen from the event loop
        EXPECT_TRUE(QFileInfo::exists(xlsx));
        // The default program is asked for once in each case, even when the answer is that there
        // is none.
        EXPECT_EQ(launcher.mimeQueries, QStringList{"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
        EXPECT_EQ(launcher.started.size(), c.inicia ? 1u : 0u);
        if (c.texto.isEmpty()) {
            EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
        } else {
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
            EXPECT_EQ(msgs.shown[0].text, c.texto);
            // The file as the system names it, never the machine's folder.
            EXPECT_TRUE(c.texto.contains("\nC:\\bancos.xlsx\n")) << c.texto.toStdString();
            EXPECT_FALSE(c.texto.contains(prefix.host(""))) << c.texto.toStdString();
        }
    }
}

TEST_F(ExportTest, MissingFilesAndReportsWithoutColumnTitlesAreSaid)
{
    ExportaRelatorioExcel("c:\\tmp\\nada.IMP");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text, "Arquivo temporário de impressão não foi localizado...\n\nc:\\tmp\\nada.IMP");

    const QByteArray semTitulos[] = {QByteArray("a\r\nb\r\nc\r\n"), QByteArray("a\r\nb\r\nc\r\nd\r\n CODIGO NOME\r\n")};
    for (const QByteArray& bytes : semTitulos) {
        msgs.shown.clear();
        gravaRelatorio(kArq, bytes);
        // Called without the exporta helper: the warning has to come instead of the form, since
        // nothing is queued here to close one.
        ExportaRelatorioExcel(kArq);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
        EXPECT_TRUE(plat::fileExists(kArq));
    }
    // Both reports have a third line, "c", yet a refused export does not leave it behind as the
    // title.
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
}

TEST_F(ExportTest, AnEmptyTitleIsTakenFromTheThirdLine)
{
    G().TituloRelatorio.clear();
    exporta([&](TfoExportarRelExcel& f) {
        // The layout file name already follows the title read from the report, so the title is
        // taken before the form is used.
        EXPECT_EQ(f.arquivoEspecificacao(), "c:\\arquivos de programas\\tovian\\ExpExcelCfg\\RelaçãodeBancos.cfg");
        // A column layout without columns is said, and nothing else happens.
        f.eColunasSeparadas->setText("@   @");
        // Reaching the save dialog fails the test: the columns must be checked before a file name
        // is asked for. The segment "@   @" is all blank and yields no column.
        f.escolheArquivo = [](const QString&) -> QString { ADD_FAILURE(); return {}; };
        f.BotaoExportar->click();
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(G().TituloRelatorio, "Relação de Bancos");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
    EXPECT_TRUE(plat::fileExists(kArq));
}
