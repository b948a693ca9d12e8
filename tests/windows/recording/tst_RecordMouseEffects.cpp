#include "windows/recording/RecordMouseEffects.h"

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

using Ostrane::Windows::RecordClickVisual;
using Ostrane::Windows::RecordMouseEffects;
using Ostrane::Windows::RecordScrollVisual;

namespace {

const QColor Blue(0x00, 0xBF, 0xFF);
const QColor Red(0xFF, 0x44, 0x44);

// An effects layer over a 1000 x 800 screen, the region at 100,100 and
// 400 x 300 pixels at scale 1 (k = 0.5), on a clock and a step list the test
// drives.
struct Fixture
{
    QWidget Layer;
    qint64 Now = 1000;
    QList<std::pair<int, std::function<void()>>> Steps;
    QRect Selection{100, 100, 400, 300};
    RecordMouseEffects Effects;

    Fixture()
        : Effects(
              &Layer,
              [this] {
                  return RecordMouseEffects::Frame{Selection, QRect(0, 0, 1000, 800), 1.0, QSizeF(Selection.size())};
              },
              [] { return Ostrane::Platform::NativeHandle(0); })
    {
        Layer.resize(1000, 800);
        Effects.SetClock([this] { return Now; });
        Effects.SetScheduler([this](int delayMs, std::function<void()> step) { Steps.append({delayMs, step}); });
    }

    // Runs the steps queued so far that wait for delayMs.
    void RunSteps(int delayMs)
    {
        const auto steps = std::exchange(Steps, {});
        for (const auto& [delay, step] : steps) {
            if (delay == delayMs)
                step();
            else
                Steps.append({delay, step});
        }
    }

    int ShownClicks() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(Layer.findChildren<RecordClickVisual*>().size());
    }
};

} // namespace

class tst_RecordMouseEffects : public QObject
{
    Q_OBJECT

private slots:
    void pressesRippleOnlyInsideTheRegion_data();
    void pressesRippleOnlyInsideTheRegion();
    void secondLeftPressColour_data();
    void secondLeftPressColour();
    void leftAndRightTogetherMakeOneFan();
    void barsFollowTheRegionsSize_data();
    void barsFollowTheRegionsSize();
    void fansPointTheirButtonsWay();
    void aHeldFanFollowsThePointerInsideTheRegion();
    void wheelKeepsOneBadgeThatFadesAfterTheLastNotch();
    void chevronPathText_data();
    void chevronPathText();
    void nothingHappensOnceClosed();
};

void tst_RecordMouseEffects::pressesRippleOnlyInsideTheRegion_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("ripples");
    QTest::newRow("the right and bottom edge") << QPoint(500, 400) << true;
    QTest::newRow("the top-left corner") << QPoint(100, 100) << true;
    QTest::newRow("one pixel right of the region") << QPoint(501, 400) << false;
    QTest::newRow("one pixel below the region") << QPoint(300, 401) << false;
    QTest::newRow("one pixel left of the region") << QPoint(99, 200) << false;
}

void tst_RecordMouseEffects::pressesRippleOnlyInsideTheRegion()
{
    QFETCH(QPoint, point);
    QFETCH(bool, ripples);
    Fixture f;
    f.Effects.MouseDown(point, 0);
    QCOMPARE(f.Effects.LeftHold() != nullptr, ripples);
    f.Effects.Wheel(point, true);
    QCOMPARE(f.Effects.ScrollVisual() != nullptr, ripples);
}

void tst_RecordMouseEffects::secondLeftPressColour_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("300 ms, 20 px: a double click") << 300 << 20 << Red;
    QTest::newRow("350 ms, 24 px: still a double click") << 350 << 24 << Red;
    QTest::newRow("400 ms apart") << 400 << 20 << Blue;
    QTest::newRow("25 px apart") << 300 << 25 << Blue;
}

void tst_RecordMouseEffects::secondLeftPressColour()
{
    QFETCH(int, gapMs);
    QFETCH(int, dx);
    QFETCH(QColor, colour);
    Fixture f;
    f.Effects.MouseDown({200, 200}, 0);
    QCOMPARE(f.Effects.LeftHold()->Color(), Blue);
    f.Effects.MouseUp({200, 200}, 0);
    f.Now += gapMs;
    f.Effects.MouseDown({200 + dx, 200}, 0);
    QCOMPARE(f.Effects.LeftHold()->Color(), colour);
}

