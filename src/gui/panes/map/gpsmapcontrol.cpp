/*
 * Builds and drives the map pane and its inactive placeholder twin. The constructor makes the
 * button, indicators, labels and placeholder; the browser comes later, queued from the first
 * paint. update() runs on the dispatcher and posts each piece of widget work to the GUI thread.
 * Until the browser exists, the route and position wait in pending fields and StartBrowser replays
 * them. Connection answers drive the offline badge. While floating, the frameless pane moves and
 * resizes itself from its own mouse events.
 */
#include "gui/panes/map/gpsmapcontrol.h"

#include "core/base/logtexts.h"
#include "core/base/overloaded.h"
#include "core/bus/viewercontext.h"
#include "core/model/recordinginfo.h"
#include "core/platform/runtimefiles.h"
#include "gui/base/guithread.h"
#include "gui/base/uitext.h"
#include "gui/panes/map/connectioncheck.h"
#include "gui/panes/map/mapbrowser.h"
#include "gui/panes/map/mapindicator.h"
#include "gui/skin/skincolors.h"
#include "gui/widgets/skinbutton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPainter>

#include <memory>

namespace {

using uitext::Text;

constexpr int kLabelPixels = 11;
constexpr int kLabelRowHeight = 15;

QString Degrees(double value) {
    // Six decimals, e.g. 35.6 becomes "35.600000".
    return QString::asprintf("%f", value);
}

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, skin::kText);
    label->setPalette(colours);
    QFont small = label->font();
    small.setPixelSize(kLabelPixels);
    label->setFont(small);
    // Selectable so the coordinates can be copied; the popup text label turns this off again.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

GPSMapControl::GPSMapControl(CViewerContext& context, QWidget* ownerWindow,
                             const std::string& tileUrl, SpeedUnit speedUnit)
    : CaptionedPane(Text(TextId::MapCaption), ownerWindow),
      context_(context),
      active_(true),
      ownerWindow_(ownerWindow),
      tileUrl_(tileUrl),
      speedUnit_(speedUnit) {
    WriteLog(logline::kMapCreate);
    setObjectName("mapPane");
    context_.AddListener(*this);
    WriteLog(logline::kMapInit);
    CreatePopupButton();
    // The browser, made once the window shows, has Qt compose the whole window on the GPU; a
    // window made for plain drawing would then be re-created, losing the keyboard focus and
    // its picture for a moment. This hidden GPU widget has the window made for that from the
    // start.
    auto* gpuHint = new QOpenGLWidget(this);
    gpuHint->hide();
    CreateIndicators();
    CreateLabels();
    ShowMap();
    SetPopupText(TextId::ZoomIn);
    CreatePlaceholder();
    // Set last: every earlier LayoutControls call, including the one inside SetPopupText, returns
    // at once because some widgets would not exist yet.
    ready_ = true;
    LayoutControls();
}

// ownerWindow_ stays null here, so CreatePlaceholder and OnBnClickedPopup do nothing for the twin,
// which keeps only the button and its text.
GPSMapControl::GPSMapControl(CViewerContext& context, QWidget* ownerWindow, Inactive)
    : CaptionedPane(Text(TextId::MapCaption), ownerWindow),
      context_(context),
      active_(false),
      ownerWindow_(nullptr) {
    setObjectName("mapPlaceholder");
    context_.AddListener(*this);
    CreatePopupButton();
    SetPopupText(TextId::ZoomIn);
    ready_ = true;
    LayoutControls();
}

GPSMapControl::~GPSMapControl() {
    context_.RemoveListener(*this);
    // The placeholder is a child of the owner window, not of this pane, so the pane deletes it;
    // the QPointer is null if it is already gone, and always null in the twin.
    delete placeholder_;
}

