#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace Tamrix::Test {

namespace {

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray FindHeader(const LoopbackHttpServer::Headers& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

QByteArray LoopbackHttpServer::Request::Header(const QByteArray& name) const
{
    return FindHeader(RequestHeaders, name);
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::Body(int status, const QByteArray& body,
                                                          const QByteArray& contentType)
{
    Reply reply;
    reply.Status = status;
    reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), contentType});
    reply.Chunks.append({body, 0});
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::OnConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::IsListening() const
{
    return m_server.isListening();
}

quint16 LoopbackHttpServer::Port() const
{
    return m_server.serverPort();
}

QUrl LoopbackHttpServer::Url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
}

void LoopbackHttpServer::Enqueue(const Reply& reply)
{
    m_replies.append(reply);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    return m_requests;
}

LoopbackHttpServer::Reply LoopbackHttpServer::NextReply()
{
    if (m_replies.isEmpty())
        return Reply::Body(404, QByteArrayLiteral("no reply scripted"), QByteArrayLiteral("text/plain"));
    if (m_replies.size() == 1)
        return m_replies.constFirst();
    return m_replies.takeFirst();
}

void LoopbackHttpServer::OnConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::OnData(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    if (socket->property("answered").toBool())
        return;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    request.Method = requestLine.value(0);
    request.Path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.RequestHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = request.Header(QByteArrayLiteral("Content-Length")).toLongLong();
    if (buffer.size() - headerEnd - 4 < length)
        return;
    request.Body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("answered", true);
    m_requests.append(request);
    const Reply reply = NextReply();
    emit RequestReceived();
    if (!reply.NoAnswer)
        Answer(socket, reply);
}

void LoopbackHttpServer::Answer(QTcpSocket* socket, const Reply& reply)
{
    qsizetype total = 0;
    bool timed = false;
    for (const Chunk& chunk : reply.Chunks) {
        total += chunk.Data.size();
        timed = timed || chunk.DelayMs > 0;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonPhrase(reply.Status) + "\r\n";
    for (const auto& [name, value] : reply.ReplyHeaders)
        head += name + ": " + value + "\r\n";
    // Timed bodies end where the connection closes.
    if (reply.CloseMidBody)
        head += "Content-Length: " + QByteArray::number(total + 1000) + "\r\n";
    else if (!timed)
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    // Each chunk at its delay after the one before; the connection closes
    // after the last.
    int at = 0;
    for (const Chunk& chunk : reply.Chunks) {
        at += chunk.DelayMs;
        if (at == 0)
            socket->write(chunk.Data);
        else
            QTimer::singleShot(at, socket, [socket, data = chunk.Data] { socket->write(data); });
    }
    if (at == 0)
        socket->disconnectFromHost();
    else
        QTimer::singleShot(at, socket, [socket] { socket->disconnectFromHost(); });
}

} // namespace Tamrix::Test
