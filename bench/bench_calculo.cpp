// The monthly calculation of 10,000 employees with 30 events each on one company folder.
// Argument: the number of generated items that test steps write per employee through the item
// write (0: the engine's own work only: re-pricing, accumulation, re-run guard, batches).
// A second run on the same folder also removes the first run's rows through the re-run guard.
// Counter rows/s: event rows re-priced plus rows written, per second of the run.
#include "calculation/motorcalculo.h"
#include "platform/db.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFuncionarios = 10000;
constexpr int kEventos = 30;
const QString kPasta = QStringLiteral("E:\\FOLHA\\BENCH\\");

class Silenciosa : public InteracaoCalculo {
public:
    void mensagem(const QString&) override {}
    void log(const QString&) override {}
    bool tentaNovamente() override { return false; }
};

QString codigo(int i, int largura) { return QStringLiteral("%1").arg(i, largura, 10, QLatin1Char('0')); }

void cria()
{
    plat::forceDirectories(kPasta);
    schema::criaTabelas(kPasta, schema::tabelasEmpresa());
    plat::WriteBatch lote(kPasta);
    auto linha = [](const QString& tabela, const plat::FieldValues& v) {
        plat::Table t(kPasta, tabela);
        t.open();
        t.append();
        for (const auto& [n, x] : v) t.fieldByName(n).setValue(x);
        t.post();
    };
    linha(QStringLiteral("FILIAL.db"), {{"CODIGO", "001"}, {"DATA_FOLHA", QDate(2026, 3, 1)}, {"TIPO_FOL", "F"}});
    linha(QStringLiteral("TABELAS.db"), {{"COD_TABELA", "013"}, {"COL2_TAB", 8157.41}});
    // Items 001..030 by rules 1, 2 and 3 with a few incidences; generated items 901..920 with
    // roles 201..220 (test roles, read only here).
    for (int h = 1; h <= kEventos; ++h)
        linha(QStringLiteral("HISTFP.db"), {{"HCODIGO", codigo(h, 3)}, {"HPRODESC", h % 5 == 0 ? 0 : 1},
                                            {"HPARAMETRO", 1 + h % 3}, {"HPERC", 1.5}, {"HFLAGINPS", 1},
                                            {"HFLAGIRRF", 1}, {"HFLAGFGTS", 1}, {"HFLAGRE50", h % 2}});
    for (int g = 1; g <= 20; ++g) {
        linha(QStringLiteral("HISTFP.db"), {{"HCODIGO", codigo(900 + g, 3)}, {"HPRODESC", 1}, {"HPARAMETRO", 3}});
        linha(QStringLiteral("FIXAOCOR.db"), {{"FCODIGO", codigo(200 + g, 3)}, {"FHISTORICO", codigo(900 + g, 3)}});
    }
    plat::BulkAppend cad(kPasta, QStringLiteral("CADFUN"));
    std::vector<QVariant> v(cad.fields().size());
    auto pos = [&](const char* n) {
        for (std::size_t i = 0; i < cad.fields().size(); ++i)
            if (cad.fields()[i].name == QLatin1String(n)) return i;
        throw std::logic_error(n);
    };
    for (int f = 1; f <= kFuncionarios; ++f) {
        std::fill(v.begin(), v.end(), QVariant());
        v[pos("CODFUN")] = codigo(f, 6);
        v[pos("NOME")] = QStringLiteral("FUNCIONARIO %1").arg(f);
        v[pos("VLR_SALAR")] = f % 4 == 0 ? 15.75 : 2200.0 + f;
        v[pos("TIPO_PAG")] = f % 4 == 0 ? 5 : 1;
        v[pos("HR_SEMAN")] = 44;
        v[pos("CONDICAO")] = 1;
        v[pos("CALCULO")] = 1;
        v[pos("CENTCUSTO")] = QStringLiteral("CC%1").arg(f % 7);
        cad.append(v);
    }
    plat::BulkAppend oc(kPasta, QStringLiteral("OCORRENC"));
    std::vector<QVariant> e(oc.fields().size());
    for (int f = 1; f <= kFuncionarios; ++f)
        for (int h = 1; h <= kEventos; ++h) {
            std::fill(e.begin(), e.end(), QVariant());
            e[0] = QStringLiteral("2026");
            e[1] = QStringLiteral("03");
            e[2] = QStringLiteral("F");
            e[3] = codigo(h, 3);
            e[4] = codigo(f, 6);
            e[5] = double(h % 9 + 1);
            e[6] = 10.0 * h;
            oc.append(e);
        }
    lote.commit();
}

void BM_CalculoMensal(benchmark::State& state)
{
    const int gerados = int(state.range(0));
    int argc = 1;
    char nome[] = "bench_calculo";
    char* argv[] = {nome};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    QTemporaryDir dir;
    qputenv("PAYMORA_PREFIX", dir.path().toLocal8Bit());
    cria();
    Silenciosa s;
    for (auto _ : state) {
        MotorCalculo m(&s, kPasta);
        m.abre();
        m.estado.ChamadaExterna = true;
        m.passosGerados[1].executa = [gerados](MotorCalculo& m) {
            for (int g = 1; g <= gerados; ++g)
                m.GravaPapel(codigo(200 + g, 3), Moeda(g), Moeda(), true);
        };
        m.executa();
        m.fecha();
    }
    const double linhas = double(kFuncionarios) * (kEventos + gerados + 1);
    state.counters["rows/s"] = benchmark::Counter(linhas * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CalculoMensal)->Arg(0)->Arg(15)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
