/*
 * Runs the export dialog, which renders a recording with overlays into a new video file. Two
 * BackgroundJob objects each run a function and hand its result to a callback on the dialog. A
 * preview job renders one frame at the middle of the chosen range whenever a choice changes, and a
 * render job writes the file while a 200 ms timer polls its progress. The recording starts as
 * unread_; the first preview job also reads its metadata when needed, and ShowPreview stores the
 * result in recording_, which sets the range boxes to the real length and enables Export. Only one
 * preview job runs at a time, and SetRunning locks the choices while a render job exists.
 */
#include "gui/dialogs/exportvideodialog.h"

#include "core/library/mp4fileloader.h"
#include "gui/base/uitext.h"
#include "render/renderjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace {

using uitext::Text;

// The preview label has this fixed size, and pictures are scaled to fit inside it keeping their
// aspect ratio.
constexpr QSize kPreviewSize(480, 270);

// Uses Qt's file name encoding, the counterpart of encodeName in OnExport.
QString PathText(const std::filesystem::path& path) {
    return QFile::decodeName(path.native().c_str());
}

// The recording with its metadata: as it is when the playlist has read it, else read now.
Expected<RecordingPtr> WithMetadata(const CRecordingInfo& recording) {
    // The metadata is read into a copy, so the caller's recording is left as it was.
    auto read = std::make_shared<CRecordingInfo>(recording);
    if (!read->metadataLoaded) {
        if (const Expected<void> loaded = MP4FileLoader().GetMetadataFromMP4File(*read); !loaded) {
            return loaded.error();
        }
    }
    return RecordingPtr(std::move(read));
}

}  // namespace

ExportVideoDialog::ExportVideoDialog(const CRecordingInfo& recording, QWidget* parent)
    : QDialog(parent), unread_(recording) {
    setObjectName("exportVideoDialog");
    setWindowTitle(Text(TextId::ExportVideoTitle));
    BuildControls();
    // Polling starts only when SetRunning(true) runs.
    progressTimer_.setInterval(200);
    connect(&progressTimer_, &QTimer::timeout, this, &ExportVideoDialog::ShowProgress);
    // Export starts disabled, since recording_ is still empty, and Cancel starts disabled because
    // no export is running.
    SetRunning(false);
    // This first request also reads the metadata when the recording lacks it.
    RequestPreview();
}

ExportVideoDialog::~ExportVideoDialog() = default;

void ExportVideoDialog::BuildControls() {
    layout_ = new QComboBox(this);
    layout_->setObjectName("layoutBox");
    for (const auto& [text, layout] :
         {std::pair{TextId::LayoutSideBySide, render::Layout::SideBySide},
          std::pair{TextId::LayoutStacked, render::Layout::Stacked},
          std::pair{TextId::LayoutPip, render::Layout::Pip},
          std::pair{TextId::LayoutFront, render::Layout::Front},
          std::pair{TextId::LayoutRear, render::Layout::Rear}}) {
        // The enum value travels as item data and is read back in Settings; the item order matters
        // only for display.
        layout_->addItem(Text(text), static_cast<int>(layout));
    }
    corner_ = new QComboBox(this);
    corner_->setObjectName("cornerBox");
    for (const auto& [text, corner] :
         {std::pair{TextId::CornerTopRight, render::Corner::TopRight},
          std::pair{TextId::CornerTopLeft, render::Corner::TopLeft},
          std::pair{TextId::CornerBottomRight, render::Corner::BottomRight},
          std::pair{TextId::CornerBottomLeft, render::Corner::BottomLeft}}) {
        corner_->addItem(Text(text), static_cast<int>(corner));
    }
    unit_ = new QComboBox(this);
    unit_->setObjectName("unitBox");
    unit_->addItem("km/h", static_cast<int>(render::SpeedUnit::Kmh));
    unit_->addItem("mph", static_cast<int>(render::SpeedUnit::Mph));
    from_ = new QSpinBox(this);
    from_->setObjectName("fromBox");
    to_ = new QSpinBox(this);
    to_->setObjectName("toBox");
    // The last whole second: a 60 second recording gives 0 to 59. Without metadata both boxes are
    // held at 0 until ShowPreview sets the real range.
    const int last = std::max(0, unread_.durationSeconds - 1);
    for (QSpinBox* box : {from_, to_}) {
        box->setRange(0, unread_.metadataLoaded ? last : 0);
    }
    // To starts at the last second, so the whole recording is selected.
    to_->setValue(to_->maximum());

    auto* overlay = new QGroupBox(Text(TextId::OverlayGroup), this);
    auto* overlayLayout = new QVBoxLayout(overlay);
    const std::array<TextId, 5> partTexts{TextId::OverlayTime, TextId::OverlaySpeed,
                                          TextId::OverlayPlace, TextId::OverlayGForce,
                                          TextId::OverlayRoute};
    // partTexts and parts_ share one order, time, speed, place, g-force and route, which Settings
    // depends on when it builds the overlay.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i] = new QCheckBox(Text(partTexts[i]), overlay);
        parts_[i]->setObjectName(QString("overlayPart%1").arg(i));
        parts_[i]->setChecked(true);
        overlayLayout->addWidget(parts_[i]);
        connect(parts_[i], &QCheckBox::toggled, this, &ExportVideoDialog::RequestPreview);
    }

    auto* form = new QFormLayout;
    form->addRow(Text(TextId::ExportLayout), layout_);
    form->addRow(Text(TextId::InsetCorner), corner_);
    form->addRow(Text(TextId::SpeedUnit), unit_);
    form->addRow(Text(TextId::RangeFrom), from_);
    form->addRow(Text(TextId::RangeTo), to_);
    auto* choices = new QVBoxLayout;
    choices->addLayout(form);
    choices->addWidget(overlay);
    choices->addStretch();

    preview_ = new QLabel(this);
    preview_->setObjectName("previewLabel");
    preview_->setFixedSize(kPreviewSize);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setStyleSheet("background: black; color: white;");
    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addWidget(preview_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("exportProgress");
    export_ = new QPushButton(Text(TextId::ExportButton), this);
    export_->setObjectName("exportButton");
    cancel_ = new QPushButton(Text(TextId::Cancel), this);
    cancel_->setObjectName("cancelButton");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(export_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    // Close always rejects. Cancel only stops an export, or rejects when nothing is running.
    buttons->addButton(QDialogButtonBox::Close);
    connect(export_, &QPushButton::clicked, this, &ExportVideoDialog::OnExport);
    connect(cancel_, &QPushButton::clicked, this, &ExportVideoDialog::OnCancel);
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, this,
            &QDialog::reject);

    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addWidget(progress_);
    whole->addWidget(buttons);

    // Every change of choice asks for a new preview.
    for (QComboBox* box : {layout_, corner_, unit_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &ExportVideoDialog::RequestPreview);
    }
    for (QSpinBox* box : {from_, to_}) {
        connect(box, &QSpinBox::valueChanged, this, &ExportVideoDialog::RequestPreview);
    }
}

