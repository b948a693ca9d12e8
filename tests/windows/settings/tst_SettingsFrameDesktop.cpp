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

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace SettingsWindowFixture;
Q_DECLARE_METATYPE(Ostrane::Windows::SettingsPage)
using namespace Tamrix::Test;
using Ostrane::App::App;
using Ostrane::Controls::StyleClasses;
using Ostrane::App::TrayMenuModel;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !Pressed && watched->isWidgetType())
            Pressed = static_cast<QWidget*>(watched);
        return false;
    }
};

bool Drag(QPoint from, QPoint by)
{
    return RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(from.x()), QString::number(from.y()),
                       u"mousedown"_qs, u"1"_qs, u"mousemove_relative"_qs, u"--sync"_qs, u"--"_qs,
                       QString::number(by.x() / 2), QString::number(by.y() / 2), u"mousemove_relative"_qs,
                       u"--sync"_qs, u"--"_qs, QString::number(by.x() - by.x() / 2),
                       QString::number(by.y() - by.y() / 2), u"mouseup"_qs, u"1"_qs});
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
    QTRY_VERIFY(QApplication::activeWindow() == m_window);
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
    const QPoint start = m_window->frameGeometry().topLeft();
    QVERIFY(Drag(TitleBarPoint(), QPoint(-60, -40)));
    QTRY_COMPARE(m_window->frameGeometry().topLeft(), start + QPoint(-60, -40));

    // A press on either button, released away from it, neither moves nor clicks.
    const QPoint moved = m_window->frameGeometry().topLeft();
    for (const QString& name : {u"最小化"_qs, u"关闭设置"_qs}) {
        QAbstractButton* button = TitleButton(name);
        QVERIFY(button);
        QVERIFY(Drag(ScreenCentre(button), QPoint(-80, 60)));
        QTest::qWait(200);
        QCOMPARE(m_window->frameGeometry().topLeft(), moved);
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
    const QPoint start = m_window->frameGeometry().topLeft();
    QVERIFY(Drag(TitleBarPoint(), QPoint(50, 50)));
    QTest::qWait(200);
    QCOMPARE(m_window->frameGeometry().topLeft(), start);
    QVERIFY(m_window->ConfirmationShown());

    // A double click runs the action once.
    QVERIFY(ClickAt(ScreenCentre(m_window->Ui().BtnConfirmOk), 2));
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(!m_window->ConfirmationShown());
    QTest::qWait(200);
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
    QVERIFY(window.contains(QRect(m_window->Ui().ImgSidebarLogo->mapTo(m_window, QPoint()),
                                  m_window->Ui().ImgSidebarLogo->size())));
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
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    Activate();
    QVERIFY(ClickAt(ScreenCentre(TitleButton(u"关闭设置"_qs))));
    QTRY_VERIFY(!m_app->SettingsWindowInstance());
}

QTEST_MAIN(tst_SettingsFrameDesktop)
#include "tst_SettingsFrameDesktop.moc"
