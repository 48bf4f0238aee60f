/*
 * Starts outside programs and web addresses on the host. The free functions turn a Windows program
 * name into a host one, pack it into a Launch and hand it to launcher(), which picks the installed
 * service, or the QProcess one when none is installed. That choice is the one global g_svc, looked
 * up at the time of the call, so installing a recorder redirects later starts. The base class
 * gives fallbacks built on the pure virtual methods, and the process service overrides those that
 * can tell more.
 */
#include "launcher.h"

#include "winpath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace plat {

namespace {
class ProcessLauncher : public LauncherService {
public:
    bool start(const Launch& l) override
    {
        if (l.isUrl)
            return QDesktopServices::openUrl(QUrl(l.program));
        return QProcess::startDetached(l.program, l.args);
    }
    bool startWatched(const Launch& l, std::function<void()> failed) override
    {
        if (l.isUrl) return start(l);
        // Not a child of anything: the program goes on after this process ends, and a
        // QProcess that is destroyed would kill it.
        auto* p = new QProcess;
        p->setProgram(l.program);
        p->setArguments(l.args);
        // The program gets an empty input and writes to this process's own output, so no pipe
        // needs anyone to read it.
        p->setStandardInputFile(QProcess::nullDevice());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // The object frees itself when the program ends, through deleteLater because this runs
        // inside its own signal. The handler needs a running event loop to be called.
        QObject::connect(p, &QProcess::finished, p, [p, failed](int code, QProcess::ExitStatus status) {
            p->deleteLater();
            if (status != QProcess::NormalExit || code != 0) failed();
        });
        p->start();
        // A program that did not start sends no finished signal, so the object is deleted here and
        // failed is not called.
        if (!p->waitForStarted()) {
            delete p;
            return false;
        }
        return true;
    }
    int runAndWait(const Launch& l) override
    {
        QProcess p;
        p.start(l.program, l.args);
        if (!p.waitForStarted()) return -1;
        p.waitForFinished(-1);
        // A crash gives -1 just as a failed start does; a normal exit code here is 0 to 255 and
        // cannot be mistaken for it.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    RunResult runCaptured(const Launch& l) override
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(l.program, l.args);
        if (!p.waitForStarted()) return {RunResult::NotStarted, 0, {}};
        p.waitForFinished(-1);
        // Read before the status is checked, so that a crashed program's partial output is
        // returned too.
        const QByteArray out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit) return {RunResult::Crashed, 0, out};
        return {RunResult::Exited, p.exitCode(), out};
    }
};
ProcessLauncher g_proc;
LauncherService* g_svc = nullptr;
} // namespace

RunResult LauncherService::runCaptured(const Launch& l)
{
    const int code = runAndWait(l);
    if (code == -1) return {RunResult::NotStarted, 0, {}};
    return {RunResult::Exited, code, {}};
}

bool LauncherService::canStart(const QString& program)
{
    // A slash marks a path, which is checked as it stands; a bare name is searched for on PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString LauncherService::desktopDefaultFor(const QString& mimeType)
{
    const RunResult r = runCaptured({QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType}});
    if (r.status != RunResult::Exited || r.exitCode != 0) return QString();
    // The tool ends its answer with a line break: "viewer.desktop\n" becomes "viewer.desktop", and
    // an empty line becomes an empty string.
    return QString::fromUtf8(r.output).trimmed();
}

bool LauncherService::startWatched(const Launch& l, std::function<void()>)
{
    return start(l);
}

LauncherService& launcher() { return g_svc ? *g_svc : g_proc; }
void setLauncherService(LauncherService* svc) { g_svc = svc; }

QString desktopOpener() { return QStringLiteral("xdg-open"); }

bool hasDesktopHandler(const QString& hostFile)
{
    const QString tipo = QMimeDatabase().mimeTypeForFile(hostFile).name();
    return !launcher().desktopDefaultFor(tipo).isEmpty();
}

QString hostProgram(const QString& winProgram)
{
    // Tested before the drive letter: "C:\Windows\wordpad.exe" becomes the opener, while
    // "C:\App\tool.exe" goes through hostPath and "lp" stays as it is.
    if (winProgram.endsWith(QLatin1String("wordpad.exe"), Qt::CaseInsensitive))
        return desktopOpener();
    if (winProgram.size() >= 2 && winProgram.at(1) == QLatin1Char(':'))
        return hostPath(winProgram);
    return winProgram;
}

bool startProgram(const QString& winProgram, const QStringList& args)
{
    return launcher().start({hostProgram(winProgram), args, false, false});
}

bool startProgramWatched(const QString& winProgram, const QStringList& args, std::function<void()> failed)
{
    return launcher().startWatched({hostProgram(winProgram), args, false, false}, std::move(failed));
}

bool openUrl(const QString& url, bool maximised)
{
    return launcher().start({url, {}, true, maximised});
}

bool RecordingLauncher::startWatched(const Launch& l, std::function<void()> failed)
{
    started.push_back(l);
    // The zero timer delays the call until the event loop runs, so the caller has its return value
    // before failed is called.
    if (result && exitCode != 0) QTimer::singleShot(0, std::move(failed));
    return result;
}

// The service found here is put back by the destructor, so nested recorders must end in the
// reverse order of their creation.
RecordingLauncher::RecordingLauncher() : m_previous(g_svc) { g_svc = this; }
RecordingLauncher::~RecordingLauncher() { g_svc = m_previous; }

} // namespace plat
