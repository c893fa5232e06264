#pragma once

#include "gui/dialogs/videocaptureprompt.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <memory>

class CRecordingInfo;
class MplayerPreview;
class QLabel;
class QPushButton;
class QSlider;

// The part of a recording chosen in the save dialog, and the folder it is to go to. The copy's
// name tells where it starts, which only the cut knows (VideoCaptureCommand names it).
struct SaveRangeChoice {
    std::int64_t startSeconds = 0;
    std::int64_t endSeconds = 0;  // included: the range ends where second endSeconds + 1 begins
    std::filesystem::path folder;
};

// "Recording Video": the modal dialog in which the user chooses the part of a recording to
// save. Two still previews show the frames at the start and at the end of the range, each drawn
// by an MPlayer process; the sliders "Start Time" and "End Time" choose whole seconds (the
// start always before the end), and the labels show both times and the length of what will be
// saved. OK asks for a folder; the caller names the copy and saves it.
//
// Usage: construct with the recording (its metadata read; it must outlive the dialog) and the
// folder the picker starts in; exec(); after Accepted read choice(). However the dialog ends (OK,
// Cancel, Escape, the close box, or its destruction) both players end with it. GUI thread only.
class CSaveVideoDialog : public QDialog {
    Q_OBJECT

public:
    CSaveVideoDialog(const CRecordingInfo& recording, std::filesystem::path startFolder,
                     std::shared_ptr<IVideoCapturePrompt> prompt, QWidget* parent = nullptr);
    ~CSaveVideoDialog() override;

    // The range and destination; complete once the dialog ended with Accepted.
    const SaveRangeChoice& choice() const { return choice_; }
    QString startTimeText() const;
    QString endTimeText() const;

    MplayerPreview& startPreview() { return *startPreview_; }
    MplayerPreview& endPreview() { return *endPreview_; }

    void done(int result) override;

private:
    void BuildControls();
    void InitVideoPanel();
    void OnStartSliderChanged(int value);
    void OnEndSliderChanged(int value);
    void TakeSliderValue(const QSlider& slider, QLabel& label, MplayerPreview& preview,
                         std::int64_t& second, int value);
    void OnBnClickedokbtn();
    void ShowRecordingTime();

    const CRecordingInfo& recording_;
    const std::filesystem::path startFolder_;
    std::shared_ptr<IVideoCapturePrompt> prompt_;
    SaveRangeChoice choice_;

    MplayerPreview* startPreview_ = nullptr;
    MplayerPreview* endPreview_ = nullptr;
    QSlider* startSlider_ = nullptr;
    QSlider* endSlider_ = nullptr;
    QLabel* startTimeLabel_ = nullptr;
    QLabel* endTimeLabel_ = nullptr;
    QLabel* recordingTimeLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
