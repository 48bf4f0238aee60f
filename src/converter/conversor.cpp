/*
 * Converts the .dbf tables of one folder into a database in another, as a single batch.
 * Conversor::converte resets the display and the summary, runs executa and turns whatever it
 * throws into one error box. executa cleans the two paths, makes the checks, opens every source
 * and then lets one Tabela object convert them in turn before the commit. Listing the company,
 * copying the template files and verifying the tables come after that commit, so a fault there
 * leaves the converted tables in place. m_resumo collects the outcome along the way and supplies
 * the closing message.
 */
#include "converter/conversor.h"

#include "converter/arquivodbf.h"
#include "converter/estrutura.h"

#include "data/db.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/tabelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <memory>

namespace conv {

namespace {

const QString SecaoConversao = QStringLiteral("Conversao");

// Each source stays open from the check in executa until its conversion. The pointer is needed
// because ArquivoDbf cannot be copied or moved.
struct Fonte {
    QString nome;                       // as the file names it, without ".dbf"
    std::unique_ptr<ArquivoDbf> arquivo;
};

// The .dbf files of the folder, by name, letter case ignored.
QStringList tabelasDaPasta(const QString& pasta)
{
    QDir d(plat::hostPath(pasta));
    if (!plat::dirExists(pasta)) return {};
    QStringList nomes;
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) nomes << fi.fileName();
    return nomes;
}

// Drops four characters unseen, which holds because tabelasDaPasta lets through only names with
// the dbf suffix.
QString semDbf(const QString& arquivo) { return arquivo.left(arquivo.size() - 4); }

// The highest folder of the path that does not exist yet (what a failed run removes); empty
// when the folder exists.
QString primeiraPastaNova(const QString& pasta)
{
    const QStringList partes = pasta.split(u'\\', Qt::SkipEmptyParts);
    if (partes.isEmpty()) return {};
    QString acc = partes.first();
    // The split leaves "E:", which needs its backslash back to mean the root. With only E:\Folha
    // present, E:\Folha\Empresa\Nova gives E:\Folha\Empresa.
    if (!acc.endsWith(u'\\')) acc += u'\\';
    for (int i = 1; i < partes.size(); ++i) {
        acc = plat::joinWin(acc, partes[i]);
        if (!plat::dirExists(acc)) return acc;
    }
    return {};
}

// Changes a to z only, so accented letters stay as they are: "São" becomes "SãO". Both sides of
// the comparison in registraEmpresa pass through here and so stay comparable.
QString letrasMaiusculas(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return r;
}

// One table: dropped when it exists, created, filled, keyed.
struct Tabela {
    Acompanhamento& a;
    const Opcoes& o;
    // Set by executa before each table, since every file may name its own code page.
    int pagina;
    qint64 registros = 0;       // copied, over every table
    qint64 naoImportados = 0;
    qint64 cortados = 0;        // texts cut to fit their field
    qint64 memos = 0;           // memo values left out
    qint64 alemDoCabecalho = 0; // records beyond those a header declares

    // What the file leaves to guesswork or to nobody, before its records.
    void avisaArquivo(const Fonte& f)
    {
        const ArquivoDbf& arq = *f.arquivo;
        // Two cases end in the same fallback but get different texts: no byte at all, and a byte
        // that paginaDoIdioma does not know. By now pagina already holds the configured page.
        const int idioma = arq.idiomaDriver();
        if (idioma == 0)
            a.log(QStringLiteral("Tabela %1: página de código não informada no arquivo, lida como %2").arg(f.nome).arg(pagina));
        else if (!paginaDoIdioma(idioma))
            a.log(QStringLiteral("Tabela %1: página de código desconhecida no arquivo (byte 0x%2), lida como %3")
                      .arg(f.nome, QString::number(idioma, 16).toUpper().rightJustified(2, u'0')).arg(pagina));
        for (const CampoDbf& c : arq.campos())
            if (c.tipo == 'M')
                a.log(QStringLiteral("Tabela %1: o campo memo %2 fica vazio (o arquivo de memos não é lido)").arg(f.nome, c.nome));
        if (arq.presentes() > arq.registros()) {
            // A header declaring 100 records in a file that holds 103 adds 3.
            alemDoCabecalho += arq.presentes() - arq.registros();
            a.log(QStringLiteral("Tabela %1: o cabeçalho declara %2 registros e o arquivo tem %3; lidos os %2 declarados")
                      .arg(f.nome).arg(arq.registros()).arg(arq.presentes()));
        }
    }

