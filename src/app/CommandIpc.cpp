#include "app/CommandIpc.h"

#include "app/RuntimePath.h"
#include "base/logging/AppLogger.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Ostrane::App {
namespace {

using Core::AppLogger;

// Every encoding the server accepts needs at most four bytes per character,
// so a stream longer than this cannot decode within the character limit.
constexpr qsizetype MaxCommandBytes = 4 * CommandIpc::MaxCommandChars + 4;
constexpr std::chrono::milliseconds ListenRetryDelay{1000};
constexpr std::chrono::milliseconds ConnectRetryDelay{20};

const char* const TooLongMessage = "IPC 指令超过 1 Mi 字符上限";

// A byte-order mark picks UTF-8, UTF-16 or UTF-32 and is dropped; anything
// else is UTF-8. Malformed sequences become U+FFFD.
QString DecodeCommand(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool IsBlank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The socket file sits in a folder only its user can enter; every accepted
// connection is still checked, before Qt wraps it, and refused unless its
// peer is this user or root.
class PeerCheckingServer final : public QLocalServer
{
public:
    using QLocalServer::QLocalServer;

protected:
    void incomingConnection(quintptr descriptor) override
    {
        const int fd = static_cast<int>(descriptor);
        ucred credentials{};
        socklen_t length = sizeof(credentials);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
            AppLogger::Warn(QStringLiteral("IPC: 无法识别连接方，已拒绝，errno=") + QString::number(errno));
            ::close(fd);
            return;
        }
        if (credentials.uid != ::geteuid() && credentials.uid != 0) {
            AppLogger::Warn(QStringLiteral("IPC: 已拒绝其他用户的连接，uid=") + QString::number(credentials.uid));
            ::close(fd);
            return;
        }
        QLocalServer::incomingConnection(descriptor);
    }
};

// One accepted connection: collects the bytes until the client closes, then
// decodes and dispatches them. Reports its end once through m_done.
class CommandReader final : public QObject
{
public:
    CommandReader(QLocalSocket* socket, std::chrono::milliseconds timeout, const CommandIpc::CommandCallback& callback,
                  std::function<void(CommandReader*)> done, QObject* parent)
        : QObject(parent)
        , m_socket(socket)
        , m_callback(callback)
        , m_done(std::move(done))
    {
        m_socket->setParent(this);
        m_stopwatch.start();
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &CommandReader::TimedOut);
        connect(m_socket, &QLocalSocket::readyRead, this, &CommandReader::Drain);
        connect(m_socket, &QLocalSocket::disconnected, this, &CommandReader::EndOfStream);
        connect(m_socket, &QLocalSocket::errorOccurred, this, &CommandReader::Failed);
        m_deadline.start(timeout);
        // A client that finished while it waited for a slot is already
        // closed; its text is in the socket's buffer.
        if (m_socket->state() == QLocalSocket::UnconnectedState)
            EndOfStream();
        else
            Drain();
    }

private:
    void Drain()
    {
        if (m_finished)
            return;
        m_bytes += m_socket->readAll();
        if (m_bytes.size() > MaxCommandBytes)
            Finish(QStringLiteral("IPC: 读取命令失败"), std::length_error(TooLongMessage));
    }

    void EndOfStream()
    {
        Drain();
        if (m_finished)
            return;
        const QString text = DecodeCommand(m_bytes);
        m_bytes.clear();
        if (text.size() > CommandIpc::MaxCommandChars) {
            Finish(QStringLiteral("IPC: 读取命令失败"), std::length_error(TooLongMessage));
            return;
        }
        if (!IsBlank(text))
            Dispatch(text);
        Finish();
    }

    void Dispatch(const QString& text)
    {
        AppLogger::Info(QStringLiteral("IPC: 收到命令，读取=") + QString::number(m_stopwatch.elapsed()) +
                        QStringLiteral("ms，字符数=") + QString::number(text.size()));
        // Nothing thrown by the callback may unwind into the event loop.
        try {
            m_callback(text);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("IPC: 读取命令失败"), exception);
        } catch (...) {
            AppLogger::Error(QStringLiteral("IPC: 读取命令失败"));
        }
    }

    void Failed(QLocalSocket::LocalSocketError error)
    {
        // The client's close is the normal end of a message.
        if (error == QLocalSocket::PeerClosedError) {
            EndOfStream();
            return;
        }
        if (!m_finished)
            Finish(QStringLiteral("IPC: 读取命令失败"), std::runtime_error(m_socket->errorString().toStdString()));
    }

    void TimedOut()
    {
        if (m_finished)
            return;
        AppLogger::Warn(QStringLiteral("IPC: 客户端未及时结束指令，已断开；其他连接继续接收"));
        Finish();
    }

    void Finish(const QString& message, const std::exception& exception)
    {
        AppLogger::Error(message, exception);
        Finish();
    }

    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        m_bytes.clear();
        m_socket->disconnect(this);
        m_socket->abort();
        m_done(this);
    }

    QLocalSocket* m_socket;
    const CommandIpc::CommandCallback& m_callback;
    std::function<void(CommandReader*)> m_done;
    QElapsedTimer m_stopwatch;
    QTimer m_deadline;
    QByteArray m_bytes;
    bool m_finished = false;
};

// Descriptor that closes itself.
class SocketDescriptor
{
public:
    explicit SocketDescriptor(int fd)
        : m_fd(fd)
    {}
    ~SocketDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;

