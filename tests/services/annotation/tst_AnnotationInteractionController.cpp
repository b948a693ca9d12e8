#include "AnnotationTestHost.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using Tamrix::Test::RunXdotool;

namespace {

QPointF HostPoint(QPointF content)
{
    return content + QPointF(AnnotationTestHost::ContentOrigin);
}

QPointF HostPoint(double x, double y)
{
    return HostPoint(QPointF(x, y));
}

AnnotationGestureSettings SettingsWith(const std::function<void(AnnotationGestureSettings::Fields&)>& change)
{
    AnnotationGestureSettings::Fields fields = AnnotationGestureSettings::Fallback(1.0f, 1.0f).Values();
    change(fields);
    return AnnotationGestureSettings(fields);
}

template<typename Shape> std::shared_ptr<const Shape> As(const AnnotationShapePtr& shape)
{
    return std::dynamic_pointer_cast<const Shape>(shape);
}

std::shared_ptr<const ErasureShape> ErasureIn(const AnnotationDocument& document)
{
    for (const AnnotationShapePtr& shape : document.Shapes()) {
        if (auto erasure = As<ErasureShape>(shape))
            return erasure;
    }
    return nullptr;
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

} // namespace

class tst_AnnotationInteractionController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsShapesByTheRawDrag_data();
    void keepsShapesByTheRawDrag();
    void counterTailNeedsFivePixels_data();
    void counterTailNeedsFivePixels();
    void shiftSnapsArrowsAndSquaresRectangles_data();
    void shiftSnapsArrowsAndSquaresRectangles();
    void counterNumberFollowsTheDocument();
    void textToolHandsThePressOn();
    void secondBeginAndOutsidePointsAreRefused();

    void eraserTargetsAreFixedAtBegin();
    void brushEraserMarksFollowTheDiameter_data();
    void brushEraserMarksFollowTheDiameter();
    void rectangleEraserBelowOnePixelCommitsNothing();
    void eraserPublishesAreGatedByPaintTime_data();
    void eraserPublishesAreGatedByPaintTime();
    void cancelTakesTheProvisionalErasureOut();

    void brushPreviewIsThrottledAndReleaseIsExact();
    void brushTimeStampsFollowTheVelocityScale_data();
    void brushTimeStampsFollowTheVelocityScale();
    void createStrokeFillsTheDefaultProfile();

    void failedCommitPutsTheDocumentBackAndToasts_data();
    void failedCommitPutsTheDocumentBackAndToasts();

    void dragDrawsAnArrowWithLivePreview();
    void shiftDragSnapsTheArrow();
    void thinRectangleDragIsDropped();
    void clickKeepsACounter();

private:
    // Moves the pointer by xdotool in host coordinates.
    bool Xdotool(const QString& action, QPointF hostPoint = {});
    // Press, moves along the way and release, one step each clock tick.
    void Drag(QPointF from, QPointF to, bool shift = false);

    double m_now = 1000;
    std::unique_ptr<AnnotationTestHost> m_host;
};

void tst_AnnotationInteractionController::init()
{
    m_now = 1000;
    m_host = std::make_unique<AnnotationTestHost>([this] { return m_now; });
}

void tst_AnnotationInteractionController::cleanup()
{
    // A failed drag must not leave the button or Shift held for the next test.
    if (QTest::currentTestFailed()) {
        RunXdotool({u"mouseup"_qs, u"1"_qs});
        RunXdotool({u"keyup"_qs, u"shift"_qs});
    }
    m_host.reset();
}

void tst_AnnotationInteractionController::Drag(QPointF from, QPointF to, bool shift)
{
    m_host->PointerPressed(HostPoint(from));
    m_now += 20;
    m_host->PointerMoved(HostPoint((from + to) / 2), shift);
    m_now += 20;
    m_host->PointerMoved(HostPoint(to), shift);
    m_now += 20;
    m_host->PointerReleased(HostPoint(to), shift);
}

