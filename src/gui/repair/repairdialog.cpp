/*
 * Builds the repair question as a form: the recording (read only), the reference with its hint,
 * the destination folder, and a label spelling out the copy's full path, above Repair and Cancel.
 * Update alone keeps the Repair button and the path label in step with the two inputs; it runs
 * once at the end of construction and on every text change of either field. After the dialog is
 * accepted, the accessors turn the fields back into filesystem paths for RepairCommand.
 */
#include "gui/repair/repairdialog.h"

#include "core/mp4/recordingrepair.h"
#include "gui/base/uitext.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using uitext::Text;

// FromPath and ToPath convert through QFile's file name encoding, the one the inverse of the
// other.
QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// A "Choose…" button beside `field`, named for assistive tools after the field it fills.
QPushButton* ChooseButton(QLineEdit* field, QWidget* parent) {
    // The accessible name joins the field's own name and the button text, so assistive tools can
    // tell the two buttons apart.
    auto* button = new QPushButton(Text(TextId::RepairChoose), parent);
    button->setAccessibleName(field->accessibleName() + " " + Text(TextId::RepairChoose));
    return button;
}

QHBoxLayout* Row(QWidget* field, QWidget* button) {
    auto* row = new QHBoxLayout;
    // Stretch 1 gives the field all the spare width, while the button keeps its size.
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QLabel* Note(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    // Selectable by mouse so the user can copy a hint or the full destination path.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

RepairDialog::RepairDialog(const std::filesystem::path& broken,
                           const Expected<std::filesystem::path>& reference, const QString& folder,
                           QWidget* parent)
    : QDialog(parent),
      broken_(broken),
      reference_(new QLineEdit(reference ? FromPath(*reference) : QString(), this)),
      referenceHint_(Note(this)),
      folder_(new QLineEdit(folder, this)),
      destination_(Note(this)) {
    setWindowTitle(Text(TextId::RepairTitle));
    auto* brokenField = new QLineEdit(FromPath(broken), this);
    brokenField->setReadOnly(true);
    brokenField->setAccessibleName(Text(TextId::RepairBroken));
    brokenField->setMinimumWidth(460);
    // The reference changes only through Choose….
    reference_->setReadOnly(true);
    reference_->setAccessibleName(Text(TextId::RepairReference));
    folder_->setAccessibleName(Text(TextId::RepairFolder));
    // Without a reference, the hint shows why none was found, taken from the error's detail.
    referenceHint_->setText(reference ? Text(TextId::RepairReferenceHint)
                                      : Text(TextId::RepairNoReference)
                                            .arg(QString::fromStdString(reference.error().detail)));

    auto* chooseReference = ChooseButton(reference_, this);
    connect(chooseReference, &QPushButton::clicked, this, [this] {
        // With no reference yet, the file dialog starts in the broken recording's folder.
        const QString start =
            reference_->text().isEmpty() ? FromPath(broken_.parent_path()) : reference_->text();
        const QString chosen = QFileDialog::getOpenFileName(this, Text(TextId::RepairReference),
                                                            start, Text(TextId::VideoFileFilter));
        if (!chosen.isEmpty()) {
            reference_->setText(chosen);
            // A chosen file replaces any explanation of a missing reference with the normal hint.
            referenceHint_->setText(Text(TextId::RepairReferenceHint));
        }
    });
    auto* chooseFolder = ChooseButton(folder_, this);
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, Text(TextId::RepairFolder), folder_->text());
        if (!chosen.isEmpty()) {
            folder_->setText(chosen);
        }
    });

    auto* form = new QFormLayout;
    form->addRow(Text(TextId::RepairBroken), brokenField);
    form->addRow(Text(TextId::RepairReference), Row(reference_, chooseReference));
    form->addRow(QString(), referenceHint_);
    form->addRow(Text(TextId::RepairFolder), Row(folder_, chooseFolder));
    form->addRow(QString(), destination_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Repair has the accept role, so clicking it emits accepted and the dialog ends as Accepted.
    repair_ = buttons->addButton(Text(TextId::RepairButton), QDialogButtonBox::AcceptRole);
    repair_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // These connections come after repair_ exists because Update uses it; the initial texts were
    // set earlier, so no Update ran too soon.
    connect(reference_, &QLineEdit::textChanged, this, [this] { Update(); });
    connect(folder_, &QLineEdit::textChanged, this, [this] { Update(); });
    Update();
}

std::filesystem::path RepairDialog::reference() const {
    return ToPath(reference_->text());
}

QString RepairDialog::folder() const {
    // Trimmed, so "  /tmp/out " becomes "/tmp/out", and a folder of only spaces counts as empty.
    return folder_->text().trimmed();
}

std::filesystem::path RepairDialog::destination() const {
    // RepairedPath supplies only the file name; the folder comes from the field.
    return ToPath(folder()) / RepairedPath(broken_).filename();
}

void RepairDialog::Update() {
    // Repair needs both inputs. An empty folder, or no reference found and none chosen, keeps it
    // disabled.
    const bool ready = !reference_->text().isEmpty() && !folder().isEmpty();
    repair_->setEnabled(ready);
    // An empty folder clears the path label rather than showing a path with no folder.
    destination_->setText(folder().isEmpty()
                              ? QString()
                              : Text(TextId::RepairDestination).arg(FromPath(destination())));
}