void GPSMapControl::CreatePopupButton() {
    popup_ = new SkinButton(this);
    popup_->setObjectName("popupButton");
    popup_->LoadBitmaps(237, 236, 236);
    popup_->setToolTip(Text(TextId::PopupMap));
    popup_->setFocusPolicy(Qt::NoFocus);
    // Stays disabled until a RecordingsOpened notification calls EnablePopup.
    popup_->setEnabled(false);
    connect(popup_, &QAbstractButton::clicked, this, &GPSMapControl::OnBnClickedPopup);
    // What the button does, written beside it.
    popupText_ = MakeLabel(QString(), "popupText", this);
    popupText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    popupText_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void GPSMapControl::CreateIndicators() {
    check_ = new ConnectionCheck(this);
    connect(check_, &ConnectionCheck::finished, this, &GPSMapControl::OnConnectionChecked);
    noConnection_ = new MapIndicator(kNoConnectionPng, Text(TextId::InternetNotConnected), this);
    noConnection_->setObjectName("noConnectionIndicator");
    noConnection_->SetStyle(MapIndicator::Style::Badge);
    noGps_ = new MapIndicator(kNoGpsPng, Text(TextId::NoGpsData), this);
    noGps_->setObjectName("noGpsIndicator");
}

void GPSMapControl::CreateLabels() {
    latitudeName_ = MakeLabel(Text(TextId::LatitudeCaption), "latitudeName", this);
    latitudeValue_ = MakeLabel("-", "latitudeValue", this);
    longitudeName_ = MakeLabel(Text(TextId::LongitudeCaption), "longitudeName", this);
    longitudeValue_ = MakeLabel("-", "longitudeValue", this);
    latitudeName_->setBuddy(latitudeValue_);
    longitudeName_->setBuddy(longitudeValue_);
}

void GPSMapControl::CreatePlaceholder() {
    if (ownerWindow_ == nullptr) {
        return;
    }
    // Made with the pane's current geometry so it can take the docked slot at once when the pane
    // floats.
    placeholder_ = new GPSMapControl(context_, ownerWindow_, Inactive{});
    placeholder_->setGeometry(geometry());
    placeholder_->show();
    placeholder_->hide();
}

// Returns the first candidate that is a regular file. The error_code overload makes a failing
// filesystem query count as absent instead of throwing. With no candidates at all the result is an
// empty string.
QString GPSMapControl::DefaultPagePath() {
    const std::vector<std::filesystem::path> candidates =
        RuntimeFileCandidates(MapBrowser::kPageName);
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return QString::fromStdString(candidate.string());
        }
    }
    // None there: the browser's load fails and the pane says it cannot show the map.
    return candidates.empty() ? QString() : QString::fromStdString(candidates.front().string());
}

void GPSMapControl::SetPopupText(TextId text) {
    popupText_->setText(Text(text));
    popup_->setAccessibleName(Text(text));
    LayoutControls();
}

QAbstractButton* GPSMapControl::popupButton() const {
    return popup_;
}

QString GPSMapControl::latitudeText() const {
    return latitudeValue_ != nullptr ? latitudeValue_->text() : QString();
}

QString GPSMapControl::longitudeText() const {
    return longitudeValue_ != nullptr ? longitudeValue_->text() : QString();
}

// Example for a 300 x 400 pane: the button spans x 260 to 300 and the popup text ends 4 px before
// it. The latitude pair starts at x 8 with width 142, the longitude pair at x 152 with width 146,
// both at y 377.
void GPSMapControl::LayoutControls() {
    if (!ready_) {
        return;
    }
    const int w = width();
    const int h = height();
    popup_->setGeometry(w - 40, 2, 40, 35);
    const int textWidth = popupText_->fontMetrics().horizontalAdvance(popupText_->text()) + 4;
    popupText_->setGeometry(w - 44 - textWidth, 2, textWidth, 35);
    // The placeholder returns here because it has no map, indicators or labels.
    if (!active_) {
        return;  // the placeholder has nothing else
    }
    const QRect map = MapArea();
    if (browser_ != nullptr) {
        browser_->setGeometry(map);
    }
    // The "No GPS Data" card is centred on the whole pane; the badge sits 6 px inside the map
    // area's top-right corner.
    noGps_->move((w - noGps_->width()) / 2, (h - noGps_->height()) / 2);
    noConnection_->move(map.right() - noConnection_->width() - 6, map.y() + 6);
    // Along the bottom: each name with its value right after it, the longitude from the middle.
    const int y = h - 23;
    const auto place = [y](QLabel* name, QLabel* value, int x, int width) {
        const int nameWidth = name->fontMetrics().horizontalAdvance(name->text()) + 4;
        name->setGeometry(x, y, nameWidth, kLabelRowHeight);
        // Clamped so a name wider than its share gives its value a width of 0, not a negative
        // width.
        value->setGeometry(x + nameWidth, y, std::max(width - nameWidth, 0), kLabelRowHeight);
    };
    place(latitudeName_, latitudeValue_, 8, w / 2 - 8);
    place(longitudeName_, longitudeValue_, w / 2 + 2, w - w / 2 - 4);
}

