#pragma once
// Code fields of the forms.
#include "schema/codigos.h"

class QLineEdit;

// A plain edit of a form (a range end, a filter field) that shows a code of digits typed short
// filled with zeros (schema::CompletaCodigo) once the clerk leaves it.
void CompletaCodigoAoSair(QLineEdit* edit, schema::TipoCodigo tipo);
