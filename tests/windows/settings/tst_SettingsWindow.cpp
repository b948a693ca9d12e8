#include "SettingsWindowFixture.h"
#include "app/AutostartCoordinator.h"
#include "app/StartupRegistry.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/annotations/NotchedSlider.h"
#include "core/actions/ActionsStore.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "support/ManualSyncClock.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/actions/ActionEditorWindow.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <atomic>

using namespace SettingsWindowFixture;
using Ostrane::Controls::StyleClasses;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::CloudSync::CloudAutoSyncService;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsPages;
using Ostrane::Windows::SettingsWindow;

Q_DECLARE_METATYPE(SettingsPage)
Q_DECLARE_METATYPE(std::optional<SettingsPage>)

namespace {

SettingsWindow::Environment QuietEnvironment(ManualDelay* delay = nullptr, bool motion = false)
{
    SettingsWindow::Environment environment;
    if (delay)
        environment.Delay = delay->AsDelay();
    environment.SystemMotionEnabled = [motion] { return motion; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

QAbstractButton* RadioOf(const SettingsWindow& window, const QString& name)
{
    return window.Control<QAbstractButton>(name);
}

// The box loses the focus as it does when the user clicks elsewhere.
void CommitText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
}

QString PanelShown(const SettingsWindow& window)
{
    QString shown;
    for (const SettingsPage page : SettingsPages::All()) {
        if (window.GetPanelByPage(page)->isVisibleTo(const_cast<SettingsWindow*>(&window)))
            shown += SettingsPages::PanelName(page);
    }
    return shown;
}

QStringList ActiveButtons(const SettingsWindow& window)
{
    QStringList active;
    for (const SettingsPage page : SettingsPages::All()) {
        if (StyleClasses::Has(window.Control(SettingsPages::NavButtonName(page)), u"active"_qs))
            active << SettingsPages::NavButtonName(page);
    }
    return active;
}

// Whether anything of sender was connected to receiver; removes it.
bool DropConnections(const QObject* sender, const QObject* receiver, const char* signal = nullptr)
{
    return QObject::disconnect(sender, signal, receiver, static_cast<const char*>(nullptr));
}

void WaitForSwitch(const SettingsWindow& window)
{
    QTRY_VERIFY(!window.ProgrammaticScroll());
}

} // namespace

class tst_SettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { SeedSettings(); }

    // ---- shell
    void startPage_data();
    void startPage();
    void sidebarOrderAndBreadcrumbs_data();
    void sidebarOrderAndBreadcrumbs();
    void secondRequestSwitchesOnlyForAPage();
    void lazyPagesLoadOnce();
    void addedActionJoinsTheList();
    void eachPageKeepsItsOffset();
    void quickSwitchesRestoreOnlyTheLast();
    void motionFollowsTheDesktopAndVisibility();
    void navigationAndThemeTilesTakeTheWorkspaceLook();
    void cloudSyncPageAsksForACheck();
    void overviewTagsNavigate();
    void closingSavesAndLetsGo();
    void logosFollowTheThemeVariant();

    // ---- status bar
    void informationHidesAfterTheLastOne();
    void errorStaysWithItsCloseButton();
    void busyStaysAndEmptyHides();

    // ---- binding
    void controlWritesItsSetting_data();
    void controlWritesItsSetting();
    void pageBuiltOnItsVisitShowsAndSavesTheWindowsSettings();
    void autoDetectAutomaticIsKept();
    void bubbleSecondsShownAndSavedOnClose_data();
    void bubbleSecondsShownAndSavedOnClose();
    void reloadDoesNotSave();
    void presetsWithoutDefaultGetOne();
    void runOnStartupAppliesOnce();
    void themeAppliesAfterTheSave();
    void readOnlyFolderKeepsControlsAndRetries();
    void numberBoxCommitsWithinItsSlider_data();
    void numberBoxCommitsWithinItsSlider();
    void sliderLeavesABoxBeingTyped();
    void generalPageLinesAsLoaded();
};

// ---- shell

void tst_SettingsWindow::startPage_data()
{
    QTest::addColumn<bool>("openStats");
    QTest::addColumn<std::optional<SettingsPage>>("page");
    QTest::addColumn<SettingsPage>("expected");
    QTest::newRow("neither") << false << std::optional<SettingsPage>() << SettingsPage::Overview;
    QTest::newRow("statistics flag") << true << std::optional<SettingsPage>() << SettingsPage::Stats;
    QTest::newRow("page wins") << true << std::optional(SettingsPage::Basic) << SettingsPage::Basic;
    QTest::newRow("page") << false << std::optional(SettingsPage::Deps) << SettingsPage::Deps;
}

void tst_SettingsWindow::startPage()
{
    QFETCH(bool, openStats);
    QFETCH(std::optional<SettingsPage>, page);
    QFETCH(SettingsPage, expected);
    SettingsWindow window(openStats, page, true, QuietEnvironment());
    QCOMPARE(window.CurrentPage(), expected);
    // The other pages wait for their first visit.
    for (const SettingsPage each : SettingsPages::All())
        QCOMPARE(window.PageBuilt(each), each == expected);
    QCOMPARE(PanelShown(window), SettingsPages::PanelName(expected));
    QCOMPARE(ActiveButtons(window), QStringList{SettingsPages::NavButtonName(expected)});
    QCOMPARE(window.Control<QLabel>(u"TxtPageBreadcrumb"_qs)->text(), SettingsPages::Breadcrumb(expected));
    window.show();
    QTRY_VERIFY(!window.ProgrammaticScroll());
    QCOMPARE(window.CurrentPage(), expected);
}

