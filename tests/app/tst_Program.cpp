#include "app/CommandIpc.h"
#include "app/Program.h"
#include "base/logging/AppLogger.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/settings/AppSettings.h"
#include "platform/accessibility/AccessibleSource.h"
#include "platform/accessibility/UIAutomationHelper.h"

#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using Ostrane::App::CommandIpc;
using Ostrane::App::Program;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::CloudSync::CloudConfigTransaction;

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

using Tamrix::Test::TamrixProcess;
Q_DECLARE_METATYPE(TamrixProcess::Display)

namespace {

constexpr int ProcessTimeoutMs = 15000;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The process that holds the single-instance lock, or -1.
qint64 LockOwner()
{
    QLockFile probe(Program::InstanceLockPath());
    qint64 pid = -1;
    return probe.getLockInfo(&pid, nullptr, nullptr) ? pid : -1;
}

bool IsSocket(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Reports when some process opens a file: a waiting relay start reads the
// lock file each time it finds the lock held.
// Waits for an inotify event on a path: on the file itself, or with a name
// on an entry of a folder (a file that does not exist yet).
class FileEventWatch
{
public:
    FileEventWatch(const QString& path, uint32_t mask, const QString& name = {})
        : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
        , m_name(QFile::encodeName(name))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileEventWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileEventWatch(const FileEventWatch&) = delete;
    FileEventWatch& operator=(const FileEventWatch&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    bool WaitForEvent(int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        alignas(inotify_event) char buffer[4096];
        while (!deadline.hasExpired()) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(deadline.remainingTime())) != 1)
                return false;
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (m_name.isEmpty() || (event->len > 0 && m_name == event->name))
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int m_fd;
    QByteArray m_name;
};

// The test process standing in as the running main instance.
class MainInstanceStandIn
{
public:
    MainInstanceStandIn()
        : m_lock(Program::TryAcquireInstanceMutex())
        , m_pipe(
              [this](const QString& text) {
                  QMutexLocker locker(&m_textsLock);
                  m_texts.append(text);
              },
              Program::PipeName)
    {}

    bool HoldsLock() const { return m_lock != nullptr; }
    QStringList Texts() const
    {
        QMutexLocker locker(&m_textsLock);
        return m_texts;
    }

private:
    mutable QMutex m_textsLock;
    QStringList m_texts;
    std::unique_ptr<QLockFile> m_lock;
    CommandIpc m_pipe;
};

const QString WarmedUpLine = u"App.OnFrameworkInitializationCompleted: 启动预热完成"_qs;

// Once the application exists: ends its loop with a code of its own as soon
// as the warm-up has finished, as any other way out of the loop could.
void EndLoopAfterWarmUp()
{
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        for (const auto& entry : AppLogger::GetSnapshot()) {
            if (entry.Message.startsWith(WarmedUpLine)) {
                QCoreApplication::exit(3);
                return;
            }
        }
    });
    watch->start(10);
}

// An accessibility library that is not there.
class MissingAccessibility final : public Ostrane::Platform::Accessibility::AccessibleSource
{
public:
    quint32 Connect() override { return 0x80004005; }
    Node WindowNode(Ostrane::Platform::NativeHandle) override { return {}; }
    QList<Node> Children(const Node&) override { return {}; }
    std::optional<QRect> Extents(const Node&) override { return std::nullopt; }
    std::optional<bool> IsOffscreen(const Node&) override { return std::nullopt; }
};

// A whole main instance in this process, up to its normal end, and then an
// accessibility layer that fails; prints the log and what Program::Main returned.
int RunMainInstanceToItsEnd()
{
    using Ostrane::Platform::Accessibility::UIAutomationHelper;
    UIAutomationHelper::SetSourceFactory([] { return std::make_unique<MissingAccessibility>(); });
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->CheckUpdateOnStartup = false;
    // A plain start in admin mode: it cannot elevate here and runs on.
    settings->RunAsAdmin = true;
    settings->Save();
    qAddPreRoutine(&EndLoopAfterWarmUp);
    char name[] = "tamrix";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const int exitCode = Program::Main(argc, argv);
    UIAutomationHelper::GetAutomationInstance();
    for (const auto& entry : AppLogger::GetSnapshot())
        Tamrix::Test::EmitLine(entry.Level + u' ' + QString(entry.Message).replace(u'\n', u' '));
    Tamrix::Test::EmitLine(u"exit="_qs + QString::number(exitCode));
    return 0;
}

