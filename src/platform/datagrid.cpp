/*
 * Shows a source model through a chosen list of columns and stores such lists as layouts in an INI
 * file. The column model maps each grid column to a source column by field name and passes reads,
 * flags and edits through that map, while row numbers stay the same. The map is rebuilt inside a
 * model reset when the source or the column list changes. The grid applies widths and visibility
 * from the list, and gathers them back from the view together with the order the user dragged the
 * columns into.
 */
#include "datagrid.h"

#include "ini.h"
#include "winpath.h"

#include <QHeaderView>
#include <stdexcept>

namespace plat {

GridColumnModel::GridColumnModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridColumnModel::setSource(QAbstractItemModel* src)
{
    beginResetModel();
    // Only the connections from the old source to this model are cut; other listeners of that
    // source keep theirs.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = src;
    if (src) {
        // Row and layout changes reach the view as a full reset, which costs it the selection and
        // the current cell.
        auto reset = [this] { beginResetModel(); remap(); endResetModel(); };
        connect(src, &QAbstractItemModel::modelReset, this, reset);
        connect(src, &QAbstractItemModel::rowsInserted, this, reset);
        connect(src, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(src, &QAbstractItemModel::layoutChanged, this, reset);
        connect(src, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            // The range is widened to the full grid width, because source column numbers need not
            // match grid positions.
            emit dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
        });
        // Columns are derived from the source only while the list is empty, so a list already in
        // place survives a change of source.
        if (m_cols.empty()) {
            for (int c = 0; c < src->columnCount(); ++c) {
                GridColumn col;
                col.fieldName = src->headerData(c, Qt::Horizontal, FieldNameRole).toString();
                if (col.fieldName.isEmpty()) col.fieldName = src->headerData(c, Qt::Horizontal).toString();
                m_cols.push_back(col);
            }
        }
    }
    remap();
    endResetModel();
}

void GridColumnModel::setColumns(const std::vector<GridColumn>& cols)
{
    beginResetModel();
    m_cols = cols;
    remap();
    endResetModel();
}

void GridColumnModel::remap()
{
    // -1 marks a column whose field the source lacks: its cells read empty, have no flags and
    // refuse edits.
    m_map.assign(m_cols.size(), -1);
    if (!m_source) return;
    for (size_t i = 0; i < m_cols.size(); ++i)
        for (int c = 0; c < m_source->columnCount(); ++c) {
            QString f = m_source->headerData(c, Qt::Horizontal, FieldNameRole).toString();
            // The same fallback to the heading as in setSource, so that derived columns find their
            // source again.
            if (f.isEmpty()) f = m_source->headerData(c, Qt::Horizontal).toString();
            // Case is ignored and the first matching source column wins.
            if (f.compare(m_cols[i].fieldName, Qt::CaseInsensitive) == 0) { m_map[i] = c; break; }
        }
}

int GridColumnModel::sourceColumn(int g) const
{
    return (g >= 0 && g < static_cast<int>(m_map.size())) ? m_map[g] : -1;
}

int GridColumnModel::rowCount(const QModelIndex& p) const
{
    return (p.isValid() || !m_source) ? 0 : m_source->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex& p) const
{
    return p.isValid() ? 0 : static_cast<int>(m_cols.size());
}

QVariant GridColumnModel::data(const QModelIndex& idx, int role) const
{
    const int sc = sourceColumn(idx.column());
    if (!m_source || sc < 0) return {};
    return m_source->data(m_source->index(idx.row(), sc), role);
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical) return m_source ? m_source->headerData(section, o, role) : QVariant();
    if (section < 0 || section >= static_cast<int>(m_cols.size())) return {};
    const GridColumn& c = m_cols[section];
    if (role == FieldNameRole) return c.fieldName;
    // A title from the list wins over the source's heading; a column with neither a title nor a
    // source shows its field name.
    if (role == Qt::DisplayRole && !c.title.isEmpty()) return c.title;
    const int sc = sourceColumn(section);
    if (m_source && sc >= 0) return m_source->headerData(sc, o, role);
    return role == Qt::DisplayRole ? QVariant(c.fieldName) : QVariant();
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex& idx) const
{
    const int sc = sourceColumn(idx.column());
    if (!m_source || sc < 0) return Qt::NoItemFlags;
    return m_source->flags(m_source->index(idx.row(), sc));
}

