/*
 * Pads a code field when editing ends, writing back only a changed text so an unchanged field is
 * left alone.
 */
#include "shell/campocodigo.h"

#include <QLineEdit>

void CompletaCodigoAoSair(QLineEdit* edit, schema::TipoCodigo tipo)
{
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, tipo] {
        if (const QString forma = schema::CompletaCodigo(tipo, edit->text()); forma != edit->text()) edit->setText(forma);
    });
}
