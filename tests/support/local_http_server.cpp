#include "support/local_http_server.h"

#include <QTcpSocket>

namespace rowcrate::test
{

LocalHttpServer::LocalHttpServer()
{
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
    if (!socket->canReadLine())
        return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    const QByteArray path = requestLine.value(1);
    requested.append(path);
    const auto found = routes.constFind(path);
    const Response response = found != routes.cend() ? *found : Response{"missing", 404, -1};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                      (response.status == 200 ? " OK" : " Not Found") + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(response.sendBytes < 0 ? response.body : response.body.left(response.sendBytes));
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace rowcrate::test
