// A fill drawn from its kept image gives exactly the pixels of filling the
// path, over a busy background, on both raster formats windows paint into;
// where it could not (a painter between pixels, faded), nothing is kept. A
// fill larger than a kept image may be (a card, its outline) keeps its middle
// rows once and paints what the fill paints, to a level or two at its edges.
// Straight fills keep none and paint what filling their outline paints.
#include "controls/CachedPathFill.h"
#include "controls/ContinuousCorners.h"

#include "support/ImageDifference.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Ostrane::Controls;

using Tamrix::Test::LargestChannelDifference;

namespace {

// Every pixel different, so that any blend difference shows.
QImage Background(QImage::Format format, const QSize& size = QSize(160, 90))
{
    QImage image(size, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 11) % 256, (x * y) % 256, 255));
    }
    return image;
}

QPainterPath Capsule()
{
    return ContinuousCorners::Create(QRectF(0, 0, 120, 30), CornerRadius(15));
}

// A toolbar's plate, a few rows high, its sides between pixels.
QPainterPath Bar()
{
    return ContinuousCorners::Create(QRectF(0.5, 0.5, 140, 44), CornerRadius(20));
}

// Larger than 256 by 256, its sides between pixels.
QPainterPath Card()
{
    return ContinuousCorners::Create(QRectF(0.5, 0.5, 399, 279), CornerRadius(28));
}

QPainterPath CardOutline()
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ContinuousCorners::Write(ring, QRectF(0, 0, 420, 300), CornerRadius(28));
    ContinuousCorners::Write(ring, QRectF(1.5, 1.5, 417, 297), CornerRadius(26.5));
    return ring;
}

QPainterPath Ring()
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ContinuousCorners::Write(ring, QRectF(0, 0, 100, 60), CornerRadius(12, 6, 12, 0));
    ContinuousCorners::Write(ring, QRectF(1.5, 1.5, 97, 57), CornerRadius(10.5, 4.5, 10.5, 0));
    return ring;
}

void Paint(QImage& target, const QPointF& at, const std::function<void(QPainter&)>& fill)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(at);
    fill(painter);
}

} // namespace

class tst_CachedPathFill : public QObject
{
    Q_OBJECT

private slots:
    void paintsWhatTheFillPaints_data();
    void paintsWhatTheFillPaints();
    void keepsNoImageWhereABlitWouldDiffer_data();
    void keepsNoImageWhereABlitWouldDiffer();
    void aLargeFillKeepsItsMiddleOnce_data();
    void aLargeFillKeepsItsMiddleOnce();
    void aTallFillPaintsWhatTheFillPaints();
    void aGlideKeepsNoImage();
    void aSmallRepaintKeepsNoImage();
    void switchingBackAndForthPaintsEachLook();
    void aStraightFillKeepsNoImage_data();
    void aStraightFillKeepsNoImage();
    void sharingFillsPaintFromEachOthersLooks();
    void aWindowOfManyLooksFindsThemAllAgain();
};

void tst_CachedPathFill::paintsWhatTheFillPaints_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QImage::Format>("format");
    for (const auto& [name, format] :
         {std::pair{"premultiplied", QImage::Format_ARGB32_Premultiplied}, std::pair{"rgb32", QImage::Format_RGB32}}) {
        QTest::addRow("capsule, opaque, %s", name) << Capsule() << QColor(Qt::black) << QPoint(20, 30) << format;
        QTest::addRow("capsule, translucent, %s", name)
            << Capsule() << QColor::fromRgba(0x38FFFFFF) << QPoint(7, 51) << format;
        QTest::addRow("ring, %s", name) << Ring() << QColor::fromRgba(0xCC797EFE) << QPoint(33, 11) << format;
        QTest::addRow("bar, %s", name) << Bar() << QColor::fromRgba(0xF2202020) << QPoint(9, 23) << format;
    }
}