void tst_SettingsWindow::sidebarOrderAndBreadcrumbs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("breadcrumb");
    QTest::addColumn<QString>("panel");
    const QStringList crumbs{u"概览"_qs,         u"通用与存储"_qs,   u"交互与行为"_qs, u"标注"_qs,
                             u"快捷键与动作"_qs, u"工具栏与样式"_qs, u"OCR 与翻译"_qs, u"AI 模型"_qs,
                             u"云存储配置"_qs,   u"依赖运行"_qs,     u"使用统计"_qs,   u"关于"_qs};
    const QStringList members{u"Overview"_qs,  u"Basic"_qs, u"Interact"_qs,  u"Annot"_qs, u"Actions"_qs, u"Toolbar"_qs,
                              u"Translate"_qs, u"Ai"_qs,    u"CloudSync"_qs, u"Deps"_qs,  u"Stats"_qs,   u"About"_qs};
    for (qsizetype i = 0; i < members.size(); ++i)
        QTest::newRow(qPrintable(members[i])) << u"BtnNav"_qs + members[i] << crumbs[i] << u"Panel"_qs + members[i];
}

void tst_SettingsWindow::sidebarOrderAndBreadcrumbs()
{
    QFETCH(QString, button);
    QFETCH(QString, breadcrumb);
    QFETCH(QString, panel);
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    // The sidebar lists the buttons in the order of the rows above.
    QStringList order;
    QLayout* sidebar = window.Control(u"BtnNavOverview"_qs)->parentWidget()->layout();
    for (int i = 0; i < sidebar->count(); ++i) {
        if (QWidget* widget = sidebar->itemAt(i)->widget(); widget && widget->objectName().startsWith(u"BtnNav"))
            order << widget->objectName();
    }
    QCOMPARE(order.first(), u"BtnNavOverview"_qs);
    QCOMPARE(order.last(), u"BtnNavAbout"_qs);
    QCOMPARE(order.size(), 12);

    window.Control<QAbstractButton>(button)->click();
    QCOMPARE(window.Control<QLabel>(u"TxtPageBreadcrumb"_qs)->text(), breadcrumb);
    QCOMPARE(PanelShown(window), panel);
    QCOMPARE(ActiveButtons(window), QStringList{button});
}

void tst_SettingsWindow::secondRequestSwitchesOnlyForAPage()
{
    SettingsWindow window(false, SettingsPage::Basic, true, QuietEnvironment());
    window.show();
    WaitForSwitch(window);
    // The application's reuse path: forward, and a switch only for a page.
    window.NavigateToPage(SettingsPage::Translate);
    QCOMPARE(window.CurrentPage(), SettingsPage::Basic);
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Translate);
    window.NavigateToDeps();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Deps);
    QVERIFY(window.ShowsDownloadList());
    QVERIFY(window.DepsLoaded());
    // A value outside the table is no page.
    const int token = window.NavigationToken();
    window.NavigateToPage(static_cast<SettingsPage>(12));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.NavigationToken(), token);
    QCOMPARE(window.CurrentPage(), SettingsPage::Deps);
}

void tst_SettingsWindow::lazyPagesLoadOnce()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    QCOMPARE(window.ActionsLoads() + window.AiLoads() + window.ToolbarLoads() + window.StatsLoads(), 0);
    QVERIFY(!window.DepsLoaded());
    for (int round = 0; round < 2; ++round) {
        for (const QString& button :
             {u"BtnNavActions"_qs, u"BtnNavAi"_qs, u"BtnNavToolbar"_qs, u"BtnNavStats"_qs, u"BtnNavDeps"_qs})
            window.Control<QAbstractButton>(button)->click();
        window.NavigateToPage(SettingsPage::Actions);
        window.NavigateToPage(SettingsPage::Stats);
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(window.ActionsLoads(), 1);
    QCOMPARE(window.AiLoads(), 1);
    QCOMPARE(window.ToolbarLoads(), 1);
    QCOMPARE(window.StatsLoads(), 1);
    QVERIFY(window.DepsLoaded());
    // What they loaded is on their pages; the actions list is built with its tab.
    QVERIFY(!window.ActionsDraft().isEmpty());
    QVERIFY(!window.Control(u"CaptureShortcutGroupPanel"_qs)->findChildren<QLabel*>().isEmpty());
    window.Control<QAbstractButton>(u"RadActionTabGlobal"_qs)->click();
    QVERIFY(window.Control(u"ActionListPanel"_qs)->findChildren<QLabel*>().size() >= window.ActionsDraft().size());
    const QString summary = window.Control<QLabel>(u"TxtStatsSummary"_qs)->text();
    QVERIFY(summary.startsWith(u"近 30 天"_qs) || summary == u"尚无使用记录，用起来后这里会有数据。"_qs);
    QVERIFY(!window.Control<QLabel>(u"TxtDepOcrPill"_qs)->text().isEmpty());
    QVERIFY(window.Control<QLabel>(u"TxtDepsStore"_qs)->text().contains(u" · 已占用 "_qs));
    // A reload keeps them loaded.
    window.ReloadAllFromDisk(false, true);
    QCOMPARE(window.ActionsLoads(), 1);
}

