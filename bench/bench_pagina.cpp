// The page engine's per-page work: blanking the whole buffer and writing a 66 x 132 page.
#include "shell/globais.h"
#include "shell/impressao.h"

#include "umavez.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_LimpaPagina(benchmark::State& state)
{
    for (auto _ : state) {
        LimpaPagina();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LimpaPagina)->Apply(bench::soUmaVez);

static void BM_PaginaDeListagem(benchmark::State& state)
{
    QTemporaryDir prefixo;
    qputenv("PAYMORA_PREFIX", prefixo.path().toLocal8Bit());
    Globais& g = G();
    g.PrefixoImpressora = QString(QChar(15));
    g.TipoImpressao = QLatin1Char('T');
    // The text file of the graphic viewer's destination, with no viewer to wait for.
    g.DestinoImpressao = QLatin1Char('@');
    SetVisualizaRelatorioGrafico([](const QString&) {});
    g.TamanhoPagina = 66;
    g.LarguraPagina = 132;
    g.PaginaAtual = 0;
    AbreImpressao();
    const QString linha = QStringLiteral("000123  FULANO DE TAL DA SILVA              1.234,56  ");
    for (auto _ : state) {
        CabecalhoPadrao(QStringLiteral("RELACAO DE FUNCIONARIOS"), QString());
        for (int l = 5; l <= 62; ++l) EscreveTexto(l, 1, linha);
    }
    DescarregaPagina();
    FechaImpressao();
}
BENCHMARK(BM_PaginaDeListagem)->Apply(bench::soUmaVez);

// The page engine measures text with the application's fonts.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
