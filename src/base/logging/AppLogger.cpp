#include "base/logging/AppLogger.h"

#include "base/logging/LogPrivacy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

#include <sys/utsname.h>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

struct LoggerState
{
    QMutex Lock;
    QList<LogEntry> Store;
    qint64 ProcessId = -1;
    quint64 LastSequence = 0;
    bool Verbose = false;

    LoggerState()
    {
        Store.reserve(256);
        ProcessId = static_cast<qint64>(::getpid());
        Verbose = qgetenv("TAMRIX_VERBOSE_LOG") == "1";
    }
};

LoggerState& State()
{
    static LoggerState state;
    return state;
}

QString OrUnknown(const QString& name)
{
    return name.isNull() ? QStringLiteral("unknown") : name;
}

QString RuntimeDescription()
{
    return QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
}

QString ArchitectureName()
{
#if defined(__x86_64__)
    return QStringLiteral("X64");
#elif defined(__aarch64__)
    return QStringLiteral("Arm64");
#elif defined(__i386__)
    return QStringLiteral("X86");
#else
    return QStringLiteral("Unknown");
#endif
}

QString OsDescription()
{
    utsname info{};
    if (::uname(&info) != 0)
        return QStringLiteral("Linux");
    return QString::fromLocal8Bit(info.sysname) + u' ' + QString::fromLocal8Bit(info.release) + u' ' +
           QString::fromLocal8Bit(info.version);
}

QString ExecutableDirectory()
{
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    return QFileInfo(executable.symLinkTarget()).absolutePath();
}

int CommandLineArgumentCount()
{
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = cmdline.readAll();
    return static_cast<int>(bytes.count('\0'));
}

// A verbose run shows its log as it is written: the log is kept in memory
// only, and a developer or a test driving the program from outside sees it
// nowhere else.
void EchoToStandardError(const LogEntry& entry)
{
    QString line = entry.ToLine();
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool AppLogger::IsVerbose()
{
    return State().Verbose;
}

void AppLogger::Debug(const QString& message)
{
    if (!IsVerbose())
        return;
    Write(QStringLiteral("DEBUG"), message);
}

void AppLogger::Info(const QString& message)
{
    Write(QStringLiteral("INFO"), message);
}

void AppLogger::Warn(const QString& message)
{
    Write(QStringLiteral("WARN"), message);
}

void AppLogger::Error(const QString& message)
{
    Write(QStringLiteral("ERROR"), message);
}

void AppLogger::Error(const QString& message, const std::exception& exception)
{
    Write(QStringLiteral("ERROR"), message, &exception);
}

void AppLogger::Write(const QString& level, const QString& message, const std::exception* exception)
{
    QString text = message;
    if (exception) {
        const QString exceptionMessage = QString::fromUtf8(exception->what());
        if (!exceptionMessage.isEmpty())
            text.replace(exceptionMessage, QStringLiteral("[异常消息已脱敏]"), Qt::CaseSensitive);
        text += QStringLiteral("\r\n") + LogPrivacy::DescribeException(*exception);
    }

    const QDateTime now = QDateTime::currentDateTime();
    LoggerState& state = State();
    QMutexLocker locker(&state.Lock);
    state.Store.append(
        LogEntry{now, level.isNull() ? QStringLiteral("INFO") : level, LogPrivacy::Redact(text), ++state.LastSequence});
    // Under the lock, so the echoed lines keep the store's order.
    if (state.Verbose)
        EchoToStandardError(state.Store.constLast());
    if (state.Store.size() > MaxEntries)
        state.Store.remove(0, state.Store.size() - MaxEntries);
}

void AppLogger::Startup(const QString& name)
{
    Info(QStringLiteral("========== Ostrane startup: ") + OrUnknown(name) + QStringLiteral(" =========="));
    Info(QStringLiteral("Runtime=") + RuntimeDescription() + u' ' + ArchitectureName() + QStringLiteral("; OS=") +
         OsDescription());
    if (!IsVerbose())
        return;
    Info(QStringLiteral("ProcessId=") + QString::number(State().ProcessId));
    Info(QStringLiteral("BaseDirectory=") + ExecutableDirectory());
    Info(QStringLiteral("CurrentDirectory=") + QDir::currentPath());
    Info(QStringLiteral("LogPath=(memory only)"));
    Info(QStringLiteral("OS=") + OsDescription());
    Info(QStringLiteral("Framework=") + RuntimeDescription());
    Info(QStringLiteral("ProcessArchitecture=") + ArchitectureName());
    Info(QStringLiteral("CommandLineArgs=") + QString::number(CommandLineArgumentCount()));
}

void AppLogger::Shutdown(const QString& name)
{
    Info(QStringLiteral("========== Ostrane shutdown: ") + OrUnknown(name) + QStringLiteral(" =========="));
}

QList<LogEntry> AppLogger::GetSnapshot()
{
    LoggerState& state = State();
    QMutexLocker locker(&state.Lock);
    return QList<LogEntry>(state.Store.cbegin(), state.Store.cend());
}

} // namespace Ostrane::Core
