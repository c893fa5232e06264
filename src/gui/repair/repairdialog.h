#pragma once

#include "core/base/expected.h"

#include <QDialog>
#include <QString>

#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

// The question before a repair of a recording cut short: the recording, the reference it is
// repaired from (chosen beforehand; Choose… picks another file) and the folder the repaired
// copy goes to, with the copy's full path spelled out and the promise that the original is only
// read. Repair is enabled with a reference and a folder. GUI thread only.
class RepairDialog : public QDialog {
    Q_OBJECT

public:
    // `reference` is the chosen reference, or why none was found (shown in its place).
    RepairDialog(const std::filesystem::path& broken,
                 const Expected<std::filesystem::path>& reference, const QString& folder,
                 QWidget* parent = nullptr);

    std::filesystem::path reference() const;
    QString folder() const;
    // The repaired copy's path: the folder and the name RepairedPath gives.
    std::filesystem::path destination() const;

    QLineEdit* referenceField() const { return reference_; }
    QLineEdit* folderField() const { return folder_; }
    QPushButton* repairButton() const { return repair_; }

private:
    void Update();

    std::filesystem::path broken_;
    QLineEdit* reference_;
    QLabel* referenceHint_;
    QLineEdit* folder_;
    QLabel* destination_;
    QPushButton* repair_ = nullptr;
};