void tst_SettingsWindow::addedActionJoinsTheList()
{
    SettingsWindow window(false, SettingsPage::Actions, true, QuietEnvironment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.NavigateToPage(SettingsPage::Actions);
    QCoreApplication::sendPostedEvents();
    const qsizetype before = window.ActionsDraft().size();
    window.Control<QAbstractButton>(u"BtnAddAction"_qs)->click();
    QPointer<Ostrane::Windows::ActionEditorWindow> editor = window.findChild<Ostrane::Windows::ActionEditorWindow*>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    editor->findChild<QAbstractButton*>(u"RadCustomType"_qs)->click();
    editor->findChild<QAbstractButton*>(u"BtnClearHotKey"_qs)->click();
    editor->findChild<QLineEdit*>(u"TxtName"_qs)->setText(u"新的动作"_qs);
    editor->findChild<QAbstractButton*>(u"BtnSave"_qs)->click();
    QTRY_COMPARE(window.ActionsDraft().size(), before + 1);
    QCOMPARE(window.ActionsDraft().last().Name, u"新的动作"_qs);
    QVERIFY(window.ActionsDraft().last().Id.startsWith(u"custom."_qs));
    QCOMPARE(window.Control<QLabel>(u"TxtStatusBar"_qs)->text(), u"已添加动作「新的动作」。"_qs);
    // Saved at once, as the list is.
    const QList<Ostrane::Core::ActionDefinition> stored =
        Ostrane::Core::ActionsStore::Load(Ostrane::Core::ActionsStore::DefaultPath());
    QVERIFY(
        std::any_of(stored.begin(), stored.end(), [](const auto& action) { return action.Name == u"新的动作"_qs; }));
    QTRY_VERIFY(!editor);
}

void tst_SettingsWindow::eachPageKeepsItsOffset()
{
    SettingsWindow window(false, SettingsPage::Basic, true, QuietEnvironment());
    window.resize(900, 560);
    window.show();
    WaitForSwitch(window);
    QScrollBar* bar = window.MainScrollViewer()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 300);
    bar->setValue(300);
    QCOMPARE(window.RememberedOffset(SettingsPage::Basic), 300);

    window.Control<QAbstractButton>(u"BtnNavTranslate"_qs)->click();
    WaitForSwitch(window);
    // A first visit starts at the top.
    QCOMPARE(bar->value(), 0);
    QTRY_VERIFY(bar->maximum() > 120);
    bar->setValue(120);

    window.Control<QAbstractButton>(u"BtnNavBasic"_qs)->click();
    WaitForSwitch(window);
    QCOMPARE(bar->value(), 300);
    window.Control<QAbstractButton>(u"BtnNavTranslate"_qs)->click();
    WaitForSwitch(window);
    QCOMPARE(bar->value(), 120);
}

void tst_SettingsWindow::quickSwitchesRestoreOnlyTheLast()
{
    SettingsWindow window(false, SettingsPage::Basic, true, QuietEnvironment());
    window.resize(900, 560);
    window.show();
    WaitForSwitch(window);
    QScrollBar* bar = window.MainScrollViewer()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 250);
    bar->setValue(250);
    window.SetNavActiveOnly(SettingsPage::Translate);
    WaitForSwitch(window);
    QTRY_VERIFY(bar->maximum() > 90);
    bar->setValue(90);

    // Three switches before the event loop runs: the earlier posted steps
    // find a newer token and do nothing.
    const int before = window.NavigationToken();
    window.SetNavActiveOnly(SettingsPage::Basic);
    window.SetNavActiveOnly(SettingsPage::Annot);
    window.SetNavActiveOnly(SettingsPage::Translate);
    QCOMPARE(window.NavigationToken(), before + 3);
    QVERIFY(window.ProgrammaticScroll());
    WaitForSwitch(window);
    QCOMPARE(window.CurrentPage(), SettingsPage::Translate);
    QCOMPARE(bar->value(), 90);
    // Offsets met on the way were not recorded under the pages passed through.
    QCOMPARE(window.RememberedOffset(SettingsPage::Basic), 250);
    QCOMPARE(window.RememberedOffset(SettingsPage::Annot), std::nullopt);
}

