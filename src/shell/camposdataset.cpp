/*
 * Fills a combo box with field labels in field order and turns a chosen label back into its field
 * name.
 */
#include "shell/camposdataset.h"

#include "data/db.h"

#include <QComboBox>

void ListaCamposTabela(plat::DataSet& ds, QComboBox* combo)
{
    combo->clear();
    for (int i = 0; i < ds.fieldCount(); ++i)
        combo->addItem(ds.field(i).displayLabel());
}

QString CampoPorRotulo(plat::DataSet& ds, const QString& rotulo)
{
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.field(i).displayLabel() == rotulo) return ds.field(i).fieldName();
    // An unknown label comes back unchanged.
    return rotulo;
}