void tst_RecordMouseEffects::leftAndRightTogetherMakeOneFan()
{
    Fixture f;
    f.Effects.MouseDown({200, 200}, 0);
    f.Now += 120;
    f.Effects.MouseDown({200, 200}, 1);
    RecordClickVisual* both = f.Effects.MiddleHold();
    QVERIFY(both);
    QCOMPARE(both->Kind(), RecordClickVisual::Fan::Middle);
    QCOMPARE(both->Color(), Blue);
    QCOMPARE(f.Effects.LeftHold(), both);
    QCOMPARE(f.Effects.RightHold(), both);
    QCOMPARE(f.ShownClicks(), 1);

    // Either release fades it, and it goes after the fade.
    f.Effects.MouseUp({200, 200}, 1);
    QCOMPARE(both->TargetOpacity(), 0.0);
    const QPointer<RecordClickVisual> fading(both);
    f.RunSteps(RecordMouseEffects::RemoveAfterFadeMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fading.isNull());

    // 121 ms apart they are two fans.
    f.Effects.MouseDown({300, 300}, 1);
    f.Now += 121;
    f.Effects.MouseDown({300, 300}, 0);
    QCOMPARE(f.Effects.RightHold()->Kind(), RecordClickVisual::Fan::Right);
    QCOMPARE(f.Effects.LeftHold()->Kind(), RecordClickVisual::Fan::Left);
    QVERIFY(!f.Effects.MiddleHold());
}

void tst_RecordMouseEffects::barsFollowTheRegionsSize_data()
{
    QTest::addColumn<QSize>("region");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("thickness");
    QTest::newRow("400 x 300: k = 0.5, the thinnest bar") << QSize(400, 300) << 9.0 << 3.0;
    QTest::newRow("800 x 600: k = 1") << QSize(800, 600) << 18.0 << 4.5;
    QTest::newRow("100 x 100: k = 0.4") << QSize(100, 100) << 7.2 << 3.0;
}

void tst_RecordMouseEffects::barsFollowTheRegionsSize()
{
    QFETCH(QSize, region);
    QFETCH(double, length);
    QFETCH(double, thickness);
    Fixture f;
    f.Selection = QRect(QPoint(100, 100), region);
    f.Effects.MouseDown({150, 150}, 2);
    QCOMPARE(f.Effects.MiddleHold()->BarLength(), length);
    QCOMPARE(f.Effects.MiddleHold()->BarThickness(), thickness);
}

void tst_RecordMouseEffects::fansPointTheirButtonsWay()
{
    // Grown to full size, a bar of the left fan covers 9 to 18 pixels left
    // of the point, one of the right fan as far to the right.
    const auto painted = [](int button) {
        Fixture f;
        f.Effects.MouseDown({300, 250}, button);
        RecordClickVisual* visual = button == 0   ? f.Effects.LeftHold()
                                    : button == 1 ? f.Effects.RightHold()
                                                  : f.Effects.MiddleHold();
        f.RunSteps(RecordMouseEffects::PopDelayMs);
        if (!QTest::qWaitFor([visual] { return visual->PopScale() == 1.0; }, 20000))
            return QImage();
        return f.Layer.grab().toImage();
    };
    const QImage left = painted(0);
    QCOMPARE(left.pixelColor(300 - 13, 250), Blue);
    QCOMPARE(left.pixelColor(300, 250 - 13), Blue);
    QVERIFY(left.pixelColor(300 + 13, 250) != Blue);
    QVERIFY(left.pixelColor(300, 250 + 13) != Blue);
    const QImage right = painted(1);
    QCOMPARE(right.pixelColor(300 + 13, 250), Blue);
    QCOMPARE(right.pixelColor(300, 250 - 13), Blue);
    QVERIFY(right.pixelColor(300 - 13, 250) != Blue);
    const QImage middle = painted(2);
    QCOMPARE(middle.pixelColor(300 - 13, 250), Blue);
    QCOMPARE(middle.pixelColor(300 + 13, 250), Blue);
    QVERIFY(middle.pixelColor(300, 250 + 13) != Blue);
}

