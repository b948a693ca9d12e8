#include "SettingsWindowFixture.h"
#include "app/App.h"
#include "app/tray/TrayIconController.h"
#include "app/tray/TrayMenuModel.h"
#include "controls/ContinuousBorder.h"
#include "controls/Image.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "support/XEventWatch.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

using namespace SettingsWindowFixture;
Q_DECLARE_METATYPE(Ostrane::Windows::SettingsPage)
using namespace Tamrix::Test;
using Ostrane::App::App;
using Ostrane::App::TrayMenuModel;
using Ostrane::Controls::StyleClasses;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsPages;
using Ostrane::Windows::SettingsWindow;

namespace {

// The widget the first press after it was made went to.
class PressWatch : public QObject
{
public:
    PressWatch() { qApp->installEventFilter(this); }
    ~PressWatch() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> Pressed;
    bool Released = false;
    int Moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A second press on the same spot soon after comes as a double click.
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press && !Pressed && watched->isWidgetType())
            Pressed = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
            Released = true;
        if (event->type() == QEvent::MouseMove && watched->isWidgetType())
            ++Moves;
        return false;
    }
};

enum class DragEnd
{
    WindowManagerMoves,
    WindowKeepsPointer,
};

// A left-button drag from the screen point from: one-pixel steps to the
// right, each seen by the window, until the pointer has left the press by
// the drag distance; when the window manager is to move the window, until
// it has taken the pointer; then offset. Gives how far the window moved
// (the window manager tells the window its place once it lets go); none
// when the desktop did not answer.
std::optional<QPoint> Drag(QWidget* window, QPoint from, QPoint offset, DragEnd end)
{
    const QPoint start = window->frameGeometry().topLeft();
    PressWatch watch;
    // The window manager's grab for its move reaches the window as the
    // pointer leaving it for the grab.
    XEventWatch crossings(XCB_EVENT_MASK_LEAVE_WINDOW, window->winId());
    int grabs = 0;
    const auto grabbed = [&crossings, &grabs] {
        grabs += crossings.Take([](const xcb_generic_event_t& event) {
            return XEventWatch::TypeOf(event) == XCB_LEAVE_NOTIFY &&
                   reinterpret_cast<const xcb_leave_notify_event_t&>(event).mode == XCB_NOTIFY_MODE_GRAB;
        });
        return grabs > 0;
    };
    RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(from.x()), QString::number(from.y()), u"mousedown"_qs,
                u"1"_qs});
    if (!QTest::qWaitFor([&watch] { return watch.Pressed != nullptr; }))
        return std::nullopt;
    const auto release = [] { RunXdotool({u"mouseup"_qs, u"1"_qs}); };
    for (int step = 0; step < QApplication::startDragDistance(); ++step) {
        const int seen = watch.Moves;
        RunXdotool({u"mousemove_relative"_qs, u"--sync"_qs, u"--"_qs, u"1"_qs, u"0"_qs});
        if (!QTest::qWaitFor([&watch, seen] { return watch.Moves > seen; })) {
            qWarning("Drag: the window missed step %d", step + 1);
            release();
            return std::nullopt;
        }
    }
    const bool moves = end == DragEnd::WindowManagerMoves;
    if (moves && !QTest::qWaitFor(grabbed, WindowManagerWaitMs)) {
        qWarning("Drag: the window manager did not take the pointer");
        release();
        return std::nullopt;
    }
    RunXdotool(
        {u"mousemove_relative"_qs, u"--sync"_qs, u"--"_qs, QString::number(offset.x()), QString::number(offset.y())});
    release();
    // Either the window manager places the window or the window sees the release.
    const bool settled =
        moves ? QTest::qWaitFor([&] { return window->frameGeometry().topLeft() != start; }, WindowManagerWaitMs)
              : QTest::qWaitFor([&watch] { return watch.Released; });
    if (!settled) {
        qWarning("Drag: the desktop did not settle");
        return std::nullopt;
    }
    return window->frameGeometry().topLeft() - start;
}

} // namespace

// The settings window as the tray opens it, on a desktop with a window
// manager, driven by real pointer and key input.
class tst_SettingsFrameDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensCentredAtItsSize();
    void sidebarShowsEachPage_data();
    void sidebarShowsEachPage();
    void titleBarDragMovesTheWindowButItsButtonsDoNot();
    void inputPassesTheGlowAndTheHiddenStatusBar();
    void confirmationHoldsInputAndRunsOnce();
    void smallestSizeKeepsTheSidebar();
    void minimiseIconifiesAndCloseCloses();

private:
    // The title bar's empty middle on the screen.
    QPoint TitleBarPoint() const { return m_window->mapToGlobal(QPoint(m_window->width() / 2, 18)); }
    QAbstractButton* TitleButton(const QString& name) const;
    void Activate();

    std::unique_ptr<App> m_app;
    QPointer<SettingsWindow> m_window;
};

