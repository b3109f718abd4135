#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>

namespace rowcrate::test
{

/**
 * A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers GET requests from a table of paths,
 * 404 for anything else, one request per connection. A response can be cut short: the server
 * then announces the whole body but sends only `sendBytes` of it and closes the connection.
 */
class LocalHttpServer : public QObject
{
    Q_OBJECT

  public:
    struct Response {
        QByteArray body;
        int status = 200;
        qsizetype sendBytes = -1; ///< -1: the whole body
    };

    LocalHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    QMap<QByteArray, Response> routes;
    QList<QByteArray> requested;

  private:
    void serve(QTcpSocket *socket);
    QTcpServer m_server;
};

} // namespace rowcrate::test
