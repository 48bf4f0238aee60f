// The demo month from end to end: the SUP user logs in on company 1, the monthly payroll is
// calculated for everyone, then the payroll sheet, the payslips, the SEFIP and the GRRF are
// made from the same rows. Each output must tell the same amounts as the rows the engine wrote,
// and every output is pinned by golden bytes: the same files hold on the server backend.
#include "login/loginfixture.h"
#include "relatoriofixture.h"

#include "calculation/adiantamento.h"
#include "calculation/motorcalculo.h"
#include "copiapasta/copiapasta.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/winpath.h"
#include "reports/envelope.h"
#include "reports/folhapagamento.h"
#include "schema/papeis.h"
#include "shell/impressao.h"
#include "shell/inicializacao.h"
#include "shell/logincontrole.h"
#include "shell/moeda.h"
#include "statutory/geragrrf.h"
#include "statutory/gerasefip.h"
#include "support/golden.h"
#include "support/testserver.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

namespace papel = schema::papel;

namespace {

// Employee -> item code -> "VALOR/REFER/FLAG" of the row.
using Linhas = std::map<QString, std::map<QString, QString>>;

QString textoDaFolha(QString t)
{
    // "2.670,45" as the sheet prints it, "2670.45" as Moeda::texto(2) gives it.
    return t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
}

bool pisValido(const QByteArray& pis)
{
    static const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (pis.size() != 11) return false;
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += (pis[i] - '0') * pesos[i];
    const int dv = 11 - soma % 11;
    return pis[10] - '0' == (dv >= 10 ? 0 : dv);
}

// The schemas the server holds, one per server folder.
QStringList esquemasNoServidor()
{
    return QString::fromUtf8(testserver::Database::current()->exec(QStringLiteral(
                                 "SELECT string_agg(nspname, ' ' ORDER BY nspname) FROM pg_namespace "
                                 "WHERE nspname !~ '^pg_' AND nspname NOT IN ('information_schema', 'public')")))
        .split(QLatin1Char(' '));
}

bool arquivoLocal(const QString& pasta) { return QFileInfo::exists(plat::hostPath(pasta + QStringLiteral("paymora.sqlite"))); }

QList<QByteArray> registros(const QByteArray& arquivo)
{
    QList<QByteArray> r;
    for (qsizetype i = 0; i + 362 <= arquivo.size(); i += 362) r << arquivo.mid(i, 362);
    return r;
}

// One line a row, every field: NULL empty, numbers as the double they hold, dates ISO.
QByteArray linhasDe(plat::DataSet& d)
{
    QStringList nomes;
    for (const plat::FieldDef& f : d.fieldDefs()) nomes << f.name;
    QByteArray r = nomes.join(QLatin1Char('|')).toUtf8() + '\n';
    for (d.first(); !d.eof(); d.next()) {
        QStringList v;
        for (int i = 0; i < d.fieldCount(); ++i) {
            const plat::Field f = d.field(i);
            if (f.isNull()) v << QString();
            else if (f.type() == plat::FieldType::Number) v << QString::number(f.asFloat(), 'g', 15);
            else if (f.type() == plat::FieldType::Date) v << f.asDate().toString(Qt::ISODate);
            else v << f.asString();
        }
        r += v.join(QLatin1Char('|')).toUtf8() + '\n';
    }
    return r;
}

class FolhaDemoTest : public LoginTest {
protected:
    // The demo month and every date the outputs print: the demo is made under it.
    plat::FixedClock relogio{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    // The branch the user logs in on.
    QString filial = QStringLiteral("001");

    void SetUp() override
    {
        LoginTest::SetUp();
        InicializaSistema({QStringLiteral("PDF")});
        // The SUP user on company 1 and the branch, as the login form leaves the session.
        LoginControle l;
        l.FormCreate();
        l.FormShow();
        l.UsuarioEscolhido(QStringLiteral("000001"));
        l.EnterSenha(kSenhaSup);
        l.EmpresaEscolhida(1);
        l.FilialEscolhida(filial);
        ASSERT_TRUE(l.Confirma(kSenhaSup)) << msgs.texts().join('\n').toStdString();
        ASSERT_EQ(G().DiretorioEmpresaAtual + QLatin1Char('\\'), demo::pastaEmpresa(1));
        // On the server backend the company's tables are there, not in a file of this machine.
        if (testserver::wanted()) {
            ASSERT_FALSE(arquivoLocal(demo::pastaEmpresa(1)));
            ASSERT_TRUE(esquemasNoServidor().contains(QStringLiteral("e__folha_empresa1_")));
        } else {
            ASSERT_TRUE(arquivoLocal(demo::pastaEmpresa(1)));
        }
        const QDate hoje = plat::today();
        ano = QString::number(hoje.year());
        mes = QStringLiteral("%1").arg(hoje.month(), 2, 10, QLatin1Char('0'));
    }
    void TearDown() override
    {
        setMotorImpressao(nullptr);
        ::DescartaImpressao();
        plat::DataSet::closeAll(QStringLiteral("fim do teste"));
        LoginTest::TearDown();
    }

    // The company folder the checks read (a copy of company 1's, in the copy test).
    QString pastaLida;
    QString pasta() const { return pastaLida.isEmpty() ? demo::pastaEmpresa(1) : pastaLida; }

    QString item(const QString& p) const
    {
        plat::Table t(pasta(), QStringLiteral("FIXAOCOR.db"));
        t.open();
        return t.findKey({{QStringLiteral("FCODIGO"), p}}) ? t.fieldByName(QStringLiteral("FHISTORICO")).asString() : QString();
    }

    void calcula()
    {
        InteracaoCalculo interacao;
        MotorCalculo m(&interacao);
        m.abre();
        m.estado.ChamadaExterna = true;
        m.executa();
        m.fecha();
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
    }

    // Every row of the month, every field, in key order.
    QByteArray linhasDoMes() const
    {
        const plat::TableDef def = plat::Database(pasta()).tableDef(QStringLiteral("OCORRENC"));
        QStringList campos;
        for (const plat::FieldDef& f : def.fields) campos << f.name;
        plat::Query q(pasta());
        q.setSql(QStringLiteral("SELECT %1 FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m ORDER BY %2")
                     .arg(campos.join(QStringLiteral(", ")), def.primaryKey.join(QStringLiteral(", "))));
        q.setParam(QStringLiteral("a"), ano);
        q.setParam(QStringLiteral("m"), mes);
        q.open();
        return linhasDe(q);
    }
    // Compares with tests/golden/e2e/<nome>.txt, the same whichever branch is logged in.
    static void golden(const char* nome, const QByteArray& feito)
    {
        ComparaGolden(QStringLiteral("e2e/%1.txt").arg(QLatin1String(nome)), feito);
    }
    // Compares with tests/golden/e2e/<nome>_<branch><extensao>: the output names the branch.
    void goldenDaFilial(const char* nome, const QByteArray& feito, const char* extensao = ".txt") const
    {
        ComparaGolden(QStringLiteral("e2e/%1_%2%3").arg(QLatin1String(nome), filial, QLatin1String(extensao)), feito);
    }

    // The rows of the month and type, with their flag.
    Linhas linhas(const QString& tipo = QStringLiteral("F")) const
    {
        plat::Query q(pasta());
        q.setSql(QStringLiteral("SELECT CODFUN, HCODIGO, VALOR, REFER, FLAG FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m "
                                "AND TIPOFOLHA = :t ORDER BY CODFUN, HCODIGO"));
        q.setParam(QStringLiteral("a"), ano);
        q.setParam(QStringLiteral("m"), mes);
        q.setParam(QStringLiteral("t"), tipo);
        q.open();
        Linhas r;
        for (; !q.eof(); q.next())
            r[q.field(0).asString()][q.field(1).asString()] =
                MoedaCampo(q.field(2)).texto(2) + QLatin1Char('/') + MoedaCampo(q.field(3)).texto(2) + QLatin1Char('/') +
                q.field(4).asString();
        return r;
    }
    // One row's VALOR, "0.00" without a row.
    static QString valor(const Linhas& l, const QString& codfun, const QString& hcodigo)
    {
        const auto f = l.find(codfun);
        if (f == l.end()) return QStringLiteral("0.00");
        const auto i = f->second.find(hcodigo);
        return i == f->second.end() ? QStringLiteral("0.00") : i->second.section(QLatin1Char('/'), 0, 0);
    }

    const QStringList ativos = {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003"),
                                QStringLiteral("000004"), QStringLiteral("000005")};
    QString ano, mes;
    plat::RecordingLauncher visualizador;
};

// On either branch of company 1: the reports and files read the branch logged in.
class FolhaDemoFilialTest : public FolhaDemoTest, public ::testing::WithParamInterface<const char*> {
protected:
    FolhaDemoFilialTest() { filial = QString::fromLatin1(GetParam()); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Filiais, FolhaDemoFilialTest, ::testing::Values("001", "002"));

TEST_P(FolhaDemoFilialTest, SheetPayslipsSefipAndGrrfTellTheAmountsTheCalculationWrote)
{
    calcula();
    golden("ocorrenc", linhasDoMes());
    const Linhas l = linhas();
    const QString iProv = item(papel::TotalProventos), iDesc = item(papel::TotalDescontos), iLiq = item(papel::Liquido);
    const QString iBaseFgts = item(papel::BaseFgts);
    Moeda somaLiquidos;
    for (const QString& c : ativos) {
        ASSERT_TRUE(l.count(c)) << c.toStdString();
        const Moeda liq = Moeda::deTexto(valor(l, c, iLiq));
        EXPECT_GT(liq, Moeda()) << c.toStdString();
        EXPECT_EQ((Moeda::deTexto(valor(l, c, iProv)) - Moeda::deTexto(valor(l, c, iDesc))).texto(2), liq.texto(2))
            << c.toStdString();
        EXPECT_NE(valor(l, c, iBaseFgts), QStringLiteral("0.00")) << c.toStdString();
        somaLiquidos += liq;
    }
    EXPECT_GT(somaLiquidos, Moeda(10000));
    // The weekly-rest reflexes are paid: 10 overtime hours at 50% give 1.3636 rest hours,
    // r2(1.5 x 1.3636) = 2.05 and r2(2500.00 / 220 x 2.05) = 23.30; the night hours too.
    EXPECT_EQ(valor(l, QStringLiteral("000001"), item(papel::DsrExtra70e50)), QStringLiteral("23.30"));
    EXPECT_EQ(valor(l, QStringLiteral("000004"), item(papel::DsrAdicional)), QStringLiteral("3.80"));
    // The employee dismissed in the month is not calculated.
    EXPECT_EQ(valor(l, QStringLiteral("000006"), iLiq), QStringLiteral("0.00"));

    // Calculating again gives the same rows.
    calcula();
    EXPECT_EQ(linhas(), l);

    // The payroll sheet printed to a file: each employee's three totals.
    {
        DestinoRoteirizado destino;
        setMotorImpressao(&destino);
        OpcoesFolha o;
        const FaixaOrdem f = FaixaDaOrdem(0);
        o.inicio = f.inicio;
        o.fim = f.fim;
        o.vinculos = {"0", "0", "0", "0", "0"};
        ASSERT_TRUE(EmissaoFolha().Imprime(o)) << msgs.texts().join('\n').toStdString();
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Confirma Emissao")});
        msgs.shown.clear();
        const QByteArray folha = readHostFile(plat::hostPath(G().DispositivoImpressao));
        goldenDaFilial("folha", folha);
        const QString saida = QString::fromLatin1(folha);
        static const QRegularExpression funcionario(QStringLiteral("^(\\d{6}) "), QRegularExpression::MultilineOption);
        static const QRegularExpression totais(
            QStringLiteral("Total de Proventos\\.+ +([-\\d.,]+) +Total de Descontos\\.+ +([-\\d.,]+) +Total Liquido\\.+ +([-\\d.,]+)"));
        std::map<QString, QStringList> naFolha;
        QString atual;
        for (const QString& linha : saida.split(QLatin1Char('\n'))) {
            if (const auto m = funcionario.match(linha); m.hasMatch()) atual = m.captured(1);
            if (const auto m = totais.match(linha); m.hasMatch() && !atual.isEmpty())
                naFolha[atual] = {textoDaFolha(m.captured(1)), textoDaFolha(m.captured(2)), textoDaFolha(m.captured(3))};
        }
        for (const QString& c : ativos)
            EXPECT_EQ(naFolha[c], QStringList({valor(l, c, iProv), valor(l, c, iDesc), valor(l, c, iLiq)})) << c.toStdString();
    }

    // The payslips: boxes equal to the totals rows, lines adding up to them.
    {
        GeradorEnvelope g;
        g.gera({});
        golden("tmp0001", linhasDe(g.tbTmp0001));
        golden("tmp0002", linhasDe(g.tbTmp0002));
        // The work tables stay in this workstation's own file, whatever backend the company has.
        EXPECT_EQ(g.tbTmp0001.databaseName(), G().DirTmpDb);
        EXPECT_TRUE(arquivoLocal(G().DirTmpDb)) << G().DirTmpDb.toStdString();
        if (testserver::wanted()) {
            for (const QString& e : esquemasNoServidor()) EXPECT_FALSE(e.contains(QLatin1String("tmpdb"))) << e.toStdString();
        }
        const std::vector<CopiaEnvelope> copias = g.copias();
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
        std::map<QString, int> vistas;
        for (const CopiaEnvelope& e : copias) {
            const std::string c = e.funcCod.toStdString();
            ++vistas[e.funcCod];
            EXPECT_EQ(e.totalVencimentos.texto(2), valor(l, e.funcCod, iProv)) << c;
            EXPECT_EQ(e.totalDescontos.texto(2), valor(l, e.funcCod, iDesc)) << c;
            EXPECT_EQ(e.liquido.texto(2), valor(l, e.funcCod, iLiq)) << c;
            EXPECT_EQ(e.fgts.texto(2), valor(l, e.funcCod, item(papel::Fgts))) << c;
            Moeda venc, desc;
            for (const LinhaEnvelope& x : e.linhas) {
                if (x.vencimentos) venc += *x.vencimentos;
                if (x.descontos) desc += *x.descontos;
            }
            EXPECT_EQ(venc, e.totalVencimentos) << c;
            EXPECT_EQ(desc, e.totalDescontos) << c;
        }
        for (const QString& c : ativos) EXPECT_EQ(vistas[c], 2) << c.toStdString();
    }

    // The SEFIP: each worker's remuneration is the month's FGTS base.
    {
        sefip::FormularioSefip f;
        f.evCod_Recol = QStringLiteral("115");
        f.evModalidade = QString();
        f.evInd_FGTS = QStringLiteral("1");
        f.evInd_INSS = QStringLiteral("1");
        f.evCod_Res = QStringLiteral("1");
        f.evDtaPagFGTS = plat::today().addMonths(1).toString(QStringLiteral("07/MM/yyyy"));
        f.empresas = GradeEmpresasUsuario();
        ASSERT_FALSE(f.empresas.empty());
        sefip::GeradorSefip gerador([](const EmpresaGrade&) {
            sefip::RespostaValores r;
            r.textos.ewTipo = QStringLiteral("P");
            r.confirmou = true;
            return r;
        });
        ASSERT_TRUE(gerador.Gera(f)) << msgs.texts().join('\n').toStdString();
        // Only the question about the employee dismissed in the month, then the success.
        EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("O funcionário 000006-LUCAS MARTINS ROCHA\rRecolheu FGTS?"),
                                             QStringLiteral("Arquivo gerado com sucesso!")}));
        msgs.shown.clear();
        const QByteArray arquivo = readHostFile(plat::hostPath(sefip::ArquivoSefip()));
        goldenDaFilial("SEFIP", arquivo, ".TXT");
        std::map<QString, QString> remuneracao;
        for (const QByteArray& r : registros(arquivo)) {
            if (!r.startsWith("30")) continue;
            const QString codfun = QString::fromLatin1(r.mid(128, 6));
            remuneracao[codfun] = QString::fromLatin1(r.mid(167, 15));
            // What the statutory program refuses for a category 01 worker: a PIS with a wrong
            // check digit, no work card, no FGTS option date or birth date.
            EXPECT_TRUE(pisValido(r.mid(32, 11))) << r.mid(32, 11).constData();
            EXPECT_EQ(r.mid(51, 2), "01");
            EXPECT_NE(r.mid(134, 7), "0000000") << codfun.toStdString();
            EXPECT_EQ(r.mid(146, 16).trimmed().size(), 16) << codfun.toStdString();
        }
        for (const QString& c : ativos) {
            const Moeda base = Moeda::deTexto(valor(l, c, iBaseFgts));
            EXPECT_EQ(remuneracao[c], QStringLiteral("%1").arg(base.texto(2).remove(QLatin1Char('.')), 15, QLatin1Char('0')))
                << c.toStdString();
        }
        // The worker dismissed in the month: the INSS base of his termination, as in the GRRF.
        EXPECT_EQ(remuneracao[QStringLiteral("000006")], QStringLiteral("000000000125000"));
    }

