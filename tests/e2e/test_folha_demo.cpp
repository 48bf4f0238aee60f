// The demo month from end to end: the SUP user logs in on company 1, the monthly payroll is
// calculated for everyone and the dismissed employee's termination, then the payroll sheet,
// the payslips, the SEFIP and the GRRF are made from the same rows; the vacation, the
// termination and the 13th salary follow the month and the advance. Each output must tell the same amounts as the rows the engine wrote,
// and every output is pinned by golden bytes: the same files hold on the server backend.
#include "login/loginfixture.h"
#include "relatoriofixture.h"

#include "calculation/adiantamento.h"
#include "calculation/decimo.h"
#include "calculation/descalcula.h"
#include "calculation/ferias.h"
#include "calculation/focalcmedias.h"
#include "calculation/motorcalculo.h"
#include "calculation/rescisao.h"
#include "copiapasta/copiapasta.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/winpath.h"
#include "registration/cadastro.h"
#include "registration/cadfuncionarios.h"
#include "registration/cadocorrenc.h"
#include "registration/membros.h"
#include "reports/documentos.h"
#include "reports/envelope.h"
#include "reports/folhapagamento.h"
#include "schema/papeis.h"
#include "shell/impressao.h"
#include "shell/inicializacao.h"
#include "shell/logincontrole.h"
#include "domain/moeda.h"
#include "statutory/geragrrf.h"
#include "statutory/gerasefip.h"
#include "support/golden.h"
#include "support/testserver.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
        m.estado.SalarioFamilia = true;
        m.executa();
        m.fecha();
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
    }

    // Every row of the month, every field, in key order; `tipo` and `codfun` narrow it.
    QByteArray linhasDoMes(const QString& tipo = QString(), const QString& codfun = QString()) const
    {
        const plat::TableDef def = plat::Database(pasta()).tableDef(QStringLiteral("OCORRENC"));
        QStringList campos;
        for (const plat::FieldDef& f : def.fields) campos << f.name;
        plat::Query q(pasta());
        QString filtro;
        if (!tipo.isEmpty()) filtro += QStringLiteral(" AND TIPOFOLHA = :t");
        if (!codfun.isEmpty()) filtro += QStringLiteral(" AND CODFUN = :c");
        q.setSql(QStringLiteral("SELECT %1 FROM OCORRENC WHERE OCORRANO = :a AND OCORRMES = :m%3 ORDER BY %2")
                     .arg(campos.join(QStringLiteral(", ")), def.primaryKey.join(QStringLiteral(", ")), filtro));
        q.setParam(QStringLiteral("a"), ano);
        q.setParam(QStringLiteral("m"), mes);
        if (!tipo.isEmpty()) q.setParam(QStringLiteral("t"), tipo);
        if (!codfun.isEmpty()) q.setParam(QStringLiteral("c"), codfun);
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

    // The branch's payroll type, as the clerk sets it before the vacation or the 13th salary.
    void tipoFolha(const char* tipo)
    {
        plat::Table t(pasta(), QStringLiteral("FILIAL.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODIGO"), QStringLiteral("001")}}));
        t.edit();
        t.fieldByName(QStringLiteral("TIPO_FOL")).setValue(QString::fromLatin1(tipo));
        t.post();
    }
    void funcionario(const char* codfun, const char* campo, const QVariant& valor)
    {
        plat::Table t(pasta(), QStringLiteral("CADFUN.db"));
        t.open();
        ASSERT_TRUE(t.findKey({{QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}}));
        t.edit();
        t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        t.post();
    }
    // The month was calculated with the dismissed employee among the others: his month is undone
    // and his termination calculated.
    void rescisao()
    {
        DescalculaControle d;
        d.valores = {ano, mes, QStringLiteral("F"), demitido};
        d.Apaga();
        InteracaoCalculo interacao;
        EXPECT_EQ(CalculoRescisao(&interacao).executa(demitido, demitido), FimRescisao::Concluido);
        EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('\n').toStdString();
        EXPECT_TRUE(interacao.linhas.isEmpty()) << interacao.linhas.join('\n').toStdString();
        msgs.shown.clear();
    }
    // The whole payroll sheet of every kind of employment.
    static OpcoesFolha opcoesFolha()
    {
        OpcoesFolha o;
        const FaixaOrdem f = FaixaDaOrdem(0);
        o.inicio = f.inicio;
        o.fim = f.fim;
        o.vinculos = {"0", "0", "0", "0", "0"};
        return o;
    }
    // The payslip lines of one employee in the branch's current payroll.
    QByteArray envelope(const QString& codfun)
    {
        GeradorEnvelope g;
        PedidoEnvelope p;
        p.codInicial = p.codFinal = codfun;
        EXPECT_TRUE(g.gera(p));
        return linhasDe(g.tbTmp0001) + linhasDe(g.tbTmp0002);
    }

    const QStringList ativos = {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003"),
                                QStringLiteral("000004"), QStringLiteral("000005"), QStringLiteral("000007"),
                                QStringLiteral("000008")};
    const QString demitido = QStringLiteral("000006");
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
    // Calculating again gives the same rows.
    {
        const Linhas primeira = linhas();
        calcula();
        EXPECT_EQ(linhas(), primeira);
    }
    rescisao();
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
    // ANA by hand: 1518.00 + night 20 h at 0.2, r2(4.00 x 1518.00 / 220) = 27.60, + its reflex
    // 3.80 = 1549.40, INSS 9% less 22.77: 139.446 - 22.77 = 116.676, cut 116.67; two children
    // under 14 and a base under 1906.04: 2 x 65.00 of family allowance; no income tax
    // (1549.40 - 2 x 189.59 - 116.67 = 1053.55); FGTS 8% 123.95; net 1549.40 + 130.00 - 116.67
    // = 1562.73.
    const QString ana = QStringLiteral("000004");
    EXPECT_EQ(valor(l, ana, item(papel::SalarioFamilia)), QStringLiteral("130.00"));
    EXPECT_EQ(valor(l, ana, item(papel::Inss)), QStringLiteral("116.67"));
    EXPECT_EQ(valor(l, ana, item(papel::Irrf)), QStringLiteral("0.00"));
    EXPECT_EQ(valor(l, ana, item(papel::Fgts)), QStringLiteral("123.95"));
    EXPECT_EQ(valor(l, ana, iLiq), QStringLiteral("1562.73"));
    // MARCOS, paid by the hour at 15.00: 183.33 h worked 2749.95 and 36.67 rest hours 550.05,
    // 3300.00; INSS 12% less 106.5864: 396.00 - 106.5864 = 289.4136, cut 289.41; income tax
    // r2(0.15 x (3300.00 - 289.41)) - 394.16 = r2(451.5885) - 394.16 = 57.43; FGTS 264.00;
    // net 3300.00 - 289.41 - 57.43 = 2953.16.
    const QString marcos = QStringLiteral("000007");
    EXPECT_EQ(valor(l, marcos, iProv), QStringLiteral("3300.00"));
    EXPECT_EQ(valor(l, marcos, item(papel::Inss)), QStringLiteral("289.41"));
    EXPECT_EQ(valor(l, marcos, item(papel::Irrf)), QStringLiteral("57.43"));
    EXPECT_EQ(valor(l, marcos, item(papel::Fgts)), QStringLiteral("264.00"));
    EXPECT_EQ(valor(l, marcos, iLiq), QStringLiteral("2953.16"));


    // The payroll sheet printed to a file: each employee's three totals.
    {
        DestinoRoteirizado destino;
        setMotorImpressao(&destino);
        ASSERT_TRUE(EmissaoFolha().Imprime(opcoesFolha())) << msgs.texts().join('\n').toStdString();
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
            // The company's totals follow the last employee's: the first totals line is his.
            if (const auto m = totais.match(linha); m.hasMatch() && !atual.isEmpty() && !naFolha.count(atual))
                naFolha[atual] = {textoDaFolha(m.captured(1)), textoDaFolha(m.captured(2)), textoDaFolha(m.captured(3))};
        }
        for (const QString& c : ativos)
            EXPECT_EQ(naFolha[c], QStringList({valor(l, c, iProv), valor(l, c, iDesc), valor(l, c, iLiq)})) << c.toStdString();
        // The termination: earnings 11059.62; the deductions he bears, INSS 93.75 + 64.57 =
        // 158.32, not his net; the net 11059.62 - 158.32 = 10901.30.
        EXPECT_EQ(naFolha[demitido], QStringList({"11059.62", "158.32", "10901.30"}));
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
            if (e.funcCod == demitido) {
                // What he signs for: the same figures as the sheet's, and the termination's
                // FGTS deposit, 8% of 4636.60 = 370.93.
                EXPECT_EQ(e.totalDescontos.texto(2), QStringLiteral("158.32"));
                EXPECT_EQ(e.liquido.texto(2), QStringLiteral("10901.30"));
                EXPECT_EQ(e.fgts.texto(2), QStringLiteral("370.93"));
            } else {
                EXPECT_EQ(e.totalDescontos.texto(2), valor(l, e.funcCod, iDesc)) << c;
                EXPECT_EQ(e.liquido.texto(2), valor(l, e.funcCod, iLiq)) << c;
                EXPECT_EQ(e.fgts.texto(2), valor(l, e.funcCod, item(papel::Fgts))) << c;
            }
            Moeda venc, desc;
            for (const LinhaEnvelope& x : e.linhas) {
                if (x.vencimentos) venc += *x.vencimentos;
                if (x.descontos) desc += *x.descontos;
            }
            EXPECT_EQ(venc, e.totalVencimentos) << c;
            EXPECT_EQ(desc, e.totalDescontos) << c;
            EXPECT_EQ(e.totalVencimentos - e.totalDescontos, e.liquido) << c;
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
        EXPECT_EQ(msgs.texts(), QStringList({QStringLiteral("O funcionário 000006-LUCAS MARTINS ROCHA\nRecolheu FGTS?"),
                                             QStringLiteral("Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT")}));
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
        // The worker dismissed in the month: the INSS base of his termination, the salary
        // balance 1250.00; the 13th salary's INSS base the termination paid in the month's
        // payroll, 208.30 + 2.16 + 625.00 + 25.57 = 861.03, both as his 13th-salary remuneration
        // and as the movement's 13th-salary base.
        EXPECT_EQ(remuneracao[QStringLiteral("000006")], QStringLiteral("000000000125000"));
        for (const QByteArray& r : registros(arquivo))
            if (r.startsWith("30") && r.mid(128, 6) == "000006") {
                EXPECT_EQ(r.mid(182, 15), "000000000086103");
                EXPECT_EQ(r.mid(231, 15), "000000000086103");
            }
    }

    // The GRRF of the dismissed employee is made from the same folder.
    {
        grrf::FormularioGrrf f;
        f.evDtaPagFgts = plat::today().toString(QStringLiteral("dd/MM/yyyy"));
        // The indemnified notice is given on the day of the dismissal, the 15th of the month.
        const QDate mes(plat::today().year(), plat::today().month(), 1);
        f.evDtaAvPrev = mes.addDays(14).toString(QStringLiteral("dd/MM/yyyy"));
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
        // The remuneration of the month of the termination: his FGTS base 4636.60 less the
        // notice the record declares, 2500.00 + 25.57 (HACUMNOR) + 208.30 + 2.16 (HACUM13) =
        // 2736.03: 1900.57, the salary balance 1250.00 and the proportional 13th 625.00 + 25.57.
        EXPECT_EQ(rs[2].mid(223, 15), "000000000190057");
        EXPECT_EQ(rs[2].mid(238, 15), "000000000273603");
    }
}

