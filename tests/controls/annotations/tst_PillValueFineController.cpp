#include "controls/annotations/PillValueFineController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <stdexcept>

using namespace Ostrane::Controls;

namespace {

// A pill row with one value group (and a button inside it), a plate and a
// fine layer over all of it.
struct Pill
{
    QWidget Root;
    QWidget* Content;
    QWidget* Plate;
    QWidget* Group;
    QLabel* Value;
    QPushButton* Inner;
    QWidget* Layer;
    QLabel* Texts[5];
    std::unique_ptr<PillValueFineController> Controller;
    PillValueSlot* Slot = nullptr;
    int Current = 10;
    QList<int> Applied;

    explicit Pill(bool withPlate = true, int minimum = 0, int maximum = 200, double stepScale = 1)
    {
        Root.resize(300, 40);
        Plate = new QWidget(&Root);
        Plate->setGeometry(100, 5, 100, 30);
        Content = new QWidget(Plate);
        auto* row = new QHBoxLayout(Content);
        Group = new QWidget;
        auto* groupRow = new QHBoxLayout(Group);
        Value = new QLabel(QStringLiteral("10"));
        Value->setObjectName(QStringLiteral("RadiusValue"));
        Inner = new QPushButton(QStringLiteral("x"));
        groupRow->addWidget(Value);
        groupRow->addWidget(Inner);
        row->addWidget(Group);
        Content->setGeometry(0, 0, 100, 30);
        Layer = new QWidget(&Root);
        Layer->setGeometry(Root.rect());
        Layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        Layer->hide();
        for (QLabel*& text : Texts)
            text = new QLabel(Layer);
        Controller = std::make_unique<PillValueFineController>(Content, Layer, Texts[0], Texts[1], Texts[2], Texts[3],
                                                               Texts[4], withPlate ? Plate : nullptr);
        Slot = Controller->Attach(
            Group, Value, minimum, maximum, [this] { return Current; },
            [this](int value) {
                Applied.append(value);
                Current = value;
            },
            stepScale);
    }

    // Pointer events at an x of the fine layer, sent to the group.
    void Send(QEvent::Type type, double layerX, QObject* target = nullptr)
    {
        const QPointF global = Layer->mapToGlobal(QPointF(layerX, 20));
        QWidget* receiver = target ? static_cast<QWidget*>(target) : Group;
        const QPointF local = receiver->mapFromGlobal(global);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target ? target : Group, &event);
    }
    void Press(double x) { Send(QEvent::MouseButtonPress, x); }
    void Move(double x) { Send(QEvent::MouseMove, x); }
    void Release(double x) { Send(QEvent::MouseButtonRelease, x); }
};

void Fire(QTimer* timer)
{
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace

class tst_PillValueFineController : public QObject
{
    Q_OBJECT

private slots:
    void travelSteps_data();
    void travelSteps();
    void holdMakesStepsShorter();
    void stepScaleShortensThePitch();
    void releaseLingersThenCollapses();
    void pressWhileClosingReopensAtOnce();
    void innerButtonNeverOpensTheScale();
    void neighboursStayInsideTheRange();
    void rowStaysOnTheLayer();
    void bumpClampsAndRefreshes();
    void invalidRangeIsRefusedAtAttach();
    void deactivationEndsTheAdjustment();
};

void tst_PillValueFineController::travelSteps_data()
{
    QTest::addColumn<QList<double>>("moves");
    QTest::addColumn<QList<int>>("applied");
    QTest::newRow("39 DIPs: nothing") << QList<double>{39} << QList<int>{};
    QTest::newRow("40 DIPs: one") << QList<double>{40} << QList<int>{11};
    QTest::newRow("then 119 more: two more") << QList<double>{40, 159} << QList<int>{11, 13};
    QTest::newRow("remainders carry") << QList<double>{30, 50, 70, 85} << QList<int>{11, 12};
    QTest::newRow("left lowers") << QList<double>{-80} << QList<int>{8};
}

void tst_PillValueFineController::travelSteps()
{
    QFETCH(QList<double>, moves);
    QFETCH(QList<int>, applied);
    Pill pill;
    pill.Press(50);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Adjusting);
    for (double dx : moves)
        pill.Move(50 + dx);
    QCOMPARE(pill.Applied, applied);
}

void tst_PillValueFineController::holdMakesStepsShorter()
{
    Pill pill;
    pill.Press(50);
    pill.Move(70); // 20 DIPs, below one step
    QVERIFY(pill.Controller->HoldTimer()->isActive());
    QCOMPARE(pill.Controller->HoldTimer()->interval(), 700);
    Fire(pill.Controller->HoldTimer());
    // Counted from where the pointer was: 15 DIPs from 70.
    pill.Move(84);
    QVERIFY(pill.Applied.isEmpty());
    pill.Move(85);
    QCOMPARE(pill.Applied, QList<int>{11});
}

void tst_PillValueFineController::stepScaleShortensThePitch()
{
    Pill pill(true, 0, 200, 0.25);
    pill.Press(50);
    pill.Move(60);
    QCOMPARE(pill.Applied, QList<int>{11});
    Fire(pill.Controller->HoldTimer());
    pill.Move(63.75);
    QCOMPARE(pill.Applied, (QList<int>{11, 12}));
}

