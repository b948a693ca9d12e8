#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace Tamrix::Test {

namespace {

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 416:
        return "Range Not Satisfiable";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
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

// One gzip member written piece by piece; each piece is flushed so that the
// reader can decode it before the next one is sent.
class GzipEncoder
{
public:
    GzipEncoder() { deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY); }
    ~GzipEncoder() { deflateEnd(&m_stream); }
    GzipEncoder(const GzipEncoder&) = delete;
    GzipEncoder& operator=(const GzipEncoder&) = delete;

    QByteArray Encode(const QByteArray& data, bool last)
    {
        QByteArray output;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        m_stream.avail_in = static_cast<uInt>(data.size());
        char buffer[16384];
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
            m_stream.avail_out = sizeof buffer;
            deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            output.append(buffer, static_cast<qsizetype>(sizeof buffer - m_stream.avail_out));
        } while (m_stream.avail_out == 0);
        return output;
    }

private:
    z_stream m_stream{};
};

bool RunOpenssl(const QStringList& arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

struct LoopbackHttpServer::Sending
{
    QPointer<QTcpSocket> Socket;
    Reply Answer;
    qsizetype Next = 0;
    bool GatePassed = false;
    bool DelayPassed = false;
    std::unique_ptr<GzipEncoder> Gzip;
};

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

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::EventStream(const QList<QByteArray>& chunks)
{
    Reply reply;
    reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream")});
    for (const QByteArray& chunk : chunks)
        reply.Chunks.append({chunk, 0});
    return reply;
}

std::optional<LoopbackHttpServer::TlsFixture> LoopbackHttpServer::MakeTlsFixture()
{
    const QString caKey = ScratchPath(QStringLiteral("tls-ca.key"));
    const QString ca = ScratchPath(QStringLiteral("tls-ca.pem"));
    const QString key = ScratchPath(QStringLiteral("tls-server.key"));
    const QString request = ScratchPath(QStringLiteral("tls-server.csr"));
    const QString certificate = ScratchPath(QStringLiteral("tls-server.pem"));
    const QString extensions = ScratchPath(QStringLiteral("tls-server.ext"));
    QFile extensionFile(extensions);
    if (!extensionFile.open(QIODevice::WriteOnly) ||
        extensionFile.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0)
        return std::nullopt;
    extensionFile.close();
    const bool made =
        RunOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey,
                    QStringLiteral("-out"), ca, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Loopback Test Authority")}) &&
        RunOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), request,
                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
        RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), ca, QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), extensions});
    if (!made)
        return std::nullopt;
    TlsFixture fixture;
    fixture.Authority = QSslCertificate(ReadFile(ca));
    fixture.Server.setLocalCertificate(QSslCertificate(ReadFile(certificate)));
    fixture.Server.setPrivateKey(QSslKey(ReadFile(key), QSsl::Rsa));
    if (fixture.Authority.isNull() || fixture.Server.localCertificate().isNull() ||
        fixture.Server.privateKey().isNull())
        return std::nullopt;
    return fixture;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::newConnection, this, &LoopbackHttpServer::OnConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent)
    , m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // Connections come out of the queue only once their handshake is done.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::OnConnection);
    m_server = std::move(server);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::IsListening() const
{
    return m_server->isListening();
}

quint16 LoopbackHttpServer::Port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::Url(const QString& path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(Port())
                    .arg(path));
}

void LoopbackHttpServer::Enqueue(const Reply& reply)
{
    m_replies.append(reply);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    return m_requests;
}

void LoopbackHttpServer::SetResponder(std::function<Reply(const Request&)> responder)
{
    m_responder = std::move(responder);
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
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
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
    const Reply reply = m_responder ? m_responder(request) : NextReply();
    emit RequestReceived();
    if (!reply.NoAnswer)
        Answer(socket, reply);
}