void tst_CachedPathFill::paintsWhatTheFillPaints()
{
    QFETCH(QPainterPath, path);
    QFETCH(QColor, color);
    QFETCH(QPoint, at);
    QFETCH(QImage::Format, format);
    QImage direct = Background(format);
    Paint(direct, at, [&](QPainter& painter) { painter.fillPath(path, color); });
    CachedPathFill cached;
    // Each paint at another whole-pixel place: the image moves with it.
    for (const QPoint& shift : {QPoint(0, 0), QPoint(3, -2), QPoint(0, 0)}) {
        QImage target = Background(format);
        Paint(target, at + shift, [&](QPainter& painter) { cached.Fill(painter, path, color); });
        QImage expected = Background(format);
        Paint(expected, at + shift, [&](QPainter& painter) { painter.fillPath(path, color); });
        QCOMPARE(target, expected);
    }
    QVERIFY(cached.HoldsImage());
}

void tst_CachedPathFill::keepsNoImageWhereABlitWouldDiffer_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("opacity");
    QTest::newRow("between pixels") << QPointF(10.5, 20.25) << 1.0;
    QTest::newRow("faded") << QPointF(10, 20) << 0.5;
}

void tst_CachedPathFill::keepsNoImageWhereABlitWouldDiffer()
{
    QFETCH(QPointF, at);
    QFETCH(double, opacity);
    const QPainterPath path = Capsule();
    CachedPathFill cached;
    for (int i = 0; i < 2; ++i) {
        QImage target = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(target, at, [&](QPainter& painter) {
            painter.setOpacity(opacity);
            cached.Fill(painter, path, Qt::black);
        });
        QImage expected = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(expected, at, [&](QPainter& painter) {
            painter.setOpacity(opacity);
            painter.fillPath(path, Qt::black);
        });
        QCOMPARE(target, expected);
    }
    QVERIFY(!cached.HoldsImage());
}

void tst_CachedPathFill::aLargeFillKeepsItsMiddleOnce_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QImage::Format>("format");
    for (const auto& [name, format] :
         {std::pair{"premultiplied", QImage::Format_ARGB32_Premultiplied}, std::pair{"rgb32", QImage::Format_RGB32}}) {
        QTest::addRow("card, translucent, %s", name) << Card() << QColor::fromRgba(0xF0292632) << format;
        QTest::addRow("card outline, opaque, %s", name) << CardOutline() << QColor::fromRgba(0xFF403A4E) << format;
    }
}

void tst_CachedPathFill::aLargeFillKeepsItsMiddleOnce()
{
    QFETCH(QPainterPath, path);
    QFETCH(QColor, color);
    QFETCH(QImage::Format, format);
    const QSize size(480, 360);
    const QPoint at(21, 17);
    CachedPathFill cached;
    for (const QPoint& shift : {QPoint(0, 0), QPoint(3, -2), QPoint(0, 0)}) {
        QImage target = Background(format, size);
        Paint(target, at + shift, [&](QPainter& painter) { cached.Fill(painter, path, color); });
        QImage expected = Background(format, size);
        Paint(expected, at + shift, [&](QPainter& painter) { painter.fillPath(path, color); });
        QVERIFY(LargestChannelDifference(target, expected) <= 2);
        // The middle, between the corners, is exactly the fill's.
        const QRect middle(at + shift + QPoint(0, 40), QSize(440, 200));
        QCOMPARE(target.copy(middle), expected.copy(middle));
    }
    QVERIFY(cached.HoldsImage());
}

void tst_CachedPathFill::aTallFillPaintsWhatTheFillPaints()
{
    // Kept whole (under the image limit) and taller than one blended slice.
    const QPainterPath path = ContinuousCorners::Create(QRectF(0, 0, 60, 250), CornerRadius(22));
    const QColor color = QColor::fromRgba(0xD0797EFE);
    CachedPathFill cached;
    for (const QPoint& shift : {QPoint(0, 0), QPoint(5, 3), QPoint(0, 0)}) {
        QImage target = Background(QImage::Format_RGB32, QSize(120, 300));
        Paint(target, QPoint(20, 20) + shift, [&](QPainter& painter) { cached.Fill(painter, path, color); });
        QImage expected = Background(QImage::Format_RGB32, QSize(120, 300));
        Paint(expected, QPoint(20, 20) + shift, [&](QPainter& painter) { painter.fillPath(path, color); });
        QCOMPARE(target, expected);
    }
    QVERIFY(cached.HoldsImage());
}

