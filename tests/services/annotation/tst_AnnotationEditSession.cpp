#include "EditSessionTestHost.h"

#include "controls/StyledButton.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/ShapeFillControl.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IPanelSlider.h"
#include "services/annotation/PillPlacement.h"
#include "services/annotation/TextLayerEditor.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using Tamrix::Test::LogWatch;
using ToolbarSlider = IAnnotationToolbar::ValueSlider;
using Ostrane::Controls::AnnotationToolbar;

namespace {

QPointF HostPoint(double x, double y)
{
    return QPointF(EditSessionTestHost::ContentOrigin) + QPointF(x, y);
}

std::shared_ptr<const RectangleShape> Rectangle(float x, float y, float w = 80, float h = 60, float thickness = 4)
{
    return std::make_shared<const RectangleShape>(FloatRect(x, y, w, h), 0xFFFF0000, thickness,
                                                  ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0);
}

std::shared_ptr<const ArrowShape> Arrow(float scale = 1)
{
    return std::make_shared<const ArrowShape>(FloatPoint(20, 20), FloatPoint(120, 20), FloatPoint(70, 20), 0xFF00FF00,
                                              4, scale, ArrowAnnotationStyle::Designed);
}

std::shared_ptr<const CounterShape> Counter(int number, float x = 100, float y = 100, float radius = 14)
{
    return std::make_shared<const CounterShape>(FloatPoint(x, y), number, radius, 0xFFFF0000, 0xFFFFFFFF, QUuid());
}

std::shared_ptr<const BlurShape> Blur(int level)
{
    return std::make_shared<const BlurShape>(FloatRect(30, 30, 60, 60), BlurMode::Mosaic, level);
}

std::shared_ptr<const SpotlightShape> Spotlight(float x = 100, float y = 100)
{
    return std::make_shared<const SpotlightShape>(FloatRect(x, y, 100, 60), 0.5f, SpotlightShapeKind::Rectangle,
                                                  std::nullopt, 3, 0);
}

QUuid Add(EditSessionTestHost& host, const AnnotationShapePtr& shape)
{
    host.HistoryRef().Document().AddShape(shape);
    host.CommitAnnotationChange();
    return shape->Id();
}

template<typename Shape> std::shared_ptr<const Shape> Find(EditSessionTestHost& host, const QUuid& id)
{
    for (const AnnotationShapePtr& shape : host.HistoryRef().Document().Shapes()) {
        if (shape->Id() == id)
            return std::dynamic_pointer_cast<const Shape>(shape);
    }
    return nullptr;
}

QList<int> Numbers(EditSessionTestHost& host)
{
    QList<int> numbers;
    for (const AnnotationShapePtr& shape : host.HistoryRef().Document().Shapes()) {
        if (auto counter = std::dynamic_pointer_cast<const CounterShape>(shape))
            numbers.append(counter->Number());
    }
    return numbers;
}

QStringList TextsOf(EditSessionTestHost& host)
{
    QStringList texts;
    for (const TextLayerSnapshot& layer : host.Session().Text().CreateTextSnapshot())
        texts.append(layer.Text);
    return texts;
}

// What the timer's expiry does, without waiting for it.
void Fire(QTimer* timer)
{
    QVERIFY(timer != nullptr);
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

double SliderValue(EditSessionTestHost& host, ToolbarSlider which)
{
    return host.ToolbarRef().Slider(which)->Value();
}

int UndoSteps(EditSessionTestHost& host)
{
    return static_cast<int>(host.HistoryRef().UndoStack().size());
}

} // namespace

class tst_AnnotationEditSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void shapeDragIsAppliedOncePerFrame();
    void selectingPushesTheStyleWithoutStyleEvents();
    void nudgesOfOneShapeMakeOneStep();
    void styleParts_data();
    void styleParts();
    void thicknessDragMakesOneEntry();
    void anyCommitTakesInThePendingOnes();
    void pillCommitsWaitForTheFineAdjustment();
    void deleteRenumbers_data();
    void deleteRenumbers();
    void clearCurrentTool_data();
    void clearCurrentTool();
    void clearAllIsOneStep();
    void raiseAboveEraserPrefersTheTextLayer();
    void undoRestoresTextLayersAndTheirClips();
    void undoButtonFollowsTheUndoStack();
    void typedTextSurvivesShapeUndo();
    void wheel_data();
    void wheel();
    void wheelDuringAGestureOrDragIsSwallowed();
    void wheelOnTextLayerRunMakesOneEntry();
    void wheelStepsOnAShapeMakeOneEntry();
    void pillPlacement_data();
    void pillPlacement();
    void pillsFollowTheSelection();
    void counterPillEventsChangeTheCounter();
    void duplicateCounterNumberIsReported();

private:
    std::unique_ptr<EditSessionTestHost> m_host;
};

void tst_AnnotationEditSession::cleanup()
{
    m_host.reset();
    Ostrane::Core::AppSettings::Current()->CounterRenumberOnDelete = true;
}