bool GridColumnModel::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    const int sc = sourceColumn(idx.column());
    if (!m_source || sc < 0) return false;
    // No signal is sent from here; the source's own dataChanged is relayed by the connection made
    // in setSource.
    return m_source->setData(m_source->index(idx.row(), sc), value, role);
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new GridColumnModel(this))
{
    setModel(m_model);
    horizontalHeader()->setSectionsMovable(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void DataGrid::setSourceModel(QAbstractItemModel* m)
{
    m_model->setSource(m);
    applyWidths();
}

void DataGrid::setColumns(const std::vector<GridColumn>& cols)
{
    // Visual order back to logical order before the new collection.
    QHeaderView* h = horizontalHeader();
    // At step i the sections before i are already in place. From the visual order 2, 0, 1 the
    // steps give 0, 2, 1 and then 0, 1, 2. Without this, earlier drags would reorder the new list.
    for (int i = 0; i < h->count(); ++i) h->moveSection(h->visualIndex(i), i);
    m_model->setColumns(cols);
    applyWidths();
}

void DataGrid::applyWidths()
{
    const auto& cols = m_model->columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        // The width goes in before the hiding, so that a hidden column has it when shown again.
        setColumnWidth(i, cols[i].width);
        setColumnHidden(i, !cols[i].visible);
    }
}

std::vector<GridColumn> DataGrid::columns() const
{
    std::vector<GridColumn> out;
    const QHeaderView* h = horizontalHeader();
    const auto& cols = m_model->columns();
    // Walking by visual position makes the result follow the order on screen, which setColumns
    // then shows as the plain logical order.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        GridColumn c = cols[logical];
        // Qt reports width 0 for a hidden column, so the width from the list is kept for it.
        if (!isColumnHidden(logical)) c.width = columnWidth(logical);
        c.visible = !isColumnHidden(logical);
        out.push_back(c);
    }
    return out;
}

std::vector<GridColumn> DataGrid::readLayout(const QString& winPath)
{
    if (!fileExists(winPath)) throw std::runtime_error(("Arquivo não encontrado: " + winPath).toStdString());
    IniFile ini(winPath);
    bool ok = false;
    // Read as text so that a count that is not a number is rejected, while a real zero gives an
    // empty list.
    const int n = ini.readString(QStringLiteral("Columns"), QStringLiteral("Count")).toInt(&ok);
    if (!ok || n < 0) throw std::runtime_error(("Layout de grid inválido: " + winPath).toStdString());
    std::vector<GridColumn> cols;
    for (int i = 0; i < n; ++i) {
        const QString s = QStringLiteral("Column%1").arg(i);
        // One absent section rejects the whole layout instead of returning part of it; an absent
        // width or visibility takes its default.
        if (!ini.sectionExists(s)) throw std::runtime_error(("Layout de grid inválido: " + winPath).toStdString());
        GridColumn c;
        c.fieldName = ini.readString(s, QStringLiteral("FieldName"));
        c.title = ini.readString(s, QStringLiteral("Title"));
        c.width = ini.readInteger(s, QStringLiteral("Width"), 64);
        c.visible = ini.readBool(s, QStringLiteral("Visible"), true);
        cols.push_back(c);
    }
    return cols;
}

void DataGrid::writeLayout(const QString& winPath, const std::vector<GridColumn>& cols)
{
    // Written whole over the old layout, which stays should the write fail.
    IniFile ini(winPath);
    // Going from five columns to three would otherwise leave the sections Column3 and Column4
    // behind.
    ini.clear();
    ini.setDeferred(true);
    ini.writeInteger(QStringLiteral("Columns"), QStringLiteral("Count"), static_cast<int>(cols.size()));
    for (size_t i = 0; i < cols.size(); ++i) {
        const QString s = QStringLiteral("Column%1").arg(i);
        ini.writeString(s, QStringLiteral("FieldName"), cols[i].fieldName);
        ini.writeString(s, QStringLiteral("Title"), cols[i].title);
        ini.writeInteger(s, QStringLiteral("Width"), cols[i].width);
        ini.writeBool(s, QStringLiteral("Visible"), cols[i].visible);
    }
    ini.flush();
}

} // namespace plat
