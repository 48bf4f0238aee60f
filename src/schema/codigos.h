#pragma once
// Code values that the payroll database fields hold and that more than one subsystem compares:
// payroll types, the origin marker of an event row, the code lists of the employee record as
// the employee screen offers them, the rate-table row codes and the few other shared codes.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace schema {

// ---- Payroll types (OCORRENC/MOVPLANT TIPOFOLHA, FILIAL TIPO_FOL) ----

inline const QString TipoFolhaMensal = QStringLiteral("F");
inline const QString TipoFolhaFerias = QStringLiteral("I");
inline const QString TipoFolha13 = QStringLiteral("D");
inline const QString TipoFolhaAdiantamento = QStringLiteral("A");
inline const QString TipoFolhaProvisaoFerias = QStringLiteral("P");
inline const QString TipoFolhaProvisao13 = QStringLiteral("Q");
// FILIAL TIPO_FOL of a branch that SEFIP and GRRF leave out.
inline const QString TipoFolhaExcluida = QStringLiteral("E");

// The six items of every payroll-type list, in their order ("F - Folha" ... "Q - Provisão 13º
// Salário").
const QStringList& itensTipoFolha();
// The code of a chosen item: its first character (empty for an empty item).
QString codigoTipoFolha(const QString& item);
// Whether the branch's TIPO_FOL leaves it out of the statutory files.
bool filialExcluidaDosArquivos(const QString& tipoFol);

// ---- Origin of an event row (OCORRENC FLAG) ----

inline const QString FlagCalculado = QStringLiteral("*"); // written by a calculation
bool geradoPorCalculo(const QString& flag);

// ---- Codes of digits with leading zeros (A fields) ----

// The kinds of code that the tables keep as fixed-width texts of digits with leading zeros.
// A clerk may type them short ("7", "4"): every screen, form and range fills them through
// CompletaCodigo before they are stored, searched, looked up or compared.
enum class TipoCodigo {
    Nenhum,
    Funcionario,   // 6: CADFUN CODFUN and every CODFUN that names an employee
    Item,          // 3: HISTFP HCODIGO, the event's HCODIGO, the role's item, the branch's items
    Papel,         // 3: FIXAOCOR FCODIGO
    Cargo,         // 3: CARGOS COD_CARGOS
    Sindicato,     // 3: SINDICAT COD_SIND
    Tomador,       // 3: TOMADOR COD_TOMAD, FUNTOMAD TOMADOR
    Plantao,       // 3: PLANTOES COD_PLANTA and the codes that name a shift kind
    Linha,         // 3: LINHA CODIGO, CADFUN COD_LINHA1 and COD_LINHA2
    Afastamento,   // 3: HISTAFAS HCODIGO, AFASTFUN HCODIGO
    Responsavel,   // 3: RESPONSA COD_RES
    Mes,           // 2: the month of a period key (OCORRMES, PLANT_MES)
};

int larguraCodigo(TipoCodigo tipo);
// A code of digits shorter than its kind's width filled with zeros on the left ("7" ->
// "000007"); blanks around it dropped. Anything else (letters, a longer code, empty, Nenhum)
// comes back trimmed and otherwise as it is.
QString CompletaCodigo(TipoCodigo tipo, const QString& codigo);
// The kind of code a field of a catalogue table holds (letter case ignored, ".db" optional);
// Nenhum for a field that is no zero-filled code.
TipoCodigo tipoCodigoDoCampo(const QString& tabela, const QString& campo);
// Every text under which a table converted with short codes may hold the code: the filled
// form first, then each form with fewer leading zeros ("000007", "00007", ..., "7"); a code
// that is not digits: itself.
QStringList formasCodigo(TipoCodigo tipo, const QString& codigo);

// Whether a typed code names a listed one of any kind: the same text, or both digits and the
// shorter filled with zeros to the other's width ("7" names "000007" and "007").
bool mesmoCodigo(const QString& digitado, const QString& listado);

// A range of codes as a clerk types its ends: both ends and every stored code compared in
// their filled form, so that "1" to "10" holds "000007" and also a "7" stored short. As the
// forms have it, a range takes both ends: with either empty it holds every code.
class FaixaCodigos {
public:
    FaixaCodigos(TipoCodigo tipo, const QString& inicial, const QString& final);
    const QString& inicial() const { return m_inicial; }   // filled
    const QString& final() const { return m_final; }       // filled
    bool ativa() const { return !m_inicial.isEmpty() && !m_final.isEmpty(); }
    bool contem(const QString& gravado) const;

private:
    TipoCodigo m_tipo;
    QString m_inicial, m_final;
};