    // The GRRF of the dismissed employee is made from the same folder.
    {
        grrf::FormularioGrrf f;
        f.evDtaPagFgts = plat::today().toString(QStringLiteral("dd/MM/yyyy"));
        // The worked notice starts before the dismissal on the 15th of the month.
        const QDate mes(plat::today().year(), plat::today().month(), 1);
        f.evDtaAvPrev = mes.addDays(14).addMonths(-1).toString(QStringLiteral("dd/MM/yyyy"));
        f.evCodSaque = QStringLiteral("01");
        f.empresas = GradeEmpresasUsuario();
        ASSERT_TRUE(grrf::GeradorGrrf().Gera(f)) << msgs.texts().join('\n').toStdString();
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        const QByteArray arquivo = readHostFile(plat::hostPath(grrf::ArquivoGrrf()));
        goldenDaFilial("GRRF", arquivo, ".TXT");
        const QList<QByteArray> rs = registros(arquivo);
        ASSERT_EQ(rs.size(), 4);
        EXPECT_EQ(rs[2].left(2), "40");
        EXPECT_EQ(rs[2].mid(32, 11), "12345678919");
        // The remuneration of the month of the termination: his FGTS base.
        EXPECT_EQ(rs[2].mid(223, 15), "000000000125000");
    }
}

