#pragma once
// A data grid: a table view whose columns are a collection (field, title, width,
// visibility) laid over the fields of any table model, and a writer and reader of
// that collection as a layout file.
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <vector>

namespace plat {

// Role under which a source model's horizontal header gives a column's field name.
constexpr int FieldNameRole = Qt::UserRole + 100;

struct GridColumn {
    QString fieldName;
    QString title;     // empty: the source model's header (the field's display label)
    int width = 64;
    bool visible = true;
};

// Maps the grid's columns to the source model's columns by field name.
class GridColumnModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridColumnModel(QObject* parent = nullptr);
    void setSource(QAbstractItemModel* src);
    QAbstractItemModel* source() const { return m_source; }
    void setColumns(const std::vector<GridColumn>& cols);
    const std::vector<GridColumn>& columns() const { return m_cols; }
    int sourceColumn(int gridColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void remap();
    QPointer<QAbstractItemModel> m_source;
    std::vector<GridColumn> m_cols;
    std::vector<int> m_map;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // The source model; without designed columns, one column per source field.
    void setSourceModel(QAbstractItemModel* m);
    QAbstractItemModel* sourceModel() const { return m_model->source(); }
    // The designed columns (as the form lays them out).
    void setColumns(const std::vector<GridColumn>& cols);
    // The current columns, in visual order, with their current widths.
    std::vector<GridColumn> columns() const;
    int columnCount() const { return static_cast<int>(m_model->columns().size()); }
    int sourceColumn(int gridColumn) const { return m_model->sourceColumn(gridColumn); }
    // The field of a grid column by its logical index (what header signals give), wherever the
    // user dragged it.
    QString fieldName(int gridColumn) const { return m_model->columns().at(size_t(gridColumn)).fieldName; }

    // Layout files: throw std::runtime_error when unreadable.
    static std::vector<GridColumn> readLayout(const QString& winPath);
    static void writeLayout(const QString& winPath, const std::vector<GridColumn>& cols);

private:
    void applyWidths();
    GridColumnModel* m_model;
};

} // namespace plat
