// The destination dialog: what it shows, the lines table and what OK leaves behind.
#include "printfixture.h"

#include "shell/fotipoimpr.h"
#include "shell/globais.h"
#include "shell/impressao.h"

#include "platform/printing.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QCoreApplication>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

// Holds one destination dialog per test. dlg is a member of the derived class, so it is built once
// the base has filled G() and destroyed before the base closes the report. The printer chooser is
// replaced by a counter that accepts, since the real one would open a modal dialog and wait.
class DialogTest : public PrintTest {
protected:
    void SetUp() override
    {
        plat::setPrinterChooser([this](QWidget*) { ++escolhasDeImpressora; return true; });
        // Written before show(), because showing the dialog reads the list; the two CRLF lines
        // give the first two entries, LPT1 and LPT2.
        writeHostFile(prefix.host(QStringLiteral("c/Printers.txt")), "LPT1\r\nLPT2\r\n");
    }
    // The chooser's lambda holds this, so it must be removed before the fixture is destroyed.
    void TearDown() override { plat::setPrinterChooser(nullptr); }

    QStringList Entradas() const
    {
        QStringList r;
        for (int i = 0; i < dlg.ComboBox1->count(); ++i) r << dlg.ComboBox1->itemText(i);
        return r;
    }
    void Escolhe(const QString& entrada)
    {
        dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(entrada));
        // The change handler is called directly, so it runs even when the entry was already
        // selected and the index does not change.
        dlg.ComboBox1Change();
    }

    TfoTipoImpr dlg;
    int escolhasDeImpressora = 0;
};

} // namespace

TEST_F(DialogTest, ShowingReadsTheSettingsAndOffersPrintersTxtThenTheThreeOutputs)
{
    // Differs from the text-mode 66, so the check on LinhasPorPagina below proves that showing
    // resets it.
    G().LinhasPorPagina = 90;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tipo de Impressão"));
    EXPECT_EQ(Entradas(), (QStringList{"LPT1", "LPT2", "BROWSER", "EXCEL", "VISUALIZAR"}));
    EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("VISUALIZAR"));
    EXPECT_TRUE(dlg.rbTexto->isChecked());
    // Follows PrefixoImpressora, which the fixture sets to character 15; 18 would select rbNormal.
    EXPECT_TRUE(dlg.rbCompacta->isChecked());
    EXPECT_TRUE(dlg.GroupBox3->isHidden());
    EXPECT_EQ(G().LinhasPorPagina, 66);
    EXPECT_EQ(dlg.MaskEdit1->text(), QStringLiteral("066"));
    EXPECT_EQ(dlg.LblMostraTs->text(), QStringLiteral("*** Impressão Local"));
    EXPECT_EQ(dlg.lDirImpress->text(), QStringLiteral("Dir. de impressão: c:\\"));
    dlg.LblMostraTsClick();
    EXPECT_TRUE(dlg.LblMostraTs->isHidden());

    // Centred at the size it ends with, each time it opens (what the showing hides or shows
    // must not move it).
    const auto centrado = [this] {
        // Lets pending layout and move events settle before the position is read.
        QCoreApplication::processEvents();
        const QPoint centro = dlg.screen()->availableGeometry().center();
        EXPECT_LE((dlg.geometry().center() - centro).manhattanLength(), 4) << dlg.geometry().x() << "," << dlg.geometry().y();
        return dlg.geometry();
    };
    const QRect primeira = centrado();

    // The choice stays selected for the next report.
    Escolhe(QStringLiteral("LPT2"));
    dlg.Button1Click();
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("LPT2"));
    // The click above hid this label; a new showing brings it back.
    EXPECT_FALSE(dlg.LblMostraTs->isHidden());
    EXPECT_EQ(centrado(), primeira);
}