TEST_F(FolhaDemoTest, TheAdvanceIsDeductedByTheNextMonthlyCalculation)
{
    {
        plat::Table t(pasta(), QStringLiteral("CADFUN.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000002")}}));
        t.edit();
        t.fieldByName(QStringLiteral("PERC_ADI")).setValue(40);
        t.post();
    }
    calcula();
    const Linhas antes = linhas();
    OpcoesAdiantamento o;
    o.codInicial = o.codFinal = QStringLiteral("000002");
    o.gravaLiquido = true;
    EXPECT_EQ(CalculoAdiantamento().executa(o), 1);
    const Linhas a = linhas(QStringLiteral("A"));
    const QString adiantamento = valor(a, QStringLiteral("000002"), item(papel::Adiantamento));
    // 40% of 4200.00, a multiple of the branch's cent.
    EXPECT_EQ(adiantamento, QStringLiteral("1680.00"));
    EXPECT_EQ(valor(a, QStringLiteral("000002"), item(papel::Liquido)), adiantamento);

    calcula();
    golden("adiantamento", linhasDoMes());
    const Linhas depois = linhas();
    const QString c = QStringLiteral("000002");
    EXPECT_EQ(valor(depois, c, item(papel::DescontoAdiantamento)), adiantamento);
    const QString iLiq = item(papel::Liquido);
    EXPECT_EQ((Moeda::deTexto(valor(antes, c, iLiq)) - Moeda::deTexto(adiantamento)).texto(2), valor(depois, c, iLiq));
    // Nobody else changed.
    for (const QString& o : ativos)
        if (o != c) {
            EXPECT_EQ(depois.at(o), antes.at(o)) << o.toStdString();
        }
}

