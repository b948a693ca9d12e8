#include "app/Program.h"

#include "app/App.h"
#include "app/CommandIpc.h"
#include "app/CommandLineFlag.h"
#include "app/ElevationHelper.h"
#include "app/EmbeddedNativeLoader.h"
#include "app/RuntimePath.h"
#include "app/UnixSignalWatcher.h"
#include "app/memory/MemoryCleanup.h"
#include "base/logging/AppLogger.h"
#include "base/logging/StartupProfiler.h"
#include "base/util/Numeric.h"
#include "core/FontSubstitutions.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/settings/AppSettings.h"
#include "platform/accessibility/UIAutomationHelper.h"
#include "platform/x11/X11DisplayProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrane::App {
namespace {

// The desktop session's ways of asking the program to end.
const std::initializer_list<int> EndSignals{SIGTERM, SIGINT, SIGHUP};

using Core::AppLogger;

struct ProgramState
{
    std::unique_ptr<QLockFile> InstanceMutex;
    std::optional<QString> PendingScript;
    std::optional<QString> PendingAction;
    bool IsAdminRelay = false;
    bool IsAutostartElevated = false;
    bool IsDeadminRelay = false;
};

ProgramState& ProgramGlobals()
{
    static ProgramState state;
    return state;
}

void ReleaseInstanceMutex()
{
    ProgramGlobals().InstanceMutex.reset();
}

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList args;
    for (int index = 1; index < argc; ++index)
        args.append(QString::fromLocal8Bit(argv[index]));
    return args;
}

bool IsNonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A UTF-8 byte-order mark is dropped, as a text editor may write one.
QString ReadUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool IsOwnedByAnotherUser(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

[[noreturn]] void LogTermination()
{
    const QString message = QStringLiteral("AppDomain.UnhandledException，IsTerminating=True");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            AppLogger::Error(message, exception);
        } catch (...) {
            AppLogger::Error(message + QStringLiteral("，ExceptionObject=null"));
        }
    } else {
        AppLogger::Error(message + QStringLiteral("，ExceptionObject=null"));
    }
    std::abort();
}

// One line (or one block for a multi-line message) on standard error.
void PrintToStandardError(const QString& text)
{
    QString printed = text;
    printed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (printed.endsWith(u'\n'))
        printed.chop(1);
    std::fprintf(stderr, "tamrix: %s\n", printed.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A start that only hands its request on ends with its in-memory log, so
// the shell user sees its warnings and errors here or nowhere.
void PrintProblemsToStandardError()
{
    for (const Core::LogEntry& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == u"WARN" || entry.Level == u"ERROR")
            PrintToStandardError(u'[' + entry.Level + QStringLiteral("] ") + entry.Message);
    }
}

// The value after a Qt option such as "-display" ("--display" works too).
QString QtOptionValue(const QStringList& args, QLatin1StringView option)
{
    for (qsizetype index = 0; index + 1 < args.size(); ++index) {
        QStringView argument(args[index]);
        if (argument.startsWith(QLatin1String("--")))
            argument = argument.mid(1);
        if (argument == option)
            return args[index + 1];
    }
    return {};
}

// Only the X11 window system needs a display; tests run Qt offscreen.
std::optional<QString> DisplayProblem(const QStringList& args)
{
    QString platform = QtOptionValue(args, QLatin1StringView("-platform"));
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != u"xcb" && !platform.startsWith(u"xcb:"))
        return std::nullopt;
    return Platform::X11DisplayProbe::Problem(QtOptionValue(args, QLatin1StringView("-display")));
}

// The application object with the look the program asks for; the window
// system options of other toolkits have no counterpart here.
std::unique_ptr<QApplication> BuildApplication(int& argc, char* argv[])
{
    // Qt's own messages go to standard error from warnings up;
    // QT_LOGGING_RULES still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    auto application = std::make_unique<QApplication>(argc, argv);
    // The build's version, as the update check compares it.
    QApplication::setApplicationVersion(QStringLiteral(TAMRIX_VERSION));
    Core::InstallFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

} // namespace

std::optional<QString> Program::TakePendingScript()
{
    return std::exchange(ProgramGlobals().PendingScript, std::nullopt);
}

std::optional<QString> Program::TakePendingAction()
{
    return std::exchange(ProgramGlobals().PendingAction, std::nullopt);
}

bool Program::IsAdminRelay()
{
    return ProgramGlobals().IsAdminRelay;
}

bool Program::IsAutostartElevated()
{
    return ProgramGlobals().IsAutostartElevated;
}

bool Program::IsDeadminRelay()
{
    return ProgramGlobals().IsDeadminRelay;
}

