#include "controls/OverviewSkyScene.h"
#include "controls/PathSpriteCache.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Ostrane::Controls;

namespace {

QImage Canvas()
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class tst_PathSpriteCache : public QObject
{
    Q_OBJECT

private slots:
    void matchesADirectFill_data();
    void matchesADirectFill();
    void keepsOneImagePerLook();
};

void tst_PathSpriteCache::matchesADirectFill_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("whole pixels") << 1.0 << QPointF(100, 60);
    QTest::newRow("fractions of a pixel") << 0.7 << QPointF(100.3, 50.6);
    QTest::newRow("enlarged") << 1.1 << QPointF(96.75, 58.2);
}

void tst_PathSpriteCache::matchesADirectFill()
{
    QFETCH(double, scale);
    QFETCH(QPointF, at);
    const QPainterPath& cloud = OverviewSkyScene::CloudGeometry();
    const QColor color = QColor::fromRgba(0xDEFFFFFF);

    QImage direct = Canvas();
    {
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(at);
        painter.scale(scale, scale);
        painter.fillPath(cloud, color);
    }
    QImage sprite = Canvas();
    PathSpriteCache cache;
    {
        QPainter painter(&sprite);
        cache.Fill(painter, cloud, scale, at, color);
    }
    // Inside and outside the same; the edge differs by at most the blend of
    // one pixel's fraction.
    qint64 directInk = 0, spriteInk = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const int a = qAlpha(direct.pixel(x, y));
            const int b = qAlpha(sprite.pixel(x, y));
            directInk += a;
            spriteInk += b;
            QVERIFY2(std::abs(a - b) <= 160, qPrintable(QStringLiteral("%1,%2: %3 %4").arg(x).arg(y).arg(a).arg(b)));
        }
    }
    QVERIFY(directInk > 0);
    QVERIFY2(std::abs(directInk - spriteInk) <= directInk / 50, qPrintable(QString::number(spriteInk)));
    const QPoint inside = (at + QPointF(0, 5 * scale)).toPoint();
    QCOMPARE(qAlpha(sprite.pixel(inside)), qAlpha(direct.pixel(inside)));
}

void tst_PathSpriteCache::keepsOneImagePerLook()
{
    const QPainterPath& cloud = OverviewSkyScene::CloudGeometry();
    QImage image = Canvas();
    QPainter painter(&image);
    PathSpriteCache cache;
    cache.Fill(painter, cloud, 0.5, QPointF(50, 50), Qt::white);
    cache.Fill(painter, cloud, 0.5, QPointF(80.5, 40), Qt::white);
    QCOMPARE(cache.Size(), 1);
    cache.Fill(painter, cloud, 0.5, QPointF(50, 50), Qt::gray);
    cache.Fill(painter, cloud, 0.55, QPointF(50, 50), Qt::gray);
    cache.Fill(painter, OverviewSkyScene::MoonGeometry(), 1, QPointF(50, 50), Qt::gray);
    QCOMPARE(cache.Size(), 4);
    // A clear colour draws nothing and keeps nothing.
    cache.Fill(painter, cloud, 2, QPointF(50, 50), Qt::transparent);
    QCOMPARE(cache.Size(), 4);
    for (int i = 0; i < 2 * PathSpriteCache::MaxSprites; ++i)
        cache.Fill(painter, cloud, 0.5, QPointF(50, 50), QColor(i, 0, 0));
    QCOMPARE(cache.Size(), PathSpriteCache::MaxSprites);
}

QTEST_MAIN(tst_PathSpriteCache)
#include "tst_PathSpriteCache.moc"
