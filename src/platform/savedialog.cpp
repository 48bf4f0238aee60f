#include "platform/savedialog.h"

#include "platform/messages.h"
#include "platform/winpath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace plat {

namespace {

// The prefix's folders as the system's drives: only one-letter folders at the top, shown as
// "C:"; below them the folders by their own names.
class Drives : public QSortFilterProxyModel {
public:
    explicit Drives(QFileSystemModel* m) : m_model(m) { setSourceModel(m); }

    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole && i.column() == 0 && topLevel(mapToSource(i)))
            return m_model->fileName(mapToSource(i)).toUpper() + u':';
        return QSortFilterProxyModel::data(i, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex i = m_model->index(row, 0, parent);
        if (QDir::cleanPath(m_model->filePath(parent)) == QDir::cleanPath(prefix()))
            return m_model->fileName(i).size() == 1 && m_model->fileName(i).at(0).isLetter();
        return true;
    }

private:
    bool topLevel(const QModelIndex& src) const
    {
        return QDir::cleanPath(m_model->filePath(src.parent())) == QDir::cleanPath(prefix());
    }
    QFileSystemModel* m_model;
};

// "Planilha Excel (*.xlsx)" -> ".xlsx"
QString extensionOf(const QString& filter)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*(\\.[A-Za-z0-9]+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

SaveDialog::SaveDialog(QWidget* parent, const QString& caption, const QString& winFolder, const QString& fileName,
                       const QStringList& filters)
    : QDialog(parent)
{
    setWindowTitle(caption);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(prefix());
    m_drives = new Drives(m_model);
    m_drives->setParent(this);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_drives);
    m_tree->setRootIndex(m_drives->mapFromSource(m_model->index(prefix())));
    for (int c = 1; c < m_model->columnCount(); ++c) m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_name = new QLineEdit(fileName, this);
    m_type = new QComboBox(this);
    m_type->addItems(filters);
    m_path = new QLabel(this);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nome do arquivo:"), m_name);
    campos->addRow(QStringLiteral("Tipo:"), m_type);
    campos->addRow(QStringLiteral("Salvar em:"), m_path);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_tree, 1);
    l->addLayout(campos);
    l->addWidget(botoes);
    resize(520, 420);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updatePath(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { updatePath(); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { updatePath(); });
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFolder(winFolder);
}

void SaveDialog::setFolder(const QString& winFolder)
{
    QString host = winFolder.isEmpty() ? QString() : hostPath(winFolder);
    if (host.isEmpty() || !QDir(host).exists()) host = hostPath(QStringLiteral("C:\\"));
    QDir().mkpath(host);
    const QModelIndex i = m_drives->mapFromSource(m_model->index(host));
    m_tree->setCurrentIndex(i);
    m_tree->scrollTo(i);
    updatePath();
}

QString SaveDialog::winFolder() const
{
    const QModelIndex i = m_drives->mapToSource(m_tree->currentIndex());
    QString w = i.isValid() ? winPathFromHost(m_model->filePath(i)) : QString();
    if (w.isEmpty()) w = QStringLiteral("C:\\");
    return w.endsWith(u'\\') ? w : w + u'\\';
}

QString SaveDialog::winFile() const
{
    QString nome = m_name->text().trimmed();
    // A name is a name: separators would reach another folder than the one shown.
    if (nome.isEmpty() || nome.contains(u'\\') || nome.contains(u'/') || nome == u"." || nome == u"..") return {};
    const QString ext = extensionOf(m_type->currentText());
    if (!ext.isEmpty() && !nome.endsWith(ext, Qt::CaseInsensitive)) nome += ext;
    return winFolder() + nome;
}

QString SaveDialog::hostFile() const
{
    const QString w = winFile();
    return w.isEmpty() ? QString() : hostPath(w);
}

void SaveDialog::confirm()
{
    const QString w = winFile();
    if (w.isEmpty()) return;
    // A file already there is replaced only when the clerk says so.
    if (QFileInfo::exists(hostPath(w)) &&
        !confirmYesNo(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(w), windowTitle()))
        return;
    accept();
}

QString SaveDialog::selectedFilter() const { return m_type->currentText(); }

void SaveDialog::selectFilter(const QString& filter)
{
    if (const int i = m_type->findText(filter); i >= 0) m_type->setCurrentIndex(i);
}

void SaveDialog::updatePath() { m_path->setText(winFile().isEmpty() ? winFolder() : winFile()); }

QString askSaveFile(QWidget* parent, const QString& caption, const QString& winFolder, const QString& fileName,
                    const QStringList& filters, QString* filter)
{
    SaveDialog d(parent, caption, winFolder, fileName, filters);
    if (filter) d.selectFilter(*filter);
    if (d.exec() != QDialog::Accepted) return {};
    if (filter) *filter = d.selectedFilter();
    return d.hostFile();
}

} // namespace plat
