#include "controls/BoxShadowEffect.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

using Ostrane::Controls::BoxShadow;
using Ostrane::Controls::BoxShadowEffect;
using Ostrane::Controls::CornerRadius;

Q_DECLARE_METATYPE(Ostrane::Controls::BoxShadow)

class tst_BoxShadowEffect : public QObject
{
    Q_OBJECT

private slots:
    // A long box's shadow, blurred short and stretched, is the very image the
    // whole box blurs to.
    void stretchedShadowEqualsTheWholeBlur_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<CornerRadius>("radii");
        QTest::addColumn<BoxShadow>("shadow");
        QTest::addColumn<qreal>("ratio");
        const QColor ink(0, 0, 0, 60);
        QTest::newRow("card") << QSizeF(640, 180) << CornerRadius{12, 12, 12, 12} << BoxShadow{0, 4, 16, 0, ink}
                              << qreal(1);
        QTest::newRow("mixed corners, spread")
            << QSizeF(420, 260) << CornerRadius{20, 4, 0, 9} << BoxShadow{2, 6, 24, 3, ink} << qreal(1);
        QTest::newRow("negative spread") << QSizeF(300, 120) << CornerRadius{8, 8, 8, 8} << BoxShadow{0, 1, 6, -2, ink}
                                         << qreal(1);
        QTest::newRow("fractional box at 1.25")
            << QSizeF(333.5, 141.25) << CornerRadius{10, 10, 10, 10} << BoxShadow{0, 2, 12, 0, ink} << qreal(1.25);
        QTest::newRow("at 2") << QSizeF(500, 90) << CornerRadius{6, 6, 6, 6} << BoxShadow{0, 8, 30, 0, ink} << qreal(2);
        QTest::newRow("no blur") << QSizeF(200, 60) << CornerRadius{5, 5, 5, 5} << BoxShadow{0, 1, 0, 1, ink}
                                 << qreal(1);
        QTest::newRow("a pill, its corners shrunk to fit")
            << QSizeF(240, 32) << CornerRadius{999, 999, 999, 999} << BoxShadow{0, 2, 8, 0, ink} << qreal(1);
        QTest::newRow("a spread pill") << QSizeF(180, 28) << CornerRadius{14, 14, 14, 14} << BoxShadow{0, 3, 10, 2, ink}
                                       << qreal(1.5);
        QTest::newRow("too short to stretch")
            << QSizeF(30, 30) << CornerRadius{12, 12, 12, 12} << BoxShadow{0, 2, 20, 0, ink} << qreal(1);
    }

    void stretchedShadowEqualsTheWholeBlur()
    {
        QFETCH(QSizeF, size);
        QFETCH(CornerRadius, radii);
        QFETCH(BoxShadow, shadow);
        QFETCH(qreal, ratio);
        QPointF wholeAt;
        const QImage whole = BoxShadowEffect::RenderShadow(size, radii, shadow, ratio, &wholeAt);
        QPointF stretchedAt;
        const QImage stretched = BoxShadowEffect::StretchedShadow(size, radii, shadow, ratio, &stretchedAt);
        QVERIFY(!whole.isNull());
        QCOMPARE(stretchedAt, wholeAt);
        QCOMPARE(stretched.size(), whole.size());
        QCOMPARE(stretched.devicePixelRatio(), whole.devicePixelRatio());
        QCOMPARE(stretched.convertToFormat(whole.format()), whole);
    }

    // The shadow with its box cut out is what drawing the shadow through a
    // clip to outside the box gives, made once for every box of one look.
    void clippedShadowIsTheShadowOutsideTheBox()
    {
        const QSizeF size(480, 127);
        const CornerRadius radii{16, 16, 16, 16};
        const BoxShadow shadow{0, 8, 24, 0, QColor::fromRgba(0x30000000)};
        QPointF at;
        const QImage image = BoxShadowEffect::StretchedShadow(size, radii, shadow, 1, &at);
        QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter cut(&expected);
            cut.setRenderHint(QPainter::Antialiasing);
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(QRectF(-10, -10, image.width() + 20, image.height() + 20));
            QPainterPath box;
            box.addRoundedRect(QRectF(-at, size), 16, 16);
            outside.addPath(box);
            cut.setClipPath(outside);
            cut.drawImage(0, 0, image);
        }
        QPointF clippedAt;
        const QImage clipped = BoxShadowEffect::ClippedShadow(size, radii, shadow, true, &clippedAt);
        QCOMPARE(clippedAt, at);
        QCOMPARE(clipped, expected);
        QPointF againAt;
        QCOMPARE(BoxShadowEffect::ClippedShadow(size, radii, shadow, true, &againAt).cacheKey(), clipped.cacheKey());
        QVERIFY(BoxShadowEffect::ClippedShadow(size, radii, shadow, false, &againAt).cacheKey() != clipped.cacheKey());
    }
};

QTEST_GUILESS_MAIN(tst_BoxShadowEffect)
#include "tst_BoxShadowEffect.moc"