void tst_CachedPathFill::aGlideKeepsNoImage()
{
    const QPainterPath path = Capsule();
    CachedPathFill cached;
    QImage target = Background(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int step = 0; step < 8; ++step)
        cached.Fill(painter, path, QColor(step * 30, 0, 0));
    QVERIFY(!cached.HoldsImage());
    // The colour it rests at is kept from its second paint on.
    cached.Fill(painter, path, QColor(210, 0, 0));
    QVERIFY(cached.HoldsImage());
    cached.Reset();
    QVERIFY(!cached.HoldsImage());
}

void tst_CachedPathFill::aSmallRepaintKeepsNoImage()
{
    const QPainterPath path = Capsule();
    const QColor color = QColor::fromRgba(0xFFEFEFEF);
    CachedPathFill cached;
    // The pointer over a small control inside the fill, twice: a fifth of
    // the fill's bounds is repainted, as filling there paints it.
    for (int paint = 0; paint < 2; ++paint) {
        QImage target = Background(QImage::Format_ARGB32_Premultiplied);
        const auto clipped = [](QPainter& painter, const std::function<void(QPainter&)>& fill) {
            painter.setClipRect(QRect(10, 0, 24, 30));
            fill(painter);
        };
        Paint(target, QPoint(20, 30),
              [&](QPainter& painter) { clipped(painter, [&](QPainter& p) { cached.Fill(p, path, color); }); });
        QImage expected = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(expected, QPoint(20, 30),
              [&](QPainter& painter) { clipped(painter, [&](QPainter& p) { p.fillPath(path, color); }); });
        QCOMPARE(target, expected);
        QVERIFY(!cached.HoldsImage());
    }
    // Whole paints still keep the look from their second on.
    for (int paint = 0; paint < 2; ++paint) {
        QImage target = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(target, QPoint(20, 30), [&](QPainter& painter) { cached.Fill(painter, path, color); });
    }
    QVERIFY(cached.HoldsImage());
}

void tst_CachedPathFill::switchingBackAndForthPaintsEachLook()
{
    const QPainterPath path = Capsule();
    CachedPathFill cached;
    const QColor light = QColor::fromRgba(0xFFEFEFEF), dark = QColor::fromRgba(0x40797EFE);
    for (int paint = 0; paint < 6; ++paint) {
        const QColor color = paint % 2 == 0 ? light : dark;
        QImage target = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(target, QPoint(20, 30), [&](QPainter& painter) { cached.Fill(painter, path, color); });
        QImage expected = Background(QImage::Format_ARGB32_Premultiplied);
        Paint(expected, QPoint(20, 30), [&](QPainter& painter) { painter.fillPath(path, color); });
        QCOMPARE(target, expected);
        // Each look is kept from its second paint on.
        QCOMPARE(cached.HoldsImage(), paint >= 2);
    }
}

void tst_CachedPathFill::aStraightFillKeepsNoImage_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QColor>("color");
    QPainterPath box;
    box.addRect(QRectF(0, 0, 120, 60));
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(QRectF(0, 0, 120, 60));
    frame.addRect(QRectF(1, 1, 118, 58));
    QPainterPath between;
    between.addRect(QRectF(0.5, 0.25, 100, 40.5));
    QPainterPath wound;
    wound.addRect(QRectF(0, 0, 120, 60));
    wound.addRect(QRectF(10, 10, 30, 20));
    QPainterPath slanted;
    slanted.moveTo(0, 0);
    slanted.lineTo(90, 10);
    slanted.lineTo(80, 50);
    slanted.closeSubpath();
    for (const auto& [name, color] :
         {std::pair{"opaque", QColor(Qt::darkCyan)}, std::pair{"translucent", QColor::fromRgba(0x8C3A7BD5)}}) {
        QTest::addRow("rectangle, %s", name) << box << color;
        QTest::addRow("rectangular ring, %s", name) << frame << color;
        QTest::addRow("between pixels, %s", name) << between << color;
        QTest::addRow("nested, wound alike, %s", name) << wound << color;
        QTest::addRow("slanted, %s", name) << slanted << color;
    }
}

