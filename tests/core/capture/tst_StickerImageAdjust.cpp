#include "core/capture/StickerImageAdjust.h"

#include <QTest>
#include <QTransform>

#include <functional>
#include <stdexcept>

using Ostrane::Core::Capture::RotateFlipType;
using Ostrane::Core::Capture::StickerImageAdjust;
using Ostrane::Core::Capture::StickerImageAdjustState;

Q_DECLARE_METATYPE(StickerImageAdjustState)
Q_DECLARE_METATYPE(RotateFlipType)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Every pixel different, alpha included, so any misplaced pixel shows.
QImage Distinct(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 17 & 255, y * 29 & 255, (x + y * width) & 255, 128 + x + y));
    }
    return image;
}

// Where source pixel (x, y) lands under "mirror, then turn clockwise".
QPoint Target(const StickerImageAdjustState& state, int x, int y, int width, int height)
{
    if (state.FlipH)
        x = width - 1 - x;
    if (state.FlipV)
        y = height - 1 - y;
    int w = width, h = height;
    for (int turn = 0; turn < state.RotationDeg / 90; ++turn) {
        const int nx = h - 1 - y, ny = x;
        x = nx;
        y = ny;
        std::swap(w, h);
    }
    return QPoint(x, y);
}

StickerImageAdjustState Geometry(int rotation, bool flipH, bool flipV)
{
    return StickerImageAdjustState(rotation, flipH, flipV, false, false, 0);
}

} // namespace

class tst_StickerImageAdjust : public QObject
{
    Q_OBJECT

private slots:
    void geometryMirrorsFirstThenTurns_data();
    void geometryMirrorsFirstThenTurns();
    void largePicturesTurnInStripsExactly_data();
    void largePicturesTurnInStripsExactly();
    void rotateFlipTable_data();
    void rotateFlipTable();
    void sameResults_data();
    void sameResults();
    void stateOperations_data();
    void stateOperations();
    void channelValues_data();
    void channelValues();
    void colourLeavesAlphaAndConvertsOpaquePictures();
    void nullSourceIsRejected();
};

void tst_StickerImageAdjust::geometryMirrorsFirstThenTurns_data()
{
    QTest::addColumn<StickerImageAdjustState>("state");
    for (int rotation : {0, 90, 180, 270}) {
        for (int mirrors = 0; mirrors < 4; ++mirrors) {
            const bool h = mirrors & 1, v = mirrors & 2;
            QTest::addRow("rot %d flipH %d flipV %d", rotation, h, v) << Geometry(rotation, h, v);
        }
    }
}

void tst_StickerImageAdjust::geometryMirrorsFirstThenTurns()
{
    QFETCH(StickerImageAdjustState, state);
    const QImage source = Distinct(5, 3);
    const QImage result = StickerImageAdjust::Apply(source, state);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QCOMPARE(result.size(), state.SwapsAxes() ? QSize(3, 5) : QSize(5, 3));
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QPoint at = Target(state, x, y, source.width(), source.height());
            QCOMPARE(result.pixel(at), source.pixel(x, y));
        }
    }
}

void tst_StickerImageAdjust::largePicturesTurnInStripsExactly_data()
{
    QTest::addColumn<StickerImageAdjustState>("state");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("right turn") << Geometry(90, false, false) << QImage::Format_ARGB32;
    QTest::newRow("left turn of an opaque picture") << Geometry(270, false, false) << QImage::Format_RGB32;
    QTest::newRow("mirror then turn") << Geometry(90, true, false) << QImage::Format_ARGB32;
}

void tst_StickerImageAdjust::largePicturesTurnInStripsExactly()
{
    QFETCH(StickerImageAdjustState, state);
    QFETCH(QImage::Format, format);
    // Above the size that turns in parallel strips, with an odd width.
    QImage source(1291, 857, format);
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            row[x] = qRgba(x & 255, y & 255, (x * 7 + y) & 255, format == QImage::Format_RGB32 ? 255 : (x + y) & 255);
    }
    const QImage result = StickerImageAdjust::Apply(source, state);
    QCOMPARE(result.size(), QSize(857, 1291));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1290, 0), QPoint(0, 856), QPoint(1290, 856), QPoint(645, 428),
                            QPoint(161, 300), QPoint(162, 300), QPoint(1129, 1)}) {
        const QPoint at = Target(state, p.x(), p.y(), source.width(), source.height());
        QCOMPARE(result.pixel(at), source.pixel(p));
    }
    // Every pixel as QImage's own whole-picture turn gives it.
    QImage mirrored = source.convertToFormat(QImage::Format_ARGB32).mirrored(state.FlipH, state.FlipV);
    QCOMPARE(result, mirrored.transformed(QTransform().rotate(state.RotationDeg)));
}