void tst_AnnotationInteractionController::keepsShapesByTheRawDrag_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("kind");

    const QPointF from(50, 50);
    const int stroke = int(AnnotationShapeKind::Stroke);
    const int arrow = int(AnnotationShapeKind::Arrow);
    const int rectangle = int(AnnotationShapeKind::Rectangle);
    const int blur = int(AnnotationShapeKind::Blur);
    const int spotlight = int(AnnotationShapeKind::Spotlight);
    const int counter = int(AnnotationShapeKind::Counter);
    QTest::newRow("brush click") << AnnotationToolNumber::Brush << from << false << true << stroke;
    QTest::newRow("brush drag") << AnnotationToolNumber::Brush << from + QPointF(60, 10) << false << true << stroke;
    QTest::newRow("arrow 4.9") << AnnotationToolNumber::Arrow << from + QPointF(4.9, 0) << false << false << arrow;
    QTest::newRow("arrow 5.0") << AnnotationToolNumber::Arrow << from + QPointF(5, 0) << false << true << arrow;
    QTest::newRow("arrow 3-4-5 diagonal")
        << AnnotationToolNumber::Arrow << from + QPointF(3, 4) << false << true << arrow;
    QTest::newRow("arrow click") << AnnotationToolNumber::Arrow << from << false << false << arrow;
    QTest::newRow("rectangle 10 x 4") << AnnotationToolNumber::Rectangle << from + QPointF(10, 4) << false << false
                                      << rectangle;
    QTest::newRow("rectangle 10 x 4 with shift")
        << AnnotationToolNumber::Rectangle << from + QPointF(10, 4) << true << false << rectangle;
    QTest::newRow("rectangle 5 x 5") << AnnotationToolNumber::Rectangle << from + QPointF(5, 5) << false << true
                                     << rectangle;
    QTest::newRow("rectangle up-left 6 x 8")
        << AnnotationToolNumber::Rectangle << from - QPointF(6, 8) << false << true << rectangle;
    QTest::newRow("mosaic 4 x 10") << AnnotationToolNumber::Mosaic << from + QPointF(4, 10) << false << false << blur;
    QTest::newRow("mosaic 10 x 10") << AnnotationToolNumber::Mosaic << from + QPointF(10, 10) << false << true << blur;
    QTest::newRow("spotlight 6 x 5") << AnnotationToolNumber::Spotlight << from + QPointF(6, 5) << false << true
                                     << spotlight;
    QTest::newRow("spotlight 5 x 4.5") << AnnotationToolNumber::Spotlight << from + QPointF(5, 4.5) << false << false
                                       << spotlight;
    QTest::newRow("counter click") << AnnotationToolNumber::Counter << from << false << true << counter;
    QTest::newRow("counter drag") << AnnotationToolNumber::Counter << from + QPointF(30, 0) << false << true << counter;
}

void tst_AnnotationInteractionController::keepsShapesByTheRawDrag()
{
    QFETCH(int, tool);
    QFETCH(QPointF, to);
    QFETCH(bool, shift);
    QFETCH(bool, kept);
    QFETCH(int, kind);

    m_host->Tool = tool;
    const QPointF from(50, 50);
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(from), m_host->CreateGestureSettings(1)));
    QVERIFY(controller.PreviewShape());
    QCOMPARE(int(controller.PreviewShape()->Kind()), kind);
    m_now += 20;
    controller.Move(HostPoint(to), shift);
    m_now += 20;
    const AnnotationShapePtr shape = controller.End(HostPoint(to), shift);

    QCOMPARE(bool(shape), kept);
    const AnnotationDocument& document = *m_host->AnnotationDocument();
    QCOMPARE(document.Shapes().size(), kept ? 1 : 0);
    QCOMPARE(m_host->History()->UndoStack().size(), kept ? 1 : 0);
    QVERIFY(!controller.GestureSettings());
    QVERIFY(!controller.PreviewShape());
    QVERIFY(!m_host->LayerWidget()->Preview());
    if (kept) {
        QCOMPARE(document.Shapes().first()->Id(), shape->Id());
        QCOMPARE(int(shape->Kind()), kind);
    }
}

void tst_AnnotationInteractionController::counterTailNeedsFivePixels_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("tail");
    QTest::newRow("click") << QPointF(0, 0) << false;
    QTest::newRow("4.9 along both axes") << QPointF(4.9, -4.9) << false;
    QTest::newRow("5 along x") << QPointF(5, 0) << true;
    QTest::newRow("5 up along y") << QPointF(0, -5) << true;
}

