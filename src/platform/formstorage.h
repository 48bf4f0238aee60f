#pragma once
// Keeps a form's placement and a list of its properties in an INI file, under a
// section named after the form. Restored on request, saved when the form closes.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace plat {

// The INI file the form storage reads and writes (a Windows path).
class IniStorage : public QObject {
    Q_OBJECT
public:
    explicit IniStorage(QObject* parent = nullptr) : QObject(parent) {}
    QString fileName;
};

class FormStorage : public QObject {
    Q_OBJECT
public:
    // The form is watched for its close; the storage is a child of it.
    explicit FormStorage(QWidget* form);

    void setStorage(IniStorage* storage) { m_storage = storage; }
    IniStorage* storage() const { return m_storage; }
    // "component.Property" entries such as "eFtCodInicial.Text", "chkGravaLiquido.Checked",
    // "Rg1.ItemIndex"; the component is the form's child of that object name.
    QStringList storedProps;

    void setActive(bool on) { m_active = on; }
    bool active() const { return m_active; }

    // Restores placement and properties from the file; a missing file restores nothing.
    void restore();
    // Writes placement and properties; errors propagate.
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString section() const;
    QWidget* m_form;
    QPointer<IniStorage> m_storage;
    bool m_active = false;
};

} // namespace plat