void tst_StickerImageAdjust::rotateFlipTable_data()
{
    QTest::addColumn<StickerImageAdjustState>("state");
    QTest::addColumn<RotateFlipType>("type");
    QTest::newRow("identity") << Geometry(0, false, false) << RotateFlipType::RotateNoneFlipNone;
    QTest::newRow("0 flipH") << Geometry(0, true, false) << RotateFlipType::RotateNoneFlipX;
    QTest::newRow("0 flipV") << Geometry(0, false, true) << RotateFlipType::RotateNoneFlipY;
    QTest::newRow("0 both") << Geometry(0, true, true) << RotateFlipType::Rotate180FlipNone;
    QTest::newRow("90") << Geometry(90, false, false) << RotateFlipType::Rotate90FlipNone;
    QTest::newRow("90 flipH") << Geometry(90, true, false) << RotateFlipType::Rotate90FlipY;
    QTest::newRow("90 flipV") << Geometry(90, false, true) << RotateFlipType::Rotate90FlipX;
    QTest::newRow("90 both") << Geometry(90, true, true) << RotateFlipType::Rotate270FlipNone;
    QTest::newRow("180 flipH") << Geometry(180, true, false) << RotateFlipType::RotateNoneFlipY;
    QTest::newRow("180 flipV") << Geometry(180, false, true) << RotateFlipType::RotateNoneFlipX;
    QTest::newRow("270 flipH") << Geometry(270, true, false) << RotateFlipType::Rotate270FlipY;
    QTest::newRow("270 flipV") << Geometry(270, false, true) << RotateFlipType::Rotate270FlipX;
    QTest::newRow("-90 normalised") << Geometry(-90, false, false) << RotateFlipType::Rotate270FlipNone;
    QTest::newRow("450 normalised") << Geometry(450, false, false) << RotateFlipType::Rotate90FlipNone;
    QTest::newRow("45 is none") << Geometry(45, true, false) << RotateFlipType::RotateNoneFlipNone;
}

void tst_StickerImageAdjust::rotateFlipTable()
{
    QFETCH(StickerImageAdjustState, state);
    QFETCH(RotateFlipType, type);
    QCOMPARE(StickerImageAdjust::ToRotateFlip(state), type);
}

void tst_StickerImageAdjust::sameResults_data()
{
    QTest::addColumn<std::function<StickerImageAdjustState(StickerImageAdjustState)>>("steps");
    QTest::addColumn<StickerImageAdjustState>("equals");
    using Steps = std::function<StickerImageAdjustState(StickerImageAdjustState)>;
    QTest::newRow("four quarter turns") << Steps([](StickerImageAdjustState s) {
        return s.RotateClockwise().RotateClockwise().RotateClockwise().RotateClockwise();
    }) << StickerImageAdjustState();
    QTest::newRow("both mirrors are a half turn")
        << Steps([](StickerImageAdjustState s) { return s.ToggleFlipScreenH().ToggleFlipScreenV(); })
        << Geometry(180, false, false);
    QTest::newRow("left and right turn cancel")
        << Steps([](StickerImageAdjustState s) { return s.RotateCounterClockwise().RotateClockwise(); })
        << StickerImageAdjustState();
    // After a quarter turn a left-right mirror on screen is the source's top-bottom one.
    QTest::newRow("screen mirror after a turn")
        << Steps([](StickerImageAdjustState s) { return s.RotateClockwise().ToggleFlipScreenH(); })
        << Geometry(90, false, true);
}

void tst_StickerImageAdjust::sameResults()
{
    using Steps = std::function<StickerImageAdjustState(StickerImageAdjustState)>;
    QFETCH(Steps, steps);
    QFETCH(StickerImageAdjustState, equals);
    const QImage source = Distinct(7, 4);
    const StickerImageAdjustState state = steps(StickerImageAdjustState());
    QCOMPARE(StickerImageAdjust::Apply(source, state), StickerImageAdjust::Apply(source, equals));
    if (equals.IsIdentity()) {
        QVERIFY(state.IsIdentity());
        QCOMPARE(StickerImageAdjust::Apply(source, state), source);
    }
}