void tst_AnnotationInteractionController::counterTailNeedsFivePixels()
{
    QFETCH(QPointF, offset);
    QFETCH(bool, tail);

    m_host->Tool = AnnotationToolNumber::Counter;
    const QPointF from(100, 100);
    Drag(from, from + offset);

    const auto counter = As<CounterShape>(m_host->AnnotationDocument()->Shapes().value(0));
    QVERIFY(counter);
    QCOMPARE(counter->Center(), FloatPoint(100, 100));
    QCOMPARE(counter->Number(), 1);
    QCOMPARE(counter->Radius(), 12.0f);
    QCOMPARE(counter->Tail().has_value(), tail);
    if (tail)
        QCOMPARE(*counter->Tail(), FloatPoint(float(from.x() + offset.x()), float(from.y() + offset.y())));
}

void tst_AnnotationInteractionController::shiftSnapsArrowsAndSquaresRectangles_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("shift");
    QTest::newRow("arrow") << AnnotationToolNumber::Arrow << false;
    QTest::newRow("arrow with shift") << AnnotationToolNumber::Arrow << true;
    QTest::newRow("rectangle") << AnnotationToolNumber::Rectangle << false;
    QTest::newRow("rectangle with shift") << AnnotationToolNumber::Rectangle << true;
    QTest::newRow("spotlight with shift") << AnnotationToolNumber::Spotlight << true;
}

void tst_AnnotationInteractionController::shiftSnapsArrowsAndSquaresRectangles()
{
    QFETCH(int, tool);
    QFETCH(bool, shift);

    m_host->Tool = tool;
    Drag({50, 50}, {90, 72}, shift);
    const AnnotationShapePtr shape = m_host->AnnotationDocument()->Shapes().value(0);
    QVERIFY(shape);
    if (const auto arrow = As<ArrowShape>(shape)) {
        QCOMPARE(arrow->Start(), FloatPoint(50, 50));
        const FloatPoint d = arrow->End() - arrow->Start();
        if (shift) {
            QCOMPARE(d.X, d.Y);
            QCOMPARE(d.Length(), std::hypot(40.0f, 22.0f));
        } else {
            QCOMPARE(arrow->End(), FloatPoint(90, 72));
        }
        QCOMPARE(arrow->Control(), Midpoint(arrow->Start(), arrow->End()));
        return;
    }
    const FloatRect rect = shape->Kind() == AnnotationShapeKind::Rectangle ? As<RectangleShape>(shape)->Rect()
                                                                           : As<SpotlightShape>(shape)->Rect();
    QCOMPARE(rect.X, 50.0f);
    QCOMPARE(rect.Y, 50.0f);
    if (shift) {
        QCOMPARE(rect.Width, rect.Height);
        QVERIFY(rect.Width == 22.0f || rect.Width == 40.0f);
    } else {
        QCOMPARE(rect.Width, 40.0f);
        QCOMPARE(rect.Height, 22.0f);
    }
}

void tst_AnnotationInteractionController::counterNumberFollowsTheDocument()
{
    AnnotationDocument& document = *m_host->AnnotationDocument();
    m_host->Tool = AnnotationToolNumber::Counter;
    m_host->Settings = SettingsWith([](auto& f) { f.Counter->StartValue = 3; });
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(60, 60), *m_host->Settings));
    QCOMPARE(As<CounterShape>(controller.PreviewShape())->Number(), 3);

    // Another counter arrives while the gesture runs: the next preview counts it.
    document.AddShape(CounterStyleSettings{}.NewShape({10, 10}, 7, 12, 0xFF00FF00));
    controller.Move(HostPoint(70, 60), false);
    QCOMPARE(As<CounterShape>(controller.PreviewShape())->Number(), 8);
    const auto kept = As<CounterShape>(controller.End(HostPoint(70, 60), false));
    QCOMPARE(kept->Number(), 8);
    QCOMPARE(document.Shapes().size(), 2);
}

void tst_AnnotationInteractionController::textToolHandsThePressOn()
{
    m_host->Tool = AnnotationToolNumber::Text;
    std::optional<FloatPoint> requested;
    auto& controller = m_host->Controller();
    controller.SetTextRequested([&](FloatPoint point) { requested = point; });

    QVERIFY(controller.Begin(HostPoint(33, 44), m_host->CreateGestureSettings(1)));
    QCOMPARE(requested, std::optional(FloatPoint(33, 44)));
    QVERIFY(!controller.GestureSettings());
    QVERIFY(!controller.End(HostPoint(80, 80), false));
    QVERIFY(m_host->AnnotationDocument()->Shapes().isEmpty());

    m_host->Tool = AnnotationToolNumber::None;
    QVERIFY(!controller.Begin(HostPoint(33, 44), m_host->CreateGestureSettings(1)));
}

