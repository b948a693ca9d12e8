#include "CaptureAnnotationTestSupport.h"

#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "services/capture/CaptureEraserController.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Services::CaptureAnnotationTool;
using Tamrix::Test::ToolCapture;

namespace {

std::shared_ptr<const ErasureShape> FindErasure(const ToolCapture& capture)
{
    for (const auto& shape : capture.Shapes())
        if (auto erasure = std::dynamic_pointer_cast<const ErasureShape>(shape))
            return erasure;
    return nullptr;
}

void AddArrow(ToolCapture& capture)
{
    capture.Document().AddShape(std::make_shared<ArrowShape>(FloatPoint{150, 200}, FloatPoint{350, 200},
                                                             FloatPoint{250, 200}, 0xFFFF0000, 6, 1.0f,
                                                             ArrowAnnotationStyle::Designed));
}

} // namespace

class tst_CaptureEraserController : public QObject
{
    Q_OBJECT

private slots:
    void brushCirclesAlongADrag_data();
    void brushCirclesAlongADrag();
    void rectangleDraggedBackLeavesNothing();
    void toolSwitchMidDragLeavesNothing();
    void publishGateFollowsRenderTime_data();
    void publishGateFollowsRenderTime();
    void ctrlClickLiftsAShapeInOneStep();
};

void tst_CaptureEraserController::brushCirclesAlongADrag_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("added");
    QTest::newRow("20 px eraser, 5 px steps") << 20.0 << 20;
    QTest::newRow("4 px eraser, 2 px steps") << 4.0 << 50;
}

void tst_CaptureEraserController::brushCirclesAlongADrag()
{
    QFETCH(double, size);
    QFETCH(int, added);
    ToolCapture capture;
    capture.Host.Overlay.Eraser = 1;
    capture.Host.Overlay.EraserDiameter = size;
    QVERIFY(capture.Start());
    AddArrow(capture);
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    auto& eraser = *capture.State().Eraser();
    capture.Press(QPoint(150, 200));
    // A click marks one circle of the slider's diameter on the press point.
    QCOMPARE(eraser.EraserMarks.size(), 1);
    const ErasureMark first = eraser.EraserMarks.first();
    QVERIFY(first.IsCircle);
    QCOMPARE(first.Bounds.Width, static_cast<float>(size));
    QCOMPARE(first.Bounds.Center(), (FloatPoint{150, 200}));
    capture.Move(QPoint(250, 200));
    QCOMPARE(eraser.EraserMarks.size() - 1, added);
    QCOMPARE(eraser.EraserMarks.last().Bounds.Center(), (FloatPoint{250, 200}));
    capture.Release(QPoint(250, 200));
    const auto erasure = FindErasure(capture);
    QVERIFY(erasure);
    QCOMPARE(erasure->Marks().size(), added + 2);
    QCOMPARE(erasure->TargetShapeIds(), QList<QUuid>{capture.Shapes().first()->Id()});
    QCOMPARE(capture.Undo->Depth(), 1);
    // A shape drawn afterwards is no target of that eraser.
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Rectangle);
    capture.Drag(QPoint(140, 180), QPoint(260, 220));
    QCOMPARE(FindErasure(capture)->TargetShapeIds().size(), 1);
}

void tst_CaptureEraserController::rectangleDraggedBackLeavesNothing()
{
    ToolCapture capture;
    QVERIFY(capture.Start());
    AddArrow(capture);
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    auto& eraser = *capture.State().Eraser();
    capture.Press(QPoint(200, 180));
    capture.Move(QPoint(260, 230));
    // The intermediate rectangle reached the document with its snapshot.
    QVERIFY(FindErasure(capture));
    QCOMPARE(capture.Undo->Depth(), 1);
    QCOMPARE(eraser.EraserMarks.size(), 1);
    capture.Clock += 100;
    capture.Move(QPoint(200, 180));
    capture.Clock += 100;
    capture.Release(QPoint(200, 180));
    QVERIFY(!FindErasure(capture));
    QCOMPARE(capture.Undo->Depth(), 0);
    QCOMPARE(capture.Shapes().size(), 1);
    QVERIFY(!capture.Host.Overlay.Surface.EraserRectanglePreview());
}

