#pragma once
// Small builders of the statutory forms' controls.
#include "data/controls/dbcontrols.h"

#include <QLineEdit>
#include <QString>

// A line edit of a fixed width with its object name, optional input mask and initial text. A
// masked edit takes the click rule of every masked edit: what is typed after a click fills the
// mask from its start.
inline QLineEdit* CriaEdit(QWidget* pai, const char* nome, const QString& texto, int largura,
                           const QString& mascara = QString())
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (!mascara.isEmpty()) {
        e->setInputMask(mascara);
        plat::setMaskClickRule(e);
    }
    e->setText(texto);
    e->setFixedWidth(largura);
    return e;
}
