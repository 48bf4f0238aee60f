#pragma once
// The dialog that asks where to save a file, over the system's own folders: the drives of the
// prefix by their letters ("C:", "E:"), the folders below them, and the chosen file shown as the
// system names it ("C:\Relatorios\Folha.pdf"). The machine's own paths appear nowhere.
//
// The name may carry a path of the system's folders ("C:\Relatorios\Folha.pdf", or
// "Mensal\Folha.pdf" below the folder shown). A name that cannot be saved (none, a folder
// that is not there, "/" or "..", too long for the disk) is refused in a box that says why,
// and the dialog stays open with the name as typed. Each kind of file (its extension) opens
// where the last one of that kind was saved during the session.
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
    QString winFile() const;                   // the file as the system names it; "" when refused
    // Why winFile() is "" (a text for the box); "" when the name is good.
    QString refusal() const;
    QString hostFile() const;                  // where it is written
    QString selectedFilter() const;
    void selectFilter(const QString& filter);   // one of the filters given
    QLineEdit* nameEdit() const { return m_name; }
    // "Salvar": accepts a name, asking first before a file already there is replaced; a name
    // refused is told and the dialog stays.
    void confirm();
    // "Nova pasta": creates the folder below the one chosen and chooses it; false (told) when
    // it cannot be made. The button asks for the name first.
    bool newFolder(const QString& name);

    // The folder the last file of that extension (".pdf") went to in this session; "" if none.
    static QString lastFolder(const QString& extension);

private:
    struct Resolved {
        QString file;      // the Windows file, "" when refused
        QString refusal;
    };
    Resolved resolve() const;
    void updatePath();
    void askNewFolder();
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
