/*
 * Serves a grid from its own copy of a data set's field definitions and records, so showing a cell
 * does not read the data set again. Both are replaced within one model reset, because a column
 * number indexes a definition and also the value in each row.
 */
#include "data/controls/dbmodel.h"

namespace plat {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::refresh(DataSet& ds)
{
    // Read before the reset begins: if this throws, the old rows stay and no view is left waiting
    // for endResetModel.
    std::vector<Row> rows = ds.snapshot();
    beginResetModel();
    m_fields = ds.fieldDefs();
    m_rows = std::move(rows);
    endResetModel();
}

void DataSetModel::clear()
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_fields.size()))
        return {};
    const FieldDef& f = m_fields[size_t(index.column())];
    const QVariant& v = m_rows[size_t(index.row())].v[size_t(index.column())];
    if (role == Qt::DisplayRole) return formatFieldValue(f, v);
    if (role == Qt::TextAlignmentRole) {
        const bool numeric = f.type == FieldType::Number || f.type == FieldType::Short ||
                             f.type == FieldType::Long || f.type == FieldType::AutoInc;
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1: section 0 shows 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= int(m_fields.size())) return {};
    const FieldDef& f = m_fields[size_t(section)];
    return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
}

int DataSetModel::columnOf(const QString& fieldName) const
{
    // Letter case is ignored; among equal names the first column wins.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

} // namespace plat