void tst_AnnotationEditSession::shapeDragIsAppliedOncePerFrame()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.ManualFrames = true;
    host.Tool = AnnotationToolNumber::Rectangle;
    const QUuid id = Add(host, Rectangle(50, 50));
    const int before = UndoSteps(host);

    host.PointerPressed(HostPoint(50, 80), Qt::NoModifier);
    QVERIFY(host.Session().ShapeEditor()->EditingShape());
    QCOMPARE(host.Session().SelectedShapeId(), id);
    for (int i = 1; i <= 5; ++i)
        host.PointerMoved(HostPoint(50 + i * 4, 80), Qt::NoModifier);
    QCOMPARE(host.FramesPosted, 1);
    QVERIFY(!host.Session().ShapeEditor()->PendingShape());
    QCOMPARE(host.RunFrames(), 1);
    // The one frame applied the latest position only.
    auto pending = std::dynamic_pointer_cast<const RectangleShape>(host.Session().ShapeEditor()->PendingShape());
    QVERIFY(pending);
    QCOMPARE(pending->Rect().X, 70.0f);
    QCOMPARE(host.LayerRef().Preview(), host.Session().ShapeEditor()->PendingShape());

    host.PointerMoved(HostPoint(80, 80), Qt::NoModifier);
    QCOMPARE(host.FramesPosted, 2);
    host.PointerReleased(HostPoint(80, 80), Qt::NoModifier);
    QCOMPARE(Find<RectangleShape>(host, id)->Rect().X, 80.0f);
    QCOMPARE(UndoSteps(host), before + 1);
    // A frame that arrives after the release changes nothing.
    host.RunFrames();
    QCOMPARE(Find<RectangleShape>(host, id)->Rect().X, 80.0f);
    QVERIFY(host.Failures.isEmpty());
}

void tst_AnnotationEditSession::selectingPushesTheStyleWithoutStyleEvents()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    const QUuid arrow = Add(host, Arrow());
    const QUuid counter = Add(host, Counter(1));
    const QUuid blur = Add(host, Blur(7));
    const int before = UndoSteps(host);
    QSignalSpy styleEvents(&host.ToolbarRef(), &AnnotationToolbar::StylePartChanged);

    host.ToolbarRef().Slider(ToolbarSlider::Thickness)->SetValue(20);
    styleEvents.clear();
    host.Session().SelectShape(arrow);
    QCOMPARE(SliderValue(host, ToolbarSlider::Thickness), 4.0);
    QCOMPARE(host.ToolbarRef().CurrentColor().rgba(), 0xFF00FF00);
    host.Session().SelectShape(counter);
    QCOMPARE(SliderValue(host, ToolbarSlider::CounterRadius), 14.0);
    host.Session().SelectShape(blur);
    QCOMPARE(host.ToolbarRef().BlurLevel(), 7);
    QCOMPARE(host.LayerWidget()->SelectedShapeId(), blur);
    QCOMPARE(styleEvents.count(), 0);
    QCOMPARE(UndoSteps(host), before);
}

void tst_AnnotationEditSession::nudgesOfOneShapeMakeOneStep()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    const QUuid a = Add(host, Rectangle(50, 50));
    const QUuid b = Add(host, Rectangle(200, 150));
    const int start = UndoSteps(host);

    host.Session().SelectShape(a);
    for (int i = 0; i < 10; ++i)
        QVERIFY(host.KeyPressed(Qt::Key_Right, Qt::NoModifier));
    QCOMPARE(UndoSteps(host), start);
    host.PointerPressed(HostPoint(380, 20), Qt::NoModifier); // empty canvas
    host.PointerReleased(HostPoint(380, 20), Qt::NoModifier);
    QCOMPARE(UndoSteps(host), start + 1);
    QCOMPARE(Find<RectangleShape>(host, a)->Rect().X, 60.0f);

    // A, then B, then A: three steps.
    host.Session().SelectShape(a);
    host.Session().StepSelectedShape(0, 1);
    host.Session().SelectShape(b);
    host.Session().StepSelectedShape(0, 1);
    host.Session().SelectShape(a);
    host.Session().StepSelectedShape(0, 1);
    host.Session().FlushNudgeSession();
    QCOMPARE(UndoSteps(host), start + 4);

    // A flushed clean session stays open and writes nothing.
    host.Session().FlushNudgeSession();
    QCOMPARE(UndoSteps(host), start + 4);
    QVERIFY(!host.Session().StepSelectedShape(0, 0) || host.Session().IsNudgeDirty());
}

void tst_AnnotationEditSession::styleParts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("debounced");
    const auto row = [](const char* name, AnnotationShapeKind kind, int part, bool debounced) {
        QTest::newRow(name) << static_cast<int>(kind) << part << debounced;
    };
    row("thickness", AnnotationShapeKind::Rectangle, 2, true);
    row("shape fill", AnnotationShapeKind::Rectangle, 16, true);
    row("counter radius", AnnotationShapeKind::Counter, 128, true);
    row("blur settings", AnnotationShapeKind::Blur, 512, true);
    row("spotlight settings", AnnotationShapeKind::Spotlight, 1024, true);
    row("colour", AnnotationShapeKind::Arrow, 1, false);
    row("arrow style", AnnotationShapeKind::Arrow, 32, false);
    row("shape kind", AnnotationShapeKind::Rectangle, 4, false);
    row("thickness and colour", AnnotationShapeKind::Rectangle, 2 | 1, false);
}

