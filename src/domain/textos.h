#pragma once
// Digits of a text and fixed-width filling, as codes and file fields are written.
#include <QChar>
#include <QString>

QString SoNumeros(const QString& texto);
QString CompletaEsquerda(const QString& texto, int tamanho, QChar caracter);
QString CompletaDireita(const QString& texto, int tamanho, QChar caracter);
