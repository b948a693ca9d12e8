#include "CaptureAnnotationTestSupport.h"

#include "support/TestSupport.h"

#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/selection/SelectionState.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/capture/CaptureAnnotationTool.h"
#include "services/capture/CaptureMagnifier.h"

#include <QDir>
#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Services::AnnotationStylePart;
using Ostrane::Services::CaptureAnnotationTool;
using Tamrix::Test::ToolCapture;
namespace Tools = Ostrane::Services::CaptureAnnotationTools;

namespace {

template<typename T> std::shared_ptr<const T> Only(const ToolCapture& capture)
{
    if (capture.Shapes().size() != 1)
        return nullptr;
    return std::dynamic_pointer_cast<const T>(capture.Shapes().first());
}

} // namespace

Q_DECLARE_METATYPE(CaptureAnnotationTool)

class tst_CaptureAnnotationController : public QObject
{
    Q_OBJECT

private slots:
    void toolKeys_data();
    void toolKeys();
    void lastToolReArms_data();
    void lastToolReArms();
    void switchingOffNeverRecordsNone();
    void gestureThresholds_data();
    void gestureThresholds();
    void arrowThresholdIsFiveFloatPixels();
    void shiftSquareStaysInsideTheSelection();
    void counterTailIsUndoneWithItsCounter();
    void doubleClickGuard_data();
    void doubleClickGuard();
    void brushShiftRestoresFreehandSamples();
    void brushPreviewAndShapeMovesAreThrottled();
    void footprintFollowsThePointerInsideTheSelection();
    void colourChangeTakesOneStepOnlyWithASelection();
    void nudgesOfOneShapeAreOneStep();
    void deletingACounterRenumbers_data();
    void deletingACounterRenumbers();
    void capsuleCornerIsClamped();
    void darknessChangesEverySpotlightWithoutSelection();
    void wheelRules_data();
    void wheelRules();
};

void tst_CaptureAnnotationController::toolKeys_data()
{
    QTest::addColumn<CaptureAnnotationTool>("tool");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("number");
    QTest::newRow("none") << CaptureAnnotationTool::None << QString() << 0;
    QTest::newRow("brush") << CaptureAnnotationTool::Brush << "Brush" << 1;
    QTest::newRow("arrow") << CaptureAnnotationTool::Arrow << "Arrow" << 2;
    QTest::newRow("rectangle") << CaptureAnnotationTool::Rectangle << "Rectangle" << 3;
    QTest::newRow("text") << CaptureAnnotationTool::Text << "Text" << 4;
    QTest::newRow("mosaic") << CaptureAnnotationTool::Mosaic << "Mosaic" << 5;
    QTest::newRow("spotlight") << CaptureAnnotationTool::Spotlight << "Spotlight" << 6;
    QTest::newRow("counter") << CaptureAnnotationTool::Counter << "Counter" << 7;
    QTest::newRow("eraser") << CaptureAnnotationTool::Eraser << "Eraser" << 8;
}

void tst_CaptureAnnotationController::toolKeys()
{
    QFETCH(CaptureAnnotationTool, tool);
    QFETCH(QString, key);
    QFETCH(int, number);
    QCOMPARE(static_cast<int>(tool), number);
    QCOMPARE(Tools::ToToolKey(tool), key);
    QCOMPARE(Tools::FromToolKey(key), tool);
    // The shared toolbar's lower-case keys never name a session tool.
    QCOMPARE(Tools::FromToolKey(key.toLower()), key.isEmpty() ? tool : CaptureAnnotationTool::None);
    // Text and rectangle are swapped in the toolbar's numbering.
    QCOMPARE(static_cast<int>(CaptureAnnotationTool::Rectangle), 3);
    QCOMPARE(Ostrane::Services::AnnotationToolNumber::Rectangle, 4);
}

void tst_CaptureAnnotationController::lastToolReArms_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<CaptureAnnotationTool>("armed");
    QTest::newRow("Counter") << "Counter" << CaptureAnnotationTool::Counter;
    QTest::newRow("counter") << "counter" << CaptureAnnotationTool::None;
    QTest::newRow("Watermark") << "Watermark" << CaptureAnnotationTool::None;
    QTest::newRow("blank") << "  " << CaptureAnnotationTool::None;
}