void tst_SettingsFrameDesktop::initTestCase()
{
    SeedSettings([](AppSettings& settings) { settings.CheckUpdateOnStartup = false; });
    m_app = std::make_unique<App>();
    m_app->Initialize();
    m_app->OnFrameworkInitializationCompleted();
    QVERIFY(m_app->Tray());
    m_app->Tray()->ActionFor(TrayMenuModel::Command::Settings)->trigger();
    m_window = m_app->SettingsWindowInstance();
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    Activate();
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
}

void tst_SettingsFrameDesktop::cleanupTestCase()
{
    if (m_app) {
        m_app->OnDesktopExit();
        m_app.reset();
    }
}

void tst_SettingsFrameDesktop::Activate()
{
    m_window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == m_window, WindowManagerWaitMs);
}

QAbstractButton* tst_SettingsFrameDesktop::TitleButton(const QString& name) const
{
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

void tst_SettingsFrameDesktop::opensCentredAtItsSize()
{
    QCOMPARE(m_window->windowTitle(), u"设置 - Tamrix"_qs);
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_window->minimumSize(), QSize(940, 560));
    QCOMPARE(m_window->size(), QSize(1080, 760));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY(qAbs(m_window->frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(m_window->frameGeometry().center().y() - area.center().y()) <= 1);
}

void tst_SettingsFrameDesktop::sidebarShowsEachPage_data()
{
    QTest::addColumn<SettingsPage>("page");
    for (const SettingsPage page : SettingsPages::SidebarOrder())
        QTest::newRow(qPrintable(SettingsPages::MemberName(page))) << page;
    // Back to the first once more, after the others.
    QTest::newRow("Overview again") << SettingsPage::Overview;
}

void tst_SettingsFrameDesktop::sidebarShowsEachPage()
{
    QFETCH(SettingsPage, page);
    QVERIFY(ScrollIntoViewAndClick(m_window, SettingsPages::NavButtonName(page)));
    QTRY_COMPARE(m_window->CurrentPage(), page);
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    QCOMPARE(m_window->Ui().TxtPageBreadcrumb->text(), SettingsPages::Breadcrumb(page));
    QStringList shown;
    for (QObject* child : m_window->Ui().SettingsPages->children()) {
        if (auto* panel = qobject_cast<QWidget*>(child); panel && panel->isVisible())
            shown << panel->objectName();
    }
    QCOMPARE(shown, QStringList{SettingsPages::PanelName(page)});
    QStringList active;
    for (const SettingsPage each : SettingsPages::All()) {
        if (StyleClasses::Has(m_window->Control(SettingsPages::NavButtonName(each)), u"active"_qs))
            active << SettingsPages::NavButtonName(each);
    }
    QCOMPARE(active, QStringList{SettingsPages::NavButtonName(page)});
}

void tst_SettingsFrameDesktop::titleBarDragMovesTheWindowButItsButtonsDoNot()
{
    // The window follows the pointer: once the drag distance is passed,
    // every further step of the pointer.
    const std::optional<QPoint> moved = Drag(m_window, TitleBarPoint(), QPoint(-60, -12), DragEnd::WindowManagerMoves);
    QVERIFY(moved);
    QCOMPARE(*moved, QPoint(-60, -12));

    // A press on either button, released away from it, neither moves nor clicks.
    for (const QString& name : {u"最小化"_qs, u"关闭设置"_qs}) {
        QAbstractButton* button = TitleButton(name);
        QVERIFY(button);
        const std::optional<QPoint> kept =
            Drag(m_window, ScreenCentre(button), QPoint(-80, 60), DragEnd::WindowKeepsPointer);
        QVERIFY(kept);
        QCOMPARE(*kept, QPoint(0, 0));
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
    }
}

void tst_SettingsFrameDesktop::inputPassesTheGlowAndTheHiddenStatusBar()
{
    // The glow lies over the search field and takes nothing.
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().TxtSearchBox)));
    QTRY_VERIFY(m_window->Ui().TxtSearchBox->hasFocus());

    // The hidden status bar lets the press through to the page.
    QVERIFY(ScrollIntoViewAndClick(m_window, u"BtnNavBasic"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Basic);
    m_window->HideStatus();
    PressWatch watch;
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().PnlStatusBar)));
    QTRY_VERIFY(watch.Pressed);
    QVERIFY(m_window->Ui().MainScrollViewer->isAncestorOf(watch.Pressed));

    // Shown, it takes the press inside its own bounds.
    m_window->ShowError(u"连接失败"_qs);
    PressWatch shown;
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().StatusSurface)));
    QTRY_VERIFY(shown.Pressed);
    QVERIFY(shown.Pressed == m_window->Ui().PnlStatusBar || m_window->Ui().PnlStatusBar->isAncestorOf(shown.Pressed));
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().BtnStatusClose)));
    QTRY_VERIFY(!m_window->StatusShown());
}

