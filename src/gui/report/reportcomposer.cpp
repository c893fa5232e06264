#include "gui/report/reportcomposer.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/capture/capturenames.h"
#include "core/capture/informationlines.h"
#include "core/engine/snapshotpath.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString MissingPicture(int channel) {
    return FromUtf8(usertexts::Pick(
                        "The picture of channel %1 could not be taken. The report goes without it.",
                        "채널 %1 화면을 가져오지 못하였습니다. 이 화면 없이 출력합니다."))
        .arg(channel);
}

}  // namespace

ReportComposer::ReportComposer(CViewerContext& context, QObject* parent)
    : QObject(parent), context_(context), wait_(this) {
    requestSnapshots_ = [this](const std::string& path) {
        VideoMessageData request;
        request.text = path;
        context_.PostVideoMessage(CAPTURE_VIDEO_SNAPSHOT, request);
    };
}

ReportComposer::~ReportComposer() = default;

bool ReportComposer::ComposeReportData(Done done) {
    if (composing_) {
        return false;
    }
    {
        Playlist& playlist = context_.playlist();
        const auto lock = playlist.Lock();
        const CRecordingInfo* current = playlist.GetCurrentRecording();
        if (current == nullptr) {
            return false;
        }
        recording_ = std::make_unique<CRecordingInfo>(*current);
    }
    composing_ = true;
    done_ = std::move(done);
    if (mapPicture_ != nullptr) {
        mapPicture_->PrepareMapPicture();
    }

    // A folder of our own: nobody else can put a picture where the channels are expected to.
    snapshotFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korvane-report-XXXXXX");
    std::vector<QString> expected;
    if (snapshotFolder_->isValid()) {
        const std::string path = QFile::encodeName(snapshotFolder_->path()).toStdString() + "/" +
                                 capturenames::ReportSnapshotName(capturenames::TimeStampNow());
        for (const std::string& file : ChannelSnapshotPaths(path, recording_->videoTrackCount)) {
            expected.push_back(QFile::decodeName(QByteArray::fromStdString(file)));
        }
        requestSnapshots_(path);
    }
    // Without the folder nothing arrives: the wait ends at once with the pictures missing.
    const auto limit = snapshotFolder_->isValid() ? waitLimit_ : std::chrono::milliseconds(0);
    if (expected.empty()) {
        expected.resize(recording_->videoTrackCount >= 2 ? 2 : 1);
    }
    wait_.Start(std::move(expected), limit,
                [this](std::vector<QImage> pictures) { Complete(pictures); });
    return true;
}

void ReportComposer::Complete(const std::vector<QImage>& pictures) {
    snapshotFolder_.reset();  // removes the pictures, which are loaded now

    ReportData report;
    QStringList problems;
    report.twoChannels = recording_->videoTrackCount >= 2;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].isNull()) {
            problems << MissingPicture(static_cast<int>(i) + 1);
        }
    }
    report.channel1Image = pictures.empty() ? QImage() : pictures[0];
    report.channel2Image = pictures.size() > 1 ? pictures[1] : QImage();
    if (mapPicture_) {
        report.mapImage = mapPicture_->TakeMapPicture();
    }

    // The lines belong to where playback stopped, which the pause has settled by now.
    const double seconds = recording_->durationSeconds * double(context_.currentPosition.load());
    const InformationLines lines = MakeInformationLines(*recording_, seconds);
    report.gSensorLine = FromUtf8(lines.gSensor);
    report.latitudeLine = FromUtf8(lines.latitude);
    report.longitudeLine = FromUtf8(lines.longitude);
    report.fileName = FromUtf8(recording_->fileName);
    report.momentText = FromUtf8(MomentText(recording_->createdTime, seconds));

    recording_.reset();
    composing_ = false;
    std::exchange(done_, nullptr)(std::move(report), problems);
}