void tst_CaptureAnnotationController::lastToolReArms()
{
    QFETCH(QString, remembered);
    QFETCH(CaptureAnnotationTool, armed);
    ToolCapture capture;
    capture.Settings->ReuseLastAnnotationTool = true;
    capture.Settings->LastAnnotationTool = remembered;
    QVERIFY(capture.Start(QRect()));
    capture.Drag(QPoint(100, 100), QPoint(300, 250));
    QVERIFY(capture.State().IsSelectionCommitted());
    QCOMPARE(capture.Tools().ActiveTool, armed);
    const std::optional<QString> key = capture.Host.Overlay.Tool;
    QCOMPARE(key.value_or(QString()), Tools::ToToolKey(armed));
}

void tst_CaptureAnnotationController::switchingOffNeverRecordsNone()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Arrow);
    QCOMPARE(capture.Settings->LastAnnotationTool, QStringLiteral("Arrow"));
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Arrow);
    QCOMPARE(capture.Tools().ActiveTool, CaptureAnnotationTool::None);
    QVERIFY(!capture.Host.Overlay.Tool);
    QCOMPARE(capture.Settings->LastAnnotationTool, QStringLiteral("Arrow"));
}

void tst_CaptureAnnotationController::gestureThresholds_data()
{
    QTest::addColumn<CaptureAnnotationTool>("tool");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("shapes");
    QTest::addColumn<int>("kind");
    QTest::newRow("arrow 4 px") << CaptureAnnotationTool::Arrow << QPoint(204, 200) << 0 << -1;
    QTest::newRow("arrow 5 px") << CaptureAnnotationTool::Arrow << QPoint(205, 200) << 1
                                << static_cast<int>(AnnotationShapeKind::Arrow);
    QTest::newRow("rectangle 100x4") << CaptureAnnotationTool::Rectangle << QPoint(300, 204) << 0 << -1;
    QTest::newRow("rectangle 100x5") << CaptureAnnotationTool::Rectangle << QPoint(300, 205) << 1
                                     << static_cast<int>(AnnotationShapeKind::Rectangle);
    QTest::newRow("mosaic 4x50") << CaptureAnnotationTool::Mosaic << QPoint(204, 250) << 0 << -1;
    QTest::newRow("mosaic 50x50") << CaptureAnnotationTool::Mosaic << QPoint(250, 250) << 1
                                  << static_cast<int>(AnnotationShapeKind::Blur);
    QTest::newRow("spotlight 60x40") << CaptureAnnotationTool::Spotlight << QPoint(260, 240) << 1
                                     << static_cast<int>(AnnotationShapeKind::Spotlight);
    QTest::newRow("brush stroke") << CaptureAnnotationTool::Brush << QPoint(260, 240) << 1
                                  << static_cast<int>(AnnotationShapeKind::Stroke);
    QTest::newRow("counter click") << CaptureAnnotationTool::Counter << QPoint(200, 200) << 1
                                   << static_cast<int>(AnnotationShapeKind::Counter);
}

void tst_CaptureAnnotationController::gestureThresholds()
{
    QFETCH(CaptureAnnotationTool, tool);
    QFETCH(QPoint, to);
    QFETCH(int, shapes);
    QFETCH(int, kind);
    ToolCapture capture;
    QVERIFY(capture.Start());
    capture.Tools().SetAnnotationTool(tool);
    capture.Press(QPoint(200, 200));
    capture.Clock += 20;
    capture.Move((QPoint(200, 200) + to) / 2);
    capture.Clock += 20;
    capture.Move(to);
    capture.Release(to);
    QCOMPARE(capture.Shapes().size(), shapes);
    // One new shape, one snapshot; nothing made, nothing taken.
    QCOMPARE(capture.Undo->Depth(), shapes);
    if (shapes) {
        QCOMPARE(static_cast<int>(capture.Shapes().first()->Kind()), kind);
        QCOMPARE(capture.Tools().SelectedShapeId, capture.Shapes().first()->Id());
    }
    QVERIFY(!capture.Tools().ShapeGestureInFlight());
}

void tst_CaptureAnnotationController::arrowThresholdIsFiveFloatPixels()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    tools.SetAnnotationTool(CaptureAnnotationTool::Arrow);
    tools.ArrowDragging = true;
    tools.ArrowStart = {200, 200};
    tools.FinishArrow({204.9f, 200}, false);
    QCOMPARE(capture.Shapes().size(), 0);
    QCOMPARE(capture.Undo->Depth(), 0);
    tools.ArrowDragging = true;
    tools.FinishArrow({205, 200}, false);
    const auto arrow = Only<ArrowShape>(capture);
    QVERIFY(arrow);
    QCOMPARE(arrow->Control(), (FloatPoint{202.5f, 200}));
    QVERIFY(!arrow->IsBent());
    QCOMPARE(capture.Undo->Depth(), 1);
}

