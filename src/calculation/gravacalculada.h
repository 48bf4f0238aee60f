#pragma once
// The write of one calculated row by a calculation that runs before the monthly engine (salary
// advance, termination): the row of the key is overwritten in place or appended, marked FLAG
// "*", and its key released from the engine's re-run guard so that the engine keeps it.
#include "shell/linhascalculadas.h"
#include "shell/moeda.h"

#include <QString>
#include <optional>

namespace plat { class Table; }

// ocorrenc is an open cursor on "OCORRENC.db" of the database; it is left on its primary index.
// Without a cost centre the row keeps the one it has.
void GravaLinhaCalculada(const QString& baseDados, plat::Table& ocorrenc, const calculadas::Chave& chave,
                         const QString& hcodigo, Moeda refer, Moeda valor,
                         const std::optional<QString>& centcusto = std::nullopt);
