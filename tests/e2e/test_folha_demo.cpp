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
#include "registration/cadastro.h"
#include "registration/cadfuncionarios.h"
#include "registration/cadocorrenc.h"
#include "registration/membros.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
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

// The SEFIP form of the demo month: the FGTS due on the 7th of the next month, responsible 1.
sefip::FormularioSefip FormularioSefipDoMes()
{
    sefip::FormularioSefip f;
    f.evCod_Recol = QStringLiteral("115");
    f.evModalidade = QString();
    f.evInd_FGTS = QStringLiteral("1");
    f.evInd_INSS = QStringLiteral("1");
    f.evCod_Res = QStringLiteral("1");
    f.evDtaPagFGTS = plat::today().addMonths(1).toString(QStringLiteral("07/MM/yyyy"));
    f.empresas = GradeEmpresasUsuario();
    return f;
}

// Each company's amounts dialog confirmed with the company's type "P".
sefip::RespostaValores ValoresSefipDoMes(const EmpresaGrade&)
{
    sefip::RespostaValores r;
    r.textos.ewTipo = QStringLiteral("P");
    r.confirmou = true;
    return r;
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
        const sefip::FormularioSefip f = FormularioSefipDoMes();
        ASSERT_FALSE(f.empresas.empty());
        sefip::GeradorSefip gerador(ValoresSefipDoMes);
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
}

namespace {
// The edit (plain or date) of a screen's panel bound to a field.
QLineEdit* editDoCampo(TfoCadastro* f, const QString& campo)
{
    for (const ControlePainel& c : f->descricao().controles)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) {
            if (auto* e = qobject_cast<plat::DbEdit*>(f->controle(c.nome))) return e;
            if (auto* e = qobject_cast<plat::DbDateEdit*>(f->controle(c.nome))) return e;
        }
    return nullptr;
}

int contaLinhas(const QString& pasta, const QString& tabela, const QString& campo, const QString& valor)
{
    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 = :v").arg(tabela, campo));
    q.setParam(QStringLiteral("v"), valor);
    q.open();
    return int(q.field(0).asInteger());
}

// A PIS of ten digits completed with its check digit.
QByteArray comDigito(const QByteArray& dez)
{
    for (char d = '0'; d <= '9'; ++d)
        if (pisValido(dez + d)) return dez + d;
    return {};
}

// The employee codes a payroll sheet printed at column 1, in order.
QStringList codigosDaFolha(const QByteArray& folha)
{
    static const QRegularExpression codigo(QStringLiteral("^(\\d{1,6}) +\\S"), QRegularExpression::MultilineOption);
    QStringList r;
    for (auto it = codigo.globalMatch(QString::fromLatin1(folha)); it.hasNext();) r << it.next().captured(1);
    return r;
}
} // namespace

