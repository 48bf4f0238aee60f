#pragma once
// The target table of a dBASE file and the conversion of its records.
//
// A table the catalogue knows is created from the catalogue's definition (Paymora checks its
// tables against it); source fields are matched to it by name, letter case ignored, and the
// source fields it lacks are appended by the generic rule, which also builds the tables the
// catalogue does not know: C n -> A n; N without decimals and width <= 4 -> S; other N, F -> N;
// D -> D; L -> L; M -> A 255, left empty (the memo file is not read). Keys and indexes are
// added after the rows (the run decides which).
//
// Values: trailing blanks of C values are dropped (dBASE pads every value), leading ones kept;
// a trimmed value that is one of the catalogue's codes without its trailing blank gets it back
// ("J" -> "J ", as the employee screen stores it). A blank N, D or L value is left blank. A text
// too long for its field is cut (the caller logs it), except in a field of the catalogue's
// primary key, where a cut code could meet another's: there it fails its record. A number of a
// field without decimals that goes into a text field keeps its leading zeros up to the number
// field's width (a CNPJ that begins with 0 stays 14 digits); one too long for the text field
// fails its record. A value that
// cannot convert fails its record with an Erro naming the field, and so do a date outside
// 01/01/1900 to 31/12/2099 and a number with more significant digits than a floating-point
// field keeps exactly. A memo value is not read; a record that points at one is counted.
#include "converter/arquivodbf.h"

#include "data/dbdefs.h"

#include <QStringList>
#include <QVariant>

namespace conv {

struct Estrutura {
    plat::TableDef alvo;                     // fields only
    const plat::TableDef* catalogo = nullptr; // the catalogue's definition; null for an unknown table
    std::vector<int> origem;                 // per target field: the source field, -1 for none
    std::vector<bool> restauraCodigo;        // per target field: a code list whose codes end in a blank
    std::vector<bool> chave;                 // per target field: part of the catalogue's primary key
};

// nomeTabela: the source file's name without ".dbf".
Estrutura estruturaAlvo(const QString& nomeTabela, const std::vector<CampoDbf>& campos);
plat::FieldDef campoGenerico(const CampoDbf& c);

class ConversorRegistro {
public:
    // paginaCodigo: 437, 850, 860 or 1252.
    ConversorRegistro(const Estrutura& e, const ArquivoDbf& arquivo, int paginaCodigo);
    // What converting a record noticed without failing it.
    struct Avisos {
        QStringList cortes;       // texts cut to fit ("NOME" ...)
        QString controle;         // the first text field decoded with C1 control characters
        QStringList memos;        // memo fields that point at a value in the memo file (not read)
    };
    // The values of one raw record in target field order into `valores` (its room is reused
    // from record to record). Throws Erro for a value that cannot convert.
    void converte(const char* registro, std::vector<QVariant>& valores, Avisos* avisos) const;
private:
    void cabe(size_t campo, QVariant& valor, Avisos* avisos) const;
    const Estrutura& m_e;
    const ArquivoDbf& m_arquivo;
    int m_pagina;
};

} // namespace conv
