// Start-up of Paymora on the demo installation, offscreen: from the exec of the program to
// the login form shown (the program names it on standard output).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "umavez.h"

namespace {

// Used for both the demo builder and the measured program: the shared prefix makes the program
// start on the installation just built. Other variables are inherited from the system.
QProcessEnvironment ambiente(const QString& prefixo)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PAYMORA_PREFIX"), prefixo);
    env.insert(QStringLiteral("PAYMORA_ANUNCIA_JANELAS"), QStringLiteral("1"));
    return env;
}

void BM_InicioAteOLogin(benchmark::State& state)
{
    QTemporaryDir dir;
    const QProcessEnvironment env = ambiente(dir.path());
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(DEMO_EXE), {QStringLiteral("--password"), QStringLiteral("Adm#2024"),
                                          QStringLiteral("--user-password"), QStringLiteral("ana-9x")});
    // The installation is built once, ahead of the timed loop. Without it no start can be
    // measured, so the run stops here.
    if (!demo.waitForFinished(60000) || demo.exitCode() != 0) {
        state.SkipWithError("the demo installation could not be built");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        // Started before the launch, so creating the process is part of the time.
        t.start();
        p.start(QStringLiteral(PAYMORA_EXE), {});
        bool viu = false;
        // The limit of 10 seconds applies to each wait for output, not to the whole start. The
        // wait also fails when the program exits, which leaves viu false.
        while (!viu && p.waitForReadyRead(10000))
            while (p.canReadLine())
                if (p.readLine().trimmed() == "janela foLogin") viu = true;
        // Taken before the kill, so shutting down is not counted.
        const double segundos = double(t.nsecsElapsed()) / 1e9;
        p.kill();
        // Waits for the end, so that two instances do not share the prefix.
        p.waitForFinished(10000);
        if (!viu) {
            state.SkipWithError("the login form was not shown");
            return;
        }
        // UseManualTime takes the iteration's time from here.
        state.SetIterationTime(segundos);
    }
}
BENCHMARK(BM_InicioAteOLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(bench::iteracoes<10>);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
