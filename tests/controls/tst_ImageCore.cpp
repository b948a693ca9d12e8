// An image drawn around its one-pixel middle (filled when opaque, left out
// when clear) gives exactly the pixels of drawing the whole image, over a
// busy background, on both raster formats windows paint into, through a
// clip of several rectangles, whole or in part; a translucent middle is no
// core.
#include "controls/ImageCore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTest>

#include <functional>

using namespace Ostrane::Controls;

namespace {

QImage Background(QImage::Format format)
{
    QImage image(QSize(200, 160), format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 11) % 256, (x * y) % 256, 255));
    }
    return image;
}

// A rounded card of the given middle with an antialiased, translucent rim.
QImage Card(const QColor& middle)
{
    QImage image(QSize(120, 90), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(0x80202060), 3));
    painter.setBrush(middle);
    painter.drawRoundedRect(QRectF(2.5, 2.5, 115, 85), 14, 14);
    return image;
}

void Draw(QImage& target, const QPoint& at, const std::function<void(QPainter&)>& draw)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    // Cut around two children, as a widget's paint is.
    painter.setClipRegion(QRegion(0, 0, 200, 160) - QRegion(40, 30, 20, 100) - QRegion(120, 70, 30, 20));
    painter.translate(at);
    draw(painter);
}

} // namespace

class tst_ImageCore : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatDrawingTheImageDraws_data();
    void drawsWhatDrawingTheImageDraws();
    void aTranslucentMiddleIsNoCore();
};

void tst_ImageCore::drawsWhatDrawingTheImageDraws_data()
{
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QRect>("source");
    QTest::addColumn<QImage::Format>("format");
    for (const auto& [name, format] :
         {std::pair{"premultiplied", QImage::Format_ARGB32_Premultiplied}, std::pair{"rgb32", QImage::Format_RGB32}}) {
        QTest::addRow("opaque, whole, %s", name) << QColor(0x2A, 0x27, 0x33) << QRect(0, 0, 120, 90) << format;
        QTest::addRow("opaque, a band, %s", name) << QColor(Qt::white) << QRect(0, 30, 120, 16) << format;
        QTest::addRow("opaque, a corner, %s", name) << QColor(Qt::white) << QRect(0, 0, 40, 50) << format;
        QTest::addRow("clear, whole, %s", name) << QColor(Qt::transparent) << QRect(0, 0, 120, 90) << format;
        QTest::addRow("clear, a band, %s", name) << QColor(Qt::transparent) << QRect(0, 40, 120, 20) << format;
    }
}

void tst_ImageCore::drawsWhatDrawingTheImageDraws()
{
    QFETCH(QColor, middle);
    QFETCH(QRect, source);
    QFETCH(QImage::Format, format);
    const QImage card = Card(middle);
    const ImageCore core = ImageCore::Of(card);
    QVERIFY(core.Rect.width() > 60 && core.Rect.height() > 40);
    QCOMPARE(core.Pixel, middle.alpha() == 0 ? QRgb(0) : middle.rgba());
    for (const QPoint& at : {QPoint(10, 20), QPoint(73, 61)}) {
        QImage expected = Background(format);
        Draw(expected, at, [&](QPainter& painter) { painter.drawImage(QPoint(0, 0), card, source); });
        QImage drawn = Background(format);
        Draw(drawn, at, [&](QPainter& painter) { core.Draw(painter, QPoint(0, 0), card, source); });
        QCOMPARE(drawn, expected);
    }
}

void tst_ImageCore::aTranslucentMiddleIsNoCore()
{
    QVERIFY(ImageCore::Of(Card(QColor::fromRgba(0x38FFFFFF))).Rect.isEmpty());
}

QTEST_MAIN(tst_ImageCore)
#include "tst_ImageCore.moc"
