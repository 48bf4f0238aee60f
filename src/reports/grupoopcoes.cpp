/*
 * Lays out radio buttons in a grid, filled column by column, and uses each button's position in
 * the list as its id in the button group.
 */
#include "grupoopcoes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

GrupoOpcoes::GrupoOpcoes(const QString& caption, const QStringList& itens, int colunas, QWidget* parent)
    : QGroupBox(caption, parent), m_grupo(new QButtonGroup(this))
{
    auto* l = new QGridLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    // Rounds up: 7 items in 3 columns need 3 rows, and item 4 then lands at row 1, column 1.
    const int linhas = (int(itens.size()) + colunas - 1) / std::max(1, colunas);
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens[i], this);
        m_grupo->addButton(b, i);
        m_botoes.push_back(b);
        l->addWidget(b, i % std::max(1, linhas), i / std::max(1, linhas));
    }
    connect(m_grupo, &QButtonGroup::idToggled, this, [this](int id, bool ligado) {
        // A change of choice toggles two buttons; the one switched off is ignored.
        if (ligado) emit itemIndexChanged(id);
    });
}

int GrupoOpcoes::itemIndex() const { return m_grupo->checkedId(); }

void GrupoOpcoes::setItemIndex(int i)
{
    if (i == itemIndex()) return;
    if (i < 0 || i >= quantidade()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // clearing.
        m_grupo->setExclusive(false);
        for (QRadioButton* b : m_botoes) b->setChecked(false);
        m_grupo->setExclusive(true);
        return;
    }
    m_botoes[std::size_t(i)]->setChecked(true);
}
