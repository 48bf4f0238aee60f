// The data sets every table and query shares: open, close, the modes of an edit, and the
// registry that closes them all when an alias is pointed elsewhere.
#include "data/dbconn_p.h"

#include <set>

namespace plat {

namespace {

std::set<DataSet*>& registry()
{
    static std::set<DataSet*> r;
    return r;
}

} // namespace

DataSet::DataSet() { registry().insert(this); }
DataSet::~DataSet() { registry().erase(this); }

void DataSet::setDatabaseName(const QString& name) { m_databaseName = name; }

void DataSet::close()
{
    m_state = DataSetState::Inactive;
    m_hasRow = false;
    m_eof = m_bof = true;
    m_row = Row();
}

void DataSet::closeAll(const QString& why)
{
    // Copy first: closing may not touch the registry, but stay safe against it.
    const std::vector<DataSet*> all(registry().begin(), registry().end());
    for (DataSet* ds : all) {
        if (!registry().count(ds) || !ds->active()) continue;
        ds->close();
        ds->m_closedWhy = why;
    }
}

void DataSet::requireActive() const
{
    if (active()) return;
    if (!m_closedWhy.isEmpty())
        throw ClosedDataSet(QStringLiteral("Conjunto de dados fechado: %1").arg(m_closedWhy));
    throw ClosedDataSet(QStringLiteral("Operação não permitida em um conjunto de dados fechado"));
}

void DataSet::setFields(std::vector<FieldDef> f) { m_fields = std::move(f); }

int DataSet::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (sameName(m_fields[i].name, name)) return int(i);
    return -1;
}

Field DataSet::field(int i)
{
    requireActive();
    if (i < 0 || i >= fieldCount()) throw DbError(QStringLiteral("Índice de campo fora dos limites: %1").arg(i));
    return Field(this, i);
}

Field DataSet::fieldByName(const QString& name)
{
    requireActive();
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Campo não encontrado: %1").arg(name));
    return Field(this, i);
}

const QVariant& DataSet::current(int i) const
{
    static const QVariant null;
    requireActive();
    if (!m_hasRow && m_state == DataSetState::Browse) return null;
    return size_t(i) < m_row.v.size() ? m_row.v[size_t(i)] : null;
}

QVariant DataSet::toStorage(int i, const QVariant& v) const { return storageValue(m_fields[size_t(i)], v, m_overflow); }

void DataSet::setFieldValue(int, QVariant)
{
    requireActive();
    throw DbError(QStringLiteral("O conjunto de dados não está em modo de edição"));
}

} // namespace plat
