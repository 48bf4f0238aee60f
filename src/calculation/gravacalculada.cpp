/*
 * Updates the row found under the five-field key, or inserts one with that key, then writes REFER,
 * VALOR and FLAG and releases the key.
 */
#include "gravacalculada.h"

#include "platform/db.h"
#include "schema/codigos.h"

void GravaLinhaCalculada(const QString& baseDados, plat::Table& ocorrenc, const calculadas::Chave& c,
                         const QString& hcodigo, Moeda refer, Moeda valor, const std::optional<QString>& centcusto)
{
    const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), c.ano}, {QStringLiteral("OCORRMES"), c.mes},
                                     {QStringLiteral("TIPOFOLHA"), c.tipo}, {QStringLiteral("HCODIGO"), hcodigo},
                                     {QStringLiteral("CODFUN"), c.codfun}};
    ocorrenc.setIndexName(QString());
    if (ocorrenc.findKey(chave)) {
        ocorrenc.edit();
    } else {
        ocorrenc.insert();
        // Only a new row needs its key fields filled; a found one already holds these values.
        for (const auto& [nome, x] : chave) ocorrenc.fieldByName(nome).setValue(x);
    }
    GravaMoedaCampo(ocorrenc.fieldByName(QStringLiteral("REFER")), refer);
    GravaMoedaCampo(ocorrenc.fieldByName(QStringLiteral("VALOR")), valor);
    ocorrenc.fieldByName(QStringLiteral("FLAG")).setAsString(schema::FlagCalculado);
    if (centcusto) ocorrenc.fieldByName(QStringLiteral("CENTCUSTO")).setAsString(*centcusto);
    ocorrenc.post();
    // Comes last so that the key is released only after post has returned.
    calculadas::LiberaLinhaCalculada(baseDados, c, hcodigo);
}
