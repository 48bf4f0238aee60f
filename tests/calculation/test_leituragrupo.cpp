// The rows of other periods and the month's shift rows that the engine reads for a stretch of
// employees at once: each employee gets its own rows wherever the stretches and the groups end,
// and a group sees what was saved before it started, also for employees that an earlier group
// had read.
#include "calcfixture.h"
#include "data/dbtraffic.h"
#include "domain/linhascalculadas.h"
#include "support/testserver.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class InteracaoPorFuncionario : public InteracaoTeste {
public:
    void avancaFuncionario() override
    {
        if (antesDoFuncionario) antesDoFuncionario(++funcionario);
    }
    std::function<void(int)> antesDoFuncionario;   // 1 for the first employee of the walk
    int funcionario = 0;
};

class LeituraGrupoTest : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        item("843");
        item("853", {{"HPRODESC", 2}});
        papel("043", "843");   // the advance payroll's amount
        papel("053", "853");   // its discount in the monthly payroll
        for (const char* c : {"000001", "000002", "000003", "000004", "000005"}) funcionario(c);
        for (const auto& [c, v] : {std::pair{"000001", 101.0}, {"000002", 102.0}, {"000004", 104.0}, {"000005", 105.0}})
            adiantamento(c, v);
        // Not the month's advance: another month, another type.
        evento("000003", "843", 0, 903, "", "A", "02");
        evento("000003", "843", 0, 913, "", "I");
        // Shift hours (normal hours, amounts kept as written); not the month's: another
        // month, another type.
        item("077", {{"HPARAMETRO", 3}});
        papel("077", "077");
        grava("PLANTOES", {{"COD_PLANTA", "A"}, {"NOME", "PLANTAO"}, {"HRS_NORMA", 1.0}});
        for (const auto& [c, q] : {std::pair{"000001", 2.0}, {"000004", 4.0}}) plantoes(c, q);
        plantoes("000003", 30, "02");
        plantoes("000003", 31, "03", "I");
        calculadas::GaranteTabela(pasta);
    }
    void plantoes(const char* codfun, double quantidade, const char* mes = "03", const char* tipo = "F")
    {
        grava("MOVPLANT", {{"PLANT_ANO", "2026"}, {"PLANT_MES", mes}, {"TIPOFOLHA", tipo}, {"CODFUN", codfun},
                           {"COD_PLANTA", "A"}, {"QUANTIDADE", quantidade}});
    }
    void adiantamento(const char* codfun, double valor) { evento(codfun, "843", 0, valor, "", "A"); }
    void executa(const char* sql)
    {
        plat::Query q(pasta);
        q.setSql(QString::fromLatin1(sql));
        q.execSQL();
    }
    static Linha desconto(const char* valor) { return {"853", "0.00", valor, "", "*"}; }
    static Linha horas(const char* refer) { return {"077", refer, "1.00", "CC01", "*"}; }
};

struct Caso {
    const char* nome;
    int funcionariosPorLote, msPorLote;
    const char *inicial, *final;
    bool mudaAntesDoTerceiro;   // rows saved between the second employee's group and the third's
    std::map<QString, std::vector<Linha>> esperado;
};

} // namespace

