// Two workstations on one company at once: a calculation here while the other saves events,
// holds an event row, calculates another range, undoes a calculation or edits a registration
// row. Nothing is lost or doubled, and no wait outlasts the layer's busy timeout unannounced.
#include "estacoesfixture.h"

#include "calculation/descalcula.h"
#include "platform/clock.h"
#include "registration/cadastro.h"
#include "registration/membros.h"
#include "shell/globais.h"

#include <QCoreApplication>
#include <QSysInfo>

class EstacoesMesmoMesTest : public EstacoesTest {};

namespace {
// Wraps a generated step of the engine: `antes` runs first.
void antesDoPasso(MotorCalculo& m, int numero, std::function<void(MotorCalculo&)> antes)
{
    auto passo = m.passosGerados.at(numero - 1).executa;
    m.passosGerados.at(numero - 1).executa = [passo, antes](MotorCalculo& m) {
        antes(m);
        if (passo) passo(m);
    };
}
} // namespace

TEST_F(EstacoesMesmoMesTest, EventsOfAnotherEmployeeSavedWhileTheMonthIsCalculated)
{
    constexpr int kFuncionarios = 120;
    funcionarios(kFuncionarios);
    Estacao outra({QStringLiteral("eventos"), pasta, codigo(1), QStringLiteral("5")});
    ASSERT_TRUE(outra.iniciou);
    QElapsedTimer t;
    t.start();
    // The other workstation starts saving once employee 1 is behind the run.
    calcula({}, {}, true, [&](MotorCalculo& m) {
        antesDoPasso(m, 1, [&](MotorCalculo& m) {
            if (m.func().func.CODFUN == codigo(3)) outra.diz("go");
        });
    });
    Figura("calculation of 120 employees while the other saves 5 events", t.elapsed());
    const QString fim = outra.linha();
    ASSERT_TRUE(fim.startsWith(QLatin1String("GRAVADOS 5 "))) << fim.toStdString();
    const int maisLonga = fim.section(u' ', 2).toInt();
    Figura("longest event save while the run went on", maisLonga);
    EXPECT_LT(maisLonga, plat::busyTimeout());
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();

    for (int i = 2; i <= kFuncionarios; ++i) EXPECT_EQ(linhasDe(i), calculado()) << i;
    // Employee 1 was behind the run: the new events wait, unpriced, for the next one.
    std::vector<Linha> antes = calculado();
    for (int i = 701; i <= 705; ++i) antes.insert(antes.end() - 1, {QString::number(i), "10.00", "0.00", "", ""});
    EXPECT_EQ(linhasDe(1), antes);
    calcula(codigo(1), codigo(1));
    std::vector<Linha> depois = calculado(QStringLiteral("100.00"));
    depois.back().valor = QStringLiteral("600.00");
    for (int i = 701; i <= 705; ++i) depois.insert(depois.end() - 1, {QString::number(i), "10.00", "100.00", "CC01", ""});
    EXPECT_EQ(linhasDe(1), depois);
    EXPECT_EQ(registros(codigo(1)), 2);
}

// The events screen of the other workstation saves an event of employee 3 while this run's
// group, which holds her calculated, is still open (a pause scripted in the run, before
// employee 4). The save waits for the group's commit and then takes her calculated rows, so
// that she is to be calculated again with the event; past its busy timeout it tells the
// clerk and keeps the event pending. Either way she never stands calculated without it.
struct CasoEventoNoGrupo {
    const char* nome;
    const char* esperaMs;   // the other's busy timeout
    bool gravaNaEspera;     // its save gets through once the group ends
};

class EventoNoGrupoTest : public EstacoesTest, public testing::WithParamInterface<CasoEventoNoGrupo> {};

INSTANTIATE_TEST_SUITE_P(Esperas, EventoNoGrupoTest,
                         testing::Values(CasoEventoNoGrupo{"EsperaOGrupo", "10000", true},
                                         CasoEventoNoGrupo{"DesisteEAvisa", "1000", false}),
                         [](const testing::TestParamInfo<CasoEventoNoGrupo>& i) { return std::string(i.param.nome); });