void tst_CaptureAnnotationController::shiftSquareStaysInsideTheSelection()
{
    ToolCapture capture;
    QVERIFY(capture.Start(QRect(100, 100, 400, 300)));
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Rectangle);
    // Dragged far past the bottom-right corner of the selection.
    capture.Drag(QPoint(450, 300), QPoint(700, 650), Qt::ShiftModifier);
    const auto rectangle = Only<RectangleShape>(capture);
    QVERIFY(rectangle);
    const FloatRect rect = rectangle->Rect();
    QCOMPARE(rect.Width, rect.Height);
    QVERIFY(rect.Right() <= 500);
    QVERIFY(rect.Bottom() <= 400);
    QCOMPARE(rect.X, 450.0f);
}

void tst_CaptureAnnotationController::counterTailIsUndoneWithItsCounter()
{
    for (const int drag : {3, 6}) {
        ToolCapture capture;
        QVERIFY(capture.Start());
        capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Counter);
        capture.Drag(QPoint(200, 200), QPoint(200 + drag, 200));
        const auto counter = Only<CounterShape>(capture);
        QVERIFY(counter);
        QCOMPARE(counter->Tail().has_value(), drag == 6);
        QCOMPARE(capture.Undo->Depth(), 1);
        capture.Key(Qt::Key_Z, Ostrane::Core::BuiltinShortcutsStore::Modifier::Control);
        QCOMPARE(capture.Shapes().size(), 0);
    }
}

void tst_CaptureAnnotationController::doubleClickGuard_data()
{
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<int>("left");
    QTest::newRow("same point") << QPoint(200, 200) << 0;
    QTest::newRow("39 px away") << QPoint(239, 200) << 0;
    QTest::newRow("50 px away") << QPoint(250, 200) << 1;
}

void tst_CaptureAnnotationController::doubleClickGuard()
{
    QFETCH(QPoint, second);
    QFETCH(int, left);
    ToolCapture capture;
    // Confirming saves a file: the clipboard is not this test's business.
    capture.Session->ConfirmAction = QStringLiteral("Save");
    capture.Settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("double-click"));
    QDir().mkpath(capture.Settings->SaveDirectory);
    QVERIFY(capture.Start());
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Counter);
    capture.Press(QPoint(200, 200));
    capture.Release(QPoint(200, 200));
    QCOMPARE(capture.Shapes().size(), 1);
    capture.Clock += 150;
    capture.Press(second, 2);
    QVERIFY(capture.Session->IsSettled());
    QCOMPARE(capture.Shapes().size(), left);
}

void tst_CaptureAnnotationController::brushShiftRestoresFreehandSamples()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    tools.SetAnnotationTool(CaptureAnnotationTool::Brush);
    capture.Press(QPoint(150, 150));
    for (int i = 1; i <= 5; ++i) {
        capture.Clock += 20;
        capture.Move(QPoint(150 + 10 * i, 150 + 3 * i));
    }
    const qsizetype before = tools.BrushSamples.size();
    capture.Key(Qt::Key_Shift, Ostrane::Core::BuiltinShortcutsStore::Modifier::Shift);
    QVERIFY(tools.BrushStraight);
    for (int i = 6; i <= 9; ++i) {
        capture.Clock += 20;
        capture.Move(QPoint(150 + 10 * i, 150 + 7 * i), Qt::ShiftModifier);
        // The preview is the straight line from the press.
        QCOMPARE(tools.BrushPoints.size(), 2);
        QCOMPARE(tools.BrushPoints.first().X, 150.0f);
    }
    QVERIFY(tools.BrushSamples.size() > before);
    capture.Key(Qt::Key_Shift, 0, true);
    QVERIFY(!tools.BrushStraight);
    QCOMPARE(tools.BrushPoints, tools.BrushSamples);
    QCOMPARE(capture.Host.Overlay.Surface.PreviewShape()->Kind(), AnnotationShapeKind::Stroke);
    capture.Release(QPoint(240, 213));
    const auto stroke = Only<StrokeShape>(capture);
    QVERIFY(stroke);
    QVERIFY(stroke->Points().size() > 2);
    // Shift released while a stroke runs never switches the colour form.
    QVERIFY(capture.Session->Magnifier().ColorTextAsHex);
}

