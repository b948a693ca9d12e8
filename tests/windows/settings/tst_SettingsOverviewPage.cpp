#include "ManualOverviewClock.h"
#include "SettingsWindowFixture.h"
#include "base/logging/AppLogger.h"
#include "controls/OverviewSky.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/UsageChart.h"
#include "core/deps/DepSnapshot.h"
#include "core/statistics/UsageStatistics.h"
#include "core/update/ReleaseChannel.h"
#include "core/update/UpdateService.h"
#include "services/weather/WeatherRegions.h"
#include "support/LoopbackHttpServer.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsWeatherCard.h"
#include "windows/update/UpdateWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace SettingsWindowFixture;
using namespace std::chrono_literals;
using Ostrane::Controls::OverviewSky;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;
using Ostrane::Controls::UsageChart;
using Ostrane::Core::DepSnapshot;
using Ostrane::Core::DepState;
using Ostrane::Core::UsageStatistics;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

constexpr int China = 8 * 3600;

QDateTime ChinaTime(int hour, int minute, QDate date = QDate(2026, 6, 1))
{
    return QDateTime(date, QTime(hour, minute), Qt::OffsetFromUTC, China);
}

QString WeatherFile()
{
    return QDir(AppSettings::SettingsDirectory()).filePath(u"overview-weather.json"_qs);
}

// A forecast answer observed at that China time.
QByteArray Answer(const QDateTime& observed, double temperature = 23, int code = 0)
{
    const QString day = observed.toOffsetFromUtc(China).date().toString(u"yyyy-MM-dd"_qs);
    const QString next = observed.toOffsetFromUtc(China).date().addDays(1).toString(u"yyyy-MM-dd"_qs);
    return QStringLiteral(
               R"({"latitude":30.25,"longitude":120.16,"utc_offset_seconds":28800,"timezone":"Asia/Shanghai",)"
               R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C","weather_code":"wmo code",)"
               R"("is_day":"","precipitation":"mm","cloud_cover":"%","wind_speed_10m":"km/h"},)"
               R"("current":{"time":"%1","interval":900,"temperature_2m":%2,"weather_code":%3,"is_day":1,)"
               R"("precipitation":0.0,"cloud_cover":10,"wind_speed_10m":5.0},)"
               R"("daily":{"time":["%4","%5"],"sunrise":["%4T04:46","%5T04:46"],"sunset":["%4T19:37","%5T19:38"]}})")
        .arg(observed.toOffsetFromUtc(China).toString(u"yyyy-MM-dd'T'HH:mm"_qs))
        .arg(temperature)
        .arg(code)
        .arg(day, next)
        .toUtf8();
}

QString Text(const SettingsWindow& window, const QString& name)
{
    const auto* label = window.Control<QLabel>(name);
    return label ? label->text() : u"<missing>"_qs;
}

QStringList WelcomeClasses(const SettingsWindow& window)
{
    QStringList found;
    for (const QString& name : {u"day"_qs, u"dusk"_qs, u"night"_qs})
        if (StyleClasses::Has(window.Control(u"OverviewWelcome"_qs), name))
            found << name;
    return found;
}

DepSnapshot Snapshot(const QString& id, DepState state, qint64 done = 0, qint64 total = 0, QString version = {})
{
    DepSnapshot snapshot;
    snapshot.Id = id;
    snapshot.State = state;
    snapshot.DoneBytes = done;
    snapshot.TotalBytes = total;
    snapshot.Version = std::move(version);
    return snapshot;
}

QString RowText(const SettingsWindow& window, const QString& id, const char* part)
{
    QWidget* row = window.Control(u"OverviewDependencies"_qs)->findChild<QWidget*>(u"overviewDep_"_qs + id);
    if (!row)
        return u"<no row>"_qs;
    if (auto* button = row->findChild<QAbstractButton*>(QString::fromLatin1(part)))
        return button->text();
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(part));
    return label ? label->text() : u"<missing>"_qs;
}

// Types text as key presses that carry it, Chinese included.
void TypeText(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

quint64 LastLogSequence()
{
    const QList<Ostrane::Core::LogEntry> entries = Ostrane::Core::AppLogger::GetSnapshot();
    return entries.isEmpty() ? 0 : entries.constLast().Sequence;
}

QStringList LogSince(quint64 after, const QString& prefix)
{
    QStringList lines;
    for (const Ostrane::Core::LogEntry& entry : Ostrane::Core::AppLogger::GetSnapshot())
        if (entry.Sequence > after && entry.Message.startsWith(prefix))
            lines << entry.Message;
    return lines;
}

} // namespace

