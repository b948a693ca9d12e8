#include "WebDavTestServer.h"

#include "base/util/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tamrix::Test {

namespace {

using Ostrane::Core::UniqueFd;

constexpr int WaitMs = 20000;
// Where a socket-activated server finds its first listening socket.
constexpr int ActivatedFd = 3;

// A listening socket on 127.0.0.1 at a port the kernel picked. The server
// inherits it, so no other process can take the port between picking and
// listening.
UniqueFd ListenOnLoopback(quint16& port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), 64) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    port = ntohs(address.sin_port);
    return socket;
}

QString Quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

WebDavTestServer::WebDavTestServer()
    : m_password(QStringLiteral("pässwörd-") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    if (!Start() && m_error.isEmpty())
        m_error = QStringLiteral("lighttpd did not start");
}

WebDavTestServer::~WebDavTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(WaitMs)) {
        m_process.kill();
        m_process.waitForFinished(WaitMs);
    }
}

QUrl WebDavTestServer::Url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QString WebDavTestServer::DocumentRoot() const
{
    return m_folder.filePath(QStringLiteral("root"));
}

QString WebDavTestServer::ServerLog() const
{
    QFile log(m_folder.filePath(QStringLiteral("error.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool WebDavTestServer::Start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
        return false;
    }
    const QDir folder(m_folder.path());
    const QString users = folder.filePath(QStringLiteral("users"));
    const QString config = folder.filePath(QStringLiteral("lighttpd.conf"));
    if (!folder.mkpath(QStringLiteral("root")) || !folder.mkpath(QStringLiteral("uploads")) ||
        !WriteFile(users, (User() + u':' + m_password + u'\n').toUtf8()))
        return false;

    UniqueFd listening = ListenOnLoopback(m_port);
    if (!listening) {
        m_error = QStringLiteral("no loopback port: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const QString settings =
        QStringLiteral("server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_webdav\")\n"
                       "server.document-root = %1\n"
                       "server.bind = \"127.0.0.1\"\n"
                       "server.port = %2\n"
                       "server.systemd-socket-activation = \"enable\"\n"
                       "server.errorlog = %3\n"
                       "server.upload-dirs = (%4)\n"
                       // Tests change files behind the server's back.
                       "server.stat-cache-engine = \"disable\"\n"
                       "auth.backend = \"plain\"\n"
                       "auth.backend.plain.userfile = %5\n"
                       "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"Tamrix tests\", "
                       "\"require\" => \"valid-user\"))\n"
                       "webdav.activate = \"enable\"\n"
                       "webdav.is-readonly = \"disable\"\n")
            .arg(Quoted(DocumentRoot()))
            .arg(m_port)
            .arg(Quoted(folder.filePath(QStringLiteral("error.log"))),
                 Quoted(folder.filePath(QStringLiteral("uploads"))), Quoted(users));
    if (!WriteFile(config, settings.toUtf8())) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }

    // The shell's own pid is the server's once it execs, as the activation
    // protocol wants it.
    m_process.setProgram(QStringLiteral("sh"));
    m_process.setArguments({QStringLiteral("-c"),
                            QStringLiteral("export LISTEN_PID=$$ LISTEN_FDS=1; unset LISTEN_FDNAMES; "
                                           "exec lighttpd -D -f \"$0\""),
                            config});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    const int fd = listening.Get();
    m_process.setChildProcessModifier([fd] {
        // Gone with the test, even when it crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (fd == ActivatedFd)
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
        else
            ::dup2(fd, ActivatedFd);
    });
    m_process.start();
    if (!m_process.waitForStarted(WaitMs)) {
        m_error = QStringLiteral("lighttpd did not start: ") + m_process.errorString();
        return false;
    }
    // Only the server holds the socket now: should it fail, connections
    // are refused instead of waiting.
    listening = UniqueFd();

    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    QByteArray answer;
    if (probe.waitForConnected(WaitMs)) {
        probe.write("OPTIONS / HTTP/1.0\r\n\r\n");
        while (!answer.contains("\r\n") && probe.waitForReadyRead(WaitMs))
            answer += probe.readAll();
    }
    if (!answer.startsWith("HTTP/1.")) {
        m_process.waitForFinished(0);
        m_error = QStringLiteral("lighttpd did not answer: ") + QString::fromUtf8(m_process.readAll()) + ServerLog();
        return false;
    }
    return true;
}

} // namespace Tamrix::Test