void tst_AnnotationEditSession::styleParts()
{
    QFETCH(int, kind);
    QFETCH(int, part);
    QFETCH(bool, debounced);
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    AnnotationShapePtr shape;
    switch (static_cast<AnnotationShapeKind>(kind)) {
    case AnnotationShapeKind::Rectangle:
        // An ellipse, so the toolbar's rectangle kind changes it.
        shape =
            std::make_shared<const RectangleShape>(FloatRect(50, 50, 80, 60), 0xFFFF0000, 4,
                                                   ShapeAnnotationKind::Ellipse, AnnotationLineStyle::Solid, 0, 0.4f);
        break;
    case AnnotationShapeKind::Counter:
        shape = Counter(1);
        break;
    case AnnotationShapeKind::Blur:
        shape = Blur(5);
        break;
    case AnnotationShapeKind::Spotlight:
        shape = Spotlight();
        break;
    default:
        shape = std::make_shared<const ArrowShape>(FloatPoint(20, 20), FloatPoint(120, 20), FloatPoint(70, 20),
                                                   0xFF00FF00, 4, 1, ArrowAnnotationStyle::Sharp);
        break;
    }
    host.Session().SelectShape(Add(host, shape));
    const AnnotationShapePtr stored = Find<AnnotationShape>(host, shape->Id());
    // The toolbar moves on after the selection pushed the shape's style in.
    {
        const auto quiet = host.ToolbarRef().SuppressStyleEvents();
        host.ToolbarRef().SetColor(QColor::fromRgba(0xFF123456));
        host.ToolbarRef().Slider(ToolbarSlider::Thickness)->SetValue(9);
        host.ToolbarRef().Slider(ToolbarSlider::BlurLevel)->SetValue(20);
        host.ToolbarRef().Slider(ToolbarSlider::CounterRadius)->SetValue(30);
        host.ToolbarRef().Slider(ToolbarSlider::SpotlightDarkness)->SetValue(80);
        host.ToolbarRef().ShapeFillOptions()->SetState(true, 70);
        emit host.ToolbarRef().ArrowStyleMenu()->Picked(ArrowAnnotationStyle::Chevron);
        if (host.ToolbarRef().ShapeKind() != ShapeAnnotationKind::Rectangle)
            qobject_cast<QAbstractButton*>(host.ToolbarRef().FindNamedControl(u"BtnShapeKind"_qs))->click();
    }
    const int before = UndoSteps(host);

    host.Session().ApplyToolbarStyleToSelection(static_cast<AnnotationStylePart>(part));
    QVERIFY(Find<AnnotationShape>(host, shape->Id()) != stored);
    if (debounced) {
        QCOMPARE(UndoSteps(host), before);
        QVERIFY(host.Session().ToolbarStyleCommitTimer());
        QVERIFY(host.Session().ToolbarStyleCommitTimer()->isActive());
        QCOMPARE(host.Session().ToolbarStyleCommitTimer()->interval(), 260);
        // Leaving annotation mode flushes it.
        host.Session().FlushToolbarStyleCommit();
    }
    QCOMPARE(UndoSteps(host), before + 1);
    host.Session().FlushToolbarStyleCommit();
    QCOMPARE(UndoSteps(host), before + 1);
}

void tst_AnnotationEditSession::thicknessDragMakesOneEntry()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    const QUuid id = Add(host, Rectangle(50, 50));
    host.Session().SelectShape(id);
    const int before = UndoSteps(host);

    // A one-second drag: a step every 100 ms, each restarting the 260 ms wait.
    for (int value = 5; value <= 14; ++value) {
        host.ToolbarRef().Slider(ToolbarSlider::Thickness)->SetValue(value);
        QTimer* timer = host.Session().ToolbarStyleCommitTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->remainingTime() > 200);
        QCOMPARE(UndoSteps(host), before);
    }
    QCOMPARE(Find<RectangleShape>(host, id)->Thickness(), 14.0f);
    Fire(host.Session().ToolbarStyleCommitTimer());
    QCOMPARE(UndoSteps(host), before + 1);
    QCOMPARE(std::dynamic_pointer_cast<const RectangleShape>(host.HistoryRef().UndoStack().last().Shapes.last())
                 ->Thickness(),
             4.0f);
}

void tst_AnnotationEditSession::anyCommitTakesInThePendingOnes()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    const QUuid id = Add(host, Rectangle(50, 50));
    host.Session().SelectShape(id);
    host.ToolbarRef().SetColor(QColor::fromRgba(0xFF0000FF));
    const int before = UndoSteps(host);
    host.ToolbarRef().Slider(ToolbarSlider::Thickness)->SetValue(20);
    host.Session().OnSpotlightRadiusPillChanged(12);
    QCOMPARE(UndoSteps(host), before);
    // An arrow style change commits at once, with both pending changes.
    host.Session().ApplyToolbarStyleToSelection(AnnotationStylePart::Color);
    QCOMPARE(UndoSteps(host), before + 1);
    host.Session().FlushToolbarStyleCommit();
    host.Session().FlushSpotlightRadiusCommit();
    Fire(host.Session().RadiusCommitTimer());
    QCOMPARE(UndoSteps(host), before + 1);
    QCOMPARE(Find<RectangleShape>(host, id)->CornerRadius(), 12.0f);
    QCOMPARE(host.ToolbarRef().ShapeCornerRadius(), 12.0f);
}

