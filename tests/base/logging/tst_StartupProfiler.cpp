#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/logging/StartupProfiler.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LogEntry;
using Ostrane::Core::PerformanceTimer;
using Ostrane::Core::StartupProfiler;

namespace {

// Child scenarios for the quiet (non-verbose) and the no-marks cases.
int RunScenario(const QString& scenario)
{
    if (scenario == u"quiet"_qs) {
        StartupProfiler::Mark(u"Ignored"_qs);
        PerformanceTimer::Measure(u"Ignored"_qs).Dispose();
    } else if (scenario != u"noMarks"_qs) {
        return 3;
    }
    StartupProfiler::Summary();
    for (const LogEntry& entry : AppLogger::GetSnapshot())
        Tamrix::Test::EmitLine(entry.Level + u' ' + entry.Message);
    return 0;
}

} // namespace

class tst_StartupProfiler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timerLogsOnceUnderItsName_data();
    void timerLogsOnceUnderItsName();
    void marksAndSummary();
    void quietSummaryIsOneTotalLine();
    void verboseSummaryWithoutMarksLogsNothing();
    void gcSnapshotForm();
};

void tst_StartupProfiler::initTestCase()
{
    QVERIFY2(AppLogger::IsVerbose(), "registered with verbose logging on");
}

void tst_StartupProfiler::timerLogsOnceUnderItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged");
    QTest::newRow("named") << u"Clipboard.SetImage"_qs << u"Clipboard.SetImage"_qs;
    QTest::newRow("blank") << u"  "_qs << u"Unnamed"_qs;
    QTest::newRow("absent") << QString() << u"Unnamed"_qs;
}

void tst_StartupProfiler::timerLogsOnceUnderItsName()
{
    QFETCH(QString, name);
    QFETCH(QString, logged);
    const Tamrix::Test::LogWatch log;
    {
        PerformanceTimer timer = PerformanceTimer::Measure(name);
        QCOMPARE(timer.Name(), logged);
        timer.Dispose();
        timer.Dispose();
    } // and the destructor
    const QStringList messages = log.Messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(QRegularExpression(u"^PERF "_qs + QRegularExpression::escape(logged) + u" \\d+ms$"_qs)
                 .match(messages[0])
                 .hasMatch(),
             qPrintable(messages[0]));
    QCOMPARE(log.Entries().constLast().Level, u"DEBUG"_qs);
}

void tst_StartupProfiler::marksAndSummary()
{
    const Tamrix::Test::LogWatch log;
    StartupProfiler::Mark(u"First"_qs);
    const QString first = log.Messages().constLast();
    const QRegularExpressionMatch firstMatch =
        QRegularExpression(u"^PERF Startup First at=(\\d+)ms \\(\\+(\\d+)ms\\)$"_qs).match(first);
    QVERIFY2(firstMatch.hasMatch(), qPrintable(first));
    QCOMPARE(firstMatch.captured(2), firstMatch.captured(1)); // first delta = time since start

    for (int i = 1; i < StartupProfiler::MaxMarks + 3; ++i)
        StartupProfiler::Mark(u"M"_qs + QString::number(i));
    QCOMPARE(log.Messages().size(), StartupProfiler::MaxMarks + 3); // every mark logs

    StartupProfiler::Summary();
    const QStringList messages = log.Messages();
    const QString summary = messages[messages.size() - 2];
    QVERIFY2(summary.startsWith(u"PERF StartupSummary total="_qs), qPrintable(summary));
    QVERIFY(summary.contains(u"ms | First="_qs));
    QVERIFY(summary.contains(u" M255="_qs));
    QVERIFY(!summary.contains(u" M256="_qs)); // past the 256th mark: logged, not summarised
    QVERIFY(messages.constLast().startsWith(u"PERF StartupSummary gc0="_qs));
}

void tst_StartupProfiler::quietSummaryIsOneTotalLine()
{
    const auto result = Tamrix::Test::RunScenario(u"quiet"_qs, {}, {u"TAMRIX_VERBOSE_LOG"_qs});
    QCOMPARE(result.ExitCode, 0);
    QCOMPARE(result.Lines.size(), 1);
    QVERIFY2(QRegularExpression(u"^INFO PERF StartupSummary total=\\d+ms$"_qs).match(result.Lines[0]).hasMatch(),
             qPrintable(result.Lines[0]));
}

void tst_StartupProfiler::verboseSummaryWithoutMarksLogsNothing()
{
    const auto result = Tamrix::Test::RunScenario(u"noMarks"_qs, {{u"TAMRIX_VERBOSE_LOG"_qs, u"1"_qs}});
    QCOMPARE(result.ExitCode, 0);
    QCOMPARE(result.Lines, QStringList());
}

void tst_StartupProfiler::gcSnapshotForm()
{
    const QString snapshot = StartupProfiler::GcSnapshot();
    QVERIFY2(
        QRegularExpression(u"^gc0=\\d+ gc1=\\d+ gc2=\\d+ lo=\\d+\\.\\dMB ws=\\d+MB$"_qs).match(snapshot).hasMatch(),
        qPrintable(snapshot));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_StartupProfiler, RunScenario)
#include "tst_StartupProfiler.moc"