// The overview page of the settings window: greeting, counts, chart,
// components and the update card, and the weather card with its picker,
// on an injected clock against a loopback forecast server.
class tst_SettingsOverviewPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void greetingFollowsTheHour_data();
    void greetingFollowsTheHour();
    void pageShowsDateVersionCountsAndTheWeek();
    void componentSummary_data();
    void componentSummary();
    void componentRowsKeepTheirTitle();
    void updateCard();
    void noAutomaticCheckWhenSwitchedOff();
    void weatherOffMakesNoRequest();
    void applyingARegionFetchesAndShowsIt();
    void staleWeatherIsFetchedOnlyWhileShown();
    void usableWeatherSetsThePeriodBySunset();
    void tooManyRequestsWaitsAcrossPages();
    void otherFailuresWaitFiveMinutes();
    void newRegionDropsTheOldFetch();
    void unknownRegionIsWeatherOff();
    void pickerSearchKeys();
    void pickerEscapeAndSwitchOff();
    void unreadableTable();
    void closingStopsThePage();
    void closingDropsARunningFetch();

private:
    std::unique_ptr<SettingsWindow> Open(bool show = true);

    std::shared_ptr<ManualOverviewClock> m_clock;
    std::unique_ptr<LoopbackHttpServer> m_weather;
    std::unique_ptr<LoopbackHttpServer> m_update;
    std::shared_ptr<const Ostrane::Services::WeatherRegionTable> m_table;
};

void tst_SettingsOverviewPage::init()
{
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = false; });
    QFile::remove(WeatherFile());
    UsageStatistics::ClearAll();
    m_clock = std::make_shared<ManualOverviewClock>(ChinaTime(14, 5));
    m_weather = std::make_unique<LoopbackHttpServer>();
    m_update = std::make_unique<LoopbackHttpServer>();
    m_table.reset();
    // The pointer stays off the window: hovering a result would select it.
    QCursor::setPos(0, 0);
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_update->Url(u"/update/"_qs), {});
}

void tst_SettingsOverviewPage::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Ostrane::Windows::UpdateWindow*>(widget))
            delete widget;
}

std::unique_ptr<SettingsWindow> tst_SettingsOverviewPage::Open(bool show)
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return true; };
    environment.ApplyThemeVariant = [] {};
    environment.Clock = m_clock;
    environment.WeatherForecastBase = m_weather->Url();
    environment.WeatherRegions = m_table;
    auto window = std::make_unique<SettingsWindow>(false, std::nullopt, true, environment);
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        QCoreApplication::sendPostedEvents();
    }
    return window;
}

void tst_SettingsOverviewPage::greetingFollowsTheHour_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("period");
    const QString night = u"怎么还没睡，是灵感不肯下班吗？"_qs;
    const QString morning = u"早起的鸟儿有虫吃，早起的我还在找咖啡。"_qs;
    const QString afternoon = u"这会儿最容易走神，别问我怎么知道。"_qs;
    QTest::newRow("05:59") << 5 << 59 << u"夜深了！"_qs << night << u"night"_qs;
    QTest::newRow("06:00") << 6 << 0 << u"早上好！"_qs << morning << u"day"_qs;
    QTest::newRow("10:59") << 10 << 59 << u"早上好！"_qs << morning << u"day"_qs;
    QTest::newRow("11:00") << 11 << 0 << u"下午好！"_qs << afternoon << u"day"_qs;
    QTest::newRow("16:59") << 16 << 59 << u"下午好！"_qs << afternoon << u"day"_qs;
    QTest::newRow("17:00") << 17 << 0 << u"傍晚好！"_qs << u"今天的进度先存档，晚饭才是下一关。"_qs << u"dusk"_qs;
    QTest::newRow("19:00") << 19 << 0 << u"晚上好！"_qs << u"白天没冒出来的灵感，晚上开始排队了。"_qs << u"night"_qs;
}

