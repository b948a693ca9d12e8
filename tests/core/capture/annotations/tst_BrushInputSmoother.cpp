#include "core/capture/annotations/BrushInputSmoother.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

class tst_BrushInputSmoother : public QObject
{
    Q_OBJECT

private slots:
    void filtersAfterTheFirstSample()
    {
        BrushInputSmoother smoother;
        QCOMPARE(smoother.Push({10, 10}, 1000, 0.4), FloatPoint(10, 10));
        // The same time stamp changes nothing.
        QCOMPARE(smoother.Push({50, 50}, 1000, 0.4), FloatPoint(10, 10));
        const FloatPoint next = smoother.Push({20, 10}, 1016, 0.4);
        QVERIFY(next.X > 10 && next.X < 20);
        QCOMPARE(next.Y, 10.0f);

        smoother.Reset();
        QCOMPARE(smoother.Push({70, 80}, 2000, 0.4), FloatPoint(70, 80));
    }

    void noSmoothingPassesEveryPoint()
    {
        BrushInputSmoother smoother;
        for (int i = 0; i < 5; ++i) {
            const FloatPoint p(static_cast<float>(i * 7), static_cast<float>(i * i));
            QCOMPARE(smoother.Push(p, 1000 + i * 10, 0), p);
        }
    }

    void keepsPointsApart()
    {
        const QList<StrokePoint> points{{0, 0, 1}, {3, 4, 2}};
        QVERIFY(BrushInputSmoother::ShouldAddPoint({}, {0, 0}, 0.5f));
        QVERIFY(!BrushInputSmoother::ShouldAddPoint(points, {3.2f, 4.2f}, 0.5f));
        QVERIFY(BrushInputSmoother::ShouldAddPoint(points, {3.3f, 4.4f}, 0.5f));
        QVERIFY(std::abs(BrushInputSmoother::Alpha(1, 1 / (2 * M_PI)) - 0.5) < 1e-12);
    }
};

QTEST_GUILESS_MAIN(tst_BrushInputSmoother)
#include "tst_BrushInputSmoother.moc"
