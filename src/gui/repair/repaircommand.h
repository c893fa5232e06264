#pragma once

#include "core/base/expected.h"
#include "core/model/recordinginfo.h"
#include "core/mp4/recordingrepair.h"
#include "gui/base/backgroundjob.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

class QProgressDialog;
class QWidget;

// The viewer's "Repair…" of a recording cut short by a power loss: chooses the reference among
// the listed recordings (FindRepairReference), asks with a RepairDialog (reference, folder, by
// default the desktop, never the card), then repairs on a background job behind a progress
// dialog whose Cancel leaves no file, and tells the outcome: `finished` always, `repaired` with
// the new file when there is one. With an `owner` the dialogs and message boxes show over it;
// without one (tests) only the signals tell. The original is only read. GUI thread only.
class RepairCommand : public QObject {
    Q_OBJECT

public:
    explicit RepairCommand(QWidget* owner);
    // Stops a repair running (which then leaves nothing) and waits for it.
    ~RepairCommand() override;

    // Asks about and repairs the recording cut short at `broken`, its reference found among
    // `listed`. Nothing while a repair runs.
    void Run(const std::filesystem::path& broken, const Recordings& listed);
    // Repairs without asking. Nothing while a repair runs.
    void Start(const std::filesystem::path& broken, const std::filesystem::path& reference,
               const std::filesystem::path& destination);
    // What Cancel in the progress dialog does.
    void Cancel();

    bool running() const { return job_ != nullptr; }
    int progress() const;

    // The user text of a refusal of RepairRecording.
    static QString RefusalText(const Error& error);

signals:
    // `message` is what the outcome's message box says.
    void finished(bool ok, const QString& message);
    // The repaired recording, written and complete.
    void repaired(const QString& path);

private:
    void Finish(const Expected<RepairedRecording>& made, const QString& destination);
    void Tell(bool ok, const QString& message);

    QPointer<QWidget> owner_;
    QPointer<QProgressDialog> progress_;
    std::unique_ptr<BackgroundJob<Expected<RepairedRecording>>> job_;
};
