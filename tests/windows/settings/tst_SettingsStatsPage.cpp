#include "SettingsWindowFixture.h"
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/GridLayout.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/UsageChart.h"
#include "core/statistics/UsageStatistics.h"
#include "windows/settings/SettingsStatsPage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Controls::Grid;
using Ostrane::Core::UsageDayBucket;
using Ostrane::Core::UsageStatistics;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsStatsPage;
using Ostrane::Windows::SettingsWindow;
using Sums = std::array<qint64, SettingsStatsPage::Kinds>;

namespace {

QByteArray DayKey(const QDate& day)
{
    return day.toString(u"yyyyMMdd"_qs).toLatin1();
}

// A stats.ini with these all-time counters and day buckets.
void WriteStats(const QList<qint64>& totals, const QList<std::pair<QDate, QByteArray>>& days)
{
    QByteArray text = "# Tamrix usage statistics v3\r\n";
    const char* const keys[] = {"ScreenshotCount", "AiChatCount", "OcrCount", "TranslateCount", "StickerCount"};
    for (int i = 0; i < 5; ++i)
        text += QByteArray(keys[i]) + '=' + QByteArray::number(totals.value(i)) + "\r\n";
    for (const auto& [day, counts] : days)
        text += "Day_" + DayKey(day) + '=' + counts + "\r\n";
    QDir().mkpath(QFileInfo(UsageStatistics::FilePath()).absolutePath());
    QFile file(UsageStatistics::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    UsageStatistics::ResetForTesting();
}

QString Text(const SettingsWindow& window, const QString& name)
{
    const auto* label = window.Control<QLabel>(name);
    return label ? label->text() : u"<missing>"_qs;
}

QList<double> RatioStars(const SettingsWindow& window)
{
    QList<double> stars;
    for (const Ostrane::Controls::GridLength& column : window.Control<Grid>(u"GridStatsRatio"_qs)->Layout()->Columns())
        stars << column.Value;
    return stars;
}

SettingsWindow::Environment Quiet()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

} // namespace

// The usage statistics page on a real stats.ini in the private config folder.
class tst_SettingsStatsPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void words_data();
    void words();
    void shares_data();
    void shares();
    void freshInstall();
    void onlyOldCounts();
    void rangeSummaryAndCounts();
    void clearAfterConfirmation();
    void failedClearSaysSo();

private:
    std::unique_ptr<SettingsWindow> OpenOnStats();
};

void tst_SettingsStatsPage::init()
{
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = false; });
    UsageStatistics::ClearAll();
}

std::unique_ptr<SettingsWindow> tst_SettingsStatsPage::OpenOnStats()
{
    auto window = std::make_unique<SettingsWindow>(true, std::nullopt, true, Quiet());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("not exposed");
    QCoreApplication::sendPostedEvents();
    return window;
}

void tst_SettingsStatsPage::words_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("range");
    QTest::newRow("0") << qint64(0) << u"0"_qs << u"近 30 天无记录"_qs;
    QTest::newRow("999") << qint64(999) << u"999"_qs << u"近 30 天"_qs;
    QTest::newRow("1234") << qint64(1234) << u"1,234"_qs << u"近 30 天"_qs;
    QTest::newRow("1234567") << qint64(1234567) << u"1,234,567"_qs << u"近 30 天"_qs;
}

void tst_SettingsStatsPage::words()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QFETCH(QString, range);
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(SettingsStatsPage::FormatCount(count), text);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(SettingsStatsPage::FormatStatsRange(30, count), range);
}

void tst_SettingsStatsPage::shares_data()
{
    QTest::addColumn<Sums>("sums");
    QTest::addColumn<QList<double>>("stars");
    QTest::addColumn<QString>("hint");
    QTest::newRow("nothing") << Sums{0, 0, 0, 0, 0} << QList<double>{0, 0, 0, 0, 0} << QString();
    QTest::newRow("5 5") << Sums{5, 5, 0, 0, 0} << QList<double>{5, 5, 0, 0, 0} << u"截图 占 50%"_qs;
    QTest::newRow("1 1 1") << Sums{1, 1, 1, 0, 0} << QList<double>{1, 1, 1, 0, 0} << u"截图 占 33%"_qs;
    QTest::newRow("2 1") << Sums{2, 1, 0, 0, 0} << QList<double>{2, 1, 0, 0, 0} << u"截图 占 67%"_qs;
    QTest::newRow("3 1") << Sums{3, 1, 0, 0, 0} << QList<double>{3, 1, 0, 0, 0} << u"截图 占 75%"_qs;
    QTest::newRow("stickers lead") << Sums{1, 0, 0, 0, 7} << QList<double>{1, 0, 0, 0, 7} << u"贴图 占 88%"_qs;
}

