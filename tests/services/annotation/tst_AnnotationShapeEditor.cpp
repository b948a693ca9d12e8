#include "services/annotation/AnnotationShapeEditor.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QHash>
#include <QTest>

#include <stdexcept>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::Capture::HandleDirection;

namespace {

std::shared_ptr<const RectangleShape> Rect(FloatRect rect)
{
    return std::make_shared<const RectangleShape>(rect, 0xFF0000FF, 3, ShapeAnnotationKind::Rectangle,
                                                  AnnotationLineStyle::Solid, 0, 0);
}

std::shared_ptr<const ArrowShape> Arrow(FloatPoint from, FloatPoint to)
{
    return std::make_shared<const ArrowShape>(from, to, Midpoint(from, to), 0xFFFF0000, 4, 1,
                                              ArrowAnnotationStyle::Designed);
}

// An editor over a real document, with what its delegates saw.
struct Editing
{
    AnnotationDocument Document;
    std::optional<QRect> Bounds;
    int Sessions = 0;
    QList<AnnotationShapePtr> Previews;
    QList<AnnotationShapePtr> Written;
    QList<std::pair<AnnotationShapePtr, AnnotationEditKind>> Begun;
    AnnotationShapeEditor Editor{[this](const QUuid& id) -> AnnotationShapePtr {
                                     for (const AnnotationShapePtr& shape : Document.Shapes()) {
                                         if (shape->Id() == id)
                                             return shape;
                                     }
                                     return nullptr;
                                 },
                                 [this](const AnnotationShapePtr& shape) { Previews.append(shape); },
                                 [this](const AnnotationShapePtr& shape) {
                                     Written.append(shape);
                                     Document.ReplaceShape(shape);
                                 },
                                 [this] { ++Sessions; }, [this] { return Bounds; }};

    AnnotationShapeEditor::Press PressAt(FloatPoint point)
    {
        AnnotationShapeEditor::Press press;
        press.Point = point;
        press.Begin = [this](const AnnotationShapePtr& shape, AnnotationEditKind kind) { Begun.append({shape, kind}); };
        return press;
    }

    FloatRect RectOf(const AnnotationShapePtr& shape) const
    {
        return std::static_pointer_cast<const RectangleShape>(shape)->Rect();
    }
};

} // namespace

class tst_AnnotationShapeEditor : public QObject
{
    Q_OBJECT

private slots:
    void everyDelegateIsRequired_data();
    void everyDelegateIsRequired();
    void selectedHandleWinsOverShapesAbove();
    void pressFindsTheShape_data();
    void pressFindsTheShape();
    void sessionBeginsOnceTwoPixelsFromThePress();
    void everyStepStartsFromThePressShape();
    void pressWithoutDragWritesNothing();
    void boundsKeepTheEditedShapeInside();
    void vanishedShapeStopsTheSteps();
    void newPressDropsTheUnwrittenResult();
};

void tst_AnnotationShapeEditor::everyDelegateIsRequired_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("name");
    QTest::newRow("resolve") << 0 << u"resolve"_qs;
    QTest::newRow("setPreview") << 1 << u"setPreview"_qs;
    QTest::newRow("replaceShape") << 2 << u"replaceShape"_qs;
    QTest::newRow("beginSession") << 3 << u"beginSession"_qs;
    QTest::newRow("spotlightBounds") << 4 << u"spotlightBounds"_qs;
}

void tst_AnnotationShapeEditor::everyDelegateIsRequired()
{
    QFETCH(int, missing);
    QFETCH(QString, name);
    AnnotationShapeEditor::Resolve resolve = [](const QUuid&) { return AnnotationShapePtr(); };
    AnnotationShapeEditor::SetPreview setPreview = [](const AnnotationShapePtr&) {};
    AnnotationShapeEditor::ReplaceShape replaceShape = [](const AnnotationShapePtr&) {};
    AnnotationShapeEditor::BeginSession beginSession = [] {};
    AnnotationShapeEditor::SpotlightBounds bounds = [] { return std::optional<QRect>(); };
    switch (missing) {
    case 0:
        resolve = nullptr;
        break;
    case 1:
        setPreview = nullptr;
        break;
    case 2:
        replaceShape = nullptr;
        break;
    case 3:
        beginSession = nullptr;
        break;
    default:
        bounds = nullptr;
        break;
    }
    try {
        AnnotationShapeEditor editor(resolve, setPreview, replaceShape, beginSession, bounds);
        QFAIL("constructed without a delegate");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), name);
    }
}

