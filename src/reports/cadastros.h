#pragma once
// Lookups of the reports: small master tables held in memory for one print, and the order
// ranges of the report forms.
//
// Positions and unions are keyed by the code as "%3.3d" text ("005"): CADFUN keeps CARGO and
// COD_SIND as numbers, CARGOS and SINDICAT their keys as three-character texts. A code
// without a row gives no row (nullptr): the report prints empty texts and zeros for it,
// never the values of another row.
#include "domain/moeda.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace plat { class DataSet; }
class QDate;

// "%3.3d" of a position or union code.
QString ChaveCodigo3(qint64 codigo);

// Rows of one table by their key text. Fields are read once, on load.
class CadastroEmMemoria {
public:
    class Linha {
    public:
        QString Texto(const QString& campo) const;   // plain text (as the field's asString)
        qint64 Inteiro(const QString& campo) const;  // NULL reads 0
        Moeda Valor(const QString& campo) const;     // floating-point field as money
    private:
        friend class CadastroEmMemoria;
        const CadastroEmMemoria* m_dono = nullptr;
        std::vector<QString> m_texto;
        std::vector<qint64> m_inteiro;
        std::vector<Moeda> m_valor;
    };

    // Reads every row of "tabela" (e.g. "CARGOS.db") of the database (alias or folder),
    // keeping the listed fields; the key field's text is the lookup key. An unknown field
    // throws plat::DbError.
    void Carrega(const QString& baseDados, const QString& tabela, const QString& campoChave,
                 const QStringList& campos);
    // The same from an open data set, from its current row to its end.
    void Carrega(plat::DataSet& ds, const QString& campoChave, const QStringList& campos);
    const Linha* Busca(const QString& chave) const;
    int quantidade() const { return int(m_linhas.size()); }

private:
    int indiceCampo(const QString& campo) const;
    QStringList m_campos;
    std::vector<Linha> m_linhas;
    QHash<QString, int> m_porChave;
};

// Texts of a row, or the empty text when there is no row.
inline QString TextoDe(const CadastroEmMemoria::Linha* l, const QString& campo) { return l ? l->Texto(campo) : QString(); }
inline qint64 InteiroDe(const CadastroEmMemoria::Linha* l, const QString& campo) { return l ? l->Inteiro(campo) : 0; }

// The current payroll month of a branch row: DATA_FOLHA when it holds a date after the date
// system's day zero, else an invalid date (no row, an empty field, or a converted value that is
// not a date). The payroll sheet and the payslip refuse such a branch with MsgFilialSemDataFolha
// instead of printing the period 189912.
QDate DataFolhaDaFilial(plat::DataSet& filial);
QString MsgFilialSemDataFolha(); // "Filial sem data da folha"

// Text keys compare as the table indexes order them: byte order of UTF-8 (code point order).
int ComparaChaves(const QString& a, const QString& b);

// A final name made only of letters "z" (blanks around ignored) means "to the end": in the
// index's order accented capitals ("ÁLVARO") come after "zzz...", and the default final name
// of forty "z" would leave them out.
bool FimDeNomeAberto(const QString& fim);

// The range of a report form in a text order (codes, names): from `inicio` to `fim`, both
// compared as the index compares; a name range whose end is open (FimDeNomeAberto) has no end.
class FaixaTexto {
public:
    FaixaTexto(const QString& inicio, const QString& fim, bool nomes);
    const QString& inicio() const { return m_inicio; }
    // True when the key lies beyond the end: the walk in index order stops there.
    bool passouDoFim(const QString& chave) const;
    bool contem(const QString& chave) const;
private:
    QString m_inicio, m_fim;
    bool m_semFim;
};