class CodigosDigitadosTest : public FolhaDemoTest {
protected:
    void calculaFaixa(const QString& inicial, const QString& final)
    {
        InteracaoCalculo interacao;
        MotorCalculo m(&interacao);
        m.abre();
        m.CodInicial = inicial;
        m.CodFinal = final;
        m.estado.ChamadaExterna = true;
        m.executa();
        m.fecha();
        msgs.shown.clear();
    }
    QByteArray folha(const QString& inicio, const QString& fim)
    {
        DestinoRoteirizado destino;
        setMotorImpressao(&destino);
        OpcoesFolha o;
        o.inicio = inicio;
        o.fim = fim;
        o.vinculos = {"0", "0", "0", "0", "0"};
        EXPECT_TRUE(EmissaoFolha().Imprime(o)) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
        const QByteArray r = readHostFile(plat::hostPath(G().DispositivoImpressao));
        setMotorImpressao(nullptr);
        return r;
    }
    std::vector<CopiaEnvelope> envelopes(const QString& inicial, const QString& final)
    {
        GeradorEnvelope g;
        PedidoEnvelope p;
        p.codInicial = inicial;
        p.codFinal = final;
        g.gera(p);
        msgs.shown.clear();
        return g.copias();
    }
    // Types the texts into the screen's edits after F2 and saves.
    void insere(TfoCadastro* f, const std::vector<std::pair<QString, QString>>& digitados, const QString& imagem = QString())
    {
        f->Act_Inserir->trigger();
        ASSERT_TRUE(f->controle().pendente());
        for (const auto& [campo, texto] : digitados) {
            QLineEdit* e = editDoCampo(f, campo);
            ASSERT_NE(e, nullptr) << campo.toStdString();
            e->setFocus();
            if (auto* d = qobject_cast<plat::DbDateEdit*>(e)) {
                d->setDate(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
                d->writeToField();
            } else {
                static_cast<plat::DbEdit*>(e)->setTextAsTyped(texto);
            }
        }
        if (!imagem.isEmpty()) {
            QTest::qWait(50);   // the panel laid out before it is grabbed
            f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/") + imagem);
        }
        f->BotaoGravar->click();
        EXPECT_FALSE(f->controle().pendente()) << msgs.texts().join('\n').toStdString();
    }
};

TEST_F(CodigosDigitadosTest, CodesTypedShortAreStoredFilledAndFoundByTheCalculationTheReportsAndSefip)
{
    // Code kind x screen: the short form typed, the stored row holds it filled.
    struct Caso {
        const char* classe;
        std::vector<std::pair<QString, QString>> digitados;
        const char* tabela;
        const char* campo;
        const char* gravado;
    };
    const Caso casos[] = {
        {"TfoCadCargos", {{"COD_CARGOS", "4"}, {"NOME_CARGO", "COORDENADOR"}}, "CARGOS", "COD_CARGOS", "004"},
        {"TfoCadSindicatos", {{"COD_SIND", "2"}, {"NOME_SIND", "SINDICATO DA SAUDE"}}, "SINDICAT", "COD_SIND", "002"},
        {"TfoCadTomador", {{"COD_TOMAD", "3"}, {"NOME", "TOMADOR TRES"}}, "TOMADOR", "COD_TOMAD", "003"},
        {"TfoCadLinhas", {{"CODIGO", "15"}, {"NOME", "LINHA QUINZE"}}, "LINHA", "CODIGO", "015"},
        {"TfoCadPlantoes", {{"COD_PLANTA", "9"}, {"NOME", "PLANTAO NOVE"}}, "PLANTOES", "COD_PLANTA", "009"},
        {"TfoCadHistAfastamento", {{"HCODIGO", "5"}, {"HNOME", "LICENCA"}}, "HISTAFAS", "HCODIGO", "005"},
        {"TfoCadHistFolhaPag", {{"HCODIGO", "62"}, {"HNOME", "GRATIFICACAO"}}, "HISTFP", "HCODIGO", "062"},
        {"TfoCadOcorrenFixa", {{"FCODIGO", "99"}, {"FHISTORICO", "62"}}, "FIXAOCOR", "FHISTORICO", "062"},
        {"TfoCadResponsavel", {{"COD_RES", "7"}, {"NOME", "RESPONSAVEL SETE"}}, "RESPONSA", "COD_RES", "007"},
        {"TfoCadDependentes", {{"CODFUN", "1"}, {"NUMERO", "9"}, {"NOME_DEPEN", "FILHA"}}, "DEPENDE", "CODFUN", "000001"},
        {"TfoCadAfastFun", {{"CODFUN", "2"}, {"HCODIGO", "5"}, {"DATA", "02/03/2020"}}, "AFASTFUN", "HCODIGO", "005"},
        {"TfoCadFuncTomador", {{"ANOMES", "202001"}, {"CODFUN", "3"}, {"TOMADOR", "3"}}, "FUNTOMAD", "TOMADOR", "003"},
        {"TfoCadMovPlant", {{"PLANT_ANO", "2020"}, {"PLANT_MES", "3"}, {"TIPOFOLHA", "F"}, {"CODFUN", "4"}, {"COD_PLANTA", "9"}},
         "MOVPLANT", "PLANT_MES", "03"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.classe);
        const DescricaoCadastro* d = DescricaoMembro(QString::fromLatin1(c.classe));
        ASSERT_NE(d, nullptr);
        auto* f = CriaCadastro<TfoCadastro>(*d);
        f->show();
        insere(f, c.digitados, QStringLiteral("codigo_curto_%1.png").arg(QLatin1String(c.classe)));
        EXPECT_EQ(contaLinhas(pasta(), QString::fromLatin1(c.tabela), QString::fromLatin1(c.campo), QString::fromLatin1(c.gravado)), 1);
        delete f;
    }
    // The employee references of those rows were written as the register holds them.
    EXPECT_EQ(contaLinhas(pasta(), "AFASTFUN", "CODFUN", "000002"), 1);
    EXPECT_EQ(contaLinhas(pasta(), "FUNTOMAD", "CODFUN", "000003"), 1);
    EXPECT_EQ(contaLinhas(pasta(), "MOVPLANT", "CODFUN", "000004"), 1);
    EXPECT_EQ(contaLinhas(pasta(), "MOVPLANT", "COD_PLANTA", "009"), 1);

    // The employee screen: "12" is stored 000012, with position "4" and union "2" as numbers.
    {
        auto* f = CriaCadastro<TfoCadFuncionarios>();
        f->show();
        insere(f, {{"CODFUN", "12"}, {"NOME", "CLARA NUNES"}}, QStringLiteral("codigo_curto_funcionario.png"));
        delete f;
    }
    ASSERT_EQ(contaLinhas(pasta(), "CADFUN", "CODFUN", "000012"), 1);
    {
        // The rest of her record as employee 000001's, with a PIS of her own.
        plat::Table t(pasta(), QStringLiteral("CADFUN.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000001")}}));
        plat::FieldValues v;
        for (const plat::FieldDef& fd : t.fieldDefs())
            if (!QStringList{"CODFUN", "NOME", "NR_PIS", "NR_CPF"}.contains(fd.name)) v.emplace_back(fd.name, t.fieldByName(fd.name).value());
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QStringLiteral("000012")}}));
        t.edit();
        for (const auto& [campo, valor] : v) t.fieldByName(campo).setValue(valor);
        t.fieldByName(QStringLiteral("NR_PIS")).setValue(QString::fromLatin1(comDigito("1203456789")).toLongLong());
        t.fieldByName(QStringLiteral("CARGO")).setValue(4);
        t.fieldByName(QStringLiteral("COD_SIND")).setValue(2);
        t.post();
    }

    // The events entry: item "2" (overtime) typed for employee "12", in the month shown.
    {
        auto* f = CriaCadastro<TfoCadOcorrenc>();
        f->ocorrencias().filtro = {ano, mes, QStringLiteral("F"), QString(), QString()};
        insere(f, {{"HCODIGO", "2"}, {"CODFUN", "12"}, {"REFER", "10"}});
        delete f;
    }
    {
        plat::Table t(pasta(), QStringLiteral("OCORRENC.db"));
        t.open();
        EXPECT_TRUE(t.findKey({{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes}, {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")},
                               {QStringLiteral("HCODIGO"), QStringLiteral("002")}, {QStringLiteral("CODFUN"), QStringLiteral("000012")}}));
    }

    // A range typed short: the engine prices her overtime and pays her.
    calculaFaixa(QStringLiteral("1"), QStringLiteral("20"));
    const Linhas l = linhas();
    EXPECT_NE(valor(l, QStringLiteral("000012"), QStringLiteral("002")), QStringLiteral("0.00"));
    EXPECT_GT(Moeda::deTexto(valor(l, QStringLiteral("000012"), item(papel::Liquido))), Moeda());
    for (const QString& c : ativos) EXPECT_TRUE(l.count(c)) << c.toStdString();

    // The payslip finds her and the position "004"; the sheet of "1" to "20" prints her.
    bool viu = false;
    for (const CopiaEnvelope& e : envelopes(QStringLiteral("12"), QStringLiteral("12"))) {
        EXPECT_EQ(e.funcCod, QStringLiteral("000012"));
        EXPECT_EQ(e.cargo, QStringLiteral("COORDENADOR"));
        viu = true;
    }
    EXPECT_TRUE(viu);
    EXPECT_TRUE(codigosDaFolha(folha(QStringLiteral("1"), QStringLiteral("20"))).contains(QStringLiteral("000012")));

    // SEFIP carries her as a worker, under her code.
    sefip::GeradorSefip gerador(ValoresSefipDoMes);
    ASSERT_TRUE(gerador.Gera(FormularioSefipDoMes())) << msgs.texts().join('\n').toStdString();
    QStringList naSefip;
    for (const QByteArray& r : registros(readHostFile(plat::hostPath(sefip::ArquivoSefip()))))
        if (r.startsWith("30")) naSefip << QString::fromLatin1(r.mid(128, 6));
    EXPECT_TRUE(naSefip.contains(QStringLiteral("000012"))) << naSefip.join(' ').toStdString();
}

