// The monthly payroll of a company on the demo installation's catalogue, fixed roles and rate
// tables, with N employees of 30 typed events each (Arg: N), so that every generated step does
// its real work (INSS, income tax, bases, FGTS, rest reflex, transport voucher, totals).
//
// One iteration: the first run over the month, then a re-run over the calculated month (the
// re-run guard removes the first run's rows). Beside each, the floor: plain sqlite3 doing the
// same row writes (the event updates, the generated rows and their re-run records, and on the
// re-run the deletes of the earlier rows) in the same transactions, on a copy of the folder
// taken before the run, with the engine's settings (WAL, commits handed to the OS, one sync at
// the end). Counters: seconds of each, the engine's time as a multiple of its floor, and the
// engine's microseconds per employee (flat from 1k to 20k employees when the run is linear),
// and the first run's row writes per employee (events changed, of them those whose VALOR
// stayed, generated rows). cpu1_s and cpu2_s: the process's processor seconds of each run.
// On the server, beside x_piso1 (the writes' floor), x_piso_forma1: the first run against a
// floor of the engine's shape (the writes with the locks and reads it must send), so that the
// engine's own overhead shows apart from its protocol's.
#include "calculation/motorcalculo.h"
#include "demo/demo.h"
#include "data/db.h"
#include "data/dbtraffic.h"
#include "platform/winpath.h"
#include "servidor.h"
#include "domain/linhascalculadas.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEventos = 30;

class Silenciosa : public InteracaoCalculo {
public:
    void mensagem(const QString&) override { ++caixas; }
    void log(const QString&) override { ++linhas; }
    bool tentaNovamente() override { return false; }
    int caixas = 0, linhas = 0;
};

// The process's processor time: on a shared machine less noisy than the wall clock.
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

QString codigo(int i, int largura) { return QStringLiteral("%1").arg(i, largura, 10, QLatin1Char('0')); }

double agora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- The company ----

// The typed events: seven items of the demo's catalogue (normal hours, overtime, night
// additional, absences, commissions, health plan) and the company's own variable items
// 101..123 by the three pricing rules.
std::vector<QString> itensDigitados()
{
    std::vector<QString> r = {"001", "002", "003", "004", "006", "007", "014"};
    for (int i = 101; r.size() < std::size_t(kEventos); ++i) r.push_back(QString::number(i));
    return r;
}

void criaEmpresa(const QString& pasta, int funcionarios)
{
    demo::criaInstalacao({});
    plat::WriteBatch lote(pasta);
    plat::Query q(pasta);
    for (const char* sql : {"DELETE FROM CADFUN", "DELETE FROM OCORRENC", "DELETE FROM DEPENDE"}) {
        q.setSql(QString::fromLatin1(sql));
        q.execSQL();
    }
    plat::BulkAppend hist(pasta, QStringLiteral("HISTFP"));
    for (int i = 101; i <= 123; ++i) {
        const int regra = 1 + i % 3;
        // HCODIGO, HNOME, HPRODESC (earning, deduction), HPARAMETRO, HPERC
        std::vector<QVariant> v(hist.fields().size());
        for (std::size_t c = 0; c < v.size(); ++c) {
            const QString n = hist.fields()[c].name;
            if (n == u"HCODIGO") v[c] = QString::number(i);
            else if (n == u"HNOME") v[c] = QStringLiteral("VARIAVEL %1").arg(i);
            else if (n == u"HPRODESC") v[c] = i % 4 == 0 ? 0 : 1;
            else if (n == u"HPARAMETRO") v[c] = regra;
            else if (n == u"HPERC") v[c] = regra == 3 ? 0.0 : 1.25;
            else if (n == u"HFLAGINPS" || n == u"HFLAGIRRF" || n == u"HFLAGFGTS") v[c] = 1;
            else if (n == u"HFLAGRE50") v[c] = i % 5 == 0 ? 1 : 0;
        }
        hist.append(v);
    }
    plat::BulkAppend linha(pasta, QStringLiteral("LINHA"));
    linha.append({QStringLiteral("001"), QStringLiteral("ONIBUS MUNICIPAL"), 5.20});

    plat::BulkAppend cad(pasta, QStringLiteral("CADFUN"));
    std::vector<QVariant> v(cad.fields().size());
    auto pos = [&](const char* n) {
        for (std::size_t i = 0; i < cad.fields().size(); ++i)
            if (cad.fields()[i].name == QLatin1String(n)) return i;
        throw std::logic_error(n);
    };
    for (int f = 1; f <= funcionarios; ++f) {
        std::fill(v.begin(), v.end(), QVariant());
        v[pos("CODFUN")] = codigo(f, 6);
        v[pos("NOME")] = QStringLiteral("FUNCIONARIO %1").arg(f);
        v[pos("VLR_SALAR")] = f % 10 == 0 ? 18.50 : 1600.0 + (f % 97) * 53.0;
        v[pos("TIPO_PAG")] = f % 10 == 0 ? 5 : 1;
        v[pos("HR_SEMAN")] = 44;
        v[pos("CONDICAO")] = 1;
        v[pos("CALCULO")] = 1;
        v[pos("CALC_FLAG")] = 0;
        v[pos("DEPENDEN")] = f % 3;
        v[pos("CENTCUSTO")] = f % 2 ? QStringLiteral("01") : QStringLiteral("02");
        v[pos("DT_ADMIS")] = QDate(2020, 2, 3);
        if (f % 3 == 0) {
            v[pos("COD_LINHA1")] = QStringLiteral("001");
            v[pos("QTD_LINHA1")] = 44;
        }
        cad.append(v);
    }
    plat::Table filial(pasta, QStringLiteral("FILIAL.db"));
    filial.open();
    const QDate mes = filial.fieldByName(QStringLiteral("DATA_FOLHA")).asDate();
    filial.close();
    const std::vector<QString> itens = itensDigitados();
    plat::BulkAppend oc(pasta, QStringLiteral("OCORRENC"));
    std::vector<QVariant> e(oc.fields().size());
    for (int f = 1; f <= funcionarios; ++f)
        for (int h = 0; h < kEventos; ++h) {
            std::fill(e.begin(), e.end(), QVariant());
            e[0] = codigo(mes.year(), 4);
            e[1] = codigo(mes.month(), 2);
            e[2] = QStringLiteral("F");
            e[3] = itens[std::size_t(h)];
            e[4] = codigo(f, 6);
            const bool horas = h < 5 || itens[std::size_t(h)].toInt() % 3 != 0;
            e[5] = horas ? double(1 + (f + h) % 12) : 0.0;                 // REFER
            e[6] = horas ? 0.0 : double(10 * (1 + (f * 7 + h) % 40));     // VALOR
            oc.append(e);
        }
    lote.commit();
}

