// A paint a few rows high runs band by band and gives the very pixels it
// gives at once: antialiased outlines and fills, whole and fractional
// moves, a clip of the painter's own, and heights on either side of the
// banded range.

#include "themes/OwnThreadPaint.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Ostrane::Themes::OwnThreadPaint;

class tst_OwnThreadPaint : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsOnePaint_data();
    void samePixelsAsOnePaint();
};

void tst_OwnThreadPaint::samePixelsAsOnePaint_data()
{
    QTest::addColumn<QRectF>("shape");
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<int>("runs");

    const QRect none;
    QTest::newRow("a 28 px pill") << QRectF(0, 0, 120, 28) << QPointF(10, 7) << none << 2;
    QTest::newRow("16 rows: one run") << QRectF(0, 0, 120, 16) << QPointF(3, 4) << none << 1;
    QTest::newRow("17 rows: two runs") << QRectF(0, 0, 120, 17) << QPointF(3, 4) << none << 2;
    QTest::newRow("64 rows: four runs") << QRectF(0, 0, 90, 64) << QPointF(2, 2) << none << 4;
    QTest::newRow("65 rows: one run") << QRectF(0, 0, 90, 65) << QPointF(2, 2) << none << 1;
    QTest::newRow("a fractional move: one run") << QRectF(0, 0, 120, 28) << QPointF(10.5, 7.25) << none << 1;
    QTest::newRow("a clip of its own") << QRectF(0, 0, 120, 40) << QPointF(5, 5) << QRect(20, 12, 60, 20) << 3;
}

void tst_OwnThreadPaint::samePixelsAsOnePaint()
{
    QFETCH(QRectF, shape);
    QFETCH(QPointF, move);
    QFETCH(QRect, clip);
    QFETCH(int, runs);

    const auto paint = [&](bool banded, int* count) {
        QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!clip.isNull())
            painter.setClipRect(clip);
        painter.translate(move);
        painter.setPen(QPen(QColor(0x33, 0x66, 0x99), 1));
        painter.setBrush(QColor(0xF0, 0xE0, 0xD0, 0xC0));
        const QRectF outline = shape.adjusted(0.5, 0.5, -0.5, -0.5);
        const auto draw = [&] {
            ++*count;
            painter.drawRoundedRect(outline, 9, 9);
        };
        if (banded)
            OwnThreadPaint::Run(painter, shape, draw);
        else
            draw();
        painter.end();
        return image;
    };
    int bandedRuns = 0;
    int directRuns = 0;
    const QImage banded = paint(true, &bandedRuns);
    const QImage direct = paint(false, &directRuns);
    QCOMPARE(bandedRuns, runs);
    QCOMPARE(banded, direct);
}

QTEST_GUILESS_MAIN(tst_OwnThreadPaint)
#include "tst_OwnThreadPaint.moc"
