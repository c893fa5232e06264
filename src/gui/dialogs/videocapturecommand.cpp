#include "gui/dialogs/videocapturecommand.h"

#include "core/base/usertexts.h"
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
    if (choice.fileName.empty()) {
        error_ = "No name for a copy of " + recording->fileName + " can be made in " +
                 choice.folder.string();
    } else if (ExtractTimeRange(recording->path, choice.startSeconds, choice.endSeconds,
                                choice.OutputPath(), error_)) {
        savedPath_ = choice.OutputPath();
        const QString question = QString::fromStdString(
            savedPath_.string() + "\n" + usertexts::Text(TextId::VideoSavedOpenFolder));
        if (prompt_->AskYesNo(parent_, question)) {
            prompt_->OpenFolder(QString::fromStdString(choice.folder.string()));
        }
        return Outcome::Saved;
    }
    prompt_->Inform(parent_, QString::fromStdString(std::string(kNotSaved) + "\n" + error_));
    return Outcome::Failed;
}