TEST_P(EventoNoGrupoTest, AnEventSavedBesideTheOpenGroupOfItsEmployee)
{
    const CasoEventoNoGrupo caso = GetParam();
    const QString tovian = QStringLiteral("c:\\arquivos de programas\\tovian\\Dados\\");
    plat::forceDirectories(tovian);
    funcionarios(5);
    Estacao outra({QStringLiteral("ocorrencia"), pasta, tovian, codigo(3), QString::fromLatin1(caso.esperaMs)});
    ASSERT_EQ(outra.linha(), QStringLiteral("PRONTA"));
    // The payroll user of this workstation, logged in after its connections opened.
    plat::setPayrollUser(QString::fromUtf8("JOÃO SUPERVISOR"));
    QString noGrupo;
    bool pausou = false;
    calcula({}, {}, true, [&](MotorCalculo& m) {
        m.msPorLote = 60000;   // one group for the five
        antesDoPasso(m, 1, [&](MotorCalculo& m) {
            if (m.func().func.CODFUN != codigo(4) || std::exchange(pausou, true)) return;
            outra.diz("go");
            // Longer than the refusing save waits, shorter than the waiting one.
            noGrupo = outra.linha(5000);
        });
    });
    ASSERT_TRUE(pausou);
    const QString depois = noGrupo.isEmpty() ? outra.linha() : QString();
    std::vector<Linha> pendente = {{"601", "10.00", "100.00", "CC01", ""}, {"701", "10.00", "0.00", "CC01", ""}};
    if (caso.gravaNaEspera) {
        EXPECT_EQ(noGrupo, QString()) << "saved beside the open group";
        EXPECT_EQ(depois, QStringLiteral("GRAVADO"));
    } else {
        EXPECT_TRUE(noGrupo.startsWith(QLatin1String("RECUSADO 1 "))) << noGrupo.toStdString();
        if (testserver::wanted()) {
            EXPECT_TRUE(noGrupo.contains(QString::fromUtf8("O funcionário 000003 está sendo calculado"))) << noGrupo.toStdString();
            // Who holds her: this workstation's program, account, host and payroll user.
            EXPECT_TRUE(noGrupo.contains(QStringLiteral("(em uso por ") + QCoreApplication::applicationName() + u' '))
                << noGrupo.toStdString();
            EXPECT_TRUE(noGrupo.contains(QStringLiteral(" (JOAO SUPERVISOR)): nada foi alterado"))) << noGrupo.toStdString();
        }
        // Calculated without the event, which waits typed on the other screen.
        EXPECT_EQ(linhasDe(3), calculado());
        EXPECT_EQ(registros(codigo(3)), 2);
        outra.diz("go");
        EXPECT_EQ(outra.linha(), QStringLiteral("GRAVADO"));
    }
    EXPECT_EQ(linhasDe(3), pendente);
    EXPECT_EQ(registros(codigo(3)), 0);
    for (int i : {1, 2, 4, 5}) EXPECT_EQ(linhasDe(i), calculado()) << i;
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();
    calcula(codigo(3), codigo(3));
    std::vector<Linha> comEvento = calculado();
    comEvento.back().valor = QStringLiteral("200.00");
    comEvento.insert(comEvento.end() - 1, {"701", "10.00", "100.00", "CC01", ""});
    EXPECT_EQ(linhasDe(3), comEvento);
    plat::setPayrollUser(QString());
}

// The other workstation edits an event row of an employee of the run (the whole company or a
// range of it): the open edit holds her events key, so the engine meets her as locked and
// asks, with no write batch open.
struct CasoBloqueio {
    const char* nome;
    bool tentaDeNovo;     // the answer: retry once the other posted, or give up
    bool faixa = false;   // the run of employees 2 to 5 only
};

class BloqueioTest : public EstacoesTest, public testing::WithParamInterface<CasoBloqueio> {};