// ---- The floor ----

std::string arquivo(const QString& pasta) { return (plat::hostPath(pasta) + QStringLiteral("/paymora.sqlite")).toStdString(); }

sqlite3* abre(const std::string& arquivo)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(arquivo.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    for (const char* p : {"PRAGMA journal_mode=WAL", "PRAGMA cache_size=-32768", "PRAGMA synchronous=NORMAL"})
        sqlite3_exec(db, p, nullptr, nullptr, nullptr);
    return db;
}

void executa(sqlite3* db, const char* sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string m = erro ? erro : "?";
        sqlite3_free(erro);
        throw std::runtime_error(m + ": " + sql);
    }
}

sqlite3_stmt* prepara(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

void passo(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// The folder's database as it is now, into a file of its own (through the WAL).
void copia(const std::string& de, const std::string& para)
{
    ::unlink(para.c_str());
    ::unlink((para + "-wal").c_str());
    sqlite3* a = abre(de);
    sqlite3* b = abre(para);
    sqlite3_backup* bk = sqlite3_backup_init(b, "main", a, "main");
    sqlite3_backup_step(bk, -1);
    sqlite3_backup_finish(bk);
    sqlite3_close(b);
    sqlite3_close(a);
}

struct Valor {
    int tipo = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string s;
    static Valor de(sqlite3_stmt* st, int c)
    {
        Valor v;
        v.tipo = sqlite3_column_type(st, c);
        if (v.tipo == SQLITE_INTEGER) v.i = sqlite3_column_int64(st, c);
        else if (v.tipo == SQLITE_FLOAT) v.d = sqlite3_column_double(st, c);
        else if (v.tipo == SQLITE_TEXT) v.s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return v;
    }
    void liga(sqlite3_stmt* st, int p) const
    {
        if (tipo == SQLITE_INTEGER) sqlite3_bind_int64(st, p, i);
        else if (tipo == SQLITE_FLOAT) sqlite3_bind_double(st, p, d);
        else if (tipo == SQLITE_TEXT) sqlite3_bind_text(st, p, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
        else sqlite3_bind_null(st, p);
    }
    bool operator==(const Valor& o) const { return tipo == o.tipo && i == o.i && d == o.d && s == o.s; }
};
using Linha = std::vector<Valor>;

// What the run wrote for one employee.
struct Escritas {
    std::vector<std::pair<sqlite3_int64, Linha>> eventos;   // rowid, VALOR and CENTCUSTO
    std::vector<Linha> gerados;                             // "OCORRENC.db" rows marked "*"
    std::vector<Linha> registros;                           // "CALCOCOR.db" rows
};
using EscritasPorFuncionario = std::map<std::string, Escritas>;

std::map<sqlite3_int64, Linha> eventosDe(sqlite3* db)
{
    std::map<sqlite3_int64, Linha> r;
    sqlite3_stmt* st = prepara(db, "SELECT rowid, CODFUN, VALOR, CENTCUSTO FROM OCORRENC WHERE FLAG IS NULL OR FLAG <> '*'");
    while (sqlite3_step(st) == SQLITE_ROW) r[sqlite3_column_int64(st, 0)] = {Valor::de(st, 1), Valor::de(st, 2), Valor::de(st, 3)};
    sqlite3_finalize(st);
    return r;
}

// The writes of the run between the two states of the folder.
EscritasPorFuncionario escritas(const std::map<sqlite3_int64, Linha>& antes, sqlite3* depois, int& colunasOc,
                                int& colunasReg)
{
    EscritasPorFuncionario r;
    for (const auto& [rowid, l] : eventosDe(depois)) {
        const auto it = antes.find(rowid);
        if (it != antes.end() && it->second == l) continue;
        r[l[0].s].eventos.push_back({rowid, {l[1], l[2]}});
    }
    auto linhas = [&](const char* sql, int colunaCodfun, std::vector<Linha> Escritas::*destino, int& colunas) {
        sqlite3_stmt* st = prepara(depois, sql);
        colunas = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Linha l;
            for (int c = 0; c < colunas; ++c) l.push_back(Valor::de(st, c));
            (r[l[std::size_t(colunaCodfun)].s].*destino).push_back(std::move(l));
        }
        sqlite3_finalize(st);
    };
    linhas("SELECT * FROM OCORRENC WHERE FLAG = '*'", 4, &Escritas::gerados, colunasOc);
    linhas("SELECT * FROM CALCOCOR", 3, &Escritas::registros, colunasReg);
    return r;
}

// The same writes by plain sqlite3 in transactions of `porLote` employees; `apaga` first
// deletes each employee's rows of the earlier run, as the re-run guard does. Wall-clock and
// processor seconds.
std::pair<double, double> piso(const std::string& arquivo, const EscritasPorFuncionario& e, int colunasOc, int colunasReg, int porLote,
            bool apaga)
{
    sqlite3* db = abre(arquivo);
    auto insercao = [&](const char* tabela, int n) {
        std::string sql = std::string("INSERT INTO ") + tabela + " VALUES (?";
        for (int i = 1; i < n; ++i) sql += ",?";
        return prepara(db, sql + ")");
    };
    sqlite3_stmt* evento = prepara(db, "UPDATE OCORRENC SET VALOR = ?, CENTCUSTO = ? WHERE rowid = ?");
    sqlite3_stmt* gerado = insercao("OCORRENC", colunasOc);
    sqlite3_stmt* registro = insercao("CALCOCOR", colunasReg);
    const char* chave = " WHERE OCORRANO = ? AND OCORRMES = ? AND TIPOFOLHA = ? AND CODFUN = ?";
    sqlite3_stmt* apagaOc = prepara(db, std::string("DELETE FROM OCORRENC") + chave + " AND FLAG = '*'");
    sqlite3_stmt* apagaReg = prepara(db, std::string("DELETE FROM CALCOCOR") + chave);
    const double inicio = agora(), inicioCpu = cpu();
    int noLote = 0;
    for (const auto& [codfun, w] : e) {
        if (noLote == 0) executa(db, "BEGIN IMMEDIATE");
        if (apaga && !w.registros.empty()) {
            for (sqlite3_stmt* st : {apagaOc, apagaReg}) {
                for (int c = 0; c < 4; ++c) w.registros.front()[std::size_t(c)].liga(st, c + 1);
                passo(db, st);
            }
        }
        for (const auto& [rowid, l] : w.eventos) {
            l[0].liga(evento, 1);
            l[1].liga(evento, 2);
            sqlite3_bind_int64(evento, 3, rowid);
            passo(db, evento);
        }
        for (const auto& [st, linhas] : {std::pair{gerado, &w.gerados}, std::pair{registro, &w.registros}})
            for (const Linha& l : *linhas) {
                for (std::size_t c = 0; c < l.size(); ++c) l[c].liga(st, int(c) + 1);
                passo(db, st);
            }
        if (++noLote == porLote) {
            executa(db, "COMMIT");
            noLote = 0;
        }
    }
    if (noLote) executa(db, "COMMIT");
    const int fd = ::open((arquivo + "-wal").c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    const std::pair<double, double> s{agora() - inicio, cpu() - inicioCpu};
    for (sqlite3_stmt* st : {evento, gerado, registro, apagaOc, apagaReg}) sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// ---- The floor on the server ----

// The server's twin of the floor: the run's writes by plain libpq, on a copy of the folder's
// two tables taken before the run (same columns, indexes, storage parameters and trigger),
// grouped as the server driver groups them: per employee one update of the events over
// arrays and one insert over arrays per table, the statements of a transaction in one
// pipeline.
namespace srv {

using Valor = std::optional<std::string>;   // a value's text, none for NULL
using Linha = std::vector<Valor>;

struct Resultado {
    PGresult* r;
    explicit Resultado(PGresult* r) : r(r) {}
    ~Resultado() { PQclear(r); }
    Resultado(Resultado&& o) noexcept : r(o.r) { o.r = nullptr; }
    Resultado& operator=(Resultado&&) = delete;
    Valor valor(int linha, int coluna) const
    {
        if (PQgetisnull(r, linha, coluna)) return std::nullopt;
        return std::string(PQgetvalue(r, linha, coluna), std::size_t(PQgetlength(r, linha, coluna)));
    }
};

void confere(PGconn* c, const Resultado& r, const std::string& sql)
{
    const ExecStatusType s = PQresultStatus(r.r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + PQerrorMessage(c));
}

Resultado exec(PGconn* c, const std::string& sql)
{
    Resultado r(PQexec(c, sql.c_str()));
    confere(c, r, sql);
    return r;
}

PGconn* conecta(const QByteArray& banco)
{
    PGconn* c = PQconnectdb(("dbname=" + banco).constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string m = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(m);
    }
    return c;
}

// The folder's schema, quoted: the only folder of the run's database.
std::string esquema(PGconn* c)
{
    const Resultado r = exec(c, "SELECT quote_ident(schema) FROM paymora.folders");
    if (PQntuples(r.r) != 1) throw std::runtime_error("one folder expected on the server");
    return PQgetvalue(r.r, 0, 0);
}

// Tables `de`.name as they are now into the fresh schema `para`.
void copia(PGconn* c, const std::string& de, const std::string& para)
{
    exec(c, "CREATE SCHEMA " + para);
    for (const char* t : {"ocorrenc", "calcocor"}) {
        const std::string origem = de + "." + t, destino = para + "." + t;
        const Resultado opcoes = exec(c, "SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = '" + origem + "'::regclass");
        const std::string com = PQgetvalue(opcoes.r, 0, 0);
        exec(c, "CREATE TABLE " + destino + " (LIKE " + origem + " INCLUDING ALL)" + (com.empty() ? "" : " WITH (" + com + ")") +
                    "; INSERT INTO " + destino + " OVERRIDING SYSTEM VALUE SELECT * FROM " + origem +
                    "; CREATE TRIGGER pm_notify AFTER INSERT OR UPDATE OR DELETE ON " + destino +
                    " FOR EACH STATEMENT EXECUTE FUNCTION paymora.pm_notify()" +
                    // The records start empty and never analyzed, as the run's own: once
                    // analyzed empty, the planner walks the whole table for each employee's.
                    (std::string(t) == "ocorrenc" ? "; ANALYZE " + destino : std::string()));
    }
}

// The events typed (not generated) by rowid: CODFUN, VALOR and CENTCUSTO.
std::map<long long, Linha> eventosDe(PGconn* c, const std::string& esquema)
{
    std::map<long long, Linha> r;
    const Resultado q = exec(c, "SELECT rowid, codfun, valor, centcusto FROM " + esquema + ".ocorrenc WHERE flag IS NULL OR flag <> '*'");
    for (int i = 0; i < PQntuples(q.r); ++i) r[std::stoll(PQgetvalue(q.r, i, 0))] = {q.valor(i, 1), q.valor(i, 2), q.valor(i, 3)};
    return r;
}

struct Escritas {
    std::vector<std::pair<long long, Linha>> eventos;   // rowid, VALOR and CENTCUSTO
    std::vector<Linha> gerados;                         // "OCORRENC.db" rows marked "*", rowid last
    std::vector<Linha> registros;                       // "CALCOCOR.db" rows, rowid last
};

std::map<std::string, Escritas> escritas(const std::map<long long, Linha>& antes, PGconn* c, const std::string& esquema)
{
    std::map<std::string, Escritas> r;
    for (const auto& [rowid, l] : eventosDe(c, esquema)) {
        const auto it = antes.find(rowid);
        if (it != antes.end() && it->second == l) continue;
        r[l[0].value_or("")].eventos.push_back({rowid, {l[1], l[2]}});
    }
    auto linhas = [&](const std::string& sql, std::vector<Linha> Escritas::*destino) {
        const Resultado q = exec(c, sql);
        const int codfun = PQfnumber(q.r, "codfun");
        for (int i = 0; i < PQntuples(q.r); ++i) {
            Linha l;
            for (int col = 0; col < PQnfields(q.r); ++col) l.push_back(q.valor(i, col));
            (r[l[std::size_t(codfun)].value_or("")].*destino).push_back(std::move(l));
        }
    };
    linhas("SELECT * FROM " + esquema + ".ocorrenc WHERE flag = '*'", &Escritas::gerados);
    linhas("SELECT * FROM " + esquema + ".calcocor", &Escritas::registros);
    return r;
}

// One array's text: every element quoted, so that any text stays itself.
class Arranjo {
public:
    void junta(const Valor& v)
    {
        t += t.empty() ? "{" : ",";
        if (!v) {
            t += "NULL";
            return;
        }
        t += '"';
        for (char ch : *v) {
            if (ch == '"' || ch == '\\') t += '\\';
            t += ch;
        }
        t += '"';
    }
    std::string texto() const { return t.empty() ? "{}" : t + "}"; }

private:
    std::string t;
};

// The columns' types of a table, in order.
std::vector<std::string> tipos(PGconn* c, const std::string& tabela)
{
    const Resultado q = exec(c, "SELECT format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid = '" + tabela +
                                    "'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum");
    std::vector<std::string> r;
    for (int i = 0; i < PQntuples(q.r); ++i) r.push_back(PQgetvalue(q.r, i, 0));
    return r;
}

void preparaComando(PGconn* c, const char* nome, const std::string& sql)
{
    const Resultado r(PQprepare(c, nome, sql.c_str(), 0, nullptr));
    confere(c, r, sql);
}

// The floor of the same shape as the engine's run: beside the writes, what the engine must send
// for each stretch of up to 50 employees of a group: their record and events keys in one
// statement, as locks that end with the transaction, and the reads of their records (of
// `cadastro`'s "CADFUN"), events and re-run records, one statement each over the stretch's
// codes, waited for when the stretch's first employee is reached.
struct Forma {
    std::string cadastro;             // the schema of the folder's other tables
    std::string ano, mes, tipo;       // the run's period and payroll type
};

// The run's period and type: those of the typed events.
Forma formaDe(PGconn* c, const std::string& cadastro)
{
    const Resultado q = exec(c, "SELECT ocorrano, ocorrmes, tipofolha FROM " + cadastro + ".ocorrenc WHERE flag IS NULL OR flag <> '*' LIMIT 1");
    if (PQntuples(q.r) != 1) throw std::runtime_error("no typed event");
    return {cadastro, PQgetvalue(q.r, 0, 0), PQgetvalue(q.r, 0, 1), PQgetvalue(q.r, 0, 2)};
}

// Wall-clock and processor seconds of the writes into `esquema`'s tables (with `forma`, also
// the reads and locks of the engine's shape).
std::pair<double, double> piso(PGconn* c, const std::string& esquema, const std::map<std::string, Escritas>& e, int porLote,
                               const Forma* forma = nullptr)
{
    const std::string oc = esquema + ".ocorrenc", reg = esquema + ".calcocor";
    exec(c, "DEALLOCATE ALL");   // an earlier floor's statements, of another schema
    std::vector<std::string> colOc = tipos(c, oc);
    auto tipoDe = [&](const char* coluna) {
        const Resultado q = exec(c, "SELECT format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid = '" + oc + "'::regclass AND attname = '" +
                                        coluna + "'");
        return std::string(PQgetvalue(q.r, 0, 0));
    };
    preparaComando(c, "evento", "UPDATE " + oc + " AS t SET valor = v.valor, centcusto = v.centcusto FROM unnest($1::bigint[], $2::" +
                                    tipoDe("valor") + "[], $3::" + tipoDe("centcusto") + "[]) AS v(r, valor, centcusto) WHERE t.rowid = v.r");
    auto insercao = [&](const char* nome, const std::string& tabela, const std::vector<std::string>& colunas) {
        std::string arranjos;
        for (std::size_t i = 0; i < colunas.size(); ++i)
            arranjos += (i ? ",$" : "$") + std::to_string(i + 1) + "::" + colunas[i] + "[]";
        preparaComando(c, nome, "INSERT INTO " + tabela + " SELECT * FROM unnest(" + arranjos + ") ON CONFLICT DO NOTHING");
        return colunas.size();
    };
    const std::size_t nOc = insercao("gerado", oc, colOc), nReg = insercao("registro", reg, tipos(c, reg));
    if (forma) {
        const std::string chave = " WHERE ocorrano = $1 AND ocorrmes = $2 AND tipofolha = $3 AND codfun BETWEEN $4 AND $5";
        preparaComando(c, "trava", "SELECT CASE WHEN pg_try_advisory_xact_lock(u.a) THEN pg_try_advisory_xact_lock(u.b) ELSE false END"
                                   " FROM unnest($1::bigint[], $2::bigint[]) WITH ORDINALITY AS u(a, b, n) ORDER BY u.n");
        preparaComando(c, "cadastro", "SELECT * FROM " + forma->cadastro + ".cadfun WHERE codfun BETWEEN $1 AND $2");
        preparaComando(c, "eventos", "SELECT * FROM " + oc + chave + " ORDER BY ocorrano, ocorrmes, tipofolha, codfun, hcodigo");
        preparaComando(c, "registros", "SELECT * FROM " + reg + chave + " ORDER BY ocorrano, ocorrmes, tipofolha, codfun, hcodigo");
    }

    auto envia = [&](const char* nome, const std::vector<std::string>& arranjos) {
        std::vector<const char*> v;
        for (const std::string& a : arranjos) v.push_back(a.c_str());
        if (!PQsendQueryPrepared(c, nome, int(v.size()), v.data(), nullptr, nullptr, 0)) throw std::runtime_error(PQerrorMessage(c));
    };
    auto enviaTexto = [&](const char* sql) {
        if (!PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0)) throw std::runtime_error(PQerrorMessage(c));
    };
    auto linhas = [&](const char* nome, const std::vector<Linha>& ls, std::size_t colunas) {
        if (ls.empty()) return;
        std::vector<Arranjo> a(colunas);
        for (const Linha& l : ls)
            for (std::size_t i = 0; i < colunas; ++i) a[i].junta(l[i]);
        std::vector<std::string> t;
        for (const Arranjo& x : a) t.push_back(x.texto());
        envia(nome, t);
    };
    // The transaction's outcome, read at its sync (its keys end with it).
    auto confirma = [&]() {
        enviaTexto("COMMIT");
        if (!PQpipelineSync(c)) throw std::runtime_error(PQerrorMessage(c));
        for (;;) {
            PGresult* r = PQgetResult(c);
            if (!r) {   // the end of one statement's results, unless the connection broke
                if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
                continue;
            }
            const ExecStatusType s = PQresultStatus(r);
            PQclear(r);
            if (s == PGRES_PIPELINE_SYNC) return;
            if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(c));
        }
    };

    // The results of the statements sent so far, up to the `ate`th, read (each ends with a null).
    long long enviados = 0, lidos = 0;
    auto le = [&](long long ate) {
        while (lidos < ate) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
                ++lidos;
                continue;
            }
            const ExecStatusType st = PQresultStatus(r);
            PQclear(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_SYNC) throw std::runtime_error(PQerrorMessage(c));
        }
    };
    std::vector<std::string> codigos;
    for (const auto& [codfun, w] : e) codigos.push_back(codfun);
    // The stretch of employees from the i-th to the (fim - 1)-th: sent, then waited for.
    auto leTrecho = [&](std::size_t i, std::size_t fim) {
        Arranjo registros, eventos;
        for (std::size_t j = i; j < fim; ++j) {
            registros.junta(std::to_string(1000000000000LL + (long long)j));
            eventos.junta(std::to_string(2000000000000LL + (long long)j));
        }
        envia("trava", {eventos.texto(), registros.texto()});
        envia("cadastro", {codigos[i], codigos[fim - 1]});
        envia("eventos", {forma->ano, forma->mes, forma->tipo, codigos[i], codigos[fim - 1]});
        envia("registros", {forma->ano, forma->mes, forma->tipo, codigos[i], codigos[fim - 1]});
        enviados += 4;
        if (!PQsendFlushRequest(c) || PQflush(c) < 0) throw std::runtime_error(PQerrorMessage(c));
        le(enviados);
    };

    const double inicio = agora(), inicioCpu = cpu();
    if (!PQenterPipelineMode(c)) throw std::runtime_error(PQerrorMessage(c));
    int noLote = 0;
    std::size_t indice = 0;
    for (const auto& [codfun, w] : e) {
        const std::size_t i = indice++;
        if (noLote == 0) {
            enviaTexto("BEGIN");
            ++enviados;
        }
        if (forma && noLote % 50 == 0)
            leTrecho(i, std::min({i + 50, i + std::size_t(porLote - noLote), codigos.size()}));
        if (!w.eventos.empty()) {
            Arranjo rowids, valores, custos;
            for (const auto& [rowid, l] : w.eventos) {
                rowids.junta(std::to_string(rowid));
                valores.junta(l[0]);
                custos.junta(l[1]);
            }
            envia("evento", {rowids.texto(), valores.texto(), custos.texto()});
        }
        if (!w.eventos.empty()) ++enviados;
        enviados += !w.gerados.empty() + !w.registros.empty();
        linhas("gerado", w.gerados, nOc);
        linhas("registro", w.registros, nReg);
        if (++noLote == porLote) {
            confirma();
            enviados = lidos = 0;
            noLote = 0;
        }
    }
    if (noLote) confirma();
    PQexitPipelineMode(c);
    return {agora() - inicio, cpu() - inicioCpu};
}

} // namespace srv

