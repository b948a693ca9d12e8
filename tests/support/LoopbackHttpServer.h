#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <utility>

class QTcpSocket;

namespace Tamrix::Test {

// An HTTP/1.1 server on 127.0.0.1 at a free port for tests of web clients.
// It records every request as it came and answers with scripted replies, one
// connection per request.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray Method;
        // With the query.
        QByteArray Path;
        Headers RequestHeaders;
        QByteArray Body;

        // The first header of that name, ignoring case; null when absent.
        QByteArray Header(const QByteArray& name) const;
    };

    struct Chunk
    {
        QByteArray Data;
        // Wait before sending it.
        int DelayMs = 0;
    };

    struct Reply
    {
        int Status = 200;
        Headers ReplyHeaders;
        QList<Chunk> Chunks;
        // Announces more body than it sends, then closes the connection.
        bool CloseMidBody = false;
        // Reads the request and never answers.
        bool NoAnswer = false;

        static Reply Body(int status, const QByteArray& body,
                          const QByteArray& contentType = QByteArrayLiteral("application/json"));
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool IsListening() const;
    quint16 Port() const;
    // http://127.0.0.1:port followed by the path.
    QUrl Url(const QString& path = QStringLiteral("/")) const;

    // Replies go out in the order given; the last one repeats. Without any a
    // request gets 404.
    void Enqueue(const Reply& reply);
    QList<Request> Requests() const;

signals:
    void RequestReceived();

private:
    void OnConnection();
    void OnData(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const Reply& reply);
    Reply NextReply();

    QTcpServer m_server;
    QList<Request> m_requests;
    QList<Reply> m_replies;
};

} // namespace Tamrix::Test
