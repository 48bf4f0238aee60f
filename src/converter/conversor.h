#pragma once
// The conversion run of Datrella, without widgets: a folder of dBASE tables becomes a company
// data folder that Paymora opens at login, and the folder is registered in the company list.
//
// Rules of the run:
// - Both folder texts are normalised first ("." and ".." resolved, "/" and repeated
//   backslashes folded); the run, the created folders and the company list use that form.
// - Everything the run needs is checked before anything is written: the folder texts, the
//   source files, the company list (when the folder is to be registered) and the template
//   folder (when its files are to be copied). The tables are then dropped,
//   created, filled and keyed in one write transaction on the target, committed at the end. An
//   error that ends the run (a bad file, repeated key values, a table in use) rolls it back: the
//   target holds what it held before, and a folder the run created is removed again.
// - The company-list row, the template copy and the table check follow the commit; an error
//   there ends the run with the converted tables kept, and its box says so. The table-check
//   program is looked for with the template folder, before anything is written.
// - A run that ends with its tables stored says so in an information box: how many tables and
//   records went where, the records left out, the texts cut, the memo values not converted
//   and what the table check found.
// - A target that already holds tables to be replaced asks first; No changes nothing.
// - Folder texts with a double quote are refused (they reach a program's arguments), and so is
//   a target without a drive ("X:\...", which the company list leaves out), a drive root, or,
//   when it is to be registered, one whose company-list folder text would not fit the list's 60
//   characters.
// - A record that cannot be converted is logged and left out; the rest of its table is copied.
//   A text longer than its field is cut and logged, except in a field of the table's primary
//   key, where its record is left out: two cut codes could become one. Every log line of a
//   record names its table, its number in the file and the field.
// - The log also names, per table: a file without a code page (read with the setting's), the
//   first row whose text decodes to control characters (a sign of the wrong code page), each
//   memo field (left empty), and a header that declares fewer records than the file holds.
// Messages and questions go through the message service; the log and the progress through
// Acompanhamento.
#include <QString>
#include <QStringList>

namespace conv {

// What the window asks of a run.
struct Opcoes {
    QString origem;             // folder of the dBASE tables
    QString destino;            // the new company data folder
    bool recriaIndices = true;  // "Recriar Indices": primary keys, record-count check
    bool copiaDados = true;     // "Copiar Dados"
    bool guardaDir = true;      // "Guardar dir no empresa_folha.db"
    bool copiaIdSec = true;     // "Copiar os índices secundários e corrigir"
};

// Where a run shows what it does.
class Acompanhamento {
public:
    virtual ~Acompanhamento() = default;
    virtual void limpaLog() = 0;
    virtual void log(const QString& linha) = 0;
    virtual void tabelas(int feitas, int total) = 0;          // the table bar
    virtual void estrutura(const QString& texto) = 0;         // "Estrutura atual: X"
    // The record bar and the record being copied (its number in the file: "Registro N").
    // Called for every record: a view repaints at its own pace.
    virtual void registros(int feitos, int total, int numero) = 0;
};

// Settings of "Datrella.ini" beside the program.
struct Configuracao {
    // Code page of files whose language-driver byte is 0 or unknown ([Conversao] PaginaCodigo).
    int paginaPadrao = 1252;
    // The table-check program ([Conversao] Verificador): a host path, or a Windows path in the
    // prefix; default "verimax" beside this program's executable.
    QString verificador;
};
QString arquivoIni();                  // "C:\Paymora\Datrella.ini"
Configuracao leConfiguracao();

// "E:\Folha\.\A\..\\B\" -> "E:\Folha\B\": "." and ".." resolved (".." stops at the drive),
// "/" read as "\", repeated backslashes folded, a closing backslash kept; blanks around trimmed.
QString normalizaPasta(const QString& pasta);

// The company-list values of a target folder text.
QString diretorioDaLista(const QString& destino);   // "E:\Folha\Empresa X\" -> "FOLHA\EMPRESA X\"
QString nomeDaLista(const QString& destino);        // -> "Empresa X"

// The files of the template folder the run copies (all but the table files).
bool copiaDoModelo(const QString& arquivo);

// The template folder and the table-check program's fixed arguments.
inline const QString PastaModelos = QStringLiteral("C:\\StruTmpFolha");
QStringList argumentosVerificador(const QString& destino);

class Conversor {
public:
    explicit Conversor(Acompanhamento& acompanhamento, Configuracao cfg = leConfiguracao());
    // One run. Returns true when it ran to its end (a refusal, a No or an error: false; the
    // error was shown in an error box).
    bool converte(const Opcoes& o);
    // What the last run stored (valid once it committed).
    struct Resumo {
        bool gravado = false;       // the tables were committed
        QString destino;
        int tabelas = 0;
        qint64 registros = 0;       // records copied
        qint64 naoImportados = 0;   // source records left out
        qint64 alemDoCabecalho = 0; // records a file holds beyond those its header declares (not read)
        qint64 cortados = 0;        // texts cut to fit their field (never a key's)
        qint64 memos = 0;           // memo values left out (the memo file is not read)
        QString verificacao;        // what the table check found; empty when it did not run
    };
    const Resumo& resumo() const { return m_resumo; }
    // The text of the closing information box.
    static QString textoResumo(const Resumo& r);

private:
    bool executa(const Opcoes& o);
    bool podeComecar(const Opcoes& o);
    void registraEmpresa(const QString& destino);
    void copiaModelos(const QString& destino);
    void verifica(const QString& destino);
    QString programaVerificador() const;
    Acompanhamento& m_a;
    Configuracao m_cfg;
    Resumo m_resumo;
};

} // namespace conv
