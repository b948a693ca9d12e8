#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace Tamrix::Test {

// Debian's lighttpd with mod_webdav, serving a private folder on 127.0.0.1 at
// a port of its own, with Basic authentication of one user. It is answering
// once the constructor returns (check IsRunning) and stops with the object,
// so tests run side by side, each with its own server.
class WebDavTestServer
{
public:
    WebDavTestServer();
    ~WebDavTestServer();
    WebDavTestServer(const WebDavTestServer&) = delete;
    WebDavTestServer& operator=(const WebDavTestServer&) = delete;

    bool IsRunning() const { return m_error.isEmpty(); }
    // Why it is not running, with the server's own log.
    const QString& ErrorText() const { return m_error; }

    quint16 Port() const { return m_port; }
    // http://127.0.0.1:port followed by the path, which may hold any
    // characters.
    QUrl Url(const QString& path = QStringLiteral("/")) const;
    QString User() const { return QStringLiteral("tamrix"); }
    // Not ASCII, so that clients must send it as UTF-8.
    const QString& Password() const { return m_password; }
    // The folder the server serves: tests arrange and check files here.
    QString DocumentRoot() const;

private:
    bool Start();
    QString ServerLog() const;

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_password;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace Tamrix::Test
