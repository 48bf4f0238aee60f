// Six offices calculating their own companies at once on one server. The server's lock table
// is shared by every session: with its default settings (max_locks_per_transaction 64,
// max_connections 100) it holds about 64 x 100 = 6,400 locks in all, so that six runs at
// once have about 1,000 each. Each run's peak of advisory locks is read from pg_locks while
// they go; each company comes out as a company calculated alone does.
#include "estacoesfixture.h"

#include "data/db.h"
#include "schema/tabelas.h"

#include <QThread>
#include <atomic>
#include <thread>

namespace {

constexpr int kEmpresas = 6;
constexpr int kFuncionarios = 120;
constexpr int kItens = 30;              // events an employee: 601 and 701...729 (701-705 the fixture's)
// A sixth of the shared lock table of a server with default settings.
constexpr int kTetoPorSessao = 64 * 100 / kEmpresas;

QString pastaDa(int empresa) { return QStringLiteral("E:\\FOLHA\\EMP%1\\").arg(empresa); }

// Every row of the table, copied from one folder into another's empty table.
void copia(const QString& de, const QString& para, const QString& tabela)
{
    plat::Table o(de, tabela + QStringLiteral(".db"));
    o.open();
    plat::BulkAppend in(para, tabela);
    std::vector<QVariant> v;
    for (o.first(); !o.eof(); o.next()) {
        v.clear();
        for (int i = 0; i < o.fieldCount(); ++i) v.push_back(o.field(i).value());
        in.append(v);
    }
    in.flush();
}

// A table's rows as text, in key order, to compare two companies.
QStringList conteudo(const QString& pasta, const QString& sql)
{
    plat::Query q(pasta);
    q.setSql(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList campos;
        for (int i = 0; i < q.fieldCount(); ++i) campos << q.field(i).asString();
        r << campos.join(u'|');
    }
    return r;
}

const QString kEventos = QStringLiteral("SELECT OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, CODFUN, REFER, VALOR, CENTCUSTO, FLAG"
                                        " FROM OCORRENC ORDER BY OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO");
const QString kRegistros = QStringLiteral("SELECT OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO FROM CALCOCOR"
                                          " ORDER BY OCORRANO, OCORRMES, TIPOFOLHA, CODFUN, HCODIGO");

} // namespace

class SeisEmpresasTest : public EstacoesTest {};

TEST_F(SeisEmpresasTest, ServerOnly_SixCompaniesCalculatedAtOnceOnOneServerEachAsAlone)
{
    if (!testserver::wanted()) GTEST_SKIP() << "one server's lock table, shared by its sessions";
    for (int i = 706; i < 700 + kItens; ++i) item(QByteArray::number(i).constData());
    {
        plat::WriteBatch lote(pasta);
        for (int f = 1; f <= kFuncionarios; ++f) funcionario(codigo(f).toLatin1().constData());
        plat::BulkAppend ev(pasta, QStringLiteral("OCORRENC"));
        for (int f = 1; f <= kFuncionarios; ++f)
            for (int i = 0; i < kItens; ++i)
                ev.append({QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("F"), QString::number(i == 0 ? 601 : 700 + i),
                           codigo(f), 10.0, 0.0, QVariant(), QVariant()});
        ev.flush();
        lote.commit();
    }
    // The companies: copies of this one; the last is calculated alone, first.
    for (int e = 0; e <= kEmpresas; ++e) {
        plat::forceDirectories(pastaDa(e));
        schema::criaTabelas(pastaDa(e), schema::tabelasEmpresa());
        for (const char* t : {"FILIAL", "TABELAS", "HISTFP", "FIXAOCOR", "CADFUN", "OCORRENC"})
            copia(pasta, pastaDa(e), QString::fromLatin1(t));
    }
    const auto roda = [](Estacao& est) {
        QStringList disse;
        for (QString l = est.linha(120000); !l.isNull(); l = est.linha(120000)) {
            disse << l;
            if (l == u"PERGUNTA") est.diz("nao");
            if (l.startsWith(QLatin1String("FIM"))) break;
        }
        return disse;
    };
    {
        Estacao so({QStringLiteral("calcula"), pastaDa(0), QString(), QString()});
        const QStringList disse = roda(so);
        ASSERT_FALSE(disse.isEmpty());
        ASSERT_TRUE(disse.last().startsWith(QLatin1String("FIM"))) << disse.join(u'|').toStdString();
    }
    const QStringList eventosSo = conteudo(pastaDa(0), kEventos), registrosSo = conteudo(pastaDa(0), kRegistros);
    // 30 events and the two generated rows of each employee, priced (10 h of 2200 / 220 = 100).
    ASSERT_EQ(eventosSo.size(), kFuncionarios * (kItens + 2));
    {
        plat::Query q(pastaDa(0));
        q.setSql(QStringLiteral("SELECT VALOR FROM OCORRENC WHERE CODFUN = '000001' AND HCODIGO = '601'"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(MoedaCampo(q.field(0)).texto(2), QStringLiteral("100.00"));
    }

    // The most advisory locks one session of the test database holds, read while the runs go.
    std::atomic<bool> fim{false};
    std::atomic<int> pico{0};
    testserver::Database* servidor = testserver::Database::current();
    ASSERT_NE(servidor, nullptr);
    std::thread olheiro([&] {
        while (!fim) {
            try {
                const int n = servidor->exec(QStringLiteral(
                    "SELECT coalesce(max(c), 0) FROM (SELECT count(*) AS c FROM pg_locks WHERE locktype = 'advisory'"
                    " AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) GROUP BY pid) s")).toInt();
                pico = std::max(pico.load(), n);
            } catch (const std::exception&) {
            }
            QThread::msleep(5);
        }
    });
    std::vector<std::unique_ptr<Estacao>> estacoes;
    for (int e = 1; e <= kEmpresas; ++e) estacoes.push_back(std::make_unique<Estacao>(QStringList{QStringLiteral("calcula"), pastaDa(e), QString(), QString()}));
    for (auto& est : estacoes) EXPECT_EQ(est->linha(), QStringLiteral("INICIO"));
    std::vector<QStringList> disseram;
    for (auto& est : estacoes) disseram.push_back(roda(*est));
    fim = true;
    olheiro.join();
    Figura("most advisory locks of one session, six runs at once", pico, "");
    EXPECT_GT(pico, 0);
    EXPECT_LT(pico, kTetoPorSessao);
    for (int e = 1; e <= kEmpresas; ++e) {
        const QStringList& disse = disseram[size_t(e - 1)];
        ASSERT_FALSE(disse.isEmpty()) << e;
        EXPECT_TRUE(disse.last().startsWith(QLatin1String("FIM"))) << e << ": " << disse.join(u'|').toStdString();
        EXPECT_EQ(disse.size(), 1) << e << ": " << disse.join(u'|').toStdString();
        EXPECT_EQ(conteudo(pastaDa(e), kEventos), eventosSo) << e;
        EXPECT_EQ(conteudo(pastaDa(e), kRegistros), registrosSo) << e;
    }
}