void tst_AnnotationEditSession::pillCommitsWaitForTheFineAdjustment()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto counter = std::make_shared<const CounterShape>(FloatPoint(100, 120), 1, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid(),
                                                        CounterSerialKind::Number, CounterGlyphShape::Capsule);
    host.Session().SelectShape(Add(host, counter));
    host.Session().RefreshCounterPill();
    Ostrane::Controls::CounterPill* pill = host.CounterPillWidget();
    QVERIFY(pill->isVisible());
    const int before = UndoSteps(host);

    // Press the corner value and drag: the fine adjustment is held.
    QWidget* group = pill->findChild<QWidget*>(QStringLiteral("GroupCorner"));
    QVERIFY(group && group->isVisible());
    const QPoint start = group->rect().center();
    QTest::mousePress(group, Qt::LeftButton, {}, start);
    QVERIFY(pill->IsFineAdjusting());
    QMouseEvent move(QEvent::MouseMove, start - QPointF(45, 0), group->mapToGlobal(start - QPointF(45, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(group, &move);
    QCOMPARE(Find<CounterShape>(host, counter->Id())->CapsuleCorner(), 98.0f);
    QTimer* timer = host.Session().CornerCommitTimer();
    QVERIFY(timer->isActive());
    Fire(timer);
    // Still held: the wait starts again, nothing is written.
    QVERIFY(timer->isActive());
    QCOMPARE(UndoSteps(host), before);
    QTest::mouseRelease(group, Qt::LeftButton, {}, start - QPoint(45, 0));
    QVERIFY(!pill->IsFineAdjusting());
    Fire(timer);
    QCOMPARE(UndoSteps(host), before + 1);
    QCOMPARE(host.ToolbarRef().CounterOptions()->CapsuleCorner(), 98.0f);
}

void tst_AnnotationEditSession::deleteRenumbers_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("ending");
    QTest::newRow("renumbered") << true << QList<int>{1, 2, 3} << QStringLiteral(" 序号=2 已重新编号 2 个剩余序号");
    QTest::newRow("kept") << false << QList<int>{1, 3, 4} << QStringLiteral(" 序号=2（按设置保留原编号）");
}

void tst_AnnotationEditSession::deleteRenumbers()
{
    QFETCH(bool, renumber);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, ending);
    Ostrane::Core::AppSettings::Current()->CounterRenumberOnDelete = renumber;
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    QList<QUuid> ids;
    for (int n = 1; n <= 4; ++n)
        ids.append(Add(host, Counter(n, 40.0f * n, 100)));
    const QUuid rectangle = Add(host, Rectangle(50, 200));
    const int before = UndoSteps(host);

    host.Session().SelectShape(ids[1]);
    host.Session().DeleteSelected();
    QCOMPARE(Numbers(host), numbers);
    QCOMPARE(UndoSteps(host), before + 1);
    QVERIFY(!host.Session().SelectedShapeId());
    QVERIFY(host.Log.last().startsWith(QStringLiteral("键盘删除图元 id=") + ids[1].toString(QUuid::Id128)));
    QVERIFY2(host.Log.last().endsWith(ending), qPrintable(host.Log.last()));

    host.Session().SelectShape(rectangle);
    host.Session().DeleteSelected();
    QVERIFY2(host.Log.last().endsWith(QStringLiteral(" 序号=0")), qPrintable(host.Log.last()));
    QCOMPARE(UndoSteps(host), before + 2);
    // Nothing selected: nothing happens.
    host.Session().DeleteSelected();
    QCOMPARE(UndoSteps(host), before + 2);
}

void tst_AnnotationEditSession::clearCurrentTool_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("entries");
    QTest::newRow("rectangle") << AnnotationToolNumber::Rectangle << 2 << 1;
    QTest::newRow("counter") << AnnotationToolNumber::Counter << 3 << 1;
    QTest::newRow("eraser") << AnnotationToolNumber::Eraser << 4 << 0;
    QTest::newRow("text") << AnnotationToolNumber::Text << 4 << 1;
}

void tst_AnnotationEditSession::clearCurrentTool()
{
    QFETCH(int, tool);
    QFETCH(int, left);
    QFETCH(int, entries);
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    Add(host, Rectangle(10, 10));
    Add(host, std::make_shared<const RectangleShape>(FloatRect(100, 10, 50, 50), 0xFF0000FF, 3,
                                                     ShapeAnnotationKind::Ellipse, AnnotationLineStyle::Solid, 0, 0));
    Add(host, Arrow());
    Add(host, Counter(1));
    host.Tool = AnnotationToolNumber::Text;
    host.Session().TryHandleTextPointerPressed({HostPoint(200, 200), HostPoint(200, 200), 1});
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    host.Session().CommitTextChange();
    const int before = UndoSteps(host);

    host.Tool = tool;
    host.Session().ClearCurrentToolAnnotations();
    QCOMPARE(host.HistoryRef().Document().Shapes().size(), left);
    QCOMPARE(UndoSteps(host), before + entries);
    if (tool == AnnotationToolNumber::Text) {
        QVERIFY(host.Session().Text().Layers().empty());
        host.Session().Undo();
        QCOMPARE(host.Session().Text().Layers().size(), size_t(1));
    }
}