    // The first two records of the source with the same values in the key fields, for the
    // message of a key that cannot be added: read again only on that failure.
    QString registrosDaMesmaChave(Fonte& f, const Estrutura& e) const
    {
        ArquivoDbf& arq = *f.arquivo;
        // Uses the same structure and code page as the copy, so the key values come out as they
        // did when the rows were appended.
        const ConversorRegistro conv(e, arq, pagina);
        std::vector<size_t> campos;
        for (size_t i = 0; i < e.alvo.fields.size(); ++i)
            if (e.chave[i]) campos.push_back(i);
        // Maps the text of a key to the 1-based number of the first record that held it.
        QHash<QString, int> vistos;
        std::vector<QVariant> valores;
        for (int r = 0; r < arq.registros(); ++r) {
            const char* bruto = arq.registro(r);
            if (ArquivoDbf::excluido(bruto)) continue;
            try {
                // The null leaves out the warnings, which the copy has already logged.
                conv.converte(bruto, valores, nullptr);
            } catch (const Erro&) {
                continue;   // not imported: it holds no key
            }
            QStringList chave;
            // The field name goes in with each value because this text is both the lookup key and
            // what the user reads, such as "Codigo 12, Mes 3".
            for (size_t i : campos) chave << e.alvo.fields[i].name + QLatin1Char(' ') + valores[i].toString();
            const QString k = chave.join(QStringLiteral(", "));
            const auto it = vistos.constFind(k);
            if (it != vistos.constEnd())
                return QStringLiteral("Tabela %1: as linhas %2 e %3 têm a mesma chave (%4).").arg(f.nome).arg(it.value()).arg(r + 1).arg(k);
            vistos.insert(k, r + 1);
        }
        // An empty text means that no two records share a key; converte then passes on the
        // database's own error.
        return QString();
    }

