#include "ManualOverviewClock.h"
#include "SettingsWindowFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/WidgetClicks.h"
#include "windows/settings/SettingsWeatherCard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSet>
#include <QStyleHints>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Test::ClickAt;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::RunXdotool;
using Tamrix::Test::ScreenCentre;

// The region picker under real pointer input on the X server: a second
// click on a search result, and presses on the backdrop and the card.
class tst_SettingsWeatherPickerDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondClickAppliesTheResult_data();
    void secondClickAppliesTheResult();
    void backdropPressCloses();
    void titleBarPressClosesWithoutMoving();
    void tabStaysInTheCard();
    void popupKeepsTheFieldsWidth();
    void escapeClosesAnOpenDropDownFirst();
    void navigatingButtonsOpenTheirPage_data();
    void navigatingButtonsOpenTheirPage();

private:
    std::unique_ptr<SettingsWindow> Open();
    // A real click on the region button; the picker's overlay once it shows
    // (built on that first opening), else null.
    static QWidget* OpenPicker(SettingsWindow& window);
    // Opens the picker, searches and returns the screen point of the first result.
    QPoint SearchAndLocate(SettingsWindow& window);

    std::shared_ptr<ManualOverviewClock> m_clock;
    std::unique_ptr<LoopbackHttpServer> m_weather;
};

void tst_SettingsWeatherPickerDesktop::init()
{
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = false; });
    QFile::remove(QDir(AppSettings::SettingsDirectory()).filePath(u"overview-weather.json"_qs));
    m_clock =
        std::make_shared<ManualOverviewClock>(QDateTime(QDate(2026, 6, 1), QTime(14, 5), Qt::OffsetFromUTC, 8 * 3600));
    m_weather = std::make_unique<LoopbackHttpServer>();
    m_weather->Enqueue(LoopbackHttpServer::Reply::Body(503, "{}"));
    QVERIFY(RunXdotool({u"mousemove"_qs, u"--sync"_qs, u"0"_qs, u"0"_qs}));
}

std::unique_ptr<SettingsWindow> tst_SettingsWeatherPickerDesktop::Open()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    environment.Clock = m_clock;
    environment.WeatherForecastBase = m_weather->Url();
    auto window = std::make_unique<SettingsWindow>(false, std::nullopt, true, environment);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window not active");
    return window;
}

QWidget* tst_SettingsWeatherPickerDesktop::OpenPicker(SettingsWindow& window)
{
    if (!ClickAt(ScreenCentre(window.Control(u"BtnOverviewRegion"_qs))))
        return nullptr;
    const auto shown = [&window] {
        const QWidget* overlay = window.Control(u"WeatherPickerOverlay"_qs);
        return overlay && overlay->isVisible();
    };
    return QTest::qWaitFor(shown, 10000) ? window.Control(u"WeatherPickerOverlay"_qs) : nullptr;
}

QPoint tst_SettingsWeatherPickerDesktop::SearchAndLocate(SettingsWindow& window)
{
    if (!OpenPicker(window))
        return {};
    auto* box = window.Control<QLineEdit>(u"TxtWeatherSearch"_qs);
    if (!QTest::qWaitFor([&] { return box->hasFocus(); }, 10000))
        return {};
    // Pinyin, typed on the X server's keyboard.
    if (!RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"hangzhou"_qs}))
        return {};
    auto* list = window.Control<QListWidget>(u"WeatherSearchResults"_qs);
    if (!QTest::qWaitFor([&] { return list->isVisible() && list->count() > 0 && box->text() == u"hangzhou"; }, 10000))
        return {};
    // Laid out once the popup is on screen.
    if (!QTest::qWaitFor([&] { return list->visualItemRect(list->item(0)).height() > 0; }, 5000))
        return {};
    return list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
}

void tst_SettingsWeatherPickerDesktop::secondClickAppliesTheResult_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("applies");
    QTest::newRow("quick, same spot") << u"same"_qs << true;
    QTest::newRow("late") << u"late"_qs << false;
    QTest::newRow("outside the area") << u"outside"_qs << false;
    QTest::newRow("with Shift") << u"shift"_qs << false;
    QTest::newRow("district changed") << u"district"_qs << false;
}