INSTANTIATE_TEST_SUITE_P(Respostas, BloqueioTest,
                         testing::Values(CasoBloqueio{"TentaDeNovo", true}, CasoBloqueio{"Desiste", false},
                                         CasoBloqueio{"FaixaTentaDeNovo", true, true}, CasoBloqueio{"FaixaDesiste", false, true}),
                         [](const testing::TestParamInfo<CasoBloqueio>& i) { return std::string(i.param.nome); });

TEST_P(BloqueioTest, AnEventRowHeldByTheOtherWorkstation)
{
    const CasoBloqueio caso = GetParam();
    funcionarios(6);
    Estacao outra({QStringLiteral("segura"), pasta, codigo(3), QStringLiteral("601")});
    ASSERT_EQ(outra.linha(), QStringLiteral("SEGURO 10"));
    qint64 respostaOutra = -1;
    bool marcadaNaPergunta = false;
    bool proximoLivreNaPergunta = false;
    interacao.respostas = {caso.tentaDeNovo};
    interacao.antesDeResponder = [&] {
        marcadaNaPergunta = CalculoEmAndamento::NaPasta(pasta);
        // The next employee's record, which a server run locks ahead, is nobody's while the
        // clerk is asked.
        plat::Table proximo(pasta, QStringLiteral("CADFUN.DB"));
        proximo.open();
        if (proximo.findKey({{QStringLiteral("CODFUN"), codigo(4)}})) {
            try {
                proximo.edit();
                proximoLivreNaPergunta = true;
                proximo.cancel();
            } catch (const plat::LockConflict&) {
            }
        }
        if (!caso.tentaDeNovo) return;
        // The clerk at the other workstation stores 20 hours; the question then retries.
        QElapsedTimer t;
        t.start();
        outra.diz("post 20");
        EXPECT_EQ(outra.linha(), QStringLiteral("POSTADO"));
        respostaOutra = t.elapsed();
    };
    QElapsedTimer t;
    t.start();
    if (caso.faixa) calcula(codigo(2), codigo(5));
    else calcula();
    if (!caso.faixa) Figura(caso.tentaDeNovo ? "run with a retried locked row" : "run with a locked row given up", t.elapsed());
    if (respostaOutra >= 0) Figura("the other's post while the question was open", respostaOutra);
    EXPECT_EQ(interacao.perguntas, 1);
    EXPECT_TRUE(marcadaNaPergunta);
    EXPECT_TRUE(proximoLivreNaPergunta);
    for (int i : {1, 2, 4, 5, 6}) EXPECT_EQ(linhasDe(i), caso.faixa && (i == 1 || i == 6) ? intocado() : calculado()) << i;
    if (caso.tentaDeNovo) {
        EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();
        EXPECT_EQ(linhasDe(3), calculado(QStringLiteral("200.00"), QStringLiteral("20.00")));
        EXPECT_EQ(registros(codigo(3)), 2);
    } else {
        EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("FUNCIONARIO FUNC 000003 NAO CALCULADO")});
        EXPECT_EQ(linhasDe(3), intocado());
        EXPECT_EQ(registros(codigo(3)), 0);
        outra.diz("cancela");
        EXPECT_EQ(outra.linha(), QStringLiteral("CANCELADO"));
    }
}

TEST_F(EstacoesMesmoMesTest, TwoCalculationsOfDisjointRangesAtOnce)
{
    constexpr int kFuncionarios = 60;
    funcionarios(kFuncionarios);
    Estacao outra({QStringLiteral("calcula"), pasta, codigo(31), codigo(kFuncionarios)});
    ASSERT_EQ(outra.linha(), QStringLiteral("INICIO"));
    QElapsedTimer t;
    t.start();
    calcula(codigo(1), codigo(30));
    Figura("this run of 30 employees", t.elapsed());
    const QStringList dela = outra.ate(QStringLiteral("FIM"));
    ASSERT_FALSE(dela.isEmpty());
    EXPECT_EQ(dela.size(), 1) << dela.join(u'|').toStdString();
    ASSERT_TRUE(dela.last().startsWith(QLatin1String("FIM"))) << dela.join(u'|').toStdString();
    Figura("the other's run of 30 employees", dela.last().section(u' ', 1).toInt());
    Figura("both runs", t.elapsed());
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();
    for (int i = 1; i <= kFuncionarios; ++i) {
        EXPECT_EQ(linhasDe(i), calculado()) << i;
        EXPECT_EQ(registros(codigo(i)), 2) << i;
    }
}