void tst_PillValueFineController::releaseLingersThenCollapses()
{
    Pill pill;
    pill.Press(50);
    QVERIFY(pill.Layer->isVisibleTo(&pill.Root));
    QVERIFY(pill.Content->property("class").toStringList().contains(u"fineDim"_qs));
    QVERIFY(pill.Group->property("class").toStringList().contains(u"active"_qs));
    pill.Release(50);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Closing);
    QCOMPARE(pill.Controller->CloseDelayTimer()->interval(), 300);
    QVERIFY(pill.Controller->CloseDelayTimer()->isActive());
    QVERIFY(pill.Layer->isVisibleTo(&pill.Root));
    Fire(pill.Controller->CloseDelayTimer());
    // The shrink and fade run as animations; the layer goes 220 ms later.
    const auto animations = pill.Controller->findChildren<QVariantAnimation*>();
    QVERIFY(std::any_of(animations.begin(), animations.end(), [](QVariantAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running &&
               animation->endValue().toDouble() == PillValueFineController::IdleScale;
    }));
    QCOMPARE(pill.Controller->SettleTimer()->interval(), 220);
    QVERIFY(pill.Controller->SettleTimer()->isActive());
    Fire(pill.Controller->SettleTimer());
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Idle);
    QVERIFY(!pill.Layer->isVisibleTo(&pill.Root));
    QVERIFY(!pill.Content->property("class").toStringList().contains(u"fineDim"_qs));
    QVERIFY(!pill.Group->property("class").toStringList().contains(u"active"_qs));
    QCOMPARE(pill.Plate->maximumWidth(), QWIDGETSIZE_MAX);
}

void tst_PillValueFineController::pressWhileClosingReopensAtOnce()
{
    Pill pill;
    pill.Press(50);
    pill.Release(50);
    pill.Press(60);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Adjusting);
    QVERIFY(!pill.Controller->CloseDelayTimer()->isActive());
    QVERIFY(!pill.Controller->SettleTimer()->isActive());
    pill.Move(100);
    QCOMPARE(pill.Applied, QList<int>{11});
    pill.Controller->Collapse();
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Idle);
    QCOMPARE(pill.Controller->CurrentScale(), PillValueFineController::IdleScale);
    QCOMPARE(pill.Controller->LayerOpacity(), 0.0);
}

void tst_PillValueFineController::innerButtonNeverOpensTheScale()
{
    Pill pill;
    const double onButton = pill.Layer->mapFromGlobal(pill.Inner->mapToGlobal(pill.Inner->rect().center())).x();
    pill.Send(QEvent::MouseButtonPress, onButton, pill.Inner);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Idle);
    // A press on the value text inside the group opens it.
    pill.Send(QEvent::MouseButtonPress, 50, pill.Value);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Adjusting);
}

void tst_PillValueFineController::neighboursStayInsideTheRange()
{
    Pill pill(true, 0, 200);
    pill.Current = 0;
    pill.Press(50);
    QVERIFY(!pill.Texts[0]->isVisibleTo(pill.Layer) && !pill.Texts[1]->isVisibleTo(pill.Layer));
    QCOMPARE(pill.Texts[2]->text(), u"0"_qs);
    QCOMPARE(pill.Texts[3]->text(), u"1"_qs);
    QCOMPARE(pill.Texts[4]->text(), u"2"_qs);
    // The row starts at the current value.
    QVERIFY(pill.Texts[3]->x() > pill.Texts[2]->x());
    pill.Controller->Collapse();
    pill.Current = 200;
    pill.Press(50);
    QVERIFY(!pill.Texts[3]->isVisibleTo(pill.Layer) && !pill.Texts[4]->isVisibleTo(pill.Layer));
    QCOMPARE(pill.Texts[1]->text(), u"199"_qs);
}

void tst_PillValueFineController::rowStaysOnTheLayer()
{
    Pill pill(false);
    pill.Layer->resize(40, 40); // narrower than the row
    pill.Press(10);
    int left = pill.Texts[0]->x();
    for (QLabel* text : pill.Texts)
        left = std::min(left, text->x());
    QCOMPARE(left, 0);
    // Without a plate the scale centres on the value text and no width changes.
    QCOMPARE(pill.Plate->width(), 100);
}

void tst_PillValueFineController::bumpClampsAndRefreshes()
{
    Pill pill(true, 0, 11);
    pill.Controller->Bump(pill.Slot, 1);
    QCOMPARE(pill.Applied, QList<int>{11});
    pill.Controller->Bump(pill.Slot, 1); // at the end: nothing
    QCOMPARE(pill.Applied, QList<int>{11});
    pill.Press(50);
    pill.Controller->Bump(pill.Slot, -1);
    QCOMPARE(pill.Texts[2]->text(), u"10"_qs);
}

void tst_PillValueFineController::invalidRangeIsRefusedAtAttach()
{
    Pill pill;
    QWidget element;
    QLabel text;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, pill.Controller->Attach(
                                                        &element, &text, 5, 4, [] { return 0; }, [](int) {}));
}

void tst_PillValueFineController::deactivationEndsTheAdjustment()
{
    Pill pill;
    pill.Press(50);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(pill.Group->window(), &deactivate);
    QCOMPARE(pill.Controller->CurrentPhase(), PillValueFineController::Phase::Idle);
    QVERIFY(!pill.Layer->isVisibleTo(&pill.Root));
    // Later moves change nothing.
    pill.Move(200);
    QVERIFY(pill.Applied.isEmpty());
}

QTEST_MAIN(tst_PillValueFineController)
#include "tst_PillValueFineController.moc"
