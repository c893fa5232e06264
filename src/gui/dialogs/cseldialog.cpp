/*
 * Builds the Open dialog, in which recording files, folders and whole volumes are picked together.
 * The places list on the left switches the tree view between two models: a QFileSystemModel rooted
 * at one folder, showing its folders and MP4 files, and a QStandardItemModel of mounted volumes.
 * An empty currentFolder_ marks the volume mode, and path lookups check it to know which model a
 * row comes from. Selection changes fill the name field. OK joins the selected folders and volumes
 * with the names parsed from that field, while activating a folder opens it and activating a lone
 * file accepts it. The folder shown is kept in a function-local static, so the next dialog opens
 * there.
 */
#include "gui/dialogs/cseldialog.h"

#include "core/platform/desktopfolder.h"
#include "gui/base/uitext.h"
#include "gui/dialogs/setupdrive.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

using uitext::Text;

// The item data role under which place items and volume rows keep their full path. An empty path
// on a place stands for the Computer view.
constexpr int kPathRole = Qt::UserRole + 1;

// Where the next dialog opens: the folder the last one showed.
QString& LastFolder() {
    // Shared by every dialog in the process and starting at the home folder. Only ShowFolder
    // updates it, so after a visit to the Computer view the next dialog still opens the last real
    // folder.
    static QString folder = QDir::homePath();
    return folder;
}

// Appends '/' only when it is missing, so a file name can be joined. "/" stays "/" and "/home/u"
// becomes "/home/u/".
QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

}  // namespace

