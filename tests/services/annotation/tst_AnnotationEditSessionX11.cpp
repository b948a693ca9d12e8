#include "EditSessionTestHost.h"

#include "controls/TextBlock.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/TextLayerEditor.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using Tamrix::Test::RunXdotool;

namespace {

QPointF HostPoint(double x, double y)
{
    return QPointF(EditSessionTestHost::ContentOrigin) + QPointF(x, y);
}

bool MoveTo(QWidget* widget, QPointF point)
{
    const QPoint global = widget->mapToGlobal(point.toPoint());
    return RunXdotool({u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())});
}

bool Xdo(const QString& arguments)
{
    return RunXdotool(arguments.split(u' '));
}

QStringList TextsOf(EditSessionTestHost& host)
{
    QStringList texts;
    for (const TextLayerSnapshot& layer : host.Session().Text().CreateTextSnapshot())
        texts.append(layer.Text);
    return texts;
}

} // namespace

// The edit session under real X input: the host window takes xdotool's
// pointer, keys and wheel as a sticker does.
class tst_AnnotationEditSessionX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragNudgeAndUndoKey();
    void typedTextAndArrowStepThroughUndoAndRedo();
    void radiusPillDragAndCtrlWheelOnACounter();

private:
    bool Drag(QPointF from, QPointF to);

    std::unique_ptr<EditSessionTestHost> m_host;
};

void tst_AnnotationEditSessionX11::init()
{
    m_host = std::make_unique<EditSessionTestHost>();
    m_host->move(60, 60);
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void tst_AnnotationEditSessionX11::cleanup()
{
    Xdo(u"mouseup 1"_qs);
    m_host.reset();
}

bool tst_AnnotationEditSessionX11::Drag(QPointF from, QPointF to)
{
    if (!MoveTo(m_host.get(), from) || !Xdo(u"mousedown 1"_qs))
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (!MoveTo(m_host.get(), from + (to - from) * i / 4.0))
            return false;
    }
    return Xdo(u"mouseup 1"_qs);
}

void tst_AnnotationEditSessionX11::dragNudgeAndUndoKey()
{
    EditSessionTestHost& host = *m_host;
    host.SelectTool(u"arrow"_qs);
    QVERIFY(Drag(HostPoint(60, 60), HostPoint(200, 120)));
    QTRY_COMPARE(host.HistoryRef().Document().Shapes().size(), 1);
    const auto drawn = std::dynamic_pointer_cast<const ArrowShape>(host.HistoryRef().Document().Shapes().first());
    QVERIFY(drawn);
    QTRY_COMPARE(host.Session().SelectedShapeId(), drawn->Id());
    const int steps = static_cast<int>(host.HistoryRef().UndoStack().size());

    QVERIFY(Xdo(u"key --repeat 10 --delay 20 Right"_qs));
    QTRY_COMPARE(std::dynamic_pointer_cast<const ArrowShape>(host.HistoryRef().Document().Shapes().first())->Start().X,
                 drawn->Start().X + 10);
    QCOMPARE(host.HistoryRef().UndoStack().size(), steps);
    // A click elsewhere closes the nudge session: one step.
    QVERIFY(MoveTo(&host, HostPoint(350, 250)));
    QVERIFY(Xdo(u"click 1"_qs));
    QTRY_COMPARE(host.HistoryRef().UndoStack().size(), steps + 1);

    QVERIFY(Xdo(u"key ctrl+z"_qs));
    QTRY_COMPARE(std::dynamic_pointer_cast<const ArrowShape>(host.HistoryRef().Document().Shapes().first())->Start().X,
                 drawn->Start().X);
    QVERIFY(host.Failures.isEmpty());
}