TEST_F(LeituraGrupoTest, EachEmployeeGetsItsOwnRowsOfOtherPeriods)
{
    const std::vector<Linha> antes[] = {
        {horas("2.00"), desconto("101.00")}, {desconto("102.00")}, {}, {horas("4.00"), desconto("104.00")}, {desconto("105.00")}};
    auto todos = [&] {
        std::map<QString, std::vector<Linha>> r;
        for (int i = 0; i < 5; ++i) r[QStringLiteral("00000%1").arg(i + 1)] = antes[i];
        return r;
    };
    auto com = [&](std::map<QString, std::vector<Linha>> r, std::initializer_list<std::pair<const char*, std::vector<Linha>>> m) {
        for (const auto& [c, l] : m) r[QString::fromLatin1(c)] = l;
        return r;
    };
    const Caso casos[] = {
        {"one group, one stretch", 100, 1000000, "", "", false, todos()},
        {"stretches of two employees", 2, 1000000, "", "", false, todos()},
        {"a range of the run", 2, 1000000, "000002", "000004", false, com(todos(), {{"000001", {}}, {"000005", {}}})},
        {"a group an employee, rows changed meanwhile", 100, 0, "", "", true,
         com(todos(), {{"000003", {desconto("333.00")}}, {"000004", {horas("4.00"), desconto("444.00")}},
                       {"000005", {horas("5.00")}}})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa("DELETE FROM OCORRENC WHERE TIPOFOLHA = 'F'");
        executa("DELETE FROM CALCOCOR");
        InteracaoPorFuncionario i;
        i.antesDoFuncionario = [&](int n) {
            if (!c.mudaAntesDoTerceiro || n != 3) return;
            executa("UPDATE OCORRENC SET VALOR = 444 WHERE CODFUN = '000004' AND TIPOFOLHA = 'A'");
            executa("DELETE FROM OCORRENC WHERE CODFUN = '000005' AND TIPOFOLHA = 'A'");
            adiantamento("000003", 333);
            plantoes("000005", 5);
        };
        MotorCalculo m(&i);
        m.abre();
        m.CodInicial = QString::fromLatin1(c.inicial);
        m.CodFinal = QString::fromLatin1(c.final);
        m.estado.ChamadaExterna = true;
        m.funcionariosPorLote = c.funcionariosPorLote;
        m.msPorLote = c.msPorLote;
        m.passosAntesEventos.resize(1);   // the shift hours
        std::erase_if(m.passosGerados, [](const PassoFolha& p) { return p.numero != 10; });   // the advance's discount
        m.executa();
        m.fecha();
        for (const auto& [codfun, linhasEsperadas] : c.esperado)
            EXPECT_EQ(linhas(codfun.toLatin1().constData()), linhasEsperadas) << codfun.toStdString();
        if (c.mudaAntesDoTerceiro) {
            executa("UPDATE OCORRENC SET VALOR = 104 WHERE CODFUN = '000004' AND TIPOFOLHA = 'A'");
            executa("DELETE FROM OCORRENC WHERE CODFUN = '000003' AND TIPOFOLHA = 'A' AND OCORRMES = '03'");
            adiantamento("000005", 105);
            executa("DELETE FROM MOVPLANT WHERE CODFUN = '000005'");
        }
    }
}

// On a server a run takes its employees a stretch at a time: their locks and reads go a few
// statements for the whole stretch, so that an employee's own are her savepoint and her
// writes; the locks end with each group, none is left after the run.
class TrechoTest : public CalcTest {};

TEST_F(TrechoTest, ServerOnly_ARunTakesItsEmployeesAStretchAtATimeAndLeavesNoLock)
{
    constexpr int kFuncionarios = 120;
    item("604", {{"HPARAMETRO", 3}});
    for (int i = 1; i <= kFuncionarios; ++i) {
        const QByteArray c = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
        funcionario(c.constData());
        evento(c.constData(), "604", 0, 20);
    }
    const auto travas = [] { return testserver::Database::current()->advisoryLocks(); };
    const int antes = travas();
    calcula();
    const long long comandos = plat::serverTraffic().statements.load();
    calcula();
    // 120 employees one at a time sent over 6 statements each (her locks, her record, events
    // and re-run records read again, her savepoint and its release); a stretch sends 4 for 50.
    const double porFuncionario = double(plat::serverTraffic().statements.load() - comandos) / kFuncionarios;
    EXPECT_LT(porFuncionario, 4.0);
    EXPECT_EQ(travas(), antes);
    for (int i : {1, 50, 51, 120}) {
        const QByteArray c = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
        EXPECT_EQ(linhas(c.constData()), (std::vector<Linha>{{"604", "0.00", "20.00", "CC01", ""}})) << i;
    }
}
