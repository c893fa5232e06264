/*
 * Lets the user choose a span of seconds of one recording, with two sliders each beside a preview
 * player, and then a folder; the choice is kept in choice_. The constructor sets the span to the
 * whole recording and starts both previews. The slider handlers keep the start before the end and
 * update the labels, the length and the previews. OK asks the prompt for the folder before
 * accepting, and done stops both players however the dialog closes.
 */
#include "gui/dialogs/csavevideodialog.h"

#include "core/base/logtexts.h"
#include "core/model/durationtext.h"
#include "core/model/recordinginfo.h"
#include "gui/base/named.h"
#include "gui/base/uitext.h"
#include "gui/dialogs/mplayerpreview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using uitext::Text;

QString TimeText(std::int64_t seconds) {
    return QString::fromStdString(FormatSeconds(seconds));
}

QSlider* TimeSlider(int maximum, int position, const QString& name, const char* objectName) {
    auto* slider = Named(new QSlider(Qt::Horizontal), objectName);
    // The slider counts whole seconds, one per arrow key and ten per page key; the value is set
    // after the range so that it lies within it.
    slider->setRange(0, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setValue(position);
    slider->setAccessibleName(name);
    return slider;
}

// "Start Time  00:00:00": the caption names the slider it belongs to.
QHBoxLayout* TimeRow(const QString& caption, QLabel* value, QWidget* slider) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption);
    // The slider is only the caption's buddy and is not added to the row; the stretches on both
    // sides centre the caption and the value.
    label->setBuddy(slider);
    row->addStretch();
    row->addWidget(label);
    row->addSpacing(8);
    row->addWidget(value);
    row->addStretch();
    return row;
}

}  // namespace

CSaveVideoDialog::CSaveVideoDialog(const CRecordingInfo& recording,
                                   std::filesystem::path startFolder,
                                   std::shared_ptr<IVideoCapturePrompt> prompt, QWidget* parent)
    : QDialog(parent),
      recording_(recording),
      startFolder_(std::move(startFolder)),
      prompt_(std::move(prompt)) {
    setModal(true);
    setWindowTitle(Text(TextId::SaveRangeTitle));
    BuildControls();
    choice_.startSeconds = 0;
    // A negative duration is taken as zero.
    choice_.endSeconds = std::max(recording_.durationSeconds, 0);
    startTimeLabel_->setText(TimeText(choice_.startSeconds));
    endTimeLabel_->setText(TimeText(choice_.endSeconds));
    ShowRecordingTime();
    // The players start while the dialog is being shown: it opens with its previews sooner.
    InitVideoPanel();
}

CSaveVideoDialog::~CSaveVideoDialog() = default;

