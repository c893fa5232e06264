#include "gui/panes/map/maprequestfilter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The absolute, cleaned path of a file, so that "map/../x" cannot leave the folder.
QString CleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

MapRequestFilter::MapRequestFilter(const QString& pagePath, MapTileSource tiles, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent),
      pagePath_(CleanPath(pagePath)),
      bundleFolder_(CleanPath(QFileInfo(pagePath).absolutePath() + "/map") + '/'),
      tiles_(std::move(tiles)) {}

bool MapRequestFilter::Allows(const QUrl& url) const {
    if (url.isLocalFile()) {
        const QString path = CleanPath(url.toLocalFile());
        return path == pagePath_ || path.startsWith(bundleFolder_);
    }
    if (url.scheme() == "data") {
        return true;  // pictures the page's style sheets carry inline
    }
    return tiles_.Serves(url);
}

void MapRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!Allows(info.requestUrl())) {
        info.block(true);
    }
}