void tst_SettingsOverviewPage::greetingFollowsTheHour()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, greeting);
    QFETCH(QString, remark);
    QFETCH(QString, period);
    m_clock->Set(ChinaTime(hour, minute));
    const auto window = Open();
    QCOMPARE(Text(*window, u"TxtOverviewGreeting"_qs), greeting);
    QCOMPARE(Text(*window, u"TxtOverviewSkyNote"_qs), remark);
    QCOMPARE(WelcomeClasses(*window), QStringList{period});
    QCOMPARE(window->Control<OverviewSky>(u"SkyOverview"_qs)->Period().toLower(), period);
    // The minute tick follows the clock on the overview page only.
    m_clock->Set(ChinaTime(23, 0));
    window->NavigateToPage(SettingsPage::Stats);
    QTRY_COMPARE(window->CurrentPage(), SettingsPage::Stats);
    QCOMPARE(m_clock->Tick(), 1);
    QCOMPARE(Text(*window, u"TxtOverviewGreeting"_qs), greeting);
    window->NavigateToPage(SettingsPage::Overview);
    QTRY_COMPARE(window->CurrentPage(), SettingsPage::Overview);
    m_clock->Tick();
    QCOMPARE(Text(*window, u"TxtOverviewGreeting"_qs), u"晚上好！"_qs);
}