    void converte(Fonte& f)
    {
        ArquivoDbf& arq = *f.arquivo;
        avisaArquivo(f);
        const Estrutura e = estruturaAlvo(f.nome, arq.campos());
        plat::Database db(o.destino);
        // Runs inside the batch that executa opened, so the old table is only gone for good once
        // every source has been converted and committed.
        if (db.tableExists(e.alvo.name)) db.dropTable(e.alvo.name);
        db.createTable(e.alvo);
        // origem counts the source records not marked as deleted and destino the rows that reached
        // the table; their difference is what was refused.
        int origem = 0;
        qint64 destino = 0;
        const int total = arq.registros();
        if (o.copiaDados) {
            plat::BulkAppend alvo(o.destino, e.alvo.name);
            const ConversorRegistro conv(e, arq, pagina);
            // One object serves all rows. cortes and memos are cleared for each, while controle is
            // not: controleVisto lets its message out once, at the first row that set it.
            ConversorRegistro::Avisos avisos;
            bool controleVisto = false;
            std::vector<QVariant> valores;
            a.registros(0, total, 0);
            for (int r = 0; r < total; ++r) {
                const char* bruto = arq.registro(r);
                // Counts deleted records too, so the progress reaches the total.
                a.registros(r + 1, total, r + 1);
                if (ArquivoDbf::excluido(bruto)) continue;
                ++origem;
                // Every line names the table and the record; the texts name the field.
                const auto linha = [&] { return QStringLiteral("Tabela %1, linha %2").arg(f.nome).arg(r + 1); };
                // A record that fails is logged and left out, and the table goes on. The counters
                // of cut texts and memos come after the append, so a refused row adds nothing to
                // them.
                try {
                    avisos.cortes.clear();
                    avisos.memos.clear();
                    conv.converte(bruto, valores, &avisos);
                    alvo.append(valores);
                    for (const QString& c : avisos.cortes)
                        a.log(linha() + QStringLiteral(": o texto do campo %1 foi cortado para caber no campo").arg(c));
                    cortados += avisos.cortes.size();
                    memos += avisos.memos.size();
                } catch (const Erro& err) {
                    a.log(linha() + QStringLiteral(" não foi importada: %1").arg(err.texto()));
                } catch (const plat::DbError& err) {
                    a.log(linha() + QStringLiteral(" não foi importada: %1").arg(err.text()));
                }
                // Also for a row that failed after its text was decoded.
                if (!controleVisto && !avisos.controle.isEmpty()) {
                    controleVisto = true;
                    a.log(QStringLiteral("Tabela %1: a linha %2 tem caracteres de controle no campo %3; "
                                         "a página de código %4 pode não ser a do arquivo")
                              .arg(f.nome).arg(r + 1).arg(avisos.controle).arg(pagina));
                }
            }
            destino = alvo.count();
        } else {
            // With the structure alone the source is still counted, for the difference line
            // further down.
            for (int r = 0; r < total; ++r)
                if (!ArquivoDbf::excluido(arq.registro(r))) ++origem;
        }
        registros += destino;
        // 100 live records with 97 rows appended add 3. Without the data copy nothing counts as
        // refused.
        if (o.copiaDados && origem > destino) naoImportados += origem - destino;
        if (o.recriaIndices) {
            // Only tables known to the catalogue have a key to add. It is added after the filling,
            // so duplicate keys show up here as one failure and not row by row.
            if (e.catalogo && !e.catalogo->primaryKey.isEmpty()) {
                try {
                    db.addPrimaryKey(e.alvo.name, e.catalogo->primaryKey);
                } catch (const plat::DbError& err) {
                    const QString par = registrosDaMesmaChave(f, e);
                    // No pair found: the error has another cause and goes on unchanged.
                    if (par.isEmpty()) throw;
                    // Unlike a refused record, a key that cannot be added ends the whole run.
                    throw Erro(err.text() + QStringLiteral("\n") + par);
                }
            }
            if (origem != destino)
                a.log(QStringLiteral("Diferença no numero de reg. importados: %1.dbf -  Origem: %2 Destino: %3")
                          .arg(f.nome).arg(origem).arg(destino));
        }
        // The secondary indexes come from the catalogue: index files of the old engine mean
        // nothing to this one.
        if (o.copiaIdSec && e.catalogo)
            for (const plat::IndexDef& ix : e.catalogo->indexes) db.addIndex(e.alvo.name, ix);
    }
};

// "1 tabela", "2 tabelas".
QString quantos(qint64 n, const char* um, const char* varios)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? um : varios);
}

} // namespace

QString arquivoIni() { return plat::programDir() + QStringLiteral("Datrella.ini"); }

Configuracao leConfiguracao()
{
    plat::IniFile ini(arquivoIni());
    Configuracao c;
    const int p = ini.readInteger(SecaoConversao, QStringLiteral("PaginaCodigo"), 1252);
    // A page number that the platform does not know falls back to 1252, so paginaPadrao can be
    // used without another test.
    c.paginaPadrao = plat::knownCodePage(p) ? p : 1252;
    c.verificador = ini.readString(SecaoConversao, QStringLiteral("Verificador"));
    return c;
}

// Trims, turns slashes into backslashes and resolves "." and "..": " E:/Folha/./Velha/../Empresa/
// " becomes "E:\Folha\Empresa\". It works on the text alone and does not look at the disk.
QString normalizaPasta(const QString& pasta)
{
    QString s = pasta.trimmed();
    s.replace(u'/', u'\\');
    const bool comUnidade = s.size() >= 3 && s.at(1) == u':' && s.at(2) == u'\\';
    const QString inicio = comUnidade ? s.left(3) : s.startsWith(u'\\') ? QStringLiteral("\\") : QString();
    QStringList partes;
    for (const QString& p : s.mid(inicio.size()).split(u'\\', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped, so "E:\..\Folha" gives "E:\Folha".
            if (!partes.isEmpty()) partes.removeLast();
            continue;
        }
        partes << p;
    }
    QString r = inicio + partes.join(u'\\');
    // The closing backslash returns only after a folder name. A bare root stays "E:\", three
    // characters long, and podeComecar knows it by that length.
    if (!partes.isEmpty() && s.endsWith(u'\\')) r += u'\\';
    return r;
}

