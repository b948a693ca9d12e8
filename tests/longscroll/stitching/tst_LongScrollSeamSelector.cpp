#include "longscroll/stitching/LongScrollSeamSelector.h"

#include "longscroll/StitchedStrip.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace Ostrane::LongScroll;

namespace {

constexpr int Width = 64;

// A page whose row y has a detail level: rows in a busy band carry
// alternating columns (edges everywhere), quiet rows are flat.
QImage Page(int height, const std::function<bool(int)>& busy)
{
    QImage page(Width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < Width; ++x)
            row[x] = busy(y) && x % 2 ? 0xFF000000u : 0xFFF0F0F0u;
    }
    return page;
}

std::shared_ptr<StitchedStrip> StripOf(const QImage& page, int alongOffset)
{
    return std::make_shared<StitchedStrip>(std::make_shared<QImage>(page), alongOffset, page.width(), page.height(), 0,
                                           ScrollAxis::Vertical, true);
}

// Marks rows of the frame as changed against the canvas (three pixels each).
QImage Changed(QImage frame, int from, int to)
{
    for (int y = from; y < to; ++y)
        for (int x : {5, 25, 45})
            frame.setPixel(x, y, qRgb(255, 0, 0));
    return frame;
}

int Select(const std::vector<std::shared_ptr<StitchedStrip>>& strips, const QImage& frame, int offset, int proposed,
           int lower, int upper)
{
    std::vector<const StitchedStrip*> view;
    for (const auto& strip : strips)
        view.push_back(strip.get());
    return LongScrollSeamSelector::Select(view, frame, offset, proposed, lower, upper);
}

} // namespace

class tst_LongScrollSeamSelector : public QObject
{
    Q_OBJECT

private slots:
    void reachFollowsTheFrameHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("reach");
        QTest::newRow("400") << 400 << 100;
        QTest::newRow("100 raised") << 100 << 48;
        QTest::newRow("2000 capped") << 2000 << 256;
    }
    void reachFollowsTheFrameHeight()
    {
        QFETCH(int, height);
        QTEST(LongScrollSeamSelector::Reach(height), "reach");
    }

    void aQuietRunOfLittleDetailIsChosen()
    {
        // Busy everywhere but rows 230..259; one changed row flags every block.
        const QImage page = Page(400, [](int y) { return y < 230 || y >= 260; });
        const auto strip = StripOf(page, 0);
        const QImage frame = Changed(page, 205, 206);
        // Window 200..360: the runs that lie wholly in the flat band have no
        // edges; of their candidates (238..252) the nearest to 300 wins.
        QCOMPARE(Select({strip}, frame, 0, 300, 0, 360), 252);
    }

    // Bounds of 0..290 put the proposal itself out of reach: any quiet run
    // would move the seam below 290.
    void noQuietRunKeepsTheProposedSeam()
    {
        const QImage page = Page(400, [](int) { return false; });
        const auto strip = StripOf(page, 0);
        QCOMPARE(Select({strip}, page, 0, 300, 0, 290), 282);
        QCOMPARE(Select({strip}, Changed(page, 0, 400), 0, 300, 0, 290), 300);
    }

    void rowsNoStripCoversAreNeverQuiet()
    {
        const QImage page = Page(400, [](int) { return false; });
        // The canvas ends at 200: the window 200..290 is unowned.
        const auto strip = StripOf(page.copy(0, 0, Width, 200), 0);
        QCOMPARE(Select({strip}, page, 0, 300, 0, 290), 300);
        // Placed 100 rows later on the canvas, the same strip covers it.
        const auto later = StripOf(page.copy(0, 0, Width, 200), 150);
        QCOMPARE(Select({later}, page, 0, 300, 0, 290), 282);
    }

    void equalSumsGoToTheCandidateNearestTheProposal()
    {
        const QImage page = Page(400, [](int) { return false; });
        const auto strip = StripOf(page, 0);
        QCOMPARE(Select({strip}, page, 0, 300, 0, 360), 300);
        // Changed rows 290..339 split the quiet rows: 282 lies nearer than 348.
        QCOMPARE(Select({strip}, Changed(page, 290, 340), 0, 300, 0, 360), 282);
    }

    void theNewestStripOwnsARow()
    {
        const QImage old = Page(400, [](int) { return false; });
        const auto first = StripOf(old, 0);
        const auto second = StripOf(Changed(old, 0, 400), 0);
        QCOMPARE(Select({first, second}, old, 0, 300, 0, 290), 300);
        QCOMPARE(Select({second, first}, old, 0, 300, 0, 290), 282);
    }

    void degenerateInput_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::newRow("empty bounds") << Width << 50 << 50;
        QTest::newRow("narrow frame") << 2 << 0 << 360;
        QTest::newRow("window below 16 rows") << Width << 295 << 305;
    }
    void degenerateInput()
    {
        QFETCH(int, width);
        QFETCH(int, lower);
        QFETCH(int, upper);
        const QImage page = Page(400, [](int) { return false; }).copy(0, 0, width, 400);
        const auto strip = StripOf(page, 0);
        QCOMPARE(Select({strip}, page, 0, 300, lower, upper), 300);
    }
};

QTEST_GUILESS_MAIN(tst_LongScrollSeamSelector)
#include "tst_LongScrollSeamSelector.moc"
