#pragma once
// Errors that end a statutory run; the text is the message the user is shown.
#include <QString>
#include <stdexcept>

class ErroGeracao : public std::runtime_error {
public:
    explicit ErroGeracao(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

// A value does not fit its field of a record; the text names the value, the field and whom
// the record is about.
class ValorNaoCabe : public ErroGeracao { using ErroGeracao::ErroGeracao; };
// A file of the run could not be created, written or committed.
class ErroArquivo : public ErroGeracao { using ErroGeracao::ErroGeracao; };