void tst_SettingsOverviewPage::pageShowsDateVersionCountsAndTheWeek()
{
    // The store counts on the system's day; the page's clock is set to it.
    const QDateTime now = QDateTime::currentDateTime();
    m_clock->Set(now.toOffsetFromUtc(now.offsetFromUtc()));
    for (int i = 0; i < 1234; ++i)
        UsageStatistics::RecordScreenshot();
    UsageStatistics::RecordOcr();
    UsageStatistics::RecordAiChat();
    UsageStatistics::RecordAiChat();
    const auto window = Open();
    const QDate today = now.date();
    QCOMPARE(Text(*window, u"TxtOverviewDate"_qs), u"%1 月 %2 日 · 仅本机记录"_qs.arg(today.month()).arg(today.day()));
    QCOMPARE(Text(*window, u"TxtOverviewVersion"_qs), u'v' + Ostrane::Core::UpdateService::CurrentVersion());
    QCOMPARE(Text(*window, u"TxtOverviewScreenshot"_qs), u"1,234"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewOcr"_qs), u"1"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewTranslate"_qs), u"0"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewAi"_qs), u"2"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewSticker"_qs), u"0"_qs);
    const QList<Ostrane::Core::UsageDayBucket> days = window->Control<UsageChart>(u"ChartOverview"_qs)->Days().value();
    QCOMPARE(days.size(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(days.at(i).Date(), today.addDays(i - 6));
    QCOMPARE(days.constLast().Screenshot(), 1234);
    QCOMPARE(days.constFirst().Screenshot(), 0);
}

void tst_SettingsOverviewPage::componentSummary_data()
{
    QTest::addColumn<QList<DepSnapshot>>("snapshots");
    QTest::addColumn<bool>("manifest");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("ocrDetail");
    const auto ready = [](const QString& id, const QString& version = {}) {
        return Snapshot(id, DepState::Ready, 0, 0, version);
    };
    QTest::newRow("all ready") << QList{ready(u"ocr"_qs, u"2.1"_qs), ready(u"matting"_qs), ready(u"ffmpeg"_qs)} << true
                               << u"3 / 3"_qs << u"全部已就绪"_qs
                               << QStringList{u"已安装"_qs, u"已安装"_qs, u"已安装"_qs}
                               << QStringList{u"查看"_qs, u"查看"_qs, u"查看"_qs} << u"2.1 · 本地文字识别"_qs;
    QTest::newRow("preparing") << QList{ready(u"ocr"_qs, u"  "_qs),
                                        Snapshot(u"matting"_qs, DepState::Downloading, 42, 100),
                                        Snapshot(u"ffmpeg"_qs, DepState::Absent)}
                               << true << u"1 / 3"_qs << u"组件准备中"_qs
                               << QStringList{u"已安装"_qs, u"下载中 42%"_qs, u"未安装"_qs}
                               << QStringList{u"查看"_qs, u"查看进度"_qs, u"安装"_qs} << u"本地文字识别"_qs;
    QTest::newRow("two to go") << QList{Snapshot(u"ocr"_qs, DepState::Failed),
                                        Snapshot(u"matting"_qs, DepState::Downloading, 5, 0), ready(u"ffmpeg"_qs)}
                               << true << u"1 / 3"_qs << u"组件准备中"_qs
                               << QStringList{u"安装失败"_qs, u"下载中"_qs, u"已安装"_qs}
                               << QStringList{u"重试"_qs, u"查看进度"_qs, u"查看"_qs} << u"本地文字识别"_qs;
    QTest::newRow("pending") << QList{ready(u"ocr"_qs), Snapshot(u"matting"_qs, DepState::Absent),
                                      Snapshot(u"ffmpeg"_qs, DepState::Absent)}
                             << true << u"1 / 3"_qs << u"2 项待准备"_qs
                             << QStringList{u"已安装"_qs, u"未安装"_qs, u"未安装"_qs}
                             << QStringList{u"查看"_qs, u"安装"_qs, u"安装"_qs} << u"本地文字识别"_qs;
    QTest::newRow("no manifest") << QList{Snapshot(u"ocr"_qs, DepState::Absent),
                                          Snapshot(u"matting"_qs, DepState::Absent),
                                          Snapshot(u"ffmpeg"_qs, DepState::Absent)}
                                 << false << u"0 / 3"_qs << u"等待检测"_qs
                                 << QStringList{u"待检测"_qs, u"待检测"_qs, u"待检测"_qs}
                                 << QStringList{u"检测组件"_qs, u"检测组件"_qs, u"检测组件"_qs} << u"本地文字识别"_qs;
}

void tst_SettingsOverviewPage::componentSummary()
{
    QFETCH(QList<DepSnapshot>, snapshots);
    QFETCH(bool, manifest);
    QFETCH(QString, count);
    QFETCH(QString, summary);
    QFETCH(QStringList, states);
    QFETCH(QStringList, buttons);
    QFETCH(QString, ocrDetail);
    const auto window = Open(false);
    window->OverviewPage().RenderOverviewDependencies(snapshots, manifest);
    QCOMPARE(Text(*window, u"TxtOverviewDepsCount"_qs), count);
    QCOMPARE(Text(*window, u"TxtOverviewDepsState"_qs), summary);
    QStringList shownStates;
    QStringList shownButtons;
    for (const DepSnapshot& snapshot : snapshots) {
        shownStates << RowText(*window, snapshot.Id, "state");
        shownButtons << RowText(*window, snapshot.Id, "action");
    }
    QCOMPARE(shownStates, states);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(RowText(*window, u"ocr"_qs, "detail"), ocrDetail);
}

void tst_SettingsOverviewPage::componentRowsKeepTheirTitle()
{
    const auto window = Open(false);
    Ostrane::Windows::SettingsOverviewPage& page = window->OverviewPage();
    const QList ids{u"ocr"_qs, u"matting"_qs, u"ffmpeg"_qs};
    QList<DepSnapshot> snapshots;
    for (const QString& id : ids)
        snapshots << Snapshot(id, DepState::Absent);
    page.RenderOverviewDependencies(snapshots, true);
    QWidget* panel = window->Control(u"OverviewDependencies"_qs);
    QWidget* first = panel->findChild<QWidget*>(u"overviewDep_ocr"_qs);
    auto* title = first->findChild<QLabel*>(u"title"_qs);
    QCOMPARE(title->text(), u"OCR 模型"_qs);
    title->setText(u"kept"_qs);
    snapshots[0].State = DepState::Failed;
    snapshots[0].Error = u"磁盘已满"_qs;
    page.RenderOverviewDependencies(snapshots, true);
    QCOMPARE(panel->findChild<QWidget*>(u"overviewDep_ocr"_qs), first);
    QCOMPARE(title->text(), u"kept"_qs);
    QCOMPARE(first->findChild<QWidget*>(u"stack"_qs)->toolTip(), u"磁盘已满"_qs);
    QVERIFY(StyleClasses::Has(first->findChild<QLabel*>(u"state"_qs), u"error"_qs));
    // Another order builds the rows anew.
    std::swap(snapshots[0], snapshots[1]);
    page.RenderOverviewDependencies(snapshots, true);
    QStringList names;
    for (QWidget* row : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        names << row->objectName();
    QCOMPARE(names, (QStringList{u"overviewDep_matting"_qs, u"overviewDep_ocr"_qs, u"overviewDep_ffmpeg"_qs}));
    QCOMPARE(RowText(*window, u"ocr"_qs, "title"), u"OCR 模型"_qs);
}

void tst_SettingsOverviewPage::updateCard()
{
    Reply answer = Reply::Body(500, "{}");
    m_update->SetResponder([&answer](const LoopbackHttpServer::Request&) { return answer; });
    const auto window = Open();
    auto* button = window->Control<QAbstractButton>(u"BtnOverviewUpdate"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"尚未检查"_qs);
    QCOMPARE(button->text(), u"检查更新"_qs);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"正在检查…"_qs);
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"检查失败"_qs);
    auto* state = window->Control<QLabel>(u"TxtOverviewUpdate"_qs);
    QVERIFY(state->toolTip().contains(u"500"_qs));
    QVERIFY(StyleClasses::Has(state, u"error"_qs));
    QCOMPARE(button->text(), u"重新检查"_qs);
    QVERIFY(button->isEnabled());

    answer = Reply::Body(200, R"({"name":"Tamrix","version":"99.0.0","build":990000})");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"可更新 v99.0.0"_qs);
    QVERIFY(StyleClasses::Has(state, u"busy"_qs));
    QVERIFY(!StyleClasses::Has(state, u"error"_qs));
    QCOMPARE(state->toolTip(), u"点击查看新版说明与更新操作"_qs);
    QCOMPARE(button->text(), u"查看更新"_qs);
    const qsizetype requests = m_update->Requests().size();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(window->findChild<Ostrane::Windows::UpdateWindow*>());
    QCOMPARE(m_update->Requests().size(), requests);

    window->OverviewPage().RenderOverviewUpdate(Ostrane::Core::UpdateInfo{}, std::nullopt);
    QCOMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"已是最新版本"_qs);
    QCOMPARE(button->text(), u"检查更新"_qs);
    QVERIFY(state->toolTip().isEmpty());
}

