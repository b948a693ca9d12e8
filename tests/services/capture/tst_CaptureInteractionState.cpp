#include "CaptureSessionTestSupport.h"

#include "controls/SelectionLayer.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/capture/selection/SelectionState.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/gestures/MouseActionGesture.h"
#include "services/capture/CaptureInteractionState.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using Ostrane::Core::AppSettings;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Core::Capture::SelectionHistory;
using Ostrane::Platform::MouseActionGesture;
using Ostrane::Services::CaptureInteractionState;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureSessionResult;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunTask;
using Tamrix::Test::SyntheticCapturer;
using Tamrix::Test::TestHost;

namespace {

// At the origin with scale 1: window points are screen points.
const QRect VirtualScreen(0, 0, 1000, 700);
const QRect Dragged(100, 100, 200, 150);

QList<StickerWindow*> OpenStickers()
{
    QList<StickerWindow*> stickers;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* sticker = qobject_cast<StickerWindow*>(widget); sticker && sticker->isVisible())
            stickers.append(sticker);
    return stickers;
}

// One pointer step with the buttons held after it: QTest's moves carry none.
struct Step
{
    QEvent::Type Type;
    QPoint Point;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
};

Step Press(QPoint point, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::LeftButton)
{
    return {QEvent::MouseButtonPress, point, button, held};
}
Step Move(QPoint point, Qt::MouseButtons held = Qt::LeftButton)
{
    return {QEvent::MouseMove, point, Qt::NoButton, held};
}
Step Release(QPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    return {QEvent::MouseButtonRelease, point, button, Qt::NoButton};
}

// A running capture over a real overlay window.
struct Capture
{
    TestHost Host;
    std::unique_ptr<CaptureSession> Session;
    std::optional<RunTask> Run;

    explicit Capture(std::optional<QString> confirmAction = std::nullopt,
                     std::shared_ptr<MouseActionGesture> gesture = {})
    {
        auto settings = std::make_shared<AppSettings>();
        settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
        settings->AutoDetectMode = QStringLiteral("None");
        QDir().mkpath(settings->SaveDirectory);
        Session = std::make_unique<CaptureSession>(settings, std::make_unique<SyntheticCapturer>(VirtualScreen),
                                                   CaptureSession::TextWriter{}, Host);
        Session->ConfirmAction = std::move(confirmAction);
        Session->MouseGesture = std::move(gesture);
    }
    ~Capture()
    {
        if (Run && !Run->isReady()) {
            Session->CancelCapture();
            QCoro::waitFor(std::move(*Run));
        }
        for (StickerWindow* sticker : OpenStickers())
            sticker->close();
    }

    bool Start() { return Tamrix::Test::StartAndWaitShown(*Session, Run); }
    QWidget* Window() const { return Host.LastWindow.data(); }
    CaptureInteractionState& State() const { return *Session->Interaction(); }
    QRect Region() const { return Session->Selection()->Region(); }

    void Send(const Step& step) const
    {
        QMouseEvent event(step.Type, QPointF(step.Point), QPointF(step.Point), step.Button, step.Buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    }
    void Send(const QList<Step>& steps) const
    {
        for (const Step& step : steps)
            Send(step);
    }
    void Drag(QPoint from, QPoint to) const { Send({Press(from), Move(from + QPoint(2, 2)), Move(to), Release(to)}); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(Window(), key, modifiers);
    }
    void Wheel(int delta) const
    {
        QWheelEvent event(QPointF(150, 150), QPointF(150, 150), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Window(), &event);
    }
    std::optional<CaptureSessionResult> Result() { return QCoro::waitFor(std::move(*Run)); }
};

// An overlay whose pointer grab fails, to see what a fault in a handler leaves.
class RefusingOverlay final : public Tamrix::Test::NullCaptureOverlay
{
public:
    bool IsOverlayVisible() const override { return true; }
    void CapturePointer() override { throw std::runtime_error("pointer grab refused"); }
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class tst_CaptureInteractionState : public QObject
{
    Q_OBJECT

private slots:
    void init() { SelectionHistory::ResetCursor(); }

    void drawing_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QRect>("region");
        const QPoint start(100, 100);
        QTest::newRow("four pixels are a click")
            << QList<Step>{Press(start), Move(QPoint(104, 104)), Release(QPoint(104, 104))} << false << QRect();
        QTest::newRow("the fifth pixel draws")
            << QList<Step>{Press(start), Move(QPoint(105, 103)), Release(QPoint(105, 103))} << true
            << QRect(100, 100, 5, 3);
        QTest::newRow("drawn up and left")
            << QList<Step>{Press(QPoint(300, 250)), Move(QPoint(200, 200)), Move(start), Release(start)} << true
            << Dragged;
        QTest::newRow("a line has no area")
            << QList<Step>{Press(start), Move(QPoint(160, 100)), Release(QPoint(160, 100))} << false << QRect();
    }

