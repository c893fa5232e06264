#pragma once

#include "core/base/textid.h"
#include "core/bus/listener.h"
#include "core/model/moment.h"
#include "core/model/recordinginfo.h"
#include "core/settings/vieweroptions.h"
#include "gui/panes/captionedpane.h"
#include "gui/panes/map/gpsroute.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CViewerContext;
class ConnectionCheck;
class MapBrowser;
class MapIndicator;
class QAbstractButton;
class QLabel;
class SkinButton;

// The map beside the player: where the car was at the current playback time. A browser shows
// the page map.htm with the recording's whole route and a marker that follows playback; below
// it two label pairs give the latitude and longitude. A recording without GPS data shows the
// "No GPS Data" card instead of the map; while the tile server cannot be reached the map stays,
// without the tiles it has not seen before, under an "Internet not connect" badge. A button
// (and the main window's Ctrl+M) detaches the pane into a floating window of its own and docks
// it back; while it floats, an inactive placeholder twin fills its place in the main window.
//
// The main window creates the pane as its child (after the player pane), lays it out in the
// map slot (or the placeholder, while the pane floats), and deletes it after stopping the bus;
// the pane deletes its placeholder. update() runs on the dispatcher and hands all widget and
// browser work to the GUI thread with queued calls, so the dispatcher never waits for the GUI
// thread; everything else is GUI thread only.
class GPSMapControl : public CaptionedPane, public IListener {
    Q_OBJECT

public:
    static constexpr QSize kFloatingSize{300, 400};
    static constexpr int kEdgeGrip = 10;
    static constexpr int kNoConnectionPng = 268;
    static constexpr int kNoGpsPng = 103;

    // The active pane, docked in `ownerWindow` (its parent), with its placeholder (a hidden
    // child of `ownerWindow`). `tileUrl` is option.ini's tile address; KORVANE_MAP_TILES
    // overrides it. The route's colours and its legend go by `speedUnit` (option.ini's
    // SPEED_UNIT). Registers the pane, then the placeholder, on `context`.
    GPSMapControl(CViewerContext& context, QWidget* ownerWindow, const std::string& tileUrl,
                  SpeedUnit speedUnit);
    ~GPSMapControl() override;

    using QWidget::update;
    // Dispatcher thread only. An inactive pane ignores every notification.
    void update(const bus::Notification& notification) override;

    // Moves the page's car marker (the page's positionChange).
    void ShowPosition(double latitude, double longitude);
    // The pop-up button: docked, the pane floats at its place plus (10, 10), 300 x 400, and the
    // placeholder takes the slot; floating, it docks back into the placeholder's place.
    void OnBnClickedPopup();
    // Starts the connection check and loads the page unless it is shown already.
    void CheckConnectionAndLoadMap();
    // Makes the browser and loads the page. The pane does it itself once it has first been
    // painted, so that starting the browser engine never keeps the window from showing; what the
    // pane was told to show meanwhile reaches the page then.
    void StartBrowser();

    // map.htm where the viewer's run-time files are (RuntimeFileCandidates): the working
    // directory, beside the executable, or an installation's data folder.
    static QString DefaultPagePath();

    bool active() const { return active_; }
    bool floating() const { return floating_; }
    // The last connection check found the tile server (false until a check has answered).
    bool online() const { return connection_ == Connection::Online; }
    // The inactive twin that fills the docked place while the pane floats; null for the twin.
    GPSMapControl* placeholder() const { return placeholder_; }
    // Null for the placeholder, as are the indicators and the labels, and until StartBrowser.
    MapBrowser* browser() const { return browser_; }
    MapIndicator* noConnectionIndicator() const { return noConnection_; }
    MapIndicator* noGpsIndicator() const { return noGps_; }
    QAbstractButton* popupButton() const;
    QString latitudeText() const;
    QString longitudeText() const;

    // The place at `inBrowser` (a point of the browser), or the map's centre without one, is
    // handed to `answer` on the GUI thread: the page's answer, or, before the page has loaded,
    // the car's last position. False, and no answer, without either (gpsmapcontrolmenu.cpp).
    bool AskPlace(std::optional<QPoint> inBrowser,
                  std::function<void(double latitude, double longitude)> answer);

signals:
    // A connection check has answered.
    void connectionChecked(bool online);
    // The right-click menu's "Recordings here" at this place.
    void recordingsHereRequested(double latitude, double longitude);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Connection { Unknown, Online, Offline };
    // Which edges a press at a point of the floating window moves.
    enum Edge { NoEdge = 0, RightEdge = 1, BottomEdge = 2 };
    struct Inactive {};

    // The placeholder: no browser, labels or indicators; button disabled; never registered
    // for work (it ignores notifications).
    GPSMapControl(CViewerContext& context, QWidget* ownerWindow, Inactive);

    void CreatePopupButton();
    // "Zoom in" while docked, "Zoom out" while floating: on the button and as its name.
    void SetPopupText(TextId text);
    void CreateIndicators();
    // Where the browser goes (also before it exists).
    QRect MapArea() const;
    void CreateLabels();
    void LayoutControls();
    void CreatePlaceholder();
    // The right-click menu at `global`, for the point `inBrowser` of the browser (the map's
    // centre without one).
    void ShowPlaceMenu(QPoint global, std::optional<QPoint> inBrowser);
    // Whether AskPlace would answer.
    bool ShowsPlace() const;

    // Widget work of the notifications (GUI thread).
    void ShowMap();
    void ShowNoGps();
    void ShowRoute(const std::vector<RoutePoint>& route);
    void SetLabels(const QString& latitude, const QString& longitude);
    void UpdateBadge();
    void OnConnectionChecked(bool online);
    void EnablePopup();

    // Dispatcher-side reactions.
    void OnMetadataCreated(const RecordingPtr& recording);
    void OnPositionChanged(const Moment& moment);

    int EdgesAt(QPoint point) const;
    void UpdateCursor(QPoint point);

    CViewerContext& context_;
    const bool active_;
    QWidget* const ownerWindow_;
    // GUI thread:
    bool floating_ = false;
    bool ready_ = false;
    bool browserQueued_ = false;  // StartBrowser is on its way
    bool mapShown_ = true;        // the page, not "No GPS Data", is what the pane shows
    Connection connection_ = Connection::Unknown;
    const std::string tileUrl_;
    const SpeedUnit speedUnit_ = SpeedUnit::KilometresPerHour;
    // What the page is to show once the browser exists.
    std::shared_ptr<const std::vector<RoutePoint>> pendingRoute_;
    std::optional<std::pair<double, double>> pendingPosition_;
    std::optional<std::pair<double, double>> lastPosition_;  // the car's, last shown
    SkinButton* popup_ = nullptr;
    QLabel* popupText_ = nullptr;  // "Zoom in" or "Zoom out", beside the button
    MapBrowser* browser_ = nullptr;
    ConnectionCheck* check_ = nullptr;
    MapIndicator* noConnection_ = nullptr;
    MapIndicator* noGps_ = nullptr;
    QLabel* latitudeName_ = nullptr;
    QLabel* latitudeValue_ = nullptr;
    QLabel* longitudeName_ = nullptr;
    QLabel* longitudeValue_ = nullptr;
    QPointer<GPSMapControl> placeholder_;
    // A drag of the floating window: the edges it resizes (none: it moves), where it began.
    int dragEdges_ = NoEdge;
    QPoint dragStart_;
    QRect dragGeometry_;
    bool dragging_ = false;
};
