// The track writers' own rules, which the read-back tests of the tool cannot see: format names,
// the times of several fixes a second, fixes that are not positions, and CSV quoting.

#include "core/gpstrack/gpstrack.h"

#include <gtest/gtest.h>

namespace {

TEST(GpsTrack, FormatNamesInAnyCase) {
    for (const GpsTrackFormat format :
         {GpsTrackFormat::Gpx, GpsTrackFormat::Kml, GpsTrackFormat::Csv}) {
        const std::string name(GpsTrackExtension(format));
        std::string upper = name;
        for (char& c : upper) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        EXPECT_EQ(GpsTrackFormatFromName(name), format) << name;
        EXPECT_EQ(GpsTrackFormatFromName(upper), format) << upper;
    }
    for (const char* name : {"", "gp", "gpxx", " csv", "kmz"}) {
        EXPECT_EQ(GpsTrackFormatFromName(name), std::nullopt) << name;
    }
}

TEST(GpsTrack, UtcOffsets) {
    for (const char* offset : {"", "+09:00", "-03:30", "+14:00", "-00:00"}) {
        EXPECT_TRUE(IsGpsTrackUtcOffset(offset)) << offset;
    }
    for (const char* offset : {"09:00", "+9:00", "+15:00", "+09:60", "+09:00 ", "+0900"}) {
        EXPECT_FALSE(IsGpsTrackUtcOffset(offset)) << offset;
    }
}

// A tagged recording of two seconds with two fixes a second, the last ones past midnight. The
// decoder's unfilled fix (-1, -1) and the recorder's no-fix (0, 0) are left out (they are not in
// the Atlantic); a fix without speed has an empty speed.
TEST(GpsTrack, CsvRowsTimesAndQuoting) {
    CRecordingInfo first({2024, 12, 31, 23, 59, 59}, RecordingType::Event, "/card/a",
                         "EVT_a,\"b\".mp4");
    first.tagged = true;
    first.durationSeconds = 2;
    first.gpsSamples = {{37.5, 126.9, 36.0}, {37.25, 127.0, -1.0}, {37.0, 127.0, 0.5}, {1, 2, 3}};
    CRecordingInfo second({2024, 5, 2, 8, 10, 0}, RecordingType::Always, "/card/b", "REC_b.mp4");
    second.durationSeconds = 3;
    second.gpsSamples = {{-1.0, -1.0, -1.0}, {0.0, 0.0, 0.0}, {37.0, 126.5, 0.0}};
    EXPECT_EQ(WriteGpsTracks(GpsTrackFormat::Csv, {&first, &second}, "-03:30"),
              "name,time,latitude,longitude,speed_kmh\r\n"
              "\"EVT_a,\"\"b\"\".mp4\",2024-12-31T23:59:59-03:30,37.5,126.9,36\r\n"
              "\"EVT_a,\"\"b\"\".mp4\",2024-12-31T23:59:59.500-03:30,37.25,127,\r\n"
              "\"EVT_a,\"\"b\"\".mp4\",2025-01-01T00:00:00-03:30,37,127,0.5\r\n"
              "\"EVT_a,\"\"b\"\".mp4\",2025-01-01T00:00:00.500-03:30,1,2,3\r\n"
              "REC_b.mp4,2024-05-02T08:10:02-03:30,37,126.5,0\r\n");
}

}  // namespace
