#include "longscroll/LongScrollFrameComparer.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace Ostrane::LongScroll;

namespace {

constexpr int Width = 480;
constexpr int Height = 480; // 12 bands of 40 rows along, 8 of 60 columns across

// A page of text-like stripes: every cell has texture.
QImage TextPage()
{
    QImage page(Width, Height, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            if ((y / 3) % 2 == 0 && (x / 5) % 3 != 0)
                row[x] = 0xFF202020u;
        }
    }
    return page;
}

QImage Flat()
{
    QImage page(Width, Height, QImage::Format_RGB32);
    page.fill(qRgb(230, 230, 230));
    return page;
}

// Changes one pixel in each of the cells (along band, cross band) given.
QImage ChangeCells(QImage page, const QList<QPoint>& cells, bool horizontal = false)
{
    for (const QPoint& cell : cells) {
        const int along = cell.x() * (horizontal ? Width : Height) / 12 + 1;
        const int cross = cell.y() * (horizontal ? Height : Width) / 8 + 1;
        const int x = horizontal ? along : cross;
        const int y = horizontal ? cross : along;
        page.setPixel(x, y, qRgb(255, 0, 0));
    }
    return page;
}

QList<QPoint> LowerHalf()
{
    QList<QPoint> cells;
    for (int i = 6; i < 12; ++i)
        for (int j = 0; j < 8; ++j)
            cells.append({i, j});
    return cells;
}

using Make = std::function<std::pair<QImage, QImage>()>;

} // namespace

Q_DECLARE_METATYPE(Make)

class tst_LongScrollFrameComparer : public QObject
{
    Q_OBJECT

private slots:
    void stationaryWithLocalChanges_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("stationary");
        QTest::newRow("identical frames") << Make([] { return std::pair{TextPage(), TextPage()}; }) << false << false;
        QTest::newRow("spinner over two cells") << Make([] {
            return std::pair{TextPage(), ChangeCells(TextPage(), {{5, 3}, {5, 4}})};
        }) << false << true;
        QTest::newRow("spinner, horizontal axis") << Make([] {
            return std::pair{TextPage(), ChangeCells(TextPage(), {{5, 3}, {5, 4}}, true)};
        }) << true << true;
        QTest::newRow("lower half changed") << Make([] {
            return std::pair{TextPage(), ChangeCells(TextPage(), LowerHalf())};
        }) << false << false;
        QTest::newRow("flat frame, one cell changed") << Make([] {
            return std::pair{Flat(), ChangeCells(Flat(), {{5, 3}})};
        }) << false << false;
        QTest::newRow("different sizes") << Make([] {
            return std::pair{TextPage(), TextPage().copy(0, 0, Width, Height - 1)};
        }) << false << false;
        QTest::newRow("too small") << Make([] {
            return std::pair{TextPage().copy(0, 0, 47, 200), ChangeCells(TextPage(), {{1, 1}}).copy(0, 0, 47, 200)};
        }) << false << false;
        QTest::newRow("only the fourth byte differs") << Make([] {
            QImage changed = TextPage();
            for (int y = 0; y < Height; ++y) {
                auto* row = reinterpret_cast<quint32*>(changed.scanLine(y));
                for (int x = 0; x < Width; ++x)
                    row[x] &= 0x00FFFFFFu;
            }
            return std::pair{TextPage(), ChangeCells(changed, {{5, 3}})};
        }) << false << true;
    }
    void stationaryWithLocalChanges()
    {
        QFETCH(Make, make);
        QFETCH(bool, horizontal);
        const auto [previous, current] = make();
        QTEST(LongScrollFrameComparer::StationaryWithLocalChanges(previous, current, horizontal), "stationary");
    }

    void fourthByteNeverCounts()
    {
        const quint32 a[] = {0xFF102030u, 0x00405060u, 0x12000000u, 0xFFFFFFFFu, 0x01020304u};
        const quint32 b[] = {0x00102030u, 0xFF405060u, 0x00000000u, 0x00FFFFFFu, 0xAA020304u};
        QVERIFY(LongScrollFrameComparer::EqualRgb(a, b));
        const quint32 c[] = {0xFF102030u, 0x00405060u, 0x12000000u, 0xFFFFFFFFu, 0x01020305u};
        QVERIFY(!LongScrollFrameComparer::EqualRgb(a, c));
        QVERIFY(!LongScrollFrameComparer::EqualRgb(std::span(a).first(4), a));
    }

    void hasTextureStopsAtTheTwelfthEdge_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("textured");
        QTest::newRow("eleven edges") << 11 << 40 << false;
        QTest::newRow("twelve edges") << 12 << 40 << true;
        QTest::newRow("steps below 16 are no edges") << 30 << 15 << false;
    }
    void hasTextureStopsAtTheTwelfthEdge()
    {
        QFETCH(int, edges);
        QFETCH(int, step);
        QImage image(64, 4, QImage::Format_RGB32);
        image.fill(qRgb(100, 100, 100));
        // Row 1 toggles every two pixels until the wanted number of edges.
        for (int x = 0; x < 64; ++x) {
            const bool bright = std::min(x / 2, edges) % 2 == 1;
            image.setPixel(x, 1, bright ? qRgb(100 + step, 100, 100) : qRgb(100, 100, 100));
        }
        QTEST(LongScrollFrameComparer::HasTexture(image.constBits(), image.bytesPerLine(), 64, 4), "textured");
    }

    void updateKeepsTheLastPixels()
    {
        QImage frame(8, 4, QImage::Format_RGB32);
        frame.fill(qRgb(1, 2, 3));
        QByteArray snapshot;
        QVERIFY(!LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, true));
        QCOMPARE(snapshot.size(), 8 * 4 * 4);
        QVERIFY(LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, true));
        QVERIFY(!LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, false));
        frame.setPixel(3, 3, qRgb(9, 9, 9));
        QVERIFY(!LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, true));
        QVERIFY(LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, true));
    }

    void updateWithASnapshotOfAnotherSizeStartsAgain()
    {
        QImage frame(8, 4, QImage::Format_RGB32);
        frame.fill(qRgb(1, 2, 3));
        QByteArray snapshot(16, '\0');
        QVERIFY(!LongScrollFrameComparer::Update(frame.constBits(), 8, 4, snapshot, true));
        QCOMPARE(snapshot.size(), 128);
    }
};

QTEST_GUILESS_MAIN(tst_LongScrollFrameComparer)
#include "tst_LongScrollFrameComparer.moc"