void tst_SettingsWindow::motionFollowsTheDesktopAndVisibility()
{
    {
        SettingsWindow still(false, std::nullopt, true, QuietEnvironment(nullptr, false));
        QVERIFY(StyleClasses::Has(&still, u"reduceMotion"_qs));
        still.show();
        still.SetNavActiveOnly(SettingsPage::Basic);
        WaitForSwitch(still);
        QCOMPARE(still.PageOpacityAnimation()->state(), QAbstractAnimation::Stopped);
        auto* effect =
            qobject_cast<QGraphicsOpacityEffect*>(still.GetPanelByPage(SettingsPage::Basic)->graphicsEffect());
        QCOMPARE(effect->opacity(), 1.0);
    }
    SettingsWindow moving(false, std::nullopt, true, QuietEnvironment(nullptr, true));
    QVERIFY(!StyleClasses::Has(&moving, u"reduceMotion"_qs));
    // Hidden: no motion.
    moving.SetNavActiveOnly(SettingsPage::Basic);
    QVERIFY(!moving.SettingsMotionEnabled());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(moving.PageOpacityAnimation()->state(), QAbstractAnimation::Stopped);

    moving.show();
    QVERIFY(moving.SettingsMotionEnabled());
    moving.SetNavActiveOnly(SettingsPage::Annot);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(moving.GetPanelByPage(SettingsPage::Annot)->graphicsEffect());
    QCOMPARE(effect->opacity(), 0.0);
    QCOMPARE(moving.GetPanelByPage(SettingsPage::Annot)->contentsMargins().top(), 6);
    QTRY_COMPARE(moving.PageOpacityAnimation()->state(), QAbstractAnimation::Running);
    QCOMPARE(moving.PageOpacityAnimation()->duration(), SettingsWindow::DefaultPageMotionMs);
    QCOMPARE(moving.PageOpacityAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
    QTRY_COMPARE(effect->opacity(), 1.0);
    QTRY_COMPARE(moving.GetPanelByPage(SettingsPage::Annot)->contentsMargins().top(), 0);
    // The same page again does not move.
    moving.SetNavActiveOnly(SettingsPage::Annot);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(moving.PageOpacityAnimation()->state(), QAbstractAnimation::Stopped);
}

void tst_SettingsWindow::navigationAndThemeTilesTakeTheWorkspaceLook()
{
    using Ostrane::Controls::ContinuousBorder;
    using Ostrane::Controls::StyledButton;
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    const auto colour = [&window](const char* key) {
        return Ostrane::Themes::ThemeResolver::Instance().BrushColorOr(&window, QString::fromLatin1(key), Qt::red);
    };
    auto* overview = window.Control<StyledButton>(u"BtnNavOverview"_qs);
    auto* basic = window.Control<StyledButton>(u"BtnNavBasic"_qs);
    QVERIFY(overview && basic);
    QVERIFY(StyleClasses::Has(overview, u"active"_qs));
    QCOMPARE(overview->Background().color(), colour("OztNavActiveBrush"));
    QCOMPARE(overview->Foreground().color(), colour("OztNavActiveTextBrush"));
    QCOMPARE(basic->Background().color(), colour("OztWorkspaceSidebarBrush"));
    QCOMPARE(overview->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    const auto indicator = [](const QWidget* nav) {
        for (auto* border : nav->findChildren<ContinuousBorder*>()) {
            if (StyleClasses::Has(border, u"navIndicator"_qs))
                return border->Opacity();
        }
        return -1.0;
    };
    QCOMPARE(indicator(overview), 1.0);
    QCOMPARE(indicator(basic), 0.0);
    window.SetNavActiveOnly(SettingsPage::Basic);
    QCOMPARE(indicator(overview), 0.0);
    QCOMPARE(indicator(basic), 1.0);

    // The theme tiles: the tile template's radius and border, the accent
    // outline on the checked one.
    auto* light = window.Control<StyledButton>(u"RadThemeLight"_qs);
    auto* dark = window.Control<StyledButton>(u"RadThemeDark"_qs);
    QVERIFY(light && dark);
    light->setChecked(true);
    QCOMPARE(light->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    QCOMPARE(light->BorderBrush().color(), colour("OztAccentBrush"));
    QCOMPARE(light->Background().color(), colour("OztWorkspaceSelectedBrush"));
    QCOMPARE(dark->BorderBrush().color(), colour("OztBorderBrush"));
}

void tst_SettingsWindow::cloudSyncPageAsksForACheck()
{
    // Automatic sync on, towards a loopback port where nothing listens, so
    // that each tick takes the pending check. The service watches the
    // folder: the settings file is migrated and written before it starts.
    SeedSettings([](AppSettings& settings) {
        settings.CloudAutoSync = true;
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.WebDavUrl = u"http://127.0.0.1:9/dav/"_qs;
    });
    AppSettings::Load();
    SettingsWindow* window = nullptr;
    auto clock = std::make_shared<Tamrix::Test::ManualSyncClock>();
    CloudAutoSyncService::Environment serviceEnvironment;
    serviceEnvironment.Clock = clock;
    CloudAutoSyncService service([] { return false; }, {}, std::move(serviceEnvironment));
    // Ticks until one takes the pending check (a tick while a run is busy
    // takes nothing).
    const auto consume = [&] { QTRY_VERIFY((clock->Advance(10), clock->Fire(), !service.CheckDue())); };
    SettingsWindow::Environment environment = QuietEnvironment();
    environment.AutoSync = [&service] { return &service; };
    window = new SettingsWindow(false, std::nullopt, true, environment);
    const auto cleanup = qScopeGuard([window] { delete window; });
    consume();
    window->NavigateToPage(SettingsPage::CloudSync);
    QVERIFY(service.CheckDue());
    QTRY_COMPARE(window->CurrentPage(), SettingsPage::CloudSync);
    consume();
    window->Control<QAbstractButton>(u"BtnNavCloudSync"_qs)->click();
    QVERIFY(service.CheckDue());
    consume();
    window->Control<QAbstractButton>(u"BtnNavBasic"_qs)->click();
    QVERIFY(!service.CheckDue());

    // Closing leaves nothing on the service or the component manager.
    window->Control<QAbstractButton>(u"BtnNavDeps"_qs)->click();
    window->close();
    QVERIFY(!DropConnections(&service, window));
    QVERIFY(!DropConnections(DependencyManager::Events(), window));
}

void tst_SettingsWindow::overviewTagsNavigate()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    window.Control<QAbstractButton>(u"BtnOverviewTodayStats"_qs)->click();
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Stats);
    QCOMPARE(SettingsPages::Parse(u"9"_qs), SettingsPage::Stats);
    QCOMPARE(SettingsPages::Parse(u"stats"_qs), std::nullopt);
    QCOMPARE(SettingsPages::Parse(u"12"_qs), std::nullopt);
}

void tst_SettingsWindow::closingSavesAndLetsGo()
{
    auto* window = new SettingsWindow(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(*window);
    const QPointer<SettingsWindow> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Control<QAbstractButton>(u"BtnNavDeps"_qs)->click();
    window->show();
    // The components page listens to the manager until it closes.
    QVERIFY(DropConnections(DependencyManager::Events(), window, SIGNAL(ProgressTick(QString))));
    QSignalSpy closed(window, &SettingsWindow::Closed);
    // A box that never had the focus is written by the next save; closing is one.
    window->Control<QLineEdit>(u"TxtYoudaoAppId"_qs)->setText(u"closing-id"_qs);
    QVERIFY(!HasLine(u"YoudaoAppId=closing-id"_qs));
    // The title bar's close button, known by its accessible name.
    QAbstractButton* close = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == u"关闭设置")
            close = button;
    }
    QVERIFY(close);
    close->click();
    QCOMPARE(closed.size(), 1);
    QVERIFY(HasLine(u"YoudaoAppId=closing-id"_qs));
    QVERIFY(!DropConnections(DependencyManager::Events(), window));
    QTRY_VERIFY(!guard);
}

