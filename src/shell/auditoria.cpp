#include "shell/auditoria.h"

#include "platform/clock.h"
#include "data/db.h"
#include "platform/messages.h"
#include "schema/tabelas.h"

#include <QDateTime>

QString PalavraAcaoLog(const QString& acao)
{
    static const std::pair<const char*, const char*> palavras[] = {
        {"L", "Login"}, {"A", "Acesso"}, {"C", "Consulta"}, {"E", "Editar"},
        {"X", "Excluir"}, {"I", "Inserir"}, {"S", "Autentica Senha"}, {"R", "Relatorio"}};
    for (const auto& [l, p] : palavras)
        if (acao == QLatin1String(l)) return QString::fromLatin1(p);
    return QString();
}

namespace {
const QString kAliasEnterprise = QStringLiteral("Tovian");

// Creates the table unless it exists; another workstation may create it at the same
// moment, in which case its table is used.
void garanteTabela(plat::Database& db, const plat::TableDef& def)
{
    if (db.tableExists(def.name)) return;
    try {
        db.createTable(def);
    } catch (const plat::DbError&) {
        if (!db.tableExists(def.name)) throw;
    }
}

void registraNome(const QString& tipo, const QString& nome)
{
    // Blank and NULL are one name.
    plat::Query q(kAliasEnterprise);
    if (nome.isEmpty()) {
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM \"LogSys_Tipos.db\" WHERE Campo IS NULL OR Campo = ''"));
    } else {
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM \"LogSys_Tipos.db\" WHERE Campo = :c"));
        q.setParam(QStringLiteral("c"), nome);
    }
    q.open();
    const bool existe = q.field(0).asInteger() > 0;
    q.close();
    if (existe) return;
    plat::Table t(kAliasEnterprise, QStringLiteral("LogSys_Tipos.db"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("Tipo")).setAsString(tipo);
    t.fieldByName(QStringLiteral("Campo")).setAsString(nome);
    t.post();
    t.close();
}
} // namespace

void GravaLog(int filial, const QString& janela, const QString& acao, const QString& usuario,
              const QString& tabela, const QString& texto)
{
    plat::pause(500);
    const QString palavra = PalavraAcaoLog(acao);
    const QString user = usuario.isEmpty() ? QStringLiteral("Nenhum") : usuario;
    const QDateTime agora = plat::clock().now();
    try {
        plat::Database db(kAliasEnterprise);
        garanteTabela(db, schema::tabelaLogSysTipos());
        const plat::TableDef mes = schema::tabelaLogSys(agora.date());
        garanteTabela(db, mes);

        // The row and its names in one batch: the row's AutoInc is taken first, and a
        // workstation taking the next one waits for this batch's end (the counter's lock, on
        // the server too), so it finds the names this one listed and lists none twice.
        plat::WriteBatch lote(kAliasEnterprise);
        plat::Table t(kAliasEnterprise, mes.name + QStringLiteral(".db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Filial")).setAsInteger(filial);
        t.fieldByName(QStringLiteral("Data")).setAsDate(agora.date());
        t.fieldByName(QStringLiteral("Hora")).setAsTime(agora.time());
        t.fieldByName(QStringLiteral("Janela")).setAsString(janela);
        t.fieldByName(QStringLiteral("Acao")).setAsString(acao);
        t.fieldByName(QStringLiteral("Usuario")).setAsString(user);
        t.fieldByName(QStringLiteral("Tabela")).setAsString(tabela);
        t.fieldByName(QStringLiteral("Log")).setAsString(texto.left(250));
        t.post();
        t.close();

        registraNome(QStringLiteral("J"), janela);
        registraNome(QStringLiteral("A"), palavra);
        registraNome(QStringLiteral("T"), tabela);
        lote.commit();
        plat::pause(100);
    } catch (const std::exception& e) {
        plat::showMessage(QStringLiteral("Erro ao gravar log de sistema : \n") + QString::fromUtf8(e.what()) +
                          QStringLiteral("\n"));
    }
}