void tst_StickerImageAdjust::stateOperations_data()
{
    QTest::addColumn<StickerImageAdjustState>("state");
    QTest::addColumn<StickerImageAdjustState>("expected");
    const StickerImageAdjustState coloured(90, true, false, true, true, 30);
    QTest::newRow("reset geometry keeps colour")
        << coloured.ResetGeometry() << StickerImageAdjustState(0, false, false, true, true, 30);
    QTest::newRow("brightness keeps the rest")
        << coloured.WithBrightness(-15) << StickerImageAdjustState(90, true, false, true, true, -15);
    QTest::newRow("screen V after a turn toggles FlipH")
        << Geometry(270, true, false).ToggleFlipScreenV() << Geometry(270, false, false);
    QTest::newRow("counter-clockwise from 0")
        << Geometry(0, false, false).RotateCounterClockwise() << Geometry(270, false, false);
}

void tst_StickerImageAdjust::stateOperations()
{
    QFETCH(StickerImageAdjustState, state);
    QFETCH(StickerImageAdjustState, expected);
    QCOMPARE(state, expected);
}

void tst_StickerImageAdjust::channelValues_data()
{
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<bool>("grayscale");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("+50: 100 to 178 (177.5 to even)")
        << qRgba(100, 100, 100, 255) << false << false << 50 << qRgba(178, 178, 178, 255);
    QTest::newRow("-50: 100 to 50") << qRgba(100, 100, 100, 255) << false << false << -50 << qRgba(50, 50, 50, 255);
    QTest::newRow("+30 keeps 255, 76.5 to even")
        << qRgba(255, 0, 255, 255) << false << false << 30 << qRgba(255, 76, 255, 255);
    QTest::newRow("beyond 100 acts as 100")
        << qRgba(1, 2, 3, 255) << false << false << 250 << qRgba(255, 255, 255, 255);
    QTest::newRow("beyond -100 acts as -100") << qRgba(200, 2, 3, 255) << false << false << -250 << qRgba(0, 0, 0, 255);
    QTest::newRow("grey of pure red is 54") << qRgba(255, 0, 0, 255) << true << false << 0 << qRgba(54, 54, 54, 255);
    QTest::newRow("invert") << qRgba(10, 20, 30, 255) << false << true << 0 << qRgba(245, 235, 225, 255);
    // Grey first, then invert, then brightness: 54 -> 201 -> 201 + 54 * 0.5 = 228.
    QTest::newRow("grey, invert, brighten in order")
        << qRgba(255, 0, 0, 255) << true << true << 50 << qRgba(228, 228, 228, 255);
    QTest::newRow("transparent keeps alpha, colour mapped")
        << qRgba(100, 0, 0, 0) << false << true << 0 << qRgba(155, 255, 255, 0);
}

void tst_StickerImageAdjust::channelValues()
{
    QFETCH(QRgb, input);
    QFETCH(bool, grayscale);
    QFETCH(bool, invert);
    QFETCH(int, brightness);
    QFETCH(QRgb, expected);
    QImage image(2, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 0, input);
    StickerImageAdjust::ApplyColor(image, grayscale, invert, brightness);
    QCOMPARE(image.pixel(1, 0), expected);
    // Through Apply as well, on a picture it does not change.
    image.setPixel(1, 0, input);
    const QImage before = image.copy();
    const QImage applied =
        StickerImageAdjust::Apply(image, StickerImageAdjustState(0, false, false, grayscale, invert, brightness));
    QCOMPARE(applied.pixel(1, 0), expected);
    QCOMPARE(image, before);
}

void tst_StickerImageAdjust::colourLeavesAlphaAndConvertsOpaquePictures()
{
    QImage opaque(3, 3, QImage::Format_RGB32);
    opaque.fill(qRgb(100, 100, 100));
    const QImage result = StickerImageAdjust::Apply(opaque, StickerImageAdjustState(0, false, false, false, false, 50));
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QCOMPARE(result.pixel(2, 2), qRgba(178, 178, 178, 255));

    const QImage distinct = Distinct(9, 5);
    QImage colour = distinct.copy();
    StickerImageAdjust::ApplyColor(colour, true, true, -30);
    for (int y = 0; y < distinct.height(); ++y) {
        for (int x = 0; x < distinct.width(); ++x)
            QCOMPARE(qAlpha(colour.pixel(x, y)), qAlpha(distinct.pixel(x, y)));
    }
}

void tst_StickerImageAdjust::nullSourceIsRejected()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, StickerImageAdjust::Apply(QImage(), StickerImageAdjustState()));
}

QTEST_GUILESS_MAIN(tst_StickerImageAdjust)
#include "tst_StickerImageAdjust.moc"