void tst_SettingsWeatherPickerDesktop::secondClickAppliesTheResult()
{
    QFETCH(QString, second);
    QFETCH(bool, applies);
    const auto window = Open();
    const QPoint result = SearchAndLocate(*window);
    QVERIFY(!result.isNull());
    Ostrane::Windows::SettingsWeatherCard& card = window->WeatherCard();
    QVERIFY(ClickAt(result));
    QTRY_VERIFY(card.ClickPending());
    const QString chosen = card.Draft()->Id;
    QVERIFY(window->Control<QLineEdit>(u"TxtWeatherSearch"_qs)->text().isEmpty());
    QTRY_VERIFY(window->Control(u"BtnWeatherApply"_qs)->hasFocus());

    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    QPoint at = result;
    if (second == u"late")
        m_clock->AdvanceSteady(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    if (second == u"outside")
        at += QPoint(distance + 6, 0);
    if (second == u"district") {
        auto* district = window->Control<QComboBox>(u"CmbWeatherDistrict"_qs);
        district->setCurrentIndex((district->currentIndex() + 1) % district->count());
        QVERIFY(card.Draft()->Id != chosen);
    }
    if (second == u"shift") {
        QVERIFY(RunXdotool({u"keydown"_qs, u"shift"_qs, u"click"_qs, u"1"_qs, u"keyup"_qs, u"shift"_qs}));
    } else if (at != result) {
        QVERIFY(ClickAt(at));
    } else {
        // The pointer is already there; a move to the same spot would wait for nothing.
        QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    }
    if (applies) {
        QTRY_VERIFY(!window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
        QCOMPARE(card.Service()->RegionId(), chosen);
    } else {
        QTRY_VERIFY(!card.ClickPending());
        QTest::qWait(50);
        QVERIFY(window->Control(u"WeatherPickerOverlay"_qs)->isVisible());
        QVERIFY(card.Service()->RegionId().isEmpty());
    }
}

void tst_SettingsWeatherPickerDesktop::backdropPressCloses()
{
    const auto window = Open();
    // Nothing of the picker is made before it is first opened.
    QVERIFY(!window->Control(u"WeatherPickerOverlay"_qs));
    QWidget* region = window->Control(u"BtnOverviewRegion"_qs);
    QWidget* overlay = OpenPicker(*window);
    QVERIFY(overlay);
    QWidget* card = window->Control(u"WeatherPickerCard"_qs);
    // A press on the card keeps the picker.
    QVERIFY(ClickAt(card->mapToGlobal(QPoint(card->width() / 2, 20))));
    QTest::qWait(100);
    QVERIFY(overlay->isVisible());
    // A press on the scrim beside the card closes it and returns to the button.
    QVERIFY(ClickAt(card->mapToGlobal(QPoint(-30, card->height() / 2))));
    QTRY_VERIFY(!overlay->isVisible());
    QTRY_VERIFY(region->hasFocus());
}

void tst_SettingsWeatherPickerDesktop::titleBarPressClosesWithoutMoving()
{
    const auto window = Open();
    QWidget* overlay = OpenPicker(*window);
    QVERIFY(overlay);
    const QPoint before = window->pos();
    QVERIFY(ClickAt(window->mapToGlobal(QPoint(window->width() / 2, 12))));
    QTRY_VERIFY(!overlay->isVisible());
    QTest::qWait(100);
    QCOMPARE(window->pos(), before);
}

void tst_SettingsWeatherPickerDesktop::tabStaysInTheCard()
{
    const auto window = Open();
    QVERIFY(OpenPicker(*window));
    QWidget* card = window->Control(u"WeatherPickerCard"_qs);
    QTRY_VERIFY(window->Control(u"TxtWeatherSearch"_qs)->hasFocus());
    QSet<QWidget*> visited;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(RunXdotool({u"key"_qs, i % 5 == 4 ? u"shift+Tab"_qs : u"Tab"_qs}));
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && card->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : u"none"_qs));
        visited.insert(focus);
    }
    QVERIFY(visited.size() >= 4);
}

void tst_SettingsWeatherPickerDesktop::popupKeepsTheFieldsWidth()
{
    const auto window = Open();
    QVERIFY(!SearchAndLocate(*window).isNull());
    QWidget* field = window->Control(u"WeatherSearchField"_qs);
    QWidget* surface = window->Control(u"WeatherSearchSurface"_qs);
    QTRY_COMPARE(surface->width(), field->width());
    QCOMPARE(window->Control(u"WeatherPickerCard"_qs)->width(), 440);
    QVERIFY(window->Control(u"WeatherSearchResults"_qs)->height() <= 154);
    window->resize(SettingsWindow::MinWidth, window->height());
    QTRY_COMPARE(surface->width(), field->width());
}

void tst_SettingsWeatherPickerDesktop::escapeClosesAnOpenDropDownFirst()
{
    const auto window = Open();
    QWidget* overlay = OpenPicker(*window);
    QVERIFY(overlay);
    auto* province = window->Control<QComboBox>(u"CmbWeatherProvince"_qs);
    province->setCurrentIndex(province->findText(u"浙江省"_qs));
    auto* district = window->Control<QComboBox>(u"CmbWeatherDistrict"_qs);
    QVERIFY(district->count() > 8);
    QVERIFY(ClickAt(ScreenCentre(district)));
    QTRY_VERIFY(district->view()->isVisible());
    QVERIFY(district->view()->window()->height() <= 220 + 8);
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!district->view()->isVisible());
    QTest::qWait(100);
    QVERIFY(overlay->isVisible());
    // With an empty search the next Escape closes the picker and returns to the button.
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!overlay->isVisible());
    QTRY_VERIFY(window->Control(u"BtnOverviewRegion"_qs)->hasFocus());
}

void tst_SettingsWeatherPickerDesktop::navigatingButtonsOpenTheirPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::newRow("详情") << u"BtnOverviewTodayStats"_qs << int(Ostrane::Windows::SettingsPage::Stats);
    QTest::newRow("完整统计") << u"BtnOverviewTrendStats"_qs << int(Ostrane::Windows::SettingsPage::Stats);
    QTest::newRow("管理依赖") << u"BtnOverviewManageDeps"_qs << int(Ostrane::Windows::SettingsPage::Deps);
    QTest::newRow("管理") << u"BtnOverviewComponents"_qs << int(Ostrane::Windows::SettingsPage::Deps);
}

void tst_SettingsWeatherPickerDesktop::navigatingButtonsOpenTheirPage()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    const auto window = Open();
    QWidget* target = window->Control(button);
    window->MainScrollViewer()->ensureWidgetVisible(target);
    QCoreApplication::processEvents();
    QVERIFY(ClickAt(ScreenCentre(target)));
    QTRY_COMPARE(int(window->CurrentPage()), page);
}

QTEST_MAIN(tst_SettingsWeatherPickerDesktop)
#include "tst_SettingsWeatherPickerDesktop.moc"
