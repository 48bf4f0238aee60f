/*
 * Draws a small badge in memory: a coloured rounded square first, then a bold letter centred on
 * the whole pixmap, so the letter stays centred whatever the margin.
 */
#include "logo.h"

#include <QFont>
#include <QPainter>

QPixmap LogoPintado(int lado, int margem, const QColor& cor, const QString& letra)
{
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cor);
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(QRectF(margem, margem, lado - 2 * margem, lado - 2 * margem), 6, 6);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(22);
    g.setFont(f);
    g.drawText(QRectF(0, 0, lado, lado), Qt::AlignCenter, letra);
    return p;
}
