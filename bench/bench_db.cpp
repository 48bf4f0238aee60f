// The data layer against plain sqlite3 calls doing the same durable work, side by side:
//   Append:   N rows of the events table shape, one post (one commit) each;
//   WalkEdit: walk the N rows on the secondary index, editing one field of each row (one commit each).
//   WalkEditBatch: the same walk and edits inside one write batch (as a calculation runs).
//   Bulk:     N rows through BulkAppend in one write batch.
// Second argument: 0 = every commit synced to disk (the layer's default), 1 = handed to the OS only.
// Syncing costs one disk flush per commit, so the synced runs use fewer rows.
// Third argument of the layer's runs: 0 = SQLite, 1 = the PostgreSQL server that the PG*
// variables name (over the loopback), skipped when none is named.
#include "data/db.h"
#include "platform/winpath.h"
#include "servidor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>
#include <sqlite3.h>

namespace {

// The same columns in the same order as ocorrenc(). Plain::append binds by position, so a change
// here must be made there and in ocorrenc() too.
const char* kCols = "OCORRANO TEXT, OCORRMES TEXT, TIPOFOLHA TEXT, HCODIGO TEXT, CODFUN TEXT, REFER REAL, VALOR REAL,"
                    " CENTCUSTO TEXT, FLAG TEXT, DT_INIFERI TEXT, DT_FINFERI TEXT, DT_IGOZFER TEXT, DT_FGOZFER TEXT,"
                    " DT_IABOFER TEXT, DT_FABOFER TEXT";

// Describes the events table to the data layer. Field order matters: BM_Layer_Bulk passes its
// values by position.
plat::TableDef ocorrenc()
{
    using plat::FieldType;
    auto f = [](const char* n, FieldType t, int size = 0) {
        plat::FieldDef d;
        d.name = QString::fromLatin1(n);
        d.type = t;
        d.size = size;
        return d;
    };
    plat::TableDef d;
    d.name = QStringLiteral("OCORRENC");
    d.fields = {f("OCORRANO", FieldType::Alpha, 4), f("OCORRMES", FieldType::Alpha, 2), f("TIPOFOLHA", FieldType::Alpha, 1),
        f("HCODIGO", FieldType::Alpha, 3), f("CODFUN", FieldType::Alpha, 6), f("REFER", FieldType::Number),
        f("VALOR", FieldType::Number), f("CENTCUSTO", FieldType::Alpha, 10), f("FLAG", FieldType::Alpha, 1),
        f("DT_INIFERI", FieldType::Date), f("DT_FINFERI", FieldType::Date), f("DT_IGOZFER", FieldType::Date),
        f("DT_FGOZFER", FieldType::Date), f("DT_IABOFER", FieldType::Date), f("DT_FABOFER", FieldType::Date)};
    d.primaryKey = {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"};
    plat::IndexDef ix;
    ix.name = QStringLiteral("id_ocor_func");
    // The last two fields are swapped against the primary key, so this index keeps the items of
    // one employee together. That is also the order in which the rows are appended, while the
    // primary key puts item 000 of every employee first.
    ix.fields = QStringList{"OCORRANO", "OCORRMES", "TIPOFOLHA", "CODFUN", "HCODIGO"};
    d.indexes.push_back(ix);
    return d;
}

// Row i: employee i / 30, item i % 30.
QString fun(int i) { return QStringLiteral("%1").arg(i / 30, 6, 10, QChar(u'0')); }
// Row 65 gives item "005", and fun(65) gives employee "000002". The pair is different for every
// row, which the unique key needs because its other three fields are constant.
QString hcod(int i) { return QStringLiteral("%1").arg(i % 30, 3, 10, QChar(u'0')); }

// A fresh prefix with its data folder; on the server a folder of its own per run (its schema
// stays on the server).
struct Prefix {
    // The directory is deleted with the Prefix, so callers declare it before the tables that live
    // in it; those are then destroyed first.
    QTemporaryDir dir;
    QString folder;
    Prefix(const benchmark::State& state)
    {
        // Counts over the whole process. Together with the process id it keeps server runs apart,
        // since the schemas of earlier runs stay behind.
        static int serial = 0;
        qputenv("PAYMORA_PREFIX", dir.path().toLocal8Bit());
        // Reads the third argument, so a benchmark that builds a Prefix must be registered with
        // three; args() gives only two and serves the plain SQLite runs.
        const bool server = state.range(2) != 0;
        folder = server ? QStringLiteral("c:\\bench\\p%1_%2\\").arg(QCoreApplication::applicationPid()).arg(++serial)
                        : QStringLiteral("c:\\dados\\");
        plat::forceDirectories(folder);
        // Names the parent of the per-run folders, so the same setting fits whatever serial number
        // the folder has.
        if (server) bench::writeServerSettings(dir.path(), QStringLiteral("c:\\bench\\"));
        // The mode is set through a free function and not per table, so each run sets it anew
        // instead of inheriting the mode of the run before.
        plat::setDurability(state.range(1) ? plat::Durability::CrashSafe : plat::Durability::PowerSafe);
    }
};

// Posts one row at a time and leaves the six date fields unset, as Plain::append does. VALOR is i
// * 1.5, so row 10 holds 15.0.
void layerAppend(plat::Table& t, int n)
{
    for (int i = 0; i < n; ++i) {
        t.append();
        t.fieldByName("OCORRANO").setAsString(QStringLiteral("2012"));
        t.fieldByName("OCORRMES").setAsString(QStringLiteral("03"));
        t.fieldByName("TIPOFOLHA").setAsString(QStringLiteral("M"));
        t.fieldByName("HCODIGO").setAsString(hcod(i));
        t.fieldByName("CODFUN").setAsString(fun(i));
        t.fieldByName("REFER").setAsFloat(30);
        t.fieldByName("VALOR").setAsFloat(i * 1.5);
        t.fieldByName("CENTCUSTO").setAsString(QStringLiteral("0001"));
        t.fieldByName("FLAG").setAsString(QStringLiteral("*"));
        t.post();
    }
}

// Creating the folder and the table is kept off the clock; the appends are timed with the
// durability that Prefix has set.
void BM_Layer_Append(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Prefix p(state);
        plat::Database(p.folder).createTable(ocorrenc());
        plat::Table t(p.folder, QStringLiteral("OCORRENC.db"));
        t.open();
        state.ResumeTiming();
        layerAppend(t, n);
    }
    // kIsRate divides by the elapsed time but does not multiply by the iterations, so the figure
    // is right only because the registrations fix one iteration. 2000 rows in half a second show
    // as 4000.
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void BM_Layer_Bulk(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Prefix p(state);
        plat::Database(p.folder).createTable(ocorrenc());
        state.ResumeTiming();
        // The batch is opened with the clock running, so starting and committing it count as part
        // of the bulk load.
        plat::WriteBatch batch(p.folder);
        plat::BulkAppend in(p.folder, QStringLiteral("OCORRENC"));
        // The values fill the first nine fields of ocorrenc() in order; the six dates at the end
        // are left out.
        for (int i = 0; i < n; ++i)
            in.append({QStringLiteral("2012"), QStringLiteral("03"), QStringLiteral("M"), hcod(i), fun(i), 30.0, i * 1.5,
                QStringLiteral("0001"), QStringLiteral("*")});
        batch.commit();
    }
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

// Shared by the two walk benchmarks. It fills the table off the clock, then adds 1 to VALOR in
// each row along the secondary index, and fails the run if the number of rows visited is not n.
void walkEdit(benchmark::State& state, bool inBatch)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Prefix p(state);
        plat::Database(p.folder).createTable(ocorrenc());
        plat::Table t(p.folder, QStringLiteral("OCORRENC.db"));
        t.open();
        // The fill commits once per row, so it runs without the sync to keep the set-up short.
        plat::setDurability(plat::Durability::CrashSafe);
        layerAppend(t, n);
        // Puts back the mode the run asked for. This must come after the fill and before the clock
        // starts, or the edits would be timed in the wrong mode.
        plat::setDurability(state.range(1) ? plat::Durability::CrashSafe : plat::Durability::PowerSafe);
        // VALOR is in neither index, so an edit does not move the row along the walk.
        t.setIndexName(QStringLiteral("id_ocor_func"));
        int visited = 0;
        state.ResumeTiming();
        // Stays empty without inBatch, and then each post commits by itself.
        std::optional<plat::WriteBatch> batch;
        if (inBatch) batch.emplace(p.folder);
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName("VALOR").setAsFloat(t.fieldByName("VALOR").asFloat() + 1);
            t.post();
            ++visited;
        }
        // Commits on the clock, because this is where a batched run pays for making its edits
        // durable.
        if (batch) batch->commit();
        // The check is kept out of the time. The clock has to run again before the loop body ends,
        // as the library stops it itself after the last iteration.
        state.PauseTiming();
        if (visited != n) state.SkipWithError("walk missed rows");
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void BM_Layer_WalkEdit(benchmark::State& state) { walkEdit(state, false); }
void BM_Layer_WalkEditBatch(benchmark::State& state) { walkEdit(state, true); }

// ---- the same work through plain sqlite3 calls

struct Plain {
    sqlite3* db = nullptr;
    QTemporaryDir dir;
    // Builds the same table with both indexes, so an insert has the same keys to maintain as in
    // the layer. Mode 0 syncs at each commit; any other value selects NORMAL, which in WAL mode
    // leaves commits unsynced.
    explicit Plain(int mode)
    {
        sqlite3_open((dir.path() + QStringLiteral("/plain.sqlite")).toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, mode ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, (std::string("CREATE TABLE OCORRENC(") + kCols + ")").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE UNIQUE INDEX pk ON OCORRENC(OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, CODFUN);"
                         "CREATE INDEX id_ocor_func ON OCORRENC(OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO)",
                     nullptr, nullptr, nullptr);
    }
    // The connection is closed here, before the member dir is destroyed and deletes the database
    // file.
    ~Plain() { sqlite3_close(db); }
    // No transaction is opened, so each step commits its own row, like one post of the layer.
    // Parameters 10 to 15 are never bound and go in as NULL.
    void append(int n)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO OCORRENC VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < n; ++i) {
            const QByteArray h = hcod(i).toUtf8(), f = fun(i).toUtf8();
            sqlite3_bind_text(st, 1, "2012", 4, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, "03", 2, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, "M", 1, SQLITE_STATIC);
            // h and f die at the end of the loop body, so SQLite takes a copy; the literals in the
            // other calls need none.
            sqlite3_bind_text(st, 4, h.constData(), int(h.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, f.constData(), int(f.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 6, 30);
            sqlite3_bind_double(st, 7, i * 1.5);
            sqlite3_bind_text(st, 8, "0001", 4, SQLITE_STATIC);
            sqlite3_bind_text(st, 9, "*", 1, SQLITE_STATIC);
            // A duplicate key or a failed write ends the run here instead of leaving fewer rows
            // than the rate assumes.
            if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error("insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    // Keyset walk on the index in batches, one autocommitted update per row.
    int walkEdit()
    {
        // first reads the opening batch, next reads on from a given key, and upd writes one row by
        // its rowid.
        sqlite3_stmt *first = nullptr, *next = nullptr, *upd = nullptr;
        const char* cols = "SELECT OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO, VALOR, rowid FROM OCORRENC ";
        // The rowid makes the order total. SQLite ends its index entries with the rowid, so the
        // index can deliver this order without a sort.
        const char* order = " ORDER BY OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO, rowid LIMIT 32";
        sqlite3_prepare_v2(db, (std::string(cols) + order).c_str(), -1, &first, nullptr);
        // The row comparison goes field by field from the left, so reading resumes strictly after
        // the last row seen. With 2000 rows there are 62 batches of 32, one of 16, and then an
        // empty one that ends the loop.
        sqlite3_prepare_v2(db, (std::string(cols) +
            "WHERE (OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO, rowid) > (?,?,?,?,?,?)" + order).c_str(), -1, &next, nullptr);
        sqlite3_prepare_v2(db, "UPDATE OCORRENC SET VALOR = ? WHERE rowid = ?", -1, &upd, nullptr);
        // Owns copies of the key, because the text SQLite returns is valid only until the
        // statement is stepped or reset.
        struct R { std::string k[5]; double valor; sqlite3_int64 rowid; };
        std::vector<R> batch;
        int visited = 0;
        sqlite3_stmt* q = first;
        for (;;) {
            batch.clear();
            while (sqlite3_step(q) == SQLITE_ROW) {
                R r;
                // Relies on the key columns not being NULL, since a std::string cannot be built
                // from a null pointer; append fills all five.
                for (int i = 0; i < 5; ++i) r.k[i] = reinterpret_cast<const char*>(sqlite3_column_text(q, i));
                r.valor = sqlite3_column_double(q, 5);
                r.rowid = sqlite3_column_int64(q, 6);
                batch.push_back(std::move(r));
            }
            // Ends the read before the updates begin. It is also required before next can take new
            // parameters.
            sqlite3_reset(q);
            if (batch.empty()) break;
            for (const R& r : batch) {
                // Changes neither the rowid nor an indexed column, so the key saved for the next
                // batch still marks the right place.
                sqlite3_bind_double(upd, 1, r.valor + 1);
                sqlite3_bind_int64(upd, 2, r.rowid);
                if (sqlite3_step(upd) != SQLITE_DONE) throw std::runtime_error("update");
                sqlite3_reset(upd);
                ++visited;
            }
            const R& l = batch.back();
            // l points into batch, which is cleared at the top of the loop, so the key texts must
            // be copied by SQLite.
            for (int i = 0; i < 5; ++i) sqlite3_bind_text(next, i + 1, l.k[i].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(next, 6, l.rowid);
            q = next;
        }
        sqlite3_finalize(first);
        sqlite3_finalize(next);
        sqlite3_finalize(upd);
        return visited;
    }
};

void BM_Sqlite_Append(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Plain p(int(state.range(1)));
        state.ResumeTiming();
        p.append(n);
    }
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void BM_Sqlite_WalkEdit(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Fills with NORMAL whatever the run asks for, to spare the set-up one sync per row; the
        // next lines switch to FULL when the argument is 0.
        Plain p(1);
        p.append(n);
        if (!state.range(1)) sqlite3_exec(p.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (p.walkEdit() != n) state.SkipWithError("walk missed rows");
    }
    state.counters["rows/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

// Arguments are rows and durability. The synced run is small because each row waits for the disk.
void args(benchmark::internal::Benchmark* b)
{
    b->Args({2000, 0});
    if (!bench::umaVez()) b->Args({100000, 1});
    // One iteration, because each builds its own database and rows/s counts a single pass. Real
    // time is used since waiting for the disk takes no processor time.
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// SQLite and the server side by side, both PowerSafe; the server only when one is named.
void layerArgs(benchmark::internal::Benchmark* b)
{
    b->Args({2000, 0, 0});
    if (bench::serverNamed()) b->Args({2000, 0, 1});
    if (!bench::umaVez()) b->Args({100000, 1, 0});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Synced runs only: the batch commits once, so the sync is not paid per row. The walk without a
// batch takes the same three arguments from layerArgs.
void batchArgs(benchmark::internal::Benchmark* b)
{
    b->Args({5000, 0, 0});
    if (bench::serverNamed()) b->Args({5000, 0, 1});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Takes more rows than the other synced runs, as a bulk load has a single commit to wait for.
void bulkArgs(benchmark::internal::Benchmark* b)
{
    b->Args({20000, 0, 0});
    if (bench::serverNamed()) b->Args({20000, 0, 1});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Layer_Append)->Apply(layerArgs);
BENCHMARK(BM_Sqlite_Append)->Apply(args);
BENCHMARK(BM_Layer_WalkEdit)->Apply(layerArgs);
BENCHMARK(BM_Sqlite_WalkEdit)->Apply(args);
BENCHMARK(BM_Layer_WalkEditBatch)->Apply(batchArgs);
BENCHMARK(BM_Layer_Bulk)->Apply(bulkArgs);

BENCHMARK_MAIN();