void tst_AnnotationInteractionController::secondBeginAndOutsidePointsAreRefused()
{
    m_host->Tool = AnnotationToolNumber::Arrow;
    auto& controller = m_host->Controller();
    const QSize size = AnnotationTestHost::ContentSize;
    QVERIFY(!controller.Begin(HostPoint(-1, 10), m_host->CreateGestureSettings(1)));
    QVERIFY(!controller.Begin(HostPoint(10, size.height() + 0.5), m_host->CreateGestureSettings(1)));
    QVERIFY(!controller.GestureSettings());

    // Edges belong to the area.
    QVERIFY(controller.Begin(HostPoint(0, 0), m_host->CreateGestureSettings(1)));
    controller.Move(HostPoint(40, 30), false);
    const AnnotationShapePtr preview = controller.PreviewShape();
    QVERIFY(!controller.Begin(HostPoint(100, 100), m_host->CreateGestureSettings(1)));
    QCOMPARE(controller.PreviewShape(), preview);

    controller.Move(HostPoint(size.width() + 5, 30), false);
    QCOMPARE(controller.PreviewShape(), preview);
    const auto arrow = As<ArrowShape>(controller.End(HostPoint(size.width() + 5, 30), false));
    QVERIFY(arrow);
    QCOMPARE(arrow->Start(), FloatPoint(0, 0));
    QCOMPARE(arrow->End(), FloatPoint(40, 30));
}

void tst_AnnotationInteractionController::eraserTargetsAreFixedAtBegin()
{
    AnnotationDocument& document = *m_host->AnnotationDocument();
    const auto before = std::make_shared<const RectangleShape>(
        FloatRect(10, 10, 50, 50), 0xFF0000FF, 3, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0);
    document.AddShape(before);
    m_host->TextIds = {QUuid::createUuid()};
    m_host->Tool = AnnotationToolNumber::Eraser;
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(20, 20), m_host->CreateGestureSettings(1)));
    QVERIFY(!controller.PreviewShape());

    const auto later = std::make_shared<const RectangleShape>(
        FloatRect(15, 15, 30, 30), 0xFF0000FF, 3, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0);
    document.AddShape(later);
    m_now += 100;
    controller.Move(HostPoint(40, 40), false);
    QCOMPARE(m_host->LayerWidget()->EraserRectangle(), std::optional(FloatRect(20, 20, 20, 20)));
    QVERIFY(!controller.End(HostPoint(40, 40), false));

    const auto erasure = ErasureIn(document);
    QVERIFY(erasure);
    QCOMPARE(erasure->TargetShapeIds(), QList<QUuid>{before->Id()});
    QCOMPARE(erasure->TargetTextIds(), m_host->TextIds);
    QCOMPARE(erasure->Marks(), (QList<ErasureMark>{{FloatRect(20, 20, 20, 20), false}}));
    QCOMPARE(m_host->History()->UndoStack().size(), 1);
    QCOMPARE(m_host->LayerWidget()->EraserRectangle(), std::nullopt);

    // A second gesture does not erase the first eraser.
    QVERIFY(controller.Begin(HostPoint(5, 5), m_host->CreateGestureSettings(1)));
    m_now += 100;
    controller.End(HostPoint(60, 60), false);
    QCOMPARE(document.Shapes().size(), 4);
    const auto second = As<ErasureShape>(document.Shapes().last());
    QCOMPARE(second->TargetShapeIds(), (QList<QUuid>{before->Id(), later->Id()}));
}

void tst_AnnotationInteractionController::brushEraserMarksFollowTheDiameter_data()
{
    QTest::addColumn<float>("diameter");
    QTest::addColumn<int>("added");
    QTest::newRow("24: spacing 6") << 24.0f << 17;
    QTest::newRow("4: spacing 2") << 4.0f << 50;
}