void tst_AnnotationShapeEditor::selectedHandleWinsOverShapesAbove()
{
    Editing e;
    const auto rect = Rect({100, 100, 100, 80});
    e.Document.AddShape(rect);
    e.Document.AddShape(Arrow({180, 160}, {260, 240})); // across the bottom-right corner
    e.Document.AddShape(std::make_shared<const SpotlightShape>(FloatRect(150, 150, 100, 100), 0.5f,
                                                               SpotlightShapeKind::Rectangle, std::nullopt, 3, 0));

    AnnotationShapeEditor::Press press = e.PressAt({200, 180});
    press.SelectedId = rect->Id();
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    QCOMPARE(e.Begun.size(), 1);
    QCOMPARE(e.Begun[0].first->Id(), rect->Id());
    QCOMPARE(e.Begun[0].second, AnnotationEditKind::Resize);
    QCOMPARE(e.Editor.EditTarget(), (AnnotationEditTarget{AnnotationEditKind::Resize, HandleDirection::BottomRight}));
    QCOMPARE(e.Editor.EditingShape()->Id(), rect->Id());

    e.Editor.Apply({230, 200});
    QVERIFY(e.Editor.Commit());
    QCOMPARE(e.RectOf(e.Written.last()), FloatRect(100, 100, 130, 100));

    // Unselected, the same press grabs the spotlight on top.
    e.Begun.clear();
    press.SelectedId.reset();
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    QCOMPARE(e.Begun[0].first->Kind(), AnnotationShapeKind::Spotlight);
    QCOMPARE(e.Begun[0].second, AnnotationEditKind::Move);
}

void tst_AnnotationShapeEditor::pressFindsTheShape_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("selectAny");
    QTest::addColumn<int>("toolKind"); // -1: none
    QTest::addColumn<bool>("textTool");
    QTest::addColumn<int>("probe");     // -1: no probe, else what it answers
    QTest::addColumn<QString>("taken"); // a shape's name, "text", or empty

    const int none = -1;
    const int arrow = int(AnnotationShapeKind::Arrow);
    const int stroke = int(AnnotationShapeKind::Stroke);
    const int spotlight = int(AnnotationShapeKind::Spotlight);
    const int rectangle = int(AnnotationShapeKind::Rectangle);
    const int counter = int(AnnotationShapeKind::Counter);
    const int blur = int(AnnotationShapeKind::Blur);
    const QPointF onSpotlightArrow(50, 50);
    const QPointF onBlurArrow(250, 50);
    const QPointF onArrow(50, 300);
    const QPointF onCounter(150, 200);
    const QPointF onStroke(340, 200);
    const QPointF onRectangle(402, 50);

    QTest::newRow("select-any: spotlight beats the arrow above it")
        << onSpotlightArrow << true << none << false << -1 << u"spotlight"_qs;
    QTest::newRow("select-any: text does not beat the spotlight")
        << onSpotlightArrow << true << none << false << 1 << u"spotlight"_qs;
    QTest::newRow("arrow tool takes the arrow over the spotlight")
        << onSpotlightArrow << false << arrow << false << -1 << u"arrow over spotlight"_qs;
    QTest::newRow("spotlight tool") << onSpotlightArrow << false << spotlight << false << -1 << u"spotlight"_qs;
    QTest::newRow("select-any: blur beats the arrow above it")
        << onBlurArrow << true << none << false << 1 << u"blur"_qs;
    QTest::newRow("blur tool") << onBlurArrow << false << blur << false << -1 << u"blur"_qs;
    QTest::newRow("select-any: text does not beat a counter")
        << onCounter << true << none << false << 1 << u"counter"_qs;
    QTest::newRow("counter tool") << onCounter << false << counter << false << -1 << u"counter"_qs;
    QTest::newRow("select-any: text beats an arrow") << onArrow << true << none << false << 1 << u"text"_qs;
    QTest::newRow("select-any: arrow when the text declines") << onArrow << true << none << false << 0 << u"arrow"_qs;
    QTest::newRow("select-any: text beats a rectangle") << onRectangle << true << none << false << 1 << u"text"_qs;
    QTest::newRow("rectangle tool") << onRectangle << false << rectangle << false << -1 << u"rectangle"_qs;
    QTest::newRow("select-any: text beats a stroke") << onStroke << true << none << false << 1 << u"text"_qs;
    QTest::newRow("select-any reaches the stroke") << onStroke << true << none << false << -1 << u"stroke"_qs;
    QTest::newRow("brush tool does not take a stroke") << onStroke << false << stroke << false << -1 << QString();
    QTest::newRow("text tool asks the probe") << onStroke << false << none << true << 1 << u"text"_qs;
    QTest::newRow("text tool, probe declines") << onStroke << false << none << true << 0 << QString();
    QTest::newRow("text tool without a probe") << onArrow << false << none << true << -1 << QString();
    QTest::newRow("no tool and no select-any") << onArrow << false << none << false << 1 << QString();
    QTest::newRow("nothing there") << QPointF(600, 450) << true << none << false << 0 << QString();
}