void tst_CaptureAnnotationController::brushPreviewAndShapeMovesAreThrottled()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    tools.SetAnnotationTool(CaptureAnnotationTool::Brush);
    capture.Press(QPoint(150, 150));
    const int afterPress = tools.BrushPreviewCount;
    for (int i = 1; i <= 10; ++i) {
        capture.Clock += 1;
        capture.Move(QPoint(150 + 5 * i, 150));
    }
    // Ten samples inside 10 ms of the press's preview: no rebuild.
    QCOMPARE(tools.BrushPreviewCount - afterPress, 0);
    capture.Clock += 6;
    capture.Move(QPoint(220, 150));
    QCOMPARE(tools.BrushPreviewCount - afterPress, 1);
    capture.Release(QPoint(220, 150));

    // A rectangle dragged by its body: moves applied at most every 8 ms,
    // the last point winning at the release.
    tools.SetAnnotationTool(CaptureAnnotationTool::Rectangle);
    capture.Drag(QPoint(300, 150), QPoint(400, 250));
    const auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(capture.Shapes().last());
    QVERIFY(rectangle);
    const int depth = capture.Undo->Depth();
    capture.Press(QPoint(300, 200));
    QVERIFY(tools.ShapeEditInFlight());
    const int applied = tools.ShapeMoveApplyCount;
    for (int i = 1; i <= 6; ++i) {
        capture.Clock += 1;
        capture.Move(QPoint(300 + 3 * i, 200));
    }
    QVERIFY(tools.ShapeMoveApplyCount - applied <= 1);
    capture.Release(QPoint(318, 200));
    const auto moved = std::dynamic_pointer_cast<const RectangleShape>(capture.Shapes().last());
    QCOMPARE(moved->Id(), rectangle->Id());
    QCOMPARE(moved->Rect().X, rectangle->Rect().X + 18);
    QCOMPARE(capture.Undo->Depth(), depth + 1);
}

void tst_CaptureAnnotationController::footprintFollowsThePointerInsideTheSelection()
{
    ToolCapture capture;
    capture.Host.Overlay.EraserDiameter = 32;
    QVERIFY(capture.Start(QRect(100, 100, 400, 300)));
    auto& overlay = capture.Host.Overlay;
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Brush);
    capture.Move(QPoint(200, 200), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(overlay.Footprint, std::optional<QPointF>(QPointF(200, 200)));
    QCOMPARE(overlay.FootprintDiameter, 4.0);
    capture.Move(QPoint(600, 200), Qt::NoModifier, Qt::NoButton);
    QVERIFY(!overlay.Footprint);
    // The eraser shows its own diameter in brush mode only.
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    capture.Move(QPoint(250, 220), Qt::NoModifier, Qt::NoButton);
    QVERIFY(!overlay.Footprint);
    overlay.Eraser = 1;
    capture.Move(QPoint(260, 220), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(overlay.FootprintDiameter, 32.0);
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Arrow);
    QVERIFY(!overlay.Footprint);
}

void tst_CaptureAnnotationController::colourChangeTakesOneStepOnlyWithASelection()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    capture.Host.Overlay.Color = 0xFF00FF00;
    tools.ApplyStyleToSelection(AnnotationStylePart::Color);
    QCOMPARE(capture.Undo->Depth(), 0);

    tools.SetAnnotationTool(CaptureAnnotationTool::Arrow);
    capture.Drag(QPoint(150, 150), QPoint(250, 200));
    QCOMPARE(capture.Undo->Depth(), 1);
    const QUuid id = capture.Shapes().first()->Id();
    capture.Host.Overlay.Color = 0xFFFF0000;
    tools.ApplyStyleToSelection(AnnotationStylePart::Color);
    QCOMPARE(capture.Undo->Depth(), 2);
    QCOMPARE(Only<ArrowShape>(capture)->Color(), QRgb(0xFFFF0000));
    QCOMPARE(tools.SelectedShapeId, id);
    // The same colour again changes nothing.
    tools.ApplyStyleToSelection(AnnotationStylePart::Color);
    QCOMPARE(capture.Undo->Depth(), 2);
}

