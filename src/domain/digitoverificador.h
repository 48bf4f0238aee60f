#pragma once
// Check digits of the Brazilian document numbers, by the published modulo-11 rules: each check
// digit is 11 minus the remainder of the weighted sum of the digits before it divided by 11, and
// 0 where that gives 10 or 11.
// - CPF (11 digits): weights 10..2 for the first check digit, 11..2 for the second.
// - PIS/PASEP/NIT (11 digits): weights 3, 2, 9, 8, 7, 6, 5, 4, 3, 2; one check digit.
// - CNPJ (14 digits): weights 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 for the first check digit and
//   6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 for the second.
// The CEI (12 digits) has a rule of its own: the weights 7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4; the
// tens and units digits of the sum are added, and the check digit is 10 minus the units digit
// of that, 0 where that gives 10.
#include <QString>

enum class Documento { Cpf, Pis, Cnpj, Cei };

// The document's digit count: 11, 14 for a CNPJ, 12 for a CEI.
int DigitosDocumento(Documento d);

// Whether the number ends in its right check digits. Separators (".", "-", "/", blanks) are
// ignored and a shorter number is taken with zeros on the left (a number field loses them);
// any other character, or more digits than the document has, makes it wrong.
bool DigitoVerificadorValido(Documento d, const QString& numero);

// A CNPJ of 14 characters as 99.999.999/9999-99, anything else as a CPF, 999.999.999-99.
QString FormataCpfCnpj(const QString& texto);
