#include "SettingsWindowFixture.h"
#include "controls/OverviewSky.h"
#include "controls/StyleClasses.h"
#include "controls/UsageChart.h"
#include "core/statistics/UsageStatistics.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace SettingsWindowFixture;
using Ostrane::Controls::OverviewSky;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::UsageChart;
using Ostrane::Core::UsageStatistics;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

SettingsWindow::Environment QuietEnvironment(bool motion)
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [motion] { return motion; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

} // namespace

// The sky and the charts on the overview and statistics pages of the
// settings window, reached as the user reaches them.
class tst_SettingsUsageViews : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SeedSettings();
        UsageStatistics::ClearAll();
    }
    void overviewSkyMovesOnlyOnItsPage();
    void reducedMotionKeepsTheSkyStill();
    void chartsShowTheRecordedDays();
};

void tst_SettingsUsageViews::overviewSkyMovesOnlyOnItsPage()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(true));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.CurrentPage(), SettingsPage::Overview);
    auto* sky = window.Control<OverviewSky>(u"SkyOverview"_qs);
    QVERIFY(sky);
    QVERIFY(QStringList({u"Day"_qs, u"Dusk"_qs, u"Night"_qs}).contains(sky->Period()));
    QVERIFY(sky->IsAnimated());
    QVERIFY(sky->FrameTimer() && sky->FrameTimer()->isActive());

    window.NavigateToPage(SettingsPage::Stats);
    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Stats);
    QVERIFY(!sky->IsAnimated());
    QVERIFY(!sky->FrameTimer()->isActive());
    QVERIFY(!sky->IsMotionRunning());

    window.NavigateToPage(SettingsPage::Overview);
    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Overview);
    QVERIFY(sky->FrameTimer()->isActive());
    window.hide();
    QVERIFY(!sky->FrameTimer()->isActive());
}

void tst_SettingsUsageViews::reducedMotionKeepsTheSkyStill()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(false));
    QVERIFY(StyleClasses::Has(&window, u"reduceMotion"_qs));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sky = window.Control<OverviewSky>(u"SkyOverview"_qs);
    QVERIFY(!sky->IsAnimated());
    QVERIFY(!sky->FrameTimer() || !sky->FrameTimer()->isActive());
    // The chart in the same window jumps instead of gliding.
    auto* chart = window.Control<UsageChart>(u"ChartOverview"_qs);
    chart->repaint();
    QTest::mouseMove(chart, QPoint(chart->width() - 4, 40));
    QCOMPARE(chart->PointerOpacity(), 1.0);
    QVERIFY(!chart->IsPointerAnimated());
}

void tst_SettingsUsageViews::chartsShowTheRecordedDays()
{
    for (int i = 0; i < 3; ++i)
        UsageStatistics::RecordScreenshot();
    UsageStatistics::RecordOcr();
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(true));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* overview = window.Control<UsageChart>(u"ChartOverview"_qs);
    QVERIFY(overview->IsAreaChart());
    QCOMPARE(overview->height(), 140);
    QVERIFY(overview->Days());
    QCOMPARE(overview->Days()->size(), 7);
    const QDate today = QDate::currentDate();
    QCOMPARE(overview->Days()->last().Date(), today);
    QCOMPARE(overview->Days()->first().Date(), today.addDays(-6));
    QCOMPARE(overview->Days()->last().Screenshot(), 3);
    // Hovering today's point names today's counts.
    overview->repaint();
    QTest::mouseMove(overview, QPoint(overview->width() - 4, 60));
    QCOMPARE(overview->HoveredDay(), 6);
    QVERIFY(overview->toolTip().contains(u"截图 3 · AI 0 · OCR 1"_qs));

    window.NavigateToPage(SettingsPage::Stats);
    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Stats);
    auto* stats = window.Control<UsageChart>(u"ChartUsage"_qs);
    QVERIFY(stats->IsAreaChart());
    QCOMPARE(stats->height(), 180);
    QVERIFY(stats->Days());
    QCOMPARE(*stats->Days(), UsageStatistics::GetRecentDays(
                                 window.Control<QAbstractButton>(u"RadStatsRange30"_qs)->isChecked() ? 30 : 7));
    window.Control<QAbstractButton>(u"RadStatsRange90"_qs)->click();
    QCOMPARE(*stats->Days(), UsageStatistics::GetRecentDays(90));
    // The store's window starts at the first day with data, today.
    QCOMPARE(stats->Days()->size(), 90);
    QCOMPARE(stats->Days()->first().Ocr(), 1);
}

QTEST_MAIN(tst_SettingsUsageViews)
#include "tst_SettingsUsageViews.moc"
