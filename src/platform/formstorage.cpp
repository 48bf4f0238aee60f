#include "formstorage.h"

#include "ini.h"
#include "messages.h"
#include "winpath.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace plat {

namespace {
// The stored property names map to the Qt properties of our widgets.
QByteArray qtProperty(const QString& prop)
{
    if (prop.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) return "text";
    if (prop.compare(QLatin1String("Checked"), Qt::CaseInsensitive) == 0) return "checked";
    if (prop.compare(QLatin1String("ItemIndex"), Qt::CaseInsensitive) == 0) return "currentIndex";
    return prop.toLatin1();
}

// A placement whose top edge is on no screen (a screen that is gone, or the drift of older
// versions) is brought onto the primary screen, so the title bar can be reached.
QRect onScreen(QRect r)
{
    const QPoint top(r.x() + r.width() / 2, r.y());
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(top)) return r;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return r;
    const QRect a = primary->availableGeometry();
    r.moveLeft(std::clamp(r.x(), a.left(), std::max(a.left(), a.right() + 1 - r.width())));
    r.moveTop(std::clamp(r.y(), a.top(), std::max(a.top(), a.bottom() + 1 - r.height())));
    return r;
}

QObject* findComponent(QWidget* form, const QString& name)
{
    if (form->objectName() == name) return form;
    return form->findChild<QObject*>(name);
}
} // namespace

FormStorage::FormStorage(QWidget* form) : QObject(form), m_form(form)
{
    form->installEventFilter(this);
}

QString FormStorage::section() const { return m_form->objectName(); }

void FormStorage::restore()
{
    if (!m_storage || m_storage->fileName.isEmpty() || !fileExists(m_storage->fileName))
        return;
    IniFile ini(m_storage->fileName);
    const QString s = section();
    if (ini.valueExists(s, QStringLiteral("Width"))) {
        const int l = ini.readInteger(s, QStringLiteral("Left"), m_form->x());
        const int t = ini.readInteger(s, QStringLiteral("Top"), m_form->y());
        const int w = ini.readInteger(s, QStringLiteral("Width"), m_form->width());
        const int h = ini.readInteger(s, QStringLiteral("Height"), m_form->height());
        // The inner geometry, as saved: moving the frame there would shift the form down by its
        // title bar at every opening.
        m_form->setGeometry(onScreen(QRect(l, t, w, h)));
        const QString st = ini.readString(s, QStringLiteral("WindowState"));
        if (st == QLatin1String("2")) m_form->setWindowState(Qt::WindowMaximized);
    }
    for (const QString& entry : storedProps) {
        if (!ini.valueExists(s, entry)) continue;
        const int dot = entry.indexOf(QLatin1Char('.'));
        if (dot <= 0) continue;
        QObject* comp = findComponent(m_form, entry.left(dot));
        if (!comp) continue;
        const QByteArray prop = qtProperty(entry.mid(dot + 1));
        const QString value = ini.readString(s, entry);
        const QVariant cur = comp->property(prop.constData());
        if (cur.typeId() == QMetaType::Bool) comp->setProperty(prop.constData(), value == QLatin1String("1"));
        else if (cur.typeId() == QMetaType::Int) comp->setProperty(prop.constData(), value.toInt());
        else comp->setProperty(prop.constData(), value);
    }
}

void FormStorage::save()
{
    if (!m_storage || m_storage->fileName.isEmpty()) return;
    IniFile ini(m_storage->fileName);
    // One write of the whole file: a full disk then leaves the old one whole.
    ini.setDeferred(true);
    const QString s = section();
    const bool maximised = m_form->windowState() & Qt::WindowMaximized;
    const QRect g = maximised ? m_form->normalGeometry() : m_form->geometry();
    ini.writeInteger(s, QStringLiteral("Left"), g.x());
    ini.writeInteger(s, QStringLiteral("Top"), g.y());
    ini.writeInteger(s, QStringLiteral("Width"), g.width());
    ini.writeInteger(s, QStringLiteral("Height"), g.height());
    ini.writeString(s, QStringLiteral("WindowState"), maximised ? QStringLiteral("2") : QStringLiteral("0"));
    for (const QString& entry : storedProps) {
        const int dot = entry.indexOf(QLatin1Char('.'));
        if (dot <= 0) continue;
        QObject* comp = findComponent(m_form, entry.left(dot));
        if (!comp) continue;
        const QVariant v = comp->property(qtProperty(entry.mid(dot + 1)).constData());
        if (!v.isValid()) continue;
        ini.writeString(s, entry, v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                                                 : v.toString());
    }
    try {
        ini.flush();
    } catch (const std::exception& e) {
        // The form is going away: say so instead of losing the settings without a word.
        showError(QString::fromStdString(e.what()));
    }
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event)
{
    // A close that the form refuses does not hide it, so the placement is saved
    // only when the form really goes away.
    if (watched == m_form && event->type() == QEvent::Hide && m_active && !event->spontaneous())
        save();
    return QObject::eventFilter(watched, event);
}

} // namespace plat