void tst_AnnotationInteractionController::brushEraserMarksFollowTheDiameter()
{
    QFETCH(float, diameter);
    QFETCH(int, added);

    m_host->Tool = AnnotationToolNumber::Eraser;
    const auto settings = SettingsWith([&](auto& f) {
        f.EraserMode = EraserGestureMode::Brush;
        f.EraserDiameter = diameter;
    });
    auto& controller = m_host->Controller();
    const AnnotationDocument& document = *m_host->AnnotationDocument();
    QVERIFY(controller.Begin(HostPoint(50, 60), settings));
    const float r = diameter / 2;
    QCOMPARE(ErasureIn(document)->Marks(), (QList<ErasureMark>{{FloatRect(50 - r, 60 - r, diameter, diameter), true}}));

    m_now += 100;
    controller.Move(HostPoint(150, 60), false);
    const QList<ErasureMark> marks = ErasureIn(document)->Marks();
    QCOMPARE(marks.size(), 1 + added);
    for (int i = 1; i <= added; ++i) {
        const FloatPoint center = marks[i].Bounds.Center();
        QCOMPARE(center.X, 50 + 100.0f * float(i) / float(added));
        QCOMPARE(center.Y, 60.0f);
        QVERIFY(marks[i].IsCircle);
        QCOMPARE(marks[i].Bounds.Width, diameter);
    }
    QCOMPARE(marks.last().Bounds.Center(), FloatPoint(150, 60));
}

void tst_AnnotationInteractionController::rectangleEraserBelowOnePixelCommitsNothing()
{
    AnnotationDocument& document = *m_host->AnnotationDocument();
    document.AddShape(std::make_shared<const ArrowShape>(FloatPoint(10, 10), FloatPoint(90, 90), FloatPoint(50, 50),
                                                         0xFF00FF00, 4, 1, ArrowAnnotationStyle::Designed));
    m_host->History()->Commit();
    m_host->Tool = AnnotationToolNumber::Eraser;
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(40, 40), m_host->CreateGestureSettings(1)));
    QVERIFY(!ErasureIn(document));
    m_now += 100;
    controller.Move(HostPoint(70, 70), false);
    QVERIFY(ErasureIn(document));

    m_now += 100;
    controller.Move(HostPoint(40.5, 40.5), false);
    QVERIFY(!ErasureIn(document));
    QCOMPARE(m_host->LayerWidget()->EraserRectangle(), std::optional(FloatRect(40, 40, 0.5f, 0.5f)));
    m_now += 100;
    controller.End(HostPoint(40.5, 40.5), false);
    QVERIFY(!ErasureIn(document));
    QCOMPARE(document.Shapes().size(), 1);
    QCOMPARE(m_host->History()->UndoStack().size(), 1);
    QCOMPARE(m_host->LayerWidget()->EraserRectangle(), std::nullopt);
}

void tst_AnnotationInteractionController::eraserPublishesAreGatedByPaintTime_data()
{
    QTest::addColumn<double>("renderMs");
    QTest::addColumn<double>("gapMs");
    QTest::newRow("fast layer") << 5.0 << 16.0;
    QTest::newRow("just above 8 ms") << 10.0 << 16.0;
    QTest::newRow("30 ms") << 30.0 << 48.0;
    QTest::newRow("60 ms") << 60.0 << 80.0;
    QTest::newRow("200 ms") << 200.0 << 80.0;
}

void tst_AnnotationInteractionController::eraserPublishesAreGatedByPaintTime()
{
    QFETCH(double, renderMs);
    QFETCH(double, gapMs);

    m_host->LayerWidget()->ReportedRenderMs = renderMs;
    m_host->Tool = AnnotationToolNumber::Eraser;
    const auto settings = SettingsWith([](auto& f) {
        f.EraserMode = EraserGestureMode::Brush;
        f.EraserDiameter = 8;
    });
    AnnotationDocument& document = *m_host->AnnotationDocument();
    QList<double> publishes;
    qsizetype seenMarks = 0;
    const auto subscription = document.AddChanged([&] {
        const auto erasure = ErasureIn(document);
        if (erasure && erasure->Marks().size() != seenMarks) {
            seenMarks = erasure->Marks().size();
            publishes.append(m_now);
        }
    });

    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(10, 100), settings));
    for (int step = 1; step <= 100; ++step) {
        m_now += 4;
        controller.Move(HostPoint(10 + step * 2, 100), false);
    }
    QVERIFY(publishes.size() >= 3);
    for (qsizetype i = 1; i < publishes.size(); ++i)
        QCOMPARE(publishes[i] - publishes[i - 1], gapMs);

    // Release publishes what the gate held back, at once.
    m_now += 1;
    controller.End(HostPoint(210, 100), false);
    const auto erasure = ErasureIn(document);
    QVERIFY(erasure);
    QCOMPARE(erasure->Marks().last().Bounds.Center(), FloatPoint(210, 100));
    QCOMPARE(publishes.last(), m_now);
    QCOMPARE(m_host->History()->UndoStack().size(), 1);
    document.RemoveChanged(subscription);
}

