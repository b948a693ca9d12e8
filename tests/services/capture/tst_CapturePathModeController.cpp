#include "CaptureAnnotationTestSupport.h"

#include "core/capture/selection/CapturePathEditModel.h"
#include "core/capture/selection/SelectionState.h"
#include "services/capture/CapturePathModeController.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>

using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Core::Capture::CaptureSelectionMode;
using Ostrane::Services::CaptureAnnotationTool;
using Tamrix::Test::ToolCapture;

namespace {

constexpr int Ctrl = BuiltinShortcutsStore::Modifier::Control;
constexpr int Shift = BuiltinShortcutsStore::Modifier::Shift;

// A capture in Pen mode with an open path of three nodes.
struct PenCapture
{
    ToolCapture Capture;

    bool Start()
    {
        if (!Capture.Start(QRect()))
            return false;
        Modes().OnModeChanged(CaptureSelectionMode::Pen);
        for (const QPoint& node : {QPoint(100, 100), QPoint(300, 100), QPoint(200, 250)}) {
            Capture.Press(node);
            Capture.Release(node);
        }
        return Modes().Editor().Nodes().size() == 3 && !Modes().Editor().IsClosed();
    }
    Ostrane::Services::CapturePathModeController& Modes() const { return *Capture.State().PathModes(); }
    qsizetype Nodes() const { return Modes().Editor().Nodes().size(); }
};

} // namespace

class tst_CapturePathModeController : public QObject
{
    Q_OBJECT

private slots:
    void keysWhileDrawing_data();
    void keysWhileDrawing();
    void enterClosesAndCommits();
    void arrowsMoveAClosedPath_data();
    void arrowsMoveAClosedPath();
    void rightClickDropsTheLastNode();
    void rReturnsToTheRectangle();
    void escapeCancelsTheCapture();
    void theCompletionIsTheCutOut();
    void theColourKeyPassesWhileDrawing();
    void theMagnifierFollowsUntilThePathCloses();
};

void tst_CapturePathModeController::keysWhileDrawing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("nodes");
    QTest::newRow("Backspace undoes") << int(Qt::Key_Backspace) << 0 << true << 2;
    QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << Ctrl << true << 2;
    QTest::newRow("a letter does nothing") << int(Qt::Key_Q) << 0 << true << 3;
    QTest::newRow("a tool key does nothing") << int(Qt::Key_A) << Shift << true << 3;
    QTest::newRow("Delete does nothing") << int(Qt::Key_Delete) << 0 << true << 3;
    QTest::newRow("Shift passes") << int(Qt::Key_Shift) << Shift << false << 3;
}

void tst_CapturePathModeController::keysWhileDrawing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, handled);
    QFETCH(int, nodes);
    PenCapture pen;
    QVERIFY(pen.Start());
    QCOMPARE(pen.Capture.Key(key, modifiers), handled);
    QCOMPARE(pen.Nodes(), nodes);
    QCOMPARE(pen.Capture.Tools().ActiveTool, CaptureAnnotationTool::None);
    QVERIFY(!pen.Capture.Session->IsSettled());
    QVERIFY(!pen.Modes().Editor().IsClosed());
}

void tst_CapturePathModeController::enterClosesAndCommits()
{
    PenCapture pen;
    QVERIFY(pen.Start());
    QVERIFY(pen.Capture.Key(Qt::Key_Return));
    QVERIFY(pen.Modes().Editor().IsClosed());
    QVERIFY(pen.Capture.State().IsSelectionCommitted());
    QVERIFY(pen.Capture.Session->SelectionPath());
    const QRect bounds = pen.Capture.Session->SelectionPath()->Bounds();
    QCOMPARE(pen.Capture.Session->Selection()->Region(), bounds);
    QCOMPARE(pen.Capture.Session->ResolveFinalRect(), std::optional<QRect>(bounds));
}

void tst_CapturePathModeController::arrowsMoveAClosedPath_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QPoint(1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QPoint(0, -1);
    QTest::newRow("Shift+left") << int(Qt::Key_Left) << Shift << QPoint(-10, 0);
    QTest::newRow("Shift+down") << int(Qt::Key_Down) << Shift << QPoint(0, 10);
}

