/*
 * Reads a tile address template once into three values: the template itself (the default when the
 * given one is invalid), a sample address with every placeholder filled, and the lower-cased host
 * pattern. CheckUrl hands out the sample; Serves compares a request's scheme and port with the
 * sample's and its host with the pattern; attribution is derived from the pattern. FromOption
 * prefers a valid template from the environment variable over the option.
 */
#include "gui/panes/map/maptilesource.h"

#include "core/settings/vieweroptions.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The template with its placeholders filled in: zoom 0, tile 0/0, server "a".
QString Filled(QString text) {
    return text.replace("{s}", "a").replace("{z}", "0").replace("{x}", "0").replace("{y}", "0");
}

// The host part of a template, placeholders kept ("{s}.tile.example.org").
QString HostOf(const QString& urlTemplate) {
    const int start = urlTemplate.indexOf("://") + 3;
    int end = urlTemplate.size();
    for (const QChar stop : {QChar('/'), QChar(':'), QChar('?'), QChar('#')}) {
        const int at = urlTemplate.indexOf(stop, start);
        if (at >= 0 && at < end) {
            end = at;
        }
    }
    return urlTemplate.mid(start, end - start).toLower();
}

}  // namespace

MapTileSource MapTileSource::FromOption(const std::string& optionValue) {
    const char* chosen = std::getenv(kEnvironmentVariable);
    // An unset or invalid environment value falls through to the option's template.
    if (chosen != nullptr && ViewerOptions::IsMapTileUrl(chosen)) {
        return MapTileSource(chosen);
    }
    return MapTileSource(optionValue);
}

MapTileSource::MapTileSource(const std::string& urlTemplate)
    : template_(QString::fromStdString(ViewerOptions::IsMapTileUrl(urlTemplate)
                                           ? urlTemplate
                                           : ViewerOptions::kDefaultMapTileUrl)),
      sample_(Filled(template_)),
      hostPattern_(HostOf(template_)) {}

QString MapTileSource::attribution() const {
    if (hostPattern_.endsWith("tile.openstreetmap.org")) {
        return QString::fromUtf8("© OpenStreetMap contributors");
    }
    // Every "{s}." is removed: "{s}.tile.x.org" gives "tile.x.org".
    return QString(hostPattern_).remove("{s}.");
}

QUrl MapTileSource::CheckUrl() const {
    return sample_;
}

bool MapTileSource::Serves(const QUrl& url) const {
    // Filling in the default port makes an explicit :443 on an https address equal to no port at
    // all.
    const int defaultPort = sample_.scheme() == "https" ? 443 : 80;
    if (url.scheme() != sample_.scheme() || url.port(defaultPort) != sample_.port(defaultPort)) {
        return false;
    }
    const QString host = url.host().toLower();
    const qsizetype letter = hostPattern_.indexOf("{s}");
    if (letter < 0) {
        return host == hostPattern_;
    }
    // "{s}" stands for one name of letters, digits and dashes.
    const QString before = hostPattern_.left(letter);
    const QString after = hostPattern_.mid(letter + 3);
    // The host must be longer than the fixed parts so the server part holds at least one
    // character: against "{s}.tile.x.org", "b.tile.x.org" gives "b" and passes, "tile.x.org" fails
    // on length, and "a.b.tile.x.org" gives "a.b" and fails on the dot.
    if (host.size() <= before.size() + after.size() || !host.startsWith(before) ||
        !host.endsWith(after)) {
        return false;
    }
    const QString server = host.mid(before.size(), host.size() - before.size() - after.size());
    return std::all_of(server.begin(), server.end(), [](QChar c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}
