#pragma once

#include <QString>
#include <QUrl>

#include <string>

// Where the map's tiles come from: an address template with {z}, {x}, {y} (and optionally {s},
// the server letter) as option.ini gives it, unless the environment variable KORVANE_MAP_TILES
// holds such a template. Read-only after construction, so any thread may ask it.
class MapTileSource {
public:
    static constexpr const char* kEnvironmentVariable = "KORVANE_MAP_TILES";
    // The User-Agent of every request to the tile server, as tile services ask for.
    static constexpr const char* kUserAgent =
        "KorvaneViewer/1.0 (Korvane in-car video recorder viewer)";

    // The template of `optionValue`, or of KORVANE_MAP_TILES when that is set and valid; an
    // invalid template falls back to the public OpenStreetMap service.
    static MapTileSource FromOption(const std::string& optionValue);
    explicit MapTileSource(const std::string& urlTemplate);

    const QString& urlTemplate() const { return template_; }
    // The credit the map shows for its tiles: the OpenStreetMap notice for any tile server
    // holding OpenStreetMap's own tiles, else the tile server's name.
    QString attribution() const;
    // One small, always present tile (zoom 0) that the connection check asks for.
    QUrl CheckUrl() const;
    // Whether a request to `url` goes to the tile server (scheme, host and port of the template;
    // any server letter in place of {s}).
    bool Serves(const QUrl& url) const;

private:
    QString template_;
    QUrl sample_;          // the template with its placeholders filled, for scheme, host and port
    QString hostPattern_;  // the template's host, "{s}" standing for any server letter
};
