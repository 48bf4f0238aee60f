// Datrella converting one 100,000-record events table (dBASE file -> data folder, primary key
// added, one write transaction) beside a plain sqlite3 bulk insert of the same rows in one
// transaction with the same unique key index, both synced once at the end. Goal: within 2x.
#include "converter/conversor.h"
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "umavez.h"
#include <shapefil.h>
#include <sqlite3.h>

namespace {

// Both benchmarks load this many rows per iteration, and both multiply it by the iteration count
// for the items processed, so their rates compare directly.
const int kRows = 100000;

// One source row, kept as the bytes that go into the dBASE file and into SQLite. An empty text
// stands for a field without a value.
struct Linha {
    QByteArray ano, mes, tipo, hcod, fun, centro, flag, data;
    double refer, valor;
};

// Derives a row from its index alone, so both loads see the same data. Row 12345 gets hcod "045"
// (12345 % 100), fun "000123" (12345 / 100), mes "04" (1 + 123 % 12), refer 2.5 and valor 123.45.
// The pair fun and hcod differs for every i in the range, which the unique key needs.
Linha linha(int i)
{
    Linha l;
    l.ano = "2026";
    l.mes = QByteArray::number(1 + (i / 100) % 12).rightJustified(2, '0');
    l.tipo = "F";
    l.hcod = QByteArray::number(i % 100).rightJustified(3, '0');
    l.fun = QByteArray::number(i / 100).rightJustified(6, '0');
    l.centro = "ADM";
    l.flag = i % 3 ? "*" : "";
    l.data = i % 10 ? "" : "20260115";
    l.refer = (i % 220) / 10.0;
    l.valor = (i % 100000) / 100.0;
    return l;
}

// The position here is the dBASE field number: larguras, tipos and the write calls in Ambiente all
// count on this order, with the two numeric fields at 5 and 6.
const char* kCampos[] = {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN", "REFER", "VALOR", "CENTCUSTO", "FLAG", "DT_INIFERI"};

// Holds the source rows in memory and the dBASE file made from them. The temporary directory is a
// member, so the files last as long as this object.
struct Ambiente {
    QTemporaryDir dir;
    std::vector<Linha> linhas;
    plat::ScriptedMessages msgs;   // answers Yes to the overwrite question of later runs
    Ambiente()
    {
        // The prefix is set before the first drive path is used, since the folders below are to be
        // made under it.
        qputenv("PAYMORA_PREFIX", dir.path().toLocal8Bit());
        plat::forceDirectories(QStringLiteral("E:\\Origem"));
        plat::forceDirectories(QStringLiteral("E:\\Plano"));
        for (int i = 0; i < kRows; ++i) linhas.push_back(linha(i));
        const QByteArray arquivo = QFile::encodeName(plat::hostPath(QStringLiteral("E:\\Origem")) + QStringLiteral("/OCORRENC.dbf"));
        DBFHandle h = DBFCreateEx(arquivo.constData(), "LDID/3");
        const int larguras[] = {4, 2, 1, 3, 6, 12, 14, 10, 1, 8};
        const char tipos[] = {'C', 'C', 'C', 'C', 'C', 'N', 'N', 'C', 'C', 'D'};
        // Only the numeric fields 5 and 6 take two decimals; their widths of 12 and 14 leave ample
        // room for the largest values, 21.9 and 999.99.
        for (int c = 0; c < 10; ++c) DBFAddNativeFieldType(h, kCampos[c], tipos[c], larguras[c], c == 5 || c == 6 ? 2 : 0);
        for (int i = 0; i < kRows; ++i) {
            const Linha& l = linhas[size_t(i)];
            // The first five fields are text and lie side by side, so a loop can write them; the
            // two numbers after them break the run.
            const QByteArray* textos[] = {&l.ano, &l.mes, &l.tipo, &l.hcod, &l.fun};
            for (int c = 0; c < 5; ++c) DBFWriteStringAttribute(h, i, c, textos[c]->constData());
            DBFWriteDoubleAttribute(h, i, 5, l.refer);
            DBFWriteDoubleAttribute(h, i, 6, l.valor);
            DBFWriteStringAttribute(h, i, 7, l.centro.constData());
            DBFWriteStringAttribute(h, i, 8, l.flag.constData());
            DBFWriteStringAttribute(h, i, 9, l.data.constData());
        }
        // Closing writes out the last record and the header, so the file must be closed before a
        // conversion reads it.
        DBFClose(h);
    }
};

// Built on the first call and shared by both benchmarks. Each calls it ahead of its timed loop, so
// making the rows and the file is not measured.
Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

// Drops the progress reports and only counts log lines, so no display work enters the measured
// time.
class Silencio : public conv::Acompanhamento {
public:
    void limpaLog() override {}
    void log(const QString&) override { ++linhas; }
    void tabelas(int, int) override {}
    void estrutura(const QString&) override {}
    void registros(int, int, int) override {}
    int linhas = 0;
};

void BM_Datrella(benchmark::State& state)
{
    // The call is made for its side effect: it puts the source file in place.
    ambiente();
    conv::Opcoes o;
    o.origem = QStringLiteral("E:\\Origem");
    o.destino = QStringLiteral("E:\\Destino");
    o.guardaDir = false;
    o.copiaIdSec = false;
    Silencio s;
    for (auto _ : state) {
        if (!conv::Conversor(s, conv::Configuracao{}).converte(o)) state.SkipWithError("conversion failed");
    }
    // One log line in any iteration is enough to fail the run, because s lives across the whole
    // loop and its count is not reset.
    if (s.linhas) state.SkipWithError("records were not converted");
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Turns an SQLite error into an exception carrying its message, so a failed set-up or commit
// cannot pass for a fast run.
void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_PlainSqlite(benchmark::State& state)
{
    Ambiente& a = ambiente();
    const QByteArray arquivo = QFile::encodeName(plat::hostPath(QStringLiteral("E:\\Plano")) + QStringLiteral("/plano.sqlite"));
    sqlite3* db = nullptr;
    sqlite3_open(arquivo.constData(), &db);
    exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so the single COMMIT of an iteration pays for
    // reaching the disk.
    exec(db, "PRAGMA synchronous=FULL");
    // Binds an empty text as NULL. SQLITE_STATIC makes no copy, which holds because the bytes
    // belong to the rows in Ambiente and outlive the statement.
    auto texto = [](sqlite3_stmt* st, int i, const QByteArray& b) {
        if (b.isEmpty()) sqlite3_bind_null(st, i);
        else sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
    };
    for (auto _ : state) {
        exec(db, "BEGIN IMMEDIATE");
        // Dropping the table also drops its index, so every iteration starts empty and the name pk
        // is free again. It runs inside the transaction, so its cost is measured too.
        exec(db, "DROP TABLE IF EXISTS OCORRENC");
        exec(db, "CREATE TABLE OCORRENC (OCORRANO TEXT, OCORRMES TEXT, TIPOFOLHA TEXT, HCODIGO TEXT, CODFUN TEXT,"
                 " REFER REAL, VALOR REAL, CENTCUSTO TEXT, FLAG TEXT, DT_INIFERI TEXT)");
        sqlite3_stmt* st = nullptr;
        // Prepared after the CREATE TABLE, because preparing looks up the table.
        sqlite3_prepare_v2(db, "INSERT INTO OCORRENC VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const Linha& l : a.linhas) {
            texto(st, 1, l.ano);
            texto(st, 2, l.mes);
            texto(st, 3, l.tipo);
            texto(st, 4, l.hcod);
            texto(st, 5, l.fun);
            sqlite3_bind_double(st, 6, l.refer);
            sqlite3_bind_double(st, 7, l.valor);
            texto(st, 8, l.centro);
            texto(st, 9, l.flag);
            texto(st, 10, l.data);
            sqlite3_step(st);
            // A reset keeps the old bindings, but all ten parameters are bound again for the next
            // row, so no value carries over.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Building the index after the rows sorts the keys once instead of updating a tree on each
        // insert. It would fail on a duplicate key, which linha() does not produce.
        exec(db, "CREATE UNIQUE INDEX pk ON OCORRENC (OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, CODFUN)");
        exec(db, "COMMIT");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_Datrella)->Unit(benchmark::kMillisecond)->Apply(bench::tempoMinimo<2>);
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->Apply(bench::tempoMinimo<2>);
BENCHMARK_MAIN();
