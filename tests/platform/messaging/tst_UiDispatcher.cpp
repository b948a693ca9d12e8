#include "base/logging/AppLogger.h"
#include "platform/messaging/UiDispatcher.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

using Ostrane::Core::AppLogger;
using Ostrane::Platform::UiDispatcher;
using Priority = Ostrane::Platform::UiDispatcher::Priority;

namespace {

int RunScenario(const QString& scenario)
{
    if (scenario == u"application lifetime") {
        Tamrix::Test::EmitLine(u"before=" + QString::number(UiDispatcher::Post(Priority::Default, [] {})));
        int ran = 0;
        {
            int argc = 0;
            QCoreApplication application(argc, nullptr);
            UiDispatcher::Post(Priority::Default, [&ran] {
                ++ran;
                QCoreApplication::quit();
            });
            QCoreApplication::exec();
        }
        Tamrix::Test::EmitLine(u"ran=" + QString::number(ran));
        Tamrix::Test::EmitLine(u"after=" + QString::number(UiDispatcher::Post(Priority::Default, [] {})));
        {
            // A new application gets a working dispatcher again.
            int argc = 0;
            QCoreApplication application(argc, nullptr);
            UiDispatcher::Post(Priority::Input, [&ran] {
                ++ran;
                QCoreApplication::quit();
            });
            QCoreApplication::exec();
        }
        Tamrix::Test::EmitLine(u"ran=" + QString::number(ran));
        return 0;
    }
    return 2;
}

} // namespace

class tst_UiDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void higherPriorityRunsFirst();
    void workPostedByWorkKeepsTheOrder();
    void postsFromOtherThreadsRunOnTheUiThread();
    void failingWorkIsLoggedAndTheNextRuns();
    void nothingToRun();
    void needsAnApplication();
};

void tst_UiDispatcher::higherPriorityRunsFirst()
{
    QStringList order;
    const auto post = [&order](Priority priority, const QString& name) {
        QVERIFY(UiDispatcher::Post(priority, [&order, name] { order.append(name); }));
    };
    post(Priority::ApplicationIdle, QStringLiteral("idle"));
    post(Priority::Background, QStringLiteral("background 1"));
    post(Priority::Loaded, QStringLiteral("loaded"));
    post(Priority::Default, QStringLiteral("default 1"));
    post(Priority::Render, QStringLiteral("render"));
    post(Priority::Input, QStringLiteral("input 1"));
    post(Priority::Background, QStringLiteral("background 2"));
    post(Priority::Default, QStringLiteral("default 2"));
    post(Priority::Input, QStringLiteral("input 2"));
    QVERIFY(order.isEmpty()); // never inline, also on the UI thread

    QTRY_COMPARE(order.size(), 9);
    QCOMPARE(order, (QStringList{QStringLiteral("loaded"), QStringLiteral("render"), QStringLiteral("default 1"), QStringLiteral("default 2"),
                                 QStringLiteral("input 1"), QStringLiteral("input 2"), QStringLiteral("background 1"),
                                 QStringLiteral("background 2"), QStringLiteral("idle")}));
}

void tst_UiDispatcher::workPostedByWorkKeepsTheOrder()
{
    QStringList order;
    UiDispatcher::Post(Priority::Background, [&order] {
        order.append(QStringLiteral("background 1"));
        UiDispatcher::Post(Priority::Input, [&order] { order.append(QStringLiteral("input")); });
        UiDispatcher::Post(Priority::Background, [&order] { order.append(QStringLiteral("background 3")); });
    });
    UiDispatcher::Post(Priority::Background, [&order] { order.append(QStringLiteral("background 2")); });

    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order, (QStringList{QStringLiteral("background 1"), QStringLiteral("input"),
                                 QStringLiteral("background 2"), QStringLiteral("background 3")}));
}

void tst_UiDispatcher::postsFromOtherThreadsRunOnTheUiThread()
{
    constexpr int threads = 4;
    constexpr int perThread = 50;
    // Touched on the UI thread only.
    QList<QList<int>> seen(threads);
    bool allOnUiThread = true;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                UiDispatcher::Post(Priority::Input, [&, t, i] {
                    allOnUiThread = allOnUiThread && UiDispatcher::IsUiThread();
                    seen[t].append(i);
                });
            }
        });
    }
    for (auto& poster : posters)
        poster.join();
    QVERIFY(UiDispatcher::IsUiThread());

    const auto total = [&seen] {
        qsizetype count = 0;
        for (const auto& list : seen)
            count += list.size();
        return count;
    };
    QTRY_COMPARE(total(), qsizetype{threads * perThread});
    QVERIFY(allOnUiThread);
    QList<int> expected;
    for (int i = 0; i < perThread; ++i)
        expected.append(i);
    for (const auto& list : seen)
        QCOMPARE(list, expected); // each thread's posts in its order
}

void tst_UiDispatcher::failingWorkIsLoggedAndTheNextRuns()
{
    bool nextRan = false;
    UiDispatcher::Post(Priority::Default, [] { throw std::runtime_error("tray menu gone"); });
    UiDispatcher::Post(Priority::Default, [&nextRan] { nextRan = true; });
    QTRY_VERIFY(nextRan);

    const auto entries = AppLogger::GetSnapshot();
    const bool logged = std::any_of(entries.cbegin(), entries.cend(), [](const auto& entry) {
        // The log redacts the exception's own text.
        return entry.Level == u"ERROR" && entry.Message.startsWith(u"UiDispatcher: 投递到界面线程的任务异常") &&
               entry.Message.contains(u"std::runtime_error");
    });
    QVERIFY(logged);
}

void tst_UiDispatcher::nothingToRun()
{
    QVERIFY(!UiDispatcher::Post(Priority::Input, {}));
}

void tst_UiDispatcher::needsAnApplication()
{
    const auto child = Tamrix::Test::RunScenario(QStringLiteral("application lifetime"));
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, (QStringList{QStringLiteral("before=0"), QStringLiteral("ran=1"), QStringLiteral("after=0"),
                                       QStringLiteral("ran=2")}));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_UiDispatcher, RunScenario)
#include "tst_UiDispatcher.moc"