void tst_CachedPathFill::aStraightFillKeepsNoImage()
{
    QFETCH(QPainterPath, path);
    QFETCH(QColor, color);
    CachedPathFill cached;
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (int paint = 0; paint < 3; ++paint) {
            QImage target = Background(format);
            Paint(target, QPoint(20, 15), [&](QPainter& painter) { cached.Fill(painter, path, color); });
            QImage expected = Background(format);
            Paint(expected, QPoint(20, 15), [&](QPainter& painter) { painter.fillPath(path, color); });
            QCOMPARE(target, expected);
        }
    }
    QVERIFY(!cached.HoldsImage());
}

void tst_CachedPathFill::sharingFillsPaintFromEachOthersLooks()
{
    // A path and colour no other case paints: the thread's looks start
    // without it.
    const QPainterPath path = ContinuousCorners::Create(QRectF(0, 0, 96, 40), CornerRadius(13));
    const QColor color = QColor::fromRgba(0xE0346F9C);
    const auto paintsAsTheFill = [&](CachedPathFill& cached, const QPoint& at) {
        QImage target = Background(QImage::Format_RGB32);
        Paint(target, at, [&](QPainter& painter) { cached.Fill(painter, path, color); });
        QImage expected = Background(QImage::Format_RGB32);
        Paint(expected, at, [&](QPainter& painter) { painter.fillPath(path, color); });
        return target == expected;
    };
    // A fill of its own keeps its look to itself.
    CachedPathFill own;
    QVERIFY(paintsAsTheFill(own, QPoint(20, 30)));
    QVERIFY(paintsAsTheFill(own, QPoint(20, 30)));
    QVERIFY(own.HoldsImage());
    CachedPathFill first(CachedPathFill::Sharing::Thread);
    QVERIFY(paintsAsTheFill(first, QPoint(20, 30)));
    QVERIFY(!first.HoldsImage());
    // A window made anew: its first paint is the look's second.
    CachedPathFill second(CachedPathFill::Sharing::Thread);
    QVERIFY(paintsAsTheFill(second, QPoint(11, 42)));
    QVERIFY(second.HoldsImage());
    // And the next one finds it made, wherever it paints.
    CachedPathFill third(CachedPathFill::Sharing::Thread);
    QVERIFY(paintsAsTheFill(third, QPoint(33, 7)));
    QVERIFY(third.HoldsImage());
    // Another colour of the same path is a look of its own.
    CachedPathFill other(CachedPathFill::Sharing::Thread);
    QImage target = Background(QImage::Format_RGB32);
    Paint(target, QPoint(20, 30), [&](QPainter& painter) { other.Fill(painter, path, QColor(Qt::darkRed)); });
    QVERIFY(!other.HoldsImage());
}

void tst_CachedPathFill::aWindowOfManyLooksFindsThemAllAgain()
{
    // Borders and buttons of a few dozen sizes, in a colour no other case
    // paints; a window made anew at each opening paints each once.
    QList<QPainterPath> paths;
    for (int i = 0; i < 40; ++i)
        paths.append(ContinuousCorners::Create(QRectF(0, 0, 30 + i, 24), CornerRadius(8)));
    const QColor color = QColor::fromRgba(0xF0567A3C);
    const auto open = [&] {
        QList<bool> held;
        for (const QPainterPath& path : paths) {
            CachedPathFill fill(CachedPathFill::Sharing::Thread);
            QImage target = Background(QImage::Format_RGB32);
            Paint(target, QPoint(10, 10), [&](QPainter& painter) { fill.Fill(painter, path, color); });
            QImage expected = Background(QImage::Format_RGB32);
            Paint(expected, QPoint(10, 10), [&](QPainter& painter) { painter.fillPath(path, color); });
            if (target != expected)
                return QList<bool>();
            held.append(fill.HoldsImage());
        }
        return held;
    };
    QCOMPARE(open(), QList<bool>(paths.size(), false));
    // The second opening makes every look, the third finds every one made.
    QCOMPARE(open(), QList<bool>(paths.size(), true));
    QCOMPARE(open(), QList<bool>(paths.size(), true));
}

QTEST_MAIN(tst_CachedPathFill)
#include "tst_CachedPathFill.moc"
