#pragma once

#include <QDialog>
#include <QStringList>

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QStandardItemModel;
class QTreeView;

// The Open dialog: recording files, folders and whole volumes (an SD card's root) chosen together.
//
// The view lists the folders and MP4 files of one folder, or, in the "Computer" place, the
// mounted volumes; any mix of its rows may be selected. On OK the chosen folders and volumes
// come first, in view order, followed by the files named in the "Selected Item :" field, in the
// field's order. OK with nothing selected in the view does nothing. Nothing is checked for
// existence beyond telling folders from files: the loader reports what it cannot read.
class CSelDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSelDialog(QWidget* parent = nullptr);

    // The full paths chosen when the dialog ended with OK.
    const QStringList& selectedItems() const { return selectedItems_; }

    // The folder the view shows; empty in the "Computer" place. The next dialog starts there.
    QString currentFolder() const { return currentFolder_; }
    void ShowFolder(const QString& folder);
    void ShowComputer();

private:
    void BuildPlaces();
    void OnPlaceChosen(int row);
    void OnSelectionChanged();
    void OnActivated(const QModelIndex& index);
    void OnOk();
    // The selected rows of the view in view order, as full paths.
    QStringList SelectedPaths() const;
    // The names of the "Selected Item :" field as full paths below the current folder.
    QStringList NamedFiles() const;
    bool InComputerView() const { return currentFolder_.isEmpty(); }

    QListWidget* places_ = nullptr;
    QLineEdit* path_ = nullptr;
    QTreeView* view_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QStandardItemModel* volumes_ = nullptr;
    QLineEdit* name_ = nullptr;

    QString currentFolder_;
    QStringList selectedItems_;
};