TEST_F(CodigosDigitadosTest, ARangeHoldsTheEmployeesOfACompanyWithCodesStoredShort)
{
    // A company converted with short codes: employee 3 stored "3", employee 4 "0004".
    for (const auto& [de, para] : {std::pair{"000003", "3"}, std::pair{"000004", "0004"}})
        for (const char* tabela : {"CADFUN", "OCORRENC"}) {
            plat::Query q(pasta());
            q.setSql(QStringLiteral("UPDATE \"%1.db\" SET CODFUN = :p WHERE CODFUN = :d").arg(QLatin1String(tabela)));
            q.setParam(QStringLiteral("p"), QString::fromLatin1(para));
            q.setParam(QStringLiteral("d"), QString::fromLatin1(de));
            q.execSQL();
        }
    const QStringList todos = {"000001", "000002", "3", "0004", "000005"};

    // "2" to "4" calculates 000002, "3" and "0004" and nobody else.
    calculaFaixa(QStringLiteral("2"), QStringLiteral("4"));
    const Linhas parte = linhas();
    for (const QString& c : todos)
        EXPECT_EQ(Moeda::deTexto(valor(parte, c, item(papel::Liquido))) > Moeda(), c == "000002" || c == "3" || c == "0004")
            << c.toStdString();

    // "1" to "10" calculates all five.
    calculaFaixa(QStringLiteral("1"), QStringLiteral("10"));
    const Linhas l = linhas();
    for (const QString& c : todos)
        EXPECT_GT(Moeda::deTexto(valor(l, c, item(papel::Liquido))), Moeda()) << c.toStdString();

    // The sheet of "1" to "10" prints all five, the payslips too.
    const QStringList naFolha = codigosDaFolha(folha(QStringLiteral("1"), QStringLiteral("10")));
    for (const QString& c : todos) EXPECT_TRUE(naFolha.contains(c)) << c.toStdString() << " " << naFolha.join(' ').toStdString();
    QStringList nosEnvelopes;
    for (const CopiaEnvelope& e : envelopes(QStringLiteral("1"), QStringLiteral("10")))
        if (!nosEnvelopes.contains(e.funcCod)) nosEnvelopes << e.funcCod;
    for (const QString& c : todos) EXPECT_TRUE(nosEnvelopes.contains(c)) << c.toStdString();
}