void tst_RecordMouseEffects::aHeldFanFollowsThePointerInsideTheRegion()
{
    Fixture f;
    f.Effects.MouseMove({200, 200});
    QCOMPARE(f.ShownClicks(), 0);
    f.Effects.MouseDown({200, 200}, 0);
    f.Effects.MouseMove({900, 50});
    QCOMPARE(f.Effects.LeftHold()->Anchor(), QPointF(500, 100));
    RecordClickVisual* held = f.Effects.LeftHold();
    f.Effects.MouseUp({900, 50}, 0);
    f.Effects.MouseMove({300, 300});
    QCOMPARE(held->Anchor(), QPointF(500, 100));
}

void tst_RecordMouseEffects::wheelKeepsOneBadgeThatFadesAfterTheLastNotch()
{
    Fixture f;
    f.Effects.Wheel({300, 250}, false);
    RecordScrollVisual* badge = f.Effects.ScrollVisual();
    QVERIFY(badge);
    QVERIFY(!badge->Up());
    QCOMPARE(badge->Nudge(), 2.0);
    f.RunSteps(RecordMouseEffects::NudgeMs);
    QCOMPARE(badge->Nudge(), 0.0);

    f.Effects.Wheel({310, 260}, true);
    QCOMPARE(f.Effects.ScrollVisual(), badge);
    QVERIFY(badge->Up());
    QCOMPARE(badge->Nudge(), -2.0);
    QCOMPARE(badge->Anchor(), QPointF(310, 260));
    // Up: the stack ends 4 px above the pointer.
    QVERIFY(badge->PlateRect().bottom() < 0);
    QCOMPARE(f.Effects.ScrollHideTimer()->interval(), RecordMouseEffects::ScrollHideMs);
    QVERIFY(f.Effects.ScrollHideTimer()->isActive());

    f.Effects.OnScrollHideTimer();
    QCOMPARE(badge->TargetOpacity(), 0.0);
    // A notch during the removal wait lights it again, but it goes all the same.
    f.Effects.Wheel({310, 260}, true);
    QCOMPARE(badge->TargetOpacity(), 1.0);
    const QPointer<RecordScrollVisual> first(badge);
    f.RunSteps(RecordMouseEffects::ScrollRemoveMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(!f.Effects.ScrollVisual());

    f.Effects.Wheel({310, 260}, true);
    QVERIFY(f.Effects.ScrollVisual());
}

void tst_RecordMouseEffects::chevronPathText_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<double>("k");
    QTest::addColumn<QString>("text");
    QTest::newRow("down, k = 1: a v") << false << 1.0 << u"M 0,0 L 8,10 L 16,0"_qs;
    QTest::newRow("up, k = 1: a caret") << true << 1.0 << u"M 0,10 L 8,0 L 16,10"_qs;
    QTest::newRow("down, k = 0.5: the smallest") << false << 0.5 << u"M 0,0 L 5,7 L 10,0"_qs;
    QTest::newRow("up, k = 0.75") << true << 0.75 << u"M 0,7.5 L 6,0 L 12,7.5"_qs;
}

void tst_RecordMouseEffects::chevronPathText()
{
    QFETCH(bool, up);
    QFETCH(double, k);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(RecordMouseEffects::ChevronPathText(up, k), text);
    QLocale::setDefault(QLocale::c());
}

void tst_RecordMouseEffects::nothingHappensOnceClosed()
{
    Fixture f;
    f.Effects.MouseDown({200, 200}, 0);
    f.Effects.Close();
    QVERIFY(!f.Effects.LeftHold());
    f.Effects.MouseDown({220, 220}, 1);
    f.Effects.Wheel({220, 220}, true);
    QVERIFY(!f.Effects.RightHold());
    QVERIFY(!f.Effects.ScrollVisual());
    // Steps queued before the close leave the layer alone.
    const int before = f.ShownClicks();
    f.RunSteps(RecordMouseEffects::RemoveAfterFadeMs);
    QCOMPARE(f.ShownClicks(), before);
}

QTEST_MAIN(tst_RecordMouseEffects)
#include "tst_RecordMouseEffects.moc"