void tst_AnnotationEditSession::clearAllIsOneStep()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    Add(host, Rectangle(10, 10));
    Add(host, Counter(1));
    host.Tool = AnnotationToolNumber::Text;
    host.Session().TryHandleTextPointerPressed({HostPoint(200, 200), HostPoint(200, 200), 1});
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    host.Session().CommitTextChange();
    const int before = UndoSteps(host);

    host.Session().ClearAllAnnotations();
    QCOMPARE(UndoSteps(host), before + 1);
    QVERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QVERIFY(host.Session().Text().Layers().empty());
    host.Session().Undo();
    QCOMPARE(host.HistoryRef().Document().Shapes().size(), 2);
    QCOMPARE(host.Session().Text().Layers().size(), size_t(1));
    // Empty already: no step.
    host.Session().Redo();
    const int cleared = UndoSteps(host);
    host.Session().ClearAllAnnotations();
    QCOMPARE(UndoSteps(host), cleared);
}

void tst_AnnotationEditSession::raiseAboveEraserPrefersTheTextLayer()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    const QUuid rectangle = Add(host, Rectangle(40, 40, 200, 120));
    host.Tool = AnnotationToolNumber::Text;
    host.Session().TryHandleTextPointerPressed({HostPoint(40, 40), HostPoint(40, 40), 1});
    TextLayerInfo* layer = host.Session().Text().SelectedLayer();
    QVERIFY(layer);
    layer->Editor->SetText(QStringLiteral("over the edge"));
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    host.Session().Text().DeselectText();
    const QUuid text = layer->Id;
    const auto eraser = std::make_shared<const ErasureShape>(QList<QUuid>{rectangle}, QList<QUuid>{text},
                                                             QList<ErasureMark>{{FloatRect(30, 30, 40, 40), false}});
    Add(host, eraser);
    const int before = UndoSteps(host);

    host.Tool = AnnotationToolNumber::Eraser;
    const QPointF onText = layer->Container->mapToScene(QPointF(6, 6));
    QVERIFY(host.Session().Text().FindTextAtPoint(onText));
    host.PointerPressed(onText, Qt::ControlModifier);
    const auto freed = Find<ErasureShape>(host, eraser->Id());
    QCOMPARE(freed->TargetShapeIds(), QList<QUuid>{rectangle});
    QVERIFY(freed->TargetTextIds().isEmpty());
    QCOMPARE(UndoSteps(host), before + 1);
    QCOMPARE(host.Log.last(), QStringLiteral("橡皮擦提升目标=文字，改写擦除记录=1"));

    // Over the rectangle alone: the shape is freed.
    host.PointerPressed(HostPoint(239, 100), Qt::ControlModifier);
    QVERIFY(Find<ErasureShape>(host, eraser->Id())->TargetShapeIds().isEmpty());
    QCOMPARE(host.Log.last(), QStringLiteral("橡皮擦提升目标=图元，改写擦除记录=1"));
}

void tst_AnnotationEditSession::undoRestoresTextLayersAndTheirClips()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.Tool = AnnotationToolNumber::Text;
    host.Session().TryHandleTextPointerPressed({HostPoint(60, 60), HostPoint(60, 60), 1});
    TextLayerInfo* layer = host.Session().Text().SelectedLayer();
    layer->Editor->SetText(QStringLiteral("erase me"));
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    const QUuid text = layer->Id;
    host.Session().CommitTextChange();
    host.Session().Text().DeselectText();
    const auto eraser = std::make_shared<const ErasureShape>(QList<QUuid>{}, QList<QUuid>{text},
                                                             QList<ErasureMark>{{FloatRect(40, 40, 30, 30), false}});
    Add(host, eraser);
    QVERIFY(host.Session().Text().ClipCaches().contains(text));

    host.Session().Undo();
    QVERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QCOMPARE(TextsOf(host), QStringList{u"erase me"_qs});
    QVERIFY(!host.Session().Text().ClipCaches().contains(text));
    host.Session().Redo();
    QCOMPARE(TextsOf(host), QStringList{u"erase me"_qs});
    QCOMPARE(host.Session().Text().Layers().front()->Id, text);
    QVERIFY(host.Session().Text().ClipCaches().contains(text));
}

void tst_AnnotationEditSession::undoButtonFollowsTheUndoStack()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.Session().Undo();
    QVERIFY(!host.ToolbarRef().UndoButton()->isEnabled());
    const QUuid id = Add(host, Rectangle(10, 10));
    QVERIFY(host.ToolbarRef().UndoButton()->isEnabled());
    host.Session().SelectShape(id);
    host.Session().Undo();
    QVERIFY(!host.ToolbarRef().UndoButton()->isEnabled());
    QVERIFY(!host.Session().SelectedShapeId());
    host.Session().Redo();
    QVERIFY(host.ToolbarRef().UndoButton()->isEnabled());
}

