// GeoJSON (RFC 7946): a FeatureCollection of a LineString per track and a Point per event.
// Positions are [longitude, latitude] in WGS 84 degrees. Names are made valid UTF-8 as in the XML
// formats; JSON escapes what it must.

#include "core/gpstrack/trackpoints.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace gpstrack {

namespace {

using Json = nlohmann::ordered_json;

Json Position(const TrackPoint& point) {
    return Json::array({point.longitude, point.latitude});
}

Json Speed(const TrackPoint& point) {
    return point.speedKmh >= 0.0 ? Json(point.speedKmh) : Json(nullptr);
}

Json TrackFeature(const GpsTrack& track, std::string_view zone) {
    Json coordinates = Json::array();
    Json times = Json::array();
    Json speeds = Json::array();
    Json recordings = Json::array();
    for (const CRecordingInfo* recording : track.recordings) {
        recordings.push_back(XmlSafeText(recording->fileName));
        for (const TrackPoint& point : TrackPoints(*recording)) {
            coordinates.push_back(Position(point));
            times.push_back(IsoTime(recording->createdTime, point.offsetMs, zone));
            speeds.push_back(Speed(point));
        }
    }
    Json feature = {{"type", "Feature"}};
    // A line needs two positions; a track of fewer has no geometry, but is there all the same.
    feature["geometry"] = coordinates.size() >= 2 ? Json{{"type", "LineString"},
                                                         {"coordinates", std::move(coordinates)}}
                                                  : Json(nullptr);
    feature["properties"] = {{"name", XmlSafeText(track.name)},
                             {"kind", track.kind},
                             {"recordings", std::move(recordings)},
                             {"times", std::move(times)},
                             {"speedsKmh", std::move(speeds)}};
    return feature;
}

Json EventFeature(const CRecordingInfo& event, const TrackPoint& point, Json tracks,
                  std::string_view zone) {
    return {{"type", "Feature"},
            {"geometry", {{"type", "Point"}, {"coordinates", Position(point)}}},
            {"properties",
             {{"name", XmlSafeText(event.fileName)},
              {"kind", "Event"},
              {"time", IsoTime(event.createdTime, point.offsetMs, zone)},
              {"speedKmh", Speed(point)},
              {"tracks", std::move(tracks)}}}};
}

}  // namespace

std::string WriteGeoJson(const std::vector<GpsTrack>& tracks, std::string_view zone) {
    Json features = Json::array();
    // Each event once, with every track it belongs to, in the order they first name it.
    std::vector<std::pair<const CRecordingInfo*, Json>> events;
    for (const GpsTrack& track : tracks) {
        features.push_back(TrackFeature(track, zone));
        for (const CRecordingInfo* event : track.events) {
            auto known = std::find_if(events.begin(), events.end(),
                                      [event](const auto& entry) { return entry.first == event; });
            if (known == events.end()) {
                known = events.insert(events.end(), {event, Json::array()});
            }
            known->second.push_back(XmlSafeText(track.name));
        }
    }
    for (auto& [event, names] : events) {
        if (const std::optional<TrackPoint> point = MiddlePoint(*event)) {
            features.push_back(EventFeature(*event, *point, std::move(names), zone));
        }
    }
    const Json collection = {{"type", "FeatureCollection"}, {"features", std::move(features)}};
    return collection.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace gpstrack