// Cuts the drive after the capitals: "E:\Folha\Empresa" gives "FOLHA\EMPRESA". The path must start
// with a drive and a backslash, which podeComecar checks before it calls this.
QString diretorioDaLista(const QString& destino) { return letrasMaiusculas(destino).mid(3); }

// The last folder of the path, cut to 30 characters: "E:\Folha\Empresa" gives "Empresa".
QString nomeDaLista(const QString& destino)
{
    const QStringList partes = destino.split(u'\\', Qt::SkipEmptyParts);
    return partes.isEmpty() ? QString() : partes.last().left(30);
}

// copiaModelos replaces files of the same name, so table files and the database's storage file are
// held back here; otherwise a template could overwrite what was just converted.
bool copiaDoModelo(const QString& arquivo)
{
    const QString ext = QFileInfo(arquivo).suffix().toUpper();
    return ext != QLatin1String("DB") && ext != QLatin1String("PX") && ext != QLatin1String("MB")
        && !plat::Database::isStorageFile(arquivo);
}

QStringList argumentosVerificador(const QString& destino)
{
    // The folder is joined to its switch, so both reach the program as a single argument.
    return {QStringLiteral("-Q+"), QStringLiteral("-R1"), QStringLiteral("-P+"), QStringLiteral("-L+"), QStringLiteral("/F") + destino};
}

Conversor::Conversor(Acompanhamento& a, Configuracao cfg) : m_a(a), m_cfg(std::move(cfg)) {}

// True only when the run went through to the end and its summary was shown.
bool Conversor::converte(const Opcoes& o)
{
    m_a.tabelas(0, 1);
    m_a.registros(0, 1, 0);
    m_a.limpaLog();
    // Without this reset, gravado from an earlier run would add the text about saved tables to an
    // error of this one.
    m_resumo = Resumo();
    QString erro;
    try {
        // No error box here: executa has already told the user why it stopped, or the user
        // answered no.
        if (!executa(o)) return false;
        plat::showInformation(textoResumo(m_resumo));
        return true;
    } catch (const Erro& e) {
        // Erro is a std::exception as well, so it must be caught before the general case. Its
        // texto() is also needed because what() holds UTF-8, which fromLocal8Bit could misread.
        erro = e.texto();
    } catch (const plat::DbError& e) {
        erro = e.text();
    } catch (const std::exception& e) {
        erro = QString::fromLocal8Bit(e.what());
    }
    // After the commit the tables stay: the box must not read as if nothing was done.
    if (m_resumo.gravado)
        erro += QStringLiteral("\n\nAs tabelas convertidas ficaram gravadas em %1 (%2, %3); "
                               "o passo que falhou não foi concluído.")
                    .arg(m_resumo.destino, quantos(m_resumo.tabelas, "tabela", "tabelas"),
                         quantos(m_resumo.registros, "registro", "registros"));
    plat::showError(erro);
    return false;
}

// The first sentence is always there; each further line appears only when its count is above zero.
// One table and 250 records open with "Conversão concluída: 1 tabela e 250 registros convertidos
// em", followed by the folder.
QString Conversor::textoResumo(const Resumo& r)
{
    QString t = QStringLiteral("Conversão concluída: %1 e %2 convertidos em %3.")
                    .arg(quantos(r.tabelas, "tabela", "tabelas"), quantos(r.registros, "registro", "registros"), r.destino);
    if (r.naoImportados > 0)
        t += QStringLiteral("\n%1 da origem %2 (ver o log).")
                 .arg(quantos(r.naoImportados, "registro", "registros"),
                      r.naoImportados == 1 ? QStringLiteral("não foi importado") : QStringLiteral("não foram importados"));
    if (r.alemDoCabecalho > 0)
        t += QStringLiteral("\n%1 além dos que o cabeçalho declara não %2 (ver o log).")
                 .arg(quantos(r.alemDoCabecalho, "registro", "registros"),
                      r.alemDoCabecalho == 1 ? QStringLiteral("foi lido") : QStringLiteral("foram lidos"));
    if (r.cortados > 0)
        t += QStringLiteral("\n%1 cortado%2 para caber no campo (ver o log).")
                 .arg(quantos(r.cortados, "texto", "textos"), r.cortados == 1 ? QString() : QStringLiteral("s"));
    if (r.memos > 0)
        t += QStringLiteral("\n%1 de campos memo não %2 (o arquivo de memos não é lido; ver o log).")
                 .arg(quantos(r.memos, "valor", "valores"),
                      r.memos == 1 ? QStringLiteral("foi convertido") : QStringLiteral("foram convertidos"));
    if (!r.verificacao.isEmpty()) t += QStringLiteral("\n") + r.verificacao;
    return t;
}