// A row posted inside a write batch: on a server, where the other workstation may write while
// the batch is open, it stays locked for the other until the batch ends (the other would edit
// it as it was before the batch); this process's cursors edit it again meanwhile.
TEST_F(EstacoesMesmoMesTest, ARowPostedInABatchIsEditedByTheOtherWorkstationOnlyAsCommitted)
{
    funcionarios(1);
    auto seguraFora = [&] {
        Estacao outra({QStringLiteral("segura"), pasta, codigo(1), QStringLiteral("601")});
        const QString r = outra.linha();
        outra.diz("cancela");
        return r;
    };
    {
        plat::WriteBatch lote(pasta);
        auto t = seguraEvento("000001", "601");
        t->fieldByName(QStringLiteral("REFER")).setAsFloat(12);
        t->post();
        auto outroCursor = seguraEvento("000001", "601");
        EXPECT_EQ(outroCursor->state(), plat::DataSetState::Edit);
        outroCursor->cancel();
        const QString durante = seguraFora();
        if (testserver::wanted()) {
            // The box names the workstation that holds the row: this one's program, user and host.
            EXPECT_TRUE(durante.startsWith(QString::fromUtf8("ERRO Registro bloqueado por outro usuário (tabela OCORRENC): em uso por ") +
                                           QCoreApplication::applicationName() + u' '))
                << durante.toStdString();
            EXPECT_TRUE(durante.contains(QSysInfo::machineHostName().left(8))) << durante.toStdString();
        } else {
            EXPECT_EQ(durante, QStringLiteral("SEGURO 10"));   // the batch shuts out its write
        }
        lote.commit();
    }
    EXPECT_EQ(seguraFora(), QStringLiteral("SEGURO 12"));
    {
        // Posted unchanged (the calculation's employee record): still the batch's until it ends.
        plat::WriteBatch lote(pasta);
        seguraEvento("000001", "601")->post();
        (void)linhasDe(1);   // a read sends whatever waits to go to the server
        if (testserver::wanted()) {
            EXPECT_TRUE(seguraFora().startsWith(QLatin1String("ERRO Registro bloqueado")));
        }
        lote.commit();
    }
    EXPECT_EQ(seguraFora(), QStringLiteral("SEGURO 12"));
    {
        plat::WriteBatch lote(pasta);
        auto t = seguraEvento("000001", "601");
        t->deleteRecord();
        if (testserver::wanted()) {
            EXPECT_TRUE(seguraFora().startsWith(QLatin1String("ERRO Registro bloqueado")));
        }
        lote.rollback();
    }
    EXPECT_EQ(seguraFora(), QStringLiteral("SEGURO 12"));
}

// The undo deletes the calculated rows by a statement, which no record lock holds back: the
// other workstation's pending edit of one of them is told, not taken for stored.
TEST_F(EstacoesMesmoMesTest, AnEditOfARowTheUndoDeletedMeanwhileIsNotTakenForStored)
{
    funcionarios(1);
    calcula();
    Estacao outra({QStringLiteral("segura"), pasta, codigo(1), QStringLiteral("158")});
    ASSERT_TRUE(outra.linha().startsWith(QLatin1String("SEGURO")));
    DescalculaControle d(pasta);
    d.valores = {QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("F"), codigo(1)};
    EXPECT_EQ(d.Apaga(), 2);
    outra.diz("post 5");
    EXPECT_EQ(outra.linha(), QString::fromUtf8("ERRO O registro foi excluído por outro usuário (tabela OCORRENC)"));
    EXPECT_EQ(linhasDe(1), (std::vector<Linha>{{"601", "10.00", "100.00", "CC01", ""}}));
}