// The demo month in December: LUCAS (000006) dismissed on 15 December with the whole year's
// 13th salary. His termination's rows, by hand (2500.00 a month, 220 h; overtime of 10 h and
// 8 h in the two months before, 18 h / 12 = 1.5 h at 1.5 = 25.57 an average of 12/12):
//   salary balance 15 days 110.00 h 1250.00; 13th on the notice 18.33 h 208.30 and its average
//   0.125 h at 1.5 = 2.16; proportional 13th 12/12 220.00 h 2500.00 and its average 25.57;
//   indemnified notice 220.00 h 2500.00 and its average 25.57 (vacation outside the FGTS base).
//   FGTS base 1250.00 + 208.30 + 2.16 + 2500.00 + 25.57 + 2500.00 + 25.57 = 6511.60, FGTS 8%
//   520.93. 13th salary's INSS base 208.30 + 2.16 + 2500.00 + 25.57 = 2736.03, 9% less 22.77:
//   246.2427 - 22.77 = 223.47.
//   The notice's normal part (HACUMNOR: 064 and its average 511) 2525.57, its 13th-salary
//   part (HACUM13: 067 and its average 501) 210.46.
class FolhaDezembroTest : public FolhaDemoTest {
protected:
    FolhaDezembroTest() { relogio.moment = QDateTime(QDate(2026, 12, 5), QTime(14, 7, 9)); }
};

