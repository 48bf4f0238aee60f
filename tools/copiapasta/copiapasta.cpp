#include "copiapasta.h"

#include "data/db.h"
#include "platform/winpath.h"

#include <QDir>
#include <QStringList>

#include <memory>

namespace copiapasta {

namespace {

QString chavePasta(const QString& pasta)
{
    QString p = plat::Aliases::resolve(pasta).toLower();
    p.replace(u'/', u'\\');
    if (!p.endsWith(u'\\')) p += u'\\';
    return p;
}

bool temAutoIncremento(const plat::TableDef& def)
{
    for (const plat::FieldDef& f : def.fields)
        if (f.type == plat::FieldType::AutoInc) return true;
    return false;
}

qint64 contaLinhas(const QString& pasta, const QString& tabela)
{
    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM \"%1.db\"").arg(tabela));
    q.open();
    const qint64 n = q.field(0).asInteger();
    q.close();
    return n;
}

// Rows of an auto-increment table go through a cursor, which keeps the stored counter values
// and moves the destination's counter past them.
qint64 copiaPorCursor(plat::Table& fonte, const QString& destino, const QString& nome)
{
    plat::Table alvo(destino, nome + QStringLiteral(".db"));
    alvo.open();
    qint64 n = 0;
    for (fonte.first(); !fonte.eof(); fonte.next()) {
        alvo.append();
        for (int i = 0; i < fonte.fieldCount(); ++i) alvo.field(i).setValue(fonte.field(i).value());
        alvo.post();
        ++n;
    }
    alvo.close();
    return n;
}

qint64 copiaEmBloco(plat::Table& fonte, const QString& destino, const QString& nome)
{
    plat::BulkAppend alvo(destino, nome);
    std::vector<QVariant> linha(size_t(fonte.fieldCount()));
    for (fonte.first(); !fonte.eof(); fonte.next()) {
        for (int i = 0; i < fonte.fieldCount(); ++i) linha[size_t(i)] = fonte.field(i).value();
        alvo.append(linha);
    }
    return alvo.count();
}

std::vector<TabelaCopiada> copiaTabelas(const QString& origem, const QString& destino, const QStringList& nomes);

} // namespace

std::vector<TabelaCopiada> copia(const QString& origem, const QString& destino)
{
    if (chavePasta(origem) == chavePasta(destino))
        throw plat::DbError(QStringLiteral("Origem e destino são a mesma pasta: %1").arg(origem));
    // A server that cannot be asked throws here, naming itself: it is not a folder without tables.
    if (!plat::Database::existsIn(origem))
        throw plat::DbError(QStringLiteral("A pasta de origem não tem tabelas: %1").arg(origem));
    plat::Database fonte(origem);
    const QStringList nomes = fonte.tableNames();
    if (nomes.isEmpty()) throw plat::DbError(QStringLiteral("A pasta de origem não tem tabelas: %1").arg(origem));
    // A destination folder that does not exist yet is made, and removed again when the copy fails.
    const QString destinoHost = plat::hostPath(plat::Aliases::resolve(destino));
    const bool pastaCriada = !QDir(destinoHost).exists();
    if (pastaCriada && !QDir().mkpath(destinoHost))
        throw plat::DbError(QStringLiteral("Não foi possível criar a pasta %1").arg(destino));
    try {
        // A database without tables is what a copy killed before its commit left.
        plat::Database::removeEmptyStorage(destino);
        const bool tinhaBanco = plat::Database::existsIn(destino);
        try {
            return copiaTabelas(origem, destino, nomes);
        } catch (...) {
            // On a server the folder's schema stays unless it is removed too; only a database that
            // this run made, and only while it holds no table, so that nothing of a folder the
            // run did not make is ever removed.
            if (!tinhaBanco) {
                try {
                    plat::Database::removeEmptyStorage(destino);
                } catch (const plat::DbError&) {
                    // The copy's own error is the one to report.
                }
            }
            throw;
        }
    } catch (...) {
        if (pastaCriada) QDir(destinoHost).removeRecursively();
        throw;
    }
}

