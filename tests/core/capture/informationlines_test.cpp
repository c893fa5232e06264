/*
 * Checks the information lines shown for a playback moment. A recording is built with synthetic
 * GPS and G-sensor lists, MomentAt turns a fractional position into a moment, and
 * MakeInformationLines formats the G-sensor, latitude and longitude texts for it in the current
 * language. MomentText is checked separately, as the start time plus the whole seconds played. The
 * language is a global setting, so each test sets it and TearDown restores English.
 */
#include "core/capture/informationlines.h"

#include "core/base/usertexts.h"

#include <gtest/gtest.h>

namespace {

// 30 s untagged: one GPS fix per second and two G-sensor samples per second.
CRecordingInfo MakeRecording(int gpsCount, int gSensorCount) {
    CRecordingInfo recording({2012, 3, 5, 7, 8, 9}, RecordingType::Event, "/card/a.mp4", "a.mp4");
    recording.durationSeconds = 30;
    for (int i = 0; i < gpsCount; ++i) {
        // Fix i sits at 37.5 + i/1000, so the printed latitude shows which second was looked up:
        // fix 12 gives 37.512.
        recording.gpsSamples.push_back({37.5 + i / 1000.0, 126.9 + i / 1000.0, 40.0});
    }
    for (int i = 0; i < gSensorCount; ++i) {
        GSensorSample sample;
        sample.x = i / 100.0;
        sample.y = -0.5;
        sample.z = 1.0 / 3.0;
        recording.gSensorSamples.push_back(sample);
    }
    // This is called once the G-sensor list is complete and before the recording is looked up.
    recording.BuildGSensorTimes();
    recording.metadataLoaded = true;
    return recording;
}

class InformationLinesTest : public testing::Test {
protected:
    void TearDown() override { usertexts::SetLanguage(usertexts::Language::English); }
};

TEST_F(InformationLinesTest, ValuesOfTheMomentOrNotAvailable) {
    usertexts::SetLanguage(usertexts::Language::English);
    struct Case {
        int gpsCount;
        int gSensorCount;
        double seconds;
        InformationLines expected;
    } cases[] = {
        {30,
         60,
         12.9,
         {"Impulse G-Sensor : X= 0.25000000, Y= -0.50000000, Z= 0.33333333",
          "Latitude : 37.51200000", "Longitude : 126.91200000"}},
        // Position 0 looks up second 0: the first fix and the nearest (first) G-sensor sample.
        {30,
         60,
         0.0,
         {"Impulse G-Sensor : X= 0.00000000, Y= -0.50000000, Z= 0.33333333",
          "Latitude : 37.50000000", "Longitude : 126.90000000"}},
        // G-sensor values without a GPS list.
        {0,
         60,
         3.0,
         {"Impulse G-Sensor : X= 0.05000000, Y= -0.50000000, Z= 0.33333333", "Latitude : N/A",
          "Longitude : N/A"}},
        {0,
         0,
         3.0,
         {"Impulse G-Sensor : X= N/A, Y= N/A, Z= N/A", "Latitude : N/A", "Longitude : N/A"}},
    };
    for (const Case& c : cases) {
        // The moment of that second of a 30 s recording, as playback reports it.
        const auto position = static_cast<float>(c.seconds / 30.0);
        const InformationLines lines =
            MakeInformationLines(MomentAt(MakeRecording(c.gpsCount, c.gSensorCount), position));
        EXPECT_EQ(lines.gSensor, c.expected.gSensor) << c.seconds;
        EXPECT_EQ(lines.latitude, c.expected.latitude) << c.seconds;
        EXPECT_EQ(lines.longitude, c.expected.longitude) << c.seconds;
    }
}

TEST_F(InformationLinesTest, KoreanLinesStartWithTheKoreanTexts) {
    usertexts::SetLanguage(usertexts::Language::Korean);
    // Position 1/30 of a 30 s recording is second 1, so fix 1 gives 37.50100000. The G-sensor list
    // is empty and prints N/A.
    const InformationLines lines = MakeInformationLines(MomentAt(MakeRecording(30, 0), 1.0f / 30));
    EXPECT_EQ(lines.gSensor, "충격 센서 : X= N/A, Y= N/A, Z= N/A");
    EXPECT_EQ(lines.latitude, "위도 : 37.50100000");
    EXPECT_EQ(lines.longitude, "경도 : 126.90100000");
}

TEST_F(InformationLinesTest, MomentIsTheStartPlusTheWholeSecondsPlayed) {
    struct Case {
        DateTime start;
        double seconds;
        const char* expected;
    } cases[] = {
        {{2012, 3, 5, 7, 8, 9}, 10.9, "2012-03-05 07:08:19"},
        {{2012, 3, 5, 7, 8, 9}, 0.0, "2012-03-05 07:08:09"},
        {{2024, 2, 28, 23, 59, 30}, 95.0, "2024-02-29 00:01:05"},  // leap day
        {{2023, 12, 31, 23, 59, 59}, 1.0, "2024-01-01 00:00:00"},
        {{2012, 3, 5, 7, 8, 9}, -4.0, "2012-03-05 07:08:09"},
    };
    for (const Case& c : cases) {
        // Only whole seconds count: 10.9 adds 10. 95 s from 23:59:30 rolls over midnight to
        // 00:01:05, and a negative offset leaves the start unchanged.
        EXPECT_EQ(MomentText(c.start, c.seconds), c.expected) << c.seconds;
    }
}

}  // namespace
