/*
 * Adds a larger catalogue, employees and event rows to the base fixture's branch, then turns them
 * into payslip copies through tres(). SetUp fills the tables and linhas() writes one employee's
 * rows and totals.
 */
#pragma once
// Three employees on the banded payslip: 3, 17 and 20 lines (the last with a negative net).
#include "envelopefixture.h"

class EnvelopeBandasTest : public EnvelopeTest {
protected:
    void SetUp() override
    {
        // The base SetUp supplies the role mappings that give items 912, 911 and 913 their meaning
        // on the payslip.
        EnvelopeTest::SetUp();
        // Items 101.. as earnings, 201.. as deductions.
        for (int i = 1; i <= 12; ++i) item(QString::number(100 + i), QString("PROVENTO %1").arg(i), 1);
        for (int i = 1; i <= 10; ++i) item(QString::number(200 + i), QString("DESCONTO %1").arg(i), 0);
        funcionario("000001", "ANA DE SOUSA");
        linhas("000001", 3);
        funcionario("000002", "BRUNO CARVALHO", {{"CARGO", 2}});
        linhas("000002", 17);
        funcionario("000003", "JOSÉ D'ÁVILA & FILHOS <ME>");
        linhas("000003", 20, -25.5);                    // a negative net
    }
    void linhas(const QString& f, int n, double liquido = 1234.564)
    {
        // i = 11 gives item 112 and i = 12 gives 201, so n = 17 ends at 205. Beyond n = 22 the
        // codes leave the catalogue.
        for (int i = 0; i < n; ++i) {
            const bool provento = i < 12;
            const QString codigo = QString::number(provento ? 101 + i : 201 + i - 12);
            ocorrencia(f, codigo, provento ? QVariant(8.0 + i / 4.0) : QVariant(), 1234.56 * (i + 1));
        }
        // The totals are fixed values, not sums of the lines above.
        ocorrencia(f, "912", 0.0, 123456.7);
        ocorrencia(f, "911", 0.0, 0.005);
        ocorrencia(f, "913", 0.0, liquido);
    }
    std::vector<CopiaEnvelope> tres()
    {
        PedidoEnvelope p;
        p.mensagens[0] = "Mensagem de teste com cem caracteres ......................................................... fim";
        p.mensagens[2] = "Terceira linha";
        return gera(p);
    }
};
