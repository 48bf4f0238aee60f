// SEFIP of one company folder with N employees (10,000 by default) in December, with the
// whole year's payroll rows: each employee has, every month, an FGTS base, a family allowance
// row and kOutrosItens other items (about 5 million rows for 10,000 employees, as a December
// of a large company); every tenth is dismissed in December with its INSS bases, so that the
// run also writes records 32 and works out the 13th-salary base from the year's rows.
// Goals: under 3 seconds for 10,000 employees; a peak under 300 MB at 40,000 (counter
// "pico_MB": the run's own peak, from the resident set left by the set-up).
#include "data/db.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"
#include "shell/globais.h"
#include "memoria.h"
#include "servidor.h"
#include "statutory/gerasefip.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>

namespace {

const QString kPasta = QStringLiteral("E:\\FOLHA\\UM");
// Items of a month that SEFIP does not read (earnings, deductions, bases, totals).
constexpr int kOutrosItens = 38;

// A PIS number with its right check digit (the run refuses a worker without one): ten digits
// from the employee's number, then the digit.
double pis(int i)
{
    static constexpr int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const long long base = 1000000000LL + i;
    long long resto = base;
    int soma = 0;
    for (int k = 9; k >= 0; --k, resto /= 10) soma += int(resto % 10) * pesos[k];
    const int digito = 11 - soma % 11;
    return double(base * 10 + (digito >= 10 ? 0 : digito));
}

// Appends rows given by field name through one prepared insert.
void anexa(plat::BulkAppend& b, const std::vector<std::pair<const char*, QVariant>>& v)
{
    std::vector<QVariant> linha(b.fields().size());
    for (const auto& [nome, valor] : v)
        for (size_t i = 0; i < b.fields().size(); ++i)
            if (b.fields()[i].name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) linha[i] = valor;
    b.append(linha);
}

struct Instalacao {
    QTemporaryDir dir;
    std::optional<bench::ServerDatabase> base;
    // servidor: the company folder's tables on the server, in a database of its own.
    Instalacao(int n, bool servidor)
    {
        qputenv("PAYMORA_PREFIX", dir.path().toLocal8Bit());
        if (servidor) {
            base.emplace();
            bench::writeServerSettings(dir.path(), kPasta, base->name);
        }
        plat::setDurability(plat::Durability::CrashSafe);
        plat::forceDirectories(kPasta);
        plat::forceDirectories(QStringLiteral("c:\\CAIXA\\SEFIP"));
        plat::forceDirectories(plat::installDir());
        plat::IniFile(ArquivoParamFolha()).writeString("Tovian", "CnpjFornecedor", "11222333000181");
        schema::criaTabelas(kPasta, schema::tabelasEmpresa());
        G().DiretorioEmpresaAtual = kPasta;
        G().CodigoEmpresaAtual = "001";
        plat::WriteBatch lote(kPasta);
        {
            plat::BulkAppend b(kPasta, "FILIAL.db");
            anexa(b, {{"CODIGO", "001"}, {"NOME", "EMPRESA UM LTDA"}, {"CGC", "12345678000195"}, {"DATA_FOLHA", QDate(2012, 12, 1)},
                      {"TIPO_FOL", "F"}, {"COD_RFGTS", "115"}, {"COD_FPAS", "515"}, {"COD_SAT", "2"}, {"PER_GRPS17", 23.0},
                      {"COD_GRPS18", "0115"}, {"COD_PAGA", "2100"}, {"SIMPLES", "1"}, {"FIL_ENDERE", "RUA A 1"},
                      {"FIL_BAIRRO", "CENTRO"}, {"FIL_CEP", "01310100"}, {"FIL_CIDADE", "SAO PAULO"}, {"FIL_ESTADO", "SP"}});
        }
        {
            plat::BulkAppend b(kPasta, "RESPONSA.db");
            anexa(b, {{"COD_RES", "001"}, {"NOME", "CONTABIL"}, {"TIPO", "1"}, {"CGC", "55666777000181"}, {"ENDERECO", "RUA B 2"},
                      {"BAIRRO", "CENTRO"}, {"CEP", "01310100"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}});
        }
        {
            plat::BulkAppend b(kPasta, "FIXAOCOR.db");
            for (const char* p : {"011", "012", "014", "017", "019", "021", "031", "013", "015", "100", "101"})
                anexa(b, {{"FCODIGO", p}, {"FHISTORICO", QString::number(300 + QString(p).toInt())}});
        }
        {
            plat::BulkAppend b(kPasta, "CARGOS.db");
            anexa(b, {{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR"}});
        }
        plat::BulkAppend cad(kPasta, "CADFUN.db");
        plat::BulkAppend oco(kPasta, "OCORRENC.db");
        for (int i = 1; i <= n; ++i) {
            const QString cod = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            const bool demitido = i % 10 == 0;
            std::vector<std::pair<const char*, QVariant>> v = {
                {"CODFUN", cod}, {"NOME", QStringLiteral("FUNCIONARIO %1").arg(i)}, {"NR_PIS", pis(i)},
                {"VINCULO", 1}, {"CARGO", 1}, {"DT_ADMIS", QDate(2010, 2, 1)}, {"DT_NASC", QDate(1980, 7, 15)},
                {"CBO", 514320.0}, {"NR_CART", 12345.0}, {"SERIE", 1.0}, {"CONDICAO", 1}};
            if (demitido) {
                v.push_back({"CAUS_RESC", "I1"});
                v.push_back({"DT_AFAST", QDate(2012, 12, 15)});
            }
            anexa(cad, v);
            for (int mes = 1; mes <= 12; ++mes) {
                const QString m = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
                const auto lanc = [&](const QString& item, double valor, const char* tipo) {
                    anexa(oco, {{"OCORRANO", "2012"}, {"OCORRMES", m}, {"TIPOFOLHA", tipo}, {"HCODIGO", item},
                                {"CODFUN", cod}, {"VALOR", valor}, {"FLAG", "*"}});
                };
                lanc(QStringLiteral("331"), 2000.0 + i % 1000, "F");
                lanc(QStringLiteral("311"), 58.86, "F");
                for (int k = 0; k < kOutrosItens; ++k) lanc(QStringLiteral("%1").arg(500 + k), 10.0 + k, "F");
                if (demitido && mes == 12) {
                    lanc(QStringLiteral("313"), 2000.0, "F");
                    lanc(QStringLiteral("315"), 500.0, "F");
                    lanc(QStringLiteral("315"), 300.0, "D");
                }
            }
        }
        lote.commit(false);
    }
};

void GeraSefip(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool servidor = state.range(1) != 0;
    Instalacao inst(n, servidor);
    plat::ScriptedMessages msgs;
    sefip::FormularioSefip f;
    f.evCod_Recol = "115";
    f.evModalidade = "";
    f.evInd_FGTS = "1";
    f.evInd_INSS = "1";
    f.evCod_Res = "1";
    f.empresas = {{1, "EMPRESA UM LTDA", true, "FOLHA\\UM"}};
    sefip::GeradorSefip g([](const EmpresaGrade&) {
        sefip::RespostaValores r;
        r.textos.ewTipo = "P";
        return r;
    });
    const double rss = bench::MemoriaMB("VmRSS:");
    bench::ZeraPicoMemoria();
    const auto inicio = std::chrono::steady_clock::now();
    for (auto _ : state) {
        msgs.shown.clear();
        if (!g.Gera(f)) state.SkipWithError(msgs.texts().join(" | ").toStdString().c_str());
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    bench::ratioToSqlite(state, "sefip", n, servidor, segundos / double(state.iterations()));
    state.counters["rss_MB"] = rss;
    state.counters["pico_MB"] = bench::MemoriaMB("VmHWM:");
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

// Second argument: 0 = SQLite, 1 = the company folder on the server that the PG* variables name
// (skipped when none is named); its counter "sefip_x_sqlite" is its time as a multiple of the
// SQLite run of the same size.
BENCHMARK(GeraSefip)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::sqliteAndServer(b, {2000, 10000, 40000}); })
    ->Apply(bench::soUmaVez)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