render::RenderSettings ExportVideoDialog::Settings() const {
    render::RenderSettings settings;
    settings.layout = static_cast<render::Layout>(layout_->currentData().toInt());
    settings.corner = static_cast<render::Corner>(corner_->currentData().toInt());
    settings.unit = static_cast<render::SpeedUnit>(unit_->currentData().toInt());
    settings.overlay = {parts_[0]->isChecked(), parts_[1]->isChecked(), parts_[2]->isChecked(),
                        parts_[3]->isChecked(), parts_[4]->isChecked()};
    return settings;
}

void ExportVideoDialog::RequestPreview() {
    // The corner applies only to the Pip layout and stays locked during an export.
    corner_->setEnabled(layout_->currentData().toInt() == static_cast<int>(render::Layout::Pip) &&
                        !exporting());
    // While a job runs the request is only remembered. ShowPreview then starts one more job with
    // the latest choices, so quick changes add at most one job.
    if (previewJob_ != nullptr) {
        previewAgain_ = true;
        return;
    }
    previewAgain_ = false;
    const render::RenderSettings settings = Settings();
    // From 10 to 19 gives (10 + 19 + 1) / 2 = 15.0, the middle of seconds 10 up to 20.
    const double middle = (from_->value() + to_->value() + 1) / 2.0;
    previewJob_ = std::make_unique<BackgroundJob<PreviewResult>>(
        this,
        [settings, middle, known = recording_, unread = unread_](JobControl&) {
            PreviewResult result;
            result.recording = known;
            if (!result.recording) {
                Expected<RecordingPtr> read = WithMetadata(unread);
                if (!read) {
                    result.error = read.error().detail;
                    return result;
                }
                result.recording = *read;
            }
            // While the recording is still unknown, the range boxes are not yet real, so the frame
            // comes from half of the duration just read.
            const double at = known ? middle : result.recording->durationSeconds / 2.0;
            Expected<QImage> picture = render::RenderPreview({result.recording}, settings, at);
            if (picture) {
                result.picture = std::move(*picture);
            } else {
                result.error = picture.error().detail;
            }
            return result;
        },
        [this](PreviewResult result) { ShowPreview(std::move(result)); });
}

