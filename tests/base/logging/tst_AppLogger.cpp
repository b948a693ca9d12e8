#include "base/logging/AppLogger.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LogEntry;

namespace {

// Child scenario "verbose": what verbose logging changes in a fresh process.
int RunScenario(const QString& scenario)
{
    if (scenario != u"verbose"_qs)
        return 3;
    AppLogger::Debug(u"debug probe"_qs);
    const bool debugStored = AppLogger::GetSnapshot().size() == 1;
    AppLogger::Startup(u"Program.Main"_qs);
    const QList<LogEntry> entries = AppLogger::GetSnapshot();
    Tamrix::Test::EmitLine(AppLogger::IsVerbose() ? u"verbose=1"_qs : u"verbose=0"_qs);
    Tamrix::Test::EmitLine(u"debug="_qs + (debugStored ? u"1"_qs : u"0"_qs));
    Tamrix::Test::EmitLine(u"startupLines="_qs + QString::number(entries.size() - (debugStored ? 1 : 0)));
    return 0;
}

} // namespace

class tst_AppLogger : public QObject
{
    Q_OBJECT

private slots:
    void exceptionMessageStoredOnceAndRedacted();
    void absentLevelIsInfo();
    void messagesAreRedacted();
    void exportLineFormat();
    void verboseSwitch_data();
    void verboseSwitch();
    void storeKeepsNewest2000(); // last: fills the store
};

void tst_AppLogger::exceptionMessageStoredOnceAndRedacted()
{
    const std::runtime_error error("disk full on volume 7 at /home/alice/x.png");
    AppLogger::Error(
        u"Save failed: disk full on volume 7 at /home/alice/x.png (twice: disk full on volume 7 at /home/alice/x.png)"_qs,
        error);
    const LogEntry entry = AppLogger::GetSnapshot().constLast();
    QCOMPARE(entry.Level, u"ERROR"_qs);
    QCOMPARE(entry.Message, u"Save failed: [异常消息已脱敏] (twice: [异常消息已脱敏])\r\n"
                            u"std::runtime_error HResult=0x00000000: disk full on volume 7 at [本地路径已脱敏]\r\n"_qs);
}

void tst_AppLogger::absentLevelIsInfo()
{
    AppLogger::Write(QString(), u"no level"_qs);
    QCOMPARE(AppLogger::GetSnapshot().constLast().Level, u"INFO"_qs);
    AppLogger::Write(u"CUSTOM"_qs, QString());
    QCOMPARE(AppLogger::GetSnapshot().constLast().Level, u"CUSTOM"_qs);
    QCOMPARE(AppLogger::GetSnapshot().constLast().Message, QString());
}

void tst_AppLogger::messagesAreRedacted()
{
    AppLogger::Info(u"Update: fetching https://updates.example.com/v.json"_qs);
    QCOMPARE(AppLogger::GetSnapshot().constLast().Message, u"Update: fetching [网络地址已脱敏]"_qs);
}

void tst_AppLogger::exportLineFormat()
{
    AppLogger::Warn(u"format probe"_qs);
    const QString line = AppLogger::GetSnapshot().constLast().ToLine();
    static const QRegularExpression format(
        u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[WARN\\] format probe$"_qs);
    QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
}

void tst_AppLogger::verboseSwitch_data()
{
    QTest::addColumn<QString>("value"); // null: variable unset
    QTest::addColumn<bool>("verbose");

    QTest::newRow("unset") << QString() << false;
    QTest::newRow("0") << u"0"_qs << false;
    QTest::newRow("true") << u"true"_qs << false;
    QTest::newRow("space 1") << u" 1"_qs << false;
    QTest::newRow("01") << u"01"_qs << false;
    QTest::newRow("1") << u"1"_qs << true;
}

void tst_AppLogger::verboseSwitch()
{
    QFETCH(QString, value);
    QFETCH(bool, verbose);
    QMap<QString, QString> env;
    if (!value.isNull())
        env.insert(u"TAMRIX_VERBOSE_LOG"_qs, value);
    const auto result = Tamrix::Test::RunScenario(u"verbose"_qs, env, {u"TAMRIX_VERBOSE_LOG"_qs});
    QCOMPARE(result.ExitCode, 0);
    const QStringList expected{verbose ? u"verbose=1"_qs : u"verbose=0"_qs, verbose ? u"debug=1"_qs : u"debug=0"_qs,
                               verbose ? u"startupLines=10"_qs : u"startupLines=2"_qs};
    QCOMPARE(result.Lines, expected);
    // A verbose log is echoed to standard error as it is written, in the
    // export form; otherwise nothing shows there.
    const QStringList echoed = result.Errors.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(echoed.size(), verbose ? 11 : 0);
    if (verbose) {
        static const QRegularExpression stamp(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} "_qs);
        QVERIFY2(stamp.match(echoed.constFirst()).hasMatch(), qPrintable(echoed.constFirst()));
        QVERIFY(echoed.constFirst().endsWith(u" [DEBUG] debug probe"_qs));
        QVERIFY(echoed.at(1).endsWith(u" [INFO] ========== Ostrane startup: Program.Main =========="_qs));
    }
}

void tst_AppLogger::storeKeepsNewest2000()
{
    for (int i = 0; i <= AppLogger::MaxEntries; ++i)
        AppLogger::Info(u"entry "_qs + QString::number(i));
    const QList<LogEntry> entries = AppLogger::GetSnapshot();
    QCOMPARE(entries.size(), AppLogger::MaxEntries);
    QCOMPARE(entries.constFirst().Message, u"entry 1"_qs);
    QCOMPARE(entries.constLast().Message, u"entry 2000"_qs);
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_AppLogger, RunScenario)
#include "tst_AppLogger.moc"