QRect GPSMapControl::MapArea() const {
    // The top 35 px hold the button row and the bottom 30 px hold the labels; a 300 x 400 pane
    // gives QRect(2, 35, 296, 335). Both sizes clamp at 0 for tiny panes.
    return QRect(2, 35, std::max(width() - 4, 0), std::max(height() - 65, 0));
}

void GPSMapControl::resizeEvent(QResizeEvent* event) {
    CaptionedPane::resizeEvent(event);
    LayoutControls();
}

void GPSMapControl::StartBrowser() {
    // The placeholder never gets a browser, and a second call does nothing.
    if (!active_ || browser_ != nullptr) {
        return;
    }
    browser_ =
        new MapBrowser(DefaultPagePath(), MapTileSource::FromOption(tileUrl_), speedUnit_, this);
    browser_->setObjectName("mapBrowser");
    browser_->setFocusPolicy(Qt::NoFocus);
    // Follows mapShown_, so a "No GPS Data" card shown before the browser existed still hides the
    // map.
    browser_->setVisible(mapShown_);
    connect(browser_, &QWidget::customContextMenuRequested, this,
            [this](QPoint point) { ShowPlaceMenu(browser_->mapToGlobal(point), point); });
    LayoutControls();
    // Raised so the card stays above the browser that was just created.
    noGps_->raise();
    check_->Start(browser_->tiles().CheckUrl());
    browser_->LoadPage();
    // What was asked before the browser existed is replayed after LoadPage, the route before the
    // position, and then dropped.
    if (pendingRoute_ != nullptr) {
        browser_->ShowRoute(*pendingRoute_);
    }
    if (pendingPosition_) {
        browser_->PositionChange(pendingPosition_->first, pendingPosition_->second);
    }
    pendingRoute_.reset();
    pendingPosition_.reset();
    UpdateBadge();
}