void tst_AnnotationInteractionController::cancelTakesTheProvisionalErasureOut()
{
    m_host->Tool = AnnotationToolNumber::Eraser;
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(10, 10), m_host->CreateGestureSettings(1)));
    m_now += 50;
    controller.Move(HostPoint(50, 50), false);
    QVERIFY(ErasureIn(*m_host->AnnotationDocument()));
    controller.Cancel();
    QVERIFY(m_host->AnnotationDocument()->Shapes().isEmpty());
    QCOMPARE(m_host->LayerWidget()->EraserRectangle(), std::nullopt);
    QVERIFY(!controller.GestureSettings());
    QVERIFY(m_host->History()->UndoStack().isEmpty());
}

void tst_AnnotationInteractionController::brushPreviewIsThrottledAndReleaseIsExact()
{
    m_host->Tool = AnnotationToolNumber::Brush;
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(10, 100), m_host->CreateGestureSettings(1)));
    QList<double> updates;
    AnnotationShapePtr last = controller.PreviewShape();
    for (int step = 1; step <= 40; ++step) {
        m_now += 4;
        controller.Move(HostPoint(10 + step * 4, 100 + (step % 2)), false);
        if (controller.PreviewShape() != last) {
            last = controller.PreviewShape();
            updates.append(m_now);
        }
    }
    QVERIFY(updates.size() >= 5);
    for (qsizetype i = 1; i < updates.size(); ++i)
        QVERIFY2(updates[i] - updates[i - 1] >= AnnotationInteractionController::BrushPreviewIntervalMs,
                 qPrintable(QString::number(updates[i] - updates[i - 1])));

    // The release point itself ends the stroke, unthrottled and unsmoothed.
    m_now += 1;
    const auto stroke = As<StrokeShape>(controller.End(HostPoint(171.25, 100.5), false));
    QVERIFY(stroke);
    QCOMPARE(stroke->Points().first().X, 10.0f);
    QCOMPARE(stroke->Points().last().X, 171.25f);
    QCOMPARE(stroke->Points().last().Y, 100.5f);
    QCOMPARE(stroke->Color(), QRgb(0xFFFF0000));
    QCOMPARE(stroke->Thickness(), 4.0f);
}

void tst_AnnotationInteractionController::brushTimeStampsFollowTheVelocityScale_data()
{
    QTest::addColumn<float>("velocityScale");
    QTest::addColumn<double>("divisor");
    QTest::newRow("1") << 1.0f << 1.0;
    QTest::newRow("zoomed in 2") << 2.0f << 2.0;
    QTest::newRow("zoomed out 0.5") << 0.5f << 0.5;
    QTest::newRow("zero counts as 1") << 0.0f << 1.0;
    QTest::newRow("0.0001 counts as 1") << 0.0001f << 1.0;
}

void tst_AnnotationInteractionController::brushTimeStampsFollowTheVelocityScale()
{
    QFETCH(float, velocityScale);
    QFETCH(double, divisor);

    m_host->Tool = AnnotationToolNumber::Brush;
    const auto settings = SettingsWith([&](auto& f) {
        f.VelocityScale = velocityScale;
        f.Brush.Smoothing = 0; // raw points
    });
    auto& controller = m_host->Controller();
    QVERIFY(controller.Begin(HostPoint(10, 10), settings));
    m_now += 100;
    controller.Move(HostPoint(30, 10), false);
    m_now += 60;
    controller.Move(HostPoint(30.2, 10), false); // closer than half a pixel: dropped
    m_now += 40;
    const auto stroke = As<StrokeShape>(controller.End(HostPoint(50, 10), false));
    QVERIFY(stroke);
    const QList<StrokePoint> expected{{10, 10, 1000}, {30, 10, 1000 + 100 / divisor}, {50, 10, 1000 + 200 / divisor}};
    QCOMPARE(stroke->Points(), expected);
}

