#pragma once
// The listings of the master tables: one engine driven by a description per listing.
//
// A listing walks one table in the order chosen on its form and writes each row at fixed
// columns of a 132-column text page. Lines 1-4 are the standard header, then the column title
// lines, then a dash line (full width, or runs under the columns), then the rows. A row of
// one or more lines is printed while its first line is at most LinhasPorPagina - 4; the page
// check is made once per row, before its first line. The first row always opens a page.
//
// Renderings: a code or flag read as an integer, zero-filled to 1, 2, 3, 6 or 8 digits; an
// amount with thousands separators and two (or five) decimals right-aligned in six (five);
// anything else as its plain text (dates dd/mm/yyyy, empty dates empty, numbers in their
// shortest form with a decimal comma). A value read as an integer that is not a whole number
// ends the print with an error naming table, field and value; NULL reads 0.
#include "data/db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace listagem {

enum class Formato { Texto, D1, D2, D3, D6, D8, N62, N55 };

// A value looked up in another table of the same folder: the row of `tabela` whose key
// `campoChave` equals the listed row's `campoOrigem` (as text, or as "%3.3d" of its integer).
struct Busca {
    QString tabela;
    QString campoChave;
    bool codigo3 = false;
};

struct Campo {
    Campo(QString campo, Formato formato = Formato::Texto, int coluna = 1, QString prefixo = {})
        : campo(std::move(campo)), formato(formato), coluna(coluna), prefixo(std::move(prefixo)) {}
    QString campo;
    Formato formato = Formato::Texto;
    int coluna = 1;
    QString prefixo;          // written in front of the value ("-" + COD_OCORRE)
    int largura = 0;          // > 0: the first `largura` characters only
    QString origem;           // with a lookup: the listed row's field holding the key
    Busca busca;              // empty tabela: the field is the listed row's own
};

struct Texto {
    QString texto;
    int coluna = 1;
};

// One run of "-" under a column.
struct Traco {
    int coluna;
    int tamanho;
};

struct Ordem {
    QString item;             // "Codigo", "Nome", "Centro de Custo"
    QString indice;           // empty: the primary index
};

// A range edit of the form: caption and initial text.
struct EditFaixa {
    QString nome;             // "Edit1"
    QString rotulo;           // "Código Inicial"
    QString inicial;          // "0"
};

struct Descricao {
    QString classe;           // "TfoCadRelCargos"
    QString nomeForm;         // "foCadRelCargos"
    QString tituloPainel;     // without the 14 leading blanks
    QString baseDados = QStringLiteral("Folha");
    QString tabela;           // "CARGOS.db"
    QString componente;       // "tbCargos"
    QStringList outrosComponentes; // tables opened beside it ("tbCargos", "tbCentCust")
    std::vector<Ordem> ordens;     // empty: no order list
    bool ordemConsultada = true;   // false: key order whatever the list shows
    QString tituloPagina;
    std::vector<std::vector<Texto>> titulos;   // lines 5, 6, ...
    std::vector<Traco> tracos;                 // empty: a full-width dash line
    std::vector<std::vector<Campo>> linhas;    // the lines of one row
    int linhasAposRegistro = 0;                // blank lines after each row
    std::vector<EditFaixa> edits;
    // Shift listing: the row passes only inside both ranges of Edit1-Edit4.
    bool filtraFaixas = false;
    QString campoCodigoFaixa, campoNomeFaixa;
    bool ajuda = false;       // the help button opens the form's help page
};

// The seventeen listings of the master tables, in menu order.
const std::vector<Descricao>& descricoes();
const Descricao* descricaoPorClasse(const QString& classe);

// What the form hands to the print: the order item shown and the range edits' texts.
struct Opcoes {
    QString ordem;            // the list's text; empty or unknown: the first item
    QStringList edits;        // Edit1.. texts in the description's order
};

// The text of one rendered value (exposed for tests).
QString Renderiza(const plat::Field& campo, Formato formato, const QString& tabela);

// Lines per page the listing needs: the four header lines, its title lines, the dash line and
// the lines of one row.
int MinimoLinhas(const Descricao& d);

// The whole print: destination dialog, "Confirma Emissao", pages, hand-over. Returns true
// when the output was handed over (the form then closes); false when the user said No, the
// chosen page is shorter than MinimoLinhas ("Minimo de 11 linhas por pagina", in an error
// box, nothing opened) or the output could not be opened. Errors propagate after the output
// was discarded.
bool Imprime(const Descricao& d, const Opcoes& opcoes);

// A field read as an integer that is not a whole number.
class ErroInteiro : public std::runtime_error {
public:
    explicit ErroInteiro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }
private:
    QString m_texto;
};

// The field's value as an integer: NULL 0; a number only when whole; a text only when it
// holds an optional sign and digits (blanks around ignored).
qint64 LeInteiroCampo(const plat::Field& campo, const QString& tabela);

} // namespace listagem