void tst_SettingsWindow::logosFollowTheThemeVariant()
{
    using Ostrane::Themes::ThemeResolver;
    using Ostrane::Themes::ThemeVariant;
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    const auto restore = qScopeGuard([] { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); });
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    for (const QString& logo : {u"ImgSidebarLogo"_qs, u"ImgOverviewLogo"_qs, u"ImgAppLogo"_qs})
        QCOMPARE(window.Control(logo)->property("logoVariant").toString(), u"light"_qs);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    for (const QString& logo : {u"ImgSidebarLogo"_qs, u"ImgOverviewLogo"_qs, u"ImgAppLogo"_qs})
        QCOMPARE(window.Control(logo)->property("logoVariant").toString(), u"dark"_qs);
    QVERIFY(!window.Control<QLabel>(u"ImgSidebarLogo"_qs)->pixmap().isNull());
}

// ---- status bar

void tst_SettingsWindow::informationHidesAfterTheLastOne()
{
    ManualDelay delay;
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(&delay));
    QVERIFY(!window.StatusShown());
    window.ShowStatusCore(u"已复制"_qs, SettingsWindow::StatusInfo);
    QVERIFY(window.StatusShown());
    QCOMPARE(window.Control<QLabel>(u"TxtStatusBar"_qs)->text(), u"已复制"_qs);
    QVERIFY(window.Control(u"BtnStatusClose"_qs)->isHidden());
    window.ShowStatusCore(u"已保存"_qs, SettingsWindow::StatusInfo);
    QCOMPARE(delay.Count(), 2);
    // The first one's wait ends: the second stays.
    delay.Fire(0);
    QVERIFY(window.StatusShown());
    QCOMPARE(delay.Count(), 1);
    delay.Fire(0);
    QVERIFY(!window.StatusShown());
}

void tst_SettingsWindow::errorStaysWithItsCloseButton()
{
    ManualDelay delay;
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(&delay));
    QWidget* bar = window.Control(u"PnlStatusBar"_qs);
    window.ShowStatusCore(u"已复制"_qs, SettingsWindow::StatusInfo);
    window.ShowError(u"连接失败"_qs);
    delay.FireAll();
    QVERIFY(window.StatusShown());
    QVERIFY(StyleClasses::Has(bar, u"error"_qs));
    QVERIFY(!window.Control(u"BtnStatusClose"_qs)->isHidden());
    QCOMPARE(window.Control(u"IconStatusBar"_qs)->property("pathData").toString().right(14), u"m0-4h-2V7h2v6z"_qs);
    QVERIFY(!bar->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The next information has neither.
    window.ShowStatusCore(u"已保存"_qs, SettingsWindow::StatusInfo);
    QVERIFY(!StyleClasses::Has(bar, u"error"_qs));
    QVERIFY(window.Control(u"BtnStatusClose"_qs)->isHidden());
    window.ShowError(u"连接失败"_qs);
    window.Control<QAbstractButton>(u"BtnStatusClose"_qs)->click();
    QVERIFY(!window.StatusShown());
    QVERIFY(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_SettingsWindow::busyStaysAndEmptyHides()
{
    ManualDelay delay;
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment(&delay));
    window.ShowBusy(u"正在上传"_qs);
    QCOMPARE(delay.Count(), 0);
    QVERIFY(window.StatusShown());
    QVERIFY(window.Control(u"BtnStatusClose"_qs)->isHidden());
    window.ShowStatusCore(QString(), SettingsWindow::StatusInfo);
    QVERIFY(!window.StatusShown());
    // An overtaken wait does nothing even if it fires.
    window.ShowStatusCore(u"已保存"_qs, SettingsWindow::StatusInfo);
    window.ShowBusy(u"正在下载"_qs);
    delay.FireAll();
    QVERIFY(window.StatusShown());
}

// ---- binding

void tst_SettingsWindow::controlWritesItsSetting_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("line");

    QTest::newRow("switch") << u"RadCopyToClipboardOff"_qs << QString() << u"CopyToClipboardAfterSave=False"_qs;
    QTest::newRow("theme") << u"RadThemeLight"_qs << QString() << u"ThemeMode=浅色"_qs;
    QTest::newRow("detect") << u"RadAutoDetectNone"_qs << QString() << u"AutoDetectMode=不检测"_qs;
    QTest::newRow("guideline") << u"RadGuidelineModeAlways"_qs << QString() << u"GuidelineMode=始终显示"_qs;
    QTest::newRow("crosshair") << u"RadCrosshairModeOff"_qs << QString() << u"CrosshairMode=关闭"_qs;
    QTest::newRow("double click") << u"RadStickerDblClickCopy"_qs << QString() << u"StickerDoubleClickAction=Copy"_qs;
    QTest::newRow("shadow") << u"RadStickerDefaultShadowOff"_qs << QString() << u"StickerShadowMode=Off"_qs;
    QTest::newRow("restore order") << u"RadStickerRestoreByCreated"_qs << QString()
                                   << u"StickerRestoreSortMode=Created"_qs;
    QTest::newRow("engine") << u"RadRecEngineFfmpeg"_qs << QString() << u"RecEngine=Ffmpeg"_qs;
    QTest::newRow("capture source") << u"RadRecCapGdi"_qs << QString() << u"RecCaptureSource=GdiOnly"_qs;
    QTest::newRow("matting result") << u"RadMattingResultSticker"_qs << QString()
                                    << u"MattingResultDestination=Sticker"_qs;
    QTest::newRow("update check") << u"RadCheckUpdateOff"_qs << QString() << u"CheckUpdateOnStartup=False"_qs;
    QTest::newRow("history") << u"RadHistoryOn"_qs << QString() << u"CaptureHistoryMode=On"_qs;
    QTest::newRow("provider") << u"RadTranslateBaidu"_qs << QString() << u"TranslateProvider=Baidu"_qs;
    QTest::newRow("ocr output") << u"RadOcrOutputClipboard"_qs << QString() << u"OcrOutputMode=Clipboard"_qs;
    QTest::newRow("toast position") << u"RadOcrToastPosTopRight"_qs << QString() << u"OcrToastPosition=TopRight"_qs;
    QTest::newRow("mini window") << u"RadTranslateMiniPosCenter"_qs << QString()
                                 << u"TranslateMiniWindowPosition=CenterScreen"_qs;
    QTest::newRow("prompt position") << u"RadAiPromptPosCenterScreen"_qs << QString()
                                     << u"AiPromptWindowPosition=CenterScreen"_qs;
    QTest::newRow("cloud") << u"RadCloudWebDav"_qs << QString() << u"CloudSyncProvider=webdav"_qs;
    QTest::newRow("border") << u"RadSelectionBorderSolid"_qs << QString() << u"SelectionBorderStyle=Solid"_qs;
    QTest::newRow("thickness") << u"RadSelectionBorderThickness4"_qs << QString() << u"SelectionBorderThickness=4"_qs;
    QTest::newRow("save folder trimmed") << u"TxtSaveDirectory"_qs << u"  /srv/shots  "_qs
                                         << u"SaveDirectory=/srv/shots"_qs;
    QTest::newRow("blank save folder keeps") << u"TxtSaveDirectory"_qs << u"   "_qs << u"SaveDirectory=/srv/old"_qs;
    QTest::newRow("file name") << u"TxtFileNameTemplate"_qs << u"Shot_{HHmm}"_qs << u"FileNameTemplate=Shot_{HHmm}"_qs;
    QTest::newRow("blank file name") << u"TxtFileNameTemplate"_qs << u" "_qs
                                     << u"FileNameTemplate=Screenshot_{yyyyMMdd_HHmmss}"_qs;
    QTest::newRow("webdav user") << u"TxtWebDavUsername"_qs << u" alice "_qs << u"WebDavUsername=alice"_qs;
    QTest::newRow("blank webdav file") << u"TxtWebDavFileName"_qs << QString()
                                       << u"WebDavFileName=Tamrix-config-v1.json"_qs;
    QTest::newRow("recording folder") << u"TxtRecSaveDir"_qs << QString() << u"RecSaveDirectory="_qs;
    QTest::newRow("target language") << u"CmbTranslateTargetLang"_qs << u"3"_qs << u"TranslateTargetLanguage=ja"_qs;
    QTest::newRow("source language") << u"CmbTranslateSourceLang"_qs << u"2"_qs << u"TranslateSourceLanguage=zh-CHT"_qs;
}

