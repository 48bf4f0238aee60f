/*
 * Records a null pointer as a non-fatal failure, so execution goes on to reject the active dialog
 * or close another modal widget.
 */
#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

bool ModalEsperada(const QObject* f)
{
    if (f) return true;
    QWidget* w = QApplication::activeModalWidget();
    ADD_FAILURE() << "the expected modal window is not up (" << (w ? w->metaObject()->className() : "no modal window") << ")";
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else if (w)
        w->close();
    return false;
}
