#include "core/cloudsync/OAuthCallbackListener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace Ostrane::Core::CloudSync {
namespace {

const QByteArray HeadEnd = QByteArrayLiteral("\r\n\r\n");
const QString CallbackRequestStart = QStringLiteral("GET /oauth/callback?");

QString HtmlEncode(const QString& text)
{
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            encoded += QStringLiteral("&lt;");
            break;
        case u'>':
            encoded += QStringLiteral("&gt;");
            break;
        case u'&':
            encoded += QStringLiteral("&amp;");
            break;
        case u'"':
            encoded += QStringLiteral("&quot;");
            break;
        case u'\'':
            encoded += QStringLiteral("&#39;");
            break;
        default:
            if (c.unicode() >= 0xA0 && c.unicode() <= 0xFF)
                encoded += QStringLiteral("&#") + QString::number(c.unicode()) + u';';
            else
                encoded += c;
        }
    }
    return encoded;
}

} // namespace

OAuthCallbackListener::OAuthCallbackListener(QString expectedState, std::chrono::milliseconds headTimeout,
                                             QObject* parent)
    : QObject(parent)
    , m_expectedState(std::move(expectedState))
    , m_headTimeout(headTimeout)
    , m_server(std::make_unique<QTcpServer>())
{
    m_headTimer.setSingleShot(true);
    connect(&m_headTimer, &QTimer::timeout, this, &OAuthCallbackListener::Drop);
    connect(m_server.get(), &QTcpServer::newConnection, this, &OAuthCallbackListener::TakeNext);
}

OAuthCallbackListener::~OAuthCallbackListener()
{
    if (m_current)
        m_current->abort();
}

bool OAuthCallbackListener::Listen()
{
    return m_server->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 OAuthCallbackListener::Port() const
{
    return m_server->serverPort();
}

QString OAuthCallbackListener::RedirectUri() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(Port()) + CallbackPath;
}

void OAuthCallbackListener::TakeNext()
{
    if (m_matched || m_current || !m_server->hasPendingConnections())
        return;
    QTcpSocket* connection = m_server->nextPendingConnection();
    connection->setParent(this);
    m_current = connection;
    m_head.clear();
    connect(connection, &QTcpSocket::readyRead, this, &OAuthCallbackListener::OnReadable);
    // A peer that goes before its head is complete gets nothing.
    connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
        if (connection == m_current && !m_matched)
            Drop();
    });
    m_headTimer.start(m_headTimeout);
    OnReadable();
}

void OAuthCallbackListener::OnReadable()
{
    if (!m_current || m_matched)
        return;
    m_head += m_current->read(MaxHeadBytes - m_head.size());
    if (!m_head.contains(HeadEnd)) {
        if (m_head.size() >= MaxHeadBytes)
            Drop();
        return;
    }
    const std::optional<QString> query = QueryOfHead(m_head);
    if (!query) {
        Drop();
        return;
    }
    const QHash<QString, QString> values = ParseQuery(*query);
    const auto state = values.constFind(QStringLiteral("state"));
    if (state == values.cend() || *state != m_expectedState) {
        Drop();
        return;
    }
    m_matched = true;
    m_headTimer.stop();
    m_server->close();
    emit Received(values);
}

void OAuthCallbackListener::Drop()
{
    m_headTimer.stop();
    if (QTcpSocket* connection = m_current) {
        m_current.clear();
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
        connection->deleteLater();
    }
    TakeNext();
}

void OAuthCallbackListener::Respond(const QString& message)
{
    QTcpSocket* connection = m_current;
    if (!m_matched || !connection)
        return;
    m_current.clear();
    // Outlives the listener until the page is out.
    connection->setParent(nullptr);
    disconnect(connection, nullptr, this, nullptr);
    connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QTcpSocket::errorOccurred, connection, &QObject::deleteLater);
    connection->write(AnswerBytes(message));
    // Sends what is written, then closes.
    connection->disconnectFromHost();
}

std::optional<QString> OAuthCallbackListener::QueryOfHead(const QByteArray& head)
{
    const QString text = QString::fromLatin1(head);
    if (!text.startsWith(CallbackRequestStart))
        return std::nullopt;
    const qsizetype start = CallbackRequestStart.size();
    const qsizetype space = text.indexOf(u' ', start);
    if (space <= start)
        return std::nullopt;
    return text.mid(start, space - start);
}

QHash<QString, QString> OAuthCallbackListener::ParseQuery(const QString& query)
{
    QHash<QString, QString> values;
    for (const QString& piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            continue;
        values.insert(QUrl::fromPercentEncoding(piece.left(equals).toUtf8()),
                      QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8()));
    }
    return values;
}

QString OAuthCallbackListener::CallbackHtml(const QString& message)
{
    return QStringLiteral("<!doctype html><meta charset=\"utf-8\"><title>Google 登录</title><body "
                          "style=\"font-family:system-ui;padding:32px;line-height:1.6\"><h2>") +
           HtmlEncode(message) + QStringLiteral("</h2><p>请返回应用。</p></body>");
}

QByteArray OAuthCallbackListener::AnswerBytes(const QString& message)
{
    const QByteArray body = CallbackHtml(message).toUtf8();
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Cache-Control: no-store\r\n"
                             "Content-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + body;
}

} // namespace Ostrane::Core::CloudSync
