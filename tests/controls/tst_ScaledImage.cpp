#include "controls/ScaledImage.h"

#include <QFile>
#include <QPainter>
#include <QTest>

using Ostrane::Controls::ScaledImage;

namespace {

// The process's peak resident memory, in kB.
qint64 PeakResidentKb()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// A 4000 x 3000 picture whose 100 x 100 tiles each have their own colour.
QImage Tiles()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            painter.fillRect(x * 100, y * 100, 100, 100, QColor(x * 6, y * 8, 128));
    }
    return image;
}

} // namespace

class tst_ScaledImage : public QObject
{
    Q_OBJECT

private slots:
    void paintsTheExposedPartAtTheZoom_data();
    void paintsTheExposedPartAtTheZoom();
    void tenfoldZoomMakesNoZoomedCopy();
};

void tst_ScaledImage::paintsTheExposedPartAtTheZoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("tile");
    QTest::newRow("half size") << QSize(2000, 1500) << QPoint(1025, 740) << QPoint(20, 14);
    QTest::newRow("doubled") << QSize(8000, 6000) << QPoint(210, 5990) << QPoint(1, 29);
}

void tst_ScaledImage::paintsTheExposedPartAtTheZoom()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QPoint, tile);
    ScaledImage view;
    view.SetImage(Tiles());
    view.resize(size);
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::black);
    view.render(&target, QPoint(), QRegion(QRect(at - QPoint(10, 10), QSize(20, 20))));
    QCOMPARE(target.pixelColor(10, 10), QColor(tile.x() * 6, tile.y() * 8, 128));
}

void tst_ScaledImage::tenfoldZoomMakesNoZoomedCopy()
{
    ScaledImage view;
    view.SetImage(Tiles());
    // 40000 x 30000: a scaled copy would take 4.8 GB.
    view.resize(40000, 30000);
    const qint64 before = PeakResidentKb();
    QVERIFY(before > 0);
    QImage target(400, 300, QImage::Format_RGB32);
    target.fill(Qt::black);
    const QPoint origin(23050, 15020);
    view.render(&target, QPoint(), QRegion(QRect(origin, target.size())));
    // Tile (23, 15) starts at 23000 x 15000 in the zoomed picture; (24, 15) at 24000.
    QCOMPARE(target.pixelColor(100, 100), QColor(23 * 6, 15 * 8, 128));
    QCOMPARE(target.pixelColor(399, 100), QColor(23 * 6, 15 * 8, 128));
    QVERIFY2(PeakResidentKb() - before < 200 * 1024, qPrintable(QString::number(PeakResidentKb() - before)));
}

QTEST_MAIN(tst_ScaledImage)
#include "tst_ScaledImage.moc"
