// The GeoJSON writer and tracks of several recordings (trips) in every format: what the tool's
// read-back tests cannot see.

#include "core/gpstrack/gpstrack.h"
#include "core/model/localtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// durationSeconds is set to the number of fixes, so fixes fall one second apart: fix n is n
// seconds after the start, which the expected times rely on.
CRecordingInfo Recording(DateTime start, RecordingType type, std::string name,
                         std::vector<GpsSample> fixes) {
    CRecordingInfo recording(start, type, "/card/" + name, name);
    recording.durationSeconds = static_cast<std::int32_t>(fixes.size());
    recording.gpsSamples = std::move(fixes);
    return recording;
}

// Format names match regardless of case, and "json" is not accepted as a name.
TEST(GeoJson, FormatNameAndExtension) {
    EXPECT_EQ(GpsTrackFormatFromName("geojson"), GpsTrackFormat::GeoJson);
    EXPECT_EQ(GpsTrackFormatFromName("GeoJSON"), GpsTrackFormat::GeoJson);
    EXPECT_EQ(GpsTrackExtension(GpsTrackFormat::GeoJson), "geojson");
    EXPECT_EQ(GpsTrackFormatFromName("json"), std::nullopt);
}

// A line per recording with [longitude, latitude] positions, times and speeds (null where the
// decoder left none); a recording of fewer than two fixes is a feature without geometry; an
// event recording is also a point at its fix nearest its middle.
TEST(GeoJson, LinesPerRecordingAndAPointPerEvent) {
    // The all-zero middle fix has no position, so the line skips it. The speed of -1 becomes null.
    // The kept fixes fall at 0 s and 2 s, which gives 08:10:00 and 08:10:02 with the offset
    // appended.
    const CRecordingInfo always =
        Recording({2024, 5, 2, 8, 10, 0}, RecordingType::Always, "REC_a.mp4",
                  {{37.5, 127.0, 36.0}, {0, 0, 0}, {37.6, 127.1, -1}});
    const CRecordingInfo event =
        Recording({2024, 5, 2, 8, 10, 1}, RecordingType::Event, "EVT_\xff.mp4",
                  {{37.1, 127.1, 10}, {37.2, 127.2, 20}, {37.3, 127.3, 30}, {37.4, 127.4, 40}});
    // A single fix gives null geometry, but its one time is still listed.
    const CRecordingInfo lonely =
        Recording({2024, 5, 2, 9, 0, 0}, RecordingType::Parking, "PRK_b.mp4", {{37.0, 126.0, 0}});
    const Json document =
        Json::parse(WriteGpsTracks(GpsTrackFormat::GeoJson, {&always, &event, &lonely}, "+09:00"));
    EXPECT_EQ(document["type"], "FeatureCollection");
    const Json& features = document["features"];
    // The three recording lines come first, then one point for the event recording, so there are
    // four features.
    ASSERT_EQ(features.size(), 4u);

    const Json& line = features[0];
    EXPECT_EQ(line["geometry"]["type"], "LineString");
    EXPECT_EQ(line["geometry"]["coordinates"], Json::parse("[[127.0, 37.5], [127.1, 37.6]]"));
    EXPECT_EQ(line["properties"]["name"], "REC_a.mp4");
    EXPECT_EQ(line["properties"]["kind"], "Always");
    EXPECT_EQ(line["properties"]["recordings"], Json({"REC_a.mp4"}));
    EXPECT_EQ(line["properties"]["times"],
              Json({"2024-05-02T08:10:00+09:00", "2024-05-02T08:10:02+09:00"}));
    EXPECT_EQ(line["properties"]["speedsKmh"], Json::parse("[36.0, null]"));

    EXPECT_EQ(features[1]["properties"]["name"], "EVT_\xef\xbf\xbd.mp4");  // made valid UTF-8
    EXPECT_TRUE(features[2]["geometry"].is_null());
    EXPECT_EQ(features[2]["properties"]["times"], Json({"2024-05-02T09:00:00+09:00"}));

    const Json& point = features[3];
    EXPECT_EQ(point["geometry"]["type"], "Point");
    // Four fixes give a duration of 4 s, whose middle is 2 s, so fix 2 is used. Its time is
    // 08:10:01 plus 2 s, which is 08:10:03, and its speed is 30.
    EXPECT_EQ(point["geometry"]["coordinates"], Json::parse("[127.3, 37.3]"));  // 2 s of 4
    EXPECT_EQ(point["properties"]["kind"], "Event");
    EXPECT_EQ(point["properties"]["time"], "2024-05-02T08:10:03+09:00");
    EXPECT_EQ(point["properties"]["speedKmh"], 30.0);
    EXPECT_EQ(point["properties"]["tracks"], Json({"EVT_\xef\xbf\xbd.mp4"}));
}

