/*
 * Tests whether a server answers a HEAD request. Start asks at once, or, while a reply is
 * outstanding, stores the URL in next_, where a later call replaces an earlier one. OnReply emits
 * finished() and then asks the stored URL. reply_ is a guarded pointer, so running() is true only
 * while a request is outstanding.
 */
#include "gui/panes/map/connectioncheck.h"

#include "gui/panes/map/maptilesource.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

ConnectionCheck::ConnectionCheck(QObject* parent) : QObject(parent) {}

void ConnectionCheck::Start(const QUrl& url) {
    if (running()) {
        next_ = url;
        return;
    }
    Ask(url);
}

void ConnectionCheck::Ask(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, MapTileSource::kUserAgent);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_.head(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnReply(reply); });
}

void ConnectionCheck::OnReply(QNetworkReply* reply) {
    // Any status line from the server, even an error page, means it was reached.
    const bool online = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    reply->deleteLater();
    reply_.clear();
    emit finished(online);
    // running() is tested again because a slot of finished() may call Start, which then asks at
    // once; next_ then waits for that reply.
    if (!next_.isEmpty() && !running()) {
        Ask(std::exchange(next_, QUrl()));
    }
}
