#include "gui/report/reportcomposer.h"

#include "core/base/usertexts.h"
#include "core/bus/viewercontext.h"
#include "core/capture/informationlines.h"
#include "report/reportfixtures.h"
#include "report/reportpdf.h"
#include "testsupport/fakechannelengine.h"
#include "testsupport/pdftools.h"
#include "testsupport/tempdir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A recording whose metadata has been read: 10 s, one GPS fix per second, 20 G-sensor samples.
std::unique_ptr<CRecordingInfo> MakeRecording(const std::string& name, int videoTrackCount) {
    auto recording = std::make_unique<CRecordingInfo>(DateTime{2024, 5, 2, 8, 10, 0},
                                                      RecordingType::Always, "/card/" + name, name);
    recording->videoTrackCount = videoTrackCount;
    recording->durationSeconds = 10;
    recording->metadataLoaded = true;
    for (int i = 0; i < 10; ++i) {
        recording->gpsSamples.push_back({37.5 + i / 100.0, 127.0 + i / 100.0, 30.0});
    }
    for (int i = 0; i < 20; ++i) {
        GSensorSample sample;
        sample.x = i / 10.0;
        recording->gSensorSamples.push_back(sample);
    }
    recording->BuildGSensorTimes();
    return recording;
}

// A map that draws a picture once it has been asked to get ready.
struct MapStandIn : MapPictureSource {
    void PrepareMapPicture() override { ++prepared; }
    QImage TakeMapPicture() override {
        return prepared > taken++ ? StripedPicture(280, 300, Qt::darkGreen) : QImage();
    }
    int prepared = 0;
    int taken = 0;
};

class ReportComposerTest : public testing::Test {
protected:
    ReportComposerTest() {
        engine_.SetReportHandler(session_.ReporterFor(1));
        session_.AttachEngines(&engine_, nullptr);
        composer_.SetMapPictureSource(&map_);
    }
    ~ReportComposerTest() override { context_.Shutdown(); }

    // Plays `recording` (its metadata read already) and has the engine report `position`.
    void Play(std::unique_ptr<CRecordingInfo> recording, float position) {
        RecordingList list;
        list.push_back(std::move(recording));
        session_.SetRecordings(std::move(list));
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine_.media() > media_; }, 5000));
        media_ = engine_.media();
        Report(position);
    }
    void Report(float position) {
        engine_.Tell(ChannelEngine::Event::PositionChanged, position);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session_.status()->position == position || position == 0.0f; }, 5000));
    }

    // Stands in for the channels' engines: writes the pictures of the channels listed.
    void ChannelsWrite(std::vector<std::string> tags) {
        composer_.SetSnapshotRequest(
            [this, tags](const std::string& path, PlaybackSession::CaptureDone done) {
                requested_ = path;
                PlaybackSession::CaptureResult result;
                for (const std::string& tag : tags) {
                    const std::string file = path.substr(0, path.size() - 4) + tag + ".png";
                    StripedPicture(320, 180, Qt::gray).save(QString::fromStdString(file), "PNG");
                    result.written.push_back(file);
                }
                done(result);
            });
    }

    struct Result {
        ReportData report;
        QStringList problems;
    };
    std::optional<Result> Compose() {
        std::optional<Result> result;
        if (!composer_.ComposeReportData([&result](ReportData report, QStringList problems) {
                result = Result{std::move(report), std::move(problems)};
            })) {
            return std::nullopt;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        return result;
    }

    CViewerContext context_;
    PlaybackSession session_{context_};
    testsupport::FakeChannelEngine engine_;
    std::uint64_t media_ = 0;
    MapStandIn map_;
    ReportComposer composer_{session_};
    std::string requested_;
    TempDir dir_;
};

// A picture that was not written is left out, and the report says so.
TEST_F(ReportComposerTest, AMissingPictureIsNamedAndLeftOut) {
    Play(MakeRecording("REC_20240502_081000_FR.mp4", 2), 0.5f);
    ChannelsWrite({"(Track1)"});
    const auto result = Compose();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->report.channel1Image.isNull());
    EXPECT_TRUE(result->report.channel2Image.isNull());
    EXPECT_TRUE(result->report.twoChannels);
    ASSERT_EQ(result->problems.size(), 1);
    EXPECT_TRUE(result->problems[0].contains("channel 2")) << result->problems[0].toStdString();
    // The pictures went to a folder of the composer's own, removed once they were read.
    EXPECT_NE(requested_.find("tempVideoSnapshotFile-"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(requested_).parent_path()));
}

// The lines belong to the paused position, and the report keeps the recording it was made
// from: a playlist that moves on to a one-channel recording changes nothing in its pages.
TEST_F(ReportComposerTest, TheReportKeepsTheMomentItWasMadeFrom) {
    Play(MakeRecording("REC_20240502_081000_FR.mp4", 2), 0.1f);
    ChannelsWrite({"(Track1)", "(Track2)"});
    // One composition at a time.
    EXPECT_TRUE(composer_.ComposeReportData([](ReportData, QStringList) {}));
    EXPECT_FALSE(composer_.ComposeReportData([](ReportData, QStringList) {}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !composer_.IsComposing(); }, 5000));
    Report(0.65f);  // where the pause settled
    const auto result = Compose();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->problems.isEmpty());
    EXPECT_EQ(result->report.latitudeLine, "Latitude : 37.56000000");
    EXPECT_EQ(result->report.longitudeLine, "Longitude : 127.06000000");
    EXPECT_EQ(result->report.gSensorLine,
              "Impulse G-Sensor : X= 1.20000000, Y= 0.00000000, Z= 0.00000000");
    EXPECT_EQ(result->report.momentText, "2024-05-02 08:10:06");
    EXPECT_FALSE(result->report.mapImage.isNull());

    Play(MakeRecording("PAK_20240502_081241_F.mp4", 1), 0.0f);
    const auto pdf = dir_.path() / "report.pdf";
    QString error;
    ASSERT_TRUE(SaveReportAsPdf(result->report, QString::fromStdString(pdf.string()), error));
    int firstPageImages = 0;
    for (const auto& image : testsupport::PdfImages(pdf)) {
        firstPageImages += image.page == 1 ? 1 : 0;
    }
    EXPECT_EQ(firstPageImages, 2);
    EXPECT_NE(testsupport::PdfPageText(pdf, 1).find("REC_20240502_081000_FR.mp4"),
              std::string::npos);
}

TEST_F(ReportComposerTest, NothingIsComposedWithoutARecording) {
    bool called = false;
    EXPECT_FALSE(
        composer_.ComposeReportData([&called](ReportData, QStringList) { called = true; }));
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

}  // namespace
