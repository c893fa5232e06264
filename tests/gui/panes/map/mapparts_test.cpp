// The parts of the map pane that decide what the browser may load and what it is given.
#include "core/model/recordinginfo.h"
#include "core/settings/vieweroptions.h"
#include "gui/panes/map/gpsroute.h"
#include "gui/panes/map/maprequestfilter.h"
#include "gui/panes/map/maptilesource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Stands both for a coordinate that is no number and for a speed that is unknown.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case builds a source from a template and asks whether it serves one request. Scheme, host
// and port must match the template's exactly, with https's implicit 443 counting as the same port.
// "{s}" stands for exactly one non-empty host label, so "b." is served but "x.y." and an empty
// label are not.
TEST(MapTileSource, ServesItsOwnServerOnly) {
    const struct {
        const char* urlTemplate;
        const char* request;
        bool served;
    } cases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "https://tile.openstreetmap.org/5/1/2.png", true},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "https://tile.openstreetmap.org:443/5/1/2.png", true},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "http://tile.openstreetmap.org/5/1/2.png", false},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         "https://tile.openstreetmap.org.example.org/5/1/2.png", false},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", "https://example.org/5/1/2.png", false},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png", "https://b.tile.example.org/1/1/1.png",
         true},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png", "https://x.y.tile.example.org/1/1/1.png",
         false},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png", "https://.tile.example.org/1/1/1.png",
         false},
        {"http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1:8080/t/1/2/3.png", true},
        {"http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1:8081/t/1/2/3.png", false},
        {"http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1/t/1/2/3.png", false},
    };
    for (const auto& c : cases) {
        // On a failure the stream names the template and request, so the failing case can be
        // found.
        EXPECT_EQ(MapTileSource(c.urlTemplate).Serves(QUrl(c.request)), c.served)
            << c.urlTemplate << " " << c.request;
    }
}

// The check address fills z, x and y with 0, replaces "{s}" with "a" and keeps the query. The
// default template credits OpenStreetMap, and another template is credited to its host with "{s}."
// removed. A file template is refused and falls back to the default.
TEST(MapTileSource, CheckAddressCreditAndFallback) {
    const MapTileSource standard(ViewerOptions::kDefaultMapTileUrl);
    EXPECT_EQ(standard.CheckUrl(), QUrl("https://tile.openstreetmap.org/0/0/0.png"));
    EXPECT_EQ(standard.attribution(), QString::fromUtf8("© OpenStreetMap contributors"));
    const MapTileSource lettered("https://{s}.tile.example.org/{z}/{x}/{y}.png?key=1");
    EXPECT_EQ(lettered.CheckUrl(), QUrl("https://a.tile.example.org/0/0/0.png?key=1"));
    EXPECT_EQ(lettered.attribution(), QString("tile.example.org"));
    EXPECT_EQ(MapTileSource("file:///etc/{z}/{x}/{y}").urlTemplate(),
              QString(ViewerOptions::kDefaultMapTileUrl));
}

// The environment variable replaces the option only when its value is a tile template. Unset,
// empty or "not a template" all keep the option.
TEST(MapTileSource, TheEnvironmentOverridesTheOptionWhenItHoldsATemplate) {
    const std::string option = "http://option.example/{z}/{x}/{y}.png";
    const struct {
        const char* environment;  // null: unset
        std::string chosen;
    } cases[] = {
        {nullptr, option},
        {"http://127.0.0.1:9/{z}/{x}/{y}.png", "http://127.0.0.1:9/{z}/{x}/{y}.png"},
        {"not a template", option},
        {"", option},
    };
    for (const auto& c : cases) {
        // Each case sets or unsets the variable before FromOption reads it, so a case never sees
        // the previous case's value.
        if (c.environment == nullptr) {
            unsetenv(MapTileSource::kEnvironmentVariable);
        } else {
            setenv(MapTileSource::kEnvironmentVariable, c.environment, 1);
        }
        EXPECT_EQ(MapTileSource::FromOption(option).urlTemplate().toStdString(), c.chosen)
            << (c.environment ? c.environment : "(unset)");
    }
    // Leaves the variable unset so later tests in the same process read only their options.
    unsetenv(MapTileSource::kEnvironmentVariable);
}

// The page may load itself (query included), files under the "map" folder beside it, data URLs and
// its own tile server. Traversal, encoded slashes, a sibling folder that merely starts with "map",
// another port and another scheme are all refused.
TEST(MapRequestFilter, AllowsThePageItsFilesAndTheTilesOnly) {
    const MapRequestFilter filter("/opt/viewer/map.htm",
                                  MapTileSource("http://127.0.0.1:8080/{z}/{x}/{y}.png"));
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"file:///opt/viewer/map.htm?tiles=x", true},
        {"file:///opt/viewer/map/leaflet.js", true},
        {"file:///opt/viewer/map/../secret.txt", false},
        {"file:///opt/viewer/map%2F..%2Fsecret.txt", false},
        {"file:///opt/viewer/mapping/leaflet.js", false},
        {"file:///opt/viewer/other.htm", false},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1:8080/3/4/5.png", true},
        {"http://127.0.0.1:8081/3/4/5.png", false},
        {"https://cdn.example.org/leaflet.js", false},
        {"ftp://127.0.0.1:8080/3/4/5.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.Allows(QUrl(c.url)), c.allowed) << c.url;
    }
}

// (0, 0), (-1, -1), non-finite values and values outside ±90 latitude or ±180 longitude are no
// fix. RouteOf keeps only the fixes, in order.
TEST(GpsRoute, OnlyPositionsReachTheMap) {
    const struct {
        double latitude, longitude;
        bool fix;
    } cases[] = {
        {37.5665, 126.978, true}, {-33.86, 151.21, true}, {0.0, 5.0, true},
        {0.0, 0.0, false},        {-1.0, -1.0, false},    {kNaN, 127.0, false},
        {37.5, INFINITY, false},  {90.5, 0.0, false},     {0.0, -180.5, false},
    };
    CRecordingInfo recording({}, RecordingType::Always, "/card/REC.mp4", "REC.mp4");
    std::size_t fixes = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(GpsSample::IsGpsFix(c.latitude, c.longitude), c.fix)
            << c.latitude << ", " << c.longitude;
        // The speed is NaN while the count of fixes so far is even and -5 while it is odd. The
        // kept fixes thus get NaN, -5 and NaN, so both kinds of bad speed reach the route.
        recording.gpsSamples.push_back({c.latitude, c.longitude, fixes % 2 ? -5.0 : kNaN});
        fixes += c.fix ? 1 : 0;
    }
    const std::vector<RoutePoint> route = RouteOf(recording);
    // Three of the cases are fixes, so the route has three points and starts with Seoul, then
    // Sydney.
    ASSERT_EQ(route.size(), fixes);
    EXPECT_EQ(route[0].latitude, 37.5665);
    EXPECT_EQ(route[1].longitude, 151.21);
    for (const RoutePoint& point : route) {
        EXPECT_EQ(point.speedKmh, 0.0);  // an unknown or negative speed draws as standing still
    }
}

}  // namespace