int RunScenarioOf(const QString& scenario)
{
    if (scenario == QLatin1String("main-instance-to-its-end"))
        return RunMainInstanceToItsEnd();
    return 99;
}

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptFromArgs_data();
    void scriptFromArgs();
    void actionFromArgs_data();
    void actionFromArgs();
    void secondInstanceCommand_data();
    void secondInstanceCommand();
    void secondStartForwardsToTheMainInstance_data();
    void secondStartForwardsToTheMainInstance();
    void relayStartTakesOverWhenTheOldInstanceExits();
    void endAskedAsTheLockIsWrittenEndsNormally();
    void lockOfADeadInstanceIsTakenOver();
    void failedRecoveryEndsStartWithOne();
    void mainInstanceStartAndNormalEnd();
    void firstStartWithoutADisplayEndsWithOne_data();
    void firstStartWithoutADisplayEndsWithOne();
    void forwardingStartPrintsItsProblems_data();
    void forwardingStartPrintsItsProblems();

private:
    QTemporaryDir m_files{Tamrix::Test::ScratchPath(u"program-XXXXXX"_qs)};
};

void tst_Program::initTestCase()
{
    QVERIFY(QFileInfo(qEnvironmentVariable("TAMRIX_EXECUTABLE")).isExecutable());
    WriteFile(m_files.filePath(u"capture.txt"_qs), "\xEF\xBB\xBFTamrix.screenShot('Pin');\n// 钉住");
    QVERIFY(QDir().mkpath(m_files.filePath(u"folder"_qs)));
    WriteFile(m_files.filePath(u"too-long.txt"_qs), QByteArray(CommandIpc::MaxCommandChars + 1, 'x'));
}

void tst_Program::scriptFromArgs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<OptionalText>("expected");

    const QString file = m_files.filePath(u"capture.txt"_qs);
    const QString missing = m_files.filePath(u"missing.txt"_qs);
    QTest::newRow("-r") << QStringList{u"-r"_qs, u"Tamrix.copy();"_qs} << OptionalText(u"Tamrix.copy();"_qs);
    QTest::newRow("-R") << QStringList{u"-R"_qs, u"x"_qs} << OptionalText(u"x"_qs);
    QTest::newRow("-r last has no value") << QStringList{u"a"_qs, u"-r"_qs} << OptionalText();
    QTest::newRow("-r takes -f as its script") << QStringList{u"-r"_qs, u"-f"_qs} << OptionalText(u"-f"_qs);
    QTest::newRow("-f reads UTF-8 without mark")
        << QStringList{u"-F"_qs, file} << OptionalText(u"Tamrix.screenShot('Pin');\n// 钉住"_qs);
    QTest::newRow("missing -f file, later -r")
        << QStringList{u"-f"_qs, missing, u"-r"_qs, u"s"_qs} << OptionalText(u"s"_qs);
    QTest::newRow("-f folder is no file") << QStringList{u"-f"_qs, m_files.filePath(u"folder"_qs)} << OptionalText();
    QTest::newRow("value tested as a flag") << QStringList{u"-f"_qs, u"-r"_qs, u"v"_qs} << OptionalText(u"v"_qs);
    QTest::newRow("empty script is a value") << QStringList{u"-r"_qs, QString()} << OptionalText(QString());
    QTest::newRow("none") << QStringList{u"--r"_qs, u"x"_qs} << OptionalText();
}

void tst_Program::scriptFromArgs()
{
    QFETCH(QStringList, args);
    QFETCH(OptionalText, expected);
    QCOMPARE(Program::TryGetScriptFromArgs(args), expected);
}

void tst_Program::actionFromArgs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<OptionalText>("expected");

    QTest::newRow("-a") << QStringList{u"-a"_qs, u"区域截图"_qs} << OptionalText(u"区域截图"_qs);
    QTest::newRow("--ACTION") << QStringList{u"--ACTION"_qs, u"Pin"_qs} << OptionalText(u"Pin"_qs);
    QTest::newRow("first with a value wins")
        << QStringList{u"x"_qs, u"-a"_qs, u"b"_qs, u"-a"_qs, u"c"_qs} << OptionalText(u"b"_qs);
    QTest::newRow("value may look like a flag") << QStringList{u"-A"_qs, u"-r"_qs} << OptionalText(u"-r"_qs);
    QTest::newRow("-a last has no value") << QStringList{u"-a"_qs} << OptionalText();
    QTest::newRow("-action is no flag") << QStringList{u"-action"_qs, u"x"_qs} << OptionalText();
}