void GPSMapControl::paintEvent(QPaintEvent* event) {
    // Queued so the browser engine starts after this paint returns; browserQueued_ keeps later
    // paints from queueing StartBrowser again before it runs.
    if (active_ && browser_ == nullptr && !browserQueued_) {
        browserQueued_ = true;
        QMetaObject::invokeMethod(this, &GPSMapControl::StartBrowser, Qt::QueuedConnection);
    }
    CaptionedPane::paintEvent(event);
    if (floating_) {
        // A window without a caption: a frame sets it off from what lies behind it.
        QPainter painter(this);
        painter.setPen(skin::kFrame);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// --- Notifications (dispatcher thread) -------------------------------------------------------

void GPSMapControl::update(const bus::Notification& notification) {
    if (!active_) {
        return;
    }
    // Runs on the dispatcher: each branch either posts to the GUI thread or passes the work to a
    // helper that does.
    std::visit(
        Overloaded{
            [&](const bus::RecordingsOpened&) {
                // A new set of recordings clears the old car position and anything still waiting
                // for the browser, so none of it reaches the new map.
                guithread::Post(this, [this] {
                    EnablePopup();
                    pendingRoute_.reset();
                    pendingPosition_.reset();
                    lastPosition_.reset();
                    if (browser_ != nullptr) {
                        browser_->ResetMap();
                    }
                });
            },
            [&](const bus::Stopped&) {
                // Also replaces a "No GPS Data" card with the map again.
                guithread::Post(this, [this] {
                    SetLabels("-", "-");
                    ShowMap();
                });
            },
            [&](const bus::EndReached&) { guithread::Post(this, [this] { SetLabels("-", "-"); }); },
            [&](const bus::MetadataReady& ready) { OnMetadataCreated(ready.recording); },
            // A seek while paused moves the car too.
            [&](const bus::PositionChanged& moved) { OnPositionChanged(moved.moment); },
            [](const auto&) {},
        },
        notification);
}

// RouteOf runs here on the dispatcher, so the GUI thread receives only the finished vector, shared
// with the posted lambda. Samples that hold no fix still count as GPS data and give an empty
// route.
void GPSMapControl::OnMetadataCreated(const RecordingPtr& current) {
    if (current == nullptr) {
        return;
    }
    if (current->gpsSamples.empty()) {
        guithread::Post(this, [this] { ShowNoGps(); });
        return;
    }
    auto route = std::make_shared<const std::vector<RoutePoint>>(RouteOf(*current));
    guithread::Post(this, [this, route] {
        // With no browser yet, this returns at once and ShowRoute stores the route as pending;
        // StartBrowser then runs the check and loads the page itself.
        CheckConnectionAndLoadMap();
        ShowRoute(*route);
    });
}

void GPSMapControl::OnPositionChanged(const Moment& moment) {
    // A moment without GPS leaves the labels and marker as they were.
    if (!moment.gps) {
        return;
    }
    const double latitude = moment.gps->latitude;
    const double longitude = moment.gps->longitude;
    guithread::Post(this, [this, latitude, longitude] {
        ShowPosition(latitude, longitude);
        SetLabels(Degrees(latitude), Degrees(longitude));
    });
}

// --- Widget work (GUI thread) ----------------------------------------------------------------

void GPSMapControl::EnablePopup() {
    popup_->LoadBitmaps(102, 236, 102);
    popup_->setEnabled(true);
}

// Each call starts a new connection check; ConnectionCheck queues it behind one that is still
// running.
void GPSMapControl::CheckConnectionAndLoadMap() {
    if (browser_ == nullptr) {
        return;
    }
    check_->Start(browser_->tiles().CheckUrl());
    browser_->LoadPage();
    ShowMap();
}

void GPSMapControl::OnConnectionChecked(bool online) {
    // Stays Unknown until the first answer; only Offline shows the badge.
    connection_ = online ? Connection::Online : Connection::Offline;
    UpdateBadge();
    emit connectionChecked(online);
}

void GPSMapControl::ShowMap() {
    mapShown_ = true;
    noGps_->hide();
    if (browser_ != nullptr) {
        browser_->show();
    }
    UpdateBadge();
}

// mapShown_ false keeps UpdateBadge from showing the badge again until ShowMap.
void GPSMapControl::ShowNoGps() {
    mapShown_ = false;
    if (browser_ != nullptr) {
        browser_->hide();
    }
    noConnection_->hide();
    noGps_->show();
    noGps_->raise();
    SetLabels("-", "-");
}

void GPSMapControl::UpdateBadge() {
    // For example, Offline with the "No GPS Data" card showing leaves the badge hidden.
    const bool show = connection_ == Connection::Offline && mapShown_;
    noConnection_->setVisible(show);
    if (show) {
        noConnection_->raise();
    }
}

void GPSMapControl::ShowRoute(const std::vector<RoutePoint>& route) {
    if (browser_ != nullptr) {
        browser_->ShowRoute(route);
    } else {
        // Only the latest route is kept.
        pendingRoute_ = std::make_shared<const std::vector<RoutePoint>>(route);
    }
}

void GPSMapControl::ShowPosition(double latitude, double longitude) {
    // Stored even when the browser exists, so AskPlace can answer with the car's position before
    // the page has loaded.
    lastPosition_ = std::pair(latitude, longitude);
    if (browser_ != nullptr) {
        browser_->PositionChange(latitude, longitude);
    } else {
        pendingPosition_ = std::pair(latitude, longitude);
    }
}

void GPSMapControl::SetLabels(const QString& latitude, const QString& longitude) {
    if (latitudeValue_->text() != latitude) {
        latitudeValue_->setText(latitude);
    }
    if (longitudeValue_->text() != longitude) {
        longitudeValue_->setText(longitude);
    }
}

// --- Floating window ---------------------------------------------------------------------------

void GPSMapControl::OnBnClickedPopup() {
    // ownerWindow_ is null only in the placeholder, so both tests shut out the twin.
    if (!active_ || ownerWindow_ == nullptr) {
        return;
    }
    WriteLog(logline::kMapPopupClick);
    if (!floating_) {
        // The placeholder takes the docked geometry before the pane leaves it. The screen point is
        // taken while the pane is still a child, because after reparenting its coordinates are
        // screen coordinates.
        placeholder_->setGeometry(geometry());
        placeholder_->show();
        const QPoint screen = mapToGlobal(QPoint(0, 0)) + QPoint(10, 10);
        // A window of its own, without a caption, kept with (and above) the main window.
        setParent(ownerWindow_, Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMinimumSize(kFloatingSize);
        setGeometry(QRect(screen, kFloatingSize));
        // Mouse tracking brings move events without a pressed button, which UpdateCursor uses to
        // show the resize cursors near the edges.
        setMouseTracking(true);
        floating_ = true;
        SetPopupText(TextId::ZoomOut);
        show();
    } else {
        setParent(ownerWindow_, Qt::Widget);
        setMinimumSize(0, 0);
        setMouseTracking(false);
        unsetCursor();
        // Docks back into the placeholder's current geometry, which the main window kept laid out
        // while the pane floated.
        setGeometry(placeholder_->geometry());
        placeholder_->hide();
        floating_ = false;
        SetPopupText(TextId::ZoomIn);
        show();
    }
    WriteLog(logline::kMapPopupEnd);
}

// Only the right and bottom edges resize. With kEdgeGrip 10 on a 300 x 400 window, the point (295,
// 395) gives RightEdge | BottomEdge (3), and UpdateCursor shows the diagonal cursor for it.
int GPSMapControl::EdgesAt(QPoint point) const {
    int edges = NoEdge;
    if (point.x() >= width() - kEdgeGrip) {
        edges |= RightEdge;
    }
    if (point.y() >= height() - kEdgeGrip) {
        edges |= BottomEdge;
    }
    return edges;
}

void GPSMapControl::UpdateCursor(QPoint point) {
    switch (EdgesAt(point)) {
        case RightEdge:
            setCursor(Qt::SizeHorCursor);
            break;
        case BottomEdge:
            setCursor(Qt::SizeVerCursor);
            break;
        case RightEdge | BottomEdge:
            setCursor(Qt::SizeFDiagCursor);
            break;
        default:
            unsetCursor();
            break;
    }
}

void GPSMapControl::mousePressEvent(QMouseEvent* event) {
    if (!floating_ || event->button() != Qt::LeftButton) {
        CaptionedPane::mousePressEvent(event);
        return;
    }
    // The start point and starting geometry are kept, so each move is computed from the press
    // rather than from the previous move.
    dragging_ = true;
    dragEdges_ = EdgesAt(event->position().toPoint());
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = geometry();
    event->accept();
}

void GPSMapControl::mouseMoveEvent(QMouseEvent* event) {
    if (!floating_) {
        CaptionedPane::mouseMoveEvent(event);
        return;
    }
    if (!dragging_) {
        UpdateCursor(event->position().toPoint());
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - dragStart_;
    if (dragEdges_ == NoEdge) {
        move(dragGeometry_.topLeft() + moved);
        return;
    }
    QSize size = dragGeometry_.size();
    // Example: a right-edge drag of (-50, 20) from 300 x 400 gives a width of 250 and keeps the
    // height at 400; expandedTo then brings the width back to 300, so the window never shrinks
    // below kFloatingSize.
    if (dragEdges_ & RightEdge) {
        size.setWidth(dragGeometry_.width() + moved.x());
    }
    if (dragEdges_ & BottomEdge) {
        size.setHeight(dragGeometry_.height() + moved.y());
    }
    resize(size.expandedTo(kFloatingSize));
}

void GPSMapControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!floating_) {
        CaptionedPane::mouseReleaseEvent(event);
        return;
    }
    // After release, moves only update the cursor again.
    dragging_ = false;
    event->accept();
}
