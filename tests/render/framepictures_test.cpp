// Frames as pictures from a generated card: a track's frame at a time, and one frame as a
// rendered video shows it. Read back with tesseract: the card's test pattern prints each
// camera's name and the time of the frame, and the overlay its speed.

#include "core/library/mp4fileloader.h"
#include "render/framegrab.h"
#include "render/renderjob.h"
#include "testsupport/cardmaker.h"
#include "testsupport/ocr.h"
#include "testsupport/pdftools.h"
#include "testsupport/screenshots.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Digits(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return digits;
}

// One two-camera recording of 20 seconds at 1280x720, the car moving off after nine seconds,
// read as the viewer reads it.
class FramePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        card_ = new TempDir;
        const fs::path manifest = card_->path() / "manifest";
        ASSERT_TRUE(testsupport::MakeSampleCard(
            card_->path() / "card", "--count 1 --duration 20 --resolution 1280x720 --no-extras",
            manifest));
        const fs::path path = card_->path() / "card" / testsupport::ReadManifest(manifest)[0].path;
        auto recording =
            std::make_shared<CRecordingInfo>(DateTime{2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                             path.string(), path.filename().string());
        const Expected<void> read = MP4FileLoader().GetMetadataFromMP4File(*recording);
        ASSERT_TRUE(read) << read.error().detail;
        recording_ = new RecordingPtr(recording);
    }
    static void TearDownTestSuite() {
        delete recording_;
        delete card_;
    }

    static TempDir* card_;
    static RecordingPtr* recording_;
    TempDir work_;
};

TempDir* FramePictures::card_ = nullptr;
RecordingPtr* FramePictures::recording_ = nullptr;

TEST_F(FramePictures, AFrameOfEitherTrackAtATime) {
    struct Case {
        int track;
        double seconds;
        const char* camera;
        const char* time;  // as the test pattern prints it
    };
    for (const Case& c :
         {Case{0, 2.5, "FRONT", "00:00:02.500"}, Case{1, 2.5, "REAR", "00:00:02.500"},
          Case{1, 12.51, "REAR", "00:00:12.500"},  // within the frame
          Case{0, 0.0, "FRONT", "00:00:00.000"}}) {
        SCOPED_TRACE(std::to_string(c.track) + " at " + std::to_string(c.seconds));
        const Expected<QImage> picture =
            render::DecodeFrameAt((*recording_)->path, c.track, c.seconds);
        ASSERT_TRUE(picture) << picture.error().detail;
        EXPECT_EQ(picture->size(), QSize(1280, 720));
        const fs::path file = work_.path() / "frame.png";
        ASSERT_TRUE(picture->save(QString::fromStdString(file.string())));
        const std::string text = testsupport::ReadLightText(file, "640x80+0+0", "60%");
        EXPECT_NE(text.find(c.camera), std::string::npos) << text;
        // Its digits: OCR reads the point before the milliseconds as a comma now and then.
        EXPECT_NE(Digits(text).find(Digits(c.time)), std::string::npos) << text;
    }
    const Expected<QImage> past = render::DecodeFrameAt((*recording_)->path, 0, 25.0);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().code, ErrorCode::NotFound);
    const Expected<QImage> noTrack = render::DecodeFrameAt((*recording_)->path, 2, 1.0);
    ASSERT_FALSE(noTrack);
    EXPECT_EQ(noTrack.error().code, ErrorCode::NotFound);
}

TEST_F(FramePictures, APreviewShowsTheSpeedOrADashWithoutGps) {
    auto withoutGps = std::make_shared<CRecordingInfo>(**recording_);
    withoutGps->gpsSamples.clear();
    const double kmh = (*recording_)->gpsSamples.at(15).speedKmh;
    ASSERT_GT(kmh, 10.0);
    struct Case {
        RecordingPtr recording;
        std::string speed;
        const char* screenshot;
    };
    for (const Case& c : {Case{*recording_, std::to_string(std::lround(kmh)), nullptr},
                          Case{withoutGps, "-", "render-preview-without-gps.png"}}) {
        SCOPED_TRACE(c.speed);
        render::RenderSettings settings;
        settings.layout = render::Layout::Pip;
        const Expected<QImage> picture = render::RenderPreview({c.recording}, settings, 15.5);
        ASSERT_TRUE(picture) << picture.error().detail;
        EXPECT_EQ(picture->size(), QSize(1280, 720));
        const fs::path file = c.screenshot != nullptr
                                  ? testsupport::ScreenshotFolder() / c.screenshot
                                  : work_.path() / "preview.png";
        ASSERT_TRUE(picture->save(QString::fromStdString(file.string())));
        EXPECT_EQ(testsupport::ReadDrawnSpeed(file, 1280, 720), c.speed);
    }
}

}  // namespace

namespace {

// A file with two video tracks and AAC audio, as ffmpeg writes it (no metadata track: the
// recording says it is three seconds long and has no samples).
TEST(RenderVideo, CopiesTheAudioOfARecordingThatHasAny) {
    const TempDir work;
    const fs::path source = work.path() / "REC_20240502_081000_FR.mp4";
    const std::string make =
        "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=3 -f "
        "lavfi -i testsrc=size=320x180:rate=30:duration=3 -f lavfi -i "
        "sine=frequency=440:duration=3 -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "
        "-c:a aac " +
        testsupport::Quoted(source);
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto recording =
        std::make_shared<CRecordingInfo>(DateTime{2024, 5, 2, 8, 10, 0}, RecordingType::Always,
                                         source.string(), source.filename().string());
    recording->durationSeconds = 3;
    recording->metadataLoaded = true;
    render::RenderSettings settings;
    settings.layout = render::Layout::Stacked;
    const fs::path video = work.path() / "out.mp4";
    const Expected<render::RenderedVideo> rendered =
        render::RenderVideo({{recording, 1.0, 3.0}}, settings, video, {}, [] { return false; });
    ASSERT_TRUE(rendered) << rendered.error().detail;
    EXPECT_TRUE(rendered->audio);
    EXPECT_EQ(rendered->frames, 60);
    // Both streams start together and last the two seconds of the range.
    const std::string streams = testsupport::CommandOutput(
        "ffprobe -v error -show_entries stream=codec_type,start_time,duration -of csv=p=0 " +
        testsupport::Quoted(video));
    double videoLength = 0.0, audioLength = 0.0;
    std::istringstream lines(streams);
    for (std::string line; std::getline(lines, line);) {
        const double length = std::stod(line.substr(line.rfind(',') + 1));
        (line.starts_with("video") ? videoLength : audioLength) = length;
    }
    EXPECT_NEAR(videoLength, 2.0, 0.05) << streams;
    EXPECT_NEAR(audioLength, 2.0, 0.1) << streams;
    EXPECT_EQ(testsupport::CommandOutput("ffmpeg -v error -nostdin -i " +
                                         testsupport::Quoted(video) + " -f null - 2>&1"),
              "");
}

}  // namespace
