#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/ToolkitConnection.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Platform::NativeMethods;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

using StickerDesktop::Ink;
using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::RootPixel;
using StickerDesktop::Settle;

namespace {} // namespace

class tst_StickerWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opensAsAFramelessTopmostWindowOffTheTaskbar();
    void dragMovesByThePointerTravelAndKeepsContentOnScreen();
    void deactivationEndsTheDrag();
    void selectableTextSelectsAndItsBlankSpaceDrags();
    void oversizedImageOpensAsWideAsTheMonitor();
    void middleClickCloses();
    void escapeClosesTheFocusedSticker();
    void menuOpensOnTheRightRelease();
    void toastLeavesTheActiveWindowAlone();
};

void tst_StickerWindowDesktop::cleanup()
{
    StickerDesktop::CloseAllWindows();
}

void tst_StickerWindowDesktop::opensAsAFramelessTopmostWindowOffTheTaskbar()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    const quintptr id = sticker->winId();
    QTRY_VERIFY(StickerDesktop::IsActive(id));
    QCOMPARE(NativeMethods::GetForegroundWindow(), id);
    QCOMPARE(NativeMethods::GetWindowThreadProcessId(id), quint32(QCoreApplication::applicationPid()));

    const QString states = StickerDesktop::Property(id, u"_NET_WM_STATE"_qs);
    for (const auto& state :
         {u"_NET_WM_STATE_ABOVE"_qs, u"_NET_WM_STATE_SKIP_TASKBAR"_qs, u"_NET_WM_STATE_SKIP_PAGER"_qs})
        QVERIFY2(states.contains(state), qPrintable(states));
    QVERIFY(StickerDesktop::Property(id, u"_NET_WM_WINDOW_TYPE"_qs).contains(u"_NET_WM_WINDOW_TYPE_NORMAL"_qs));
    QVERIFY(StickerDesktop::Property(id, u"_NET_WM_NAME"_qs).contains(u"\"贴图\""_qs));
    QCOMPARE(StickerDesktop::WindowInfo(id, u"Depth"_qs), 32);

    // One source pixel per screen pixel inside the 16 px shadow margin.
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(id, rect));
    QCOMPARE(rect, QRect(184, 134, 332, 232));
    QTRY_COMPARE(RootPixel(200, 150), Ink);
    QTRY_COMPARE(RootPixel(499, 349), Ink);
    QVERIFY(RootPixel(500, 350) != Ink);
    QCOMPARE(StickerFocusManager::Focused(), sticker.data());
}

void tst_StickerWindowDesktop::dragMovesByThePointerTravelAndKeepsContentOnScreen()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(300, 200), QPoint(200, 150));
    QVERIFY(sticker);
    QVERIFY(MouseTo(350, 250));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsWindowDragActive());
    QVERIFY(MouseTo(450, 300));
    QTRY_COMPARE(sticker->WindowRectPx().topLeft(), QPoint(284, 184));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsWindowDragActive());

    // Dragged off the left edge it stops with 32 px of its content showing.
    QVERIFY(MouseTo(590, 300));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsWindowDragActive());
    QVERIFY(MouseTo(5, 300));
    QTRY_COMPARE(sticker->WindowRectPx().topLeft(), QPoint(-284, 184));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsWindowDragActive());
    QTRY_COMPARE(RootPixel(0, 300), Ink);
    QTRY_COMPARE(RootPixel(31, 300), Ink);
    QVERIFY(RootPixel(33, 300) != Ink);
}

void tst_StickerWindowDesktop::deactivationEndsTheDrag()
{
    QWidget other;
    other.setWindowTitle(u"other"_qs);
    other.setGeometry(700, 500, 200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QPointer<StickerWindow> sticker = OpenSticker(Picture(200, 100), QPoint(200, 150));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QVERIFY(MouseTo(250, 200));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsWindowDragActive());

    // Another window takes the focus in the middle of the drag.
    QVERIFY(RunXdotool({u"windowactivate"_qs, QString::number(other.winId())}));
    QTRY_VERIFY(!sticker->IsWindowDragActive());
    // The sticker keeps its sticker focus.
    QCOMPARE(StickerFocusManager::Focused(), sticker.data());
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
}

