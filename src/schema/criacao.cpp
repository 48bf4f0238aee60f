/*
 * Creates the tables a folder lacks and compares stored tables with their declared definitions.
 * The folder check and the checked open share one field-by-field comparison, which goes through
 * the declared fields only, so extra stored fields, field order, keys and indexes go unreported.
 */
#include "criacao.h"

#include "tabelas.h"

#include "data/db.h"

namespace schema {

namespace {
QString descreveTipo(const plat::FieldDef& f)
{
    // The size counts only for alpha fields, just as in compara, so no text names a size that was
    // not compared.
    return f.type == plat::FieldType::Alpha ? plat::fieldTypeCode(f.type) + QString::number(f.size)
                                            : plat::fieldTypeCode(f.type);
}

// Differences of the stored table against the declared one, field by field.
QStringList compara(const plat::TableDef& declarada, const plat::TableDef& existente)
{
    QStringList r;
    for (const plat::FieldDef& f : declarada.fields) {
        const plat::FieldDef* e = findField(existente, f.name);
        if (!e) {
            r << QStringLiteral("Tabela %1: falta o campo %2").arg(declarada.name, f.name);
        } else if (e->type != f.type || (f.type == plat::FieldType::Alpha && e->size != f.size)) {
            r << QStringLiteral("Tabela %1: campo %2 é %3, deveria ser %4")
                     .arg(declarada.name, f.name, descreveTipo(*e), descreveTipo(f));
        }
    }
    return r;
}
} // namespace

void criaTabelas(const QString& pasta, const std::vector<plat::TableDef>& tabelas)
{
    // An existing table is left as it is, even when its fields differ; verifica reports those.
    plat::Database db(pasta);
    for (const plat::TableDef& t : tabelas)
        if (!db.tableExists(t.name)) db.createTable(t);
}

QStringList verifica(const QString& pasta, const std::vector<plat::TableDef>& tabelas)
{
    QStringList r;
    plat::Database db(pasta);
    for (const plat::TableDef& t : tabelas) {
        if (!db.tableExists(t.name)) {
            r << QStringLiteral("Tabela %1: não existe").arg(t.name);
            continue;
        }
        r << compara(t, db.tableDef(t.name));
    }
    return r;
}

void abreVerificada(plat::Table& tabela)
{
    tabela.open();
    const plat::TableDef* declarada = findTable(plat::tableBaseName(tabela.tableName()));
    // A table the catalogue does not know stays open, unchecked.
    if (!declarada) return;
    plat::TableDef existente;
    // Name and fields are enough, since compara reads nothing else.
    existente.name = declarada->name;
    existente.fields = tabela.fieldDefs();
    const QStringList diff = compara(*declarada, existente);
    if (!diff.isEmpty()) {
        tabela.close();
        throw plat::DbError(diff.first());
    }
}

} // namespace schema