void tst_SettingsOverviewPage::noAutomaticCheckWhenSwitchedOff()
{
    const int build = Ostrane::Core::UpdateService::CurrentBuildNumber();
    m_update->Enqueue(Reply::Body(200, QStringLiteral(R"({"version":"0.0.1","build":%1})").arg(build).toUtf8()));
    {
        const auto window = Open();
        window->RefreshOverviewUi();
        QVERIFY(!window->OverviewPage().UpdateCheckStarted());
    }
    QCOMPARE(m_update->Requests().size(), 0);
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = true; });
    const auto window = Open();
    QTRY_COMPARE(Text(*window, u"TxtOverviewUpdate"_qs), u"已是最新版本"_qs);
    window->RefreshOverviewUi();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_update->Requests().size(), 1);
}

void tst_SettingsOverviewPage::weatherOffMakesNoRequest()
{
    const auto window = Open();
    QCOMPARE(Text(*window, u"TxtOverviewRegion"_qs), u"选择地区 · 添加天气"_qs);
    QVERIFY(window->Control(u"TxtOverviewWeather"_qs)->isHidden());
    QVERIFY(window->Control(u"TxtWeatherAttribution"_qs)->isHidden());
    m_clock->Advance(3600s);
    m_clock->Tick();
    QCoreApplication::processEvents();
    QCOMPARE(m_weather->Requests().size(), 0);
    QVERIFY(!QFile::exists(WeatherFile()) || !QString::fromUtf8([] {
                                                  QFile file(WeatherFile());
                                                  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                                              }())
                                                  .contains(u"330102"_qs));
}

