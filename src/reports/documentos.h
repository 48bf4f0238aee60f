#pragma once
// The labour documents and terms: the print route they share and the layout of each one.
//
// Route of every document (Imprime):
//   typed inputs converted first (an ErroEntrada is shown by the form; nothing opened);
//   destination dialog; an employee list with nobody chosen: "Selecione o funcionário;";
//   "Confirma Emissao"; the lookup or selection (a missing employee or an empty selection
//   shows its message and opens nothing); zero copies or less opens nothing; then one page
//   per document and copy, in one output, without the standard header.
// A document longer than TamanhoPagina goes out as successive pages of that length.
//
// Each Imprime* returns true when the output was handed over (the form then closes).
#include "sessaoimpressao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace plat { class DataSet; }

namespace documento {

// One row as the documents print it: texts as stored (dates dd/mm/yyyy, numbers without a
// fractional part when whole), empty for NULL; dates kept as dates (invalid for NULL).
class Registro {
public:
    QString operator[](const char* campo) const { return m_textos.value(QLatin1String(campo)); }
    QDate Data(const char* campo) const { return m_datas.value(QLatin1String(campo)); }
    qint64 Inteiro(const char* campo) const { return m_inteiros.value(QLatin1String(campo)); }
    bool Nulo(const char* campo) const { return !m_textos.contains(QLatin1String(campo)); }
    static Registro De(plat::DataSet& ds);
private:
    QHash<QString, QString> m_textos;
    QHash<QString, QDate> m_datas;
    QHash<QString, qint64> m_inteiros;
};

// The first row of a table in key order (the branch record); nullopt for an empty table.
std::optional<Registro> PrimeiraLinha(const QString& tabela);
// The row whose primary key is `chave` (exact); nullopt when none.
std::optional<Registro> PorChave(const QString& tabela, const QString& campo, const QString& chave);
// Every row of a table in the order of `indice` (empty: the primary key).
std::vector<Registro> Linhas(const QString& tabela, const QString& indice = QString());

// "dd de mmmm de yyyy"; empty for an empty date.
QString DataLonga(const QDate& d);
// The marital word of the documents ("CASADA", "SOLTEIRO"...; empty for another code).
QString EstadoCivil(const QString& estCivil, const QString& sexo);
// Completed years on `hoje`.
int Idade(const QDate& nascimento, const QDate& hoje);
// First 8 + "/" + next 4 + "-" + last 2 for 14 characters; unchanged otherwise.
QString MascaraCnpj(const QString& cgc);
// Split at line breaks, each part wrapped at blanks to `largura` (a longer word is cut).
QStringList QuebraTexto(const QString& texto, int largura);
// A rule of `n` characters c.
inline QString Rep(int n, char c) { return QString(n, QLatin1Char(c)); }

// The page of one document: texts at (line, column); remembers the last line written.
class Pagina {
public:
    explicit Pagina(MotorImpressao& m) : m_motor(m) {}
    void Em(int linha, int coluna, const QString& texto);
    // A rule of "-" as wide as the page (132).
    void Regra(int linha) { Em(linha, 1, Rep(132, '-')); }
    int ultima() const { return m_ultima; }
private:
    MotorImpressao& m_motor;
    int m_ultima = 0;
};

// Lays the documents of one print out, each from the top of a page of its own.
class Emissor {
public:
    explicit Emissor(SessaoImpressao& s) : m_s(s) {}
    void Documento(const std::function<void(Pagina&)>& layout);
    int documentos() const { return m_documentos; }
private:
    SessaoImpressao& m_s;
    int m_documentos = 0;
};

struct Rota {
    bool listaFuncionario = false;  // an employee list: nobody chosen ends the print
    bool escolhido = true;
    std::function<bool()> aposConfirmar; // the lookup or selection; false ends (message shown)
    int copias = 1;
    std::function<void(Emissor&)> emite; // one copy's documents
};
bool Imprime(const Rota& r);

// ---- the ten documents ----

struct OpcoesAcordo {
    QString codfun;                 // chosen employee; empty: everyone
    QStringList horas;              // MaskEdit1..16 as shown ("  :  " when empty)
    QString dia4;                   // Edit3
    QString percentual;             // DBEdit1
};
bool ImprimeAcordo(const OpcoesAcordo& o);

struct OpcoesAtestado {
    QString codfun;
    int copias = 1;
    bool meiaPagina = false;
};
bool ImprimeAtestado(const OpcoesAtestado& o);

bool ImprimeAutorizacao(const QString& codfun);

struct OpcoesEpi {
    QString codfun;
    QString dataEmissao;
    QString equipamentos;
};
bool ImprimeEpi(const OpcoesEpi& o);

struct OpcoesAvisoFerias {
    QString codigoInicial, codigoFinal;
    QString dataInicial, dataFinal, dataEmissao, dataRecebimento;
    int copias = 1;
    QString ordem = QStringLiteral("Codigo");
};
bool ImprimeAvisoFerias(const OpcoesAvisoFerias& o);

struct LinhaRendimento {
    QString mes, codigo, descricao, rendimento, imposto;
};
struct OpcoesDeclaracao {
    QString anoBase, nomeBeneficiaria, cgcBeneficiaria, responsavel, dataEmissao, observacoes;
    int copias = 1;
    std::vector<LinhaRendimento> linhas;
};
bool ImprimeDeclaracao(const OpcoesDeclaracao& o);

struct OpcoesPedDemissao {
    QString codigo, dataEmissao, dataAcertos;
    int copias = 1;
};
bool ImprimePedDemissao(const OpcoesPedDemissao& o);

struct OpcoesDemissao {
    QString codigo, dataEmissao;
};
bool ImprimeDemissao(const OpcoesDemissao& o);

struct OpcoesSalaFami {
    QString codigo, dataEntrega;
};
bool ImprimeSalaFami(const OpcoesSalaFami& o);

bool ImprimeValeTransporte(const QString& codigo);

// ---- the employee register sheet ----

// Civil state, education and nationality words of the register sheet.
QString EstadoCivilFicha(const QString& estCivil, const QString& sexo);
QString Instrucao(qint64 codigo, bool nulo);
QString Nacionalidade(qint64 codigo, bool nulo);
// The BANCO row of an FGTS bank: up to 999 by NUMERO "%3.3d" (first in COD_BANCO order),
// above by COD_BANCO "%8.8d"; nullopt when none.
std::optional<Registro> BancoFgts(const std::vector<Registro>& bancos, qint64 bcoFgts);

struct OpcoesFicha {
    QString codigo;     // exact CODFUN
    QString contrato;   // printed as typed
};
bool ImprimeFicha(const OpcoesFicha& o);

} // namespace documento
