#pragma once
// The working values of the monthly engine (its run state), shared by every step of an
// employee's calculation: the run's period, type and mode, the current item that the item write
// and the accumulation read, the employee's and the branch's values, and the accumulators.
//
// Rules:
// - Everything that belongs to one employee lives in `EstadoFuncionario` and is reset by value
//   (`funcionario = {}`) when the employee's calculation starts, so nothing of one employee
//   reaches the next. A step that needs a working value of its own adds a field there, with a
//   default initializer (0, empty), and the reset covers it.
// - Amounts and quantities are `Moeda` (four decimals); products and quotients are computed as
//   `Fracao` and held (fixa, trunca, Arredonda) where the formula says.
// - Values of the run (period, type, mode, the options chosen in the form) live in
//   `EstadoCalculo` itself and stay for the whole run.
#include "domain/moeda.h"

#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <set>

namespace calc { struct EntradaItens; }

// What `IncidenciaFolha` collects (the names are the system's own).
struct Acumuladores {
    Moeda TotalProventos, TotalDescontos, Liquido;
    Moeda BaseInss, BaseInss13, BaseInssFerias;
    Moeda BaseIrrf, BaseIrrf13, BaseIrrfFerias;
    Moeda BaseFgts, BaseFgtsFerias;
    Moeda HorasInsalubridade, HorasInsalubridade13, HorasInsalubridadeFerias,
        HorasInsalubridadeFeriasVencidas, HorasInsalubridadeFeriasProporcionais, HorasInsalubridadeAviso;
    Moeda BasePericulosidade, BasePericulosidade13, BasePericulosidadeFerias,
        BasePericulosidadeFeriasVencidas, BasePericulosidadeFeriasProporcionais, BasePericulosidadeAviso;
    Moeda HorasReflexo100, HorasReflexo70, HorasReflexo60, HorasReflexo50, HorasReflexoAdicional;
    Moeda BaseFeriasNormal, BaseFeriasVencidas, BaseFeriasProporcionais, Base13Normal;
    Moeda BaseReflexoComissoes;

    friend bool operator==(const Acumuladores&, const Acumuladores&) = default;
};

// The employee's record as the steps read it (CADFUN), loaded when the employee starts.
struct DadosFuncionario {
    QString CODFUN;
    QString NOME;
    QString CAUS_RESC;       // surrounding blanks removed
    QString CENTCUSTO;
    Moeda VLR_SALAR;         // 0 when SemSalario
    bool SemSalario = false; // VLR_SALAR empty, not a number or negative: nothing priced from it
    Moeda COBERTURA;
    Moeda VLR_FGTSBA;
    int TIPO_PAG = 0;        // 1 monthly, 5 hourly
    int HR_SEMAN = 0;        // weekly hours
    int INSALUBRE = 0;
    int PERICULOS = 0;
    int CALCULO = 0;         // 4: temporarily away
    int CONDICAO = 0;        // 0: dismissed
    int DEPENDEN = 0;        // dependants for income tax; a negative count is taken as 0
    QDate DT_AFAST;          // null when empty
};

// Branch values that the steps read per employee.
struct DadosFilial {
    Moeda TetoInss;          // TABELAS "013" COL2_TAB
    Moeda FVALOR;            // rounding unit of the net
    Moeda HorasDescansoMes;  // HORAS_DESC
    Moeda HorasUteisMes;     // HORAS_MES
};

struct EstadoFuncionario {
    // The current item that GravaOcorrenciaFolha writes and IncidenciaFolha accumulates.
    QString HcodigoEvento;
    QString CodFunEvento;
    Moeda ReferEvento;
    Moeda ValorEvento;
    // Pricing rule and factor of the current event row's item.
    int HPARAMETRO = 0;
    Moeda HPERC;

    DadosFuncionario func;
    DadosFilial filial;
    Acumuladores acum;

    // Values of the generated items (Parts of the steps that compute them).
    Moeda ValorInss, ValorInss13;
    Moeda SalarioContratual;
    Moeda LiquidoFerias;      // vacation import
    Moeda HorasTrabalhadas;   // vacation import
    // The monthly items that the vacation import brought in, with the REFER and VALOR brought:
    // they keep the amount the vacation payroll paid (the events loop does not price them
    // again), and a step of the month that writes the item replaces them.
    struct LinhaTrazida {
        Moeda refer, valor;
    };
    std::map<QString, LinhaTrazida> TrazidasFerias;
    // The INSS that the vacation payroll's own income tax took off (vacation import).
    Moeda InssDeduzidoFerias;
    // Item codes of the rows that the steps before the events wrote with the placeholder
    // amount 1.00 (shift and automatic hours); the events loop takes out each row it prices.
    std::set<QString> ValorProvisorio;
    Moeda SalarioFamiliaPago;  // the family allowance written (carried into a negative net)
    // The inputs of the generated items, read once per employee (passositens.h).
    std::shared_ptr<const calc::EntradaItens> EntradaItens;
};

struct EstadoCalculo {
    // The run.
    int ModoCalculo = 0;          // 0 menu, 1 termination, 2 13th salary, 3 vacation
    bool ChamadaExterna = false;  // driven by another calculation: no closing message
    QString TipoFolhaCalculo;     // the branch's TIPO_FOL, set at the start of every run
    QString AnoMesFolha;          // "YYYYMM" of the payroll month
    QDate DataFolha;              // DATA_FOLHA
    bool SalarioFamilia = false;  // chkSalarioFamilia
    bool Automatico = false;      // CheckBox2, read by the vacation import

    EstadoFuncionario funcionario;

    QString ano() const { return AnoMesFolha.left(4); }
    QString mes() const { return AnoMesFolha.mid(4, 2); }
};
