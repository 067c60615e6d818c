// A small HTTP server on 127.0.0.1 for the publishing tests: it records each request line and
// answers with the next prepared response, after an optional delay or never; or with a body that
// never ends, a chunk of StreamBody's bytes at a time.
#pragma once
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

struct TTestResponse {
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    int DelayMs = 0;
    bool Never = false;
    // An endless body: ChunkBytes every ChunkIntervalMs until the client goes.
    bool Endless = false;
    int ChunkBytes = 0;
    int ChunkIntervalMs = 0;
};

// The bytes of a long body from offset on: letters a to z over and over.
inline QByteArray StreamBody(qint64 Offset, qint64 Count)
{
    QByteArray bytes(Count, Qt::Uninitialized);
    for (qint64 i = 0; i < Count; ++i)
        bytes[i] = char('a' + (Offset + i) % 26);
    return bytes;
}

class THttpTestServer : public QObject {
public:
    THttpTestServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }
    quint16 Port() const { return Server.serverPort(); }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }

    QList<TTestResponse> Responses;  // taken in order; the last one repeats
    QList<QByteArray> RequestLines;
    QList<QByteArray> Requests;

private:
    void Read(QTcpSocket *socket)
    {
        QByteArray &buffer = Buffers[socket];
        buffer += socket->readAll();
        const int end = int(buffer.indexOf("\r\n\r\n"));
        if (end < 0)
            return;
        const QByteArray request = buffer.left(end);
        buffer.remove(0, end + 4);
        Requests << request;
        RequestLines << request.left(request.indexOf("\r\n"));
        const TTestResponse r = Responses.isEmpty() ? TTestResponse{}
                                : Responses.size() > 1 ? Responses.takeFirst()
                                                       : Responses.first();
        if (r.Never)
            return;
        QPointer<QTcpSocket> guard(socket);
        if (r.Endless) {
            socket->write("HTTP/1.1 " + QByteArray::number(r.Status) + " " + r.Reason
                          + "\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
            auto *feed = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            QObject::connect(feed, &QTimer::timeout, socket, [socket, sent, r] {
                socket->write(StreamBody(*sent, r.ChunkBytes));
                *sent += r.ChunkBytes;
            });
            QObject::connect(socket, &QTcpSocket::disconnected, feed, &QTimer::stop);
            feed->start(r.ChunkIntervalMs);
            return;
        }
        QTimer::singleShot(r.DelayMs, this, [guard, r] {
            if (!guard)
                return;
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.Status) + " " + r.Reason + "\r\n";
            answer += "Content-Type: text/html\r\nX-Test: yes\r\nContent-Length: " +
                      QByteArray::number(r.Body.size()) + "\r\nConnection: close\r\n\r\n";
            guard->write(answer);
            guard->write(r.Body);  // shared, not copied: a long body costs the loop nothing
            guard->disconnectFromHost();
        });
    }

    QTcpServer Server;
    QHash<QTcpSocket *, QByteArray> Buffers;
};
