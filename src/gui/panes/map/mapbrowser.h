#pragma once

#include "core/settings/vieweroptions.h"
#include "gui/panes/map/gpsroute.h"
#include "gui/panes/map/maprequestfilter.h"
#include "gui/panes/map/maptilesource.h"

#include <QPoint>
#include <QString>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineProfile;

// The map pane's browser: shows the page map.htm and calls its script functions. Until the page
// has loaded, the latest route and the latest position are kept and shown once it has.
//
// The browser keeps to itself: its own profile (a disk cache for the tiles already seen, no
// cookies kept, a User-Agent naming the viewer), requests limited by a MapRequestFilter, no
// navigation away from the page and no new windows. Values handed to the page are numbers
// written as numbers; the tile address and the speed unit reach it in the page's query, never
// inside a script. GUI thread only.
class MapBrowser : public QWebEngineView {
    Q_OBJECT

public:
    static constexpr const char* kPageName = "map.htm";
    static constexpr const char* kProfileName = "KorvaneViewerMap";

    // The page colours the route and labels its legend in `speedUnit`.
    MapBrowser(const QString& pagePath, const MapTileSource& tiles, SpeedUnit speedUnit,
               QWidget* parent = nullptr);
    ~MapBrowser() override;

    // Navigates to the page unless it already shows it (its location name is "map.htm").
    void LoadPage();
    // The last component of the address shown, "map.htm" once the page is there.
    QString LocationName() const;
    bool pageLoaded() const { return loaded_; }

    // The page's positionChange(latitude, longitude); a value that is not a position is dropped.
    void PositionChange(double latitude, double longitude);
    // The page's showRoute: the track, coloured by speed, and the map fitted to it.
    void ShowRoute(const std::vector<RoutePoint>& route);
    // The page's resetMap: no track, no car.
    void ResetMap();
    // The page's placeAt: the latitude and longitude of `point` of the view (of its centre
    // without one), handed to `answer` on the GUI thread; nothing before the page has loaded.
    using PlaceAnswer = std::function<void(double latitude, double longitude)>;
    bool PlaceAt(std::optional<QPoint> point, PlaceAnswer answer);

    const QString& pagePath() const { return pagePath_; }
    const MapTileSource& tiles() const { return tiles_; }

private:
    // Runs `script` now, or keeps it in `waiting` until the page has loaded.
    void Call(const QString& script, QString& waiting);
    void OnLoadFinished(bool ok);

    const QString pagePath_;
    const MapTileSource tiles_;
    const SpeedUnit speedUnit_;
    MapRequestFilter filter_;                     // outlives the profile that consults it
    std::unique_ptr<QWebEngineProfile> profile_;  // outlives the page (see the destructor)
    bool loaded_ = false;
    QString waitingRoute_;     // the last showRoute call made before the page loaded
    QString waitingPosition_;  // the last positionChange call made before the page loaded
};