int Program::Main(int argc, char* argv[])
{
    MemoryCleanup::FixAllocatorThreshold();
    Core::StartupProfiler::ElapsedMs(); // later marks measure from here
    RegisterGlobalExceptionLogging();

    QStringList args = ArgumentsOf(argc, argv);
    ProgramState& state = ProgramGlobals();
    state.IsAdminRelay = ElevationHelper::HasLaunchMarker(args, ElevationHelper::AdminRelayMarker);
    state.IsAutostartElevated = ElevationHelper::HasLaunchMarker(args, ElevationHelper::AutostartElevatedMarker);
    state.IsDeadminRelay = ElevationHelper::HasLaunchMarker(args, ElevationHelper::DeadminRelayMarker);
    const bool isRelay = state.IsAdminRelay || state.IsAutostartElevated || state.IsDeadminRelay ||
                         ElevationHelper::HasLaunchMarker(args, ElevationHelper::RestartRelayMarker);
    args = ElevationHelper::StripLaunchMarkers(args);

    const std::optional<QString> script = TryGetScriptFromArgs(args);
    const std::optional<QString> action = TryGetActionFromArgs(args);

    // Held before the lock can show this instance as its owner: the lock's
    // write is synced to disk, which can take long on a busy machine, and a
    // request to end that comes meanwhile must wait for the watcher instead
    // of killing a main instance that holds the lock. The elevated relaunch
    // of the main instance starts no child on this desktop.
    UnixSignalWatcher::HoldUntilWatched(EndSignals);
    state.InstanceMutex = TryAcquireInstanceMutex();
    if (isRelay && !state.InstanceMutex) {
        // The old instance is on its way out; nothing else runs yet.
        for (int attempt = 0; attempt < RelayLockTries && !state.InstanceMutex; ++attempt) {
            QThread::msleep(RelayLockIntervalMs);
            state.InstanceMutex = TryAcquireInstanceMutex();
        }
        if (state.InstanceMutex)
            AppLogger::Info(QStringLiteral("Program.Main: 接力启动已等到旧实例退出并接管单实例锁"));
        else
            AppLogger::Warn(QStringLiteral("Program.Main: 接力启动等待旧实例退出超时，本次重启未完成"));
    }

    if (state.InstanceMutex)
        return RunMainInstance(argc, argv, script, action, isRelay);
    // A forwarding start watches nothing: a request to end ends it at once.
    UnixSignalWatcher::StopHolding(EndSignals);

    if (const std::optional<QString> command = SecondInstanceCommand(args, script, action, isRelay))
        SendScriptToMainInstance(*command);
    PrintProblemsToStandardError();
    return ExitSecondInstance;
}

std::optional<QString> Program::SecondInstanceCommand(const QStringList& args, const std::optional<QString>& script,
                                                      const std::optional<QString>& action, bool isRelay)
{
    if (IsNonEmpty(action)) {
        AppLogger::Info(QStringLiteral("Program.Main: 检测到另一个实例运行，且存在命名动作参数。转发给主实例: ") +
                        *action);
        return QStringLiteral("action:") + *action;
    }
    if (IsNonEmpty(script)) {
        AppLogger::Info(QStringLiteral("Program.Main: 检测到另一个实例运行，且存在命令行脚本。发送脚本给主实例。"));
        return *script;
    }
    if (isRelay || !args.isEmpty()) {
        AppLogger::Warn(QStringLiteral("Program.Main: 检测到另一个实例正在运行，本次启动退出"));
        return std::nullopt;
    }
    AppLogger::Info(QStringLiteral("Program.Main: 无参数再次启动，通知后台实例开始截图"));
    return ScreenShotScript;
}

std::optional<QString> Program::TryGetScriptFromArgs(const QStringList& args)
{
    for (qsizetype index = 0; index + 1 < args.size(); ++index) {
        if (IsCommandLineFlag(args[index], QLatin1StringView("-r")))
            return args[index + 1];
        if (!IsCommandLineFlag(args[index], QLatin1StringView("-f")))
            continue;
        const QString& path = args[index + 1];
        const QFileInfo file(path);
        if (!file.exists() || file.isDir()) {
            AppLogger::Warn(QStringLiteral("IPC: 脚本文件不存在: ") + path);
            continue;
        }
        try {
            return ReadUtf8File(path);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("IPC: 读取脚本文件失败: ") + path, exception);
        }
    }
    return std::nullopt;
}

std::optional<QString> Program::TryGetActionFromArgs(const QStringList& args)
{
    for (qsizetype index = 0; index + 1 < args.size(); ++index) {
        if (IsCommandLineFlag(args[index], QLatin1StringView("-a")) ||
            IsCommandLineFlag(args[index], QLatin1StringView("--action")))
            return args[index + 1];
    }
    return std::nullopt;
}

QString Program::InstanceLockPath()
{
    return RuntimePath(QStringLiteral("Tamrix_SingleInstance.lock"));
}

std::unique_ptr<QLockFile> Program::TryAcquireInstanceMutex()
{
    const QString path = InstanceLockPath();
    if (path.isEmpty()) {
        AppLogger::Error(QStringLiteral("Program.TryAcquireInstanceMutex 异常"),
                         std::runtime_error("没有可用的运行时目录"));
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(path);
    // A live owner is never stale; a dead owner's file is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        if (IsOwnedByAnotherUser(path))
            AppLogger::Warn(
                QStringLiteral("Program.TryAcquireInstanceMutex: 单实例对象由更高权限的实例持有，按已有实例处理"));
        return nullptr;
    }
    AppLogger::Error(QStringLiteral("Program.TryAcquireInstanceMutex 异常"),
                     std::runtime_error(QString(QStringLiteral("无法创建单实例锁：") + path).toStdString()));
    return nullptr;
}

