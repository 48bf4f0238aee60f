/*
 * Shows message boxes and returns the button pressed. The helpers build a MessageRequest through
 * msgBox and pass it to messages(), which gives the installed service or the Qt one. The request
 * carries buttons as bits, which the Qt service translates to Qt's buttons and back. An empty
 * title stays empty in the request and is filled in from the application title by the Qt service,
 * so a scripted service records it empty.
 */
#include "messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace plat {

namespace {
QString g_title = QStringLiteral("Paymora");

// A short text makes a box narrower than its title, which the title bar then cuts: room for
// the title (in the bold face title bars use) and the bar's buttons.
void reservaTitulo(QMessageBox& box)
{
    QFont f = QApplication::font();
    f.setBold(true);
    // The width is the title's own plus a tenth and 120 more: a title 200 wide asks for 200 * 11 /
    // 10 + 120 = 340.
    const int largura = QFontMetrics(f).horizontalAdvance(box.windowTitle()) * 11 / 10 + 120;
    // The spacer takes a new last row across all the columns, with no height, so it widens the box
    // without moving its contents. With a layout of another kind the box keeps its natural width.
    if (auto* g = qobject_cast<QGridLayout*>(box.layout()))
        g->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), g->rowCount(), 0, 1,
                   g->columnCount());
}

class QtMessages : public MessageService {
public:
    MsgButton ask(const MessageRequest& req) override
    {
        QMessageBox box;
        switch (req.kind) {
        case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
        case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
        case MsgKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
        }
        box.setWindowTitle(req.title.isEmpty() ? g_title : req.title);
        box.setText(req.text);
        struct Map { MsgButton b; QMessageBox::StandardButton s; };
        // The table is read in both directions: request bits to Qt buttons before the box is
        // shown, and Qt's result back to a bit after it.
        static const Map map[] = {{BtnOk, QMessageBox::Ok}, {BtnCancel, QMessageBox::Cancel},
                                  {BtnYes, QMessageBox::Yes}, {BtnNo, QMessageBox::No},
                                  {BtnAbort, QMessageBox::Abort}, {BtnRetry, QMessageBox::Retry},
                                  {BtnIgnore, QMessageBox::Ignore}};
        QMessageBox::StandardButtons sb;
        for (const auto& m : map)
            if (req.buttons & m.b) sb |= m.s;
        // A request without a known button still gets Ok, so the box can be dismissed.
        if (!sb) sb = QMessageBox::Ok;
        box.setStandardButtons(sb);
        // Comes after the title is set, since the width is measured from it.
        reservaTitulo(box);
        const int r = box.exec();
        for (const auto& m : map)
            if (r == m.s) return m.b;
        // A result outside the table counts as the most cautious button offered: for Yes and No (4
        // + 8 = 12) the Cancel bit is absent, so the answer is BtnNo.
        return (req.buttons & BtnCancel) ? BtnCancel : (req.buttons & BtnNo) ? BtnNo : BtnOk;
    }
};

QtMessages g_qt;
MessageService* g_svc = nullptr;
} // namespace

MessageService& messages() { return g_svc ? *g_svc : g_qt; }
void setMessageService(MessageService* svc) { g_svc = svc; }

QString applicationTitle() { return g_title; }
void setApplicationTitle(const QString& title)
{
    g_title = title;
    // Boxes read their title from g_title when they are built; Qt's display name, which a platform
    // may add to window titles, is emptied.
    if (qApp) QApplication::setApplicationDisplayName(QString());
}

MsgButton msgBox(MsgKind kind, const QString& text, MsgButtons buttons, const QString& title)
{
    return messages().ask({kind, title, text, buttons});
}

void showMessage(const QString& text) { msgBox(MsgKind::Plain, text); }
void showError(const QString& text) { msgBox(MsgKind::Error, text); }
void showWarning(const QString& text) { msgBox(MsgKind::Warning, text); }
void showInformation(const QString& text) { msgBox(MsgKind::Information, text); }
bool confirmYesNo(const QString& text, const QString& title)
{
    return msgBox(MsgKind::Confirmation, text, BtnYes | BtnNo, title) == BtnYes;
}

// Remembers the service in use for the destructor to restore; nested answerers must end in reverse
// order.
ScriptedMessages::ScriptedMessages() : m_previous(g_svc) { g_svc = this; }
ScriptedMessages::~ScriptedMessages() { g_svc = m_previous; }

MsgButton ScriptedMessages::ask(const MessageRequest& req)
{
    shown.push_back(req);
    // Runs after the box is recorded and before the queue is read, so the callback can find the
    // box in shown and can still queue its answer.
    if (onShow) onShow(req);
    if (!m_answers.empty()) {
        const MsgButton b = m_answers.front();
        m_answers.erase(m_answers.begin());
        return b;
    }
    // Bits are tried from the lowest up: for Yes and No (12), 1 and 2 miss and 4 hits, so the
    // answer is BtnYes.
    for (unsigned bit = 1; bit <= BtnIgnore; bit <<= 1)
        if (req.buttons & bit) return static_cast<MsgButton>(bit);
    return BtnOk;
}

QStringList ScriptedMessages::texts() const
{
    QStringList r;
    for (const auto& m : shown) r << m.text;
    return r;
}

} // namespace plat
