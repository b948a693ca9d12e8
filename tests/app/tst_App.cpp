#include "app/App.h"
#include "app/CommandIpc.h"
#include "app/Program.h"
#include "core/logging/AppLogger.h"
#include "platform/UiDispatcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <thread>

using Ostrane::App::App;
using Ostrane::App::CommandIpc;
using Ostrane::App::Program;
using Ostrane::Core::AppLogger;
using Ostrane::Platform::UiDispatcher;

namespace {

// The log messages written since the mark, in order.
class LogSince
{
public:
    LogSince()
        : m_start(AppLogger::GetSnapshot().size())
    {}

    QStringList Messages() const
    {
        QStringList messages;
        const auto entries = AppLogger::GetSnapshot();
        for (qsizetype index = m_start; index < entries.size(); ++index)
            messages.append(entries.at(index).Message);
        return messages;
    }

    qsizetype IndexOf(const QString& prefix) const
    {
        const QStringList messages = Messages();
        for (qsizetype index = 0; index < messages.size(); ++index) {
            if (messages.at(index).startsWith(prefix))
                return index;
        }
        return -1;
    }

private:
    qsizetype m_start;
};

void RunPosted()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

} // namespace

using Verification = std::optional<App::HorizontalVerification>;
Q_DECLARE_METATYPE(Verification)

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void horizontalVerification_data();
    void horizontalVerification();
    void pipeCommandsRunAtInputPriority();
    void dispatchRoutesActionsAndScripts_data();
    void dispatchRoutesActionsAndScripts();
    void startupOpensThePipeAndExitReleasesInOrder();
};

void tst_App::cleanup()
{
    App::ResetExitingForTesting();
}

void tst_App::horizontalVerification_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<Verification>("expected");
    const auto request = [](QRect region, int finishMs) {
        return Verification(App::HorizontalVerification{region, finishMs});
    };
    QTest::newRow("absent") << QString() << QString() << Verification();
    QTest::newRow("blank") << u"  "_qs << QString() << Verification();
    QTest::newRow("default finish") << u"10,20,300,40"_qs << QString() << request(QRect(10, 20, 300, 40), 12'000);
    QTest::newRow("short finish clamps") << u"0,0,2,2"_qs << u"500"_qs << request(QRect(0, 0, 2, 2), 2'000);
    QTest::newRow("long finish clamps") << u"0,0,2,2"_qs << u"90000"_qs << request(QRect(0, 0, 2, 2), 60'000);
    QTest::newRow("finish not a number") << u"0,0,2,2"_qs << u"soon"_qs << request(QRect(0, 0, 2, 2), 12'000);
    QTest::newRow("width 1") << u"0,0,1,50"_qs << QString() << Verification();
    QTest::newRow("three parts") << u"0,0,50"_qs << QString() << Verification();
    QTest::newRow("five parts") << u"0,0,50,50,1"_qs << QString() << Verification();
    QTest::newRow("not a number") << u"0,x,50,50"_qs << QString() << Verification();
}

void tst_App::horizontalVerification()
{
    QFETCH(QString, region);
    QFETCH(QString, finish);
    QFETCH(Verification, expected);
    const LogSince log;
    const Verification actual = App::ParseHorizontalVerification(region, finish);
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->Region, expected->Region);
        QCOMPARE(actual->AutoFinishMs, expected->AutoFinishMs);
    }
    const bool warned = log.IndexOf(u"Horizontal verification ignored: invalid region="_qs) >= 0;
    QCOMPARE(warned, !expected && !region.trimmed().isEmpty());
}

void tst_App::pipeCommandsRunAtInputPriority()
{
    App app;
    const LogSince log;
    // Queued before the command arrives: default work runs before it,
    // background work after it.
    UiDispatcher::Post(UiDispatcher::Priority::Background, [] { AppLogger::Info(u"marker background"_qs); });
    UiDispatcher::Post(UiDispatcher::Priority::Default, [] { AppLogger::Info(u"marker default"_qs); });
    std::thread pipeThread([&app] { app.OnPipeCommand(u"action:nothing-here"_qs); });
    pipeThread.join();
    RunPosted();
    const qsizetype defaultAt = log.IndexOf(u"marker default"_qs);
    const qsizetype dispatchAt = log.IndexOf(u"IPC: 派发命令，UI 排队="_qs);
    const qsizetype backgroundAt = log.IndexOf(u"marker background"_qs);
    QVERIFY2(defaultAt >= 0 && dispatchAt > defaultAt && backgroundAt > dispatchAt,
             qPrintable(log.Messages().join(u'\n')));
}

void tst_App::dispatchRoutesActionsAndScripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("action by name") << u"action:区域截图"_qs << u"App.RunAction: 未找到动作「区域截图」"_qs;
    QTest::newRow("empty action name") << u"action:"_qs << QString();
    QTest::newRow("blank action name") << u"action:  "_qs << QString();
    QTest::newRow("prefix is case-sensitive") << u"Action:x"_qs << u"App.RunScript: 开始执行脚本"_qs;
    QTest::newRow("script") << u"Tamrix.destroyAllPin();"_qs << u"App.RunScript: 开始执行脚本"_qs;
}

void tst_App::dispatchRoutesActionsAndScripts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    App app;
    const LogSince log;
    app.DispatchCommand(text, 3);
    RunPosted();
    QStringList messages = log.Messages();
    QCOMPARE(messages.value(0), u"IPC: 派发命令，UI 排队=3ms"_qs);
    messages.removeFirst();
    if (expected.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QVERIFY2(!messages.isEmpty() && messages.first() == expected, qPrintable(messages.join(u'\n')));
    }
}

void tst_App::startupOpensThePipeAndExitReleasesInOrder()
{
    App app;
    app.Initialize();
    app.OnFrameworkInitializationCompleted();
    QVERIFY(QFileInfo::exists(CommandIpc::PipePath(Program::PipeName)));
    QCOMPARE(app.NextHotkeyId(), App::FirstHotkeyId);

    const LogSince log;
    app.OnDesktopExit();
    QVERIFY(App::IsExiting());
    QVERIFY(!QFileInfo::exists(CommandIpc::PipePath(Program::PipeName)));
    const QStringList order{u"App.OnDesktopExit: 应用退出，开始释放热键"_qs, u"App.OnDesktopExit: 动作热键已释放"_qs,
                            u"App.OnDesktopExit: 共享 OCR 引擎已释放"_qs,
                            u"========== Ostrane shutdown: App.OnDesktopExit"_qs};
    qsizetype previous = -1;
    for (const QString& line : order) {
        const qsizetype at = log.IndexOf(line);
        QVERIFY2(at > previous, qPrintable(line + u"\n---\n"_qs + log.Messages().join(u'\n')));
        previous = at;
    }

    // Once exiting, commands that still arrive are dropped.
    const LogSince afterExit;
    app.DispatchCommand(u"Tamrix.destroyAllPin();"_qs, 0);
    RunPosted();
    QCOMPARE(afterExit.Messages(), QStringList());
}

QTEST_MAIN(tst_App)
#include "tst_App.moc"
