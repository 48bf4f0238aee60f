/*
 * Turns a written .xlsx back into plain values by unzipping three of its XML parts and streaming
 * through them. The styles and the shared strings are read first into lists, because the cells of
 * the sheet refer to both by index. The sheet is then walked once, and each cell is resolved
 * against those lists as it comes by. An unreadable part is reported as a test failure and parsed
 * as empty, so reading goes on instead of stopping.
 */
#include "xlsxreader.h"

#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <vector>

namespace {
// A process that never started reports exit code 0 and no output: under a loaded machine that
// read as an empty part. Such a start is tried again; a part still unread fails the test.
QByteArray part(const QString& file, const QString& name)
{
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        if (!p.waitForStarted(30000)) continue;
        // A timeout or a crash leads to another attempt; the QProcess destructor kills a process
        // still running when the loop moves on.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) continue;
        // Reached only after a normal exit, so an error code, as for a name not in the archive,
        // fails the test at once and is not tried again.
        EXPECT_EQ(p.exitCode(), 0) << name.toStdString();
        return p.readAllStandardOutput();
    }
    ADD_FAILURE() << "unzip did not run for " << name.toStdString();
    return {};
}

struct Style { bool bold = false; bool text = false; QString format; };

// The built-in format codes the writer may use.
QString builtInFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 14: return QStringLiteral("m/d/yy");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

// Gives one Style per xf of cellXfs, in file order, so a cell's s attribute indexes the result
// directly. The single pass works because the fonts and number formats come before cellXfs in a
// stylesheet.
std::vector<Style> styles(const QByteArray& xml)
{
    std::vector<bool> fonts;
    std::vector<Style> out;
    QMap<int, QString> numFmts;
    QXmlStreamReader r(xml);
    // Fonts and xf elements also occur in other sections, such as cellStyleXfs; counting those
    // would shift the indexes.
    bool inFonts = false, inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto n = r.name();
        if (r.isStartElement()) {
            if (n == u"fonts") inFonts = true;
            else if (n == u"cellXfs") inXfs = true;
            else if (n == u"numFmt")
                numFmts[r.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    r.attributes().value(QLatin1String("formatCode")).toString();
            else if (inFonts && n == u"font") fonts.push_back(false);
            else if (inFonts && n == u"b") fonts.back() = true;
            else if (inXfs && n == u"xf") {
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                const int fmt = r.attributes().value(QLatin1String("numFmtId")).toInt();
                // A code declared in the file wins over the built-in one of the same id, and a
                // font index outside the list counts as not bold.
                out.push_back({font < static_cast<int>(fonts.size()) && fonts[font], fmt == 49,
                               numFmts.contains(fmt) ? numFmts[fmt] : builtInFormat(fmt)});
            }
        } else if (r.isEndElement()) {
            if (n == u"fonts") inFonts = false;
            else if (n == u"cellXfs") inXfs = false;
        }
    }
    return out;
}

// An entry opens at si and collects every t inside it, so text split into runs "AB" and "C"
// becomes "ABC". An si without text still adds an empty string, which keeps later indexes right.
QStringList sharedStrings(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") out << QString();
        else if (r.isStartElement() && r.name() == u"t") out.back() += r.readElementText();
    }
    return out;
}
} // namespace

XlsxSheet readXlsx(const QString& file)
{
    const auto st = styles(part(file, QStringLiteral("xl/styles.xml")));
    const QStringList strings = sharedStrings(part(file, QStringLiteral("xl/sharedStrings.xml")));
    XlsxSheet sheet;
    QXmlStreamReader r(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // These outlive one turn of the loop: the c element sets them, and its v child, met in a later
    // turn, needs them.
    QString ref, type;
    int style = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const auto n = r.name();
        const auto a = r.attributes();
        if (n == u"col") {
            // One col element can cover a range: min 2 and max 4 give columns 2, 3 and 4 the same
            // width.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                sheet.widths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (n == u"mergeCell") {
            sheet.merges << a.value(QLatin1String("ref")).toString();
        } else if (n == u"c") {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            style = a.value(QLatin1String("s")).toInt();
            // Creates the entry even when no v follows, so a styled but empty cell can still be
            // examined.
            XlsxCell& c = sheet.cells[ref];
            c.type = type;
            if (style < static_cast<int>(st.size())) {
                c.bold = st[style].bold;
                c.textFormat = st[style].text;
                c.format = st[style].format;
            }
        } else if (n == u"v") {
            const QString v = r.readElementText();
            XlsxCell& c = sheet.cells[ref];
            c.number = type != QLatin1String("s");
            // A shared text holds an index, not the text itself; value() yields an empty string
            // when that index is out of range.
            c.text = c.number ? v : strings.value(v.toInt());
        }
    }
    return sheet;
}
