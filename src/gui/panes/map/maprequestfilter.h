#pragma once

#include "gui/panes/map/maptilesource.h"

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps the map's browser to the page's own files and the tile server: every other request
// (another web address, a file outside the page's folder, any other scheme) is blocked.
// The browser engine calls it on its own I/O thread; it holds only state set at construction.
class MapRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    // `pagePath` is the page's file; its scripts and styles live in the folder "map" beside it.
    MapRequestFilter(const QString& pagePath, MapTileSource tiles, QObject* parent = nullptr);

    // Whether the browser may load `url`.
    bool Allows(const QUrl& url) const;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const QString pagePath_;
    const QString bundleFolder_;  // with a trailing '/'
    const MapTileSource tiles_;
};
