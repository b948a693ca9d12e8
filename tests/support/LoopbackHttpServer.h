#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpSocket;

namespace Tamrix::Test {

// An HTTP/1.1 server on 127.0.0.1 at a free port for tests of web clients,
// plain or over TLS. It records every request as it came and answers with
// scripted replies, one connection per request.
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
        // Held until OpenGate has been called once for it.
        bool WaitForGate = false;
    };

    struct Reply
    {
        int Status = 200;
        // Written after the status instead of its usual phrase; empty writes none.
        std::optional<QByteArray> Reason;
        Headers ReplyHeaders;
        QList<Chunk> Chunks;
        // Announces more body than it sends, then closes the connection.
        bool CloseMidBody = false;
        // Reads the request and never answers.
        bool NoAnswer = false;
        // The body gzip-encoded, each chunk flushed so it can be decoded alone.
        bool Gzip = false;
        // Streams this many bytes of this file from Offset after the chunks,
        // as fast as the connection takes them (Content-Length counts them).
        QString BodyFile;
        qint64 BodyOffset = 0;
        qint64 BodyFileBytes = 0;
        // Announces no Content-Length: the body goes out chunked.
        bool NoLength = false;

        static Reply Body(int status, const QByteArray& body,
                          const QByteArray& contentType = QByteArrayLiteral("application/json"));
        // A text/event-stream reply with one chunk per entry.
        static Reply EventStream(const QList<QByteArray>& chunks);
    };

    // A certificate authority of its own and a server certificate for
    // 127.0.0.1 that it signed, made with the openssl tool.
    struct TlsFixture
    {
        QSslCertificate Authority;
        QSslConfiguration Server;
    };
    // None when openssl failed; the files go to the test's scratch folder.
    static std::optional<TlsFixture> MakeTlsFixture();

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    // Speaks https with this configuration.
    explicit LoopbackHttpServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool IsListening() const;
    quint16 Port() const;
    // http://127.0.0.1:port followed by the path.
    QUrl Url(const QString& path = QStringLiteral("/")) const;

    // Replies go out in the order given; the last one repeats. Without any a
    // request gets 404.
    void Enqueue(const Reply& reply);
    QList<Request> Requests() const;
    // While set, each reply is made from its request instead of the queue:
    // for a server that checks what it gets.
    void SetResponder(std::function<Reply(const Request&)> responder);
    // Lets the next held chunk go; a gate opened before a chunk waits for it
    // lets that chunk pass at once.
    void OpenGate();

signals:
    void RequestReceived();

private:
    struct Sending;

    void OnConnection();
    void OnData(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const Reply& reply);
    void SendNext(const std::shared_ptr<Sending>& sending);
    Reply NextReply();
    void StreamFile(QTcpSocket* socket, const Reply& reply);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QList<Request> m_requests;
    QList<Reply> m_replies;
    std::function<Reply(const Request&)> m_responder;
    int m_openGates = 0;
    QList<std::shared_ptr<Sending>> m_held;
};

} // namespace Tamrix::Test