void ExportVideoDialog::ShowPreview(PreviewResult result) {
    // The finished job is released first, so the RequestPreview call below can start a new one.
    previewJob_.reset();
    if (!recording_ && result.recording) {
        recording_ = result.recording;
        const int last = std::max(0, recording_->durationSeconds - 1);
        for (QSpinBox* box : {from_, to_}) {
            // Blocking signals keeps setRange, and the value changes it may cause, from requesting
            // more previews.
            const QSignalBlocker quiet(box);
            box->setRange(0, last);
        }
        const QSignalBlocker quiet(to_);
        to_->setValue(last);
        // Re-evaluating the controls enables Export, now that recording_ is set.
        SetRunning(false);
    }
    // A null picture means the job failed; its error is shown as text and the stored image is
    // emptied.
    if (result.picture.isNull()) {
        preview_->setText(
            Text(TextId::PreviewUnavailable).arg(QString::fromStdString(result.error)));
        previewImage_ = {};
    } else {
        // The full-size image is kept, and the label gets a scaled copy.
        previewImage_ = std::move(result.picture);
        preview_->setPixmap(QPixmap::fromImage(
            previewImage_.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    emit previewUpdated();
    // The choices changed during the job, so the preview is rendered once more.
    if (previewAgain_) {
        RequestPreview();
    }
}

void ExportVideoDialog::OnExport() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Suggests the Movies folder, the recording's stem, an underscore, the layout name and ".mp4".
    const QString suggested =
        folder + "/" + PathText(std::filesystem::path(unread_.fileName).stem()) + "_" +
        QString::fromUtf8(render::LayoutName(Settings().layout).data()) + ".mp4";
    const QString chosen = QFileDialog::getSaveFileName(this, Text(TextId::ExportVideoTitle),
                                                        suggested, Text(TextId::VideoFileFilter));
    if (chosen.isEmpty()) {
        return;
    }
    // encodeName turns the chosen name back into the native bytes of the path.
    std::filesystem::path target(QFile::encodeName(chosen).toStdString());
    // ".mp4" is added only when there is no extension: "out" becomes "out.mp4" and "out.mkv" is
    // kept.
    if (!target.has_extension()) {
        target += ".mp4";
    }
    StartExport(target);
}

bool ExportVideoDialog::StartExport(const std::filesystem::path& target) {
    // Returns false while an export runs or before the metadata is known.
    if (exporting() || !recording_) {
        return false;
    }
    // To is an inclusive second, so 0 to 59 renders from 0.0 up to 60.0.
    render::RenderSource source{recording_, static_cast<double>(from_->value()),
                                static_cast<double>(to_->value() + 1)};
    // A new counter for each export, written by the job and read by ShowProgress.
    totalFrames_ = std::make_shared<std::atomic<std::int64_t>>(0);
    renderJob_ = std::make_unique<BackgroundJob<RenderOutcome>>(
        this,
        [source, settings = Settings(), target, total = totalFrames_](JobControl& control) {
            const Expected<render::RenderedVideo> rendered = render::RenderVideo(
                {source}, settings, target,
                [&control, &total](const render::RenderProgress& progress) {
                    total->store(progress.totalFrames);
                    control.SetProgress(static_cast<std::size_t>(progress.frames));
                },
                [&control] { return control.Cancelled(); });
            return rendered ? RenderOutcome{true, {}}
                            : RenderOutcome{false, rendered.error().detail};
        },
        [this, target](RenderOutcome outcome) { Finish(outcome, target); });
    SetRunning(true);
    return true;
}

void ExportVideoDialog::OnCancel() {
    if (!exporting()) {
        reject();
        return;
    }
    renderJob_.reset();  // stops between two frames; the unfinished file goes with it
    // Unlocks the choices and stops the progress timer.
    SetRunning(false);
}

void ExportVideoDialog::ShowProgress() {
    if (renderJob_ == nullptr) {
        return;
    }
    // Before the first report the total is 0, and a range of 0 to 1 keeps the bar from turning
    // into a busy indicator.
    const auto total = static_cast<int>(totalFrames_->load());
    progress_->setRange(0, std::max(1, total));
    progress_->setValue(static_cast<int>(renderJob_->Progress()));
}

void ExportVideoDialog::Finish(const RenderOutcome& outcome, const std::filesystem::path& target) {
    // The job is released before SetRunning, so the controls unlock.
    renderJob_.reset();
    SetRunning(false);
    const QString message =
        outcome.ok ? Text(TextId::VideoExported) + "\n" + PathText(target)
                   : Text(TextId::VideoNotExported) + "\n" + QString::fromStdString(outcome.error);
    // The bar shows full on success and empty on failure.
    progress_->setValue(outcome.ok ? progress_->maximum() : 0);
    // The box is non-modal and deletes itself when closed. Because open() returns at once, the
    // signal goes out right away.
    auto* box = new QMessageBox(outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                                windowTitle(), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit exportFinished(outcome.ok, message);
}

void ExportVideoDialog::SetRunning(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{layout_, unit_, from_, to_}) {
        control->setEnabled(!running);
    }
    for (QCheckBox* part : parts_) {
        part->setEnabled(!running);
    }
    // The corner also depends on the layout, so it is handled apart from the other controls.
    corner_->setEnabled(!running &&
                        layout_->currentData().toInt() == static_cast<int>(render::Layout::Pip));
    // Export needs recording_, which is set once the metadata has been read.
    export_->setEnabled(!running && recording_ != nullptr);
    cancel_->setEnabled(running);
    if (running) {
        // The bar shows 0 of 1 until the first poll sets the real total.
        progress_->setRange(0, 1);
        progress_->setValue(0);
        progressTimer_.start();
    } else {
        progressTimer_.stop();
    }
}
