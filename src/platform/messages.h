#pragma once
// Every message box of the system goes through this service. The default shows Qt
// message boxes; tests install a scripted answerer and read the texts and titles shown.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace plat {

enum class MsgKind { Error, Warning, Information, Confirmation, Plain };

enum MsgButton : unsigned {
    BtnNone = 0, BtnOk = 1, BtnCancel = 2, BtnYes = 4, BtnNo = 8, BtnAbort = 16, BtnRetry = 32, BtnIgnore = 64
};
using MsgButtons = unsigned;

struct MessageRequest {
    MsgKind kind;
    QString title;   // empty: the application title
    QString text;
    MsgButtons buttons;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box and returns the button pressed.
    virtual MsgButton ask(const MessageRequest& req) = 0;
};

// The service in use; the default is the Qt one.
MessageService& messages();
// Installs another service (not owned); nullptr restores the default.
void setMessageService(MessageService* svc);

// Helpers for the common boxes.
MsgButton msgBox(MsgKind kind, const QString& text, MsgButtons buttons = BtnOk, const QString& title = QString());
void showMessage(const QString& text); // the plain message without buttons choice
void showError(const QString& text);
void showWarning(const QString& text);
void showInformation(const QString& text);
bool confirmYesNo(const QString& text, const QString& title = QString());

QString applicationTitle();
void setApplicationTitle(const QString& title);

// A scripted answerer for tests: records every box and answers from a queue
// (BtnOk, or the first button offered, once the queue is empty).
class ScriptedMessages : public MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    MsgButton ask(const MessageRequest& req) override;
    void answer(MsgButton b) { m_answers.push_back(b); }
    std::vector<MessageRequest> shown;
    // Called for each box before answering (may inspect or change state).
    std::function<void(const MessageRequest&)> onShow;
    QStringList texts() const;
private:
    std::vector<MsgButton> m_answers;
    MessageService* m_previous;
};

} // namespace plat
