#pragma once
// The payroll-software supplier's CNPJ, written in the SEFIP header: key CnpjFornecedor of
// section [Tovian] in "ParamFolha.ini" of the installation folder. Read on each call; blanks
// around it are dropped, a missing file or key gives an empty text.
#include <QString>

QString CnpjFornecedor();
// The setting as the header needs it: exactly 14 digits.
bool CnpjFornecedorValido(const QString& cnpj);