void tst_Program::actionFromArgs()
{
    QFETCH(QStringList, args);
    QFETCH(OptionalText, expected);
    QCOMPARE(Program::TryGetActionFromArgs(args), expected);
}

void tst_Program::secondInstanceCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("isRelay");
    QTest::addColumn<OptionalText>("expected");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("no arguments") << QStringList{} << false << OptionalText(Program::ScreenShotScript)
                                  << u"Program.Main: 无参数再次启动，通知后台实例开始截图"_qs;
    QTest::newRow("action wins over script")
        << QStringList{u"-r"_qs, u"s"_qs, u"-a"_qs, u"Pin"_qs} << false << OptionalText(u"action:Pin"_qs)
        << u"Program.Main: 检测到另一个实例运行，且存在命名动作参数。转发给主实例: Pin"_qs;
    QTest::newRow("script") << QStringList{u"-r"_qs, u"s"_qs} << false << OptionalText(u"s"_qs)
                            << u"Program.Main: 检测到另一个实例运行，且存在命令行脚本。发送脚本给主实例。"_qs;
    QTest::newRow("relay with a script still sends it")
        << QStringList{u"-r"_qs, u"s"_qs} << true << OptionalText(u"s"_qs)
        << u"Program.Main: 检测到另一个实例运行，且存在命令行脚本。发送脚本给主实例。"_qs;
    QTest::newRow("relay") << QStringList{} << true << OptionalText()
                           << u"Program.Main: 检测到另一个实例正在运行，本次启动退出"_qs;
    QTest::newRow("other argument") << QStringList{u"--help"_qs} << false << OptionalText()
                                    << u"Program.Main: 检测到另一个实例正在运行，本次启动退出"_qs;
    QTest::newRow("empty script") << QStringList{u"-r"_qs, QString()} << false << OptionalText()
                                  << u"Program.Main: 检测到另一个实例正在运行，本次启动退出"_qs;
}

void tst_Program::secondInstanceCommand()
{
    QFETCH(QStringList, args);
    QFETCH(bool, isRelay);
    QFETCH(OptionalText, expected);
    QFETCH(QString, logLine);
    const OptionalText command = Program::SecondInstanceCommand(args, Program::TryGetScriptFromArgs(args),
                                                                Program::TryGetActionFromArgs(args), isRelay);
    QCOMPARE(command, expected);
    QCOMPARE(AppLogger::GetSnapshot().constLast().Message, logLine);
}

void tst_Program::secondStartForwardsToTheMainInstance_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<OptionalText>("expected");

    QTest::newRow("no arguments") << QStringList{} << OptionalText(Program::ScreenShotScript);
    QTest::newRow("action") << QStringList{u"-a"_qs, u"区域截图"_qs, u"-r"_qs, u"x"_qs}
                            << OptionalText(u"action:区域截图"_qs);
    QTest::newRow("script") << QStringList{u"-r"_qs, u"Tamrix.screenShot('Pin');"_qs}
                            << OptionalText(u"Tamrix.screenShot('Pin');"_qs);
    QTest::newRow("script file") << QStringList{u"-f"_qs, m_files.filePath(u"capture.txt"_qs)}
                                 << OptionalText(u"Tamrix.screenShot('Pin');\n// 钉住"_qs);
    QTest::newRow("other argument") << QStringList{u"--verbose"_qs} << OptionalText();
}

void tst_Program::secondStartForwardsToTheMainInstance()
{
    QFETCH(QStringList, args);
    QFETCH(OptionalText, expected);
    const MainInstanceStandIn mainInstance;
    QVERIFY(mainInstance.HoldsLock());

    TamrixProcess second(args, TamrixProcess::Display::None);
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);

    // The second start has closed its connection before it exited; a later
    // text shows that nothing else is still on its way.
    CommandIpc::Send(u"end"_qs, Program::PipeName);
    QStringList texts = expected ? QStringList{*expected} : QStringList{};
    texts.append(u"end"_qs);
    QTRY_COMPARE(mainInstance.Texts(), texts);
}

