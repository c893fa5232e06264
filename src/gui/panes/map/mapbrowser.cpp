/*
 * Hosts the local map page in a web view confined to that page and the tile server, and turns
 * route, position, reset and placement requests into calls of the page's script functions. The
 * constructor builds a private profile with a disk cache, no persistent cookies and the request
 * filter as interceptor, then installs a MapPage that refuses main-frame navigation elsewhere and
 * every new window. loadStarted clears loaded_, and OnLoadFinished sets it only when the finished
 * load shows map.htm. Route and position calls made while it is false are kept, one per kind, and
 * run once the load finishes; ResetMap drops them, and PlaceAt refuses outright before the page
 * has loaded.
 */
#include "gui/panes/map/mapbrowser.h"

#include "core/base/logtexts.h"
#include "core/model/recordinginfo.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cmath>
#include <utility>

namespace {

// Ceiling of 100 MiB for the profile's disk cache, which holds the tiles already fetched.
constexpr qint64 kCacheBytes = 100 * 1024 * 1024;

// A page that stays where it is: links, scripts and redirects cannot take the browser anywhere
// but to the map page itself, and no new window opens.
class MapPage : public QWebEnginePage {
public:
    MapPage(QWebEngineProfile* profile, QString pagePath, QObject* parent)
        : QWebEnginePage(profile, parent), pagePath_(std::move(pagePath)) {}

protected:
    // Subframe navigations pass unchecked here; the main frame may only go to a local file that
    // QFileInfo finds to be the page's file, so another spelling of the same path still matches
    // and the query the page is loaded with plays no part.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame ||
               (url.isLocalFile() && QFileInfo(url.toLocalFile()) == QFileInfo(pagePath_));
    }
    // Returning null refuses every request for a new window or tab.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString&) override {
        // Only script errors reach the log, each prefixed with the page name and the script line.
        if (level == ErrorMessageLevel) {
            WriteLog(logline::kMapPageMessage,
                     QString("map.htm:%1: %2").arg(line).arg(message).toStdString());
        }
    }

private:
    QString pagePath_;
};

QString Number(double value) {
    // Seventeen significant digits let the double survive the trip through script text unchanged;
    // a form such as 1e-05 is still a number to the script.
    return QString::number(value, 'g', 17);
}

}  // namespace

MapBrowser::MapBrowser(const QString& pagePath, const MapTileSource& tiles, SpeedUnit speedUnit,
                       QWidget* parent)
    : QWebEngineView(parent),
      pagePath_(pagePath),
      tiles_(tiles),
      speedUnit_(speedUnit),
      filter_(pagePath, tiles),
      profile_(std::make_unique<QWebEngineProfile>(kProfileName)) {
    profile_->setHttpUserAgent(MapTileSource::kUserAgent);
    profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile_->setHttpCacheMaximumSize(kCacheBytes);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The profile keeps a pointer to filter_; filter_ is declared before profile_, so it is
    // destroyed after it.
    profile_->setUrlRequestInterceptor(&filter_);

    // The page is a child of the view but is deleted explicitly in the destructor while profile_
    // still exists.
    auto* page = new MapPage(profile_.get(), pagePath_, this);
    QWebEngineSettings* settings = page->settings();
    // A page loaded from a file may otherwise not fetch remote addresses, and the tiles are
    // remote; the interceptor still limits which ones.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    page->setBackgroundColor(QColor(60, 60, 60));
    // No browser menu (reload, back, inspect); the pane shows its own on this signal.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Any new load, a reload included, sends later calls back into the waiting slots until
    // OnLoadFinished accepts the page.
    connect(this, &QWebEngineView::loadStarted, this, [this] { loaded_ = false; });
    connect(this, &QWebEngineView::loadFinished, this, &MapBrowser::OnLoadFinished);
}

// Without this the page, a child, would only be deleted by the base class destructor, which runs
// after profile_ has already been destroyed.
MapBrowser::~MapBrowser() {
    // The page must go before its profile.
    delete page();
}

