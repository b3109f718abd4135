/*
 * Localhost HTTP server for tests. Each socket gets a readyRead handler that parses one request,
 * records its path and host, detaches itself and answers from the route table: all at once, byte
 * by byte on a timer, or as filler streamed while the socket drains. ProxyScope points the
 * application proxy at the server while it lives.
 */
#include "support/local_http_server.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace rowcrate::test
{

namespace
{

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    default:
        // Any status without its own case is labelled "Not Found", so 500 would go out as "500 Not
        // Found".
        return "Not Found";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    // With no port given the system picks a free one, which port() and base() then report.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    // Returns until a full request line is buffered; header lines that are not yet buffered are
    // not waited for, because the handler detaches below.
    if (!socket->canReadLine())
        return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    QByteArray path = requestLine.value(1);
    QByteArray host;
    if (path.startsWith("http://")) {
        const QUrl url(QString::fromLatin1(path));
        host = url.host().toLatin1();
        if (url.port() > 0)
            host += ':' + QByteArray::number(url.port());
        path = url.path(QUrl::FullyEncoded).toLatin1();
    }
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        if (line.isEmpty())
            break;
        if (host.isEmpty() && line.toLower().startsWith("host:"))
            host = line.mid(5).trimmed();
    }
    requested.append(path);
    requestedHosts.append(host);
    // Detached so that later data on the connection is never parsed as a second request.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const auto found = routes.constFind(path);
    const Response response = found != routes.cend() ? *found : Response{"missing", 404};
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    // Content-Length counts the whole body plus the streamed bytes even when sendBytes cuts the
    // body short, so the client sees a truncated response.
    head += "Content-Length: " + QByteArray::number(response.body.size() + response.streamBytes) +
            "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.trickleMs > 0)
        return trickle(socket, response.body, response.trickleMs);
    const QByteArray sent =
        response.sendBytes < 0 ? response.body : response.body.left(response.sendBytes);
    socket->write(sent);
    bytesSent += sent.size();
    if (response.streamBytes > 0)
        return stream(socket, response.streamBytes);
    socket->flush();
    socket->disconnectFromHost();
}

void LocalHttpServer::trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
{
    auto *timer = new QTimer(socket);
    timer->setInterval(intervalMs);
    // Held by a shared pointer because the connected lambda cannot change its own captures; a
    // 3-byte body takes four ticks, and the last one closes the connection.
    auto at = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [this, socket, body, at] {
        if (*at >= body.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*at)++, 1));
        ++bytesSent;
    });
    timer->start();
}

void LocalHttpServer::stream(QTcpSocket *socket, qint64 left)
{
    // Written as the socket drains, so the test holds a few chunks at most.
    static const QByteArray chunk(64 * 1024, 'x');
    auto remaining = std::make_shared<qint64>(left);
    auto more = [this, socket, remaining] {
        // Refills only while less than four chunks (256 KiB) are queued, so 200 KiB left goes out
        // as 64, 64, 64 and 8 KiB.
        while (*remaining > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
            const qint64 size = std::min<qint64>(*remaining, chunk.size());
            socket->write(chunk.constData(), size);
            *remaining -= size;
            bytesSent += size;
        }
        if (*remaining == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // Called once directly to start, because bytesWritten fires only after something has been
    // written.
    more();
}

ProxyScope::ProxyScope(const LocalHttpServer &server)
    : m_previous(QNetworkProxy::applicationProxy())
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
}

ProxyScope::~ProxyScope()
{
    QNetworkProxy::setApplicationProxy(m_previous);
}

} // namespace rowcrate::test