// Each row picks an output and options, checks the suggested line count, may type another and
// confirms. Text suggests 066; graphic suggests 099 or 073 for compact portrait or landscape, and
// 070 or 050 for normal. A typed count wins, as 030 gives 30, but BROWSER stores 90 even after 040
// was typed, and EXCEL stores 90 while the field shows 066.
TEST_F(DialogTest, LinesTableAndOkMapping)
{
    struct Caso {
        const char* entrada; bool grafico; bool normal; bool paisagem;
        const char* editMostra; const char* digita;
        int linhas; char tipo; int prefixo; char orientacao; char destino; const char* dispositivo;
    };
    const Caso casos[] = {
        {"LPT2", false, false, false, "066", nullptr, 66, 'T', 15, 'R', 'I', "LPT2"},
        {"LPT1", false, true, false, "066", "030", 30, 'T', 18, 'R', 'I', "LPT1"},
        {"VISUALIZAR", false, true, false, "066", nullptr, 66, 'T', 18, 'R', 'V', ""},
        {"BROWSER", false, false, false, "066", "040", 90, 'T', 15, 'R', '@', ""},
        {"EXCEL", false, false, false, "066", nullptr, 90, 'T', 15, 'R', '$', ""},
        {"LPT1", true, false, false, "099", nullptr, 99, 'G', 15, 'R', 'I', "LPT1"},
        {"LPT1", true, false, true, "073", nullptr, 73, 'G', 15, 'P', 'I', "LPT1"},
        {"LPT2", true, true, false, "070", nullptr, 70, 'G', 18, 'R', 'I', "LPT2"},
        {"LPT2", true, true, true, "050", "045", 45, 'G', 18, 'P', 'I', "LPT2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.entrada) + (c.grafico ? " grafico" : " texto") + (c.normal ? " normal" : " compacta")
                     + (c.paisagem ? " paisagem" : " retrato"));
        // The previous row's OK changed these settings and show() reads them, so they are set
        // again for each row.
        G().TipoImpressao = QLatin1Char('T');
        G().PrefixoImpressora = QString(QChar(15));
        G().OrientacaoImpressao = QLatin1Char(c.paisagem ? 'P' : 'R');
        dlg.show();
        // Chosen before graphic mode, which disables the list.
        Escolhe(QString::fromLatin1(c.entrada));
        (c.normal ? dlg.rbNormal : dlg.rbCompacta)->setChecked(true);
        if (c.grafico) dlg.rbGrafico->setChecked(true);
        if (c.grafico) (c.paisagem ? dlg.rbPaisagem : dlg.rbRetrato)->setChecked(true); // shown in graphic mode only
        EXPECT_EQ(dlg.MaskEdit1->text(), QString::fromLatin1(c.editMostra));
        EXPECT_EQ(dlg.GroupBox3->isHidden(), !c.grafico);
        EXPECT_EQ(dlg.ComboBox1->isEnabled(), !c.grafico);
        // Typed last, because changing the options rewrites the field.
        if (c.digita) dlg.MaskEdit1->setText(QString::fromLatin1(c.digita));
        dlg.Button1Click();
        EXPECT_FALSE(dlg.isVisible());
        const Globais& g = G();
        EXPECT_EQ(g.LinhasPorPagina, c.linhas);
        EXPECT_EQ(g.TipoImpressao, QLatin1Char(c.tipo));
        EXPECT_EQ(g.PrefixoImpressora, QString(QChar(c.prefixo)));
        EXPECT_EQ(g.OrientacaoImpressao, QLatin1Char(c.orientacao));
        EXPECT_EQ(g.DestinoImpressao, QLatin1Char(c.destino));
        EXPECT_EQ(g.DispositivoImpressao, QString::fromLatin1(c.dispositivo));
        EXPECT_EQ(g.ImpressoraEscolhida, QString::fromLatin1(c.entrada));
        dlg.rbTexto->setChecked(true);
    }
    EXPECT_EQ(escolhasDeImpressora, 4); // the printer dialog opens each time graphic is chosen
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(DialogTest, ShowingInGraphicModeKeepsTheLastConfirmedLines)
{
    G().TipoImpressao = QLatin1Char('G');
    G().PrefixoImpressora = QString(QChar(18));
    G().OrientacaoImpressao = QLatin1Char('P');
    // 48 is not the table's 50 for normal landscape, so seeing 048 proves that showing kept the
    // stored count.
    G().LinhasPorPagina = 48;
    dlg.show();
    EXPECT_TRUE(dlg.rbGrafico->isChecked());
    EXPECT_TRUE(dlg.rbNormal->isChecked());
    EXPECT_TRUE(dlg.rbPaisagem->isChecked());
    EXPECT_FALSE(dlg.GroupBox3->isHidden());
    EXPECT_EQ(dlg.MaskEdit1->text(), QStringLiteral("048"));

    // The three file outputs are text only: choosing one goes back to text and 66 lines.
    dlg.ComboBox1->setEnabled(true);
    Escolhe(QStringLiteral("VISUALIZAR"));
    EXPECT_TRUE(dlg.rbTexto->isChecked());
    EXPECT_TRUE(dlg.GroupBox3->isHidden());
    EXPECT_TRUE(dlg.ComboBox1->isEnabled());
    EXPECT_EQ(dlg.MaskEdit1->text(), QStringLiteral("066"));
}

TEST_F(DialogTest, OkRefusesTooFewOrBlankLinesAndStaysOpen)
{
    for (const char* linhas : {"", "6", "000"}) {
        SCOPED_TRACE(linhas);
        msgs.shown.clear();
        // The selected entry would store 'V' on success, so 'I' surviving the click shows that a
        // refusal leaves the destination unwritten.
        G().DestinoImpressao = QLatin1Char('I');
        dlg.show();
        dlg.MaskEdit1->setText(QString::fromLatin1(linhas));
        dlg.Button1Click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
        EXPECT_EQ(G().DestinoImpressao, QLatin1Char('I'));
        dlg.reject(); // Escape does not close it either
        EXPECT_TRUE(dlg.isVisible());
    }
    // Seven is the next count after the refused 6; the dialog is still open from the last refusal.
    dlg.MaskEdit1->setText(QStringLiteral("7"));
    dlg.Button1Click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(G().LinhasPorPagina, 7);
}

// Takes what follows the first " on " and drops a final colon; a name without " on " comes back
// whole. The second row shows that a later " on " stays in the result. The long name at the end is
// cut from 60 characters to 50.
TEST(DispositivoDaImpressora, PortAfterOnOrTheQueueItself)
{
    const std::pair<const char*, const char*> casos[] = {
        {"Epson LX-300 on LPT1:", "LPT1"},
        {"HP on \\\\srv\\hp on x:", "\\\\srv\\hp on x"},
        {"Generica on NE01:", "NE01"},
        {"matricial", "matricial"},
        {"", ""},
    };
    for (const auto& [entrada, dispositivo] : casos)
        EXPECT_EQ(DispositivoDaImpressora(QString::fromLatin1(entrada)), QString::fromLatin1(dispositivo)) << entrada;
    EXPECT_EQ(DispositivoDaImpressora(QStringLiteral("P on ") + QString(60, QLatin1Char('a'))).size(), 50);
}

TEST_F(PrintTest, EscolheImpressaoReturnsOnOk)
{
    // Queued first because EscolheImpressao blocks in the dialog's loop; foTipoImpr is read when
    // the lambda runs, by which time the dialog exists.
    QTimer::singleShot(0, [] { foTipoImpr->Button1Click(); });
    EscolheImpressao();
    ASSERT_NE(foTipoImpr, nullptr);
    EXPECT_EQ(G().DestinoImpressao, QLatin1Char('V'));
    EXPECT_EQ(G().LinhasPorPagina, 66);
    // EscolheImpressao leaves the dialog allocated, so the test deletes it and clears the global
    // pointer to keep later code off a dead object.
    delete foTipoImpr;
    foTipoImpr = nullptr;
}

// The platform's print dialog, left alone, would offer print.pdf in the account's home folder:
// it offers a file of the system's folders, and the printer stays the choice.
TEST_F(PrintTest, ThePrintDialogOffersAFileInTheSystemsFolders)
{
    // Removes any substitute chooser, so choosePrinter opens the real dialog, which the timer
    // below rejects from inside its loop.
    plat::setPrinterChooser(nullptr);
    // Starts with no PDF file chosen, so that the last check shows the rejected dialog changed
    // nothing.
    plat::setCurrentPrinter({});
    QString arquivo;
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            aberto = true;
            arquivo = d->printer()->outputFileName();
            d->reject();
        }
    });
    EXPECT_FALSE(plat::choosePrinter(nullptr));
    EXPECT_TRUE(aberto);
    EXPECT_EQ(arquivo, plat::hostPath("C:\\impressao.pdf"));
    EXPECT_TRUE(plat::currentPrinter().pdfFile.isEmpty());
}
