#include "windows/recording/VideoStickerGeometry.h"

#include <QTest>

using Ostrane::Windows::VideoStickerGeometry;
using Ostrane::Windows::VideoStickerPlacement;
using namespace Qt::StringLiterals;

namespace {

const QRect Work(0, 0, 1920, 1040);
const QSizeF Toolbar(300, 44);

} // namespace

class tst_VideoStickerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void plateSizes_data();
    void plateSizes();
    void aBigRegionIsScaledAndCentred_data();
    void aBigRegionIsScaledAndCentred();
    void aFittingRegionKeepsThePlateOverIt_data();
    void aFittingRegionKeepsThePlateOverIt();
    void aTinyFitLeavesThePlateUnscaled();
    void plateRadius_data();
    void plateRadius();
    void aMissingMasterFallsBackToTheRegion();
    void theWindowStaysInTheWorkArea();
};

void tst_VideoStickerGeometry::plateSizes_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("master");
    QTest::addColumn<QSizeF>("plate");
    QTest::newRow("tiny, 1") << 1.0 << QRect(500, 400, 40, 30) << QSize(40, 30) << QSizeF(120, 90);
    QTest::newRow("tiny, 1.5") << 1.5 << QRect(500, 400, 60, 45) << QSize(60, 45) << QSizeF(120, 90);
    QTest::newRow("flat, 1") << 1.0 << QRect(500, 400, 400, 40) << QSize(400, 40) << QSizeF(900, 90);
    QTest::newRow("flat, 1.5") << 1.5 << QRect(300, 400, 450, 90) << QSize(450, 90) << QSizeF(450, 90);
    QTest::newRow("plain, 1.5") << 1.5 << QRect(300, 300, 600, 300) << QSize(600, 300) << QSizeF(400, 200);
}

void tst_VideoStickerGeometry::plateSizes()
{
    QFETCH(double, scale);
    QFETCH(QRect, region);
    QFETCH(QSize, master);
    QFETCH(QSizeF, plate);
    const VideoStickerPlacement placement = VideoStickerGeometry::Place(region, scale, master, Toolbar, Work, 0);
    QCOMPARE(QSizeF(placement.PlateWidth, placement.PlateHeight), plate);
    QVERIFY(placement.ScaleLog.isEmpty());
}

void tst_VideoStickerGeometry::aBigRegionIsScaledAndCentred_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
}

void tst_VideoStickerGeometry::aBigRegionIsScaledAndCentred()
{
    QFETCH(double, scale);
    const QRect region(0, 0, 1700, 900);
    const VideoStickerPlacement placement = VideoStickerGeometry::Place(region, scale, region.size(), Toolbar, Work, 0);
    QVERIFY(placement.Big);
    const double fit =
        std::min(((1920 - 40 * scale) / scale) / (1700 / scale), (((1040 - 52 * scale) / scale) - 44) / (900 / scale));
    const double factor = std::min(0.85, fit);
    QCOMPARE(placement.Factor, factor);
    QCOMPARE(placement.PlateWidth, 1700 / scale * factor);
    QCOMPARE(placement.ScaleLog, u"VideoStickerWindow: 选区 1700×900 为大选区，预览缩到工作区中央，显示尺寸 "_s +
                                     QString::number(factor, 'f', 2) + u"×（母带仍按原始尺寸解码）"_s);
    // Centred in the work area.
    const int width = VideoStickerGeometry::Round(placement.WindowWidth * scale);
    const int height = VideoStickerGeometry::Round(placement.WindowHeight * scale);
    QCOMPARE(placement.Position, QPoint((1920 - width) / 2, (1040 - height) / 2));
}

void tst_VideoStickerGeometry::aFittingRegionKeepsThePlateOverIt_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
}

void tst_VideoStickerGeometry::aFittingRegionKeepsThePlateOverIt()
{
    QFETCH(double, scale);
    const QRect region(600, 300, 640, 360);
    const VideoStickerPlacement placement = VideoStickerGeometry::Place(region, scale, region.size(), Toolbar, Work, 0);
    QVERIFY(!placement.Big);
    QCOMPARE(placement.Factor, 1.0);
    QCOMPARE(placement.PlateWidth, 640 / scale);
    const double offset = VideoStickerGeometry::PlateOffsetX(placement.WindowWidth, placement.PlateWidth);
    QCOMPARE(placement.Position.x() + VideoStickerGeometry::Round(offset * scale), region.x());
    QCOMPARE(placement.Position.y() + VideoStickerGeometry::Round(14 * scale), region.y());
}

void tst_VideoStickerGeometry::aTinyFitLeavesThePlateUnscaled()
{
    // A work area far too small for the plate: the fit is below 0.05.
    const QRect work(0, 0, 200, 200);
    const VideoStickerPlacement placement =
        VideoStickerGeometry::Place(QRect(0, 0, 6000, 100), 1.0, QSize(6000, 100), Toolbar, work, 0);
    QCOMPARE(placement.Factor, 1.0);
    QCOMPARE(placement.PlateWidth, 6000.0);
    QVERIFY(placement.ScaleLog.isEmpty());
}

void tst_VideoStickerGeometry::plateRadius_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("setting");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("radius");
    QTest::newRow("default") << 400.0 << 300.0 << 0 << 1.0 << 11.0;
    QTest::newRow("default, small") << 120.0 << 16.0 << 0 << 1.0 << 8.0;
    QTest::newRow("5 at 1.5") << 400.0 << 300.0 << 5 << 1.5 << 20.0 / 1.5;
    QTest::newRow("clamped to 50") << 4000.0 << 3000.0 << 80 << 1.0 << 200.0;
    QTest::newRow("half the side") << 400.0 << 30.0 << 10 << 1.0 << 15.0;
}

void tst_VideoStickerGeometry::plateRadius()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, setting);
    QFETCH(double, scale);
    QFETCH(double, radius);
    QCOMPARE(VideoStickerGeometry::ComputePlateRadius(width, height, setting, scale), radius);
}

void tst_VideoStickerGeometry::aMissingMasterFallsBackToTheRegion()
{
    const VideoStickerPlacement placement =
        VideoStickerGeometry::Place(QRect(600, 300, 400, 200), 1.0, QSize(), Toolbar, Work, 0);
    QVERIFY(placement.MasterMissing);
    QCOMPARE(QSizeF(placement.PlateWidth, placement.PlateHeight), QSizeF(400, 200));
}

void tst_VideoStickerGeometry::theWindowStaysInTheWorkArea()
{
    // Near the bottom right corner: the toolbar would hang out of the work area.
    const VideoStickerPlacement placement =
        VideoStickerGeometry::Place(QRect(1700, 900, 200, 120), 1.0, QSize(200, 120), Toolbar, Work, 0);
    const double right = placement.WindowWidth - 20;
    const double bottom = placement.WindowHeight - 26;
    QVERIFY(placement.Position.x() + right <= Work.right() + 1);
    QVERIFY(placement.Position.y() + bottom <= Work.bottom() + 1);
    // No work area stored: the union of all.
    const QPoint kept =
        VideoStickerGeometry::ClampIntoWorkArea(QPoint(-5000, -5000), placement.WindowWidth, placement.WindowHeight,
                                                placement.PlateWidth, Toolbar.width(), 1.0, QRect());
    QVERIFY(kept.x() > -5000);
    QVERIFY(kept.y() > -5000);
}

QTEST_MAIN(tst_VideoStickerGeometry)

#include "tst_VideoStickerGeometry.moc"