    int Get() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

[[noreturn]] void ThrowErrno(int error, const char* what)
{
    throw std::system_error(error, std::generic_category(), what);
}

int RemainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// A Unix connect fails at once while nobody listens (the main instance may
// still be starting), so it is retried until the deadline.
int ConnectWithRetry(const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            ThrowErrno(errno, "IPC: 无法创建命令管道连接");
        SocketDescriptor socket(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return socket.Release();
        const int error = errno;
        if (error != ENOENT && error != ECONNREFUSED && error != EAGAIN)
            ThrowErrno(error, "IPC: 无法连接主实例的命令管道");
        if (deadline.hasExpired())
            ThrowErrno(ETIMEDOUT, "IPC: 等待主实例的命令管道超时");
        std::this_thread::sleep_for(std::min(ConnectRetryDelay, std::chrono::milliseconds(RemainingMs(deadline))));
    }
}

void WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written), MSG_NOSIGNAL);
        if (n >= 0) {
            written += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            ThrowErrno(errno, "IPC: 发送命令失败");
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, RemainingMs(deadline));
        if (ready == 0 || deadline.hasExpired())
            ThrowErrno(ETIMEDOUT, "IPC: 发送命令超时");
        if (ready < 0 && errno != EINTR)
            ThrowErrno(errno, "IPC: 发送命令失败");
    }
}

} // namespace

// Owns the server socket and the readers; lives on the pipe thread.
class CommandIpc::Listener final : public QObject
{
public:
    Listener(CommandCallback callback, QString path, std::chrono::milliseconds readTimeout)
        : m_callback(std::move(callback))
        , m_path(std::move(path))
        , m_readTimeout(readTimeout)
    {}

    // Runs on the pipe thread.
    void Start()
    {
        if (Listen())
            return;
        AppLogger::Error(QStringLiteral("IPC: 首次监听暂不可用，将自动重试"), ListenError());
        ScheduleRetry();
    }

private:
    bool Listen()
    {
        m_server = new PeerCheckingServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // Clients beyond the reading ones wait in the kernel's queue.
        m_server->setMaxPendingConnections(1);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::TakeConnections);
        if (m_path.isEmpty())
            return false;
        QLocalServer::removeServer(m_path);
        return m_server->listen(m_path);
    }

    std::runtime_error ListenError()
    {
        const QString text = m_path.isEmpty() ? QStringLiteral("没有可用的运行时目录")
                                              : m_server->errorString() + QStringLiteral(" (") + m_path + u')';
        std::runtime_error error(text.toStdString());
        delete m_server;
        m_server = nullptr;
        return error;
    }

    void ScheduleRetry()
    {
        QTimer::singleShot(ListenRetryDelay, this, [this] {
            if (Listen())
                return;
            AppLogger::Error(QStringLiteral("IPC: 建立命令监听失败"), ListenError());
            ScheduleRetry();
        });
    }

    void TakeConnections()
    {
        while (m_server && m_active < MaxConnections && m_server->hasPendingConnections()) {
            QLocalSocket* socket = m_server->nextPendingConnection();
            ++m_active;
            new CommandReader(
                socket, m_readTimeout, m_callback, [this](CommandReader* reader) { Ended(reader); }, this);
        }
    }

    void Ended(CommandReader* reader)
    {
        reader->deleteLater();
        --m_active;
        TakeConnections();
    }

    const CommandCallback m_callback;
    const QString m_path;
    const std::chrono::milliseconds m_readTimeout;
    QLocalServer* m_server = nullptr;
    int m_active = 0;
};

CommandIpc::CommandIpc(CommandCallback callback, const QString& pipeName, std::chrono::milliseconds readTimeout)
{
    m_listener = new Listener(std::move(callback), PipePath(pipeName), readTimeout);
    m_listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("Ostrane.CommandIpc"));
    m_thread.start();
    // The first listen happens before the constructor returns, so a client
    // started right after finds the pipe.
    QMetaObject::invokeMethod(
        m_listener, [listener = m_listener] { listener->Start(); }, Qt::BlockingQueuedConnection);
}

CommandIpc::~CommandIpc()
{
    Dispose();
    m_thread.wait();
}

void CommandIpc::Dispose()
{
    if (m_disposed.exchange(true))
        return;
    m_thread.quit();
}

QString CommandIpc::PipePath(const QString& pipeName)
{
    return RuntimePath(pipeName);
}

void CommandIpc::Send(const QString& text, const QString& pipeName)
{
    if (text.size() > MaxCommandChars)
        throw std::length_error(TooLongMessage);
    const QDeadlineTimer sendDeadline(SendTimeout);
    const QDeadlineTimer connectDeadline(ConnectTimeout);

    // Unpaired surrogates become U+FFFD (toUtf8 would write '?').
    QStringEncoder encoder(QStringConverter::Utf8);
    const QByteArray bytes = encoder.encode(text);

    const QByteArray path = QFile::encodeName(PipePath(pipeName));
    if (path.isEmpty())
        ThrowErrno(ENOENT, "IPC: 没有可用的运行时目录");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        ThrowErrno(ENAMETOOLONG, "IPC: 命令管道路径过长");
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const SocketDescriptor socket(ConnectWithRetry(address, connectDeadline));
    WriteAll(socket.Get(), bytes, sendDeadline);
    // Closing the socket ends the message.
}

} // namespace Ostrane::App
