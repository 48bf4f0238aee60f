#pragma once
// A source folder of dBASE files, a target folder, the company list and the template folder
// in a fresh prefix; messages and program starts scripted.
#include "dbfescritor.h"

#include <QDirIterator>

#include "converter/conversor.h"
#include "data/db.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "support/testserver.h"

class Registro : public conv::Acompanhamento {
public:
    void limpaLog() override { linhas.clear(); }
    void log(const QString& l) override { linhas << l; }
    void tabelas(int feitas, int total) override { tabelasFeitas = feitas; tabelasTotal = total; }
    void estrutura(const QString& t) override { estruturas << t; }
    void registros(int feitos, int total, int numero) override { ultimoRegistro = numero; }
    QStringList linhas, estruturas;
    int tabelasFeitas = 0, tabelasTotal = 0, ultimoRegistro = 0;
};

// The employee table as the old system wrote it (a subset of its fields).
inline EscritorDbf cadfunDbf(int idioma = 0x03, int pagina = 1252)
{
    return EscritorDbf({{"CODFUN", 'C', 6}, {"NOME", 'C', 50}, {"CAUS_RESC", 'C', 2}, {"CARGO", 'N', 5},
                        {"VLR_SALAR", 'N', 12, 2}, {"DT_ADMIS", 'D', 8}, {"NR_PIS", 'N', 11}, {"EXTRA", 'C', 5}},
                       idioma, pagina);
}

class ConversorTest : public PrefixTest {
protected:
    const QString origem = QStringLiteral("E:\\Folha\\Pardel\\Dbx");
    const QString destino = QStringLiteral("E:\\Folha\\Pardel");
    plat::ScriptedMessages msgs;
    plat::RecordingLauncher lancador;
    Registro reg;
    conv::Configuracao cfg;

    void SetUp() override
    {
        plat::forceDirectories(plat::installDir());
        schema::criaTabelas(plat::installDir(), {schema::tabelaEmpresaFolha()});
        plat::forceDirectories(conv::PastaModelos);
        lancador.output = QByteArray();
    }
    conv::Opcoes opcoes(const QString& dest = QString()) const
    {
        conv::Opcoes o;
        o.origem = origem;
        o.destino = dest.isEmpty() ? destino : dest;
        return o;
    }
    bool roda(const conv::Opcoes& o) { return conv::Conversor(reg, cfg).converte(o); }
    bool roda() { return roda(opcoes()); }
    void fonte(const char* arquivo, const EscritorDbf& e) const { e.grava(plat::joinWin(origem, QString::fromLatin1(arquivo))); }
    QString erro() const
    {
        for (const auto& m : msgs.shown)
            if (m.kind == plat::MsgKind::Error) return m.text;
        return QString();
    }
    struct Empresa { int codigo; QString nome, diretorio; };
    std::vector<Empresa> empresas() const
    {
        plat::Table t(plat::installDir(), QStringLiteral("empresaFOLHA.DB"));
        t.open();
        std::vector<Empresa> r;
        for (t.first(); !t.eof(); t.next())
            r.push_back({int(t.fieldByName("Codigo").asInteger()), t.fieldByName("Nome").asString(), t.fieldByName("Diretorio").asString()});
        return r;
    }
    void addEmpresa(int codigo, const QString& nome, const QString& dir) const
    {
        plat::Table t(plat::installDir(), QStringLiteral("empresaFOLHA.DB"));
        t.open();
        t.append();
        t.fieldByName("Codigo").setAsInteger(codigo);
        t.fieldByName("Nome").setAsString(nome);
        t.fieldByName("Diretorio").setAsString(dir);
        t.post();
    }
    // The folders of the prefix that hold a database ("e/Folha/Nova"), in name order; on the
    // server also "esquema NAME" for a schema of no folder.
    QStringList arquivosDoBanco() const
    {
        QStringList r;
        QDirIterator it(prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (!plat::Database::isStorageFile(fi.fileName())) continue;
            const QString pasta = QDir(prefix.path()).relativeFilePath(fi.path());
            if (!r.contains(pasta)) r << pasta;
        }
        // On the server a folder's tables are a schema: the folders its catalogue records.
        if (testserver::Database* servidor = testserver::Database::current()) {
            const QString pastas =
                QString::fromUtf8(servidor->exec(QStringLiteral("SELECT string_agg(folder, ';') FROM paymora.folders")));
            for (const QString& w : pastas.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                QString pasta = QDir(prefix.path()).relativeFilePath(plat::hostPath(w));
                while (pasta.endsWith(QLatin1Char('/'))) pasta.chop(1);
                if (!r.contains(pasta)) r << pasta;
            }
            // A schema no catalogue row names is a database left behind too.
            const QString orfaos = QString::fromUtf8(servidor->exec(QStringLiteral(
                "SELECT string_agg(nspname, ';') FROM pg_namespace WHERE nspname !~ '^pg_' "
                "AND nspname NOT IN ('information_schema', 'public', 'paymora', 'paymora_console') "
                "AND nspname NOT IN (SELECT schema FROM paymora.folders)")));
            for (const QString& e : orfaos.split(QLatin1Char(';'), Qt::SkipEmptyParts)) r << QStringLiteral("esquema ") + e;
        }
        r.sort();
        return r;
    }
    // The rows of a target table as texts "A|B|..." in key order.
    QStringList linhas(const QString& tabela, const QString& pasta = QString()) const
    {
        plat::Table t(pasta.isEmpty() ? destino : pasta, tabela);
        t.open();
        QStringList r;
        for (t.first(); !t.eof(); t.next()) {
            QStringList v;
            for (int i = 0; i < t.fieldCount(); ++i) v << t.field(i).asString();
            r << v.join(u'|');
        }
        return r;
    }
};