// A company's tables copied into another folder (as onto the server): the same tables,
// definitions and rows, and the month calculated there gives the rows calculated here.
TEST_F(FolhaDemoTest, ACopiedCompanyFolderHoldsTheSameTablesAndCalculatesTheSameMonth)
{
    calcula();
    const Linhas calculadas = linhas();
    const QString copia = QStringLiteral("E:\\FOLHA\\COPIA\\");
    // The copy holds the source tables exclusively: the session's own tables close first.
    plat::DataSet::closeAll(QStringLiteral("cópia da pasta"));
    const auto copiadas = copiapasta::copia(pasta(), copia);

    plat::Database origem(pasta()), destino(copia);
    ASSERT_EQ(destino.tableNames(), origem.tableNames());
    ASSERT_EQ(int(copiadas.size()), origem.tableNames().size());
    for (const copiapasta::TabelaCopiada& c : copiadas) {
        const plat::TableDef a = origem.tableDef(c.nome), b = destino.tableDef(c.nome);
        EXPECT_EQ(b.primaryKey, a.primaryKey) << c.nome.toStdString();
        ASSERT_EQ(b.fields.size(), a.fields.size()) << c.nome.toStdString();
        for (size_t i = 0; i < a.fields.size(); ++i) {
            EXPECT_EQ(b.fields[i].name, a.fields[i].name);
            EXPECT_EQ(b.fields[i].type, a.fields[i].type);
            EXPECT_EQ(b.fields[i].size, a.fields[i].size);
            EXPECT_EQ(b.fields[i].displayLabel, a.fields[i].displayLabel);
        }
        ASSERT_EQ(b.indexes.size(), a.indexes.size()) << c.nome.toStdString();
        for (size_t i = 0; i < a.indexes.size(); ++i) {
            EXPECT_EQ(b.indexes[i].name, a.indexes[i].name);
            EXPECT_EQ(b.indexes[i].fields, a.indexes[i].fields);
        }
        plat::Table ta(pasta(), c.nome + QStringLiteral(".db")), tb(copia, c.nome + QStringLiteral(".db"));
        ta.open();
        tb.open();
        const std::vector<plat::Row> ra = ta.snapshot(), rb = tb.snapshot();
        EXPECT_EQ(qint64(ra.size()), c.linhas) << c.nome.toStdString();
        ASSERT_EQ(rb.size(), ra.size()) << c.nome.toStdString();
        for (size_t i = 0; i < ra.size(); ++i) EXPECT_EQ(rb[i].v, ra[i].v) << c.nome.toStdString() << " row " << i;
    }
    EXPECT_GT(copiadas.size(), size_t(20));

    // A destination that holds the tables already is refused, and keeps its rows.
    plat::Query n(copia);
    n.setSql(QStringLiteral("SELECT COUNT(*) FROM OCORRENC"));
    n.open();
    const qint64 antes = n.field(0).asInteger();
    n.close();
    EXPECT_THROW(copiapasta::copia(pasta(), copia), plat::DbError);
    n.open();
    EXPECT_EQ(n.field(0).asInteger(), antes);
    n.close();

    // The month calculated again on the copy.
    plat::Aliases::setPath(QStringLiteral("Folha"), copia);
    G().DiretorioBaseDados = copia;
    pastaLida = copia;
    // Its calculated rows go first, so the rows compared are the ones calculated there.
    plat::Query apaga(copia);
    apaga.setSql(QStringLiteral("DELETE FROM OCORRENC WHERE FLAG = '*'"));
    EXPECT_GT(apaga.execSQL(), 20);
    ASSERT_NE(linhas(), calculadas);
    calcula();
    EXPECT_EQ(linhas(), calculadas);

    // The company list pointed at the copy: the next login on company 1 opens it.
    EXPECT_THROW(copiapasta::mudaPastaDaEmpresa(9, copia), plat::DbError);
    copiapasta::mudaPastaDaEmpresa(1, copia);
    plat::DataSet::closeAll(QStringLiteral("novo login"));
    LoginControle l;
    l.FormCreate();
    l.FormShow();
    l.UsuarioEscolhido(QStringLiteral("000001"));
    l.EnterSenha(kSenhaSup);
    l.EmpresaEscolhida(1);
    l.FilialEscolhida(filial);
    ASSERT_TRUE(l.Confirma(kSenhaSup)) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(G().DiretorioEmpresaAtual + QLatin1Char('\\'), copia);
}