void tst_AnnotationShapeEditor::pressFindsTheShape()
{
    QFETCH(QPointF, point);
    QFETCH(bool, selectAny);
    QFETCH(int, toolKind);
    QFETCH(bool, textTool);
    QFETCH(int, probe);
    QFETCH(QString, taken);

    Editing e;
    QHash<QString, AnnotationShapePtr> named;
    const auto add = [&](const QString& name, const AnnotationShapePtr& shape) {
        e.Document.AddShape(shape);
        named.insert(name, shape);
    };
    add(u"spotlight"_qs, std::make_shared<const SpotlightShape>(FloatRect(0, 0, 100, 100), 0.5f,
                                                                SpotlightShapeKind::Rectangle, std::nullopt, 3, 0));
    add(u"arrow over spotlight"_qs, Arrow({10, 50}, {90, 50}));
    add(u"blur"_qs, std::make_shared<const BlurShape>(FloatRect(200, 0, 100, 100), BlurMode::Blur, 5));
    add(u"arrow over blur"_qs, Arrow({210, 50}, {290, 50}));
    add(u"arrow"_qs, Arrow({10, 300}, {90, 300}));
    add(u"counter"_qs, CounterStyleSettings{}.NewShape({150, 200}, 1, 12, 0xFFFF0000));
    add(u"stroke"_qs, std::make_shared<const StrokeShape>(QList<StrokePoint>{{300, 200, 0}, {380, 200, 10}}, 0xFF00FF00,
                                                          4, BrushProfile{}, AnnotationLineStyle::Solid));
    add(u"rectangle"_qs, Rect({400, 0, 100, 100}));

    AnnotationShapeEditor::Press press = e.PressAt({float(point.x()), float(point.y())});
    press.SelectAny = selectAny;
    if (toolKind >= 0)
        press.ToolKind = AnnotationShapeKind(toolKind);
    press.TextTool = textTool;
    int probed = 0;
    if (probe >= 0)
        press.Text = [&](FloatPoint) {
            ++probed;
            return probe == 1;
        };

    const bool result = e.Editor.TryBeginPress(&e.Document, press);
    QCOMPARE(result, !taken.isEmpty());
    if (taken == u"text"_qs) {
        QCOMPARE(probed, 1);
        QVERIFY(e.Begun.isEmpty());
        QVERIFY(!e.Editor.EditingShape());
    } else if (!taken.isEmpty()) {
        QCOMPARE(e.Begun.size(), 1);
        QCOMPARE(e.Begun[0].first->Id(), named.value(taken)->Id());
        QCOMPARE(e.Begun[0].second, AnnotationEditKind::Move);
        QCOMPARE(e.Editor.EditingShape()->Id(), named.value(taken)->Id());
        QCOMPARE(e.Editor.EditTarget().Kind, AnnotationEditKind::Move);
    } else {
        QVERIFY(e.Begun.isEmpty());
        QVERIFY(!e.Editor.EditingShape());
    }
}

void tst_AnnotationShapeEditor::sessionBeginsOnceTwoPixelsFromThePress()
{
    Editing e;
    e.Document.AddShape(Rect({100, 100, 100, 80}));
    AnnotationShapeEditor::Press press = e.PressAt({101, 140});
    press.ToolKind = AnnotationShapeKind::Rectangle;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));

    e.Editor.Apply({102, 140.5f});
    QCOMPARE(e.Sessions, 0);
    QVERIFY(e.Editor.PendingShape());
    e.Editor.Apply({101, 145});
    QCOMPARE(e.Sessions, 1);
    e.Editor.Apply({111, 150});
    e.Editor.Apply({101, 140});
    e.Editor.Apply({111, 150});
    QCOMPARE(e.Sessions, 1);
    QVERIFY(e.Editor.Commit());
    QCOMPARE(e.Sessions, 1);

    // A new edit opens its own session.
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    e.Editor.Apply({99, 140});
    QCOMPARE(e.Sessions, 2);
}

