// The payroll sheet of 10,000 employees with 30 rows each, code order, to the viewer.
#include "reports/folhapagamento.h"

#include "platform/db.h"
#include "platform/messages.h"
#include "platform/launcher.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/globais.h"
#include "shell/relatoriopadrao.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kPasta = QStringLiteral("E:\\FOLHA\\BENCH\\");
constexpr int kFuncionarios = 10000;
constexpr int kLinhas = 30;

// Appends rows given by field name.
void Acrescenta(const QString& tabela, const std::vector<plat::FieldValues>& linhas)
{
    plat::BulkAppend b(kPasta, tabela);
    const auto& campos = b.fields();
    for (const plat::FieldValues& l : linhas) {
        std::vector<QVariant> v(campos.size());
        for (const auto& [nome, valor] : l)
            for (size_t i = 0; i < campos.size(); ++i)
                if (campos[i].name.compare(nome, Qt::CaseInsensitive) == 0) v[i] = valor;
        b.append(v);
    }
}

void CriaEmpresa()
{
    plat::forceDirectories(kPasta);
    schema::criaTabelas(kPasta, schema::tabelasEmpresa());
    plat::Aliases::setPath(QStringLiteral("Folha"), kPasta);
    plat::WriteBatch lote(kPasta);
    Acrescenta("FILIAL.db", {{{"CODIGO", "001"}, {"NOME", "EMPRESA"}, {"DATA_FOLHA", QDate(2026, 3, 1)}, {"TIPO_FOL", "F"},
                              {"PER_GRPS17", 20.0}, {"PER_GRPS18", 5.8}}});
    std::vector<plat::FieldValues> papeis, itens, funcs, ocor;
    for (const char* p : {"011", "012", "013", "014", "015", "031", "032"}) papeis.push_back({{"FCODIGO", p}, {"FHISTORICO", p}});
    Acrescenta("FIXAOCOR.db", papeis);
    for (int i = 1; i <= kLinhas; ++i)
        itens.push_back({{"HCODIGO", QString::asprintf("%03d", i)}, {"HNOME", QStringLiteral("ITEM %1").arg(i)}, {"HPRODESC", i % 3 + 1}});
    Acrescenta("HISTFP.db", itens);
    Acrescenta("CARGOS.db", {{{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR"}}});
    Acrescenta("CENTCUST.db", {{{"COD_CCUSTO", "01"}, {"DESC_CUSTO", "ADMINISTRACAO"}}});
    for (int f = 1; f <= kFuncionarios; ++f) {
        const QString cod = QString::asprintf("%06d", f);
        funcs.push_back({{"CODFUN", cod}, {"NOME", QStringLiteral("FUNCIONARIO %1").arg(f)}, {"CARGO", 1}, {"CENTCUSTO", "01"},
                         {"VINCULO", 1}, {"CONDICAO", 1}, {"VLR_SALAR", 1500.0 + f}});
        for (int i = 1; i <= kLinhas; ++i)
            ocor.push_back({{"OCORRANO", "2026"}, {"OCORRMES", "03"}, {"TIPOFOLHA", "F"}, {"HCODIGO", QString::asprintf("%03d", i)},
                            {"CODFUN", cod}, {"VALOR", 10.0 * i + f % 100}, {"REFER", 1.5}});
    }
    Acrescenta("CADFUN.db", funcs);
    Acrescenta("OCORRENC.db", ocor);
    lote.commit();
}

// The destination dialog answered at once: the viewer, 66 lines.
class MotorSemDialogo : public MotorPaginas {
public:
    void EscolheImpressao() override { G().LinhasPorPagina = 66; G().DestinoImpressao = QLatin1Char('V'); }
};

} // namespace

static void BM_FolhaDezMilFuncionarios(benchmark::State& state)
{
    QTemporaryDir prefixo;
    qputenv("PAYMORA_PREFIX", prefixo.path().toLocal8Bit());
    CriaEmpresa();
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
    for (auto _ : state) {
        EmissaoFolha folha;
        if (!folha.Imprime(o)) state.SkipWithError("print failed");
        paginas = G().PaginaAtual - 1;
    }
    setMotorImpressao(nullptr);
    state.counters["paginas"] = paginas;
    state.counters["paginas/s"] = benchmark::Counter(double(paginas), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FolhaDezMilFuncionarios)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
