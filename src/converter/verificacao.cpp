/*
 * Removes redundant indexes from a company folder, opens its tables exclusively and collects what
 * the storage, catalogue and primary-key checks report. The drops come first, so the later checks
 * see the folder without the copies. A table found in use while dropping or opening ends the run
 * at once. The program entry reads the arguments, calls the check and turns its result into an
 * exit code.
 */
#include "converter/verificacao.h"

#include "data/db.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"

#include <memory>

namespace conv {

namespace {

// Field order counts, case does not: "A;B" equals "a;b" but differs from "B;A", which sorts
// records another way.
bool mesmosCampos(const QStringList& a, const QStringList& b)
{
    return a.join(u';').compare(b.join(u';'), Qt::CaseInsensitive) == 0;
}

// The folder's indexes of a catalogue table that the catalogue lacks and that hold the fields of
// one it has and the folder holds: "copy -> original".
std::vector<std::pair<QString, QString>> copiasDeIndice(const plat::TableDef& catalogo, const plat::TableDef& tem)
{
    std::vector<std::pair<QString, QString>> r;
    for (const plat::IndexDef& ix : tem.indexes) {
        if (schema::findIndex(catalogo, ix.name)) continue;
        for (const plat::IndexDef& original : catalogo.indexes)
            if (mesmosCampos(original.fields, ix.fields) && original.unique == ix.unique && schema::findIndex(tem, original.name)) {
                // The original has to exist in the folder too; otherwise dropping the copy would
                // leave those fields without an index.
                r.emplace_back(ix.name, original.name);
                // One pair per copy is enough; a second match would make the caller drop the same
                // index twice.
                break;
            }
    }
    return r;
}

} // namespace

// The caller passes `achados` empty: it is not cleared here, and a line left in it would turn a
// Limpa result into Achados.
ResultadoVerificacao verificaPasta(const QString& pasta, QStringList& achados, QStringList* corrigidos)
{
    if (!plat::dirExists(pasta) || !plat::Database::existsIn(pasta)) {
        achados << QStringLiteral("Pasta sem tabelas: %1").arg(pasta);
        return ResultadoVerificacao::Invalida;
    }
    try {
        plat::Database db(pasta);
        for (const plat::TableDef& def : schema::tabelasEmpresa()) {
            if (!db.tableExists(def.name)) continue;
            for (const auto& [copia, original] : copiasDeIndice(def, db.tableDef(def.name))) {
                try {
                    db.dropIndex(def.name, copia);
                } catch (const plat::TableInUse& e) {
                    // Copies dropped before this point stay dropped and stay listed in
                    // `corrigidos`.
                    achados << e.text();
                    return ResultadoVerificacao::EmUso;
                }
                if (corrigidos)
                    *corrigidos << QStringLiteral("Tabela %1: índice %2 removido (cópia do índice %3)").arg(def.name, copia, original);
            }
        }
        // Held open exclusively until the check ends.
        std::vector<std::unique_ptr<plat::Table>> abertas;
        for (const QString& nome : db.tableNames()) {
            auto t = std::make_unique<plat::Table>(pasta, nome);
            t->setExclusive(true);
            try {
                t->open();
            } catch (const plat::TableInUse& e) {
                achados << e.text();
                // Returning destroys `abertas` and with it the tables opened so far.
                return ResultadoVerificacao::EmUso;
            }
            abertas.push_back(std::move(t));
        }
        achados << db.integrityCheck();
        achados << schema::verifica(pasta, schema::tabelasEmpresa());
        for (const plat::TableDef& def : schema::tabelasEmpresa()) {
            if (!db.tableExists(def.name)) continue;
            const plat::TableDef tem = db.tableDef(def.name);
            if (!def.primaryKey.isEmpty() && tem.primaryKey.join(u';').compare(def.primaryKey.join(u';'), Qt::CaseInsensitive) != 0)
                achados << QStringLiteral("Tabela %1: chave primária %2, deveria ser %3")
                               .arg(def.name, tem.primaryKey.isEmpty() ? QStringLiteral("ausente") : tem.primaryKey.join(u';'),
                                    def.primaryKey.join(u';'));
        }
    } catch (const plat::DbError& e) {
        // Findings gathered before the error are kept, and this added line makes the result
        // Achados.
        achados << e.text();
    }
    return achados.isEmpty() ? ResultadoVerificacao::Limpa : ResultadoVerificacao::Achados;
}

int programaVerificador(const QStringList& argumentos, QString& saida)
{
    QString pasta;
    for (const QString& a : argumentos) {
        // The folder is what follows the two characters, so "/FC:\Dados" gives "C:\Dados". The
        // last /F wins, and a bare "/F" ends in the usage text.
        if (a.startsWith(QLatin1String("/F"), Qt::CaseInsensitive)) pasta = a.mid(2);
        else if (a != QLatin1String("-Q+") && a != QLatin1String("-R1") && a != QLatin1String("-P+") && a != QLatin1String("-L+")) {
            saida = QStringLiteral("Argumento desconhecido: %1\nUso: verimax -Q+ -R1 -P+ -L+ /F<pasta>\n").arg(a);
            return 2;
        }
    }
    if (pasta.isEmpty()) {
        saida = QStringLiteral("Uso: verimax -Q+ -R1 -P+ -L+ /F<pasta>\n");
        return 2;
    }
    QStringList achados, corrigidos;
    const ResultadoVerificacao r = verificaPasta(pasta, achados, &corrigidos);
    // Repairs are printed before findings; repairs alone still exit with 0.
    for (const QString& l : corrigidos + achados) saida += l + u'\n';
    switch (r) {
    case ResultadoVerificacao::Limpa: return 0;
    case ResultadoVerificacao::Achados: return 1;
    case ResultadoVerificacao::EmUso: return 254;
    case ResultadoVerificacao::Invalida: return 2;
    }
    return 2;
}

} // namespace conv
