#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::Settle;

namespace {

const QString Installed = u"StickerWindow: 全局鼠标钩子已挂"_qs;
const QString Uninstalled = u"StickerWindow: 全局鼠标钩子已卸"_qs;

// An ordinary window under the stickers that records the presses it gets.
class WindowBelow : public QWidget
{
public:
    QList<Qt::MouseButton> Presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { Presses.append(event->button()); }
};

qsizetype CountStarting(const Tamrix::Test::LogWatch& log, const QString& start)
{
    const QStringList messages = log.Messages(u"INFO"_qs);
    return std::count_if(messages.cbegin(), messages.cend(), [&](const QString& m) { return m.startsWith(start); });
}

bool Click(int x, int y, int button)
{
    return MouseTo(x, y) && RunXdotool({u"click"_qs, QString::number(button)});
}

} // namespace

class tst_StickerClickThrough : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void clickThroughStickersShareOneRightClickCatch();
    void lockedStickerAnswersOnlyCloseAndLock();
    void catchHeldByAnotherClientIsReportedAndTriedAgain();
};

void tst_StickerClickThrough::cleanup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QTRY_VERIFY(!StickerWindow::IsMouseHookInstalled());
}

void tst_StickerClickThrough::clickThroughStickersShareOneRightClickCatch()
{
    WindowBelow below;
    below.setWindowTitle(u"below"_qs);
    below.setGeometry(150, 150, 600, 400);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    QPointer<StickerWindow> first = OpenSticker(Picture(200, 120), QPoint(250, 250));
    QPointer<StickerWindow> second = OpenSticker(Picture(200, 120), QPoint(320, 300));
    QVERIFY(first && second);
    Settle();

    const Tamrix::Test::LogWatch log;
    first->ToggleMousePenetration();
    second->ToggleMousePenetration();
    QVERIFY(first->IsClickThrough() && second->IsClickThrough());
    QCOMPARE(StickerWindow::PenetrationRegistry(), (QList<StickerWindow*>{first.data(), second.data()}));
    QCOMPARE(CountStarting(log, Installed), 1);
    QVERIFY(log.Contains(u"INFO"_qs, Installed + u"（仅穿透态贴图需要，穿透态数=1）"_qs));
    // Turning on click-through takes sticker focus away.
    QVERIFY(StickerFocusManager::Focused() != first && StickerFocusManager::Focused() != second);
    Settle();

    // A left click falls through to the window below.
    QVERIFY(Click(260, 260, 1));
    QTRY_COMPARE(below.Presses, QList<Qt::MouseButton>{Qt::LeftButton});

    // A right click where both lie opens the menu of the one registered
    // first; the window below sees nothing of it.
    QVERIFY(Click(340, 320, 3));
    QTRY_VERIFY(first->ContextMenu()->isVisible());
    QVERIFY(!second->ContextMenu()->isVisible());
    QCOMPARE(below.Presses, QList<Qt::MouseButton>{Qt::LeftButton});
    const QAction* penetrate = first->ContextMenu()->findChild<QAction*>(u"MenuPenetrate"_qs);
    QVERIFY(penetrate && penetrate->property("class").toStringList().contains(u"on"_qs));
    first->ContextMenu()->hide();
    Settle();

    // After the last one closes the catch goes, once, and right clicks
    // reach the window below again.
    first->close();
    QVERIFY(StickerWindow::IsMouseHookInstalled());
    second->close();
    QVERIFY(!StickerWindow::IsMouseHookInstalled());
    QCOMPARE(CountStarting(log, Uninstalled), 1);
    QTRY_VERIFY(!first && !second);
    Settle();
    QVERIFY(Click(300, 300, 3));
    QTRY_COMPARE(below.Presses, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
    QCOMPARE(CountStarting(log, Installed), 1);
}

void tst_StickerClickThrough::lockedStickerAnswersOnlyCloseAndLock()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), QPoint(300, 300));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+l"_qs}));
    QTRY_VERIFY(sticker->IsLocked());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+p"_qs, u"shift+r"_qs}));
    Settle();
    QVERIFY(!sticker->IsClickThrough());
    QVERIFY(!sticker->IsThumbnailMode());

    // A right press opens the menu at once; lock stays reachable there.
    QVERIFY(MouseTo(350, 350));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"3"_qs}));
    QTRY_VERIFY(sticker->ContextMenu()->isVisible());
    QVERIFY(RunXdotool({u"mouseup"_qs, u"3"_qs}));
    for (const auto& [name, enabled] :
         {std::pair{u"MenuLock"_qs, true}, std::pair{u"MenuPenetrate"_qs, false},
          std::pair{u"MenuThumbnailMode"_qs, false}, std::pair{u"MenuCopyImage"_qs, false}})
        QCOMPARE(sticker->ContextMenu()->findChild<QAction*>(name)->isEnabled(), enabled);
    sticker->ContextMenu()->hide();
    Settle();

    QVERIFY(RunXdotool({u"windowactivate"_qs, QString::number(sticker->winId())}));
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QSignalSpy closed(sticker.data(), &StickerWindow::Closed);
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QVERIFY(closed.wait(5000));
}

void tst_StickerClickThrough::catchHeldByAnotherClientIsReportedAndTriedAgain()
{
    // Another client holds the right button on the root.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    QVERIFY(xcb_connection_has_error(other) == 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(other,
                          xcb_grab_button_checked(other, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 3, XCB_MOD_MASK_ANY)),
        &std::free);
    QVERIFY(!error);

    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 120), QPoint(300, 300));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    const Tamrix::Test::LogWatch log;
    sticker->ToggleMousePenetration();
    QVERIFY(sticker->IsClickThrough());
    QVERIFY(!StickerWindow::IsMouseHookInstalled());
    QVERIFY(log.Contains(u"ERROR"_qs, u"StickerWindow: Failed to install global mouse hook. Error code: 10"_qs));

    // Its key still reaches it.
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+p"_qs}));
    QTRY_VERIFY(!sticker->IsClickThrough());

    // The next change tries again, once the button is free.
    xcb_disconnect(other);
    sticker->ToggleMousePenetration();
    QVERIFY(StickerWindow::IsMouseHookInstalled());
}

QTEST_MAIN(tst_StickerClickThrough)
#include "tst_StickerClickThrough.moc"
