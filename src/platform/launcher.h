#pragma once
// Starts outside programs and web pages: argument lists, never a shell.
// Tests install a recorder that keeps what was started.
#include <QString>
#include <QStringList>
#include <vector>

namespace plat {

struct Launch {
    QString program;     // host program path or name on PATH, or a URL for openUrl
    QStringList args;
    bool isUrl = false;
    bool maximised = false;
};

class LauncherService {
public:
    virtual ~LauncherService() = default;
    // Starts the program detached; false when it could not be started.
    virtual bool start(const Launch& l) = 0;
    // Runs the program and waits; returns its exit code, -1 when it could not be started.
    virtual int runAndWait(const Launch& l) = 0;
};

LauncherService& launcher();
void setLauncherService(LauncherService* svc);

// Maps a program named by a Windows path to the host: the system's text viewer
// (any "...wordpad.exe") becomes the desktop's opener on Linux; "*.exe" paths under
// the prefix stay as host paths.
QString hostProgram(const QString& winProgram);

bool startProgram(const QString& winProgram, const QStringList& args);
bool openUrl(const QString& url, bool maximised = false);

class RecordingLauncher : public LauncherService {
public:
    RecordingLauncher();
    ~RecordingLauncher() override;
    bool start(const Launch& l) override { started.push_back(l); return result; }
    int runAndWait(const Launch& l) override { started.push_back(l); return exitCode; }
    std::vector<Launch> started;
    bool result = true;
    int exitCode = 0;
private:
    LauncherService* m_previous;
};

} // namespace plat
