#pragma once
// A radio group: a captioned box of exclusive options laid out in columns, with the index
// of the chosen one (-1: none), stored by the form storage as "Name.ItemIndex".
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class GrupoOpcoes : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
public:
    GrupoOpcoes(const QString& caption, const QStringList& itens, int colunas, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int i);
    QRadioButton* botao(int i) const { return m_botoes[std::size_t(i)]; }
    int quantidade() const { return int(m_botoes.size()); }

signals:
    // Emitted when the chosen item changes, by the user or by setItemIndex.
    void itemIndexChanged(int i);

private:
    QButtonGroup* m_grupo;
    std::vector<QRadioButton*> m_botoes;
};