void Program::RegisterGlobalExceptionLogging()
{
    std::set_terminate(&LogTermination);
}

void Program::SendScriptToMainInstance(const QString& text)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        CommandIpc::Send(text, PipeName);
        AppLogger::Info(QStringLiteral("IPC: 转发完成，通信=") + QString::number(stopwatch.elapsed()) +
                        QStringLiteral("ms，入口累计=") +
                        QString::number(Core::RoundHalfEven(Core::StartupProfiler::ElapsedMs()), 'f', 0) +
                        QStringLiteral("ms"));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("IPC: 发送脚本给主实例失败"), exception);
    }
}

int Program::RunMainInstance(int& argc, char* argv[], const std::optional<QString>& script,
                             const std::optional<QString>& action, bool isRelay)
{
    // The end signals are held (Main): one that comes while this instance
    // starts (recovery, settings, the application) waits for the watcher,
    // so the start ends in order too.
    QElapsedTimer nativeTimer;
    nativeTimer.start();
    EmbeddedNativeLoader::Initialize();
    Core::StartupProfiler::Mark(QStringLiteral("NativeReady(native ") + QString::number(nativeTimer.elapsed()) +
                                QStringLiteral("ms)"));

    // The accessibility layer hands its warnings to whoever listens.
    Platform::Accessibility::UIAutomationHelper::SetLogHandler(
        [](const QString& text) { AppLogger::Warn(QStringLiteral("UIAutomation: ") + text); });
    AppLogger::Startup(QStringLiteral("Program.Main"));

    try {
        Core::CloudSync::CloudConfigTransaction::Recover(Core::AppSettings::SettingsDirectory());
    } catch (const std::exception& exception) {
        // Stop before anything reads the configuration; the recovery
        // material stays on disk for the next start.
        AppLogger::Error(QStringLiteral("自动云同步事务恢复失败，停止启动以保留恢复材料"), exception);
        ReleaseInstanceMutex();
        return ExitFailed;
    }

    if (IsNonEmpty(action))
        ProgramGlobals().PendingAction = action;
    if (IsNonEmpty(script))
        ProgramGlobals().PendingScript = script;

    // Only a plain start turns into an elevated relaunch; a start with a
    // script or an action runs it with the rights it has.
    if (!isRelay && !IsNonEmpty(script) && !IsNonEmpty(action) && !ElevationHelper::IsElevated() &&
        Core::AppSettings::Current()->RunAsAdmin) {
        AppLogger::Info(QStringLiteral("Program.Main: 管理员模式已开启而本次为普通权限启动，尝试提权接力重启"));
        QString error;
        if (ElevationHelper::TryRestartElevated(error) == ElevationHelper::RestartElevatedResult::Started) {
            AppLogger::Shutdown(QStringLiteral("Program.Main relay to elevated"));
            return ExitNormal;
        }
        AppLogger::Warn(QStringLiteral("Program.Main: 管理员模式自动提权未完成，本次继续以普通权限运行"));
    }

    // Without a display Qt would abort the process inside QApplication.
    if (const std::optional<QString> problem = DisplayProblem(ArgumentsOf(argc, argv))) {
        AppLogger::Error(QStringLiteral("Program.Main: ") + *problem);
        PrintToStandardError(*problem);
        ReleaseInstanceMutex();
        return ExitFailed;
    }

    int exitCode = ExitNormal;
    try {
        const std::unique_ptr<QApplication> application = BuildApplication(argc, argv);

        App app;
        // The desktop session's request to end; the shell saves what it
        // must, and its exit handler releases the rest in order.
        UnixSignalWatcher signalWatcher(EndSignals);
        QObject::connect(&signalWatcher, &UnixSignalWatcher::SignalReceived, &app, [&app](int signalNumber) {
            AppLogger::Info(QStringLiteral("Program.Main: 收到信号 ") + QString::number(signalNumber) +
                            QStringLiteral("，开始退出"));
            app.RequestShutdown();
        });

        app.Initialize();
        app.OnFrameworkInitializationCompleted();

        // The start-up summary follows the warm-up. What the loop returns is
        // not the program's result: a loop that ended normally exits with 0.
        QApplication::exec();
        // Every way out ends the loop through aboutToQuit; this covers a loop
        // that ended otherwise. The pipe is gone before the lock is released.
        app.OnDesktopExit();
        AppLogger::Shutdown(QStringLiteral("Program.Main normal exit"));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("Program.Main 顶层异常"), exception);
        exitCode = ExitFailed;
    }
    ReleaseInstanceMutex();
    return exitCode;
}

} // namespace Ostrane::App
