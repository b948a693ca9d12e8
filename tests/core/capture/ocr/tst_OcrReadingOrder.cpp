#include "core/capture/ocr/OcrReadingOrder.h"

#include <QTest>

using Ostrane::Core::Capture::OcrQuad;
using Ostrane::Core::Capture::OcrReadingOrder;

Q_DECLARE_METATYPE(OcrQuad)

namespace {

OcrQuad Box(float x, float y, float width, float height)
{
    return {cv::Point2f(x, y), cv::Point2f(x + width, y), cv::Point2f(x + width, y + height),
            cv::Point2f(x, y + height)};
}

QList<float> Lefts(const QList<OcrQuad>& boxes)
{
    QList<float> lefts;
    for (const OcrQuad& box : boxes)
        lefts.append(box[0].x);
    return lefts;
}

} // namespace

class tst_OcrReadingOrder : public QObject
{
    Q_OBJECT

private slots:
    void readingOrder_data();
    void readingOrder();
};

void tst_OcrReadingOrder::readingOrder_data()
{
    QTest::addColumn<QList<OcrQuad>>("boxes");
    QTest::addColumn<QList<float>>("lefts");
    QTest::newRow("top to bottom") << QList<OcrQuad>{Box(3, 100, 50, 20), Box(1, 10, 50, 20), Box(2, 50, 50, 20)}
                                   << QList<float>{1, 2, 3};
    // Tops 3 pixels apart, heights 20: one row, read left to right.
    QTest::newRow("one row, the right word higher")
        << QList<OcrQuad>{Box(10, 13, 40, 20), Box(100, 10, 40, 20)} << QList<float>{10, 100};
    QTest::newRow("half a height apart is the next row")
        << QList<OcrQuad>{Box(10, 20, 40, 20), Box(100, 10, 40, 20)} << QList<float>{100, 10};
    QTest::newRow("three in one row") << QList<OcrQuad>{Box(300, 10, 40, 20), Box(200, 12, 40, 20),
                                                        Box(100, 14, 40, 20)}
                                      << QList<float>{100, 200, 300};
    QTest::newRow("one box") << QList<OcrQuad>{Box(5, 5, 5, 5)} << QList<float>{5};
}

void tst_OcrReadingOrder::readingOrder()
{
    QFETCH(QList<OcrQuad>, boxes);
    QFETCH(QList<float>, lefts);
    OcrReadingOrder::SortBoxesByReadingOrder(boxes);
    QCOMPARE(Lefts(boxes), lefts);
}

QTEST_GUILESS_MAIN(tst_OcrReadingOrder)
#include "tst_OcrReadingOrder.moc"
