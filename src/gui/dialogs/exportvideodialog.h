#pragma once

#include "core/model/recordinginfo.h"
#include "gui/base/backgroundjob.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace render {
struct RenderSettings;
}

// The Export Video dialog: a shareable video of one recording, both cameras composed and the
// readouts drawn in (korvane_render). Every choice (layout, inset corner, overlay parts, speed
// unit, range) shows at once in a preview of one frame, the range's middle, drawn as the video
// will show it. Export… asks for the file and renders it on a background job while the progress
// bar runs; Cancel stops it and leaves no file; a message box tells how it ended. The preview is
// drawn on a background job too, which first reads the recording's metadata when the playlist
// has not. Closing the dialog stops a running render. GUI thread only.
class ExportVideoDialog : public QDialog {
    Q_OBJECT

public:
    ExportVideoDialog(const CRecordingInfo& recording, QWidget* parent);
    ~ExportVideoDialog() override;

    // Renders into `target` with the choices shown, without asking. False while a render runs
    // or before the recording's metadata has been read.
    bool StartExport(const std::filesystem::path& target);
    bool exporting() const { return renderJob_ != nullptr; }
    // The preview as last drawn; null before the first.
    QImage previewImage() const { return previewImage_; }

signals:
    void previewUpdated();
    // `message` is the text the message box shows.
    void exportFinished(bool ok, const QString& message);

private:
    struct PreviewResult {
        RecordingPtr recording;  // read, when the job read it
        QImage picture;
        std::string error;
    };
    struct RenderOutcome {
        bool ok = false;
        std::string error;
    };

    void BuildControls();
    render::RenderSettings Settings() const;
    void RequestPreview();
    void ShowPreview(PreviewResult result);
    void OnExport();
    void OnCancel();
    void ShowProgress();
    void Finish(const RenderOutcome& outcome, const std::filesystem::path& target);
    void SetRunning(bool running);

    CRecordingInfo unread_;   // the recording as the playlist has it
    RecordingPtr recording_;  // with its metadata, once read
    QComboBox* layout_ = nullptr;
    QComboBox* corner_ = nullptr;
    QComboBox* unit_ = nullptr;
    std::array<QCheckBox*, 5> parts_{};
    QSpinBox* from_ = nullptr;
    QSpinBox* to_ = nullptr;
    QLabel* preview_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QImage previewImage_;
    bool previewAgain_ = false;  // the choices changed while a preview was drawn
    QTimer progressTimer_;
    std::shared_ptr<std::atomic<std::int64_t>> totalFrames_;
    std::unique_ptr<BackgroundJob<PreviewResult>> previewJob_;
    std::unique_ptr<BackgroundJob<RenderOutcome>> renderJob_;  // last: stopped first
};
