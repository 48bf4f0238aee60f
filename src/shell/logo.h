#pragma once
// The painted mark that the registration and report forms show in their header in place of a
// picture: a letter in white on a rounded square of the form's colour.
#include <QColor>
#include <QPixmap>
#include <QString>

// A lado x lado pixmap, the square inset by margem on every side.
QPixmap LogoPintado(int lado, int margem, const QColor& cor, const QString& letra);
