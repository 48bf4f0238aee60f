#pragma once
// The dialog that asks where to save a file, over the system's own folders: the drives of the
// prefix by their letters ("C:", "E:"), the folders below them, and the chosen file shown as the
// system names it ("C:\Relatorios\Folha.pdf"). The machine's own paths appear nowhere.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTreeView;

namespace plat {

class SaveDialog : public QDialog {
public:
    // winFolder: where it opens (a Windows folder; "C:\" when empty or gone). filters: "Texto
    // (*.ext)" entries; the chosen one's extension is added to a name typed without it.
    SaveDialog(QWidget* parent, const QString& caption, const QString& winFolder, const QString& fileName,
               const QStringList& filters);

    void setFolder(const QString& winFolder);
    QString winFolder() const;                 // the folder chosen, "C:\Relatorios\"
    QString winFile() const;                   // the file as the system names it; "" without a name
    QString hostFile() const;                  // where it is written
    QString selectedFilter() const;
    void selectFilter(const QString& filter);   // one of the filters given
    QLineEdit* nameEdit() const { return m_name; }
    // "Salvar": accepts a name, asking first before a file already there is replaced.
    void confirm();

private:
    void updatePath();
    QFileSystemModel* m_model = nullptr;
    QSortFilterProxyModel* m_drives = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_path = nullptr;
};

// Asks with the dialog; the host path of the file chosen, or "" when cancelled. filter: the
// filter chosen, in and out.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& winFolder, const QString& fileName,
                    const QStringList& filters, QString* filter = nullptr);

} // namespace plat
