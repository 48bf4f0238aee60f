/*
 * Lets the user choose a folder in a tree and type a file name, and turns the two into one Windows
 * path and its host path. A change of folder, name or type runs updatePath(), which calls
 * resolve(); confirm(), winFile(), refusal() and hostFile() rest on the same resolve(), so the
 * path shown and the path saved follow the same rules. The folder used for each extension sits in
 * a static table, which confirm() fills once a file is accepted and askSaveFile() reads before it
 * shows the dialog.
 */
#include "platform/savedialog.h"

#include "platform/messages.h"
#include "platform/safefile.h"
#include "platform/winpath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

namespace plat {

namespace {

// The prefix's folders as the system's drives: only one-letter folders at the top, shown as
// "C:"; below them the folders by their own names.
class Drives : public QSortFilterProxyModel {
public:
    explicit Drives(QFileSystemModel* m) : m_model(m) { setSourceModel(m); }

    QVariant data(const QModelIndex& i, int role) const override
    {
        // A top folder "c" is shown as "C:"; only the displayed text changes, so filePath() on the
        // source index still gives the real folder.
        if (role == Qt::DisplayRole && i.column() == 0 && topLevel(mapToSource(i)))
            return m_model->fileName(mapToSource(i)).toUpper() + u':';
        return QSortFilterProxyModel::data(i, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex i = m_model->index(row, 0, parent);
        // The letter rule holds for direct children of the prefix only. Rows elsewhere must pass,
        // the prefix's own ancestors included: if one were filtered out, the prefix would have no
        // index in this model and the tree could not be rooted there.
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

// Per extension, in lower case: the folder the last file went to.
QHash<QString, QString>& lastFolders()
{
    // Lives as long as the process and is not stored, so a new run starts with no remembered
    // folders.
    static QHash<QString, QString> pastas;
    return pastas;
}

// Needs all of "C:\": "C:" alone and "C:Folha" are not absolute.
bool absoluteWin(const QString& p) { return p.size() >= 3 && p.at(0).isLetter() && p.at(1) == u':' && p.at(2) == u'\\'; }

// What a component may not be: the folders above would leave the one meant.
bool badComponent(const QString& c) { return c == u"." || c == u".."; }

// "Planilha Excel (*.xlsx)" -> ".xlsx"
QString extensionOf(const QString& filter)
{
    // Takes the first pattern only: "(*.htm *.html)" gives ".htm". "*.*" has no letter or digit
    // after the dot and gives "", so no extension is added to the name.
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
    // The constructor of Drives takes no parent, so ownership passes to the dialog here.
    m_drives->setParent(this);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_drives);
    // Rooting the view at the prefix keeps the host folders above it out of sight.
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
    QPushButton* novaPasta = botoes->addButton(QStringLiteral("Nova pasta"), QDialogButtonBox::ActionRole);
    novaPasta->setObjectName(QStringLiteral("BotaoNovaPasta"));
    // A push button in a QDialog is autoDefault unless told otherwise, and Enter could then open
    // the new folder box instead of saving.
    novaPasta->setAutoDefault(false);
    connect(novaPasta, &QPushButton::clicked, this, [this] { askNewFolder(); });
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
    // Goes to confirm() and not straight to accept(), so a refused name leaves the dialog open.
    connect(botoes, &QDialogButtonBox::accepted, this, [this] { confirm(); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFolder(winFolder);
}

// Falls back to "C:\" when the folder is empty, has no host path or is gone. The folder must be
// one that Drives lets through, or there is no index to select.
void SaveDialog::setFolder(const QString& winFolder)
{
    QString host = winFolder.isEmpty() ? QString() : hostPath(winFolder);
    if (host.isEmpty() || !QDir(host).exists()) host = hostPath(QStringLiteral("C:\\"));
    QDir().mkpath(host);
    const QModelIndex i = m_drives->mapFromSource(m_model->index(host));
    m_tree->setCurrentIndex(i);
    m_tree->scrollTo(i);
    // Called directly because selecting the index that is already current emits no signal, and the
    // constructor also relies on this for the first text of the label.
    updatePath();
}

// The result ends with "\" in every case, which resolve() and newFolder() need because they append
// the name directly. With nothing selected it is "C:\".
QString SaveDialog::winFolder() const
{
    const QModelIndex i = m_drives->mapToSource(m_tree->currentIndex());
    QString w = i.isValid() ? winPathFromHost(m_model->filePath(i)) : QString();
    if (w.isEmpty()) w = QStringLiteral("C:\\");
    return w.endsWith(u'\\') ? w : w + u'\\';
}

// Fills exactly one of the two fields: the file or the refusal. With "C:\Relatorios\" selected,
// the type "*.pdf" and "Mensal\Folha" typed, the folder becomes "C:\Relatorios\Mensal\", the name
// "Folha", and the result "C:\Relatorios\Mensal\Folha.pdf". It only reads the widgets and the
// disk, so it can run at each keystroke.
SaveDialog::Resolved SaveDialog::resolve() const
{
    QString nome = m_name->text().trimmed();
    if (nome.isEmpty()) return {{}, QStringLiteral("Digite o nome do arquivo.")};
    // The system's separator is "\"; a "/" would reach another folder than the one meant.
    if (nome.contains(u'/'))
        return {{}, QStringLiteral("O nome do arquivo não pode conter \"/\": as pastas se separam com \"\\\".")};
    QString pasta = winFolder();
    if (nome.contains(u'\\')) {
        // A full path brings its own drive, so the selected folder must not be put before it.
        if (absoluteWin(nome)) pasta.clear();
        else if (nome.startsWith(u'\\')) {   // the root of the drive shown
            nome = nome.mid(1);
            // With "E:\Mensal\" selected, "\Folha.pdf" becomes "E:\" and "Folha.pdf". No "\" is
            // left in the name then, so the cut below is at -1: the folder stays "E:\" and the
            // name stays whole.
            pasta = pasta.left(3);
        }
        else if (nome.size() >= 2 && nome.at(1) == u':')
            return {{}, QStringLiteral("Caminho inválido: %1").arg(nome)};
        const qsizetype corte = nome.lastIndexOf(u'\\');
        const QString caminho = pasta + nome.left(corte + 1);
        nome = nome.mid(corte + 1);
        // Skips the drive's three characters, and empty parts from doubled separators. This test
        // comes before dirExists(), since a path with ".." can exist and still lie outside the
        // folder meant.
        const QStringList partes = caminho.mid(3).split(u'\\', Qt::SkipEmptyParts);
        if (std::any_of(partes.begin(), partes.end(), badComponent))
            return {{}, QStringLiteral("O caminho não pode conter \".\" nem \"..\" como pasta.")};
        pasta = caminho;
        if (!dirExists(pasta)) return {{}, QStringLiteral("A pasta %1 não existe.").arg(pasta)};
        if (nome.trimmed().isEmpty()) return {{}, QStringLiteral("Digite o nome do arquivo depois da pasta %1").arg(pasta)};
    }
    // Tested before the extension is added; afterwards ".." would have become "...pdf" and no
    // longer match.
    if (badComponent(nome)) return {{}, QStringLiteral("Nome de arquivo inválido: %1").arg(nome)};
    const QString ext = extensionOf(m_type->currentText());
    // "Folha.PDF" is left alone under "*.pdf", while "Folha.xls" under "*.xlsx" becomes
    // "Folha.xls.xlsx". Done before the length check so that the extension counts towards the
    // limit.
    if (!ext.isEmpty() && !nome.endsWith(ext, Qt::CaseInsensitive)) nome += ext;
    // The disk's limit, less what the safe writer adds for its temporary file.
    if (QFile::encodeName(nome).size() > kMaxFileNameBytes)
        return {{}, QStringLiteral("O nome do arquivo é longo demais (%1 caracteres): encurte-o para no máximo %2 "
                                   "caracteres (letras acentuadas contam como dois).")
                        .arg(nome.size())
                        .arg(kMaxFileNameBytes)};
    return {pasta + nome, {}};
}

// Worked out afresh from the widgets at each call; no result is cached.
QString SaveDialog::winFile() const { return resolve().file; }

QString SaveDialog::refusal() const { return resolve().refusal; }

QString SaveDialog::hostFile() const
{
    const QString w = winFile();
    return w.isEmpty() ? QString() : hostPath(w);
}

void SaveDialog::confirm()
{
    // Resolved once, so the path checked, asked about and remembered is the same one.
    const Resolved r = resolve();
    if (r.file.isEmpty()) {
        showWarning(r.refusal);
        m_name->setFocus();
        return;
    }
    const QString& w = r.file;
    // A file already there is replaced only when the clerk says so.
    if (QFileInfo::exists(hostPath(w)) &&
        !confirmYesNo(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(w), windowTitle()))
        return;
    // The key is the extension of the chosen type, not of the typed name, in lower case as
    // lastFolder() looks it up. Reached only after any question about replacing was answered with
    // yes.
    const QString ext = extensionOf(m_type->currentText()).toLower();
    if (!ext.isEmpty()) lastFolders().insert(ext, extractFilePath(w));
    accept();
}

QString SaveDialog::lastFolder(const QString& extension) { return lastFolders().value(extension.toLower()); }

// Each check leaves its reason in recusa, and one place below shows it. A folder that already
// exists is no error: it is simply selected.
bool SaveDialog::newFolder(const QString& name)
{
    const QString nome = name.trimmed();
    QString recusa;
    if (nome.isEmpty()) recusa = QStringLiteral("Digite o nome da nova pasta.");
    else if (nome.contains(u'\\') || nome.contains(u'/') || badComponent(nome))
        recusa = QStringLiteral("O nome da pasta não pode conter \"\\\" nem \"/\" nem ser \".\" ou \"..\".");
    else if (QFile::encodeName(nome).size() > kMaxFileNameBytes)
        recusa = QStringLiteral("O nome da pasta é longo demais: encurte-o.");
    const QString pasta = winFolder() + nome + u'\\';
    if (recusa.isEmpty() && !dirExists(pasta)) {
        const QString host = hostPath(pasta);
        // errno is read straight after the failed mkdir(), before another system call can
        // overwrite it. mkdir() makes the last level only, not missing parents.
        if (!QDir().mkdir(host)) recusa = QStringLiteral("Não foi possível criar a pasta %1: %2").arg(pasta, systemReason(errno));
    }
    if (!recusa.isEmpty()) {
        showWarning(recusa);
        return false;
    }
    // Selecting the new folder also refreshes the path label, and names typed from now on are
    // relative to it.
    setFolder(pasta);
    return true;
}

void SaveDialog::askNewFolder()
{
    bool ok = false;
    const QString nome = QInputDialog::getText(this, QStringLiteral("Nova pasta"),
                                               QStringLiteral("Nome da nova pasta em %1:").arg(winFolder()),
                                               QLineEdit::Normal, QStringLiteral("Nova pasta"), &ok);
    // ok tells a cancelled box, which does nothing, from an empty name, which newFolder() refuses
    // with a warning.
    if (ok) newFolder(nome);
}

QString SaveDialog::selectedFilter() const { return m_type->currentText(); }

void SaveDialog::selectFilter(const QString& filter)
{
    // findText() gives -1 for a text not in the list, and the current type then stays.
    if (const int i = m_type->findText(filter); i >= 0) m_type->setCurrentIndex(i);
}

void SaveDialog::updatePath()
{
    const QString w = winFile();
    // A refused name shows the folder alone; the reason waits for confirm(), so no box appears
    // while the user is still typing.
    m_path->setText(w.isEmpty() ? winFolder() : w);
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& winFolder, const QString& fileName,
                    const QStringList& filters, QString* filter)
{
    SaveDialog d(parent, caption, winFolder, fileName, filters);
    // The type has to be set first, because its extension decides which remembered folder is
    // looked up. That folder, if it still exists, wins over winFolder.
    if (filter) d.selectFilter(*filter);
    // Where the last file of the kind went, when it is still there.
    if (const QString ultima = SaveDialog::lastFolder(extensionOf(d.selectedFilter())); !ultima.isEmpty() && dirExists(ultima))
        d.setFolder(ultima);
    // Cancelling returns before *filter is written, so the caller's value stays as it was.
    if (d.exec() != QDialog::Accepted) return {};
    if (filter) *filter = d.selectedFilter();
    return d.hostFile();
}

} // namespace plat