void tst_SettingsFrameDesktop::confirmationHoldsInputAndRunsOnce()
{
    Activate();
    int runs = 0;
    m_window->ShowConfirmation(u"恢复默认工具栏布局？"_qs, u"无法撤销。"_qs, u"恢复默认"_qs, [&runs] { ++runs; });
    QTRY_VERIFY(m_window->Ui().BtnConfirmCancel->hasFocus());
    // Tab and Shift+Tab stay on the card's two buttons.
    QVERIFY(RunXdotool({u"key"_qs, u"Tab"_qs}));
    QTRY_VERIFY(m_window->Ui().BtnConfirmOk->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"Tab"_qs}));
    QTRY_VERIFY(m_window->Ui().BtnConfirmCancel->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"shift+Tab"_qs}));
    QTRY_VERIFY(m_window->Ui().BtnConfirmOk->hasFocus());

    // The overlay covers the title bar: a drag there moves nothing.
    const std::optional<QPoint> moved = Drag(m_window, TitleBarPoint(), QPoint(50, 50), DragEnd::WindowKeepsPointer);
    QVERIFY(moved);
    QCOMPARE(*moved, QPoint(0, 0));
    QVERIFY(m_window->ConfirmationShown());

    // A double click runs the action once.
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().BtnConfirmOk), 2));
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(!m_window->ConfirmationShown());
    QCOMPARE(runs, 1);

    // Declining forgets the action.
    m_window->ShowConfirmation(u"清空？"_qs, {}, u"确认清空"_qs, [&runs] { ++runs; });
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().BtnConfirmCancel)));
    QTRY_VERIFY(!m_window->ConfirmationShown());
    QVERIFY(!m_window->ConfirmationPending());
    QCOMPARE(runs, 1);
}

void tst_SettingsFrameDesktop::smallestSizeKeepsTheSidebar()
{
    QVERIFY(RunXdotool({u"windowsize"_qs, QString::number(m_window->winId()), u"800"_qs, u"400"_qs}));
    QTRY_COMPARE(m_window->size(), QSize(940, 560));
    QTRY_VERIFY(m_window->Ui().SidebarNavScroll->height() < 560);
    // The sidebar column keeps 224: the sidebar's right margin is 8 inside it.
    QWidget* sidebar = m_window->Ui().SidebarNavScroll->parentWidget()->parentWidget();
    QCOMPARE(sidebar->mapTo(m_window, QPoint(sidebar->width(), 0)).x() + 8, 224);
    QCOMPARE(m_window->Ui().MainScrollViewer->horizontalScrollBar()->maximum(), 0);
    // The buttons scroll; the brand and the note stay in the window.
    QTRY_VERIFY(m_window->Ui().SidebarNavScroll->verticalScrollBar()->maximum() > 0);
    QCOMPARE(m_window->Ui().SidebarNavScroll->horizontalScrollBar()->maximum(), 0);
    const QRect window = m_window->rect();
    QVERIFY(window.contains(
        QRect(m_window->Ui().ImgSidebarLogo->mapTo(m_window, QPoint()), m_window->Ui().ImgSidebarLogo->size())));
    QVERIFY(window.contains(QRect(m_window->Ui().IconSettingsAutoSave->mapTo(m_window, QPoint()),
                                  m_window->Ui().IconSettingsAutoSave->size())));
    QVERIFY(ScrollIntoViewAndClick(m_window, u"BtnNavAbout"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::About);
    QVERIFY(m_window->Ui().SidebarNavScroll->verticalScrollBar()->value() > 0);
}

void tst_SettingsFrameDesktop::minimiseIconifiesAndCloseCloses()
{
    QAbstractButton* minimize = TitleButton(u"最小化"_qs);
    QVERIFY(ClickAt(ScreenCentre(minimize)));
    QTRY_VERIFY(m_window->isMinimized());
    // The toolkit holds the window minimised at once; the window manager
    // takes it off the screen later. Shown again before that, the window
    // is hidden after all and the click meant for it is lost.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->windowHandle()->isExposed(), WindowManagerWaitMs);
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(QTest::qWaitForWindowExposed(m_window, WindowManagerWaitMs));
    Activate();
    QVERIFY(ClickAt(ScreenCentre(TitleButton(u"关闭设置"_qs))));
    QTRY_VERIFY(!m_app->SettingsWindowInstance());
}

QTEST_MAIN(tst_SettingsFrameDesktop)
#include "tst_SettingsFrameDesktop.moc"