// Both podeComecar and verifica ask here, so the program checked before the run is the one started
// after it. With no setting it is verimax in the application's own folder.
QString Conversor::programaVerificador() const
{
    if (m_cfg.verificador.isEmpty()) return QCoreApplication::applicationDirPath() + QStringLiteral("/verimax");
    return plat::hostProgram(m_cfg.verificador);
}

// Everything the run needs, before it changes anything; false after the refusal was shown.
bool Conversor::podeComecar(const Opcoes& o)
{
    const char16_t unidade = o.destino.isEmpty() ? 0 : char16_t(o.destino.at(0).toUpper().unicode());
    // The length is tested before positions 1 and 2 are read, and the zero given for an empty text
    // fails the letter range.
    if (o.destino.size() < 3 || unidade < u'A' || unidade > u'Z' || o.destino.at(1) != u':' || o.destino.at(2) != u'\\') {
        plat::showError(QStringLiteral("Informe a pasta de destino com a unidade, por exemplo E:\\Folha\\Empresa"));
        return false;
    }
    // Three characters are just the drive and its backslash, as normalizaPasta leaves a root.
    if (o.destino.size() == 3) {
        plat::showError(QStringLiteral("A pasta de destino não pode ser a raiz da unidade (%1). "
                                       "Informe uma pasta, por exemplo E:\\Folha\\Empresa").arg(o.destino));
        return false;
    }
    // The limit matches the cut in registraEmpresa: a path of 64 characters leaves 61 after the
    // drive and is refused here instead of being listed shortened.
    if (o.guardaDir && diretorioDaLista(o.destino).size() > 60) {
        plat::showError(QStringLiteral("A pasta %1 não cabe na lista de empresas (mais de 60 caracteres sem a unidade). "
                                       "Escolha um caminho mais curto.").arg(o.destino));
        return false;
    }
    const QString lista = schema::tabelaEmpresaFolha().name;
    // existsIn comes first, so the database is opened only where there is one.
    if (o.guardaDir
        && !(plat::Database::existsIn(plat::installDir()) && plat::Database(plat::installDir()).tableExists(lista))) {
        plat::showError(QStringLiteral("Lista de empresas não encontrada: %1").arg(plat::installDir() + lista + QStringLiteral(".DB")));
        return false;
    }
    // copiaIdSec also brings the template copy and the verification, so their needs are checked
    // now, while nothing has been changed.
    if (o.copiaIdSec && !plat::dirExists(PastaModelos)) {
        plat::showError(QStringLiteral("Pasta de modelos não encontrada: %1").arg(PastaModelos));
        return false;
    }
    if (o.copiaIdSec && !plat::launcher().canStart(programaVerificador())) {
        plat::showError(QStringLiteral("Programa de verificação das tabelas não encontrado: %1\n\n"
                                       "Instale-o ou informe-o em %2 ([Conversao] Verificador); nada foi convertido.")
                            .arg(programaVerificador(), arquivoIni()));
        return false;
    }
    return true;
}

