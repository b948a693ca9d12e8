#include "SettingsWindowFixture.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/update/ReleaseChannel.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "windows/update/ThirdPartyNoticesWindow.h"
#include "windows/update/UpdateWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Core::ReleaseChannel;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::ThirdPartyNoticesWindow;
using Ostrane::Windows::UpdateWindow;
using Tamrix::Test::LoopbackHttpServer;

namespace {

// Brings widget into the page's view and clicks its middle on the X server.
// The move waits for no motion event: a pointer already there sends none.
bool ClickOn(SettingsWindow& window, QWidget* widget)
{
    window.MainScrollViewer()->ensureWidgetVisible(widget, 0, 0);
    const QPoint point = Tamrix::Test::ScreenCentre(widget);
    return Tamrix::Test::RunXdotool(
        {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs});
}

QAbstractButton* ButtonNamed(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The about page's buttons, clicked on a desktop.
class tst_SettingsAboutDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init() { SeedSettings(); }
    void changelogOpensAndIsReadOnce();
    void blankChangelogShowsThePlaceholder();
    void eachUpdateClickOpensItsOwnWindow();
    void noticesOpenOverTheWindow();
    void failedAddressShowsTheReason();
    void rowsWithoutAFactAreHidden();

private:
    std::unique_ptr<SettingsWindow> Open(SettingsWindow::Environment environment = {})
    {
        environment.ApplyThemeVariant = [] {};
        environment.SystemMotionEnabled = [] { return false; };
        auto window = std::make_unique<SettingsWindow>(false, SettingsPage::About, true, std::move(environment));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        if (!QTest::qWaitFor([&] { return !window->ProgrammaticScroll(); }, 10000))
            return nullptr;
        return window;
    }
};

void tst_SettingsAboutDesktop::changelogOpensAndIsReadOnce()
{
    auto window = Open();
    QVERIFY(window);
    auto* toggle = window->Control<QAbstractButton>(u"BtnAboutToggleChangelog"_qs);
    QWidget* panel = window->Control(u"PnlAboutChangelog"_qs);
    auto* log = window->Control<Ostrane::Controls::SelectableMarkdownTextBlock>(u"TxtAboutChangelog"_qs);
    QVERIFY(toggle && panel && log);
    QVERIFY(panel->isHidden());
    QVERIFY(ClickOn(*window, toggle));
    QTRY_COMPARE(toggle->text(), u"收起日志"_qs);
    QVERIFY(!panel->isHidden());
    QVERIFY(log->Markdown().startsWith(u"## v"_qs));
    QCOMPARE(window->ChangelogReads(), 1);
    QVERIFY(ClickOn(*window, toggle));
    QTRY_COMPARE(toggle->text(), u"更新日志"_qs);
    QVERIFY(panel->isHidden());
    QVERIFY(ClickOn(*window, toggle));
    QTRY_COMPARE(toggle->text(), u"收起日志"_qs);
    QCOMPARE(window->ChangelogReads(), 1);
}

void tst_SettingsAboutDesktop::blankChangelogShowsThePlaceholder()
{
    QTemporaryDir folder;
    QFile blank(folder.filePath(u"log.txt"_qs));
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.write("\xEF\xBB\xBF  \n\t \n");
    blank.close();
    SettingsWindow::Environment environment;
    environment.ChangelogPath = blank.fileName();
    auto window = Open(environment);
    QVERIFY(window);
    QVERIFY(ClickOn(*window, window->Control(u"BtnAboutToggleChangelog"_qs)));
    auto* log = window->Control<Ostrane::Controls::SelectableMarkdownTextBlock>(u"TxtAboutChangelog"_qs);
    QTRY_COMPARE(log->Markdown(), u"暂无当前版本的更新日志说明。"_qs);
}

void tst_SettingsAboutDesktop::eachUpdateClickOpensItsOwnWindow()
{
    LoopbackHttpServer server;
    server.Enqueue(LoopbackHttpServer::Reply::Body(200, R"({"build":0})"));
    ReleaseChannel::SetBasesForTesting(server.Url(u"/u/"_qs), {});
    auto window = Open();
    QVERIFY(window);
    QAbstractButton* check = ButtonNamed(window->Control(u"PanelAbout"_qs), u"检查更新"_qs);
    QVERIFY(check);
    QVERIFY(ClickOn(*window, check));
    QTRY_COMPARE(window->findChildren<UpdateWindow*>().size(), 1);
    window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == window.get());
    QVERIFY(ClickOn(*window, check));
    QTRY_COMPARE(window->findChildren<UpdateWindow*>().size(), 2);
    for (UpdateWindow* update : window->findChildren<UpdateWindow*>()) {
        QVERIFY(update->isWindow());
        QVERIFY(!update->isModal());
        QTRY_COMPARE(update->CurrentState(), UpdateWindow::State::NoUpdate);
    }
    QCOMPARE(server.Requests().size(), 2);
    ReleaseChannel::SetBasesForTesting({}, {});
}

void tst_SettingsAboutDesktop::noticesOpenOverTheWindow()
{
    auto window = Open();
    QVERIFY(window);
    QWidget* link = window->Control(u"BtnThirdPartyNotices"_qs);
    QVERIFY(ClickOn(*window, link));
    QTRY_COMPARE(window->findChildren<ThirdPartyNoticesWindow*>().size(), 1);
    ThirdPartyNoticesWindow* notices = window->findChildren<ThirdPartyNoticesWindow*>().first();
    QVERIFY(notices->isWindow());
    QCOMPARE(notices->windowModality(), Qt::WindowModal);
    QTRY_VERIFY(notices->isVisible());
    notices->close();
}

void tst_SettingsAboutDesktop::failedAddressShowsTheReason()
{
    SettingsWindow::Environment environment;
    QList<QUrl> asked;
    environment.OpenUrl = [&](const QUrl& address, QString& error) {
        asked.append(address);
        error = u"没有可用的浏览器"_qs;
        return false;
    };
    auto window = Open(environment);
    QVERIFY(window);
    window->OpenUrl(u"https://example.invalid/page"_qs);
    QCOMPARE(asked, QList<QUrl>{QUrl(u"https://example.invalid/page"_qs)});
    QTRY_VERIFY(window->StatusShown());
    QCOMPARE(window->Ui().TxtStatusBar->text(), u"打开链接失败：没有可用的浏览器"_qs);
}

void tst_SettingsAboutDesktop::rowsWithoutAFactAreHidden()
{
    auto window = Open();
    QVERIFY(window);
    QWidget* about = window->Control(u"PanelAbout"_qs);
    // This project has no group, website, repository, issue page or donation picture of its own.
    QVERIFY(!ButtonNamed(about, u"提交问题与建议"_qs)->isVisible());
    QVERIFY(!window->Control(u"AboutSupportCard"_qs)->isVisible());
    QVERIFY(window->Control(u"BtnThirdPartyNotices"_qs)->isVisible());
}

QTEST_MAIN(tst_SettingsAboutDesktop)
#include "tst_SettingsAboutDesktop.moc"
