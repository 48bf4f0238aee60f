/*
 * Shows a list of companies as a three-column table in which the user can change only the tick of
 * the first column. mostra fills the rows and keeps a copy of the list; empresas hands that copy
 * back with the ticks read from the cells. The two are matched by row number alone, so the rows
 * must stay in the order mostra gave them.
 */
#include "gradeempresasview.h"

#include <QHeaderView>

GradeEmpresasView::GradeEmpresasView(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("JvDBGrid1"));
    setColumnCount(3);
    setHorizontalHeaderLabels({QStringLiteral("Ok"), QStringLiteral("Codigo"), QStringLiteral("Nome")});
    setColumnWidth(0, 30);
    setColumnWidth(1, 55);
    setColumnWidth(2, 331);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops typing in the cells; the check boxes still toggle, since that depends on each item's
    // ItemIsUserCheckable flag and not on the edit triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setStretchLastSection(true);
}

void GradeEmpresasView::mostra(const std::vector<EmpresaGrade>& empresas)
{
    m_empresas = empresas;
    setRowCount(int(empresas.size()));
    for (int i = 0; i < int(empresas.size()); ++i) {
        const EmpresaGrade& e = empresas[size_t(i)];
        auto* ok = new QTableWidgetItem;
        ok->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        ok->setCheckState(e.Selecionada ? Qt::Checked : Qt::Unchecked);
        setItem(i, 0, ok);
        auto* cod = new QTableWidgetItem(QString::number(e.Codigo));
        cod->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cod->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(i, 1, cod);
        auto* nome = new QTableWidgetItem(e.Nome);
        nome->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(i, 2, nome);
    }
    if (!empresas.empty()) setCurrentCell(0, 2);
}

std::vector<EmpresaGrade> GradeEmpresasView::empresas() const
{
    std::vector<EmpresaGrade> r = m_empresas;
    for (int i = 0; i < int(r.size()); ++i) r[size_t(i)].Selecionada = item(i, 0)->checkState() == Qt::Checked;
    return r;
}

// The row must be one that mostra filled: item() gives null elsewhere.
void GradeEmpresasView::marca(int linha, bool ok) { item(linha, 0)->setCheckState(ok ? Qt::Checked : Qt::Unchecked); }