bool Conversor::executa(const Opcoes& digitadas)
{
    for (const QString& pasta : {digitadas.origem, digitadas.destino})
        if (pasta.contains(u'"')) {
            plat::showError(QStringLiteral("O nome da pasta não pode conter aspas: %1").arg(pasta));
            return false;
        }
    // From here on only the cleaned copy is used; the checks and the path functions rely on its
    // form.
    Opcoes o = digitadas;
    o.origem = normalizaPasta(o.origem);
    o.destino = normalizaPasta(o.destino);
    if (!podeComecar(o)) return false;
    const QStringList arquivos = tabelasDaPasta(o.origem);
    if (arquivos.isEmpty()) {
        plat::showMessage(QStringLiteral("Nenhuma tabela encontrada no diretorio..."));
        return false;
    }

    // Every file is checked before anything is written.
    std::vector<Fonte> fontes;
    // The constructor throws on a damaged header, so one bad file stops the run while the
    // destination is still untouched.
    for (const QString& arq : arquivos)
        fontes.push_back({semDbf(arq), std::make_unique<ArquivoDbf>(plat::joinWin(o.origem, arq))});

    // A database without tables is what a run killed before its commit left: it goes first.
    if (plat::dirExists(o.destino)) plat::Database::removeEmptyStorage(o.destino);
    if (plat::dirExists(o.destino) && plat::Database::existsIn(o.destino)) {
        plat::Database db(o.destino);
        QStringList existentes;
        for (const Fonte& f : fontes) {
            const plat::TableDef* cat = schema::findTable(f.nome, schema::Pasta::Empresa);
            // The catalogue's name for the table may be spelled unlike the file's, so it is
            // preferred when looking for what would be replaced.
            const QString nome = cat ? cat->name : f.nome;
            if (db.tableExists(nome)) existentes << nome;
        }
        if (!existentes.isEmpty()
            && !plat::confirmYesNo(QStringLiteral("A pasta %1 já tem as tabelas %2, que serão substituídas. Continuar?")
                                       .arg(o.destino, existentes.join(QStringLiteral(", ")))))
            return false;
    }

    // This and tinhaBanco must be read before forceDirectories creates the folder; afterwards
    // nothing would tell what the run made from what was there.
    const QString criada = primeiraPastaNova(o.destino);
    const bool tinhaBanco = plat::Database::existsIn(o.destino);
    try {
        if (!plat::forceDirectories(o.destino)) throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(o.destino));
        // Declared inside the try so that an exception destroys the uncommitted batch before the
        // handler below starts to clean up.
        plat::WriteBatch lote(o.destino);
        // One object for all files, because its counters add up over the tables. The page of 0 is
        // replaced before each conversion.
        Tabela t{m_a, o, 0};
        for (size_t i = 0; i < fontes.size(); ++i) {
            Fonte& f = fontes[i];
            m_a.tabelas(int(i) + 1, int(fontes.size()));
            m_a.estrutura(QStringLiteral("Estrutura atual: ") + f.nome);
            const int pagina = paginaDoIdioma(f.arquivo->idiomaDriver());
            t.pagina = pagina ? pagina : m_cfg.paginaPadrao;
            t.converte(f);
        }
        lote.commit();
        // Only after the commit has returned, since converte uses it to tell the user that the
        // tables were kept.
        m_resumo.gravado = true;
        m_resumo.destino = o.destino;
        m_resumo.tabelas = int(fontes.size());
        m_resumo.registros = t.registros;
        m_resumo.naoImportados = t.naoImportados;
        m_resumo.cortados = t.cortados;
        m_resumo.memos = t.memos;
        m_resumo.alemDoCabecalho = t.alemDoCabecalho;
    } catch (...) {
        // Rolled back; leave no trace of the run either (on the server, the folder's schema):
        // only a database that this run made, and only while it holds no table.
        if (!tinhaBanco) {
            try {
                plat::Database::removeEmptyStorage(o.destino);
            } catch (const plat::DbError&) {
                // The run's own error is the one to report.
            }
        }
        // An empty text means the destination was there before the run, so it must not be removed.
        if (!criada.isEmpty()) QDir(plat::hostPath(criada)).removeRecursively();
        throw;
    }

    if (o.guardaDir) registraEmpresa(o.destino);
    // The templates go in first, so the verification sees the folder as it will be left.
    if (o.copiaIdSec) {
        copiaModelos(o.destino);
        verifica(o.destino);
    }
    return true;
}