// On a server the event rows' writes go without waiting for the server. One that it refuses
// later (a trigger here, on employee 3's rows) dooms the group's batch: the run stops with the
// reason, and each employee is wholly calculated or untouched, its rows and records alike.
TEST_F(EstacoesMesmoMesTest, ServerOnly_AWriteTheServerRefusesLateLeavesEachEmployeeWholeOrUntouched)
{
    if (!testserver::wanted()) GTEST_SKIP() << "writes sent without waiting";
    constexpr int kFuncionarios = 5;
    funcionarios(kFuncionarios);
    plat::Query sql(pasta);
    sql.setSql(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                              " IF NEW.codfun = '000003' THEN RAISE EXCEPTION 'valor recusado'; END IF; RETURN NEW; END $$"));
    sql.execSQL();
    sql.setSql(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON OCORRENC FOR EACH ROW EXECUTE FUNCTION recusa()"));
    sql.execSQL();
    QString erro;
    try {
        calcula();
    } catch (const plat::DbError& e) {
        erro = e.text();
    }
    EXPECT_EQ(erro, QString::fromUtf8("O lote de gravação foi desfeito por um erro anterior: "
                                      "Erro do banco de dados (OCORRENC): valor recusado"));
    for (int i = 1; i <= kFuncionarios; ++i) {
        const bool inteiro = linhasDe(i) == calculado();
        EXPECT_TRUE(inteiro || linhasDe(i) == intocado()) << i;
        EXPECT_EQ(registros(codigo(i)), inteiro ? 2 : 0) << i;
        if (i >= 3) {
            EXPECT_FALSE(inteiro) << i;
        }
    }
    sql.setSql(QStringLiteral("DROP TRIGGER recusa ON OCORRENC"));
    sql.execSQL();
    calcula();
    for (int i = 1; i <= kFuncionarios; ++i) EXPECT_EQ(linhasDe(i), calculado()) << i;
}

// On a server a generated row of an item the employee had none of goes without waiting. When
// the other workstation stores that key meanwhile (after the events loop read the employee's
// rows), the group's commit fails on it: the group is calculated again, its inserts waiting,
// and the other workstation's row is kept as typed. The group's boxes and log lines come once.
TEST_F(EstacoesMesmoMesTest, ServerOnly_AGeneratedKeyTheOtherWorkstationStoresMeanwhileRedoesTheGroup)
{
    if (!testserver::wanted()) GTEST_SKIP() << "inserts sent without waiting";
    testserver::Database* servidor = testserver::Database::current();
    ASSERT_NE(servidor, nullptr);
    constexpr int kFuncionarios = 5;
    funcionarios(kFuncionarios);
    papel("027", "000");   // unconfigured: a pair of boxes an employee
    plat::Query sql(pasta);
    sql.setSql(QStringLiteral("SELECT current_schema()"));
    sql.open();
    const QString esquema = sql.field(0).asString();
    sql.close();
    int vezes = 0;
    calcula({}, {}, true, [&](MotorCalculo& m) {
        m.msPorLote = 60000;   // one group for the five
        antesDoPasso(m, 21, [&](MotorCalculo& m) {
            if (m.func().func.CODFUN == codigo(3) && ++vezes == 1)
                servidor->exec(QStringLiteral("INSERT INTO \"%1\".ocorrenc (ocorrano, ocorrmes, tipofolha, hcodigo, codfun, valor)"
                                              " VALUES ('2026', '03', 'F', '912', '000003', 7)").arg(esquema));
        });
    });
    EXPECT_EQ(vezes, 2);
    for (int i = 1; i <= kFuncionarios; ++i) {
        if (i == 3) continue;
        EXPECT_EQ(linhasDe(i), calculado()) << i;
        EXPECT_EQ(registros(codigo(i)), 2) << i;
    }
    // The redone events loop priced the other workstation's row as any typed row.
    EXPECT_EQ(linhasDe(3), (std::vector<Linha>{{"158", "0.00", "2200.00", "", "*"}, {"601", "10.00", "100.00", "CC01", ""},
                                               {"912", "0.00", "0.00", "CC01", ""}}));
    EXPECT_EQ(registros(codigo(3)), 1);
    QStringList caixas;
    for (int i = 1; i <= kFuncionarios; ++i)
        caixas << calc::MensagensPapelSemHistorico(QStringLiteral("027"), calc::AvisoPapel::Ocorrencia);
    EXPECT_EQ(interacao.mensagens, caixas);
    EXPECT_EQ(interacao.linhas.filter(QStringLiteral("ocorrência 912 digitada mantida")).size(), 1);
    QStringList unicas = interacao.linhas;
    unicas.removeDuplicates();
    EXPECT_EQ(interacao.linhas, unicas);
}

