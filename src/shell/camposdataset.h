#pragma once
// A data set's fields by their labels.
#include <QString>

class QComboBox;
namespace plat {
class DataSet;
} // namespace plat

void ListaCamposTabela(plat::DataSet& ds, QComboBox* combo);
QString CampoPorRotulo(plat::DataSet& ds, const QString& rotulo);