void tst_AnnotationEditSession::typedTextSurvivesShapeUndo()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    host.Tool = AnnotationToolNumber::Text;
    host.PointerPressed(HostPoint(60, 60), Qt::NoModifier);
    TextLayerInfo* layer = host.Session().Text().SelectedLayer();
    QVERIFY(layer);
    QTRY_VERIFY(layer->Editor->hasFocus());
    QTest::keyClicks(host.View(), QStringLiteral("hi"));
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});

    // Drawing an arrow ends the typing.
    host.Tool = AnnotationToolNumber::Arrow;
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    host.PointerPressed(HostPoint(150, 150), Qt::NoModifier);
    host.PointerMoved(HostPoint(250, 200), Qt::NoModifier);
    host.PointerReleased(HostPoint(250, 200), Qt::NoModifier);
    QCOMPARE(host.HistoryRef().Document().Shapes().size(), 1);

    host.Session().Undo();
    QVERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});
    host.Session().Undo();
    QVERIFY(!TextsOf(host).contains(QStringLiteral("hi")));
    host.Session().Redo();
    QVERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});
    host.Session().Redo();
    QCOMPARE(host.HistoryRef().Document().Shapes().size(), 1);
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});
    QVERIFY(host.HistoryRef().RedoStack().isEmpty());
}

void tst_AnnotationEditSession::wheel_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<bool>("consumed");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("mosaic at 30 up") << "blur30" << 5 << 120 << none << QStringList{u"马赛克强度已到边界 level=30"_qs}
                                     << true;
    QTest::newRow("mosaic 29 up") << "blur29" << 5 << 120 << none << QStringList{u"马赛克强度→30"_qs} << true;
    QTest::newRow("arrow up twice") << "arrow" << 2 << 120 << none
                                    << QStringList{u"箭头缩放→1.10"_qs, u"箭头缩放→1.21"_qs} << true;
    QTest::newRow("arrow at 4 up") << "arrow4" << 2 << 120 << none << QStringList{u"箭头缩放已到边界 scale=4.00"_qs}
                                   << true;
    QTest::newRow("counter radius 79 shift up")
        << "counter79" << 7 << 120 << shift << QStringList{u"序号半径→80"_qs} << true;
    QTest::newRow("counter radius 9 down") << "counter9" << 7 << -120 << none << QStringList{u"序号半径→8"_qs} << true;
    QTest::newRow("counter number 1 ctrl down")
        << "counter1" << 7 << -120 << ctrl << QStringList{u"编号已到下限 number=1"_qs} << true;
    QTest::newRow("counter number 3 ctrl shift up")
        << "counter3" << 7 << 120 << (ctrl | shift) << QStringList{u"序号编号→8"_qs} << true;
    QTest::newRow("rectangle at the maximum")
        << "rectangle45" << 4 << 120 << none << QStringList{u"矩形粗细已到边界 thickness=45"_qs} << true;
    QTest::newRow("spotlight tool with an arrow")
        << "arrow" << 6 << 120 << none << QStringList{u"聚光暗幕→0.60"_qs} << true;
    QTest::newRow("spotlight border ctrl") << "spotlight" << 6 << 120 << ctrl << QStringList{u"聚光描边→4"_qs} << true;
    QTest::newRow("brush default") << "" << 1 << 120 << shift << QStringList{u"默认粗细→20"_qs} << true;
    QTest::newRow("text 24 up") << "" << 3 << 120 << none << QStringList{u"字号→28 连带文字层=False"_qs} << true;
    QTest::newRow("text 24 down") << "" << 3 << -120 << none << QStringList{u"字号→20 连带文字层=False"_qs} << true;
    QTest::newRow("text 23 up") << "text23" << 3 << 120 << none << QStringList{u"字号→25 连带文字层=False"_qs} << true;
    QTest::newRow("text 23 down") << "text23" << 3 << -120 << none << QStringList{u"字号→21 连带文字层=False"_qs}
                                  << true;
    QTest::newRow("text 8 down") << "text8" << 3 << -120 << none << QStringList{u"字号已到边界 size=8"_qs} << true;
    QTest::newRow("counter default") << "" << 7 << 120 << none << QStringList{u"默认序号半径→16"_qs} << true;
    QTest::newRow("brush eraser") << "brushEraser" << 8 << 120 << shift << QStringList{u"橡皮擦笔触→36"_qs} << true;
    QTest::newRow("rectangle eraser") << "" << 8 << 120 << none << QStringList{} << true;
    QTest::newRow("no tool") << "" << 0 << 120 << none << QStringList{} << false;
    QTest::newRow("no delta") << "arrow" << 2 << 0 << none << QStringList{} << false;
}