// Both workstations calculate the whole company at once: where one meets an employee the
// other is calculating, it gives up on that one, which the other calculates.
TEST_F(EstacoesMesmoMesTest, TwoCalculationsOfTheSameEmployeesAtOnce)
{
    constexpr int kFuncionarios = 60;
    funcionarios(kFuncionarios);
    Estacao outra({QStringLiteral("calcula"), pasta, QString(), QString()});
    ASSERT_EQ(outra.linha(), QStringLiteral("INICIO"));
    QElapsedTimer t;
    t.start();
    calcula();
    Figura("this run of 60 employees beside the other's", t.elapsed());
    QStringList dela;
    for (QString l = outra.linha(); !l.isNull(); l = outra.linha()) {
        dela << l;
        if (l == u"PERGUNTA") outra.diz("nao");
        if (l.startsWith(QLatin1String("FIM"))) break;
    }
    ASSERT_FALSE(dela.isEmpty());
    ASSERT_TRUE(dela.last().startsWith(QLatin1String("FIM"))) << dela.join(u'|').toStdString();
    Figura("employees given up here", interacao.mensagens.size(), "");
    Figura("employees given up there", dela.count(QStringLiteral("PERGUNTA")), "");
    for (int i = 1; i <= kFuncionarios; ++i) {
        EXPECT_EQ(linhasDe(i), calculado()) << i;
        EXPECT_EQ(registros(codigo(i)), 2) << i;
    }
}

// The undo of one employee's calculation, run here while the other workstation calculates.
TEST_F(EstacoesMesmoMesTest, UndoWhileTheOtherWorkstationCalculates)
{
    constexpr int kFuncionarios = 20;
    funcionarios(kFuncionarios);
    calcula();
    auto desfaz = [&](int i) {
        DescalculaControle d(pasta);
        d.valores = {QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("F"), codigo(i)};
        QElapsedTimer t;
        t.start();
        const int apagadas = d.Apaga();
        Figura("undo of one employee during the other's run", t.elapsed());
        return apagadas;
    };
    // The other run stops at employee 10, whose record is held here: no batch of it is open
    // while it asks, and its mark stays.
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    cad.open();
    ASSERT_TRUE(cad.findKey({{QStringLiteral("CODFUN"), codigo(10)}}));
    cad.edit();
    Estacao outra({QStringLiteral("calcula"), pasta, QString(), QString()});
    const QStringList ate = outra.ate(QStringLiteral("PERGUNTA"));
    ASSERT_EQ(ate, (QStringList{QStringLiteral("INICIO"), QStringLiteral("PERGUNTA")}));
    EXPECT_TRUE(CalculoEmAndamento::NaPasta(pasta));
    EXPECT_EQ(desfaz(5), 2);    // calculated again already by the other run
    EXPECT_EQ(desfaz(15), 2);   // not reached yet
    outra.diz("nao");
    const QStringList resto = outra.ate(QStringLiteral("FIM"));
    cad.cancel();
    ASSERT_FALSE(resto.isEmpty());
    EXPECT_EQ(resto.first(), QStringLiteral("CAIXA FUNCIONARIO FUNC 000010 NAO CALCULADO"));
    EXPECT_TRUE(resto.last().startsWith(QLatin1String("FIM"))) << resto.join(u'|').toStdString();
    for (int i = 1; i <= kFuncionarios; ++i) {
        if (i == 5) {
            // Undone behind the run: its typed row keeps the price of its last calculation.
            EXPECT_EQ(linhasDe(i), (std::vector<Linha>{{"601", "10.00", "100.00", "CC01", ""}}));
            EXPECT_EQ(registros(codigo(i)), 0);
        } else {
            EXPECT_EQ(linhasDe(i), calculado()) << i;
            EXPECT_EQ(registros(codigo(i)), 2) << i;
        }
    }

    // Undone while the other run goes on at full speed: each employee ends either wholly
    // calculated or wholly undone, never in between.
    Estacao corrida({QStringLiteral("calcula"), pasta, QString(), QString()});
    ASSERT_EQ(corrida.linha(), QStringLiteral("INICIO"));
    for (int i : {20, 12, 3, 17}) desfaz(i);
    const QStringList fim = corrida.ate(QStringLiteral("FIM"));
    ASSERT_EQ(fim.size(), 1) << fim.join(u'|').toStdString();
    for (int i = 1; i <= kFuncionarios; ++i) {
        const std::vector<Linha> l = linhasDe(i);
        if (l == calculado()) EXPECT_EQ(registros(codigo(i)), 2) << i;
        else {
            EXPECT_EQ(l, (std::vector<Linha>{{"601", "10.00", "100.00", "CC01", ""}})) << i;
            EXPECT_EQ(registros(codigo(i)), 0) << i;
        }
    }
}

