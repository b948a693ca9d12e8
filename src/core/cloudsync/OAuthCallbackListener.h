#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace Ostrane::Core::CloudSync {

// The one-shot loopback listener of a Google sign-in: 127.0.0.1 at a port
// the system picks. It reads one request head at a time, at most
// MaxHeadBytes within the head time limit, and closes unanswered every
// request that is not a GET of the callback path with the expected state:
// another page of the browser, a stray or forged request. The first request
// that matches is reported once; the listener then takes no more and
// answers it through Respond. UI thread.
class OAuthCallbackListener : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxHeadBytes = 8192;
    static constexpr std::chrono::milliseconds DefaultHeadTimeout{5000};
    static constexpr QStringView CallbackPath = u"/oauth/callback";

    explicit OAuthCallbackListener(QString expectedState, std::chrono::milliseconds headTimeout = DefaultHeadTimeout,
                                   QObject* parent = nullptr);
    ~OAuthCallbackListener() override;

    // False when the port could not be opened.
    bool Listen();
    quint16 Port() const;
    // "http://127.0.0.1:{port}/oauth/callback"
    QString RedirectUri() const;

    // The page to the matched request, then the connection closes.
    void Respond(const QString& message);

    // The query of a head that starts with "GET /oauth/callback?", up to the
    // first space; none for any other head or an empty query.
    static std::optional<QString> QueryOfHead(const QByteArray& head);
    // Pieces without "=" are skipped, a later key replaces an earlier one,
    // "+" stays "+".
    static QHash<QString, QString> ParseQuery(const QString& query);
    static QString CallbackHtml(const QString& message);
    // Status line, headers and page, as the browser gets them.
    static QByteArray AnswerBytes(const QString& message);

signals:
    void Received(const QHash<QString, QString>& query);

private:
    void TakeNext();
    void OnReadable();
    void Drop();

    QString m_expectedState;
    std::chrono::milliseconds m_headTimeout;
    std::unique_ptr<QTcpServer> m_server;
    QPointer<QTcpSocket> m_current;
    QByteArray m_head;
    QTimer m_headTimer;
    bool m_matched = false;
};

} // namespace Ostrane::Core::CloudSync