void tst_AnnotationEditSession::wheel()
{
    QFETCH(QString, shape);
    QFETCH(int, tool);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(QStringList, reasons);
    QFETCH(bool, consumed);
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    AnnotationShapePtr selected;
    if (shape.startsWith(u"blur"))
        selected = Blur(shape.mid(4).toInt());
    else if (shape == u"arrow")
        selected = Arrow();
    else if (shape == u"arrow4")
        selected = Arrow(4);
    else if (shape.startsWith(u"counter")) {
        const int value = shape.mid(7).toInt();
        selected = modifiers & Qt::ControlModifier ? Counter(value) : Counter(1, 100, 100, static_cast<float>(value));
    } else if (shape == u"rectangle45")
        selected = Rectangle(50, 50, 80, 60, 45);
    else if (shape == u"spotlight")
        selected = Spotlight();
    else if (shape.startsWith(u"text"))
        host.Session().Text().SetCurrentTextSize(shape.mid(4).toDouble());
    else if (shape == u"brushEraser")
        host.ToolbarRef().SetEraserMode(EraserGestureMode::Brush);
    AnnotationShapePtr stored;
    if (selected) {
        host.Session().SelectShape(Add(host, selected));
        stored = Find<AnnotationShape>(host, selected->Id());
    }
    host.Tool = tool;
    host.Log.clear();
    const int before = UndoSteps(host);

    const int notches = reasons.size() > 1 ? static_cast<int>(reasons.size()) : 1;
    for (int i = 0; i < notches; ++i)
        QCOMPARE(host.Wheel(delta, Qt::KeyboardModifiers(modifiers)), consumed);
    QStringList logged;
    for (const QString& line : host.Log) {
        if (line.startsWith(u"滚轮归标注 "))
            logged.append(line.mid(6));
    }
    QCOMPARE(logged, reasons);
    // Wheel steps on a shape wait in the nudge session.
    QCOMPARE(UndoSteps(host), before);
    host.Session().FlushNudgeSession();
    const bool changedShape = stored && Find<AnnotationShape>(host, stored->Id()) != stored;
    QCOMPARE(UndoSteps(host), before + (changedShape ? 1 : 0));
}

void tst_AnnotationEditSession::wheelDuringAGestureOrDragIsSwallowed()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.ManualFrames = true;
    host.SelectTool(u"arrow"_qs);
    const QUuid id = Add(host, Arrow());
    host.Session().SelectShape(id);
    host.Log.clear();

    // Drawing: the wheel changes nothing, not even the selected arrow.
    host.PointerPressed(HostPoint(200, 200), Qt::NoModifier);
    QVERIFY(host.Session().Interaction().GestureSettings());
    QVERIFY(host.Wheel(120, Qt::NoModifier));
    QCOMPARE(host.Log.last(), u"滚轮归标注 落笔中"_qs);
    host.PointerReleased(HostPoint(200, 200), Qt::NoModifier);

    // Dragging a shape.
    host.PointerPressed(HostPoint(70, 20), Qt::NoModifier);
    QVERIFY(host.Session().ShapeEditor()->EditingShape());
    QVERIFY(host.Wheel(-120, Qt::NoModifier));
    QCOMPARE(host.Log.last(), u"滚轮归标注 图元拖动中"_qs);
    host.PointerReleased(HostPoint(70, 20), Qt::NoModifier);
    QCOMPARE(Find<ArrowShape>(host, id)->Scale(), 1.0f);
}

void tst_AnnotationEditSession::wheelOnTextLayerRunMakesOneEntry()
{
    std::chrono::milliseconds now{1000};
    m_host = std::make_unique<EditSessionTestHost>([&now] { return now; });
    EditSessionTestHost& host = *m_host;
    host.Tool = AnnotationToolNumber::Text;
    host.Session().TryHandleTextPointerPressed({HostPoint(60, 60), HostPoint(60, 60), 1});
    TextLayerInfo* layer = host.Session().Text().SelectedLayer();
    layer->Editor->SetText(QStringLiteral("size"));
    host.Session().Text().EndActiveTextEditing(QStringLiteral("Test"));
    host.Session().CommitTextChange();
    QVERIFY(host.Session().Text().SelectedLayer());
    const int before = UndoSteps(host);

    // Five notches 100 ms apart: one run.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(host.Wheel(120, Qt::NoModifier));
        now += std::chrono::milliseconds(100);
    }
    QCOMPARE(layer->FontSize, 44.0);
    host.Session().CommitTextChange();
    QCOMPARE(UndoSteps(host), before + 1);
    // A notch after a pause starts a new run.
    now += std::chrono::milliseconds(300);
    QVERIFY(host.Wheel(-120, Qt::NoModifier));
    host.Session().CommitTextChange();
    QCOMPARE(UndoSteps(host), before + 2);
    host.Session().Undo();
    QCOMPARE(host.Session().Text().CreateTextSnapshot().first().FontSize, 44.0);
    host.Session().Undo();
    QCOMPARE(host.Session().Text().CreateTextSnapshot().first().FontSize, 24.0);
}

void tst_AnnotationEditSession::wheelStepsOnAShapeMakeOneEntry()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.Tool = AnnotationToolNumber::Counter;
    const QUuid id = Add(host, Counter(1));
    host.Session().SelectShape(id);
    const int before = UndoSteps(host);
    for (int i = 0; i < 6; ++i)
        host.Wheel(120, Qt::NoModifier);
    QCOMPARE(Find<CounterShape>(host, id)->Radius(), 26.0f);
    QCOMPARE(SliderValue(host, ToolbarSlider::CounterRadius), 26.0);
    host.KeyPressed(Qt::Key_A, Qt::NoModifier); // any other key closes the session
    QCOMPARE(UndoSteps(host), before + 1);
}