// The job-position screen of the same row on two workstations, through its controller.
TEST_F(EstacoesMesmoMesTest, RegistrationScreensOfTheSameRow)
{
    plat::FixedClock relogio(QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
    plat::ScriptedMessages caixas;
    const QString tovian = cargosDaTela();

    CadastroControle aqui(*DescricaoMembro(QStringLiteral("TfoCadCargos")));
    aqui.abreTabelas();
    auto naLinha = [&] { return aqui.TabelaPadraoForm.findKey({{QStringLiteral("COD_CARGOS"), QStringLiteral("001")}}); };
    ASSERT_TRUE(naLinha());
    ASSERT_TRUE(aqui.altera(false));

    Estacao outra({QStringLiteral("cargo"), pasta, tovian, QStringLiteral("001")});
    QElapsedTimer t;
    t.start();
    outra.diz("altera");
    const QString recusa = outra.linha();
    Figura("the second edit's refusal", t.elapsed());
    EXPECT_TRUE(recusa.startsWith(QLatin1String("RECUSADO ")) && recusa.contains(QString::fromUtf8("bloqueado por outro usuário")))
        << recusa.toStdString();
    EXPECT_LT(t.elapsed(), plat::busyTimeout());

    aqui.dsTabelaPadraoForm.setFieldText(QStringLiteral("NOME_CARGO"), QStringLiteral("GERENTE"));
    ASSERT_TRUE(aqui.grava(aqui.textoLog(aqui.descricao().logAlteracao)));
    outra.diz("le");
    EXPECT_EQ(outra.linha(), QStringLiteral("NOME GERENTE"));
    outra.diz("altera");
    EXPECT_EQ(outra.linha(), QStringLiteral("ALTERANDO"));
    // Now this one is refused while the other edits.
    ASSERT_TRUE(naLinha());
    EXPECT_FALSE(aqui.altera(false));
    EXPECT_TRUE(caixas.texts().join(u'|').contains(QString::fromUtf8("bloqueado por outro usuário"))) << caixas.texts().join(u'|').toStdString();
    outra.diz("nome DIRETOR");
    EXPECT_EQ(outra.linha(), QStringLiteral("GRAVADO"));
    ASSERT_TRUE(naLinha());
    EXPECT_EQ(aqui.TabelaPadraoForm.fieldByName(QStringLiteral("NOME_CARGO")).asString(), QStringLiteral("DIRETOR"));
    EXPECT_TRUE(aqui.altera(false));
    aqui.cancela();
    ASSERT_TRUE(outra.termina());
    aqui.fechaTabelas();

    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT COD_CARGOS, NOME_CARGO FROM CARGOS ORDER BY COD_CARGOS"));
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next()) linhas << q.field(0).asString() + u' ' + q.field(1).asString();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("001 DIRETOR"), QStringLiteral("002 MOTORISTA")}));
}
