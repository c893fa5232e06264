// The Open dialog: what it hands back for each kind of selection.
#include "gui/dialogs/cseldialog.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class OpenDialogTest : public ::testing::Test {
protected:
    // Each test gets two card-style folders, two recordings whose extensions differ in case, and
    // one text file, all in a fresh temporary folder.
    OpenDialogTest() {
        for (const char* folder : {"CL_KORVANE", "MP4_EVENT"}) {
            std::filesystem::create_directories(dir.path() / folder);
        }
        for (const char* file : {"a.mp4", "b.MP4", "notes.txt"}) {
            testsupport::WriteFile(dir.path() / file, "x");
        }
        // An empty name maps to the temporary folder itself.
        dialog.ShowFolder(Path(""));
        dialog.show();
        view = dialog.findChild<QTreeView*>("folderView");
        name = dialog.findChild<QLineEdit*>("selectedItem");
        ok = dialog.findChild<QPushButton*>("okButton");
    }

    QString Path(const char* name) const {
        // An empty name is handled apart because dir / "" would add a trailing separator and the
        // paths would no longer match the dialog's output.
        const std::filesystem::path path = *name == '\0' ? dir.path() : dir.path() / name;
        return QString::fromStdString(path.string());
    }

    // The view's rows once the file system model has read the folder.
    QStringList Rows() {
        QStringList rows;
        const QModelIndex root = view->rootIndex();
        // Rows are counted under the view's root index, which is the shown folder, not under the
        // model's root.
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            rows << view->model()->index(row, 0, root).data().toString();
        }
        return rows;
    }

    // Waits until the model has read and sorted the folder: folders first, then by name.
    void WaitForRows() {
        // QTRY_COMPARE keeps retrying until the file system model has finished its background
        // read; notes.txt must be missing and the upper-case b.MP4 must still be listed.
        QTRY_COMPARE(Rows(), (QStringList{"CL_KORVANE", "MP4_EVENT", "a.mp4", "b.MP4"}));
    }

    void Select(std::initializer_list<const char*> names) {
        WaitForRows();
        for (const char* entry : names) {
            const auto* model = qobject_cast<QFileSystemModel*>(view->model());
            // Select together with Rows adds each entry to the current selection, so selecting
            // several names in turn leaves all of them selected.
            view->selectionModel()->select(model->index(Path(entry)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    TempDir dir;
    CSelDialog dialog;
    QTreeView* view = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(OpenDialogTest, ListsFoldersAndRecordingsOnly) {
    WaitForRows();  // notes.txt is left out; b.MP4 is a recording
}

TEST_F(OpenDialogTest, FoldersInViewOrderThenTheNamedFiles) {
    Select({"b.MP4", "MP4_EVENT", "a.mp4", "CL_KORVANE"});
    // The four entries were picked in scrambled order, yet only the two files appear in the field,
    // quoted and in view order.
    EXPECT_EQ(name->text(), "\"a.mp4\" \"b.MP4\"");
    // The field decides the files and their order, as the user left it.
    name->setText("\"b.MP4\" \"a.mp4\"");
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The result lists the folders in view order first, then the files in the order the field
    // names them.
    EXPECT_EQ(dialog.selectedItems(),
              (QStringList{Path("CL_KORVANE"), Path("MP4_EVENT"), Path("b.MP4"), Path("a.mp4")}));
}

TEST_F(OpenDialogTest, OneFileIsNamedPlainAndAFolderAloneLeavesTheFieldOut) {
    Select({"a.mp4"});
    EXPECT_EQ(name->text(), "a.mp4");
    ok->click();
    EXPECT_EQ(dialog.selectedItems(), QStringList{Path("a.mp4")});

    dialog.ShowFolder(Path(""));
    Select({"CL_KORVANE"});
    // The typed name is ignored because only a folder is selected, so the result holds that folder
    // alone.
    name->setText("typed.mp4");  // ignored: only folders are selected
    ok->click();
    EXPECT_EQ(dialog.selectedItems(), QStringList{Path("CL_KORVANE")});
}

// Text in the field without any selection is not enough: OK leaves the dialog open and hands back
// nothing.
TEST_F(OpenDialogTest, OkWithoutASelectionKeepsTheDialogOpen) {
    WaitForRows();
    name->setText("a.mp4");
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.selectedItems().isEmpty());
}

TEST_F(OpenDialogTest, ActivatingAFileOpensItAndAFolderEntersIt) {
    Select({"CL_KORVANE"});
    const auto* model = qobject_cast<QFileSystemModel*>(view->model());
    // The activated signal is emitted directly in place of a double click; on a folder the dialog
    // enters it and stays open.
    emit view->activated(model->index(Path("CL_KORVANE")));
    EXPECT_EQ(dialog.currentFolder(), Path("CL_KORVANE"));
    EXPECT_TRUE(dialog.isVisible());

    dialog.ShowFolder(Path(""));
    Select({"b.MP4"});
    // Activating a file accepts the dialog straight away, with that file as the only result.
    emit view->activated(model->index(Path("b.MP4")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedItems(), QStringList{Path("b.MP4")});
}

TEST_F(OpenDialogTest, TheComputerPlaceHandsBackVolumeRoots) {
    dialog.ShowComputer();
    // The computer place has no current folder, and its first row is the root "/".
    EXPECT_TRUE(dialog.currentFolder().isEmpty());
    // The assert stops the test before index(0, 0) would be invalid on an empty model.
    ASSERT_GE(view->model()->rowCount(), 1);
    const QModelIndex root = view->model()->index(0, 0);
    EXPECT_EQ(root.data().toString(), "/");
    view->selectionModel()->select(root, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ok->click();
    EXPECT_EQ(dialog.selectedItems(), QStringList{"/"});
}

}  // namespace