// Picks 杭州 上城区 through the picker's search as the user does.
static void PickHangzhou(SettingsWindow& window)
{
    QTest::mouseClick(window.Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    QVERIFY(window.Control(u"WeatherPickerOverlay"_qs)->isVisible());
    auto* box = window.Control<QLineEdit>(u"TxtWeatherSearch"_qs);
    QTRY_VERIFY(box->hasFocus());
    TypeText(box, u"杭州 上城"_qs);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(window.Control(u"BtnWeatherApply"_qs)->hasFocus());
    QVERIFY(window.WeatherCard().Draft());
    QCOMPARE(window.WeatherCard().Draft()->Id, u"330102"_qs);
    QTest::keyClick(window.Control(u"BtnWeatherApply"_qs), Qt::Key_Space);
}

void tst_SettingsOverviewPage::applyingARegionFetchesAndShowsIt()
{
    Reply held = Reply::Body(200, Answer(ChinaTime(14, 0)));
    held.Chunks.first().WaitForGate = true;
    m_weather->Enqueue(held);
    const auto window = Open();
    PickHangzhou(*window);
    QVERIFY(!window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
    QCOMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"正在看看当地的天空…"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewRegion"_qs), u"杭州市 · 上城区"_qs);
    QTRY_COMPARE(m_weather->Requests().size(), 1);
    QVERIFY(m_weather->Requests().constFirst().Path.contains("latitude=30.2448"));
    m_weather->OpenGate();
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"23° 晴"_qs);
    auto* line = window->Control<TextBlock>(u"TxtOverviewWeather"_qs);
    QCOMPARE(line->font().pixelSize(), 20);
    QCOMPARE(Text(*window, u"TxtWeatherAttribution"_qs), u"Open-Meteo · 14:00"_qs);
    QVERIFY(window->Control(u"TxtWeatherAttribution"_qs)->isVisible());
    // Usable weather sets the period from sunrise and sunset and the sky's text colour.
    const std::optional<QBrush> brush =
        Ostrane::Themes::ThemeResolver::Instance().ResolveBrush(window.get(), u"OztSkyDayTextBrush"_qs);
    if (brush) {
        QCOMPARE(line->ForegroundResource(), u"OztSkyDayTextBrush"_qs);
        QCOMPARE(line->TextColour(), brush->color());
    }
    QVERIFY(QFile::exists(WeatherFile()));
    // The region lives in the weather file only.
    QVERIFY(!SettingsText().contains(u"330102"_qs));

    m_clock->Advance(31min);
    window->WeatherCard().RenderOverviewWeather(m_clock->Now());
    QCOMPARE(Text(*window, u"TxtWeatherAttribution"_qs), u"Open-Meteo · 14:00 · 缓存"_qs);
}

void tst_SettingsOverviewPage::staleWeatherIsFetchedOnlyWhileShown()
{
    m_weather->Enqueue(Reply::Body(200, Answer(ChinaTime(14, 0))));
    const auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"23° 晴"_qs);
    QCOMPARE(m_weather->Requests().size(), 1);
    m_clock->Advance(29min);
    m_clock->Tick();
    QCoreApplication::processEvents();
    QCOMPARE(m_weather->Requests().size(), 1);

    window->NavigateToPage(SettingsPage::Stats);
    QTRY_COMPARE(window->CurrentPage(), SettingsPage::Stats);
    m_clock->Advance(2min);
    m_clock->Tick();
    QCoreApplication::processEvents();
    QCOMPARE(m_weather->Requests().size(), 1);
    window->NavigateToPage(SettingsPage::Overview);
    QTRY_COMPARE(m_weather->Requests().size(), 2);
    QTRY_VERIFY(!window->WeatherCard().Refreshing());

    m_clock->Advance(31min);
    m_clock->Tick();
    QTRY_COMPARE(m_weather->Requests().size(), 3);
}

void tst_SettingsOverviewPage::usableWeatherSetsThePeriodBySunset()
{
    // By the hour 17:30 is dusk; two hours before a 19:37 sunset it is still day.
    m_clock->Set(ChinaTime(17, 30));
    m_weather->Enqueue(Reply::Body(200, Answer(ChinaTime(17, 30))));
    const auto window = Open();
    QCOMPARE(WelcomeClasses(*window), QStringList{u"dusk"_qs});
    PickHangzhou(*window);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"23° 晴"_qs);
    QCOMPARE(WelcomeClasses(*window), QStringList{u"day"_qs});
    QCOMPARE(window->Control<OverviewSky>(u"SkyOverview"_qs)->Period(), u"Day"_qs);
    QCOMPARE(Text(*window, u"TxtOverviewGreeting"_qs), u"傍晚好！"_qs);
    // Switched off, the hour decides again.
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnWeatherDisable"_qs), Qt::LeftButton);
    QCOMPARE(WelcomeClasses(*window), QStringList{u"dusk"_qs});
}

void tst_SettingsOverviewPage::tooManyRequestsWaitsAcrossPages()
{
    Reply busy = Reply::Body(429, "{}");
    busy.ReplyHeaders.append(std::pair(QByteArray("Retry-After"), QByteArray("600")));
    m_weather->Enqueue(busy);
    const auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"天气暂不可用"_qs);
    QCOMPARE(m_weather->Requests().size(), 1);
    for (int minute = 0; minute < 9; ++minute) {
        m_clock->Advance(60s);
        m_clock->Tick();
        window->NavigateToPage(minute % 2 ? SettingsPage::Overview : SettingsPage::Basic);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    window->NavigateToPage(SettingsPage::Overview);
    QTRY_COMPARE(window->CurrentPage(), SettingsPage::Overview);
    QCOMPARE(m_weather->Requests().size(), 1);
    m_clock->Advance(61s);
    m_clock->Tick();
    QTRY_COMPARE(m_weather->Requests().size(), 2);
}

