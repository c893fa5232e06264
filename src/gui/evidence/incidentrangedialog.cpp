/*
 * Builds the range dialog: two date-time editors shown to the second, and a folder line with a
 * picker button, in a form above OK and Cancel. Any change to either time or to the folder runs
 * UpdateAcceptable again. The accessors read the widgets directly, so they return what was showing
 * when the dialog closed.
 */
#include "gui/evidence/incidentrangedialog.h"

#include "gui/base/uitext.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The format shows whole seconds, the finest unit the range uses.
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

QDateTimeEdit* MakeTimeEdit(const QDateTime& time, TextId name, QWidget* parent) {
    auto* edit = new QDateTimeEdit(time, parent);
    edit->setDisplayFormat(kTimeFormat);
    edit->setTimeSpec(Qt::UTC);  // the recorder's clock, shown as it is, without a zone
    edit->setAccessibleName(uitext::Text(name));
    return edit;
}

}  // namespace

// The editors and the folder line are made in their declaration order; ok_ is set in the body
// before UpdateAcceptable first reads it.
IncidentRangeDialog::IncidentRangeDialog(const QDateTime& from, const QDateTime& to,
                                         const QString& folder, QWidget* parent)
    : QDialog(parent),
      from_(MakeTimeEdit(from, TextId::IncidentFrom, this)),
      to_(MakeTimeEdit(to, TextId::IncidentTo, this)),
      folder_(new QLineEdit(folder, this)) {
    setWindowTitle(uitext::Text(TextId::IncidentPackageTitle));
    folder_->setAccessibleName(uitext::Text(TextId::IncidentFolder));
    folder_->setMinimumWidth(360);
    auto* choose = new QPushButton(uitext::Text(TextId::IncidentChooseFolder), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        // The picker starts at whatever the line currently holds.
        const QString chosen = QFileDialog::getExistingDirectory(
            this, uitext::Text(TextId::IncidentFolder), folder_->text());
        // An empty result means the picker was cancelled, and the line keeps its text.
        if (!chosen.isEmpty()) {
            folder_->setText(chosen);
        }
    });
    auto* folderRow = new QHBoxLayout;
    // A stretch of 1 gives the line all the extra width, and the button keeps its own size.
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(choose);

    auto* form = new QFormLayout;
    form->addRow(uitext::Text(TextId::IncidentFrom), from_);
    form->addRow(uitext::Text(TextId::IncidentTo), to_);
    form->addRow(uitext::Text(TextId::IncidentFolder), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept so that UpdateAcceptable can enable OK and set its tooltip.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(from_, &QDateTimeEdit::dateTimeChanged, this, [this] { UpdateAcceptable(); });
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, [this] { UpdateAcceptable(); });
    connect(folder_, &QLineEdit::textChanged, this, [this] { UpdateAcceptable(); });
    // Sets OK's state for the values passed in; for example, an empty starting folder leaves OK
    // disabled.
    UpdateAcceptable();
}

QDateTime IncidentRangeDialog::from() const {
    return from_->dateTime();
}

QDateTime IncidentRangeDialog::to() const {
    return to_->dateTime();
}

QString IncidentRangeDialog::folder() const {
    return folder_->text();
}

void IncidentRangeDialog::UpdateAcceptable() {
    // Equal times count as ordered, so a range of a single second is accepted.
    const bool ordered = from_->dateTime() <= to_->dateTime();
    // A folder of spaces alone counts as empty, although folder() returns the text untrimmed.
    ok_->setEnabled(ordered && !folder_->text().trimmed().isEmpty());
    // The tooltip explains only an unordered range; a missing folder disables OK with no tooltip.
    ok_->setToolTip(ordered ? QString() : uitext::Text(TextId::IncidentRangeEmpty));
}