void tst_StickerWindowDesktop::selectableTextSelectsAndItsBlankSpaceDrags()
{
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerTextSelectable = true;
    // The selection toolbar would stand over the blank space this test drags from.
    settings->StickerSelectionToolbar = false;
    QVERIFY(settings->Save());

    auto* sticker = StickerDesktop::OpenTwoLineTextSticker(Picture(300, 80), QPoint(200, 200));
    QVERIFY(sticker);
    QPointer<StickerWindow> guard(sticker);
    Settle();

    auto* text = sticker->TextBlock();
    const QList<QSizeF> lines = text->LineExtents();
    QCOMPARE(lines.size(), 2);
    const auto onText = [&](double x, double y) { return StickerDesktop::OnStickerText(*sticker, x, y); };
    const double firstLine = lines[0].height() / 2;
    QPoint from = onText(2, firstLine), to = onText(lines[0].width() / 2, firstLine);
    QVERIFY(MouseTo(from.x(), from.y()));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(MouseTo(to.x(), to.y()));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->SelectedText().has_value());
    QVERIFY2(u"selectable sticker text"_qs.startsWith(*sticker->SelectedText()), qPrintable(*sticker->SelectedText()));
    QVERIFY(!sticker->WindowRectPx().isEmpty());
    const QRect before = sticker->WindowRectPx();

    // Right of the short second line is blank space: it drags the window.
    from = onText(lines[1].width() + 30, lines[0].height() + lines[1].height() / 2);
    QVERIFY(MouseTo(from.x(), from.y()));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsWindowDragActive());
    QVERIFY(MouseTo(from.x() + 40, from.y() + 30));
    QTRY_COMPARE(sticker->WindowRectPx().topLeft(), before.topLeft() + QPoint(40, 30));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsWindowDragActive());

    settings->StickerTextSelectable = false;
    settings->StickerSelectionToolbar = true;
    QVERIFY(settings->Save());
}

void tst_StickerWindowDesktop::oversizedImageOpensAsWideAsTheMonitor()
{
    // Scale 1 and every pixel kept; the window is the part the monitor shows.
    QPointer<StickerWindow> sticker = OpenSticker(Picture(2000, 300), QPoint(16, 100));
    QVERIFY(sticker);
    QCOMPARE(sticker->Scale(), 1.0);
    QCOMPARE(sticker->SourceWidth(), 2000);
    QCOMPARE(sticker->WindowRectPx(), QRect(0, 84, 1280, 332));
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect, QRect(0, 84, 1280, 332));

    // Already fitted: nothing is written or logged again.
    QVERIFY(!sticker->FittedWindowRectDiffers(1.0));
    const Tamrix::Test::LogWatch log;
    sticker->ApplyFittedWindowRectCore();
    QVERIFY(log.Messages().filter(u"贴合"_qs).isEmpty());
}

void tst_StickerWindowDesktop::middleClickCloses()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(120, 80), QPoint(300, 300));
    QVERIFY(sticker);
    QSignalSpy closed(sticker.data(), &StickerWindow::Closed);
    QVERIFY(MouseTo(350, 340));
    QVERIFY(RunXdotool({u"click"_qs, u"2"_qs}));
    QVERIFY(closed.wait(5000));
    QTRY_VERIFY(!sticker);
}

void tst_StickerWindowDesktop::escapeClosesTheFocusedSticker()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(120, 80), QPoint(300, 300));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QSignalSpy closed(sticker.data(), &StickerWindow::Closed);
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QVERIFY(closed.wait(5000));
}

void tst_StickerWindowDesktop::menuOpensOnTheRightRelease()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(120, 80), QPoint(300, 300));
    QVERIFY(sticker);
    QVERIFY(MouseTo(350, 340));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"3"_qs}));
    Settle();
    QVERIFY(!sticker->ContextMenu()->isVisible());
    QVERIFY(RunXdotool({u"mouseup"_qs, u"3"_qs}));
    QTRY_VERIFY(sticker->ContextMenu()->isVisible());

    QStringList items;
    for (const QAction* action : sticker->ContextMenu()->actions()) {
        if (!action->isSeparator() && action->isVisible())
            items.append(action->text());
    }
    QVERIFY2(items.contains(u"锁定\tCtrl+L"_qs), qPrintable(items.join(u" | "_qs)));
    QVERIFY(items.contains(u"关闭贴图\tEsc"_qs) || items.contains(u"关闭贴图\tEscape"_qs));
    QVERIFY(items.contains(u"智能抠图"_qs));
    QVERIFY(!items.contains(u"清除划词标注"_qs));
    sticker->ContextMenu()->hide();
}

void tst_StickerWindowDesktop::toastLeavesTheActiveWindowAlone()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(120, 80), QPoint(300, 300));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QPointer<StickerToastWindow> toast = StickerToastWindow::ShowAtTop(u"已贴到屏幕"_qs);
    QVERIFY(toast);
    QTRY_VERIFY(toast->isVisible());
    Settle();
    QVERIFY(StickerDesktop::IsActive(sticker->winId()));
    QVERIFY(StickerDesktop::Run(u"xwininfo"_qs, {u"-id"_qs, QString::number(toast->winId())})
                .contains(u"Override Redirect State: yes"_qs));
}

QTEST_MAIN(tst_StickerWindowDesktop)
#include "tst_StickerWindowDesktop.moc"