void tst_CaptureEraserController::toolSwitchMidDragLeavesNothing()
{
    ToolCapture capture;
    capture.Host.Overlay.Eraser = 1;
    QVERIFY(capture.Start());
    AddArrow(capture);
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    capture.Press(QPoint(150, 200));
    capture.Move(QPoint(220, 200));
    QVERIFY(FindErasure(capture));
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Arrow);
    QVERIFY(!FindErasure(capture));
    QCOMPARE(capture.Undo->Depth(), 0);
    QVERIFY(!capture.State().Eraser()->EraserActive);
}

void tst_CaptureEraserController::publishGateFollowsRenderTime_data()
{
    QTest::addColumn<double>("renderMs");
    QTest::addColumn<double>("gateMs");
    QTest::newRow("fast layer") << 5.0 << 16.0;
    QTest::newRow("8 ms is still fast") << 8.0 << 16.0;
    QTest::newRow("slow layer") << 20.0 << 32.0;
    QTest::newRow("very slow layer") << 50.0 << 80.0;
}

void tst_CaptureEraserController::publishGateFollowsRenderTime()
{
    QFETCH(double, renderMs);
    QFETCH(double, gateMs);
    ToolCapture capture;
    capture.Host.Overlay.Eraser = 1;
    QVERIFY(capture.Start());
    AddArrow(capture);
    capture.Host.Overlay.Surface.SetLastRenderMs(renderMs);
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    auto& eraser = *capture.State().Eraser();
    QCOMPARE(eraser.EraserPublishGateMs(), gateMs);
    capture.Press(QPoint(150, 200));
    QCOMPARE(eraser.PublishCount, 1);
    capture.Clock += gateMs - 1;
    capture.Move(QPoint(170, 200));
    QCOMPARE(eraser.PublishCount, 1);
    QVERIFY(eraser.EraserPublishPending);
    capture.Clock += 1;
    capture.Move(QPoint(190, 200));
    QCOMPARE(eraser.PublishCount, 2);
    capture.Clock += 1;
    capture.Move(QPoint(210, 200));
    QCOMPARE(eraser.PublishCount, 2);
    const QList<ErasureMark> marks = eraser.EraserMarks;
    // The release writes what the gate held back.
    capture.Release(QPoint(210, 200));
    const auto erasure = FindErasure(capture);
    QVERIFY(erasure);
    QCOMPARE(erasure->Marks().mid(0, marks.size()), marks);
    QCOMPARE(capture.Undo->Depth(), 1);
}

void tst_CaptureEraserController::ctrlClickLiftsAShapeInOneStep()
{
    ToolCapture capture;
    capture.Host.Overlay.Eraser = 1;
    QVERIFY(capture.Start());
    AddArrow(capture);
    const QUuid arrow = capture.Shapes().first()->Id();
    capture.Tools().SetAnnotationTool(CaptureAnnotationTool::Eraser);
    // Two erasers over the arrow.
    for (const int x : {180, 300}) {
        capture.Clock += 100;
        capture.Drag(QPoint(x, 200), QPoint(x + 10, 200));
    }
    QCOMPARE(capture.Undo->Depth(), 2);
    // Ctrl+click on empty canvas does nothing.
    capture.Press(QPoint(250, 350), 1, Qt::ControlModifier);
    capture.Release(QPoint(250, 350), Qt::ControlModifier);
    QCOMPARE(capture.Undo->Depth(), 2);
    capture.Press(QPoint(250, 200), 1, Qt::ControlModifier);
    capture.Release(QPoint(250, 200), Qt::ControlModifier);
    QCOMPARE(capture.Undo->Depth(), 3);
    int erasers = 0;
    for (const auto& shape : capture.Shapes())
        if (const auto erasure = std::dynamic_pointer_cast<const ErasureShape>(shape)) {
            ++erasers;
            QVERIFY(!erasure->TargetShapeIds().contains(arrow));
        }
    QCOMPARE(erasers, 2);
    QVERIFY(!capture.State().Eraser()->EraserActive);
}

QTEST_MAIN(tst_CaptureEraserController)
#include "tst_CaptureEraserController.moc"