void tst_SettingsOverviewPage::otherFailuresWaitFiveMinutes()
{
    Reply answer = Reply::Body(503, "{}");
    m_weather->SetResponder([&answer](const LoopbackHttpServer::Request&) { return answer; });
    const quint64 before = LastLogSequence();
    const auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"天气暂不可用"_qs);
    QCOMPARE(LogSince(before, u"概览天气请求失败："_qs), QStringList{u"概览天气请求失败：HttpRequestError"_qs});
    m_clock->Advance(4min);
    m_clock->Tick();
    QCoreApplication::processEvents();
    QCOMPARE(m_weather->Requests().size(), 1);
    answer = Reply::Body(200, Answer(ChinaTime(14, 5)));
    m_clock->Advance(61s);
    m_clock->Tick();
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"23° 晴"_qs);
    QVERIFY(!window->WeatherCard().WeatherError());
}

void tst_SettingsOverviewPage::newRegionDropsTheOldFetch()
{
    m_weather->SetResponder([](const LoopbackHttpServer::Request& request) {
        Reply reply = Reply::Body(200, Answer(ChinaTime(14, 0), request.Path.contains("latitude=30.2448") ? 5 : 30));
        // The first region's answer waits for the test.
        reply.Chunks.first().WaitForGate = request.Path.contains("latitude=30.2448");
        return reply;
    });
    const auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(m_weather->Requests().size(), 1);
    auto* service = window->WeatherCard().Service();
    service->Select(QString());
    // 北京 东城区 through the cascade.
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    auto* province = window->Control<QComboBox>(u"CmbWeatherProvince"_qs);
    province->setCurrentIndex(province->findText(u"北京市"_qs));
    QCOMPARE(window->Control<QComboBox>(u"CmbWeatherDistrict"_qs)->currentText(), u"东城区"_qs);
    QCOMPARE(Text(*window, u"TxtWeatherDraft"_qs), u"将使用：北京市 · 东城区"_qs);
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnWeatherApply"_qs), Qt::LeftButton);
    QTRY_COMPARE(m_weather->Requests().size(), 2);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"30° 晴"_qs);
    m_weather->OpenGate();
    QTest::qWait(0);
    QCOMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"30° 晴"_qs);
    QCOMPARE(service->RegionId(), u"110101"_qs);
}

void tst_SettingsOverviewPage::unknownRegionIsWeatherOff()
{
    const QByteArray file = R"({"regionId":"999999"})";
    {
        QFile out(WeatherFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    const auto window = Open();
    QCOMPARE(Text(*window, u"TxtOverviewRegion"_qs), u"选择地区 · 添加天气"_qs);
    QVERIFY(window->Control(u"TxtOverviewWeather"_qs)->isHidden());
    QCOMPARE(m_weather->Requests().size(), 0);
    QFile in(WeatherFile());
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), file);
}

void tst_SettingsOverviewPage::pickerSearchKeys()
{
    const auto window = Open();
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    auto* box = window->Control<QLineEdit>(u"TxtWeatherSearch"_qs);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(window->Control(u"BtnWeatherDisable"_qs)->isHidden());
    TypeText(box, u"杭州"_qs);
    auto* list = window->Control<QListWidget>(u"WeatherSearchResults"_qs);
    const int count = list->count();
    QVERIFY(count > 1);
    QCOMPARE(Text(*window, u"TxtWeatherSearchHeader"_qs), u"%1 项结果  ·  ↑↓ 选择 · 双击确定"_qs.arg(count));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(Text(*window, u"TxtWeatherPickerHint"_qs), u"先选择一个搜索结果，再确认地区。"_qs);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(list->currentRow(), count - 1);
    QCOMPARE(Text(*window, u"TxtWeatherSearchHeader"_qs), u"%1 / %1  ·  ↑↓ 选择 · 双击确定"_qs.arg(count));
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 0);
    // The cascade follows the highlighted result.
    QCOMPARE(window->Control<QComboBox>(u"CmbWeatherCity"_qs)->currentText(), u"杭州市"_qs);
    // Escape while searching empties the box and keeps the picker.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box->text().isEmpty());
    QVERIFY(window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
    TypeText(box, u"杭州"_qs);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(box->text().isEmpty());
    QTRY_VERIFY(window->Control(u"BtnWeatherApply"_qs)->hasFocus());
    QVERIFY(window->Control(u"BtnWeatherApply"_qs)->isEnabled());
}