void MapBrowser::LoadPage() {
    // A page already shown is not reloaded, so whatever it currently displays stays.
    if (LocationName() == kPageName) {
        return;
    }
    QUrl url = QUrl::fromLocalFile(pagePath_);
    QUrlQuery query;
    // QUrlQuery encodes these values as query items, so the tile template and attribution reach
    // the page as data and not as script text.
    query.addQueryItem("tiles", tiles_.urlTemplate());
    query.addQueryItem("attribution", tiles_.attribution());
    query.addQueryItem("speedUnit", speedUnit_ == SpeedUnit::MilesPerHour ? "mph" : "kmh");
    url.setQuery(query);
    load(url);
}

QString MapBrowser::LocationName() const {
    return url().fileName();
}

void MapBrowser::PositionChange(double latitude, double longitude) {
    // A non-fix position changes nothing, not even the kept position, so an earlier waiting
    // position still runs after the load.
    if (!GpsSample::IsGpsFix(latitude, longitude)) {
        return;
    }
    // Example: 48.1 and 11.5 give "positionChange(48.100000000000001, 11.5)".
    Call(QString("positionChange(%1, %2)").arg(Number(latitude), Number(longitude)),
         waitingPosition_);
}

void MapBrowser::ShowRoute(const std::vector<RoutePoint>& route) {
    QJsonArray points;
    for (const RoutePoint& point : route) {
        // Points without a fix are skipped; a NaN or infinite speed becomes 0 so that every number
        // in the array is finite.
        if (GpsSample::IsGpsFix(point.latitude, point.longitude)) {
            const double speed = std::isfinite(point.speedKmh) ? point.speedKmh : 0.0;
            points.append(QJsonArray{point.latitude, point.longitude, speed});
        }
    }
    // The route goes as one compact JSON array of [latitude, longitude, speed] triples; an empty
    // route gives "showRoute([])".
    Call("showRoute(" + QString::fromUtf8(QJsonDocument(points).toJson(QJsonDocument::Compact)) +
             ")",
         waitingRoute_);
}

void MapBrowser::ResetMap() {
    // With both slots cleared, a page that finishes loading later replays nothing from before the
    // reset.
    waitingRoute_.clear();
    waitingPosition_.clear();
    if (loaded_) {
        page()->runJavaScript("resetMap()");
    }
}

bool MapBrowser::PlaceAt(std::optional<QPoint> point, PlaceAnswer answer) {
    if (!loaded_) {
        return false;
    }
    // View coordinates are integers, so point (120, 45) gives "placeAt(120, 45)"; no point gives
    // "placeAt()".
    const QString script = point ? QStringLiteral("placeAt(%1, %2)").arg(point->x()).arg(point->y())
                                 : QStringLiteral("placeAt()");
    // The answer is called only when the script returns a list of exactly two values; any other
    // result is dropped and the caller never hears back.
    page()->runJavaScript(script, [answer = std::move(answer)](const QVariant& result) {
        const QVariantList place = result.toList();
        if (place.size() == 2) {
            answer(place[0].toDouble(), place[1].toDouble());
        }
    });
    // True only means the script was sent, not that an answer will follow.
    return true;
}

void MapBrowser::Call(const QString& script, QString& waiting) {
    if (loaded_) {
        page()->runJavaScript(script);
    } else {
        // Each call overwrites the slot: three positions before the load leave only the third to
        // run.
        waiting = script;
    }
}

void MapBrowser::OnLoadFinished(bool ok) {
    // A successful load that shows another file still counts as not loaded.
    loaded_ = ok && LocationName() == kPageName;
    if (!loaded_) {
        return;
    }
    // The kept route runs before the kept position.
    for (QString* waiting : {&waitingRoute_, &waitingPosition_}) {
        if (!waiting->isEmpty()) {
            // std::exchange empties the slot as its script runs, so a later load does not replay
            // it.
            page()->runJavaScript(std::exchange(*waiting, QString()));
        }
    }
}
