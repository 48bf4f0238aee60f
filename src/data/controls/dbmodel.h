#pragma once
// A grid model over a table or a query: one row per record, one column per field, headers
// from the display labels, cells with the display text of each field.
#include "data/db.h"

#include <QAbstractTableModel>

namespace plat {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    // Takes the records of the data set as they are now (its range and order); the model keeps
    // no pointer to it. Call again after changes to show them.
    void refresh(DataSet& ds);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<FieldDef>& fields() const { return m_fields; }
    int columnOf(const QString& fieldName) const;

private:
    std::vector<FieldDef> m_fields;
    std::vector<Row> m_rows;
};

} // namespace plat
