/*
 * Reads the branch row that a calculation starts from and judges its payroll date. LeFolhaFilial
 * positions the cursor and FolhaDaFilial extracts the fields; RecusaFolhaFilial turns the result
 * into a refusal text.
 */
#include "domain/folhafilial.h"

#include "data/db.h"
#include "domain/datas.h"

FolhaFilial FolhaDaFilial(plat::DataSet& filial)
{
    FolhaFilial r;
    if (filial.eof()) return r;
    r.existe = true;
    const plat::Field data = filial.fieldByName(QStringLiteral("DATA_FOLHA"));
    // A null date leaves r.data invalid, which RecusaFolhaFilial refuses along with day zero.
    if (!data.isNull()) r.data = data.asDate();
    r.tipo = filial.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    return r;
}

FolhaFilial LeFolhaFilial(const QString& baseDados)
{
    plat::Table f(baseDados, QStringLiteral("FILIAL.db"));
    f.open();
    f.first();
    return FolhaDaFilial(f);
}

QString RecusaFolhaFilial(const FolhaFilial& f)
{
    if (!f.existe) return QString::fromUtf8("Nenhuma filial cadastrada! Nada foi calculado.");
    // Day zero is what an empty date of a converted folder reads as.
    if (!f.data.isValid() || f.data <= DataZero())
        return QString::fromUtf8("Filial sem data da folha! Nada foi calculado.");
    return QString();
}
