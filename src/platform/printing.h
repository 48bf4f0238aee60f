#pragma once
// Printing stand-ins: raw jobs to a CUPS queue (the `lp` client, argument list, the
// bytes on its standard input), raw bytes to an existing device node, and graphic pages
// drawn with QPainter on the current printer.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace plat {

struct PrintResult {
    bool ok = false;
    QString error; // what went wrong, for the user
};

// Runs `lp -d QUEUE -o raw` (found on PATH) with the bytes on its standard input.
PrintResult sendRawJob(const QString& queue, const QByteArray& bytes);

// Writes the bytes to an existing device node (a character device or a FIFO, such as
// /dev/usb/lp0). Never creates a file and refuses regular files and folders.
PrintResult writeRawDevice(const QString& hostDevice, const QByteArray& bytes);

// True when the system lists a printer queue of exactly that name.
bool isPrinterQueue(const QString& name);
// The system's default printer name; empty when none.
QString defaultPrinterName();

// The printer that graphic pages go to: a queue name (empty: the system default), or
// a PDF file on the host when pdfFile is set.
struct GraphicPrinter {
    QString printerName;
    QString pdfFile;
};
void setCurrentPrinter(const GraphicPrinter& p);

// Lets the user pick the current printer (the platform's printer selection dialog);
// false when cancelled. Tests install another chooser; nullptr restores the dialog.
bool choosePrinter(QWidget* parent);
void setPrinterChooser(std::function<bool(QWidget*)> chooser);
// Points the printer at the current printer (its queue, or its PDF file).
void configurePrinter(QPrinter& printer);

struct GraphicPage {
    // One entry per line, one text per cell; a cell's text is drawn where the previous
    // cells' lengths times the width of "M" end.
    std::vector<QStringList> lines;
    QString fontFamily;
    int pointSize = 12;
    bool landscape = false;
    QString jobTitle;
};

// Prints the page as one job on the current printer.
PrintResult printGraphicPage(const GraphicPage& page);

} // namespace plat