void tst_AnnotationInteractionController::createStrokeFillsTheDefaultProfile()
{
    const QList<StrokePoint> points{{1, 2, 0}, {5, 6, 10}};
    const auto a = AnnotationInteractionController::CreateStroke(points, 0x80FF00FF, 0.25f, std::nullopt,
                                                                 AnnotationLineStyle::DashLarge);
    QCOMPARE(a->Points(), points);
    QCOMPARE(a->Profile(), BrushProfile{});
    QCOMPARE(a->Profile().TaperStrength, 0.35f);
    QCOMPARE(a->Thickness(), 1.0f);
    QCOMPARE(a->LineStyle(), AnnotationLineStyle::DashLarge);
    const BrushProfile custom{0.5f, 0.1f, 0.2f, 0.3f};
    const auto b =
        AnnotationInteractionController::CreateStroke(points, 0x80FF00FF, 6, custom, AnnotationLineStyle::Solid);
    QCOMPARE(b->Profile(), custom);
    QVERIFY(!a->Id().isNull());
    QVERIFY(a->Id() != b->Id());
}

void tst_AnnotationInteractionController::failedCommitPutsTheDocumentBackAndToasts_data()
{
    QTest::addColumn<int>("tool");
    QTest::newRow("arrow") << AnnotationToolNumber::Arrow;
    QTest::newRow("brush") << AnnotationToolNumber::Brush;
    QTest::newRow("eraser") << AnnotationToolNumber::Eraser;
}

void tst_AnnotationInteractionController::failedCommitPutsTheDocumentBackAndToasts()
{
    QFETCH(int, tool);

    AnnotationDocument& document = *m_host->AnnotationDocument();
    const auto existing = std::make_shared<const BlurShape>(FloatRect(0, 0, 30, 30), BlurMode::Blur, 8);
    document.AddShape(existing);
    m_host->History()->Commit();
    const AnnotationShapePtr stored = document.Shapes().first();

    m_host->Tool = tool;
    m_host->FailChanges = true;
    const Tamrix::Test::LogWatch log;
    Drag({10, 10}, {80, 60});

    QCOMPARE(document.Shapes().size(), 1);
    QCOMPARE(document.Shapes().first()->Id(), stored->Id());
    QCOMPARE(m_host->History()->UndoStack().size(), 1);
    QCOMPARE(m_host->Toasts, QStringList{u"image rebuild failed"_qs});
    QVERIFY(log.Contains(u"ERROR"_qs, u"标注失败"_qs));
    QVERIFY(!m_host->Controller().GestureSettings());
    QVERIFY(!m_host->LayerWidget()->Preview());

    // The next gesture works again.
    m_host->FailChanges = false;
    Drag({10, 10}, {80, 60});
    QCOMPARE(document.Shapes().size(), 2);
    QCOMPARE(m_host->History()->UndoStack().size(), 2);
}

bool tst_AnnotationInteractionController::Xdotool(const QString& action, QPointF hostPoint)
{
    if (action == u"mousemove"_qs) {
        const QPoint global = m_host->mapToGlobal(hostPoint.toPoint());
        return RunXdotool({action, QString::number(global.x()), QString::number(global.y())});
    }
    return RunXdotool(action.split(u' '));
}