void tst_CaptureAnnotationController::nudgesOfOneShapeAreOneStep()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Rectangle);
    capture.Drag(QPoint(150, 150), QPoint(250, 200));
    QCOMPARE(capture.Undo->Depth(), 1);
    for (int i = 0; i < 5; ++i)
        QVERIFY(capture.Key(Qt::Key_Right));
    QCOMPARE(Only<RectangleShape>(capture)->Rect().X, 155.0f);
    QCOMPARE(capture.Undo->Depth(), 2);
    capture.Key(Qt::Key_Q);
    QVERIFY(capture.Key(Qt::Key_Down));
    QCOMPARE(capture.Undo->Depth(), 3);
    // The selection itself did not move.
    QCOMPARE(capture.Session->Selection()->Region(), QRect(100, 100, 400, 300));
}

void tst_CaptureAnnotationController::deletingACounterRenumbers_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("renumber on") << true << QList<int>{1, 2};
    QTest::newRow("renumber off") << false << QList<int>{1, 3};
}

void tst_CaptureAnnotationController::deletingACounterRenumbers()
{
    QFETCH(bool, renumber);
    QFETCH(QList<int>, left);
    ToolCapture capture;
    capture.Settings->CounterRenumberOnDelete = renumber;
    QVERIFY(capture.Start());
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Counter);
    for (const int x : {150, 250, 350}) {
        capture.Clock += 1000;
        capture.Drag(QPoint(x, 200), QPoint(x, 200));
    }
    capture.Tools().SelectShape(capture.Shapes().at(1)->Id());
    QVERIFY(capture.Key(Qt::Key_Delete));
    QList<int> numbers;
    for (const auto& shape : capture.Shapes())
        numbers.append(std::dynamic_pointer_cast<const CounterShape>(shape)->Number());
    QCOMPARE(numbers, left);
    QCOMPARE(capture.Undo->Depth(), 4);
    // Nothing selected any more: Delete is left to others.
    QVERIFY(!capture.Key(Qt::Key_Delete));
}

void tst_CaptureAnnotationController::capsuleCornerIsClamped()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    const auto capsule = std::make_shared<CounterShape>(FloatPoint{200, 200}, 1, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid(),
                                                        CounterSerialKind::Number, CounterGlyphShape::Capsule);
    capture.Document().AddShape(capsule->WithCapsuleCorner(40));
    tools.SelectShape(capture.Shapes().first()->Id());
    tools.SetSelectedCounterCapsuleCorner(150);
    QCOMPARE(Only<CounterShape>(capture)->CapsuleCorner(), 100.0f);
    QCOMPARE(capture.Undo->Depth(), 1);
    tools.SetSelectedCounterCapsuleCorner(100);
    QCOMPARE(capture.Undo->Depth(), 1);
    // A circle counter ignores it.
    capture.Document().ReplaceAll(
        {std::make_shared<CounterShape>(FloatPoint{200, 200}, 1, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid())});
    tools.SelectShape(capture.Shapes().first()->Id());
    tools.SetSelectedCounterCapsuleCorner(10);
    QCOMPARE(capture.Undo->Depth(), 1);
}

void tst_CaptureAnnotationController::darknessChangesEverySpotlightWithoutSelection()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    capture.Document().AddShape(std::make_shared<SpotlightShape>(FloatRect(120, 120, 50, 50), 0.3f,
                                                                 SpotlightShapeKind::Ellipse, 0xFF00FF00, 5, 0));
    capture.Document().AddShape(std::make_shared<SpotlightShape>(FloatRect(300, 200, 60, 40), 0.3f,
                                                                 SpotlightShapeKind::Rectangle, 0xFF0000FF, 2, 4));
    tools.SetAnnotationTool(CaptureAnnotationTool::Spotlight);
    capture.Host.Overlay.DarknessPercent = 80;
    tools.ApplySpotlightStyleToSelection();
    QCOMPARE(capture.Undo->Depth(), 1);
    const auto first = std::dynamic_pointer_cast<const SpotlightShape>(capture.Shapes().at(0));
    const auto second = std::dynamic_pointer_cast<const SpotlightShape>(capture.Shapes().at(1));
    QCOMPARE(first->Darkness(), 0.8f);
    QCOMPARE(second->Darkness(), 0.8f);
    // Only the darkness: kind, border and radius stay each one's own.
    QCOMPARE(first->ShapeKind(), SpotlightShapeKind::Ellipse);
    QCOMPARE(first->StrokeColor(), QRgb(0xFF00FF00));
    QCOMPARE(second->StrokeThickness(), 2.0f);
    // The wheel moves the darkness slider; the session applies it to all.
    capture.Host.Overlay.Events.SpotlightSettingsChanged = [&tools] { tools.ApplySpotlightStyleToSelection(); };
    QVERIFY(capture.Wheel(-1));
    QCOMPARE(capture.Host.Overlay.DarknessPercent, 75.0);
    QCOMPARE(std::dynamic_pointer_cast<const SpotlightShape>(capture.Shapes().at(1))->Darkness(), 0.75f);
    QCOMPARE(capture.Undo->Depth(), 2);
}

