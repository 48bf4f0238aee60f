/*
 * Prints in three ways: raw bytes through the lp program, raw bytes into a device node, and text
 * pages drawn with QPainter. The graphic side shares one state, g_printer, which choosePrinter or
 * setCurrentPrinter changes and which setupPrinter applies to a QPrinter. The raw side ignores
 * that state and takes its target as an argument. Failures come back in a PrintResult with a text
 * for the user.
 */
#include "printing.h"

#include "safefile.h"
#include "savedialog.h"
#include "winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

namespace plat {

namespace {
GraphicPrinter g_printer;
std::function<bool(QWidget*)> g_chooser;
// lp spools quickly; a queue that hangs must not hold the window for ever.
constexpr int kLpTimeoutMs = 120000;

// A PDF file wins over a queue name; with both empty the QPrinter keeps the system's default
// printer.
void setupPrinter(QPrinter& printer, const GraphicPrinter& target)
{
    if (!target.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.pdfFile);
    } else if (!target.printerName.isEmpty()) {
        printer.setPrinterName(target.printerName);
    }
}
} // namespace

PrintResult sendRawJob(const QString& queue, const QByteArray& bytes)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted())
        return {false, QStringLiteral("Não foi possível iniciar o programa de impressão \"lp\".")};
    lp.write(bytes);
    // Closing the channel gives lp the end of its input; without it lp would go on waiting for
    // more bytes until the time limit.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(kLpTimeoutMs)) {
        lp.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while it
        // still runs.
        lp.waitForFinished();
        return {false, QStringLiteral("A fila de impressão \"%1\" não respondeu.").arg(queue)};
    }
    // Exit code 0 means that lp took the job into the queue, not that the paper is out.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return {false, QStringLiteral("Falha ao imprimir na fila \"%1\": %2").arg(queue, why)};
    }
    return {true, {}};
}

PrintResult writeRawDevice(const QString& hostDevice, const QByteArray& bytes)
{
    const QFileInfo fi(hostDevice);
    // What exists but is neither a regular file nor a folder is taken as a device.
    if (!fi.exists() || fi.isFile() || fi.isDir())
        return {false, QStringLiteral("Dispositivo de impressão inexistente: %1").arg(hostDevice)};
    QFile f(hostDevice);
    // ExistingOnly keeps the open from creating a regular file if the node vanished after the
    // check. Unbuffered sends the bytes at once, so the result of write() is the device's own and
    // a short write shows as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return {false, QStringLiteral("Não foi possível abrir o dispositivo %1: %2").arg(hostDevice, deviceReason(f))};
    if (f.write(bytes) != bytes.size())
        return {false, QStringLiteral("Falha ao gravar no dispositivo %1: %2").arg(hostDevice, deviceReason(f))};
    return {true, {}};
}

bool isPrinterQueue(const QString& name)
{
    return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
}

QString defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

GraphicPrinter currentPrinter() { return g_printer; }
void setCurrentPrinter(const GraphicPrinter& p) { g_printer = p; }

bool choosePrinter(QWidget* parent)
{
    // An installed chooser replaces the dialog entirely and sets the current printer itself if it
    // wants a change.
    if (g_chooser) return g_chooser(parent);
    QPrinter printer;
    setupPrinter(printer, g_printer);
    if (g_printer.pdfFile.isEmpty()) {
        // Left alone, the platform's dialog offers a file in the account's home folder: one in
        // the system's folders instead, where the last PDF went. The printer stays the choice.
        QString pasta = SaveDialog::lastFolder(QStringLiteral(".pdf"));
        if (pasta.isEmpty() || !dirExists(pasta)) pasta = QStringLiteral("C:\\");
        forceDirectories(pasta);
        printer.setOutputFileName(hostPath(pasta + QStringLiteral("impressao.pdf")));
        // Qt switches a printer to PDF output when its file name ends in ".pdf", so the native
        // format is set again afterwards, and then the queue's name.
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!g_printer.printerName.isEmpty()) printer.setPrinterName(g_printer.printerName);
    }
    QPrintDialog dlg(&printer, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    // One field is filled and the other emptied: setupPrinter prefers pdfFile, so a path left over
    // would hide a newly chosen queue. Cancelling has returned before this and leaves the old
    // choice.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        g_printer = {QString(), printer.outputFileName()};
    else
        g_printer = {printer.printerName(), QString()};
    return true;
}

void setPrinterChooser(std::function<bool(QWidget*)> chooser) { g_chooser = std::move(chooser); }

void configurePrinter(QPrinter& printer) { setupPrinter(printer, g_printer); }

PrintResult printGraphicPage(const GraphicPage& page)
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer, g_printer);
    // Orientation and job name are set before the painter begins, as they belong to the job it
    // opens.
    printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(page.jobTitle);
    QPainter p;
    if (!p.begin(&printer))
        return {false, QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                           .arg(g_printer.pdfFile.isEmpty() ? g_printer.printerName : shownPath(g_printer.pdfFile))};
    QFont font(page.fontFamily, page.pointSize);
    font.setStyleHint(QFont::TypeWriter);
    p.setFont(font);
    // Measured for the printer rather than the screen, so that widths and heights are in the units
    // the painter draws in.
    const QFontMetrics fm(font, &printer);
    const int w = fm.horizontalAdvance(QLatin1Char('M'));
    int y = 0;
    for (const QStringList& line : page.lines) {
        int x = 0;
        for (const QString& cell : line) {
            // Blank cells are not drawn but still move x by their length: with an "M" 50 wide,
            // "Nome" (4 characters) puts the next cell at 200, a single blank moves it to 250, and
            // an empty cell adds nothing.
            if (!cell.isEmpty() && cell != QLatin1String(" "))
                p.drawText(x, y + fm.ascent(), cell);
            x += int(cell.size()) * w;
        }
        y += fm.height();
    }
    if (!p.end())
        return {false, QStringLiteral("Falha ao concluir a impressão.")};
    return {true, {}};
}

} // namespace plat
