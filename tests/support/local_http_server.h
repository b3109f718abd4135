#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkProxy>
#include <QTcpServer>

namespace rowcrate::test
{

/**
 * A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers GET requests from a table of paths,
 * 404 for anything else, one request per connection. A response can be cut short: the server
 * then announces the whole body but sends only `sendBytes` of it and closes the connection.
 * It can also redirect (302 with `location`), send its body one byte every `trickleMs`, or
 * stream `streamBytes` bytes after the body without holding them, as servers that never end
 * would.
 *
 * Requests in absolute form ("GET http://host/path") are answered too, by their path, so the
 * server can stand in as the HTTP proxy of every host name (ProxyScope) and tell which hosts
 * were asked for.
 */
class LocalHttpServer : public QObject
{
    Q_OBJECT

  public:
    struct Response {
        QByteArray body;
        int status = 200;
        qsizetype sendBytes = -1; ///< -1: the whole body
        QByteArray location;      ///< with status 302: where to go instead
        int trickleMs = 0;        ///< > 0: one byte of the body at a time, this far apart
        qint64 streamBytes = 0;   ///< bytes sent after the body, made up as they go out
    };

    LocalHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    QMap<QByteArray, Response> routes;
    QList<QByteArray> requested;
    /// The host of each request ("127.0.0.1:port", "updates.example.org"), in order.
    QList<QByteArray> requestedHosts;
    /// Body bytes written to the sockets so far.
    qint64 bytesSent = 0;

  private:
    void serve(QTcpSocket *socket);
    void trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs);
    void stream(QTcpSocket *socket, qint64 left);
    QTcpServer m_server;
};

/// Sends every request of this process through `server` as its HTTP proxy while it lives.
class ProxyScope
{
  public:
    explicit ProxyScope(const LocalHttpServer &server);
    ~ProxyScope();
    ProxyScope(const ProxyScope &) = delete;
    ProxyScope &operator=(const ProxyScope &) = delete;

  private:
    QNetworkProxy m_previous;
};

} // namespace rowcrate::test
