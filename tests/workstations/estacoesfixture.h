#pragma once
// Two workstations on one company: this process and the helper estacao_helper, started as a
// process of its own on the same folder (its tables on SQLite or, under the server backend, on
// the server). The company is the calculation tests' one, with employees 000001... that each
// have 10 hours of the item 601 in March 2026, the salary and total roles, and the items
// 701... that the other workstation's events use.
#include "estacao.h"

#include "calculation/calcfixture.h"
#include "domain/calculoemandamento.h"
#include "shell/globais.h"

#include <QThread>

class EstacoesTest : public CalcTest {
protected:
    static QString codigo(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }

    void SetUp() override
    {
        CalcTest::SetUp();
        item("601", {{"HFLAGINPS", 1}});
        item("158", {{"HPRODESC", 2}});
        item("912", {{"HPRODESC", 2}});
        papel("058", "158");
        papel("026", "912");
        for (int i = 701; i <= 705; ++i) item(QByteArray::number(i).constData());
    }
    // The job-position screen's set-up on this workstation, a SUP clerk: the enterprise
    // database's alias (its audit rows) and two job positions, 001 and 002. The enterprise
    // database's folder.
    QString cargosDaTela()
    {
        const QString tovian = QStringLiteral("c:\\arquivos de programas\\tovian\\Dados\\");
        plat::forceDirectories(tovian);
        plat::Aliases::setPath(QStringLiteral("Tovian"), tovian);
        G().NivelUsuario = QStringLiteral("SUP");
        G().CodUsuario = QStringLiteral("ESTACAO1");
        grava("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "AUXILIAR"}});
        grava("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "MOTORISTA"}});
        return tovian;
    }
    void funcionarios(int n)
    {
        for (int i = 1; i <= n; ++i) {
            const QByteArray c = codigo(i).toLatin1();
            funcionario(c.constData());
            evento(c.constData(), "601", 10, 0);
        }
    }
    // The employee's rows after one calculation, and before any.
    static std::vector<Linha> calculado(const QString& valor601 = QStringLiteral("100.00"), const QString& refer601 = QStringLiteral("10.00"))
    {
        return {{"158", "0.00", "2200.00", "", "*"}, {"601", refer601, valor601, "CC01", ""}, {"912", "0.00", valor601, "", "*"}};
    }
    static std::vector<Linha> intocado() { return {{"601", "10.00", "0.00", "", ""}}; }
    // The engine's records of the employee's calculated rows ("CALCOCOR.db").
    qint64 registros(const QString& codfun)
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM CALCOCOR WHERE CODFUN = :c"));
        q.setParam(QStringLiteral("c"), codfun);
        q.open();
        return q.field(0).asInteger();
    }
    std::vector<Linha> linhasDe(int i) { return linhas(codigo(i).toLatin1().constData()); }
    // Waits until the folder's mark reads as asked; the milliseconds it took, -1 past the limit.
    qint64 esperaMarca(bool marcada, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (CalculoEmAndamento::NaPasta(pasta) != marcada) {
            if (t.elapsed() > ms) return -1;
            QThread::msleep(10);
        }
        return t.elapsed();
    }
};