TEST_F(FolhaDezembroTest, TheDismissalsRecordsDeclareTheTerminationsFiguresOnce)
{
    calcula();
    rescisao();
    const Linhas l = linhas();
    const auto v = [&](const QString& p) { return valor(l, demitido, item(p)); };
    ASSERT_EQ(v(papel::BaseFgts), QStringLiteral("6511.60"));
    ASSERT_EQ(v(papel::FgtsRescisao), QStringLiteral("520.93"));
    ASSERT_EQ(v(papel::BaseInss13), QStringLiteral("2736.03"));
    ASSERT_EQ(v(papel::Inss13), QStringLiteral("223.47"));
    const auto campo = [](const QByteArray& r, int de, int ate) { return r.mid(de - 1, ate - de + 1); };

    // GRRF record 40: the remuneration of the month leaves out the notice declared in its own
    // field, 6511.60 - (2525.57 + 210.46) = 3775.57 (the balance 1250.00 and the proportional
    // 13th 2500.00 + 25.57); together 6511.60, the payroll's base, whose 8% is its 520.93.
    {
        grrf::FormularioGrrf f;
        f.evDtaPagFgts = plat::today().toString(QStringLiteral("dd/MM/yyyy"));
        f.evDtaAvPrev = QDate(2026, 12, 15).toString(QStringLiteral("dd/MM/yyyy"));
        f.evCodSaque = QStringLiteral("01");
        f.empresas = GradeEmpresasUsuario();
        ASSERT_TRUE(grrf::GeradorGrrf().Gera(f)) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
        const QList<QByteArray> rs = registros(readHostFile(plat::hostPath(grrf::ArquivoGrrf())));
        ASSERT_EQ(rs.size(), 4);
        const QByteArray& r = rs[2];
        EXPECT_EQ(campo(r, 1, 2), "40");
        EXPECT_EQ(campo(r, 33, 43), "12345678919");
        EXPECT_EQ(campo(r, 163, 172), "I115122026");          // cause and dismissal date
        EXPECT_EQ(campo(r, 176, 176), "2");                   // indemnified notice
        EXPECT_EQ(campo(r, 209, 223), "000000000000000");     // "Mês Anterior" off
        EXPECT_EQ(campo(r, 224, 238), "000000000377557");
        EXPECT_EQ(campo(r, 239, 253), "000000000273603");
        EXPECT_EQ(campo(r, 306, 320), "000000000960000");     // FGTS balance 9600.00
        // In cents: 377557 + 273603 = 651160.
        EXPECT_EQ(campo(r, 224, 238).toLongLong() + campo(r, 239, 253).toLongLong(), 651160);
    }

    // SEFIP record 30: the 13th salary's INSS base the termination paid, 2736.03, as the 13th
    // remuneration and as the movement's 13th-salary base; the INSS base of the month, the
    // salary balance 1250.00.
    {
        sefip::GeradorSefip gerador(ValoresSefipDoMes);
        ASSERT_TRUE(gerador.Gera(FormularioSefipDoMes())) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
        QByteArray r30;
        for (const QByteArray& r : registros(readHostFile(plat::hostPath(sefip::ArquivoSefip()))))
            if (r.startsWith("30") && r.mid(128, 6) == "000006") r30 = r;
        ASSERT_FALSE(r30.isEmpty());
        EXPECT_EQ(campo(r30, 33, 43), "12345678919");
        EXPECT_EQ(campo(r30, 168, 182), "000000000125000");
        EXPECT_EQ(campo(r30, 183, 197), "000000000273603");
        EXPECT_EQ(campo(r30, 217, 231), "000000000000000");
        EXPECT_EQ(campo(r30, 232, 246), "000000000273603");
        EXPECT_EQ(campo(r30, 247, 261), "000000000000000");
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

// What a clerk does after the month and the advance: the vacation of PEDRO (000005), the month
// calculated again with it, the termination of LUCAS (000006) and the 13th salary. One employee
// of each is worked out by hand below from the rules and the demo's 2025 tables:
//   INSS: the band's rate on the whole base less the band's amount, truncated to the cent
//   (010: to 1518.00 7.5% less 0.00, 011: to 2793.88 9% less 22.77, 012: to 4190.83 12% less
//   106.5864, 013: to 8157.41 14% less 190.4030);
//   income tax: r2(rate x (base - 189.59 a dependant - INSS)) less the band's deduction, none
//   below 10.01 (to 2428.80 0; to 2826.65 7.5% - 182.16; ...);
//   an hour item: r2(r2(factor x hours) x salary / (HR_SEMAN x 5)); 44 h a week: 220 h.
TEST_F(FolhaDemoTest, VacationTerminationAndThirteenthSalaryFollowTheMonthAndTheAdvance)
{
    calcula();
    {
        OpcoesAdiantamento o;
        o.codInicial = o.codFinal = QStringLiteral("000002");
        o.gravaLiquido = true;
        EXPECT_EQ(CalculoAdiantamento().executa(o), 1);
        EXPECT_EQ(valor(linhas(QStringLiteral("A")), QStringLiteral("000002"), item(papel::Adiantamento)), QStringLiteral("1680.00"));
    }
    calcula();
    const auto v = [this](const Linhas& l, const QString& c, const QString& p) { return valor(l, c, item(p)); };

    // ---- Vacation of PEDRO: 4500.00 a month, 44 h a week, one dependant.
    const QString pedro = QStringLiteral("000005");
    tipoFolha("I");
    {
        OpcoesFerias o;
        o.codInicial = o.codFinal = pedro;
        EXPECT_EQ(CalculoFerias().executa(o), medias::FimMedias::Concluido);
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Procedimento concluído!")});
        msgs.shown.clear();
    }
    golden("ferias", linhasDoMes(QStringLiteral("I")));
    const Linhas fer = linhas(QStringLiteral("I"));
    // 7 days of absence fall in row "31" (6 to 14): 6 days lost, 24 days of vacation, booked as
    // 16 days from the 2nd to the 17th and 8 sold: nothing more comes off the 16 days,
    // r2(44 / 6 x 16) = 117.33 h, and 117.33 x 4500 / 220 = 2399.93. 8 days sold: 58.67 h, 1200.07. Overtime of the acquisition
    // period 10 + 8 + 6 = 24 h / 12 = 2 h at 1.5: 3.00 x 4500 / 220 = 61.36; its bonus 660.00
    // / 12 = 55.00. One-third of 2399.93 + 61.36 + 55.00 = 838.76; of the sold days
    // 1200.07 / 3 = 400.02.
    EXPECT_EQ(fer.at(pedro).at(item(papel::HorasFerias)), QStringLiteral("2399.93/117.33/*"));
    EXPECT_EQ(fer.at(pedro).at(item(papel::HorasAbono)), QStringLiteral("1200.07/58.67/*"));
    EXPECT_EQ(v(fer, pedro, papel::mediaFeriasHoras(0)), QStringLiteral("61.36"));
    EXPECT_EQ(v(fer, pedro, papel::mediaFeriasValor(0)), QStringLiteral("55.00"));
    EXPECT_EQ(v(fer, pedro, papel::TercoFerias), QStringLiteral("838.76"));
    EXPECT_EQ(v(fer, pedro, papel::Terco13N), QStringLiteral("400.02"));
    // Gross 2399.93 + 1200.07 + 61.36 + 55.00 + 838.76 + 400.02 = 4955.14. INSS on the vacation
    // base without the exempt sold days, 2399.93 + 61.36 + 55.00 + 838.76 = 3355.05 at 12%:
    // 402.606 - 106.5864 = 296.0196, cut 296.01. Income tax on 3355.05 - 189.59 - 296.01 = 2869.45:
    // r2(0.15 x 2869.45) - 394.16 = r2(430.4175) - 394.16 = 36.26. FGTS 8% of 3355.05: 268.40.
    // Net 4955.14 - 296.01 - 36.26 = 4622.87.
    EXPECT_EQ(v(fer, pedro, papel::TotalProventos), QStringLiteral("4955.14"));
    EXPECT_EQ(v(fer, pedro, papel::BaseInss), QStringLiteral("3355.05"));
    EXPECT_EQ(v(fer, pedro, papel::Inss), QStringLiteral("296.01"));
    EXPECT_EQ(v(fer, pedro, papel::BaseIrrfFerias), QStringLiteral("2869.45"));
    EXPECT_EQ(v(fer, pedro, papel::IrrfFerias), QStringLiteral("36.26"));
    EXPECT_EQ(v(fer, pedro, papel::Fgts), QStringLiteral("268.40"));
    EXPECT_EQ(v(fer, pedro, papel::TotalDescontos), QStringLiteral("332.27"));
    EXPECT_EQ(v(fer, pedro, papel::Liquido), QStringLiteral("4622.87"));
    golden("envelope_ferias", envelope(pedro));
    {
        DestinoRoteirizado destino;
        setMotorImpressao(&destino);
        const QDate inicio(plat::today().year(), plat::today().month(), 1);
        documento::OpcoesAvisoFerias o;
        o.codigoInicial = o.codigoFinal = pedro;
        o.dataInicial = inicio.toString(QStringLiteral("dd/MM/yyyy"));
        o.dataFinal = inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        o.dataEmissao = o.dataRecebimento = plat::today().toString(QStringLiteral("dd/MM/yyyy"));
        ASSERT_TRUE(documento::ImprimeAvisoFerias(o)) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
        golden("aviso_ferias", readHostFile(plat::hostPath(G().DispositivoImpressao)));
        setMotorImpressao(nullptr);
    }

    // ---- The month again, with the vacation brought in: 14 days worked, 102.67 h = 2100.07,
    // less 8 h of absence 163.64. INSS once on the month's 1936.43 and the vacation's 3355.05:
    // 5291.48 at 14%: 740.8072 - 190.4030 = 550.4042, cut 550.40. FGTS 8% of 5291.48 = 423.32. The vacation's
    // earnings brought back (4955.14) less its income tax 36.26 and its net 4622.87 give back its
    // INSS, so the net is 2100.07 + 4955.14 - 163.64 - 550.40 - 36.26 - 4622.87 = 1682.04. Income
    // tax on 1936.43 - 189.59 less only the INSS the vacation's tax did not take off
    // (550.40 - 296.01): free.
    tipoFolha("F");
    calcula();
    golden("ferias_mes", linhasDoMes(QStringLiteral("F"), pedro));
    const Linhas mesF = linhas();
    EXPECT_EQ(v(mesF, pedro, papel::LiquidoFerias), QStringLiteral("4622.87"));
    EXPECT_EQ(v(mesF, pedro, papel::mediaFeriasValor(0)), QStringLiteral("55.00"));
    EXPECT_EQ(v(mesF, pedro, papel::BaseInss), QStringLiteral("5291.48"));
    EXPECT_EQ(v(mesF, pedro, papel::Inss), QStringLiteral("550.40"));
    EXPECT_EQ(v(mesF, pedro, papel::Fgts), QStringLiteral("423.32"));
    EXPECT_EQ(v(mesF, pedro, papel::TotalProventos), QStringLiteral("7055.21"));
    EXPECT_EQ(v(mesF, pedro, papel::Liquido), QStringLiteral("1682.04"));

    // ---- Termination of LUCAS: 2500.00 a month, admitted 10/05/2021, dismissed without cause
    // on the 15th with indemnified notice, no dependant, FGTS balance 9600.00; overtime of 10 h
    // and 8 h in the two months before.
    rescisao();
    golden("rescisao", linhasDoMes(QStringLiteral("F"), demitido));
    const Linhas res = linhas();
    // Salary balance 15 days: 110.00 h = 1250.00. 13th on the notice 18.33 h = 208.30, its
    // overtime average 18 / 12 / 12 = 0.125 h at 1.5 (0.19) = 2.16. Proportional 13th 3/12:
    // 55.00 h = 625.00, average 1.5 h at 1.5 = 25.57. Notice 220.00 h = 2500.00, average 25.57.
    // Vested vacation 220.00 h = 2500.00 and its third 833.33. Proportional vacation 310 days
    // / 30.41 = 10 twelfths + 1 of the notice: 201.67 h = 2291.70, average 25.57, third of
    // 2317.27 = 772.42.
    EXPECT_EQ(res.at(demitido).at(item(papel::SaldoSalario)), QStringLiteral("1250.00/110.00/*"));
    EXPECT_EQ(res.at(demitido).at(item(papel::DecimoSobreAviso)), QStringLiteral("208.30/18.33/*"));
    EXPECT_EQ(v(res, demitido, papel::mediaRescisaoHoras(0, 0)), QStringLiteral("2.16"));
    EXPECT_EQ(res.at(demitido).at(item(papel::DecimoProporcional)), QStringLiteral("625.00/55.00/*"));
    EXPECT_EQ(res.at(demitido).at(item(papel::AvisoIndenizado)), QStringLiteral("2500.00/220.00/*"));
    EXPECT_EQ(res.at(demitido).at(item(papel::FeriasVencidas)), QStringLiteral("2500.00/220.00/*"));
    EXPECT_EQ(res.at(demitido).at(item(papel::FeriasProporcionais)), QStringLiteral("2291.70/201.67/*"));
    for (int s : {1, 2, 4}) EXPECT_EQ(v(res, demitido, papel::mediaRescisaoHoras(s, 0)), QStringLiteral("25.57")) << s;
    EXPECT_EQ(v(res, demitido, papel::mediaRescisaoHoras(3, 0)), QStringLiteral("0.00"));
    EXPECT_EQ(v(res, demitido, papel::TercoFeriasVencidas), QStringLiteral("833.33"));
    EXPECT_EQ(v(res, demitido, papel::TercoFeriasProporcionais), QStringLiteral("772.42"));
    // Gross 11059.62. INSS 7.5% of the balance 1250.00: 93.75; of the 13th salary
    // 208.30 + 2.16 + 625.00 + 25.57 = 861.03: 64.57. No income tax (1156.25 and 796.46 are
    // below the table). FGTS base: all but the vacation, 4636.60; deposit 370.93; fine 40% of
    // 9600.00 + 370.93 = 3988.37. Net 11059.62 - 93.75 - 64.57 = 10901.30.
    EXPECT_EQ(v(res, demitido, papel::TotalProventos), QStringLiteral("11059.62"));
    EXPECT_EQ(v(res, demitido, papel::Inss), QStringLiteral("93.75"));
    EXPECT_EQ(v(res, demitido, papel::Inss13), QStringLiteral("64.57"));
    EXPECT_EQ(v(res, demitido, papel::BaseInss13), QStringLiteral("861.03"));
    EXPECT_EQ(v(res, demitido, papel::Irrf), QStringLiteral("0.00"));
    EXPECT_EQ(v(res, demitido, papel::Irrf13), QStringLiteral("0.00"));
    EXPECT_EQ(v(res, demitido, papel::BaseFgts), QStringLiteral("4636.60"));
    EXPECT_EQ(v(res, demitido, papel::FgtsRescisao), QStringLiteral("370.93"));
    EXPECT_EQ(v(res, demitido, papel::MultaFgts), QStringLiteral("3988.37"));
    EXPECT_EQ(v(res, demitido, papel::LiquidoRescisao), QStringLiteral("10901.30"));
    EXPECT_EQ(v(res, demitido, papel::TotalDescontos), QStringLiteral("11059.62"));
    golden("envelope_rescisao", envelope(demitido));

    // ---- After his termination, still CONDICAO 1, no calculation pays him again: each passes
    // him over and names him in its log.
    const QString passado = QString::fromUtf8("Funcionário 000006 LUCAS MARTINS ROCHA: rescisão calculada em ") + mes +
                            QLatin1Char('/') + ano + QString::fromUtf8("; não calculado");
    {
        const QByteArray antes = linhasDoMes(QStringLiteral("F"), demitido);
        InteracaoCalculo interacao;
        MotorCalculo m(&interacao);
        m.abre();
        m.estado.ChamadaExterna = true;
        m.executa();
        m.fecha();
        EXPECT_EQ(linhasDoMes(QStringLiteral("F"), demitido), antes);
        EXPECT_EQ(interacao.linhas, QStringList{passado});
        EXPECT_EQ(m.Calculados(), 7);
        msgs.shown.clear();
    }
    {
        OpcoesAdiantamento o;
        o.codInicial = o.codFinal = demitido;
        CalculoAdiantamento a;
        EXPECT_EQ(a.executa(o), 0);
        EXPECT_EQ(a.linhas, QStringList{passado});
        EXPECT_EQ(linhas(QStringLiteral("A")).count(demitido), 0u);
    }
    tipoFolha("I");
    {
        OpcoesFerias o;
        o.codInicial = o.codFinal = demitido;
        medias::InteracaoMedias interacao;
        EXPECT_EQ(CalculoFerias(&interacao).executa(o), medias::FimMedias::NinguemCalculado);
        EXPECT_EQ(interacao.linhas, QStringList{passado});
        msgs.shown.clear();
    }

    // ---- 13th salary: BEATRIZ, 3500.00 a month,
    // admitted on 20 January, 11 months: r2(44 / 6 x 2.5 x 11) = 201.67 h = 3208.39. INSS 12%:
    // 385.0068 - 106.5864 = 278.4204, cut 278.42, the sum of the bands (113.85 + 114.8292 +
    // 49.7412; the table's rounded 106.59 gave 278.41). Income tax on 3208.39 - 278.42 =
    // 2929.97: r2(0.15 x 2929.97) - 394.16 = r2(439.4955) - 394.16 = 45.34. FGTS 8%: 256.67.
    // Net 3208.39 - 278.42 - 45.34 = 2884.63.
    // Through the form, which has no log: its closing box names him.
    tipoFolha("D");
    {
        TfoCalc13Medias form;
        form.ewMes9->setText(QStringLiteral("12"));
        form.resize(520, 220);
        form.show();
        QTest::qWait(20);
        form.BotaoCalcular13->click();
        EXPECT_EQ(msgs.texts(), QStringList{passado + QString::fromUtf8("\n\nProcedimento concluído!")});
        msgs.shown.clear();
    }
    golden("decimo", linhasDoMes(QStringLiteral("D")));
    const Linhas dec = linhas(QStringLiteral("D"));
    const QString beatriz = QStringLiteral("000008");
    EXPECT_EQ(dec.at(beatriz).at(item(papel::Horas13)), QStringLiteral("3208.39/201.67/*"));
    EXPECT_EQ(v(dec, beatriz, papel::Inss13), QStringLiteral("278.42"));
    EXPECT_EQ(v(dec, beatriz, papel::Irrf13), QStringLiteral("45.34"));
    EXPECT_EQ(v(dec, beatriz, papel::Fgts), QStringLiteral("256.67"));
    EXPECT_EQ(v(dec, beatriz, papel::Liquido), QStringLiteral("2884.63"));
    for (const QString& c : ativos) EXPECT_NE(v(dec, c, papel::Liquido), QStringLiteral("0.00")) << c.toStdString();
    EXPECT_EQ(v(dec, demitido, papel::Liquido), QStringLiteral("0.00"));
    // JOSÉ's commission averages over the 12 months up to March: his commissions (080, item 007)
    // 1200.00 / 12 = 100.00 and their reflex (079) 163.64 / 12 = 13.64; 13th base 9800.00 +
    // 100.00 + 13.64 = 9913.64.
    const QString jose = QStringLiteral("000003");
    EXPECT_EQ(v(dec, jose, papel::media13Comissao(1)), QStringLiteral("100.00"));
    EXPECT_EQ(v(dec, jose, papel::media13Comissao(0)), QStringLiteral("13.64"));
    EXPECT_EQ(v(dec, jose, papel::BaseInss13), QStringLiteral("9913.64"));
    golden("envelope_decimo", envelope(beatriz));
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
        {"TfoCadHistFolhaPag", {{"HCODIGO", "85"}, {"HNOME", "GRATIFICACAO"}}, "HISTFP", "HCODIGO", "085"},
        {"TfoCadOcorrenFixa", {{"FCODIGO", "99"}, {"FHISTORICO", "85"}}, "FIXAOCOR", "FHISTORICO", "085"},
        {"TfoCadResponsavel", {{"COD_RES", "7"}, {"NOME", "RESPONSAVEL SETE"}}, "RESPONSA", "COD_RES", "007"},
        {"TfoCadDependentes", {{"CODFUN", "7"}, {"NUMERO", "9"}, {"NOME_DEPEN", "FILHA"}}, "DEPENDE", "CODFUN", "000007"},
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
    // The dependant's number "9" in two digits, as the other rows hold it.
    EXPECT_EQ(contaLinhas(pasta(), "DEPENDE", "NUMERO", "09"), 1);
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

namespace {

// The server's plans of the statements the month's features run on the events tables, on a
// folder of the current layout and on one of the older (true). The statements are those the
// driver prepared while each feature ran on the demo company; the plans are asked for on
// tables of a real office's size, as the server plans a statement run many times (generic).
class PlanosDoServidorTest : public FolhaDemoTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!testserver::wanted()) GTEST_SKIP() << "the server's plans";
        if (GetParam()) qputenv("PAYMORA_SERVER_OLD_LAYOUT", "1");
        FolhaDemoTest::SetUp();
    }
    void TearDown() override
    {
        qunsetenv("PAYMORA_SERVER_OLD_LAYOUT");
        FolhaDemoTest::TearDown();
    }

    // Statement text -> its parameters' types, as the server inferred them.
    std::map<QString, QString> comandos;
    // Read after each feature: a change of a table's definition lets the statements go.
    void captura()
    {
        plat::Query q(pasta());
        q.setSql(QStringLiteral("SELECT statement, array_to_string(parameter_types, ',') FROM pg_prepared_statements"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString texto = q.field(0).asString();
            static const QRegularExpression tabelas(QStringLiteral("\\b(ocorrenc|calcocor)\\b"));
            if (tabelas.match(texto).hasMatch()) comandos[texto] = q.field(1).asString();
        }
    }

    // What is wrong with the plan of one statement; empty when nothing.
    static QStringList falhas(const QJsonObject& plano, const QString& texto)
    {
        QStringList out;
        const QString no = plano.value(QStringLiteral("Node Type")).toString();
        const QString tabela = plano.value(QStringLiteral("Relation Name")).toString();
        if (no == u"Seq Scan" && (tabela == u"ocorrenc" || tabela == u"calcocor"))
            out << QStringLiteral("leitura de toda a tabela %1").arg(tabela);
        // A sort of one employee's rows costs nothing, nor does one that puts the rowid after
        // an index's order; GRRF orders two months by a field order that no index has, on
        // SQLite too.
        static const QRegularExpression semIndice(QStringLiteral("order by codfun\\W+nulls first\\W+ocorrano\\W+nulls first\\W+ocorrmes"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const double linhas = plano.value(QStringLiteral("Plan Rows")).toDouble();
        QStringList chaves;
        for (const QJsonValue& k : plano.value(QStringLiteral("Sort Key")).toArray()) chaves << k.toString();
        for (const QJsonValue& k : plano.value(QStringLiteral("Presorted Key")).toArray()) chaves.removeOne(k.toString());
        static const QRegularExpression soRowid(QStringLiteral("^(\\w+\\.)?rowid( DESC)?$"));
        const bool soPelaLinha = chaves.size() == 1 && soRowid.match(chaves[0]).hasMatch();
        if ((no == u"Sort" || no == u"Incremental Sort") && linhas > 200 && !soPelaLinha && !semIndice.match(texto).hasMatch())
            out << QStringLiteral("ordenação de %1 linhas por %2").arg(linhas).arg(chaves.join(QStringLiteral(", ")));
        for (const QJsonValue& v : plano.value(QStringLiteral("Plans")).toArray()) out << falhas(v.toObject(), texto);
        return out;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Leiautes, PlanosDoServidorTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? std::string("antigo") : std::string("atual"); });

TEST_P(PlanosDoServidorTest, ServerOnly_EveryStatementOnTheEventsTablesHasAFittingPlan)
{
    testserver::Database* server = testserver::Database::current();
    ASSERT_NE(server, nullptr);
    const QString esquema = QStringLiteral("e__folha_empresa1_");
    ASSERT_EQ(server->exec(QStringLiteral("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = '%1.ocorrenc'::regclass")
                               .arg(esquema)),
              GetParam() ? "fillfactor=85" : "fillfactor=50");

    calcula();
    captura();
    calcula();
    captura();
    rescisao();
    captura();
    {
        DestinoRoteirizado destino;
        setMotorImpressao(&destino);
        ASSERT_TRUE(EmissaoFolha().Imprime(opcoesFolha())) << msgs.texts().join('\n').toStdString();
        setMotorImpressao(nullptr);
        msgs.shown.clear();
    }
    captura();
    {
        sefip::GeradorSefip gerador(ValoresSefipDoMes);
        ASSERT_TRUE(gerador.Gera(FormularioSefipDoMes())) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
    }
    captura();
    {
        grrf::FormularioGrrf f;
        f.evDtaPagFgts = plat::today().toString(QStringLiteral("dd/MM/yyyy"));
        f.evDtaAvPrev = QDate(plat::today().year(), plat::today().month(), 15).toString(QStringLiteral("dd/MM/yyyy"));
        f.evCodSaque = QStringLiteral("01");
        f.empresas = GradeEmpresasUsuario();
        ASSERT_TRUE(grrf::GeradorGrrf().Gera(f)) << msgs.texts().join('\n').toStdString();
        msgs.shown.clear();
    }
    captura();
    tipoFolha("I");
    {
        OpcoesFerias o;
        o.codInicial = o.codFinal = QStringLiteral("000005");
        EXPECT_EQ(CalculoFerias().executa(o), medias::FimMedias::Concluido);
        msgs.shown.clear();
    }
    captura();
    tipoFolha("D");
    {
        OpcoesDecimo o;
        o.meses = QStringLiteral("12");
        EXPECT_EQ(CalculoDecimo().executa(o), medias::FimMedias::Concluido);
        msgs.shown.clear();
    }
    captura();
    plat::DataSet::closeAll(QStringLiteral("planos"));
    // Every feature's own statements were seen (their texts as the driver sends them).
    const auto visto = [&](const char* trecho) {
        return std::any_of(comandos.begin(), comandos.end(), [&](const auto& c) { return c.first.contains(QLatin1String(trecho)); });
    };
    for (const char* trecho : {"UPDATE \"ocorrenc\" AS pm_t", "INSERT INTO \"ocorrenc\" SELECT * FROM unnest", "from \"calcocor\" where",
                               "delete from \"ocorrenc\"", "where ocorrano = $1 and hcodigo in", "and ocorrmes in ($",
                               "o.flag = '*' limit 1", "order by codfun", "ocorrano || ocorrmes >=", "and codfun between"})
        EXPECT_TRUE(visto(trecho)) << trecho;

    // An office of 2,000 employees with 30 rows each over six months, the last the demo's.
    server->exec(QStringLiteral(
        "SET search_path = \"%1\";"
        "INSERT INTO ocorrenc (ocorrano, ocorrmes, tipofolha, hcodigo, codfun, refer, valor, flag)"
        " SELECT to_char(d, 'YYYY'), to_char(d, 'MM'), 'F', lpad((900 + h)::text, 3, '0'), lpad((100000 + e)::text, 6, '0'),"
        " h, e * 10 + h, '*' FROM generate_series(date '2025-10-01', date '2026-03-01', interval '1 month') d,"
        " generate_series(1, 2000) e, generate_series(1, 30) h;"
        "INSERT INTO calcocor (ocorrano, ocorrmes, tipofolha, codfun, hcodigo)"
        " SELECT '2026', '03', 'F', lpad((100000 + e)::text, 6, '0'), lpad((900 + h)::text, 3, '0')"
        " FROM generate_series(1, 2000) e, generate_series(1, 30) h;"
        "ANALYZE ocorrenc; ANALYZE calcocor").arg(esquema));
    int n = 0;
    for (const auto& [texto, tipos] : comandos) {
        const int parametros = tipos.isEmpty() ? 0 : int(tipos.count(QLatin1Char(',')) + 1);
        QStringList nulos;
        for (int i = 0; i < parametros; ++i) nulos << QStringLiteral("NULL");
        const QString nome = QStringLiteral("pm_plano%1").arg(++n);
        const QByteArray json = server->exec(
            QStringLiteral("SET search_path = \"%1\"; SET plan_cache_mode = force_generic_plan; PREPARE %2%3 AS %4;"
                           " EXPLAIN (FORMAT JSON) EXECUTE %2%5")
                .arg(esquema, nome, parametros ? QLatin1Char('(') + tipos + QLatin1Char(')') : QString(), texto,
                     parametros ? QLatin1Char('(') + nulos.join(QLatin1Char(',')) + QLatin1Char(')') : QString()));
        const QJsonObject plano = QJsonDocument::fromJson(json).array().at(0).toObject().value(QStringLiteral("Plan")).toObject();
        ASSERT_FALSE(plano.isEmpty()) << texto.toStdString();
        EXPECT_EQ(falhas(plano, texto), QStringList()) << texto.toStdString() << "\n" << json.constData();
    }
    EXPECT_GT(n, 8);
}
