// The payroll sheet of N employees (10,000, 25,000 and 50,000) with 30 rows each, code order,
// to the viewer. Besides the time it reports the memory of the print: the resident set after
// the benchmark's own set-up (rss_MB) and the peak resident set while printing (pico_MB),
// measured from that point (the kernel's peak is reset after the set-up). Goal: a peak flat in
// the number of employees, under 200 MB at 50,000.
#include "reports/folhapagamento.h"

#include "data/db.h"
#include "platform/messages.h"
#include "platform/launcher.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "memoria.h"
#include "servidor.h"
#include "shell/globais.h"
#include "shell/relatoriopadrao.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

const QString kPasta = QStringLiteral("E:\\FOLHA\\BENCH\\");
constexpr int kLinhas = 30;

// Appends one row given by field name.
void Acrescenta(plat::BulkAppend& b, const plat::FieldValues& l)
{
    const auto& campos = b.fields();
    std::vector<QVariant> v(campos.size());
    for (const auto& [nome, valor] : l)
        for (size_t i = 0; i < campos.size(); ++i)
            if (campos[i].name.compare(nome, Qt::CaseInsensitive) == 0) v[i] = valor;
    b.append(v);
}

void Acrescenta(const QString& tabela, const std::vector<plat::FieldValues>& linhas)
{
    plat::BulkAppend b(kPasta, tabela);
    for (const plat::FieldValues& l : linhas) Acrescenta(b, l);
}

void CriaEmpresa(int funcionarios)
{
    plat::forceDirectories(kPasta);
    schema::criaTabelas(kPasta, schema::tabelasEmpresa());
    plat::Aliases::setPath(QStringLiteral("Folha"), kPasta);
    plat::WriteBatch lote(kPasta);
    Acrescenta("FILIAL.db", {{{"CODIGO", "001"}, {"NOME", "EMPRESA"}, {"DATA_FOLHA", QDate(2026, 3, 1)}, {"TIPO_FOL", "F"},
                              {"PER_GRPS17", 20.0}, {"PER_GRPS18", 5.8}}});
    std::vector<plat::FieldValues> papeis, itens;
    for (const char* p : {"011", "012", "013", "014", "015", "031", "032"}) papeis.push_back({{"FCODIGO", p}, {"FHISTORICO", p}});
    Acrescenta("FIXAOCOR.db", papeis);
    for (int i = 1; i <= kLinhas; ++i)
        itens.push_back({{"HCODIGO", QString::asprintf("%03d", i)}, {"HNOME", QStringLiteral("ITEM %1").arg(i)}, {"HPRODESC", i % 3 + 1}});
    Acrescenta("HISTFP.db", itens);
    Acrescenta("CARGOS.db", {{{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR"}}});
    Acrescenta("CENTCUST.db", {{{"COD_CCUSTO", "01"}, {"DESC_CUSTO", "ADMINISTRACAO"}}});
    // Row by row, so that the set-up holds no table in memory.
    {
        plat::BulkAppend funcs(kPasta, "CADFUN.db");
        plat::BulkAppend ocor(kPasta, "OCORRENC.db");
        for (int f = 1; f <= funcionarios; ++f) {
            const QString cod = QString::asprintf("%06d", f);
            Acrescenta(funcs, {{"CODFUN", cod}, {"NOME", QStringLiteral("FUNCIONARIO %1").arg(f)}, {"CARGO", 1},
                               {"CENTCUSTO", "01"}, {"VINCULO", 1}, {"CONDICAO", 1}, {"VLR_SALAR", 1500.0 + f}});
            for (int i = 1; i <= kLinhas; ++i)
                Acrescenta(ocor, {{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"},
                                  {"HCODIGO", QString::asprintf("%03d", i)}, {"CODFUN", cod}, {"VALOR", 10.0 * i + f % 100},
                                  {"REFER", 1.5}});
        }
    }
    lote.commit();
}

// The destination dialog answered at once: the viewer, 66 lines.
class MotorSemDialogo : public MotorPaginas {
public:
    void EscolheImpressao() override { G().LinhasPorPagina = 66; G().DestinoImpressao = QLatin1Char('V'); }
};

} // namespace

static void BM_Folha(benchmark::State& state)
{
    QTemporaryDir prefixo;
    qputenv("PAYMORA_PREFIX", prefixo.path().toLocal8Bit());
    // The server run: the company folder's tables on the server, in a database of its own.
    const bool servidor = state.range(1) != 0;
    std::optional<bench::ServerDatabase> base;
    if (servidor) {
        base.emplace();
        bench::writeServerSettings(prefixo.path(), kPasta, base->name);
    }
    CriaEmpresa(int(state.range(0)));
    Globais& g = G();
    g.CodigoEmpresaAtual = QStringLiteral("001");
    g.NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    g.NomeFilial = QStringLiteral("EMPRESA");
    plat::ScriptedMessages msgs;
    plat::RecordingLauncher launches;
    MotorSemDialogo motor;
    setMotorImpressao(&motor);
    OpcoesFolha o;
    o.inicio = QStringLiteral("000001");
    o.fim = QStringLiteral("999999");
    o.vinculos = {"0", "0", "0", "0", "0"};
    int paginas = 0;
    const double rss = bench::MemoriaMB("VmRSS:");
    bench::ZeraPicoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    for (auto _ : state) {
        EmissaoFolha folha;
        if (!folha.Imprime(o)) state.SkipWithError("print failed");
        paginas = G().PaginaAtual - 1;
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    bench::ratioToSqlite(state, "folha", state.range(0), servidor, segundos / double(state.iterations()));
    const double pico = bench::MemoriaMB("VmHWM:");
    setMotorImpressao(nullptr);
    state.counters["rss_MB"] = rss;
    state.counters["pico_MB"] = pico;
    state.counters["paginas"] = paginas;
    state.counters["paginas/s"] = benchmark::Counter(double(paginas), benchmark::Counter::kIsIterationInvariantRate);
}
// Second argument: 0 = SQLite, 1 = the company folder on the server that the PG* variables name
// (skipped when none is named); its counter "folha_x_sqlite" is its time as a multiple of the
// SQLite run of the same size.
BENCHMARK(BM_Folha)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::sqliteAndServer(b, {10000, 25000, 50000}); })
    ->Unit(benchmark::kMillisecond)->Apply(bench::iteracoes<3>);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
