#pragma once
// What the SEFIP and GRRF runs share around their records: the overwrite question of an output
// file and the reading of a date typed in a date edit.
#include <QDate>
#include <QString>
#include <optional>

// When the file exists, asks "ARQUIVO " + path + " Ja existe. Regravar ? " in an OK/Cancel box
// titled "Regravar". True when the file may be written (absent, or OK).
bool PodeRegravar(const QString& caminho);
// The text of a date edit: a null date when empty (or only the mask), the date for dd/mm/yyyy,
// nullopt for anything else.
std::optional<QDate> DataDigitada(const QString& texto);