void tst_CapturePathModeController::arrowsMoveAClosedPath()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, offset);
    PenCapture pen;
    QVERIFY(pen.Start());
    QVERIFY(pen.Capture.Key(Qt::Key_Return));
    const QRect before = pen.Capture.Session->SelectionPath()->Bounds();
    QVERIFY(pen.Capture.Key(key, modifiers));
    QCOMPARE(pen.Capture.Session->SelectionPath()->Bounds(), before.translated(offset));
    QCOMPARE(pen.Capture.Session->Selection()->Region(), before.translated(offset));
}

void tst_CapturePathModeController::rightClickDropsTheLastNode()
{
    PenCapture pen;
    QVERIFY(pen.Start());
    pen.Capture.Release(QPoint(400, 400), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(pen.Nodes(), 2);
    // Not a cancel while drawing.
    QVERIFY(!pen.Capture.Session->IsSettled());
}

void tst_CapturePathModeController::rReturnsToTheRectangle()
{
    PenCapture pen;
    QVERIFY(pen.Start());
    QVERIFY(pen.Capture.Key(Qt::Key_Return));
    QVERIFY(pen.Capture.State().IsSelectionCommitted());
    pen.Capture.Key(Qt::Key_R);
    QCOMPARE(pen.Modes().CurrentMode(), CaptureSelectionMode::Rectangle);
    QVERIFY(!pen.Capture.State().IsSelectionCommitted());
    QVERIFY(!pen.Capture.Session->Selection()->HasSelection());
    QVERIFY(!pen.Capture.Session->SelectionPath());
}

void tst_CapturePathModeController::escapeCancelsTheCapture()
{
    PenCapture pen;
    QVERIFY(pen.Start());
    QVERIFY(pen.Capture.Key(Qt::Key_Escape));
    QVERIFY(pen.Capture.Session->IsSettled());
    const auto result = QCoro::waitFor(std::move(*pen.Capture.Run));
    pen.Capture.Run.reset();
    QVERIFY(!result);
}

void tst_CapturePathModeController::theCompletionIsTheCutOut()
{
    PenCapture pen;
    pen.Capture.Session->ConfirmAction = QStringLiteral("Save");
    pen.Capture.Settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("cut-out"));
    QDir().mkpath(pen.Capture.Settings->SaveDirectory);
    QVERIFY(pen.Start());
    QVERIFY(pen.Capture.Key(Qt::Key_Return));
    const QRect bounds = pen.Capture.Session->SelectionPath()->Bounds();
    pen.Capture.Press(QPoint(200, 150), 2);
    const auto result = QCoro::waitFor(std::move(*pen.Capture.Run));
    pen.Capture.Run.reset();
    QVERIFY(result && result->SavedPath);
    const QImage saved(*result->SavedPath);
    QCOMPARE(saved.size(), bounds.size());
    QVERIFY(saved.hasAlphaChannel());
    // A corner lies outside the triangle; its middle inside.
    QCOMPARE(qAlpha(saved.pixel(2, saved.height() - 3)), 0);
    QCOMPARE(qAlpha(saved.pixel(saved.width() / 2, saved.height() / 3)), 255);
}

void tst_CapturePathModeController::theColourKeyPassesWhileDrawing()
{
    PenCapture pen;
    QVERIFY(pen.Start());
    pen.Capture.Move(QPoint(220, 180), Qt::NoModifier, Qt::NoButton);
    QVERIFY(pen.Capture.Key(Qt::Key_C));
    QCOMPARE(pen.Capture.Copied.size(), 1);
    QVERIFY(pen.Capture.Session->IsSettled());
}

void tst_CapturePathModeController::theMagnifierFollowsUntilThePathCloses()
{
    ToolCapture capture;
    QVERIFY(capture.Start(QRect()));
    capture.State().PathModes()->OnModeChanged(CaptureSelectionMode::Freehand);
    auto& overlay = capture.Host.Overlay;
    capture.Press(QPoint(100, 100));
    for (const QPoint& point : {QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)}) {
        capture.Move(point);
        QVERIFY(overlay.MagnifierShown);
    }
    capture.Release(QPoint(100, 300));
    QVERIFY(capture.State().PathModes()->Editor().IsClosed());
    QVERIFY(!overlay.MagnifierShown);
    QVERIFY(capture.State().IsSelectionCommitted());
}

QTEST_MAIN(tst_CapturePathModeController)
#include "tst_CapturePathModeController.moc"