void tst_SettingsWindow::controlWritesItsSetting()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, line);
    SeedSettings([](AppSettings& settings) {
        settings.SaveDirectory = u"/srv/old"_qs;
        settings.RecSaveDirectory = u"/srv/rec"_qs;
        settings.CaptureHistoryMode = u"Off"_qs;
        settings.ThemeMode = u"暗色"_qs;
    });
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    // The control's page is built, bound and wired on its first visit.
    for (const SettingsPage page : SettingsPages::SidebarOrder()) {
        if (window.Control(control))
            break;
        window.Control<QAbstractButton>(SettingsPages::NavButtonName(page))->click();
    }
    QWidget* widget = window.Control(control);
    QVERIFY(widget);
    if (auto* radio = qobject_cast<QAbstractButton*>(widget)) {
        QVERIFY(!radio->isChecked());
        radio->setChecked(true);
    } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        CommitText(box, input);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setCurrentIndex(input.toInt());
    }
    QVERIFY2(HasLine(line), qPrintable(SettingsText()));
}

void tst_SettingsWindow::pageBuiltOnItsVisitShowsAndSavesTheWindowsSettings()
{
    SeedSettings([](AppSettings& settings) {
        settings.AutoDetectMode = u"不检测"_qs;
        settings.StickerShadowMode = u"Off"_qs;
        settings.SelectionBorderThickness = 4;
    });
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    // A change saved from the first page is what the later page shows.
    window.Control<QAbstractButton>(u"BtnNavBasic"_qs)->click();
    RadioOf(window, u"RadCopyToClipboardOff"_qs)->setChecked(true);
    QVERIFY(HasLine(u"CopyToClipboardAfterSave=False"_qs));
    // Settings of pages not built yet keep their values.
    QVERIFY(HasLine(u"SelectionBorderThickness=4"_qs));
    QVERIFY(!window.PageBuilt(SettingsPage::Interact));
    QVERIFY(!window.Control(u"RadAutoDetectNone"_qs));
    window.Control<QAbstractButton>(u"BtnNavInteract"_qs)->click();
    QVERIFY(window.PageBuilt(SettingsPage::Interact));
    QCOMPARE(PanelShown(window), u"PanelInteract"_qs);
    QVERIFY(RadioOf(window, u"RadAutoDetectNone"_qs)->isChecked());
    QVERIFY(RadioOf(window, u"RadStickerDefaultShadowOff"_qs)->isChecked());
    QVERIFY(!window.Control(u"PnlElementDwell"_qs)->isVisibleTo(&window));
    // Its controls save, and what the first page saved stays.
    RadioOf(window, u"RadStickerShadowAuto"_qs)->setChecked(true);
    QVERIFY(HasLine(u"StickerShadowMode=Auto"_qs));
    QVERIFY(HasLine(u"CopyToClipboardAfterSave=False"_qs));
    QVERIFY(HasLine(u"AutoDetectMode=不检测"_qs));
    // A visit back builds nothing again.
    window.Control<QAbstractButton>(u"BtnNavBasic"_qs)->click();
    window.Control<QAbstractButton>(u"BtnNavInteract"_qs)->click();
    QCOMPARE(window.findChildren<QWidget*>(u"PanelInteract"_qs).size(), 1);
    QFile::remove(AppSettings::SettingsPath());
    RadioOf(window, u"RadAutoDetectWindow"_qs)->setChecked(true);
    QVERIFY(HasLine(u"AutoDetectMode=仅窗口"_qs));
}