// A trip is one line across its recordings; an event of two trips is one point naming both; an
// event without a fix has no point.
TEST(GeoJson, TripsAreOneLineEachAndSharedEventsOnePoint) {
    const CRecordingInfo first = Recording({2024, 5, 2, 8, 0, 0}, RecordingType::Always, "a.mp4",
                                           {{37.0, 127.0, 1}, {37.0, 127.1, 2}});
    // b.mp4 starts at 08:00:02, right where a.mp4's two fixes end, and the test expects the two to
    // form one trip. c.mp4, at 08:01:00, forms the second trip.
    const CRecordingInfo second = Recording({2024, 5, 2, 8, 0, 2}, RecordingType::Always, "b.mp4",
                                            {{37.0, 127.2, 3}, {37.0, 127.3, 4}});
    const CRecordingInfo third = Recording({2024, 5, 2, 8, 1, 0}, RecordingType::Always, "c.mp4",
                                           {{38.0, 127.0, 5}, {38.0, 127.1, 6}});
    CRecordingInfo shared = Recording({2024, 5, 2, 8, 0, 3}, RecordingType::Event, "e.mp4",
                                      {{37.5, 127.5, 7}, {37.6, 127.6, 8}, {37.7, 127.7, 9}});
    // Starting at 08:00:03 and lasting 60 s, the event runs past 08:01:00, so it belongs to both
    // trips.
    shared.durationSeconds = 60;  // reaches into the second trip
    // Every fix is zero, so this event has no position and gets no point. It is still listed among
    // the first trip's events, ahead of `shared`, which starts later.
    const CRecordingInfo blind =
        Recording({2024, 5, 2, 8, 0, 1}, RecordingType::Event, "f.mp4", {{0, 0, 0}, {0, 0, 0}});
    const std::vector<const CRecordingInfo*> recordings = {&first, &second, &third, &shared,
                                                           &blind};
    std::vector<trips::RecordingSpan> spans;
    for (const CRecordingInfo* recording : recordings) {
        spans.push_back(trips::SpanOf(*recording));
    }
    const std::vector<GpsTrack> tracks = TripTracks(trips::GroupTrips(spans), recordings);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].name, "Trip 2024-05-02 08:00:00");
    EXPECT_EQ(tracks[0].kind, "Trip");
    EXPECT_EQ(tracks[0].recordings, (std::vector<const CRecordingInfo*>{&first, &second}));
    EXPECT_EQ(tracks[0].events, (std::vector<const CRecordingInfo*>{&blind, &shared}));
    EXPECT_EQ(tracks[1].events, std::vector<const CRecordingInfo*>{&shared});

    const Json document = Json::parse(WriteGpsTrackDocument(GpsTrackFormat::GeoJson, tracks, ""));
    const Json& features = document["features"];
    // The features are two trip lines and one point for `shared`; `blind` adds nothing. The point
    // names both trips.
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0]["geometry"]["coordinates"],
              Json::parse("[[127.0, 37.0], [127.1, 37.0], [127.2, 37.0], [127.3, 37.0]]"));
    EXPECT_EQ(features[0]["properties"]["recordings"], Json({"a.mp4", "b.mp4"}));
    // Index 2 is b.mp4's first fix, at 08:00:02. The empty offset string leaves the time without a
    // zone suffix.
    EXPECT_EQ(features[0]["properties"]["times"][2], "2024-05-02T08:00:02");
    EXPECT_EQ(features[2]["properties"]["name"], "e.mp4");
    EXPECT_EQ(features[2]["properties"]["tracks"],
              Json({"Trip 2024-05-02 08:00:00", "Trip 2024-05-02 08:01:00"}));

    // The other formats: a GPX segment and a KML track per recording of a trip; CSV rows named
    // after the trip.
    const std::string gpx = WriteGpsTrackDocument(GpsTrackFormat::Gpx, tracks, "");
    EXPECT_NE(gpx.find("<name>Trip 2024-05-02 08:00:00</name>\n    <type>Trip</type>\n    "
                       "<trkseg>"),
              std::string::npos)
        << gpx;
    EXPECT_EQ(std::count(gpx.begin(), gpx.end(), '\n') > 0, true);
    std::size_t segments = 0;
    for (std::size_t at = gpx.find("<trkseg>"); at != std::string::npos;
         at = gpx.find("<trkseg>", at + 1)) {
        ++segments;
    }
    // Three segments: one for each of the first trip's two recordings, and one for the second
    // trip's single recording.
    EXPECT_EQ(segments, 3u);
    const std::string kml = WriteGpsTrackDocument(GpsTrackFormat::Kml, tracks, "");
    EXPECT_NE(kml.find("<gx:MultiTrack>"), std::string::npos) << kml;
    // The first and last occurrences being the same position means exactly one MultiTrack, which
    // belongs to the two-recording trip.
    EXPECT_EQ(kml.find("<gx:MultiTrack>"),
              kml.rfind("<gx:MultiTrack>"));  // the one-recording trip has none
    const std::string csv = WriteGpsTrackDocument(GpsTrackFormat::Csv, tracks, "");
    // The row holds the trip name, the time, latitude, longitude and speed: b.mp4's second fix, 1
    // s after its 08:00:02 start, ending in CRLF.
    EXPECT_NE(csv.find("Trip 2024-05-02 08:00:00,2024-05-02T08:00:03,37,127.3,4\r\n"),
              std::string::npos)
        << csv;
}

}  // namespace