void tst_AnnotationInteractionController::dragDrawsAnArrowWithLivePreview()
{
    // The real clock and real pointer events from here on.
    m_host = std::make_unique<AnnotationTestHost>();
    m_host->Tool = AnnotationToolNumber::Arrow;
    m_host->move(40, 40);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    TestAnnotationLayer* layer = m_host->LayerWidget();
    QVERIFY(RunXdotool({u"mousemove"_qs, u"0"_qs, u"0"_qs}));
    QTRY_VERIFY(layer->Pixels().pixel(150, 60) == 0xFFFFFFFF);

    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(40, 60)));
    QVERIFY(Xdotool(u"mousedown 1"_qs));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(120, 60)));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(240, 60)));
    QTRY_VERIFY(As<ArrowShape>(m_host->Controller().PreviewShape()) &&
                As<ArrowShape>(m_host->Controller().PreviewShape())->End() == FloatPoint(240, 60));
    // Still held: the layer shows the preview, the document has nothing yet.
    QTRY_VERIFY(IsRed(layer->Pixels().pixel(150, 60)));
    QVERIFY(m_host->AnnotationDocument()->Shapes().isEmpty());
    QVERIFY(layer->Pixels().pixel(150, 120) == 0xFFFFFFFF);

    QVERIFY(Xdotool(u"mouseup 1"_qs));
    QTRY_COMPARE(m_host->AnnotationDocument()->Shapes().size(), 1);
    const auto arrow = As<ArrowShape>(m_host->AnnotationDocument()->Shapes().first());
    QCOMPARE(arrow->Start(), FloatPoint(40, 60));
    QCOMPARE(arrow->End(), FloatPoint(240, 60));
    QVERIFY(!layer->Preview());
    QTRY_VERIFY(IsRed(layer->Pixels().pixel(150, 60)));
    QCOMPARE(m_host->History()->UndoStack().size(), 1);
}

void tst_AnnotationInteractionController::shiftDragSnapsTheArrow()
{
    m_host = std::make_unique<AnnotationTestHost>();
    m_host->Tool = AnnotationToolNumber::Arrow;
    m_host->move(40, 40);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(50, 50)));
    QVERIFY(Xdotool(u"keydown shift"_qs));
    QVERIFY(Xdotool(u"mousedown 1"_qs));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(100, 70)));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(150, 110)));
    QTRY_VERIFY(As<ArrowShape>(m_host->Controller().PreviewShape()) &&
                Distance(FloatPoint(50, 50), As<ArrowShape>(m_host->Controller().PreviewShape())->End()) > 110);
    QVERIFY(Xdotool(u"mouseup 1"_qs));
    QVERIFY(Xdotool(u"keyup shift"_qs));
    QTRY_COMPARE(m_host->AnnotationDocument()->Shapes().size(), 1);

    const auto arrow = As<ArrowShape>(m_host->AnnotationDocument()->Shapes().first());
    const FloatPoint d = arrow->End() - arrow->Start();
    QCOMPARE(arrow->Start(), FloatPoint(50, 50));
    QCOMPARE(d.X, d.Y);
    QCOMPARE(d.Length(), std::hypot(100.0f, 60.0f));
}

void tst_AnnotationInteractionController::thinRectangleDragIsDropped()
{
    m_host = std::make_unique<AnnotationTestHost>();
    m_host->Tool = AnnotationToolNumber::Rectangle;
    m_host->move(40, 40);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(60, 60)));
    QVERIFY(Xdotool(u"mousedown 1"_qs));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(66, 62)));
    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(70, 64)));
    QTRY_VERIFY(As<RectangleShape>(m_host->Controller().PreviewShape()) &&
                As<RectangleShape>(m_host->Controller().PreviewShape())->Rect() == FloatRect(60, 60, 10, 4));
    QVERIFY(Xdotool(u"mouseup 1"_qs));
    QTRY_VERIFY(!m_host->Controller().GestureSettings());
    QVERIFY(m_host->AnnotationDocument()->Shapes().isEmpty());
    QVERIFY(m_host->History()->UndoStack().isEmpty());
}

void tst_AnnotationInteractionController::clickKeepsACounter()
{
    m_host = std::make_unique<AnnotationTestHost>();
    m_host->Tool = AnnotationToolNumber::Counter;
    m_host->move(40, 40);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

    QVERIFY(Xdotool(u"mousemove"_qs, HostPoint(100, 80)));
    QVERIFY(Xdotool(u"click 1"_qs));
    QTRY_COMPARE(m_host->AnnotationDocument()->Shapes().size(), 1);
    const auto counter = As<CounterShape>(m_host->AnnotationDocument()->Shapes().first());
    QVERIFY(counter);
    QCOMPARE(counter->Center(), FloatPoint(100, 80));
    QCOMPARE(counter->Number(), 1);
    QVERIFY(!counter->Tail());
    QTRY_VERIFY(IsRed(m_host->LayerWidget()->Pixels().pixel(100 - 9, 80)));
}

QTEST_MAIN(tst_AnnotationInteractionController)
#include "tst_AnnotationInteractionController.moc"