void tst_SettingsWindow::autoDetectAutomaticIsKept()
{
    SeedSettings([](AppSettings& settings) { settings.AutoDetectMode = u"自动"_qs; });
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    for (const QString& name : {u"RadAutoDetectElement"_qs, u"RadAutoDetectWindow"_qs, u"RadAutoDetectNone"_qs})
        QVERIFY(!RadioOf(window, name)->isChecked());
    QVERIFY(!window.Control(u"PnlElementDwell"_qs)->isVisibleTo(&window));
    RadioOf(window, u"RadCopyToClipboardOff"_qs)->setChecked(true);
    QVERIFY(HasLine(u"AutoDetectMode=自动"_qs));
    RadioOf(window, u"RadAutoDetectElement"_qs)->setChecked(true);
    QVERIFY(HasLine(u"AutoDetectMode=检测元素"_qs));
}

void tst_SettingsWindow::bubbleSecondsShownAndSavedOnClose_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("6 shows 5") << 6 << u"RadOcrToastSec5"_qs;
    QTest::newRow("9 shows 10") << 9 << u"RadOcrToastSec10"_qs;
    QTest::newRow("1 shows 3") << 1 << u"RadOcrToastSec3"_qs;
}

void tst_SettingsWindow::bubbleSecondsShownAndSavedOnClose()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    SeedSettings([stored](AppSettings& settings) { settings.OcrToastSeconds = stored; });
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    QVERIFY(RadioOf(window, shown)->isChecked());
    const QString other = shown == u"RadOcrToastSec3" ? u"RadOcrToastSec10"_qs : u"RadOcrToastSec3"_qs;
    RadioOf(window, other)->setChecked(true);
    window.close();
    QVERIFY(HasLine(u"OcrToastSeconds="_qs + other.mid(14)));
}

void tst_SettingsWindow::reloadDoesNotSave()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    QVERIFY(RadioOf(window, u"RadCopyToClipboardOn"_qs)->isChecked());
    // Another device's values arrive in the file.
    QString text = SettingsText();
    text.replace(u"CopyToClipboardAfterSave=True"_qs, u"CopyToClipboardAfterSave=False"_qs);
    text.replace(u"ShowCaptureHints=True"_qs, u"ShowCaptureHints=False"_qs);
    QFile file(AppSettings::SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    const QString folder = AppSettings::SettingsDirectory();
    if (!SetFolderReadOnly(folder, true))
        QSKIP("this file system cannot make the settings folder read-only");
    const auto writable = qScopeGuard([folder] { SetFolderReadOnly(folder, false); });
    const Tamrix::Test::LogWatch log;
    window.ReloadAllFromDisk(false, true);
    QVERIFY(RadioOf(window, u"RadCopyToClipboardOff"_qs)->isChecked());
    QVERIFY(RadioOf(window, u"RadShowCaptureHintsOff"_qs)->isChecked());
    QVERIFY2(log.Messages(u"ERROR"_qs).isEmpty(), qPrintable(log.Lines().join(u'\n')));
}

void tst_SettingsWindow::presetsWithoutDefaultGetOne()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    Ostrane::Core::AiPromptPreset first;
    first.Id = u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_qs;
    first.Name = u"总结"_qs;
    first.Content = u"请总结这张图片"_qs;
    Ostrane::Core::AiPromptPreset second = first;
    second.Id = u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"_qs;
    second.Name = u"翻译"_qs;
    second.Content = u"请翻译"_qs;
    window.SetPromptPresetsDraft({first, second});
    RadioOf(window, u"RadAiSearchOn"_qs)->setChecked(true);
    const auto saved = AppSettings::Load();
    QCOMPARE(saved->AiCustomPrompt, u"请总结这张图片"_qs);
    QCOMPARE(saved->AiPromptPresets.size(), 2);
    QVERIFY(saved->AiPromptPresets[0].IsDefault);
    QVERIFY(!saved->AiPromptPresets[1].IsDefault);
    QVERIFY(window.PromptPresetsDraft()[0].IsDefault);
    // The provider list is never empty.
    QVERIFY(!window.ProvidersDraft().isEmpty());
}

void tst_SettingsWindow::runOnStartupAppliesOnce()
{
    const QString entry = Ostrane::App::StartupRegistry::AutostartFolder() + u"/tamrix.desktop"_qs;
    QFile::remove(entry);
    auto calls = std::make_shared<std::atomic_int>(0);
    SettingsWindow::Environment environment = QuietEnvironment();
    environment.ApplyAutostart = [calls](const AppSettings& settings) {
        ++*calls;
        return Ostrane::App::AutostartCoordinator::Apply(&settings);
    };
    SettingsWindow window(false, std::nullopt, true, environment);
    BuildEveryPage(window);
    RadioOf(window, u"RadRunOnStartupOn"_qs)->setChecked(true);
    QTRY_COMPARE(calls->load(), 1);
    QTRY_VERIFY(QFile::exists(entry));
    QVERIFY(HasLine(u"RunOnStartup=True"_qs));
    RadioOf(window, u"RadCopyToClipboardOff"_qs)->setChecked(true);
    window.close();
    QCOMPARE(calls->load(), 1);
    QVERIFY(!window.StatusShown());
}

void tst_SettingsWindow::themeAppliesAfterTheSave()
{
    QStringList appliedWith;
    SettingsWindow::Environment environment = QuietEnvironment();
    environment.ApplyThemeVariant = [&appliedWith] { appliedWith << AppSettings::Load()->ThemeMode; };
    SettingsWindow window(false, std::nullopt, true, environment);
    BuildEveryPage(window);
    QVERIFY(RadioOf(window, u"RadThemeSystem"_qs)->isChecked());
    RadioOf(window, u"RadThemeDark"_qs)->setChecked(true);
    QCOMPARE(appliedWith, QStringList{u"暗色"_qs});
    RadioOf(window, u"RadCopyToClipboardOff"_qs)->setChecked(true);
    QCOMPARE(appliedWith.size(), 1);
}

