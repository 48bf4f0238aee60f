/*
 * Composes a picture from the application's own windows: the visible top-level ones are collected,
 * ranked, then grabbed and painted in turn at their screen positions, so later ones cover earlier
 * ones. Returns false without a primary screen or when the image cannot be saved.
 */
#include "tela.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

bool SalvaTela(const QString& arquivo)
{
    QCoreApplication::processEvents();
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return false;
    QImage img(s->geometry().size(), QImage::Format_RGB32);
    img.fill(QColor(40, 60, 90));
    std::vector<QWidget*> janelas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop) janelas.push_back(w);
    // Owned windows over their owners, modal ones over everything.
    auto nivel = [](const QWidget* w) {
        int n = 0;
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) ++n;
        // A main window ranks 0, a dialog it owns 1, and that dialog when modal 101.
        return (w->isModal() ? 100 : 0) + n;
    };
    // Stable, so windows of equal rank keep the order Qt listed them in.
    std::stable_sort(janelas.begin(), janelas.end(), [&](QWidget* a, QWidget* b) { return nivel(a) < nivel(b); });
    QPainter p(&img);
    const int barra = 22;
    for (QWidget* w : janelas) {
        const QRect g = w->geometry();
        if (w->windowType() != Qt::Popup) {
            // geometry() leaves out the frame, so the bar goes above it: top 100 gives rows 78 to
            // 99.
            const QRect titulo(g.left() - 1, g.top() - barra, g.width() + 2, barra);
            p.fillRect(titulo, QColor(60, 90, 140));
            p.setPen(Qt::white);
            p.drawText(titulo.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        }
        p.drawPixmap(g.topLeft(), w->grab());
        p.setPen(QColor(20, 20, 20));
        p.drawRect(g.adjusted(-1, -barra, 0, 0));
    }
    p.end();
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    return img.save(arquivo);
}