void tst_Program::relayStartTakesOverWhenTheOldInstanceExits()
{
    TamrixProcess old({});
    QVERIFY(old.Started());
    QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), old.ProcessId(), ProcessTimeoutMs);

    const FileEventWatch lockReads(Program::InstanceLockPath(), IN_OPEN);
    QVERIFY(lockReads.IsValid());
    TamrixProcess relay({u"-restart-relay"_qs});
    QVERIFY(relay.Started());
    QVERIFY(lockReads.WaitForEvent(ProcessTimeoutMs)); // the relay found the lock held

    QCOMPARE(old.Terminate(), Program::ExitNormal);
    QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), relay.ProcessId(), ProcessTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(IsSocket(CommandIpc::PipePath(Program::PipeName)), ProcessTimeoutMs);

    TamrixProcess second({}, TamrixProcess::Display::None);
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    QCOMPARE(relay.Terminate(), Program::ExitNormal);
    QVERIFY(!QFileInfo::exists(CommandIpc::PipePath(Program::PipeName)));
    QCOMPARE(LockOwner(), -1);
}

void tst_Program::endAskedAsTheLockIsWrittenEndsNormally()
{
    // The lock shows its owner before its write is synced, which can take
    // long on a busy disk; an end asked for right then must not kill the
    // instance that holds it.
    const QFileInfo lock(Program::InstanceLockPath());
    const FileEventWatch lockWrites(lock.absolutePath(), IN_MODIFY, lock.fileName());
    QVERIFY(lockWrites.IsValid());
    TamrixProcess main({});
    QVERIFY(main.Started());
    QVERIFY(lockWrites.WaitForEvent(ProcessTimeoutMs));
    QCOMPARE(::kill(static_cast<pid_t>(main.ProcessId()), SIGTERM), 0);

    QCOMPARE(main.Finish(), Program::ExitNormal);
    QCOMPARE(LockOwner(), -1);
}

void tst_Program::lockOfADeadInstanceIsTakenOver()
{
    QProcess gone;
    gone.start(u"true"_qs, {});
    QVERIFY(gone.waitForFinished());
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    // What a crashed instance leaves behind: its lock file and its socket file.
    WriteFile(Program::InstanceLockPath(), QByteArray::number(deadPid) + "\ntamrix\n\n");
    WriteFile(CommandIpc::PipePath(Program::PipeName), "");

    TamrixProcess fresh({});
    QVERIFY(fresh.Started());
    QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), fresh.ProcessId(), ProcessTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(IsSocket(CommandIpc::PipePath(Program::PipeName)), ProcessTimeoutMs);
    QCOMPARE(fresh.Terminate(), Program::ExitNormal);
}

void tst_Program::failedRecoveryEndsStartWithOne()
{
    // An interrupted apply whose restore cannot write: settings.ini is now a
    // folder with content, which no file can replace.
    const QString configHome = m_files.filePath(u"config"_qs);
    const QString settings = configHome + u"/Tamrix"_qs;
    const QDir transaction(CloudConfigTransaction::TransactionPath(settings));
    WriteFile(transaction.filePath(u"pending"_qs), "rollback");
    WriteFile(transaction.filePath(u"0.before"_qs), "# Tamrix settings\r\n");
    WriteFile(settings + u"/settings.ini/keep"_qs, "x");

    TamrixProcess start({}, TamrixProcess::Display::None, configHome);
    QCOMPARE(start.Finish(), Program::ExitFailed);

    QVERIFY(QFileInfo::exists(transaction.filePath(u"pending"_qs)));
    QVERIFY(QFileInfo::exists(transaction.filePath(u"0.before"_qs)));
    QVERIFY(QFileInfo::exists(settings + u"/settings.ini/keep"_qs));
    QCOMPARE(LockOwner(), -1);
}