void tst_AnnotationEditSession::pillPlacement_data()
{
    QTest::addColumn<QRectF>("shape");
    QTest::addColumn<QPointF>("expected");
    // A 100 x 30 pill in a 500 x 400 area.
    QTest::newRow("above, centred") << QRectF(100, 100, 60, 40) << QPointF(80, 60);
    QTest::newRow("below without room above") << QRectF(100, 20, 60, 40) << QPointF(80, 70);
    QTest::newRow("clamped right") << QRectF(460, 100, 60, 40) << QPointF(400, 60);
    QTest::newRow("clamped left") << QRectF(-40, 100, 60, 40) << QPointF(0, 60);
    QTest::newRow("clamped bottom") << QRectF(100, 5, 60, 400) << QPointF(80, 370);
}

void tst_AnnotationEditSession::pillPlacement()
{
    QFETCH(QRectF, shape);
    QFETCH(QPointF, expected);
    QCOMPARE(PillPlacement::TopLeft(shape, QSizeF(100, 30), QSizeF(500, 400)), expected);
    QVERIFY(!PillPlacement::ShapeRectInHost(FloatRect(0, 0, 10, 10), 0, {}));
    QVERIFY(!PillPlacement::ShapeRectInHost(FloatRect(0, 0, 0, 10), 1, {}));
    QCOMPARE(*PillPlacement::ShapeRectInHost(FloatRect(10, 20, 30, 40), 2, QPointF(5, 6)), QRectF(25, 46, 60, 80));
}

void tst_AnnotationEditSession::pillsFollowTheSelection()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    Ostrane::Controls::SpotlightRadiusPill* pill = host.RadiusPillWidget();
    const QUuid spotlight = Add(host, Spotlight(100, 5));
    host.Session().SelectShape(spotlight);
    QTRY_VERIFY(pill->isVisible());
    // 10 DIP above the spotlight, centred over it.
    QCOMPARE(pill->y(), EditSessionTestHost::ContentOrigin.y() + 5 - pill->height() - 10);
    QCOMPARE(pill->x(), EditSessionTestHost::ContentOrigin.x() + 150 - pill->width() / 2);

    // An ellipse spotlight has no corners: no pill.
    const auto ellipse = std::make_shared<const SpotlightShape>(FloatRect(100, 150, 80, 60), 0.5f,
                                                                SpotlightShapeKind::Ellipse, std::nullopt, 3, 0);
    host.Session().SelectShape(Add(host, ellipse));
    QTRY_VERIFY(!pill->isVisible());

    const QUuid counter = Add(host, Counter(4, 200, 200));
    host.Session().SelectShape(counter);
    QTRY_VERIFY(host.CounterPillWidget()->isVisible());
    QCOMPARE(host.CounterPillWidget()->findChild<QLabel*>(QStringLiteral("ValueText"))->text(), QStringLiteral("4"));
    host.Session().SelectShape(std::nullopt);
    QTRY_VERIFY(!host.CounterPillWidget()->isVisible());
}

void tst_AnnotationEditSession::counterPillEventsChangeTheCounter()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    auto counter = std::make_shared<const CounterShape>(
        FloatPoint(100, 100), 2, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid(), CounterSerialKind::Number,
        CounterGlyphShape::Circle, CounterFillMode::Solid, 2, true, 0, QString(), 0, FloatPoint(160, 160));
    const QUuid id = Add(host, counter);
    host.Session().SelectShape(id);
    Ostrane::Controls::CounterPill* pill = host.CounterPillWidget();
    const int before = UndoSteps(host);

    emit pill->NumberStepped(1);
    QCOMPARE(Find<CounterShape>(host, id)->Number(), 3);
    QCOMPARE(host.Log.last(), QStringLiteral("浮条改编号 2→3 id=") + id.toString(QUuid::Id128));
    emit pill->NoteCommitted(QStringLiteral("note"));
    QCOMPARE(Find<CounterShape>(host, id)->Note(), QStringLiteral("note"));
    QCOMPARE(host.Log.last(), QStringLiteral("浮条说明文字 \"note\" id=") + id.toString(QUuid::Id128));
    emit pill->NoteCommitted(QStringLiteral("note")); // unchanged: nothing
    emit pill->TailToggled();
    QVERIFY(!Find<CounterShape>(host, id)->TailShown());
    QCOMPARE(host.Log.last(), QStringLiteral("浮条引线 3 →藏起 id=") + id.toString(QUuid::Id128));
    QCOMPARE(UndoSteps(host), before + 3);
    emit pill->DeleteRequested();
    QVERIFY(!Find<CounterShape>(host, id));
    QCOMPARE(UndoSteps(host), before + 4);
}

void tst_AnnotationEditSession::duplicateCounterNumberIsReported()
{
    m_host = std::make_unique<EditSessionTestHost>();
    EditSessionTestHost& host = *m_host;
    Add(host, Counter(1, 50, 50));
    const QUuid second = Add(host, Counter(2, 100, 50));
    Add(host, Counter(3, 150, 50));
    host.Session().SelectShape(second);
    LogWatch watch;
    host.Session().StepCounterNumber(1, QStringLiteral("键盘"));
    QCOMPARE(Numbers(host), (QList<int>{1, 3, 3}));
    QVERIFY(watch.Contains(
        QStringLiteral("INFO"),
        QStringLiteral("AnnotationEditSession.CounterStep: 编号 3 已被另一个序号占用（按口径允许，仅提示）")));
}

QTEST_MAIN(tst_AnnotationEditSession)
#include "tst_AnnotationEditSession.moc"