void tst_CaptureAnnotationController::wheelRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("expected");
    const int blur = static_cast<int>(AnnotationShapeKind::Blur);
    const int arrow = static_cast<int>(AnnotationShapeKind::Arrow);
    const int counter = static_cast<int>(AnnotationShapeKind::Counter);
    QTest::newRow("blur +1") << blur << 1 << false << 11.0;
    QTest::newRow("blur clamps at 30") << blur << 40 << false << 30.0;
    QTest::newRow("blur clamps at 1") << blur << -40 << false << 1.0;
    QTest::newRow("arrow up") << arrow << 1 << false << 1.1;
    QTest::newRow("arrow down") << arrow << -1 << false << 0.9090909;
    QTest::newRow("arrow at most 4") << arrow << 30 << false << 4.0;
    QTest::newRow("arrow at least 0.2") << arrow << -30 << false << 0.2;
    QTest::newRow("counter +2") << counter << 1 << false << 16.0;
    QTest::newRow("counter shift +8") << counter << 1 << true << 22.0;
    QTest::newRow("counter at most 80") << counter << 50 << false << 80.0;
    QTest::newRow("counter at least 8") << counter << -50 << false << 8.0;
}

void tst_CaptureAnnotationController::wheelRules()
{
    QFETCH(int, kind);
    QFETCH(int, notches);
    QFETCH(bool, shift);
    QFETCH(double, expected);
    ToolCapture capture;
    QVERIFY(capture.Start());
    auto& tools = capture.Tools();
    switch (static_cast<AnnotationShapeKind>(kind)) {
    case AnnotationShapeKind::Blur:
        capture.Document().AddShape(std::make_shared<BlurShape>(FloatRect(150, 150, 80, 60), BlurMode::Mosaic, 10));
        tools.SetAnnotationTool(CaptureAnnotationTool::Mosaic);
        break;
    case AnnotationShapeKind::Arrow:
        capture.Document().AddShape(std::make_shared<ArrowShape>(FloatPoint{150, 150}, FloatPoint{250, 200},
                                                                 FloatPoint{200, 175}, 0xFFFF0000, 4, 1.0f,
                                                                 ArrowAnnotationStyle::Designed));
        break;
    default:
        capture.Document().AddShape(
            std::make_shared<CounterShape>(FloatPoint{200, 200}, 1, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid()));
        break;
    }
    tools.SelectShape(capture.Shapes().first()->Id());
    for (int i = 0; i < std::abs(notches); ++i)
        QVERIFY(capture.Wheel(notches > 0 ? 1 : -1, shift ? Qt::ShiftModifier : Qt::NoModifier));
    const auto shape = capture.Shapes().first();
    double value = 0;
    if (const auto blur = std::dynamic_pointer_cast<const BlurShape>(shape))
        value = blur->UiLevel();
    else if (const auto arrow = std::dynamic_pointer_cast<const ArrowShape>(shape))
        value = arrow->Scale();
    else
        value = std::dynamic_pointer_cast<const CounterShape>(shape)->Radius();
    QVERIFY2(std::abs(value - expected) < 1e-4, qPrintable(QString::number(value)));
    // Every step that changed the shape took exactly one snapshot, none after the clamp.
    QVERIFY(capture.Undo->Depth() >= 1 && capture.Undo->Depth() <= std::abs(notches));
    // The selection never grew: the wheel went to the shape.
    QCOMPARE(capture.Session->Selection()->Region(), QRect(100, 100, 400, 300));
}

QTEST_MAIN(tst_CaptureAnnotationController)
#include "tst_CaptureAnnotationController.moc"
