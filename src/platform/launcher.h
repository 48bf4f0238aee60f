#pragma once
// Starts outside programs and web pages: argument lists, never a shell.
// Tests install a recorder that keeps what was started.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace plat {

struct Launch {
    QString program;     // host program path or name on PATH, or a URL for openUrl
    QStringList args;
    bool isUrl = false;
    bool maximised = false;
};

// How a program run to its end ended.
struct RunResult {
    enum Status { Exited, NotStarted, Crashed };
    Status status = NotStarted;
    int exitCode = 0;          // 0..255 on this system: a program's exit(-2) reads 254
    QByteArray output;         // its standard output
};

class LauncherService {
public:
    virtual ~LauncherService() = default;
    // Starts the program detached; false when it could not be started.
    virtual bool start(const Launch& l) = 0;
    // Starts the program without waiting for it; when it later ends by a crash or with an exit
    // code other than 0, `failed` runs on the UI thread. False (and no call) when it could not
    // be started. Without its own watch a service only starts the program.
    virtual bool startWatched(const Launch& l, std::function<void()> failed);
    // Runs the program and waits; returns its exit code, -1 when it could not be started.
    virtual int runAndWait(const Launch& l) = 0;
    // Runs the program, waits without a time limit and keeps its standard output.
    virtual RunResult runCaptured(const Launch& l);
    // Whether the program can be started: an executable file at that path, or a program of
    // that name on PATH. Asked before a run that would need it, so nothing is done in vain.
    virtual bool canStart(const QString& program);
    // The desktop's default application for a MIME type, as "xdg-mime query default" names it
    // (a .desktop file); empty when the desktop has none or cannot say.
    virtual QString desktopDefaultFor(const QString& mimeType);
};

LauncherService& launcher();
void setLauncherService(LauncherService* svc);

// Maps a program named by a Windows path to the host: the system's text viewer
// (any "...wordpad.exe") becomes the desktop's opener on Linux; "*.exe" paths under
// the prefix stay as host paths.
QString hostProgram(const QString& winProgram);

// The desktop's opener ("xdg-open"), what the system's text viewer maps to.
QString desktopOpener();
// Whether the desktop has an application for the host file's type (by its name and contents),
// asked before the opener is started, which would otherwise try its fallbacks for seconds.
bool hasDesktopHandler(const QString& hostFile);

bool startProgram(const QString& winProgram, const QStringList& args);
// startProgram, watched as LauncherService::startWatched.
bool startProgramWatched(const QString& winProgram, const QStringList& args, std::function<void()> failed);
bool openUrl(const QString& url, bool maximised = false);

class RecordingLauncher : public LauncherService {
public:
    RecordingLauncher();
    ~RecordingLauncher() override;
    bool start(const Launch& l) override { started.push_back(l); return result; }
    // A started program "ends" with exitCode: a code other than 0 calls `failed` from the
    // event loop, as a real program's end would.
    bool startWatched(const Launch& l, std::function<void()> failed) override;
    int runAndWait(const Launch& l) override { started.push_back(l); return exitCode; }
    RunResult runCaptured(const Launch& l) override
    {
        started.push_back(l);
        return {runStatus, exitCode, output};
    }
    bool canStart(const QString& program) override
    {
        asked.push_back(program);
        return startable;
    }
    QString desktopDefaultFor(const QString& mimeType) override
    {
        mimeQueries.push_back(mimeType);
        return desktopDefault;
    }
    std::vector<Launch> started;
    QStringList asked;          // the programs canStart was asked about
    QStringList mimeQueries;    // the MIME types desktopDefaultFor was asked about
    bool startable = true;
    QString desktopDefault = QStringLiteral("recorded.desktop");
    bool result = true;
    int exitCode = 0;
    RunResult::Status runStatus = RunResult::Exited;
    QByteArray output;
private:
    LauncherService* m_previous;
};

} // namespace plat