// ---- Codes held in short-integer fields, shown with the display format "000" ----

// The display text of an S code: 5 -> "005", 0 -> "000", 1234 -> "1234", -5 -> "-005".
QString formataCodigoS(int valor);
// The three-character code an S code names ("005" for 5); empty for 0 and an empty value,
// which name nothing.
QString codigoDoCampoS(const QVariant& valor);

// A fixed role (FIXAOCOR FHISTORICO) is configured when its item code sorts at or above "001".
bool papelConfigurado(const QString& fhistorico);

// ---- Code lists of the employee record ----

struct ItemCodigo {
    QVariant valor; // int for number fields, QString (blanks kept) for alpha fields
    QString texto;  // the item text shown
};

struct ListaCodigos {
    QStringList campos;           // the CADFUN fields that offer the list
    bool numerico = false;        // the field stores the value's number
    bool itemVazio = false;       // the list starts with an empty item that leaves the field empty
    std::vector<ItemCodigo> itens;
};

// Every list, in the order the employee record names its fields.
const std::vector<ListaCodigos>& listasCodigos();
// The list a CADFUN field offers (letter case of the name ignored); null when it has none.
// "AFASTFUN" CAUS_RESC shares the movement-code list of CADFUN CAUS_RESC.
const ListaCodigos* listaCodigos(const QString& campo);

// ---- Movement codes of the SEFIP file (CADFUN CAUS_RESC and CAUS_RETOR, AFASTFUN CAUS_RESC) ----

// Movement codes are compared with trailing blanks ignored: "J" equals "J ".
QString movimentoComparado(const QString& codigo);   // "J " -> "J"
bool mesmoCodigoMovimento(const QString& a, const QString& b);
// The stored form of a movement code: trailing blanks removed, then one blank added to a
// one-letter code other than "H".
QString formaGravadaMovimento(const QString& codigo);

// ---- Other codes of the employee record, typed as text ----

inline const QString MeioDiaGozo = QStringLiteral("F");   // half day within the enjoyment
inline const QString MeioDiaAbono = QStringLiteral("A");  // half day within the sold days
bool meioDiaGozo(const QString& meioDia);   // letter case ignored
bool meioDiaAbono(const QString& meioDia);  // letter case ignored
bool pagaSaldoSalario(const QString& flagSaldo); // FLAG_SALDO "S"
// "S - Calcula Automatico" of FLAG_AVISO, FLAG_13I, FLAG_13, FLAG_FERVC and FLAG_FERPR.
inline const QString CalculaAutomatico = QStringLiteral("S");
bool calculaAutomatico(const QString& flag);
// ALT_CADAST "E" followed by two blanks: the registration data changed.
inline const QString AlteracaoCadastral = QStringLiteral("E  ");

// Inscription type (TOMADOR, RESPONSA, SEFIP and grrf TIPO).
inline const QString InscricaoCnpj = QStringLiteral("1");
inline const QString InscricaoCei = QStringLiteral("2");

// ---- Modes of the branch record ----

bool associacaoValorFixo(int tipoAss); // TIPOASS 0: the fixed amount V_ASSOCIAC
bool aplicaDissidio(int tipoDis);      // TIPODIS above 0
bool calculaComissao(int tipoCom);     // TIPO_COM 1

// ---- Rate-table rows (TABELAS COD_TABELA) ----

// A bracket group: the walk positions on `primeiro` and reads on in key order while the code
// stays below `fim`, the first code past the group.
struct GrupoTabela {
    QString primeiro;
    QString fim;
};

inline const GrupoTabela TabelaIrrf{QStringLiteral("001"), QStringLiteral("006")};
inline const GrupoTabela TabelaInss{QStringLiteral("010"), QStringLiteral("014")};
inline const GrupoTabela TabelaFaltasFerias{QStringLiteral("31"), QStringLiteral("35")};
inline const QString TabelaTetoInss = QStringLiteral("013");        // COL2_TAB also the ceiling
inline const QString TabelaSalarioFamilia = QStringLiteral("020");  // read by exact key
inline const QString TabelaDeducaoDependente = QStringLiteral("021"); // read by exact key

// Whether a row code lies within a group (byte-wise order, as the key orders the rows).
bool noGrupo(const GrupoTabela& grupo, const QString& codigo);

} // namespace schema