void tst_SettingsOverviewPage::pickerEscapeAndSwitchOff()
{
    m_weather->Enqueue(Reply::Body(200, Answer(ChinaTime(14, 0))));
    const auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(Text(*window, u"TxtOverviewWeather"_qs), u"23° 晴"_qs);
    auto* region = window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs);
    QTest::mouseClick(region, Qt::LeftButton);
    QVERIFY(window->Control(u"BtnWeatherDisable"_qs)->isVisible());
    QCOMPARE(window->Control<QComboBox>(u"CmbWeatherDistrict"_qs)->currentText(), u"上城区"_qs);
    auto* box = window->Control<QLineEdit>(u"TxtWeatherSearch"_qs);
    QTRY_VERIFY(box->hasFocus());
    // Escape with an empty search closes the picker and returns to the region button.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
    QVERIFY(region->hasFocus());

    QTest::mouseClick(region, Qt::LeftButton);
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnWeatherDisable"_qs), Qt::LeftButton);
    QVERIFY(!window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
    QCOMPARE(Text(*window, u"TxtOverviewRegion"_qs), u"选择地区 · 添加天气"_qs);
    QVERIFY(window->Control(u"TxtOverviewWeather"_qs)->isHidden());
    QVERIFY(window->Control(u"TxtWeatherAttribution"_qs)->isHidden());
    QCOMPARE(window->Control<OverviewSky>(u"SkyOverview"_qs)->Scene(), Ostrane::Services::WeatherScene::Clear);
    QVERIFY(window->WeatherCard().Service()->RegionId().isEmpty());
    QTest::mouseClick(region, Qt::LeftButton);
    QVERIFY(window->Control(u"BtnWeatherDisable"_qs)->isHidden());
}

void tst_SettingsOverviewPage::unreadableTable()
{
    m_table = std::make_shared<const Ostrane::Services::WeatherRegionTable>();
    const quint64 before = LastLogSequence();
    const auto window = Open();
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    QCOMPARE(Text(*window, u"TxtWeatherDraft"_qs), u"地区目录暂不可用"_qs);
    QCOMPARE(Text(*window, u"TxtWeatherPickerHint"_qs), u"请关闭面板后重试。"_qs);
    QVERIFY(!window->Control(u"BtnWeatherApply"_qs)->isEnabled());
    QCOMPARE(LogSince(before, u"天气地区目录不可用："_qs).size(), 1);
}

void tst_SettingsOverviewPage::closingStopsThePage()
{
    m_weather->Enqueue(Reply::Body(200, Answer(ChinaTime(14, 0))));
    const auto window = Open();
    QVERIFY(window->OverviewPage().OverviewHooked());
    QCOMPARE(m_clock->LiveIntervals(), QList<std::chrono::milliseconds>{60000ms});
    QVERIFY(window->Control<OverviewSky>(u"SkyOverview"_qs)->IsAnimated());
    window->showMinimized();
    QTRY_VERIFY(!window->Control<OverviewSky>(u"SkyOverview"_qs)->IsAnimated());
    window->showNormal();
    QTRY_VERIFY(window->Control<OverviewSky>(u"SkyOverview"_qs)->IsAnimated());
    QTest::mouseClick(window->Control<QAbstractButton>(u"BtnOverviewRegion"_qs), Qt::LeftButton);
    window->close();
    QVERIFY(!window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
    QVERIFY(!window->Control<OverviewSky>(u"SkyOverview"_qs)->IsAnimated());
    QVERIFY(m_clock->LiveIntervals().isEmpty());
    QVERIFY(!window->OverviewPage().OverviewHooked());
}

void tst_SettingsOverviewPage::closingDropsARunningFetch()
{
    Reply held = Reply::Body(200, Answer(ChinaTime(14, 0)));
    held.Chunks.first().WaitForGate = true;
    m_weather->Enqueue(held);
    auto window = Open();
    PickHangzhou(*window);
    QTRY_COMPARE(m_weather->Requests().size(), 1);
    QVERIFY(window->WeatherCard().Refreshing());
    window->close();
    m_weather->OpenGate();
    QTRY_VERIFY(!window->WeatherCard().Refreshing());
    QVERIFY(!window->WeatherCard().Service()->Current());
    QVERIFY(!window->WeatherCard().WeatherError());
    // A window going while its fetch waits leaves nothing behind either.
    m_weather->Enqueue(held);
    window = Open();
    QTRY_COMPARE(m_weather->Requests().size(), 2);
    window.reset();
    m_weather->OpenGate();
    QTest::qWait(50);
    QFile file(WeatherFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("temperature_2m"));
}

QTEST_MAIN(tst_SettingsOverviewPage)
#include "tst_SettingsOverviewPage.moc"