void CSaveVideoDialog::BuildControls() {
    const int duration = std::max(recording_.durationSeconds, 0);
    startPreview_ = Named(new MplayerPreview, "startPreview");
    endPreview_ = Named(new MplayerPreview, "endPreview");
    // The sliders take their starting values before the connections below are made, so no handler
    // runs while the labels are still unbuilt.
    startSlider_ = TimeSlider(duration, 0, Text(TextId::StartTime), "startSlider");
    endSlider_ = TimeSlider(duration, duration, Text(TextId::EndTime), "endSlider");
    startTimeLabel_ = Named(new QLabel, "startTimeLabel");
    endTimeLabel_ = Named(new QLabel, "endTimeLabel");
    recordingTimeLabel_ = Named(new QLabel, "recordingTimeLabel");
    okButton_ = Named(new QPushButton(uitext::Text(TextId::Ok)), "okButton");
    cancelButton_ = Named(new QPushButton(Text(TextId::Cancel)), "cancelButton");
    // As the default button, OK is clicked by Enter in the dialog.
    okButton_->setDefault(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(startPreview_, 0, 0);
    grid->addWidget(endPreview_, 0, 1);
    grid->addWidget(startSlider_, 1, 0);
    grid->addWidget(endSlider_, 1, 1);
    grid->addLayout(TimeRow(Text(TextId::StartTime), startTimeLabel_, startSlider_), 2, 0);
    grid->addLayout(TimeRow(Text(TextId::EndTime), endTimeLabel_, endSlider_), 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(Text(TextId::MetadataNotSaved)));
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(TimeRow(Text(TextId::RecordingTime), recordingTimeLabel_, nullptr));
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(startSlider_, &QSlider::valueChanged, this, &CSaveVideoDialog::OnStartSliderChanged);
    connect(endSlider_, &QSlider::valueChanged, this, &CSaveVideoDialog::OnEndSliderChanged);
    // Seeks on release, because TakeSliderValue skips the seek while the slider is held down.
    connect(startSlider_, &QSlider::sliderReleased, this,
            [this] { startPreview_->Seek(choice_.startSeconds); });
    connect(endSlider_, &QSlider::sliderReleased, this,
            [this] { endPreview_->Seek(choice_.endSeconds); });
    connect(okButton_, &QPushButton::clicked, this, &CSaveVideoDialog::OnBnClickedokbtn);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void CSaveVideoDialog::InitVideoPanel() {
    WriteLog(logline::kSaveDialogPreviews);
    // Without a player program the previews stay black; the range is chosen all the same.
    startPreview_->Start(recording_.path, choice_.startSeconds);
    endPreview_->Start(recording_.path, choice_.endSeconds);
}

QString CSaveVideoDialog::startTimeText() const {
    return TimeText(choice_.startSeconds);
}

QString CSaveVideoDialog::endTimeText() const {
    return TimeText(choice_.endSeconds);
}

// Every move of a slider (mouse, keyboard, wheel, accessibility) lands here. The start stays
// before the end (a corrected value re-enters).
void CSaveVideoDialog::OnStartSliderChanged(int value) {
    // Example: with the end at 30, moving the start to 35 sets it to 29, which re-enters this
    // handler and is taken; a start of 0 is accepted even when the end is 0.
    if (value >= endSlider_->value() && value > 0) {
        startSlider_->setValue(endSlider_->value() - 1);
        return;
    }
    TakeSliderValue(*startSlider_, *startTimeLabel_, *startPreview_, choice_.startSeconds, value);
}

void CSaveVideoDialog::OnEndSliderChanged(int value) {
    // Example: with the start at 20, moving the end to 15 sets it to 21; a value at the slider's
    // maximum is always taken.
    if (startSlider_->value() >= value && value < endSlider_->maximum()) {
        endSlider_->setValue(startSlider_->value() + 1);
        return;
    }
    TakeSliderValue(*endSlider_, *endTimeLabel_, *endPreview_, choice_.endSeconds, value);
}

// A drag moves its preview once, when it is released.
void CSaveVideoDialog::TakeSliderValue(const QSlider& slider, QLabel& label,
                                       MplayerPreview& preview, std::int64_t& second, int value) {
    // `second` is the choice_ field that belongs to this slider.
    second = value;
    label.setText(TimeText(value));
    ShowRecordingTime();
    // The slider is down only during a mouse drag, so keyboard, wheel and accessibility moves seek
    // at once.
    if (!slider.isSliderDown()) {
        preview.Seek(value);
    }
}

// The length of the copy: the end second is included, up to the end of the recording.
void CSaveVideoDialog::ShowRecordingTime() {
    // Example: with a duration of 120 and a start of 10, an end of 119 or 120 both give 120 - 10 =
    // 110 seconds.
    const std::int64_t end =
        std::min<std::int64_t>(choice_.endSeconds + 1, std::max(recording_.durationSeconds, 0));
    recordingTimeLabel_->setText(TimeText(end - choice_.startSeconds));
}

// The dialog closes only after a folder is picked; choice_ then holds both the span and the
// folder.
void CSaveVideoDialog::OnBnClickedokbtn() {
    WriteLog(logline::kSaveDialogSaveClick);
    const QString folder = prompt_->PickFolder(this, uitext::Text(TextId::SelectFolder),
                                               QString::fromStdString(startFolder_.string()));
    if (folder.isEmpty()) {
        return;  // the picker was cancelled: the dialog stays
    }
    // The folder text goes into the path as its UTF-8 bytes.
    choice_.folder = std::filesystem::path(folder.toStdString());
    accept();
}

void CSaveVideoDialog::done(int result) {
    // accept, reject and Escape all end in done, so the players stop however the dialog closes.
    startPreview_->Stop();
    endPreview_->Stop();
    QDialog::done(result);
}