void tst_SettingsWindow::readOnlyFolderKeepsControlsAndRetries()
{
    SettingsWindow window(false, std::nullopt, true, QuietEnvironment());
    BuildEveryPage(window);
    const QString folder = AppSettings::SettingsDirectory();
    if (!SetFolderReadOnly(folder, true))
        QSKIP("this file system cannot make the settings folder read-only");
    auto writable = qScopeGuard([folder] { SetFolderReadOnly(folder, false); });
    {
        const Tamrix::Test::LogWatch log;
        RadioOf(window, u"RadPlaySaveSoundOn"_qs)->setChecked(true);
        QVERIFY2(log.Contains(u"ERROR"_qs, u"SettingsWindow.AutoSaveSettings 实时保存失败"_qs),
                 qPrintable(log.Lines().join(u'\n')));
    }
    QVERIFY(RadioOf(window, u"RadPlaySaveSoundOn"_qs)->isChecked());
    QVERIFY(HasLine(u"PlaySaveSound=False"_qs));
    writable.dismiss();
    QVERIFY(SetFolderReadOnly(folder, false));
    RadioOf(window, u"RadShowCaptureHintsOff"_qs)->setChecked(true);
    QVERIFY(HasLine(u"PlaySaveSound=True"_qs));
    QVERIFY(HasLine(u"ShowCaptureHints=False"_qs));
}

void tst_SettingsWindow::numberBoxCommitsWithinItsSlider_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("line");
    // Typing is held to 100 and to digits; the commit clamps to the slider.
    QTest::newRow("5 after 10") << u"TxtDwellMs"_qs << u"10"_qs << u"5"_qs << true << u"10"_qs
                                << u"ElementDwellMs=10"_qs;
    QTest::newRow("0 after 10") << u"TxtDwellMs"_qs << u"10"_qs << u"0"_qs << true << u"100"_qs
                                << u"ElementDwellMs=100"_qs;
    QTest::newRow("letters and minus") << u"TxtDwellDeadband"_qs << QString() << u"a-7"_qs << false << u"7"_qs
                                       << u"ElementDwellDeadbandPx=7"_qs;
    QTest::newRow("empty restores") << u"TxtDwellDeadband"_qs << QString() << QString() << true << u"20"_qs
                                    << u"ElementDwellDeadbandPx=20"_qs;
    QTest::newRow("3 sets the least") << u"TxtRecMicVol"_qs << QString() << u"3"_qs << true << u"40"_qs
                                      << u"RecMicVolume=40"_qs;
    QTest::newRow("5 after 40 refused") << u"TxtRecMicVol"_qs << u"40"_qs << u"5"_qs << false << u"40"_qs
                                        << u"RecMicVolume=40"_qs;
    QTest::newRow("90 by focus loss") << u"TxtRecMicVol"_qs << QString() << u"90"_qs << false << u"90"_qs
                                      << u"RecMicVolume=90"_qs;
}

void tst_SettingsWindow::numberBoxCommitsWithinItsSlider()
{
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(bool, enter);
    QFETCH(QString, shown);
    QFETCH(QString, line);
    SettingsWindow window(false, SettingsPage::Interact, true, QuietEnvironment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Control<QAbstractButton>(box == u"TxtRecMicVol" ? u"RadInteractTabRecord"_qs : u"RadAutoDetectElement"_qs)
        ->click();
    auto* text = window.Control<QLineEdit>(box);
    QVERIFY(text->isVisible());
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    text->setText(start);
    QTest::keyClicks(text, keys);
    if (enter) {
        QSignalSpy returns(text, &QLineEdit::returnPressed);
        QTest::keyClick(text, Qt::Key_Return);
        // The key was the handler's: the box never saw it, and lost its focus.
        QCOMPARE(returns.count(), 0);
        QVERIFY(!text->hasFocus());
    } else {
        text->clearFocus();
    }
    QCOMPARE(text->text(), shown);
    QVERIFY2(HasLine(line), qPrintable(SettingsText()));
}

void tst_SettingsWindow::sliderLeavesABoxBeingTyped()
{
    SettingsWindow window(false, SettingsPage::Interact, true, QuietEnvironment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Control<QAbstractButton>(u"RadAutoDetectElement"_qs)->click();
    auto* text = window.Control<QLineEdit>(u"TxtDwellMs"_qs);
    auto* slider = window.Control<Ostrane::Controls::NotchedSlider>(u"NsdElementDwellMs"_qs);
    slider->SetValue(30);
    QCOMPARE(text->text(), u"30"_qs);
    QVERIFY(HasLine(u"ElementDwellMs=30"_qs));
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    text->clear();
    QTest::keyClicks(text, u"7"_qs);
    slider->SetValue(60);
    QCOMPARE(text->text(), u"7"_qs);
    QVERIFY(HasLine(u"ElementDwellMs=60"_qs));
}

void tst_SettingsWindow::generalPageLinesAsLoaded()
{
    SettingsWindow window(false, SettingsPage::Basic, true, QuietEnvironment());
    // The history is empty here: its line says so with its limits, and nothing can be cleared.
    QCOMPARE(window.Control<QLabel>(u"TxtHistoryUsage"_qs)->text(), u"暂无历史记录 · 上限 200 张 / 800 MB"_qs);
    QVERIFY(!window.Control(u"BtnHistoryClear"_qs)->isEnabled());
    // The pair shows the stored mode; a switch is tried and reported (the desktop test).
    QVERIFY(window.Control<QAbstractButton>(u"RadAdminModeOff"_qs)->isChecked());
    QVERIFY(window.Control<QLabel>(u"TxtElevationHint"_qs)->text().startsWith(u"开启后软件始终以管理员权限运行"_qs));
    QVERIFY(window.Control<QLineEdit>(u"TxtRecSaveDir"_qs)->placeholderText().startsWith(u"留空则用 /"_qs));
}

QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
