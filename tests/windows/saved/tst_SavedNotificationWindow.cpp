#include "UrlCatcher.h"
#include "support/TestSupport.h"
#include "windows/saved/SavedNotificationPlacement.h"
#include "windows/saved/SavedNotificationWindow.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace std::chrono_literals;
using Ostrane::Windows::SavedNotificationCountdown;
using Ostrane::Windows::SavedNotificationPlacement;
using Ostrane::Windows::SavedNotificationWindow;

namespace {

struct ManualClock
{
    std::chrono::milliseconds Now{50000};
    SavedNotificationCountdown::Clock Get()
    {
        return [this] { return Now; };
    }
};

QString Text(const SavedNotificationWindow& window, const QString& name)
{
    const auto* text = window.findChild<QWidget*>(name);
    return text != nullptr ? text->property("text").toString() : QStringLiteral("<missing>");
}

QString MakeFile(const QString& relative)
{
    const QString path = Tamrix::Test::ScratchPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

} // namespace

class tst_SavedNotificationWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTitlePathAndHint();
    void longPathShowsAtMostTwoLines();
    void blankPathAndOwnTitle();
    void sitsCentredNearTheBottomOfThePrimaryScreen();
    void closesAfterThreeSecondsAndPausesWhileHovered();
    void escapeCloses();
    void rightClickDoesNothing();
    void leftClickWithoutLocationOnlyCloses();
    void leftClickOnDeletedFileOpensItsFolder();
    void leftClickWithoutFileManagerOpensTheFolder();
};

void tst_SavedNotificationWindow::showsTitlePathAndHint()
{
    SavedNotificationWindow window(QStringLiteral("/home/u/Pictures/shot.png"));
    QCOMPARE(window.windowTitle(), QStringLiteral("截图已保存"));
    QCOMPARE(Text(window, QStringLiteral("TxtTitle")), QStringLiteral("截图已保存"));
    QCOMPARE(Text(window, QStringLiteral("TxtSavedPath")), QStringLiteral("/home/u/Pictures/shot.png"));
    QCOMPARE(Text(window, QStringLiteral("TxtHint")), QStringLiteral("点击打开所在位置 · 悬停暂停关闭"));
    QCOMPARE(window.width(), 620);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void tst_SavedNotificationWindow::longPathShowsAtMostTwoLines()
{
    SavedNotificationWindow window(QStringLiteral("/home/user/") + QString(300, u'x') + QStringLiteral(".png"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto* path = window.findChild<QWidget*>(QStringLiteral("TxtSavedPath"));
    QVERIFY(path->height() <= 38);
    QVERIFY(path->height() > 20);
    QCOMPARE(window.width(), 620);
}

void tst_SavedNotificationWindow::blankPathAndOwnTitle()
{
    SavedNotificationWindow window(QString(), QStringLiteral("视频已保存"));
    QCOMPARE(Text(window, QStringLiteral("TxtTitle")), QStringLiteral("视频已保存"));
    QCOMPARE(Text(window, QStringLiteral("TxtSavedPath")), QStringLiteral("保存路径未知"));
}

void tst_SavedNotificationWindow::sitsCentredNearTheBottomOfThePrimaryScreen()
{
    auto* window = new SavedNotificationWindow(QStringLiteral("/a.png"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 1.0);
    const QPoint expected = SavedNotificationPlacement::PositionAtBottomCenter(screen->availableGeometry(), 1.0,
                                                                               window->width(), window->height());
    QCOMPARE(window->pos(), expected);
    // The visible card is centred: the transparent margin hangs outside.
    const QRect card(window->mapToGlobal(window->Card()->pos()), window->Card()->size());
    QCOMPARE(card.center().x(), screen->availableGeometry().center().x());
    QCOMPARE(card.bottom() + 1, screen->availableGeometry().bottom() + 1 - 40);
    window->close();
}

void tst_SavedNotificationWindow::closesAfterThreeSecondsAndPausesWhileHovered()
{
    ManualClock clock;
    QPointer window = new SavedNotificationWindow(QStringLiteral("/a.png"), std::nullopt, clock.Get());
    window->show();
    QVERIFY(window->AutoCloseTimer().isActive());
    QCOMPARE(window->AutoCloseTimer().interval(), 200);

    clock.Now += 1s;
    QEnterEvent enter(QPointF(100, 50), QPointF(100, 50), QPointF(100, 50));
    QCoreApplication::sendEvent(window, &enter);
    QVERIFY(!window->AutoCloseTimer().isActive());
    clock.Now += 10s;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    QVERIFY(window->AutoCloseTimer().isActive());

    clock.Now += 1999ms;
    window->OnAutoCloseTimerTick();
    QVERIFY(window->isVisible());
    clock.Now += 1ms;
    window->OnAutoCloseTimerTick();
    QVERIFY(window.isNull() || !window->isVisible());
    QTRY_VERIFY(window.isNull()); // deleted once closed
}

void tst_SavedNotificationWindow::escapeCloses()
{
    QPointer window = new SavedNotificationWindow(QStringLiteral("/a.png"));
    window->show();
    QTest::keyClick(window, Qt::Key_A);
    QVERIFY(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
}

void tst_SavedNotificationWindow::rightClickDoesNothing()
{
    UrlCatcher catcher;
    const QString file = MakeFile(QStringLiteral("right/a.png"));
    SavedNotificationWindow window(file);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(100, 50));
    QVERIFY(window.isVisible());
    QVERIFY(window.AutoCloseTimer().isActive());
    QVERIFY(catcher.Opened.isEmpty());
}

void tst_SavedNotificationWindow::leftClickWithoutLocationOnlyCloses()
{
    UrlCatcher catcher;
    QPointer window = new SavedNotificationWindow(QString());
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 50));
    QTRY_VERIFY(window.isNull());
    QVERIFY(catcher.Opened.isEmpty());
}

void tst_SavedNotificationWindow::leftClickOnDeletedFileOpensItsFolder()
{
    UrlCatcher catcher;
    const QString file = MakeFile(QStringLiteral("deleted/a.png"));
    QFile::remove(file);
    QPointer window = new SavedNotificationWindow(file);
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 50));
    QTRY_VERIFY(window.isNull());
    QCOMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
}

void tst_SavedNotificationWindow::leftClickWithoutFileManagerOpensTheFolder()
{
    // This test has no session bus, so no file manager can be asked.
    UrlCatcher catcher;
    const QString file = MakeFile(QStringLiteral("kept/a.png"));
    QPointer window = new SavedNotificationWindow(file);
    window->show();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 60));
    QTRY_VERIFY(window.isNull());
    QTRY_COMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
}

QTEST_MAIN(tst_SavedNotificationWindow)
#include "tst_SavedNotificationWindow.moc"