// ---- The benchmark ----

// Wall-clock and processor seconds of one run.
std::pair<double, double> calcula(const QString& pasta, Silenciosa& s)
{
    const double inicio = agora(), inicioCpu = cpu();
    MotorCalculo m(&s, pasta);
    m.abre();
    m.estado.ChamadaExterna = true;
    m.executa();
    m.fecha();
    return {agora() - inicio, cpu() - inicioCpu};
}

void BM_FolhaMensal(benchmark::State& state)
{
    const int funcionarios = int(state.range(0));
    const bool servidor = state.range(1) != 0;
    int argc = 1;
    char nome[] = "bench_calculo";
    char* argv[] = {nome};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        qputenv("PAYMORA_PREFIX", dir.path().toLocal8Bit());
        const QString pasta = demo::pastaEmpresa(1);
        // The server run: the company folder's tables on the server, in a database of its own.
        std::optional<bench::ServerDatabase> base;
        if (servidor) {
            base.emplace();
            bench::writeServerSettings(dir.path(), pasta, base->name);
        }
        criaEmpresa(pasta, funcionarios);
        calculadas::GaranteTabela(pasta);
        if (servidor) {
            PGconn* c = srv::conecta(base->name);
            const std::string origem = srv::esquema(c), esquemaPiso = "pm_piso", esquemaForma = "pm_piso_forma";
            srv::copia(c, origem, esquemaPiso);
            srv::copia(c, origem, esquemaForma);
            const std::map<long long, srv::Linha> antes = srv::eventosDe(c, origem);
            plat::ServerTraffic& trafego = plat::serverTraffic();
            const auto marca = [&] { return std::pair{trafego.roundTrips.load(), trafego.statements.load()}; };
            const auto antesPrimeira = marca();
            const double servidorAntes = bench::serverProcessorSeconds(c);
            state.ResumeTiming();
            Silenciosa s;
            const auto [primeira, primeiraCpu] = calcula(pasta, s);
            state.PauseTiming();
            const auto aposPrimeira = marca();
            const double servidorPrimeira = bench::serverProcessorSeconds(c) - servidorAntes;
            const std::map<std::string, srv::Escritas> e = srv::escritas(antes, c, origem);
            const auto antesSegunda = marca();
            const double servidorEntre = bench::serverProcessorSeconds(c);
            state.ResumeTiming();
            const auto [segunda, segundaCpu] = calcula(pasta, s);
            state.PauseTiming();
            const auto aposSegunda = marca();
            const double servidorSegunda = bench::serverProcessorSeconds(c) - servidorEntre;
            // Round trips and statements of the engine's connection per employee, each run.
            state.counters["rt1_func"] = double(aposPrimeira.first - antesPrimeira.first) / funcionarios;
            state.counters["st1_func"] = double(aposPrimeira.second - antesPrimeira.second) / funcionarios;
            state.counters["rt2_func"] = double(aposSegunda.first - antesSegunda.first) / funcionarios;
            state.counters["st2_func"] = double(aposSegunda.second - antesSegunda.second) / funcionarios;
            const double servidorAntesPiso = bench::serverProcessorSeconds(c);
            const double pisoPrimeira = srv::piso(c, esquemaPiso, e, MotorCalculo().funcionariosPorLote).first;
            const double servidorPiso = bench::serverProcessorSeconds(c) - servidorAntesPiso;
            const srv::Forma forma = srv::formaDe(c, origem);
            const double pisoForma = srv::piso(c, esquemaForma, e, MotorCalculo().funcionariosPorLote, &forma).first;
            PQfinish(c);
            // The server's own processor time in each run (absent when it is not on this machine).
            if (!std::isnan(servidorPrimeira)) {
                state.counters["srv1_s"] = servidorPrimeira;
                state.counters["srv2_s"] = servidorSegunda;
                state.counters["srv_piso1_s"] = servidorPiso;
                bench::ratioToSqlite(state, "srv2", funcionarios, true, servidorSegunda);
            }
            state.counters["piso1_s"] = pisoPrimeira;
            state.counters["x_piso1"] = primeira / pisoPrimeira;
            // Against the floor of the same shape: the engine's own overhead apart from its protocol's.
            state.counters["piso_forma1_s"] = pisoForma;
            state.counters["x_piso_forma1"] = primeira / pisoForma;
            bench::ratioToSqlite(state, "piso1", funcionarios, true, pisoPrimeira);
            state.counters["primeira_s"] = primeira;
            state.counters["segunda_s"] = segunda;
            state.counters["cpu1_s"] = primeiraCpu;   // this process's share; the rest is the server and the round trips
            state.counters["cpu2_s"] = segundaCpu;
            bench::ratioToSqlite(state, "primeira", funcionarios, true, primeira);
            bench::ratioToSqlite(state, "segunda", funcionarios, true, segunda);
            state.counters["us_func"] = 1e6 * primeira / funcionarios;
            state.counters["caixas"] = s.caixas;
            state.counters["log"] = s.linhas;
            state.ResumeTiming();
            continue;
        }
        const std::string banco = arquivo(pasta);
        const std::string copiaPiso = (dir.path() + QStringLiteral("/piso.sqlite")).toStdString();
        copia(banco, copiaPiso);
        sqlite3* leitura = abre(banco);
        const std::map<sqlite3_int64, Linha> antes = eventosDe(leitura);
        state.ResumeTiming();

        Silenciosa s;
        const auto [primeira, primeiraCpu] = calcula(pasta, s);
        state.PauseTiming();
        int colunasOc = 0, colunasReg = 0;
        const EscritasPorFuncionario e = escritas(antes, leitura, colunasOc, colunasReg);
        state.ResumeTiming();
        const auto [segunda, segundaCpu] = calcula(pasta, s);
        state.PauseTiming();
        sqlite3_close(leitura);

        const int porLote = MotorCalculo().funcionariosPorLote;   // the engine's group of employees
        const auto [pisoPrimeira, pisoPrimeiraCpu] = piso(copiaPiso, e, colunasOc, colunasReg, porLote, false);
        EscritasPorFuncionario semEventos = e;   // the re-run finds the events priced already
        for (auto& [c, w] : semEventos) w.eventos.clear();
        const auto [pisoSegunda, pisoSegundaCpu] = piso(copiaPiso, semEventos, colunasOc, colunasReg, porLote, true);
        state.ResumeTiming();

        // The first run's row writes: typed events re-priced (VALOR and CENTCUSTO) or given the
        // employee's cost centre alone (VALOR as typed), and generated rows.
        std::size_t gerados = 0, eventos = 0, soCusto = 0;
        for (const auto& [c, w] : e) {
            gerados += w.gerados.size();
            eventos += w.eventos.size();
            for (const auto& [rowid, l] : w.eventos)
                if (const auto a = antes.find(rowid); a != antes.end() && a->second[1] == l[0]) ++soCusto;
        }
        bench::ratioToSqlite(state, "primeira", funcionarios, false, primeira);
        bench::ratioToSqlite(state, "segunda", funcionarios, false, segunda);
        bench::ratioToSqlite(state, "srv2", funcionarios, false, segunda);   // the server's share of a re-run against SQLite's whole one
        bench::ratioToSqlite(state, "piso1", funcionarios, false, primeira);   // the server's floor against SQLite's first run
        state.counters["primeira_s"] = primeira;
        state.counters["piso1_s"] = pisoPrimeira;
        state.counters["x_piso1"] = primeira / pisoPrimeira;
        state.counters["segunda_s"] = segunda;
        state.counters["piso2_s"] = pisoSegunda;
        state.counters["x_piso2"] = segunda / pisoSegunda;
        state.counters["cpu1_s"] = primeiraCpu;
        state.counters["cpu_x_piso1"] = primeiraCpu / pisoPrimeiraCpu;
        state.counters["cpu2_s"] = segundaCpu;
        state.counters["cpu_x_piso2"] = segundaCpu / pisoSegundaCpu;
        state.counters["us_func"] = 1e6 * primeira / funcionarios;
        state.counters["cpu_us_func"] = 1e6 * primeiraCpu / funcionarios;
        state.counters["gerados_func"] = double(gerados) / funcionarios;
        state.counters["eventos_func"] = double(eventos) / funcionarios;
        state.counters["so_custo_func"] = double(soCusto) / funcionarios;
        state.counters["caixas"] = s.caixas;
        state.counters["log"] = s.linhas;
    }
}

} // namespace

// Second argument: 0 = SQLite, 1 = the company folder on the server that the PG* variables
// name (skipped when none is named), with the first run's floor on the server alone; its
// counters "primeira_x_sqlite", "segunda_x_sqlite" and "piso1_x_sqlite" are its times as
// multiples of the SQLite run of the same size (the floor's of SQLite's first run).
BENCHMARK(BM_FolhaMensal)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::sqliteAndServer(b, {1000, 10000, 20000}); })
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