void tst_SettingsStatsPage::shares()
{
    QFETCH(Sums, sums);
    QFETCH(QList<double>, stars);
    QFETCH(QString, hint);
    SettingsWindow window(false, std::nullopt, true, Quiet());
    window.EnsurePageBuilt(SettingsPage::Stats);
    const QDate today = QDate::currentDate();
    window.StatsPage().RenderUsageStatsUi({UsageDayBucket(today, sums[0], sums[1], sums[2], sums[3], sums[4])}, 1);
    QCOMPARE(RatioStars(window), stars);
    QCOMPARE(Text(window, u"TxtStatsRatioHint"_qs), hint);
    // The bar gives widths in those proportions.
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.NavigateToPage(SettingsPage::Stats);
    QTRY_VERIFY(window.Control(u"GridStatsRatio"_qs)->isVisible());
    auto* grid = window.Control<Grid>(u"GridStatsRatio"_qs);
    grid->Layout()->activate();
    const QList<int> sizes = grid->Layout()->ColumnSizes();
    if (sums[0] == 3)
        QVERIFY(std::abs(sizes[0] - 3 * sizes[1]) <= 3);
    if (sums[0] == 0)
        QCOMPARE(sizes, (QList<int>{0, 0, 0, 0, 0}));
}

void tst_SettingsStatsPage::freshInstall()
{
    const auto window = OpenOnStats();
    QCOMPARE(window->StatsPage().RangeDays(), 30);
    QVERIFY(window->Control<QAbstractButton>(u"RadStatsRange30"_qs)->isChecked());
    QCOMPARE(Text(*window, u"TxtStatsSummary"_qs), u"尚无使用记录，用起来后这里会有数据。"_qs);
    for (const QString& stem : {u"Screenshot"_qs, u"AiChat"_qs, u"Ocr"_qs, u"Translate"_qs, u"Sticker"_qs}) {
        QCOMPARE(Text(*window, u"TxtStat"_qs + stem), u"0"_qs);
        QCOMPARE(Text(*window, u"TxtStat"_qs + stem + u"Delta"_qs), u"近 30 天无记录"_qs);
    }
    QCOMPARE(RatioStars(*window), (QList<double>{0, 0, 0, 0, 0}));
    QVERIFY(Text(*window, u"TxtStatsRatioHint"_qs).isEmpty());
    QVERIFY(!window->Control(u"BtnStatsClear"_qs)->isEnabled());
}

void tst_SettingsStatsPage::onlyOldCounts()
{
    const QDate today = QDate::currentDate();
    WriteStats({4, 0, 0, 0, 0}, {{today.addDays(-20), "4,0,0,0,0"}});
    const auto window = OpenOnStats();
    QTest::mouseClick(window->Control<QAbstractButton>(u"RadStatsRange7"_qs), Qt::LeftButton);
    QCOMPARE(window->StatsPage().RangeDays(), 7);
    QVERIFY(Text(*window, u"TxtStatsSummary"_qs).startsWith(u"近 7 天 0 次 · 历史累计"_qs));
    QVERIFY(window->Control(u"BtnStatsClear"_qs)->isEnabled());
    QCOMPARE(Text(*window, u"TxtStatScreenshotDelta"_qs), u"近 7 天无记录"_qs);
    // Another window starts at 30 again.
    const auto second = OpenOnStats();
    QCOMPARE(second->StatsPage().RangeDays(), 30);
    QCOMPARE(Text(*second, u"TxtStatScreenshot"_qs), u"4"_qs);
}

