// The canvas of a run without the screen: frames of a page whose lines are
// each one colour, applied at known positions.
#include "longscroll/AxisGeometry.h"
#include "longscroll/LegacyLongScrollSession.h"

#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollOptions.h"
#include "support/TestSupport.h"

#include "StitchingSupport.h"

#include <QTest>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;

namespace {

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] ^ q[col]) & 0x00FFFFFFu)
                return false;
    }
    return true;
}

} // namespace

class tst_LegacyLongScrollSessionCanvas : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { LongScrollBudget::SetAvailableBytesSource({}); }

    void fixedLayerHeights_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("both stand") << true << 0.12 << 120 << 96 << 96;
        QTest::newRow("the room is shared") << true << 0.3 << 300 << 140 << 140;
        QTest::newRow("the limit holds") << true << 0.3 << 120 << 120 << 120;
        QTest::newRow("off") << false << 0.3 << 120 << 0 << 0;
    }
    void fixedLayerHeights()
    {
        QFETCH(bool, enabled);
        QFETCH(double, ratio);
        QFETCH(int, limit);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(480, 800), {}, [&](LongScrollOptions& o) {
            o.EnableFixedLayers = enabled;
            o.FixedLeadingRatio = ratio;
            o.FixedTrailingRatio = ratio;
            o.MaxFixedLayerAlongLengthPx = limit;
        });
        int t = -1;
        int b = -1;
        session->CalculateFixedLayerHeights(800, t, b);
        QCOMPARE(t, top);
        QCOMPARE(b, bottom);
        // The canvas starts from the middle between them.
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 480, 800);
        QVERIFY(session->StartCanvas(page));
        QCOMPARE(session->CanvasLength(), 800 - top - bottom);
        QCOMPARE(session->StatusText(),
                 enabled ? QStringLiteral("画布初始化（固定层模式）") : QStringLiteral("画布初始化"));
        QVERIFY(SamePixels(session->ComposeCanvas(), page));
    }

    // The middle between fixed layers is read where it lies: the frame's own
    // pixels, not a copy.
    void theMiddleIsWrappedInPlace_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("middle");
        QTest::newRow("down, both bands") << int(ScrollAxis::Vertical) << 60 << 30 << 510;
        QTest::newRow("down, a header only") << int(ScrollAxis::Vertical) << 60 << 0 << 540;
        QTest::newRow("right, both bands") << int(ScrollAxis::Horizontal) << 40 << 25 << 535;
        QTest::newRow("nothing left") << int(ScrollAxis::Vertical) << 400 << 300 << 0;
    }
    void theMiddleIsWrappedInPlace()
    {
        QFETCH(int, axis);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, middle);
        const ScrollAxis scroll = ScrollAxis(axis);
        const QImage frame = UniformLinesPage(scroll, 240, 600);
        const auto session = StitchingSession(scroll, frame.size());
        const QImage wrapped = session->WrapScrollableMiddle(frame, top, bottom);
        if (middle == 0) {
            QVERIFY(wrapped.isNull());
            return;
        }
        const bool horizontal = scroll == ScrollAxis::Horizontal;
        const QRect area = horizontal ? QRect(top, 0, middle, 240) : QRect(0, top, 240, middle);
        QCOMPARE(wrapped.size(), area.size());
        QCOMPARE(wrapped.constBits(), frame.constScanLine(area.y()) + area.x() * 4);
        QVERIFY(SamePixels(wrapped, frame.copy(area)));
    }

    void aStepAddsItsLinesWithOverlap_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("stripLength");
        QTest::addColumn<int>("overlap");
        QTest::newRow("down 50 of 900") << int(ScrollAxis::Vertical) << 900 << 50 << 300 << 250;
        QTest::newRow("right 50 of 600") << int(ScrollAxis::Horizontal) << 600 << 50 << 50 << 0;
    }
    void aStepAddsItsLinesWithOverlap()
    {
        QFETCH(int, axis);
        QFETCH(int, along);
        QFETCH(int, step);
        QFETCH(int, stripLength);
        QFETCH(int, overlap);
        const ScrollAxis scroll = ScrollAxis(axis);
        const QImage page = UniformLinesPage(scroll, 240, along + step);
        const auto session = StitchingSession(scroll, AxisGeometry::ToPhysicalSize(scroll, along, 240));
        QVERIFY(session->StartCanvas(Crop(page, scroll, 0, along)));
        bool covered = true;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, scroll, step, along), step, false, covered));
        QVERIFY(!covered);
        const auto strips = session->StripPlacements();
        QCOMPARE(strips.size(), size_t(2));
        QCOMPARE(strips[1].AlongOffset, along - overlap);
        QCOMPARE(strips[1].AlongLength, stripLength);
        QCOMPARE(strips[1].OverlapLength, overlap);
        QCOMPARE(session->CanvasLength(), along + step);
        QCOMPARE(session->ViewportPosition(), step);
        QCOMPARE(session->StatusText(), QStringLiteral("底部扩展 +%1px").arg(step));
        QVERIFY(SamePixels(session->ComposeCanvas(), page));
    }

    void leadingGrowthShiftsEveryStrip()
    {
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 1400);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 900));
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 300, 900)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 400, 900), 100, false, covered));
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 250, 900), -50, true, covered));
        const auto strips = session->StripPlacements();
        QCOMPARE(strips.size(), size_t(3));
        QCOMPARE(strips[0].AlongOffset, 50);
        QCOMPARE(strips[1].AlongOffset, 50 + 900 - 200);
        QCOMPARE(strips[2].AlongOffset, 0);
        QCOMPARE(strips[2].AlongLength, 300);
        QCOMPARE(session->CanvasStart(), -50);
        QCOMPARE(session->CanvasLength(), 1050);
        QCOMPARE(session->StatusText(), QStringLiteral("顶部扩展 +50px"));
        QVERIFY(SamePixels(session->ComposeCanvas(), page.copy(0, 250, 240, 1050)));
    }

    void refusalsLeaveTheCanvas_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("dirUp");
        QTest::addColumn<int>("frameLength");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("covered");
        // After a start at 0 and a step to 50: the canvas holds 0..950.
        QTest::newRow("back inside") << 20 << true << 900 << QStringLiteral("视口平移") << true;
        QTest::newRow("down by nothing") << 50 << false << 900 << QStringLiteral("滚动方向相反") << false;
        QTest::newRow("up, said down") << 40 << false << 900 << QStringLiteral("滚动方向相反") << false;
        QTest::newRow("up past the end") << 10 << true << 1000 << QStringLiteral("单侧越界") << false;
        QTest::newRow("past both ends") << -10 << true << 1000 << QStringLiteral("视口越界") << false;
    }
    void refusalsLeaveTheCanvas()
    {
        QFETCH(int, position);
        QFETCH(bool, dirUp);
        QFETCH(int, frameLength);
        QFETCH(QString, status);
        QFETCH(bool, covered);
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 1200);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 900));
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 900)));
        bool moved = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 50, 900), 50, false, moved));
        const QImage before = session->ComposeCanvas();
        QVERIFY(!session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, std::max(position, 0), frameLength),
                                                position, dirUp, moved));
        QCOMPARE(moved, covered);
        QCOMPARE(session->StatusText(), status);
        QCOMPARE(session->ViewportPosition(), covered ? position : 50);
        QCOMPARE(session->CanvasLength(), 950);
        QVERIFY(SamePixels(session->ComposeCanvas(), before));
    }

    // A region so wide that the length limit is 28 lines.
    void theLengthLimitTakesTheNextLinesOnly()
    {
        LongScrollBudget::SetAvailableBytesSource([] { return qint64(0); });
        constexpr int Cross = 250000;
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(Cross, 1), {},
                                              [](LongScrollOptions& o) { o.MaxFixedLayerAlongLengthPx = 120; });
        QCOMPARE(session->Options().MaxAlongLengthPx(), 28);
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, Cross, 40);
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 20)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 15, 20), 15, false, covered));
        QCOMPARE(session->CanvasLength(), 28);
        QVERIFY(session->MaximumReached());
        QVERIFY(SamePixels(session->ComposeCanvas(), page.copy(0, 0, Cross, 28)));
        QVERIFY(!session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 20, 20), 20, false, covered));
        QCOMPARE(session->StatusText(), QStringLiteral("已达长度上限"));
    }
};

QTEST_GUILESS_MAIN(tst_LegacyLongScrollSessionCanvas)
#include "tst_LegacyLongScrollSessionCanvas.moc"