    void drawing()
    {
        QFETCH(QList<Step>, steps);
        Capture capture;
        QVERIFY(capture.Start());

        capture.Send(steps);

        QTEST(capture.State().SelectionCommitted, "committed");
        if (capture.State().SelectionCommitted)
            QTEST(capture.Region(), "region");
        QVERIFY(!capture.Session->IsSettled());
    }

    void committedSelection_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QRect>("region");
        QTest::newRow("moved from inside") << QList<Step>{Press(QPoint(200, 175)), Move(QPoint(210, 180)),
                                                          Move(QPoint(220, 185)), Release(QPoint(220, 185))}
                                           << QRect(120, 110, 200, 150);
        QTest::newRow("right handle 8 px away")
            << QList<Step>{Press(QPoint(308, 175)), Move(QPoint(358, 175)), Release(QPoint(358, 175))}
            << QRect(100, 100, 250, 150);
        QTest::newRow("bottom-left corner")
            << QList<Step>{Press(QPoint(100, 250)), Move(QPoint(90, 270)), Release(QPoint(90, 270))}
            << QRect(90, 100, 210, 170);
        QTest::newRow("left edge dragged past the right flips")
            << QList<Step>{Press(QPoint(100, 175)), Move(QPoint(400, 175)), Release(QPoint(400, 175))}
            << QRect(300, 100, 100, 150);
        QTest::newRow("a click outside expands")
            << QList<Step>{Press(QPoint(500, 175)), Release(QPoint(500, 175))} << QRect(100, 100, 400, 150);
        QTest::newRow("below 5 px the expansion stays")
            << QList<Step>{Press(QPoint(500, 175)), Move(QPoint(504, 178)), Release(QPoint(504, 178))}
            << QRect(100, 100, 400, 150);
        QTest::newRow("5 px turn the expansion into a resize")
            << QList<Step>{Press(QPoint(500, 175)), Move(QPoint(505, 175)), Move(QPoint(520, 175)),
                           Release(QPoint(520, 175))}
            << QRect(100, 100, 420, 150);
        QTest::newRow("expanded to a corner")
            << QList<Step>{Press(QPoint(50, 40)), Release(QPoint(50, 40))} << QRect(50, 40, 250, 210);
    }

