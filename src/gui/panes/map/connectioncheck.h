#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

// Whether the tile server can be reached: a short HEAD request that never blocks. Any answer of
// the server counts as online; no answer within the timeout, a refused connection or an unknown
// host as offline. GUI thread (the thread it lives in) only.
class ConnectionCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 4000;

    explicit ConnectionCheck(QObject* parent = nullptr);

    // Asks `url`; finished() tells the answer. A check still under way is answered first and
    // this one then starts.
    void Start(const QUrl& url);
    bool running() const { return !reply_.isNull(); }

signals:
    void finished(bool online);

private:
    void Ask(const QUrl& url);
    void OnReply(QNetworkReply* reply);

    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QUrl next_;  // asked for while a check was under way
};