void tst_AnnotationEditSessionX11::typedTextAndArrowStepThroughUndoAndRedo()
{
    EditSessionTestHost& host = *m_host;
    host.SelectTool(u"text"_qs);
    QVERIFY(MoveTo(&host, HostPoint(50, 50)));
    QVERIFY(Xdo(u"click 1"_qs));
    QTRY_VERIFY(host.Session().Text().SelectedLayer() && host.Session().Text().SelectedLayer()->Editor->hasFocus());
    QVERIFY(Xdo(u"type hi"_qs));
    QTRY_COMPARE(TextsOf(host), QStringList{u"hi"_qs});

    host.SelectTool(u"arrow"_qs);
    QVERIFY(Drag(HostPoint(150, 150), HostPoint(300, 220)));
    QTRY_COMPARE(host.HistoryRef().Document().Shapes().size(), 1);
    host.activateWindow();
    host.setFocus();

    QVERIFY(Xdo(u"key ctrl+z"_qs));
    QTRY_VERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});
    QVERIFY(Xdo(u"key ctrl+z"_qs));
    QTRY_VERIFY(!TextsOf(host).contains(u"hi"_qs));
    QVERIFY(Xdo(u"key ctrl+y"_qs));
    QTRY_COMPARE(TextsOf(host), QStringList{u"hi"_qs});
    QVERIFY(host.HistoryRef().Document().Shapes().isEmpty());
    QVERIFY(Xdo(u"key ctrl+y"_qs));
    QTRY_COMPARE(host.HistoryRef().Document().Shapes().size(), 1);
    QCOMPARE(TextsOf(host), QStringList{u"hi"_qs});
    QVERIFY(host.Failures.isEmpty());
}

void tst_AnnotationEditSessionX11::radiusPillDragAndCtrlWheelOnACounter()
{
    EditSessionTestHost& host = *m_host;
    const auto spotlight = std::make_shared<const SpotlightShape>(FloatRect(100, 120, 160, 100), 0.5f,
                                                                  SpotlightShapeKind::Rectangle, std::nullopt, 3, 4);
    host.HistoryRef().Document().AddShape(spotlight);
    host.CommitAnnotationChange();
    host.Session().SelectShape(spotlight->Id());
    Ostrane::Controls::SpotlightRadiusPill* pill = host.RadiusPillWidget();
    QTRY_VERIFY(pill->isVisible());
    QCOMPARE(pill->RadiusValue()->text(), u"4"_qs);

    // A press-drag of 10 DIPs on the value adds 1 (a step is a quarter of 40).
    const QPointF value = pill->RadiusValue()->mapTo(&host, QPointF(pill->RadiusValue()->rect().center()));
    QVERIFY(MoveTo(&host, value));
    QVERIFY(Xdo(u"mousedown 1"_qs));
    QTRY_VERIFY(pill->IsFineAdjusting());
    QVERIFY(MoveTo(&host, value + QPointF(5, 0)));
    QVERIFY(MoveTo(&host, value + QPointF(10, 0)));
    QTRY_COMPARE(pill->Radius(), 5.0);
    QVERIFY(Xdo(u"mouseup 1"_qs));
    QTRY_VERIFY(!pill->IsFineAdjusting());
    auto current = [&host](const QUuid& id) -> AnnotationShapePtr {
        for (const AnnotationShapePtr& shape : host.HistoryRef().Document().Shapes()) {
            if (shape->Id() == id)
                return shape;
        }
        return nullptr;
    };
    QCOMPARE(std::dynamic_pointer_cast<const SpotlightShape>(current(spotlight->Id()))->CornerRadius(), 5.0f);
    host.Session().FlushSpotlightRadiusCommit();

    // Ctrl with the wheel over a selected counter changes its number.
    const auto counter =
        std::make_shared<const CounterShape>(FloatPoint(300, 60), 2, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid());
    host.HistoryRef().Document().AddShape(counter);
    host.CommitAnnotationChange();
    host.Session().SelectShape(counter->Id());
    const int steps = static_cast<int>(host.HistoryRef().UndoStack().size());
    QVERIFY(MoveTo(&host, HostPoint(300, 250)));
    QVERIFY(Xdo(u"keydown ctrl"_qs));
    QVERIFY(Xdo(u"click 4"_qs));
    QVERIFY(Xdo(u"click 4"_qs));
    QVERIFY(Xdo(u"keyup ctrl"_qs));
    QTRY_COMPARE(std::dynamic_pointer_cast<const CounterShape>(current(counter->Id()))->Number(), 4);
    host.Session().FlushNudgeSession();
    QCOMPARE(host.HistoryRef().UndoStack().size(), steps + 1);
    QVERIFY(host.Failures.isEmpty());
}

QTEST_MAIN(tst_AnnotationEditSessionX11)
#include "tst_AnnotationEditSessionX11.moc"