    void committedSelection()
    {
        QFETCH(QList<Step>, steps);
        Capture capture;
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));
        QCOMPARE(capture.Region(), Dragged);

        capture.Send(steps);

        QTEST(capture.Region(), "region");
        QVERIFY(capture.State().SelectionCommitted);
        QCOMPARE(capture.State().DragMode, Ostrane::Services::SelectionDragMode::Idle);
        QVERIFY(!capture.State().TransformActive);
    }

    void sizePillFollowsTheDrag()
    {
        Capture capture;
        QVERIFY(capture.Start());
        auto* pill = capture.Window()->findChild<QLabel*>(QStringLiteral("TxtSelectionSize"));
        QVERIFY(pill);
        auto* infoPill = capture.Window()->findChild<QWidget*>(QStringLiteral("InfoPill"));
        QVERIFY(infoPill);
        capture.Send({Press(QPoint(100, 100)), Move(QPoint(200, 180))});
        QTRY_COMPARE(pill->text(), QStringLiteral("100 × 80"));
        capture.Send({Move(QPoint(300, 250)), Release(QPoint(300, 250))});
        QCOMPARE(pill->text(), QStringLiteral("200 × 150"));
        QVERIFY(infoPill->isVisible());
    }

    void spaceMovesTheRectangleBeingDrawn()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.Send({Press(QPoint(100, 100)), Move(QPoint(200, 200))});
        QTest::keyPress(capture.Window(), Qt::Key_Space);
        capture.Send(Move(QPoint(250, 260)));
        QTest::keyRelease(capture.Window(), Qt::Key_Space);
        capture.Send({Move(QPoint(270, 270)), Release(QPoint(270, 270))});
        QCOMPARE(capture.Region(), QRect(150, 160, 120, 110));
    }

    void clickOnADetectedWindowTakesIt()
    {
        Capture capture;
        QVERIFY(capture.Start());
        const QRect window(50, 60, 120, 80);
        capture.State().OnHighlightChanged(window);
        QCOMPARE(capture.State().HoverCandidate, std::optional<QRect>(window));

        capture.Send({Press(QPoint(70, 70)), Move(QPoint(72, 71)), Release(QPoint(72, 71))});

        QVERIFY(capture.State().SelectionCommitted);
        QCOMPARE(capture.Region(), window);
    }

    void clickBesideTheDetectedWindowCommitsNothing()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.State().OnHighlightChanged(QRect(50, 60, 120, 80));
        capture.Send({Press(QPoint(400, 400)), Release(QPoint(400, 400))});
        QVERIFY(!capture.State().SelectionCommitted);
        QVERIFY(!capture.Session->IsSettled());
    }

    void restoreKeyWalksTheRememberedSelections()
    {
        SelectionHistory::Push(QRect(10, 20, 30, 40));
        SelectionHistory::Push(QRect(200, 200, 50, 60));
        Capture capture;
        QVERIFY(capture.Start());
        capture.Key(Qt::Key_R);
        QCOMPARE(capture.Region(), QRect(200, 200, 50, 60));
        capture.Key(Qt::Key_R);
        QCOMPARE(capture.Region(), QRect(10, 20, 30, 40));
        QVERIFY(capture.State().SelectionCommitted);
    }

    void fullScreenConfirmsTheScreen()
    {
        Capture capture(QStringLiteral("Pin"));
        QVERIFY(capture.Start());
        capture.State().OnFullScreenRequested();
        const auto result = capture.Result();
        QVERIFY(result && result->StickerCreated);
        QCOMPARE(OpenStickers().first()->Image().size(), VirtualScreen.size());
    }

    void buttons_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("middle click pins") << QList<Step>{Press(QPoint(400, 400), Qt::MiddleButton, Qt::MiddleButton),
                                                          Release(QPoint(400, 400), Qt::MiddleButton)}
                                           << true;
        QTest::newRow("right click cancels") << QList<Step>{Press(QPoint(400, 400), Qt::RightButton, Qt::RightButton),
                                                            Release(QPoint(400, 400), Qt::RightButton)}
                                             << false;
    }

    void buttons()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, pinned);
        Capture capture;
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));

        capture.Send(steps);
        const auto result = capture.Result();

        QCOMPARE(result.has_value(), pinned);
        QCOMPARE(OpenStickers().size(), pinned ? 1 : 0);
        if (pinned)
            QCOMPARE(OpenStickers().first()->Image().size(), Dragged.size());
    }

    void doubleClickConfirms_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("pinned");
        QTest::newRow("inside") << QPoint(200, 175) << Dragged.size();
        // The first click expanded the selection to the point.
        QTest::newRow("outside") << QPoint(500, 400) << QSize(400, 300);
    }

    void doubleClickConfirms()
    {
        QFETCH(QPoint, at);
        QFETCH(QSize, pinned);
        Capture capture;
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));
        capture.Session->ConfirmAction = u"Pin"_qs;

        // Qt sends the second press as a double click.
        capture.Send(
            {Press(at), Release(at), {QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton}, Release(at)});

        QVERIFY(capture.Session->IsSettled());
        QVERIFY(capture.Result()->StickerCreated);
        QCOMPARE(OpenStickers().first()->Image().size(), pinned);
    }

    void middlePressDuringADragPinsAtOnce()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.Send({Press(QPoint(100, 100)), Move(QPoint(180, 160))});
        capture.Send(Press(QPoint(180, 160), Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton));
        const auto result = capture.Result();
        QVERIFY(result && result->StickerCreated);
        QCOMPARE(OpenStickers().first()->Image().size(), QSize(80, 60));
    }

    void wheel_data()
    {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QRect>("region");
        QTest::newRow("a notch up grows") << Dragged << QList<int>{120} << QRect(99, 99, 202, 152);
        QTest::newRow("two notches down shrink") << Dragged << QList<int>{-240} << QRect(102, 102, 196, 146);
        QTest::newRow("half notches add up") << Dragged << QList<int>{60, 30, 30} << QRect(99, 99, 202, 152);
        QTest::newRow("a half notch does nothing") << Dragged << QList<int>{60} << Dragged;
        QTest::newRow("never below 5 x 5")
            << QRect(100, 100, 8, 9) << QList<int>{-120, -120, -120} << QRect(101, 101, 6, 7);
    }

    void wheel()
    {
        QFETCH(QRect, start);
        QFETCH(QList<int>, deltas);
        Capture capture;
        QVERIFY(capture.Start());
        capture.State().CommitSelection(start);
        for (int delta : deltas)
            capture.Wheel(delta);
        QTEST(capture.Region(), "region");
    }

    void changesWithinAFrameDrawOnce()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.State().CommitSelection(Dragged);
        QTRY_VERIFY(!capture.State().VisualRequestPending);
        const int before = capture.State().VisualApplyCount;
        auto* window = static_cast<Ostrane::Windows::CaptureWindow*>(capture.Window());
        const quint64 frames = window->FramesPainted();
        for (int x = 101; x <= 110; ++x)
            capture.Session->Selection()->SetRegion(QRect(x, 100, 200, 150));
        QTRY_VERIFY(!capture.State().VisualRequestPending);
        QCOMPARE(capture.State().VisualApplyCount, before + 1);
        QVERIFY(window->FramesPainted() > frames);
        QCOMPARE(window->SelectionLayerElement()->Region(), QRectF(110, 100, 200, 150));
    }

    void confirmActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("toast");
        QTest::newRow("Pin") << u"Pin"_qs << true << false << false << QString();
        QTest::newRow("pin in any case") << u"sTICKER"_qs << true << false << false << QString();
        QTest::newRow("Save") << u"save"_qs << false << true << false << QString();
        // No recognition component here: the overlay stays and says so.
        QTest::newRow("recognition without its component")
            << u"OCR"_qs << false << false << true << CaptureSession::OcrDeclined;
        QTest::newRow("translation without the recognition component")
            << u"TranslateSilent"_qs << false << false << true << CaptureSession::TranslateOcrDeclined;
        QTest::newRow("cut-out without its component")
            << u"Matting"_qs << false << false << true << CaptureSession::MattingDeclined;
    }

    void confirmActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, pinned);
        QFETCH(bool, saved);
        QFETCH(bool, stays);
        QFETCH(QString, toast);
        Capture capture(action);
        QVERIFY(capture.Start());

        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));

        if (stays) {
            QTRY_COMPARE(capture.Host.Toasts, QStringList{toast});
            QVERIFY(!capture.Session->IsSettled());
            QVERIFY(capture.Window()->isVisible());
            return;
        }
        const auto result = capture.Result();
        QVERIFY(result);
        QCOMPARE(result->StickerCreated, pinned);
        QCOMPARE(result->SavedPath.has_value(), saved);
    }

    void recordIsConsumedByTheFirstConfirm()
    {
        Capture capture(u"record"_qs);
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));
        QVERIFY(!capture.Session->IsSettled());
        QCOMPARE(capture.Session->ConfirmAction, std::nullopt);
        // The record options are open: Enter starts a recording, Escape closes them.
        QCOMPARE(capture.Host.LastWindow->ActiveTool(), std::optional<QString>(u"Record"_qs));
        capture.Key(Qt::Key_Return);
        QVERIFY(!capture.Session->IsSettled());
        // No recording engines here: the flow fails to start and says why.
        QPointer<QMessageBox> box = capture.Host.LastWindow->findChild<QMessageBox*>();
        QVERIFY(box);
        box->accept();
        QTRY_VERIFY(!box);
        capture.Key(Qt::Key_Escape);
        QVERIFY(!capture.Session->IsSettled());
        QCOMPARE(capture.Host.LastWindow->ActiveTool(), std::nullopt);
        capture.Session->ConfirmAction = u"Pin"_qs;
        capture.Key(Qt::Key_Return);
        QVERIFY(capture.Result()->StickerCreated);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pins");
        // Confirm rebound to P; the sticker key rebound to Ctrl+Alt+P.
        QTest::newRow("the rebound confirm") << int(Qt::Key_P) << int(Qt::NoModifier) << true;
        QTest::newRow("held Alt is ignored") << int(Qt::Key_P) << int(Qt::AltModifier) << true;
        QTest::newRow("Enter no longer confirms") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("a binding with Alt needs it") << int(Qt::Key_P) << int(Qt::ControlModifier) << false;
        QTest::newRow("with Alt it fires") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::AltModifier) << true;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pins);
        QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
        for (auto& shortcut : shortcuts) {
            if (shortcut.Id == u"capture.confirm") {
                shortcut.Key = BuiltinShortcutsStore::Key::A + ('P' - 'A');
                shortcut.Modifiers = 0;
            } else if (shortcut.Id == u"capture.sticker") {
                shortcut.Key = BuiltinShortcutsStore::Key::A + ('P' - 'A');
                shortcut.Modifiers = BuiltinShortcutsStore::Modifier::Control | BuiltinShortcutsStore::Modifier::Alt;
            }
        }
        BuiltinShortcutsStore::Save(shortcuts);
        Capture capture;
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));
        // The rebound confirm pins through the confirm action.
        capture.Session->ConfirmAction = u"Pin"_qs;

        capture.Key(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(capture.Session->IsSettled(), pins);
        QFile::remove(BuiltinShortcutsStore::ShortcutsPath());
    }

    void arrowsMoveTheSelectionAndDeleteFallsThrough()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.State().CommitSelection(Dragged);
        capture.Key(Qt::Key_Left);
        capture.Key(Qt::Key_Down);
        capture.Key(Qt::Key_Down);
        QCOMPARE(capture.Region(), Dragged.translated(-1, 2));
        capture.Key(Qt::Key_Delete);
        capture.Key(Qt::Key_Backspace);
        QVERIFY(!capture.Session->IsSettled());
    }

    void quickSaveSettlesOnce()
    {
        Capture capture;
        QVERIFY(capture.Start());
        capture.Drag(Dragged.topLeft(), Dragged.bottomRight() + QPoint(1, 1));
        capture.Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        const auto result = capture.Result();
        QVERIFY(result && result->SavedPath);
        QVERIFY(QFileInfo(*result->SavedPath).size() > 0);
    }

    void gesture_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("a drag commits and confirms") << QPoint(300, 250) << true;
        QTest::newRow("no movement cancels") << QPoint(100, 100) << false;
    }

    void gesture()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, pinned);
        auto gesture = std::make_shared<MouseActionGesture>(QPoint(100, 100));
        Capture capture(u"Pin"_qs, gesture);
        QVERIFY(capture.Start());
        QVERIFY(capture.State().GestureMode);
        // Pointer input is the gesture's while it runs.
        capture.Send({Press(QPoint(500, 500)), Move(QPoint(600, 600)), Release(QPoint(600, 600))});
        QVERIFY(!capture.State().SelectionCommitted);

        if (to != gesture->StartPoint()) {
            gesture->Update(QPoint(200, 180), false);
            QTRY_COMPARE(capture.Region(), QRect(100, 100, 100, 80));
        }
        gesture->Update(to, true);
        const auto result = capture.Result();

        QCOMPARE(result.has_value(), pinned);
        if (pinned)
            QCOMPARE(OpenStickers().first()->Image().size(), Dragged.size());
    }

    void longScrollWithoutASelectionSaysSoAboveTheOverlay()
    {
        Capture capture;
        QVERIFY(capture.Start());
        QString told;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&told] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    told = box->windowTitle() + u'|' + box->text();
                    box->accept();
                }
            }
        });
        closer.start(0);

        capture.Key(Qt::Key_L, Qt::ShiftModifier);

        QTRY_COMPARE(told, CaptureSession::LongScrollTitle + u'|' + CaptureSession::LongScrollNeedsSelection);
        QVERIFY(!capture.Session->IsSettled());
        QVERIFY(capture.Window()->isVisible());
    }

    void faultsInPressAndReleaseAreLoggedAndTheCaptureStays()
    {
        TestHost host;
        CaptureSession session(std::make_shared<AppSettings>(), std::make_unique<SyntheticCapturer>(VirtualScreen),
                               CaptureSession::TextWriter{}, host);
        RefusingOverlay overlay;
        Ostrane::Core::Capture::SelectionState selection;
        CaptureInteractionState state(session, overlay, selection, nullptr, nullptr);
        const Tamrix::Test::LogWatch log;

        Ostrane::Services::OverlayPointerEvent press;
        press.Position = QPointF(100, 100);
        press.Button = Qt::LeftButton;
        press.Buttons = Qt::LeftButton;
        state.OnPressBubble(press);

        QVERIFY(press.Handled);
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("CaptureSession.PointerPressed: 按下处理异常：pointer grab refused")));
        QVERIFY(!session.IsSettled());
    }

    void escapeCancelsTheGesture()
    {
        auto gesture = std::make_shared<MouseActionGesture>(QPoint(100, 100));
        Capture capture(std::nullopt, gesture);
        QVERIFY(capture.Start());
        capture.Key(Qt::Key_Escape);
        QCOMPARE(capture.Result(), std::nullopt);
        QVERIFY(gesture->Read().Cancelled);
    }
};

QTEST_MAIN(tst_CaptureInteractionState)
#include "tst_CaptureInteractionState.moc"
