#include "core/capture/selection/WatermarkEffect.h"

#include <QTest>

using Ostrane::Core::Capture::WatermarkConfig;
using Ostrane::Core::Capture::WatermarkEffect;
using Ostrane::Core::Capture::WatermarkPosition;

namespace {

QImage Black(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    return image;
}

// The bounding box of every pixel that is no longer black, and the
// brightest red value found.
struct Painted
{
    QRect Box;
    int MaxRed = 0;
};

Painted PaintedArea(const QImage& image)
{
    Painted painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int red = qRed(image.pixel(x, y));
            if (red == 0)
                continue;
            painted.Box |= QRect(x, y, 1, 1);
            painted.MaxRed = std::max(painted.MaxRed, red);
        }
    }
    return painted;
}

} // namespace

class tst_WatermarkEffect : public QObject
{
    Q_OBJECT

private slots:
    void textColour_data();
    void textColour();
    void displayNames();
    void tryParsePosition_data();
    void tryParsePosition();
    void anchorOrigin_data();
    void anchorOrigin();
    void tileCount_data();
    void tileCount();
    void tileCentresTurnTheLattice();
    void anchoredTextSitsAtItsCorner();
    void tiledTextCoversTheSurface();
    void nothingIsDrawnWithoutTextOrHeight();
};

void tst_WatermarkEffect::textColour_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("default rounds 76.5 to even") << 30 << 0xFFFFFFFFu << qRgba(255, 255, 255, 76);
    QTest::newRow("opacity 0 is used as 5") << 0 << 0xFFFFFFFFu << qRgba(255, 255, 255, 13);
    QTest::newRow("opacity 250 is used as 100") << 250 << 0xFF102030u << qRgba(16, 32, 48, 255);
    QTest::newRow("colour alpha scales") << 50 << 0x80FF0000u << qRgba(255, 0, 0, 64);
}

void tst_WatermarkEffect::textColour()
{
    QFETCH(int, opacity);
    QFETCH(QRgb, color);
    QFETCH(QRgb, expected);
    WatermarkConfig config;
    config.Opacity = opacity;
    config.ColorArgb = color;
    QCOMPARE(WatermarkEffect::TextColorOf(config), expected);
}

void tst_WatermarkEffect::displayNames()
{
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::Tile), u"平铺"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::BottomRight), u"右下角"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::BottomLeft), u"左下角"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::TopRight), u"右上角"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::TopLeft), u"左上角"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::TopCenter), u"顶部居中"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::BottomCenter), u"底部居中"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(WatermarkPosition::Center), u"居中"_qs);
    QCOMPARE(WatermarkEffect::DisplayName(static_cast<WatermarkPosition>(42)), u"居中"_qs);
}

void tst_WatermarkEffect::tryParsePosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<WatermarkPosition>>("position");

    QTest::newRow("lower case") << u"bottomright"_qs << std::optional(WatermarkPosition::BottomRight);
    QTest::newRow("upper case") << u"CENTER"_qs << std::optional(WatermarkPosition::Center);
    QTest::newRow("member name") << u"TopCenter"_qs << std::optional(WatermarkPosition::TopCenter);
    QTest::newRow("leading blank") << u" Tile"_qs << std::optional<WatermarkPosition>();
    QTest::newRow("display name") << u"平铺"_qs << std::optional<WatermarkPosition>();
    QTest::newRow("empty") << QString() << std::optional<WatermarkPosition>();
}

void tst_WatermarkEffect::tryParsePosition()
{
    QFETCH(QString, text);
    QFETCH(std::optional<WatermarkPosition>, position);
    QCOMPARE(WatermarkEffect::TryParsePosition(text), position);
}

void tst_WatermarkEffect::anchorOrigin_data()
{
    QTest::addColumn<WatermarkPosition>("position");
    QTest::addColumn<float>("textHeight");
    QTest::addColumn<QPointF>("origin");

    // Surface 1000 x 500, text 200 wide.
    QTest::newRow("bottom right") << WatermarkPosition::BottomRight << 24.0f << QPointF(776, 452);
    QTest::newRow("bottom left") << WatermarkPosition::BottomLeft << 24.0f << QPointF(24, 452);
    QTest::newRow("top right") << WatermarkPosition::TopRight << 24.0f << QPointF(776, 24);
    QTest::newRow("top left") << WatermarkPosition::TopLeft << 24.0f << QPointF(24, 24);
    QTest::newRow("top centre") << WatermarkPosition::TopCenter << 24.0f << QPointF(400, 24);
    QTest::newRow("bottom centre") << WatermarkPosition::BottomCenter << 24.0f << QPointF(400, 452);
    QTest::newRow("centre") << WatermarkPosition::Center << 24.0f << QPointF(400, 238);
    QTest::newRow("tile falls back to centre") << WatermarkPosition::Tile << 24.0f << QPointF(400, 238);
    QTest::newRow("margin rounds half to even") << WatermarkPosition::TopLeft << 24.5f << QPointF(24, 24);
}

