#pragma once
// Numbers and dates typed into report forms, read as the Brazilian settings write them:
// comma for decimals, point only between groups of three digits ("1.234,56", "1234,5",
// "-7"); dates dd/mm/yyyy (also d/m/yy: years below 50 are 20xx). Blanks around the text
// are ignored. A text that does not read throws ErroEntrada with the message the form
// shows: "'x' não é um número válido", "'x' não é uma data válida".
#include "domain/moeda.h"

#include <QDate>
#include <QString>
#include <stdexcept>

class ErroEntrada : public std::runtime_error {
public:
    explicit ErroEntrada(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

QString MsgNumeroInvalido(const QString& texto);
QString MsgDataInvalida(const QString& texto);

// A decimal amount; more than four decimals are held with four (ties to even).
Moeda LeNumero(const QString& texto);
// A whole number (an optional sign and digits).
qint64 LeInteiro(const QString& texto);
QDate LeData(const QString& texto);

// The same for a form's box: the message starts with the box's label
// ("Valor Juros\Mora: '1,5x' não é um número válido").
Moeda LeNumero(const QString& texto, const QString& rotulo);
qint64 LeInteiro(const QString& texto, const QString& rotulo);
QDate LeData(const QString& texto, const QString& rotulo);
