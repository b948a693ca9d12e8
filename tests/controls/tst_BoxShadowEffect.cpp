#include "controls/BoxShadowEffect.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

using Ostrane::Controls::BoxShadow;
using Ostrane::Controls::BoxShadowEffect;
using Ostrane::Controls::BoxShadows;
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
        // Asked again, the same image comes back, whole and where it was.
        QPointF againAt;
        const QImage again = BoxShadowEffect::StretchedShadow(size, radii, shadow, ratio, &againAt);
        QCOMPARE(againAt, wholeAt);
        QCOMPARE(again.convertToFormat(whole.format()), whole);
    }

    // The shadow shows outside the box only, cut along its corners, for
    // boxes of one look painted one after the other and for another look
    // between them.
    void shadowIsCutOutOfTheBox()
    {
        const BoxShadow shadow{0, 4, 16, 0, QColor(0, 0, 0, 120)};
        const QSize size(160, 60);
        const QPoint boxAt(40, 30);
        const auto paint = [&](const CornerRadius& radii) {
            QWidget host;
            host.resize(240, 140);
            auto* box = new QWidget(&host);
            box->setGeometry(QRect(boxAt, size));
            auto* effect = new BoxShadowEffect(box);
            effect->SetShape(QSizeF(size), radii, BoxShadows{shadow});
            box->setGraphicsEffect(effect);
            QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const auto check = [&](const QImage& image, const CornerRadius& radii) {
            QPointF topLeft;
            const QImage expected = BoxShadowEffect::StretchedShadow(QSizeF(size), radii, shadow, 1, &topLeft);
            const QPoint at = boxAt + topLeft.toPoint();
            // Well outside the box: the shadow as it is.
            for (const QPoint& p : {QPoint(boxAt.x() + 80, boxAt.y() + size.height() + 6),
                                    QPoint(boxAt.x() + size.width() + 4, boxAt.y() + 30)})
                QCOMPARE(QColor::fromRgba(image.pixel(p)), QColor::fromRgba(expected.pixel(p - at)));
            // Inside: nothing.
            QCOMPARE(image.pixel(boxAt + QPoint(80, 30)), 0u);
            // Just inside the corner of the box's rectangle: shadow only where the
            // corner is round.
            const QRgb corner = image.pixel(boxAt + QPoint(1, size.height() - 2));
            if (radii.BottomLeft > 8)
                QVERIFY(qAlpha(corner) > 0);
            else
                QCOMPARE(corner, 0u);
        };
        const CornerRadius round{16, 16, 16, 16};
        const CornerRadius square{0, 0, 0, 0};
        const QImage first = paint(round);
        check(first, round);
        check(paint(square), square);
        const QImage again = paint(round);
        check(again, round);
        QCOMPARE(again, first);
    }

    // Kept images are shared by boxes of one look and never stand in for
    // another look.
    void stretchedShadowsAreKeptPerLook()
    {
        const BoxShadow shadow{0, 4, 16, 0, QColor(0, 0, 0, 60)};
        const CornerRadius radii{12, 12, 12, 12};
        QPointF at;
        const QImage first = BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 1, &at);
        QCOMPARE(BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 1, &at).cacheKey(),
                 first.cacheKey());
        const QList<QImage> others{
            BoxShadowEffect::StretchedShadow(QSizeF(641, 180), radii, shadow, 1, &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), CornerRadius{4, 4, 4, 4}, shadow, 1, &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, BoxShadow{0, 4, 16, 0, QColor(0, 0, 0, 90)}, 1,
                                             &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 2, &at),
        };
        for (const QImage& other : others)
            QVERIFY(other.cacheKey() != first.cacheKey() && other != first);
    }

    // A box resized back and forth (a scroll bar shown and hidden) paints
    // each size as a box made at that size does.
    void aResizedBoxPaintsEachSizeAsNew()
    {
        const BoxShadows shadows{BoxShadow{0, 4, 16, 0, QColor(0, 0, 0, 120)},
                                 BoxShadow{0, 1, 3, 0, QColor(0, 0, 0, 40)}};
        const CornerRadius radii{12, 12, 12, 12};
        const QPoint boxAt(40, 30);
        QWidget host;
        host.resize(300, 160);
        auto* box = new QWidget(&host);
        auto* effect = new BoxShadowEffect(box);
        box->setGraphicsEffect(effect);
        const auto render = [&host] {
            QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const auto fresh = [&](const QSize& size) {
            QWidget other;
            other.resize(host.size());
            auto* alone = new QWidget(&other);
            alone->setGeometry(QRect(boxAt, size));
            auto* own = new BoxShadowEffect(alone);
            own->SetShape(QSizeF(size), radii, shadows);
            alone->setGraphicsEffect(own);
            QImage image(other.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            other.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QSize wide(208, 80);
        const QSize narrow(200, 80);
        const QSize tall(208, 96);
        for (const QSize& size : {wide, narrow, wide, tall, narrow, wide}) {
            box->setGeometry(QRect(boxAt, size));
            effect->SetShape(QSizeF(size), radii, shadows);
            QCOMPARE(render(), fresh(size));
        }
    }
};

QTEST_MAIN(tst_BoxShadowEffect)
#include "tst_BoxShadowEffect.moc"