void tst_WatermarkEffect::anchorOrigin()
{
    QFETCH(WatermarkPosition, position);
    QFETCH(float, textHeight);
    QFETCH(QPointF, origin);
    QCOMPARE(WatermarkEffect::AnchorOriginOf(position, 1000, 500, 200, textHeight), origin);
}

void tst_WatermarkEffect::tileCount_data()
{
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<QSizeF>("text");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("count");

    QTest::newRow("15 rows of 3") << QSizeF(1000, 500) << QSizeF(200, 24) << 300 << 45;
    QTest::newRow("spacing 100: 45 rows of 7") << QSizeF(1000, 500) << QSizeF(200, 24) << 100 << 315;
    QTest::newRow("spacing 50 behaves as 100") << QSizeF(1000, 500) << QSizeF(200, 24) << 50 << 315;
    QTest::newRow("spacing 5000 behaves as 1000") << QSizeF(1000, 500) << QSizeF(200, 24) << 5000 << 10;
    QTest::newRow("rows are never cut") << QSizeF(4000, 3000) << QSizeF(1, 1) << 100 << 4950;
    QTest::newRow("columns are cut") << QSizeF(4000, 3000) << QSizeF(1, 20) << 100 << 248 * 16;
    QTest::newRow("zero width surface") << QSizeF(0, 500) << QSizeF(200, 24) << 300 << 0;
    QTest::newRow("zero text height") << QSizeF(1000, 500) << QSizeF(200, 0) << 300 << 0;
}

void tst_WatermarkEffect::tileCount()
{
    QFETCH(QSizeF, surface);
    QFETCH(QSizeF, text);
    QFETCH(int, spacing);
    QFETCH(int, count);
    const auto centers =
        WatermarkEffect::TileCenters(surface.width(), surface.height(), text.width(), text.height(), spacing);
    QCOMPARE(centers.size(), count);
}

void tst_WatermarkEffect::tileCentresTurnTheLattice()
{
    const auto centers = WatermarkEffect::TileCenters(1000, 500, 200, 24, 300);
    const auto near = [](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
    };
    QVERIFY(near(centers[0], QPointF(-12.412122, 63.323810)));
    QVERIFY(near(centers[3], QPointF(250.631601, -97.896536))); // odd rows shift by half a step
    QVERIFY(near(centers[44], QPointF(1548.879651, -72.440692)));
}

void tst_WatermarkEffect::anchoredTextSitsAtItsCorner()
{
    WatermarkConfig config;
    config.Text = u"WWWW"_qs;
    config.FontSize = 20;
    config.Position = WatermarkPosition::BottomRight;
    QImage image = Black(300, 150);
    WatermarkEffect::Apply(image, config);
    const Painted painted = PaintedArea(image);
    QVERIFY(!painted.Box.isEmpty());
    QCOMPARE(painted.MaxRed, 76); // white at alpha 76 over black
    // Inside the 20 px margin from the right, and in the bottom strip.
    QVERIFY2(painted.Box.right() < 300 - 20 + 2, qPrintable(QString::number(painted.Box.right())));
    QVERIFY2(painted.Box.left() > 150, qPrintable(QString::number(painted.Box.left())));
    QVERIFY2(painted.Box.top() >= 150 - 20 - 20 - 2, qPrintable(QString::number(painted.Box.top())));
    QVERIFY(painted.Box.bottom() < 150 - 20 + 8);
}

void tst_WatermarkEffect::tiledTextCoversTheSurface()
{
    WatermarkConfig config;
    config.Text = u"AB"_qs;
    config.FontSize = 10;
    config.Opacity = 100;
    QImage image = Black(200, 100);
    WatermarkEffect::Apply(image, config);
    for (const QRect& quarter :
         {QRect(0, 0, 100, 50), QRect(100, 0, 100, 50), QRect(0, 50, 100, 50), QRect(100, 50, 100, 50)}) {
        const Painted painted = PaintedArea(image.copy(quarter));
        QVERIFY(!painted.Box.isEmpty());
    }
}

void tst_WatermarkEffect::nothingIsDrawnWithoutTextOrHeight()
{
    QImage image = Black(100, 100);
    WatermarkEffect::Apply(image, WatermarkConfig{});
    WatermarkConfig flat;
    flat.Text = u"AB"_qs;
    flat.FontSize = 0;
    WatermarkEffect::Apply(image, flat);
    QVERIFY(PaintedArea(image).Box.isEmpty());
    QImage empty;
    WatermarkEffect::Apply(empty, flat);
    QVERIFY(empty.isNull());
}

QTEST_MAIN(tst_WatermarkEffect)
#include "tst_WatermarkEffect.moc"
