#pragma once
// The engine's steps as tables, in the order the engine runs them for each employee.
//
// Extension point: each step is a function of the engine (`void f(MotorCalculo&)`) that reads
// and writes the run state (estadocalculo.h) and writes its items through the engine's item
// routines (GravaPapel, GravaOcorrenciaFolha, IncidenciaFolha, LocalizaOcorrenciaFixa). A step
// decides its own conditions (payroll type `estado.TipoFolhaCalculo`, mode `estado.ModoCalculo`).
// A step is plugged in by naming its function in its row of passosfolha.cpp; a row without a
// function is skipped. Everything a step writes is part of the employee's write batch and of the
// re-run guard when it goes through GravaOcorrenciaFolha.
//
// While the steps run, `tbCadFun` stands on the employee's record (in edit mode), `tbFilial` on
// the branch record; the other tables of the engine are free for the steps' lookups. A value of
// the employee record that several steps read belongs in `DadosFuncionario` (loaded by the
// engine); one that a single step reads may be read from `tbCadFun` there. An error a step throws
// ends the run and undoes the employee's batch.
#include <functional>
#include <vector>

class MotorCalculo;

struct PassoFolha {
    int numero;
    const char* descricao;
    std::function<void(MotorCalculo&)> executa;   // empty: not built yet
};

// Employee step 8, before the events loop: the shift hours (CalculaPlantoes), then the
// vacation import (ImportaFeriasMes); both write rows of the period that the loop then prices.
const std::vector<PassoFolha>& PassosAntesEventos();

// The 21 generated steps after the events loop, income tax (CalculaIrrf) at 14.
const std::vector<PassoFolha>& PassosItensGerados();