CSelDialog::CSelDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("openDialog");
    setWindowTitle(Text(TextId::Open));
    resize(820, 520);

    places_ = new QListWidget(this);
    places_->setObjectName("places");
    places_->setAccessibleName(Text(TextId::Places));
    places_->setFixedWidth(200);
    BuildPlaces();

    auto* up = new QToolButton(this);
    up->setObjectName("upButton");
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(Text(TextId::ParentFolder));
    up->setAccessibleName(up->toolTip());
    path_ = new QLineEdit(this);
    path_->setObjectName("folderPath");
    path_->setAccessibleName(Text(TextId::Path));

    files_ = new QFileSystemModel(this);
    // AllDirs keeps every folder listed whatever its name, so the *.mp4 filter limits only files.
    files_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    files_->setNameFilters({"*.mp4"});
    // Files that fail the name filter are hidden rather than shown greyed out.
    files_->setNameFilterDisables(false);
    volumes_ = new QStandardItemModel(this);

    view_ = new QTreeView(this);
    view_->setObjectName("folderView");
    view_->setAccessibleName(Text(TextId::FolderContents));
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setSortingEnabled(true);
    view_->sortByColumn(0, Qt::AscendingOrder);
    // Ctrl and Shift multi-select let SelectedPaths and OnOk return several rows at once.
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* nameLabel = new QLabel(Text(TextId::SelectedItem), this);
    name_ = new QLineEdit(this);
    name_->setObjectName("selectedItem");
    nameLabel->setBuddy(name_);
    name_->setAccessibleName(nameLabel->text());

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text(TextId::Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Text(TextId::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelButton");
    // OK is decided here, not by the button box: with nothing selected the dialog stays open.
    connect(ok, &QPushButton::clicked, this, &CSelDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(places_, 0, 0, 2, 1);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(up);
    pathRow->addWidget(path_);
    grid->addLayout(pathRow, 0, 1);
    grid->addWidget(view_, 1, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(buttons);
    grid->addLayout(nameRow, 2, 0, 1, 2);

    // Connected only after view_ and both models exist, because the slots reach them through
    // ShowFolder and ShowComputer.
    connect(places_, &QListWidget::currentRowChanged, this, &CSelDialog::OnPlaceChosen);
    connect(up, &QToolButton::clicked, this, [this] {
        QDir folder(currentFolder_);
        // Going up from the Computer view, or from a root where cdUp fails, shows the Computer
        // view. For example, "/media/card" goes to "/media", and "/" goes to Computer.
        if (InComputerView() || !folder.cdUp()) {
            ShowComputer();
        } else {
            ShowFolder(folder.absolutePath());
        }
    });
    connect(path_, &QLineEdit::returnPressed, this, [this] {
        // The typed text is taken only when it names an existing folder. Otherwise Enter does
        // nothing and the field keeps the text.
        if (QFileInfo(path_->text()).isDir()) {
            ShowFolder(path_->text());
        }
    });
    connect(view_, &QTreeView::activated, this, &CSelDialog::OnActivated);

    // Falls back to the home folder when the remembered folder no longer exists.
    ShowFolder(QFileInfo(LastFolder()).isDir() ? LastFolder() : QDir::homePath());
    if (parent != nullptr) {
        // Places the dialog 60 pixels right of and 100 pixels below the top-left of the parent's
        // window.
        move(parent->window()->geometry().topLeft() + QPoint(60, 100));
    }
}

void CSelDialog::BuildPlaces() {
    const auto addPlace = [this](const QString& text, const QString& path) {
        auto* item = new QListWidgetItem(text, places_);
        item->setData(kPathRole, path);
    };
    addPlace(Text(TextId::Home), QDir::homePath());
    addPlace(Text(TextId::Desktop), QString::fromStdString(DesktopFolder().string()));
    // The empty path is what OnPlaceChosen turns into ShowComputer.
    addPlace(Text(TextId::Computer), QString());
    for (const SetupDrive& drive : ListMountedDrives()) {
        addPlace(drive.DisplayText(), drive.rootPath);
    }
}

void CSelDialog::OnPlaceChosen(int row) {
    const QListWidgetItem* item = places_->item(row);
    if (item == nullptr) {
        return;
    }
    const QString path = item->data(kPathRole).toString();
    path.isEmpty() ? ShowComputer() : ShowFolder(path);
}

void CSelDialog::ShowFolder(const QString& folder) {
    // absolutePath turns a relative or untidy entry into the form stored here and in LastFolder.
    currentFolder_ = QDir(folder).absolutePath();
    LastFolder() = currentFolder_;
    // Setting a model gives the view a new selection model, so the selection signal is reconnected
    // whenever files_ replaces volumes_. While files_ stays in place, the existing connection
    // holds.
    if (view_->model() != files_) {
        view_->setModel(files_);
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CSelDialog::OnSelectionChanged);
    }
    files_->setRootPath(currentFolder_);
    // setRootPath must come first, so that index() finds the folder in the model. setRootIndex
    // then shows that folder's children as the top level.
    view_->setRootIndex(files_->index(currentFolder_));
    view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The name column takes the spare width, and the other columns fit their contents.
    for (int column = 1; column < files_->columnCount(); ++column) {
        view_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Clearing the selection and the name field keeps names from the previous folder from being
    // joined to the new one in NamedFiles.
    view_->clearSelection();
    path_->setText(currentFolder_);
    name_->clear();
}

void CSelDialog::ShowComputer() {
    // An empty currentFolder_ is what turns InComputerView on; LastFolder keeps the last real
    // folder.
    currentFolder_.clear();
    volumes_->clear();
    // clear() also drops the header labels, so they are set again on each visit.
    volumes_->setHorizontalHeaderLabels({Text(TextId::NameColumn)});
    const auto addVolume = [this](const QString& text, const QString& path) {
        auto* item = new QStandardItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text);
        item->setData(path, kPathRole);
        volumes_->appendRow(item);
    };
    // The root "/" always comes first, and a mounted drive whose root is "/" is skipped so that it
    // does not appear twice.
    addVolume("/", "/");
    for (const SetupDrive& drive : ListMountedDrives()) {
        if (drive.rootPath != "/") {
            addVolume(drive.DisplayText(), drive.rootPath);
        }
    }
    view_->setModel(volumes_);
    // This connects the selection model of the model just set.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSelDialog::OnSelectionChanged);
    path_->setText(Text(TextId::Computer));
    name_->clear();
}

QStringList CSelDialog::SelectedPaths() const {
    // selectedRows gives one index per fully selected row, not necessarily in view order, which
    // the sort restores.
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    // Both models keep their rows in the order the view shows.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows) {
        // A volume row keeps its path in kPathRole; a file row's path comes from the file model.
        paths << (InComputerView() ? row.data(kPathRole).toString() : files_->filePath(row));
    }
    return paths;
}

void CSelDialog::OnSelectionChanged() {
    // The field names the selected files, as a file dialog does: one name plain, several quoted.
    QStringList names;
    for (const QString& path : SelectedPaths()) {
        // Only files are named in the field. Folders and volumes reach the result straight from
        // the view in OnOk.
        if (!InComputerView() && !QFileInfo(path).isDir()) {
            names << QFileInfo(path).fileName();
        }
    }
    // One file gives a.mp4, two give "a.mp4" "b.mp4". With no file selected the field keeps
    // whatever it held.
    if (names.size() == 1) {
        name_->setText(names.front());
    } else if (!names.isEmpty()) {
        name_->setText('"' + names.join("\" \"") + '"');
    }
}

QStringList CSelDialog::NamedFiles() const {
    const QString text = name_->text().trimmed();
    QStringList names;
    // Without quotes the whole trimmed text is one name, spaces included, as in my trip.mp4.
    if (!text.contains('"')) {
        if (!text.isEmpty()) {
            names << text;
        }
    } else {
        // With any quote present, only text between pairs of quotes counts. From "a.mp4" "b.mp4"
        // the names are a.mp4 and b.mp4, while empty quotes and text outside quotes are dropped.
        static const QRegularExpression quoted("\"([^\"]*)\"");
        for (const QRegularExpressionMatch& match : quoted.globalMatch(text)) {
            if (!match.captured(1).isEmpty()) {
                names << match.captured(1);
            }
        }
    }
    QStringList paths;
    for (const QString& name : names) {
        // Absolute names stay as typed. A relative name is joined to the folder shown, so a.mp4 in
        // /media/card becomes /media/card/a.mp4.
        paths << (QDir::isAbsolutePath(name) ? name : WithSlash(currentFolder_) + name);
    }
    return paths;
}

void CSelDialog::OnActivated(const QModelIndex& index) {
    const QString path =
        InComputerView() ? index.data(kPathRole).toString() : files_->filePath(index);
    // In the Computer view every row is a volume root, so activating it opens it as a folder.
    if (InComputerView() || QFileInfo(path).isDir()) {
        ShowFolder(path);
        return;
    }
    // A file opened by itself (double-click or Enter on one file).
    if (view_->selectionModel()->selectedRows().size() == 1) {
        selectedItems_ = {path};
        accept();
    }
}

void CSelDialog::OnOk() {
    const QStringList selected = SelectedPaths();
    // With nothing selected in the view the dialog stays open.
    if (selected.isEmpty()) {
        return;
    }
    QStringList items;
    for (const QString& path : selected) {
        // Folders and volumes come straight from the view, in view order.
        if (InComputerView() || QFileInfo(path).isDir()) {
            items << path;
        }
    }
    // When any selected row was a file, the field's names take the place of the selected file
    // rows, so edits typed there count. For example, folder A plus files x and y gives A, then the
    // field's x and y as full paths.
    if (items.size() < selected.size()) {
        items << NamedFiles();
    }
    selectedItems_ = items;
    accept();
}
