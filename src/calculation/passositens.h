#pragma once
// The generated items as steps of the monthly engine: each step builds the blocks' inputs from
// the engine's run state and the current employee and branch records, runs one block of
// `GeradorItens` over a context on the engine's tables and item routines, and keeps what the
// block leaves for the later steps in the run state.
#include "calculation/itensfolha.h"

#include <functional>

class MotorCalculo;

namespace calc {

// The step of the engine's table that runs one block.
std::function<void(MotorCalculo&)> PassoItens(void (GeradorItens::*bloco)());

} // namespace calc
