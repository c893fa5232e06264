/*
 * Composes report data in two halves. ComposeReportData asks the session to capture each channel's
 * picture into a temporary folder of its own. Complete then runs on the GUI thread once the
 * capture reports back: it loads the pictures, takes the map picture and the information lines,
 * and hands everything to the caller's callback. composing_ allows one composition at a time, and
 * recording_ holds the recording for its whole length.
 */
#include "gui/report/reportcomposer.h"

#include "core/base/usertexts.h"
#include "core/capture/capturenames.h"
#include "core/capture/informationlines.h"
#include "core/engine/snapshotpath.h"
#include "core/model/moment.h"
#include "gui/base/guithread.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <utility>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString MissingPicture(int channel) {
    return FromUtf8(usertexts::Text(TextId::ChannelPictureMissing)).arg(channel);
}

}  // namespace

ReportComposer::ReportComposer(PlaybackSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    // The snapshot request is a replaceable member; by default it is the session's capture.
    requestSnapshots_ = [this](const std::string& path, PlaybackSession::CaptureDone done) {
        session_.Capture(path, std::move(done));
    };
}

ReportComposer::~ReportComposer() = default;

bool ReportComposer::ComposeReportData(Done done) {
    // A request while one is in progress, or with no recording loaded, is refused with false and
    // no callback.
    if (composing_) {
        return false;
    }
    recording_ = session_.status()->recording;
    if (recording_ == nullptr) {
        return false;
    }
    composing_ = true;
    done_ = std::move(done);
    if (mapPicture_ != nullptr) {
        mapPicture_->PrepareMapPicture();
    }

    // A folder of our own: nobody else can put a picture where the channels are expected to.
    snapshotFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korvane-report-XXXXXX");
    std::vector<std::string> expected;
    if (!snapshotFolder_->isValid()) {
        // Nowhere to write: the report goes without the pictures.
        expected.resize(recording_->videoTrackCount >= 2 ? 2 : 1);
        Complete(expected);
        return true;
    }
    const std::string path = QFile::encodeName(snapshotFolder_->path()).toStdString() + "/" +
                             capturenames::ReportSnapshotName(capturenames::TimeStampNow());
    // One expected file per channel, each named from the base path.
    expected = ChannelSnapshotPaths(path, recording_->videoTrackCount);
    QPointer<ReportComposer> self(this);
    // The capture may report after this object is gone, so the QPointer is checked before the call
    // is posted to the GUI thread.
    requestSnapshots_(path, [self, expected](const PlaybackSession::CaptureResult&) {
        if (self) {
            guithread::Post(self, [self, expected] { self->Complete(expected); });
        }
    });
    return true;
}

void ReportComposer::Complete(const std::vector<std::string>& files) {
    std::vector<QImage> pictures;
    for (const std::string& file : files) {
        // A file that was not written (or names nothing) loads as a null picture.
        pictures.emplace_back(
            file.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(file)), "PNG");
    }
    snapshotFolder_.reset();  // removes the pictures, which are loaded now

    ReportData report;
    QStringList problems;
    report.twoChannels = recording_->videoTrackCount >= 2;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].isNull()) {
            // Channels are numbered from 1, so a null second picture is reported as channel 2
            // missing.
            problems << MissingPicture(static_cast<int>(i) + 1);
        }
    }
    report.channel1Image = pictures.empty() ? QImage() : pictures[0];
    report.channel2Image = pictures.size() > 1 ? pictures[1] : QImage();
    if (mapPicture_) {
        // Pairs with the PrepareMapPicture call made when the composition started.
        report.mapImage = mapPicture_->TakeMapPicture();
    }

    // The lines belong to where playback stopped, which the pause has settled by now.
    const Moment moment = MomentAt(*recording_, session_.status()->position);
    const InformationLines lines = MakeInformationLines(moment);
    report.gSensorLine = FromUtf8(lines.gSensor);
    report.latitudeLine = FromUtf8(lines.latitude);
    report.longitudeLine = FromUtf8(lines.longitude);
    report.fileName = FromUtf8(recording_->fileName);
    report.momentText = FromUtf8(MomentText(recording_->createdTime, moment.seconds));

    // The state is cleared and done_ taken out before the callback runs, so the callback may start
    // the next composition.
    recording_.reset();
    composing_ = false;
    std::exchange(done_, nullptr)(std::move(report), problems);
}
