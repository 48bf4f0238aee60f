#pragma once
// One record of the statutory files (SEFIP, GRRF): a line of 360 columns read by the
// government's import programs, which reject a file with one line out of place.
//
// Rules of the line:
// - Fields are put by first column (1-based) and width, in any order. Together they must cover
//   columns 1 to 360 exactly once, and column 360 must hold "*": a gap, an overlap, a field
//   past the line or a missing "*" is a programming error (std::logic_error from bytes()).
// - Every field has exactly its width, whatever the data holds: a longer text is cut (first
//   characters kept), a shorter one filled.
// - Numbers are never cut (that would change them): a numeric field, amount, percentage or code
//   whose value is longer than its field throws ValorNaoCabe naming the field and the line's
//   owner, and the run must stop.
// - Numeric fields keep the digits of their source only, zero-filled on the left; an empty
//   source gives zeros.
// - Amounts are written in whole cents without sign: the value (four decimals) rounded half up
//   to the cent. A negative amount is written as zeros and listed in negativos() for the run to
//   report.
// - Texts are taken as stored (no case or accent change) in composed form (NFC); control
//   characters become blanks; a character that Windows-1252 lacks becomes "?". The line's bytes
//   are Windows-1252, one byte per column, followed by CR LF.
#include "domain/moeda.h"
#include "statutory/erros.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The digits of a table field as a numeric field writes them: a text keeps its digits, a number
// its integer digits (no sign, decimals, exponent or separators), a NULL gives an empty text.
namespace plat { class Field; }
QString DigitosCampo(const plat::Field& campo);
// The integer digits of a floating-point value.
QString DigitosInteiros(double valor);

class LinhaFixa {
public:
    static constexpr int kLargura = 360;

    // dono: whom the line is about ("empresa 12345678000199 - NOME"), for the messages.
    explicit LinhaFixa(QString dono = QString());

    // A fixed text, its own length wide ("10", "*").
    LinhaFixa& literal(int inicio, const QString& texto);
    LinhaFixa& brancos(int inicio, int largura);
    LinhaFixa& zeros(int inicio, int largura);
    // A run of one character ("9" in the trailer).
    LinhaFixa& repete(int inicio, int largura, char caracter);
    // The digits of the source, zero-filled on the left.
    LinhaFixa& numero(int inicio, int largura, const QString& fonte, const QString& campo);
    // Text right-aligned: blanks put on the left.
    LinhaFixa& textoADireita(int inicio, int largura, const QString& texto);
    // Text left-aligned: blanks put on the right.
    LinhaFixa& textoAEsquerda(int inicio, int largura, const QString& texto);
    // A code as stored; a shorter one is filled: a code of digits with "0" on the left, any other
    // (the empty code too) with blanks on the right ("H" -> "H ").
    LinhaFixa& codigo(int inicio, int largura, const QString& valor, const QString& campo);
    // DDMMAAAA; an empty date (invalid or day zero) gives eight "0" when zeroSeVazia, else eight
    // blanks.
    LinhaFixa& data(int inicio, const QDate& dia, bool zeroSeVazia);
    // An amount in whole cents, 15 columns unless told.
    LinhaFixa& valor(int inicio, Moeda quantia, const QString& campo, int largura = 15);
    // A percentage the same way in 5 columns.
    LinhaFixa& percentual(int inicio, Moeda taxa, const QString& campo);

    // The finished line: 360 bytes and CR LF. Throws std::logic_error when the fields do not
    // cover the line exactly once or column 360 is not "*".
    QByteArray bytes() const;
    // The amounts written as zeros because they were below zero ("campo: -12.34").
    const QStringList& negativos() const { return m_negativos; }
    QString dono() const { return m_dono; }

private:
    void poe(int inicio, int largura, const QByteArray& celulas);
    [[noreturn]] void naoCabe(const QString& campo, const QString& valor, int largura) const;

    QString m_dono;
    QByteArray m_celulas;
    std::vector<bool> m_usada;
    QStringList m_negativos;
};

// The cells of a text: NFC, control characters as blanks, Windows-1252; a letter the code
// page lacks is written without its accent ("Ł" as "L"), any other character as "?".
QByteArray CelulasTexto(const QString& texto);
// The characters of a text that CelulasTexto can only write as "?", in order.
QString ForaDaPaginaDeCodigo(const QString& texto);
// A date as DDMMAAAA; empty for an invalid date or day zero.
QString DataDDMMAAAA(const QDate& dia);
// True for an invalid date or day zero (30/12/1899), the empty date of the tables.
bool DataVazia(const QDate& dia);