void LoopbackHttpServer::OpenGate()
{
    ++m_openGates;
    while (m_openGates > 0 && !m_held.isEmpty()) {
        --m_openGates;
        const std::shared_ptr<Sending> sending = m_held.takeFirst();
        sending->GatePassed = true;
        SendNext(sending);
    }
}

void LoopbackHttpServer::Answer(QTcpSocket* socket, const Reply& reply)
{
    qint64 total = reply.BodyFile.isEmpty() ? 0 : reply.BodyFileBytes;
    bool paced = reply.Gzip;
    for (const Chunk& chunk : reply.Chunks) {
        total += chunk.Data.size();
        paced = paced || chunk.DelayMs > 0 || chunk.WaitForGate;
    }
    const QByteArray reason = reply.Reason ? *reply.Reason : QByteArray(ReasonPhrase(reply.Status));
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + reason + "\r\n";
    for (const auto& [name, value] : reply.ReplyHeaders)
        head += name + ": " + value + "\r\n";
    if (reply.Gzip)
        head += "Content-Encoding: gzip\r\n";
    // Paced bodies end where the connection closes.
    if (reply.CloseMidBody)
        head += "Content-Length: " + QByteArray::number(total + 1000) + "\r\n";
    else if (!paced && !reply.NoLength)
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    if (reply.NoLength && !paced && reply.BodyFile.isEmpty()) {
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        socket->write(head);
        for (const Chunk& chunk : reply.Chunks) {
            if (!chunk.Data.isEmpty())
                socket->write(QByteArray::number(chunk.Data.size(), 16) + "\r\n" + chunk.Data + "\r\n");
        }
        socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    if (!reply.BodyFile.isEmpty()) {
        for (const Chunk& chunk : reply.Chunks)
            socket->write(chunk.Data);
        StreamFile(socket, reply);
        return;
    }
    auto sending = std::make_shared<Sending>();
    sending->Socket = socket;
    sending->Answer = reply;
    if (reply.Gzip)
        sending->Gzip = std::make_unique<GzipEncoder>();
    SendNext(sending);
}

// Each chunk at its delay after the one before, a held one once its gate
// opened; the connection closes after the last.
void LoopbackHttpServer::SendNext(const std::shared_ptr<Sending>& sending)
{
    QTcpSocket* socket = sending->Socket;
    if (!socket)
        return;
    const QList<Chunk>& chunks = sending->Answer.Chunks;
    while (sending->Next < chunks.size()) {
        const Chunk& chunk = chunks.at(sending->Next);
        if (chunk.WaitForGate && !sending->GatePassed) {
            if (m_openGates == 0) {
                m_held.append(sending);
                return;
            }
            --m_openGates;
            sending->GatePassed = true;
        }
        if (chunk.DelayMs > 0 && !sending->DelayPassed) {
            sending->DelayPassed = true;
            QTimer::singleShot(chunk.DelayMs, socket, [this, sending] { SendNext(sending); });
            return;
        }
        sending->GatePassed = false;
        sending->DelayPassed = false;
        ++sending->Next;
        socket->write(sending->Gzip ? sending->Gzip->Encode(chunk.Data, false) : chunk.Data);
    }
    if (sending->Gzip)
        socket->write(sending->Gzip->Encode({}, true));
    socket->disconnectFromHost();
}

void LoopbackHttpServer::StreamFile(QTcpSocket* socket, const Reply& reply)
{
    auto* file = new QFile(reply.BodyFile, socket);
    if (!file->open(QIODevice::ReadOnly) || !file->seek(reply.BodyOffset)) {
        socket->disconnectFromHost();
        return;
    }
    // Refills the socket whenever its buffer runs low, so memory stays small.
    auto left = std::make_shared<qint64>(reply.BodyFileBytes);
    auto refill = [socket, file, left] {
        while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
            const QByteArray piece = file->read(std::min<qint64>(*left, 256 * 1024));
            if (piece.isEmpty()) {
                *left = 0;
                break;
            }
            *left -= piece.size();
            socket->write(piece);
        }
        if (*left == 0) {
            *left = -1;
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

} // namespace Tamrix::Test