void tst_AnnotationShapeEditor::everyStepStartsFromThePressShape()
{
    Editing e;
    e.Document.AddShape(Rect({100, 100, 100, 80}));
    AnnotationShapeEditor::Press press = e.PressAt({101, 140});
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    for (int dx : {37, 5, -12, 3})
        e.Editor.Apply({101.0f + float(dx), 143});
    QCOMPARE(e.RectOf(e.Editor.PendingShape()), FloatRect(103, 103, 100, 80));
    QCOMPARE(e.RectOf(e.Previews.last()), FloatRect(103, 103, 100, 80));
    QCOMPARE(e.RectOf(e.Editor.EditingShape()), FloatRect(100, 100, 100, 80));
    QVERIFY(e.Editor.Commit());
    QCOMPARE(e.Written.size(), 1);
    QCOMPARE(e.RectOf(e.Document.Shapes().first()), FloatRect(103, 103, 100, 80));
    QVERIFY(!e.Previews.last());
    QVERIFY(!e.Editor.EditingShape());
}

void tst_AnnotationShapeEditor::pressWithoutDragWritesNothing()
{
    Editing e;
    e.Document.AddShape(Rect({100, 100, 100, 80}));
    const AnnotationShapePtr stored = e.Document.Shapes().first();
    AnnotationShapeEditor::Press press = e.PressAt({101, 140});
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    QVERIFY(!e.Editor.Commit());
    QVERIFY(e.Written.isEmpty());
    QCOMPARE(e.Sessions, 0);
    QCOMPARE(e.Document.Shapes().first(), stored);
    QVERIFY(!e.Editor.EditingShape());
    QVERIFY(!e.Previews.isEmpty() && !e.Previews.last());
}

void tst_AnnotationShapeEditor::boundsKeepTheEditedShapeInside()
{
    Editing e;
    e.Bounds = QRect(0, 0, 300, 250);
    e.Document.AddShape(std::make_shared<const SpotlightShape>(FloatRect(100, 100, 100, 80), 0.5f,
                                                               SpotlightShapeKind::Rectangle, std::nullopt, 3, 0));
    AnnotationShapeEditor::Press press = e.PressAt({150, 140});
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    e.Editor.Apply({650, 640});
    const FloatRect moved = std::static_pointer_cast<const SpotlightShape>(e.Editor.PendingShape())->Rect();
    QCOMPARE(moved, FloatRect(200, 170, 100, 80));
}

void tst_AnnotationShapeEditor::vanishedShapeStopsTheSteps()
{
    Editing e;
    const auto rect = Rect({100, 100, 100, 80});
    e.Document.AddShape(rect);
    AnnotationShapeEditor::Press press = e.PressAt({101, 140});
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    e.Editor.Apply({106, 140});
    const AnnotationShapePtr pending = e.Editor.PendingShape();
    QVERIFY(e.Document.RemoveShape(rect->Id()));
    e.Editor.Apply({150, 140});
    QCOMPARE(e.Editor.PendingShape(), pending);
    // The last result is still handed over; the document has no shape to replace.
    QVERIFY(e.Editor.Commit());
    QCOMPARE(e.Written, QList<AnnotationShapePtr>{pending});
    QVERIFY(e.Document.Shapes().isEmpty());
}

void tst_AnnotationShapeEditor::newPressDropsTheUnwrittenResult()
{
    Editing e;
    e.Document.AddShape(Rect({100, 100, 100, 80}));
    e.Document.AddShape(Arrow({10, 300}, {90, 300}));
    AnnotationShapeEditor::Press press = e.PressAt({101, 140});
    press.SelectAny = true;
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    e.Editor.Apply({131, 140});
    QVERIFY(e.Editor.PendingShape());

    press.Point = {50, 300};
    QVERIFY(e.Editor.TryBeginPress(&e.Document, press));
    QVERIFY(!e.Editor.PendingShape());
    QCOMPARE(e.Editor.EditingShape()->Kind(), AnnotationShapeKind::Arrow);
    QVERIFY(!e.Editor.Commit());
    QVERIFY(e.Written.isEmpty());
    QCOMPARE(e.RectOf(e.Document.Shapes().first()), FloatRect(100, 100, 100, 80));
}

QTEST_GUILESS_MAIN(tst_AnnotationShapeEditor)
#include "tst_AnnotationShapeEditor.moc"