void tst_Program::mainInstanceStartAndNormalEnd()
{
    const auto child = Tamrix::Test::RunScenario(u"main-instance-to-its-end"_qs, {{u"TAMRIX_VERBOSE_LOG"_qs, u"1"_qs}});
    QCOMPARE(child.ExitCode, 0);
    QVERIFY2(!child.Lines.isEmpty(), qPrintable(child.Errors));
    // The loop ended with 3; the program still reports a normal end.
    QCOMPARE(child.Lines.constLast(), u"exit=0"_qs);
    const QStringList log = child.Lines.mid(0, child.Lines.size() - 1);

    // One start-up summary, written after the warm-up.
    const QStringList summaries = log.filter(QRegularExpression(u"^INFO PERF StartupSummary total="_qs));
    QCOMPARE(summaries.size(), 1);
    const auto warmedUpAt = std::find_if(
        log.cbegin(), log.cend(), [](const QString& line) { return line.startsWith(u"DEBUG "_qs + WarmedUpLine); });
    const qsizetype warmedUp = warmedUpAt == log.cend() ? -1 : warmedUpAt - log.cbegin();
    QVERIFY(warmedUp >= 0);
    QVERIFY(log.indexOf(summaries.first()) > warmedUp);

    // The packed native libraries are ready before the banner.
    const qsizetype banner = log.indexOf(u"INFO ========== Ostrane startup: Program.Main =========="_qs);
    const qsizetype nativeReady =
        log.indexOf(QRegularExpression(u"^INFO PERF Startup NativeReady\\(native \\d+ms\\) .*"_qs));
    QVERIFY(nativeReady >= 0 && banner > nativeReady);
    // Admin mode on, not elevated: the relaunch is tried, fails, and the start goes on.
    const qsizetype relaunch =
        log.indexOf(u"INFO Program.Main: 管理员模式已开启而本次为普通权限启动，尝试提权接力重启"_qs);
    QVERIFY(relaunch > banner);
    QCOMPARE(log.mid(relaunch + 1, 2),
             (QStringList{u"WARN ElevationHelper.TryRestartElevated: 当前桌面不支持管理员模式"_qs,
                          u"WARN Program.Main: 管理员模式自动提权未完成，本次继续以普通权限运行"_qs}));
    QCOMPARE(log.filter(u"INFO ElevationHelper: 当前权限级别 = 普通"_qs).size(), 1);
    QCOMPARE(log.filter(QRegularExpression(u"^INFO PERF Startup AutostartApplied\\(bg\\) "_qs)).size(), 1);

    // The shell's banner, then the program's.
    const qsizetype shellEnd = log.indexOf(u"INFO ========== Ostrane shutdown: App.OnDesktopExit =========="_qs);
    QVERIFY(shellEnd >= 0);
    const qsizetype programEnd =
        log.indexOf(u"INFO ========== Ostrane shutdown: Program.Main normal exit =========="_qs);
    QVERIFY(programEnd > shellEnd);

    // The accessibility layer's own lines reach the log.
    QCOMPARE(log.mid(programEnd + 1),
             QStringList{u"WARN UIAutomation: UIAutomationHelper: CoCreateInstance failed with hr = 0x80004005"_qs});
}

void tst_Program::firstStartWithoutADisplayEndsWithOne_data()
{
    QTest::addColumn<TamrixProcess::Display>("display");
    QTest::addColumn<QString>("named");

    QTest::newRow("no DISPLAY") << TamrixProcess::Display::None << u"DISPLAY"_qs;
    QTest::newRow("refusing display") << TamrixProcess::Display::Refusing << u"\":9123\""_qs;
}

void tst_Program::firstStartWithoutADisplayEndsWithOne()
{
    QFETCH(TamrixProcess::Display, display);
    QFETCH(QString, named);

    TamrixProcess start({}, display);
    QCOMPARE(start.Finish(), Program::ExitFailed);
    const QStringList lines = start.StandardError().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(named) && lines[0].contains(u"X11"_qs), qPrintable(lines[0]));
    QCOMPARE(LockOwner(), -1);
}

void tst_Program::forwardingStartPrintsItsProblems_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("printed");

    QTest::newRow("forwarded") << QStringList{u"-r"_qs, u"Tamrix.screenShot();"_qs} << QStringList{};
    QTest::newRow("script over the limit")
        << QStringList{u"-f"_qs, m_files.filePath(u"too-long.txt"_qs)}
        << QStringList{u"tamrix: [ERROR] IPC: 发送脚本给主实例失败"_qs, u"IPC 指令超过 1 Mi 字符上限"_qs};
    QTest::newRow("missing script file")
        << QStringList{u"-f"_qs, m_files.filePath(u"missing.txt"_qs)}
        << QStringList{u"tamrix: [WARN] IPC: 脚本文件不存在"_qs,
                       u"tamrix: [WARN] Program.Main: 检测到另一个实例正在运行，本次启动退出"_qs};
}

void tst_Program::forwardingStartPrintsItsProblems()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, printed);
    const MainInstanceStandIn mainInstance;
    QVERIFY(mainInstance.HoldsLock());

    TamrixProcess second(args, TamrixProcess::Display::None);
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    const QString errors = second.StandardError();
    if (printed.isEmpty())
        QCOMPARE(errors, QString());
    for (const QString& text : std::as_const(printed))
        QVERIFY2(errors.contains(text), qPrintable(errors));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_Program, RunScenarioOf)
#include "tst_Program.moc"