namespace {

std::vector<TabelaCopiada> copiaTabelas(const QString& origem, const QString& destino, const QStringList& nomes)
{
    plat::Database fonte(origem);
    plat::Database alvo(destino);
    for (const QString& nome : nomes)
        if (alvo.tableExists(nome))
            throw plat::DbError(QStringLiteral("A tabela %1 já existe no destino %2").arg(nome, destino));

    std::vector<std::unique_ptr<plat::Table>> tabelas;
    for (const QString& nome : nomes) {
        auto t = std::make_unique<plat::Table>(origem, nome + QStringLiteral(".db"));
        t->setExclusive(true);
        t->open();
        tabelas.push_back(std::move(t));
    }

    std::vector<TabelaCopiada> copiadas;
    plat::WriteBatch lote(destino);
    for (size_t k = 0; k < tabelas.size(); ++k) {
        const QString& nome = nomes[qsizetype(k)];
        const plat::TableDef def = fonte.tableDef(nome);
        alvo.createTable(def);
        plat::Table& t = *tabelas[k];
        const qint64 lidas = temAutoIncremento(def) ? copiaPorCursor(t, destino, nome) : copiaEmBloco(t, destino, nome);
        const qint64 naOrigem = t.recordCount();
        const qint64 noDestino = contaLinhas(destino, nome);
        if (lidas != naOrigem || noDestino != naOrigem)
            throw plat::DbError(QStringLiteral("Tabela %1: %2 linhas na origem, %3 lidas, %4 no destino; nada foi gravado")
                                    .arg(nome).arg(naOrigem).arg(lidas).arg(noDestino));
        copiadas.push_back({def.name, noDestino});
    }
    lote.commit();
    return copiadas;
}

} // namespace

namespace {
// The company list's text for the folder: the login joins the drive of the alias "Folha" with it.
QString diretorioDaLista(const QString& pasta)
{
    QString dir = plat::Aliases::resolve(pasta).toUpper().mid(3);
    while (dir.endsWith(u'\\')) dir.chop(1);
    return dir;
}

// The company's row of the list, current; throws when the list cannot take the folder.
plat::Field linhaDaEmpresa(plat::Table& lista, int codigo, const QString& pasta)
{
    lista.open();
    if (!lista.locate({{QStringLiteral("Codigo"), codigo}}))
        throw plat::DbError(QStringLiteral("A empresa %1 não está na lista de empresas").arg(codigo));
    plat::Field f = lista.fieldByName(QStringLiteral("Diretorio"));
    const QString dir = diretorioDaLista(pasta);
    if (dir.isEmpty() || dir.size() > f.def().size)
        throw plat::DbError(QStringLiteral("A pasta %1 não cabe na lista de empresas").arg(pasta));
    return f;
}
} // namespace

void confereEmpresa(int codigo, const QString& pasta)
{
    plat::Table lista(plat::installDir(), QStringLiteral("empresaFOLHA.DB"));
    linhaDaEmpresa(lista, codigo, pasta);
}

void mudaPastaDaEmpresa(int codigo, const QString& pasta)
{
    plat::Table lista(plat::installDir(), QStringLiteral("empresaFOLHA.DB"));
    plat::Field f = linhaDaEmpresa(lista, codigo, pasta);
    lista.edit();
    f.setAsString(diretorioDaLista(pasta));
    lista.post();
}

std::optional<Argumentos> leArgumentos(QStringList args)
{
    Argumentos a;
    if (const int i = args.indexOf(QStringLiteral("--empresa")); i >= 0) {
        if (i + 1 >= args.size()) return std::nullopt;
        // A code of the company list: digits only, above zero.
        const QString& texto = args[i + 1];
        bool ok = !texto.isEmpty();
        for (QChar c : texto) ok = ok && c >= u'0' && c <= u'9';
        const int codigo = ok ? texto.toInt(&ok) : 0;
        if (!ok || codigo <= 0) return std::nullopt;
        a.empresa = codigo;
        args.remove(i, 2);
    }
    if (args.size() != 2 || args.contains(QStringLiteral("--empresa"))) return std::nullopt;
    for (const QString& p : args)
        if (p.startsWith(QLatin1String("--"))) return std::nullopt;
    a.origem = args[0];
    a.destino = args[1];
    return a;
}

} // namespace copiapasta
