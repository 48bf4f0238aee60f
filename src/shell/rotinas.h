#pragma once
// The two text helpers of the print destination dialog.
#include <QChar>
#include <QString>

QString RetiraCaracter(const QString& texto, QChar caracter);
int PosicaoTexto(const QString& texto, const QString& parte);
