// A settings window switched between light and dark looks exactly as one
// opened in the new variant: the page shown at the switch, and a page built
// before it and hidden at the switch when it is shown again.
#include "ManualOverviewClock.h"
#include "SettingsWindowFixture.h"
#include "core/update/ReleaseChannel.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/SettingsOverviewPage.h"
#include "windows/settings/SettingsPage.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <optional>

using namespace SettingsWindowFixture;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsPages;
using Ostrane::Windows::SettingsWindow;

Q_DECLARE_METATYPE(SettingsPage)

namespace {

SettingsWindow::Environment StillEnvironment()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    environment.Clock =
        std::make_shared<ManualOverviewClock>(QDateTime(QDate(2026, 6, 1), QTime(14, 5), Qt::OffsetFromUTC, 8 * 3600));
    // Nothing answers here: the forecast fails at once, the same in both windows.
    environment.WeatherForecastBase = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    return environment;
}

void Show(SettingsWindow& window, SettingsPage page)
{
    window.Control<QAbstractButton>(SettingsPages::NavButtonName(page))->click();
    QVERIFY(window.GetPanelByPage(page) && window.GetPanelByPage(page)->isVisible());
}

// The window once the overview's update check has failed.
std::optional<QImage> Look(SettingsWindow& window)
{
    if (!QTest::qWaitFor([&window] { return !window.OverviewPage().UpdateCheckRunning(); }, 10000))
        return std::nullopt;
    QCoreApplication::processEvents();
    return window.grab().toImage();
}

} // namespace

class tst_SettingsVariantSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing answers here: the update check fails at once, the same in both windows.
        Ostrane::Core::ReleaseChannel::SetBasesForTesting(QUrl(QStringLiteral("http://127.0.0.1:9/update/")),
                                                          QUrl(QStringLiteral("http://127.0.0.1:9/")));
    }
    void init() { SeedSettings(); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void switchedLooksAsOpenedInTheVariant_data();
    void switchedLooksAsOpenedInTheVariant();
};

void tst_SettingsVariantSwitch::switchedLooksAsOpenedInTheVariant_data()
{
    QTest::addColumn<SettingsPage>("shown");
    QTest::addColumn<SettingsPage>("hidden");
    QTest::addRow("overview shown, basic hidden") << SettingsPage::Overview << SettingsPage::Basic;
    QTest::addRow("basic shown, about hidden") << SettingsPage::Basic << SettingsPage::About;
    QTest::addRow("about shown, toolbar hidden") << SettingsPage::About << SettingsPage::Toolbar;
    QTest::addRow("interaction shown, basic hidden") << SettingsPage::Interact << SettingsPage::Basic;
    QTest::addRow("overview shown, actions hidden") << SettingsPage::Overview << SettingsPage::Actions;
}

void tst_SettingsVariantSwitch::switchedLooksAsOpenedInTheVariant()
{
    QFETCH(SettingsPage, shown);
    QFETCH(SettingsPage, hidden);
    for (const auto& [from, to] :
         {std::pair{ThemeVariant::Light, ThemeVariant::Dark}, std::pair{ThemeVariant::Dark, ThemeVariant::Light}}) {
        ThemeResolver::Instance().SetActualVariant(from);
        SettingsWindow switched(false, hidden, true, StillEnvironment());
        switched.show();
        QVERIFY(QTest::qWaitForWindowExposed(&switched));
        Show(switched, shown);
        QCoreApplication::processEvents();
        ThemeResolver::Instance().SetActualVariant(to);
        const std::optional<QImage> switchedShown = Look(switched);
        Show(switched, hidden);
        const std::optional<QImage> switchedHidden = Look(switched);
        QVERIFY(switchedShown && switchedHidden);
        const QImage switchedIcon = switched.windowIcon().pixmap(32).toImage();
        switched.close();

        SettingsWindow opened(false, hidden, true, StillEnvironment());
        opened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opened));
        Show(opened, shown);
        QCOMPARE(Look(opened).value_or(QImage()), *switchedShown);
        QCOMPARE(opened.windowIcon().pixmap(32).toImage(), switchedIcon);
        Show(opened, hidden);
        QCOMPARE(Look(opened).value_or(QImage()), *switchedHidden);
    }
}

QTEST_MAIN(tst_SettingsVariantSwitch)
#include "tst_SettingsVariantSwitch.moc"