void tst_SettingsStatsPage::rangeSummaryAndCounts()
{
    const QDate today = QDate::currentDate();
    WriteStats({5000, 600, 50, 20, 8}, {{today, "1000,200,30,4,0"}, {today.addDays(-3), "0,0,0,0,0"}});
    const auto window = OpenOnStats();
    QCOMPARE(Text(*window, u"TxtStatsSummary"_qs), u"近 30 天 1,234 次 · 历史累计 5,678 次 · 仅本机记录"_qs);
    QCOMPARE(Text(*window, u"TxtStatScreenshot"_qs), u"1,000"_qs);
    QCOMPARE(Text(*window, u"TxtStatSticker"_qs), u"0"_qs);
    QCOMPARE(Text(*window, u"TxtStatStickerDelta"_qs), u"近 30 天无记录"_qs);
    QCOMPARE(Text(*window, u"TxtStatsRatioHint"_qs), u"截图 占 81%"_qs);
    QVERIFY(window->Control<Ostrane::Controls::UsageChart>(u"ChartUsage"_qs)->Days().has_value());
}

void tst_SettingsStatsPage::clearAfterConfirmation()
{
    const QDate today = QDate::currentDate();
    WriteStats({3, 0, 0, 0, 0}, {{today, "3,0,0,0,0"}});
    const auto window = OpenOnStats();
    auto* clear = window->Control<QAbstractButton>(u"BtnStatsClear"_qs);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(window->ConfirmationShown());
    QCOMPARE(window->Ui().TxtConfirmTitle->text(), u"清空全部使用统计？"_qs);
    QCOMPARE(window->Ui().TxtConfirmBody->text(),
             u"将清空本机截图、AI 对话、OCR、翻译和贴图的全部累计次数及趋势记录，无法恢复。"_qs);
    QCOMPARE(window->Ui().BtnConfirmOk->text(), u"确认清空"_qs);
    QVERIFY(window->Ui().BtnConfirmCancel->hasFocus());
    // Tab moves between the two buttons; Ctrl+K stays with the card.
    QTest::keyClick(window->Ui().BtnConfirmCancel, Qt::Key_Tab);
    QVERIFY(window->Ui().BtnConfirmOk->hasFocus());
    QTest::keyClick(window->Ui().BtnConfirmOk, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!window->Ui().TxtSearchBox->hasFocus());
    // Escape cancels: the counts stay and the focus returns to the button.
    QTest::keyClick(window->Ui().BtnConfirmOk, Qt::Key_Escape);
    QVERIFY(!window->ConfirmationShown());
    QCOMPARE(UsageStatistics::TotalCount(), 3);
    QTRY_VERIFY(clear->hasFocus());

    QTest::mouseClick(clear, Qt::LeftButton);
    const QString title = window->Ui().TxtConfirmTitle->text();
    window->ShowConfirmation(u"另一个"_qs, {}, u"好"_qs, [] {});
    QTest::mouseClick(window->Ui().BtnConfirmCancel, Qt::LeftButton);
    QTest::mouseClick(clear, Qt::LeftButton);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(window->Ui().TxtConfirmTitle->text(), title);
    QTest::mouseClick(window->Ui().BtnConfirmOk, Qt::LeftButton);
    QCOMPARE(UsageStatistics::TotalCount(), 0);
    QCOMPARE(Text(*window, u"TxtStatScreenshot"_qs), u"0"_qs);
    QCOMPARE(Text(*window, u"TxtStatsSummary"_qs), u"尚无使用记录，用起来后这里会有数据。"_qs);
    QVERIFY(!clear->isEnabled());
    QCOMPARE(window->Ui().TxtStatusBar->text(), u"已清空本机使用统计。"_qs);
}

void tst_SettingsStatsPage::failedClearSaysSo()
{
    const QDate today = QDate::currentDate();
    WriteStats({3, 0, 0, 0, 0}, {{today, "3,0,0,0,0"}});
    const auto window = OpenOnStats();
    const QString folder = QFileInfo(UsageStatistics::FilePath()).absolutePath();
    QVERIFY(SetFolderReadOnly(folder, true));
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnStatsClear"_qs), Qt::LeftButton);
    QTest::mouseClick(window->Ui().BtnConfirmOk, Qt::LeftButton);
    QVERIFY(SetFolderReadOnly(folder, false));
    QVERIFY(window->Ui().TxtStatusBar->text().startsWith(u"清空统计失败："_qs));
    QVERIFY(Ostrane::Controls::StyleClasses::Has(window->Ui().PnlStatusBar, u"error"_qs));
}

QTEST_MAIN(tst_SettingsStatsPage)
#include "tst_SettingsStatsPage.moc"