// Adds the folder to the company list unless an entry already has the same directory; converting
// again into a listed folder leaves the list as it is.
void Conversor::registraEmpresa(const QString& destino)
{
    plat::Table lista(plat::installDir(), schema::tabelaEmpresaFolha().name + QStringLiteral(".DB"));
    lista.open();
    const QString dir = diretorioDaLista(destino);
    std::vector<int> codigos;
    // Reaching the end of the loop means the folder is not listed, and codigos then holds every
    // code in use, from which the next one is chosen.
    for (lista.first(); !lista.eof(); lista.next()) {
        if (letrasMaiusculas(lista.fieldByName(QStringLiteral("Diretorio")).asString()) == dir) return;
        codigos.push_back(int(lista.fieldByName(QStringLiteral("Codigo")).asInteger()));
    }
    lista.append();
    lista.fieldByName(QStringLiteral("Codigo")).setAsInteger(schema::proximoCodigoEmpresa(codigos));
    lista.fieldByName(QStringLiteral("Diretorio")).setAsString(dir.left(60));
    lista.fieldByName(QStringLiteral("Nome")).setAsString(nomeDaLista(destino));
    lista.post();
}

void Conversor::copiaModelos(const QString& destino)
{
    const QDir modelos(plat::hostPath(PastaModelos));
    for (const QString& arq : modelos.entryList(QDir::Files, QDir::Name)) {
        if (!copiaDoModelo(arq)) continue;
        const QString alvo = plat::hostPath(plat::joinWin(destino, arq));
        // QFile::copy does not overwrite, so an older file of the same name has to go first.
        if (QFile::exists(alvo) && !QFile::remove(alvo))
            throw Erro(QStringLiteral("Não foi possível substituir o arquivo %1").arg(plat::joinWin(destino, arq)));
        if (!QFile::copy(modelos.filePath(arq), alvo))
            throw Erro(QStringLiteral("Não foi possível copiar o arquivo %1 para %2").arg(arq, destino));
    }
}

// Throws only when the program did not start or crashed. Any exit code, even one that reports
// problems, just sets a line of the summary, and the conversion still counts as done.
void Conversor::verifica(const QString& destino)
{
    const plat::RunResult r = plat::launcher().runCaptured({programaVerificador(), argumentosVerificador(destino)});
    if (r.status == plat::RunResult::NotStarted) throw Erro(QStringLiteral("Error during CreateProcess"));
    if (r.status == plat::RunResult::Crashed) throw Erro(QStringLiteral("Error in GetExitCodeProcess"));
    for (const QString& linha : QString::fromUtf8(r.output).split(u'\n', Qt::SkipEmptyParts))
        m_a.log(linha.trimmed());
    // The program's -2 reads 254 here.
    if (r.exitCode == 254 || r.exitCode == -2) {
        plat::showMessage(QStringLiteral("A base de dados está em uso por outro usuário. Não foi possível efetuar a verificação!!!"));
        m_resumo.verificacao = QStringLiteral("A verificação das tabelas não foi feita: a base está em uso por outro usuário.");
    } else if (r.exitCode == 0) {
        m_resumo.verificacao = QStringLiteral("Verificação das tabelas: nenhum problema encontrado.");
    } else if (r.exitCode == 1) {
        // A partial set of tables lacks the others by nature: said apart from real findings.
        static const QRegularExpression ausente(QStringLiteral("^Tabela (\\S+): não existe$"));
        QStringList ausentes;
        bool outros = false;
        // Lines are trimmed because the pattern is anchored at both ends. "Tabela X: não existe"
        // puts X in the list; a line of any other form counts as a real finding.
        for (const QString& linha : QString::fromUtf8(r.output).split(u'\n', Qt::SkipEmptyParts)) {
            const auto m = ausente.match(linha.trimmed());
            if (m.hasMatch()) ausentes << m.captured(1);
            else outros = true;
        }
        QStringList partes;
        // Exit code 1 without any output line still reports problems; only when all the lines are
        // about absent tables is this part left out.
        if (outros || ausentes.isEmpty()) partes << QStringLiteral("problemas encontrados");
        if (!ausentes.isEmpty()) partes << QStringLiteral("tabelas que a origem não tem: ") + ausentes.join(QStringLiteral(", "));
        m_resumo.verificacao = QStringLiteral("Verificação das tabelas: ") + partes.join(QStringLiteral("; ")) + QStringLiteral(" (ver o log).");
    } else {
        m_resumo.verificacao = QStringLiteral("A verificação das tabelas terminou com o código %1 (ver o log).").arg(r.exitCode);
    }
}

} // namespace conv
