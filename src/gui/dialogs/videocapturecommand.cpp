/*
 * Runs the Video Capture command from start to finish. Run clears the last result, shows
 * CSaveVideoDialog for the recording and passes the chosen range to ExtractTimeRange, along with a
 * naming callback that builds the copy's file name from the copy's own start second. On success
 * the new path is kept and the prompt asks whether to open the folder. On failure the prompt shows
 * the fixed not-saved text followed by the error. Every question and message goes through prompt_,
 * so a scripted prompt can stand in for all of them.
 */
#include "gui/dialogs/videocapturecommand.h"

#include "core/base/logtexts.h"
#include "core/base/usertexts.h"
#include "core/capture/capturenames.h"
#include "core/model/recordinginfo.h"
#include "core/mp4/timerangeextractor.h"
#include "gui/dialogs/csavevideodialog.h"

namespace {

// The same in every language.
constexpr const char* kNotSaved = "영상을 저장하지 못하였습니다.";

}  // namespace

VideoCaptureCommand::VideoCaptureCommand(QWidget* parent,
                                         std::shared_ptr<IVideoCapturePrompt> prompt)
    : parent_(parent), prompt_(std::move(prompt)) {}

VideoCaptureCommand::Outcome VideoCaptureCommand::Run(const CRecordingInfo* recording,
                                                      const std::filesystem::path& saveFolder) {
    // Cleared first, so a NoRecording or Cancelled outcome never shows the previous run's path or
    // error.
    savedPath_.clear();
    error_.clear();
    if (recording == nullptr) {
        return Outcome::NoRecording;
    }
    SaveRangeChoice choice;
    {
        CSaveVideoDialog dialog(*recording, saveFolder, prompt_, parent_);
        if (dialog.exec() != QDialog::Accepted) {
            return Outcome::Cancelled;
        }
        choice = dialog.choice();
    }
    // Named once the cut knows where the copy starts: the name tells that time.
    const auto nameCopy = [&](const SavedRange& copy) -> Expected<std::filesystem::path> {
        WriteLog(logline::kSaveDialogOutputName);
        const std::string name =
            capturenames::SavedRangeName(choice.folder, recording->fileName, copy.StartSecond());
        // An empty name means SavedRangeName could not make one, so an Error is handed to
        // ExtractTimeRange instead of a path.
        if (name.empty()) {
            return Error{ErrorCode::InvalidArgument, "No name for a copy of " +
                                                         recording->fileName + " can be made in " +
                                                         choice.folder.string()};
        }
        return choice.folder / name;
    };
    std::filesystem::path saved;
    // ExtractTimeRange writes the final path into `saved` and any failure text into error_;
    // savedPath_ is set only when it succeeds.
    if (ExtractTimeRange(recording->path, choice.startSeconds, choice.endSeconds, nameCopy, saved,
                         error_)) {
        savedPath_ = saved;
        const QString question = QString::fromStdString(
            savedPath_.string() + "\n" + usertexts::Text(TextId::VideoSavedOpenFolder));
        if (prompt_->AskYesNo(parent_, question)) {
            prompt_->OpenFolder(QString::fromStdString(choice.folder.string()));
        }
        return Outcome::Saved;
    }
    // The fixed text comes first, then error_ on its own line.
    prompt_->Inform(parent_, QString::fromStdString(std::string(kNotSaved) + "\n" + error_));
    return Outcome::Failed;
}
