#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A map tile server on 127.0.0.1 for the map's tests, answering in the thread it lives in (the
// test's, while it waits): GET or HEAD of /Z/X/Y.png gives a 256 x 256 PNG in one colour with a
// grid, cacheable for a day; anything else a 404. It records what it was asked.
class TileServer : public QObject {
public:
    explicit TileServer(QColor colour = QColor(120, 170, 120)) : tile_(Tile(colour)) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // The tile address template of this server.
    std::string urlTemplate() const {
        return "http://127.0.0.1:" + std::to_string(port()) + "/{z}/{x}/{y}.png";
    }
    // Request lines ("GET /0/0/0.png") and User-Agent headers, in arrival order.
    const QStringList& requests() const { return requests_; }
    const QStringList& userAgents() const { return userAgents_; }
    int TileRequests() const { return requests_.filter(QRegularExpression("^GET /\\d+/")).size(); }
    // Stops answering: new connections are refused.
    void Close() { server_.close(); }

private:
    static QByteArray Tile(QColor colour) {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setPen(colour.darker(130));
        for (int at = 0; at < 256; at += 32) {
            painter.drawLine(at, 0, at, 255);
            painter.drawLine(0, at, 255, at);
        }
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void Read(QTcpSocket* socket) {
        QByteArray& pending = pending_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = pending.left(end).split('\n');
        pending_.remove(socket);
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QString method = QString::fromLatin1(request.value(0));
        const QString path = QString::fromLatin1(request.value(1));
        requests_ << method + " " + path;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:")) {
                userAgents_ << QString::fromLatin1(line.mid(11).trimmed());
            }
        }
        const bool tile = QRegularExpression("^/\\d+/\\d+/\\d+\\.png$").match(path).hasMatch();
        QByteArray answer = tile ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                   "Cache-Control: public, max-age=86400\r\n"
                                 : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
        const QByteArray body = tile ? tile_ : QByteArray("no such tile");
        answer +=
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        if (method != "HEAD") {
            answer += body;
        }
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray tile_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    QStringList userAgents_;
};
