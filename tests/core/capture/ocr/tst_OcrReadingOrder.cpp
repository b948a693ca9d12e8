#include "core/capture/ocr/OcrReadingOrder.h"
#include "support/TestSupport.h"

#include <QTest>

#include <algorithm>

using Ostrane::Core::Capture::OcrQuad;
using Ostrane::Core::Capture::OcrReadingOrder;
using Ostrane::Core::Capture::OcrResultBox;
using Tamrix::Test::LogWatch;
using Groups = QList<QList<int>>;
using Counts = OcrReadingOrder::RecognitionCounts;

Q_DECLARE_METATYPE(OcrQuad)
Q_DECLARE_METATYPE(OcrResultBox)
Q_DECLARE_METATYPE(OcrReadingOrder::RecognitionCounts)

namespace {

OcrQuad Box(float x, float y, float width, float height)
{
    return {cv::Point2f(x, y), cv::Point2f(x + width, y), cv::Point2f(x + width, y + height),
            cv::Point2f(x, y + height)};
}

// Each box's position in the input, so a result reads as index lists.
QList<int> Positions(const QList<OcrQuad>& input, const QList<OcrQuad>& boxes)
{
    QList<int> positions;
    for (const OcrQuad& box : boxes)
        positions.append(int(std::find(input.begin(), input.end(), box) - input.begin()));
    return positions;
}

Groups PositionsOfGroups(const QList<OcrQuad>& input, const QList<QList<OcrQuad>>& groups)
{
    Groups positions;
    for (const QList<OcrQuad>& group : groups)
        positions.append(Positions(input, group));
    return positions;
}

// Four boxes 20 high, two beside each other at y = 0 and two at the given y.
QList<OcrQuad> TwoRowsAt(float secondY)
{
    return {Box(0, 0, 100, 20), Box(200, 0, 100, 20), Box(0, secondY, 100, 20), Box(200, secondY, 100, 20)};
}

// A box without height marks no row: its centre decides alone.
QList<OcrQuad> TwoRowsAndAFlatBoxAt(float y)
{
    return TwoRowsAt(50) << Box(400, y, 100, 0);
}

// Two boxes per column: the left one ending at leftEnd, the right one
// starting at rightStart, on a band 1000 wide.
QList<OcrQuad> ColumnsAt(float leftEnd, float rightStart)
{
    return {Box(0, 0, leftEnd, 20), Box(rightStart, 0, 1000 - rightStart, 20), Box(0, 30, leftEnd, 20),
            Box(rightStart, 30, 1000 - rightStart, 20)};
}

OcrResultBox Line(float x, bool vertical = true)
{
    OcrResultBox line;
    line.Text = QString::number(x);
    line.Bounds = vertical ? QRectF(x, 10, 40, 200) : QRectF(x, 10, 200, 40);
    return line;
}

} // namespace

class tst_OcrReadingOrder : public QObject
{
    Q_OBJECT

private slots:
    void readingOrder_data();
    void readingOrder();
    void bands_data();
    void bands();
    void columns_data();
    void columns();
    void theSplitIsLogged();
    void boxMeasures();
    void verticalLayouts_data();
    void verticalLayouts();
};

void tst_OcrReadingOrder::readingOrder_data()
{
    QTest::addColumn<QList<OcrQuad>>("boxes");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("top to bottom") << QList<OcrQuad>{Box(3, 100, 50, 20), Box(1, 10, 50, 20), Box(2, 50, 50, 20)}
                                   << QList<int>{1, 2, 0};
    // Tops 3 pixels apart, heights 20: one row, read left to right.
    QTest::newRow("one row, the right word higher")
        << QList<OcrQuad>{Box(10, 13, 40, 20), Box(100, 10, 40, 20)} << QList<int>{0, 1};
    QTest::newRow("half a height apart is the next row")
        << QList<OcrQuad>{Box(10, 20, 40, 20), Box(100, 10, 40, 20)} << QList<int>{1, 0};
    QTest::newRow("three in one row") << QList<OcrQuad>{Box(300, 10, 40, 20), Box(200, 12, 40, 20),
                                                        Box(100, 14, 40, 20)}
                                      << QList<int>{2, 1, 0};
    QTest::newRow("one box") << QList<OcrQuad>{Box(5, 5, 5, 5)} << QList<int>{0};
    // Rows of a two-column band interleave when read as one column.
    QTest::newRow("column by column") << QList<OcrQuad>{Box(0, 0, 400, 20),  Box(600, 0, 400, 20),
                                                        Box(0, 30, 400, 20), Box(600, 30, 400, 20),
                                                        Box(0, 60, 400, 20), Box(600, 60, 400, 20)}
                                      << QList<int>{0, 2, 4, 1, 3, 5};
    // The full-width paragraph below a wide gap is a band of its own, so it
    // neither closes the gutter above nor joins a column.
    QTest::newRow("two columns over a full-width band")
        << QList<OcrQuad>{Box(0, 100, 1000, 20), Box(600, 0, 400, 20), Box(0, 0, 400, 20),
                          Box(600, 30, 400, 20), Box(0, 30, 400, 20),  Box(0, 130, 1000, 20)}
        << QList<int>{2, 4, 1, 3, 0, 5};
}

void tst_OcrReadingOrder::readingOrder()
{
    QFETCH(QList<OcrQuad>, boxes);
    QFETCH(QList<int>, order);
    const QList<OcrQuad> input = boxes;
    OcrReadingOrder::SortBoxesByReadingOrder(boxes);
    QCOMPARE(Positions(input, boxes), order);
}

void tst_OcrReadingOrder::bands_data()
{
    QTest::addColumn<QList<OcrQuad>>("boxes");
    QTest::addColumn<Groups>("bands");
    // Heights 20: the gap is 24 rows.
    QTest::newRow("three boxes") << QList<OcrQuad>{Box(0, 0, 100, 20), Box(0, 200, 100, 20), Box(0, 400, 100, 20)}
                                 << Groups{{0, 1, 2}};
    QTest::newRow("a gap of 24 rows splits") << TwoRowsAt(44) << Groups{{0, 1}, {2, 3}};
    QTest::newRow("a gap of 23 rows merges") << TwoRowsAt(43) << Groups{{0, 1, 2, 3}};
    QTest::newRow("bands keep the given order")
        << QList<OcrQuad>{Box(0, 50, 100, 20), Box(0, 0, 100, 20), Box(200, 50, 100, 20), Box(200, 0, 100, 20)}
        << Groups{{1, 3}, {0, 2}};
    // Heights 5 make a gap of 8 rows, far below the 29 between the rows.
    const auto low = [](float secondY) {
        return QList<OcrQuad>{Box(0, 0, 100, 5), Box(200, 0, 100, 5), Box(0, secondY, 100, 5),
                              Box(200, secondY, 100, 5)};
    };
    QTest::newRow("a span of 39 is not split") << low(34) << Groups{{0, 1, 2, 3}};
    QTest::newRow("a span of 40 is") << low(35) << Groups{{0, 1}, {2, 3}};
    // Heights 10, 20, 10, 20: the upper median 20 gives a gap of 24, so 20
    // empty rows merge (the lower median would give 12 and split).
    QTest::newRow("the upper median height")
        << QList<OcrQuad>{Box(0, 0, 100, 10), Box(200, 0, 100, 20), Box(0, 40, 100, 10), Box(200, 40, 100, 20)}
        << Groups{{0, 1, 2, 3}};
    // Rows 0 … 19 and 50 … 69: a centre one pixel outside a run still belongs.
    QTest::newRow("one pixel below a band") << TwoRowsAndAFlatBoxAt(21) << Groups{{0, 1, 4}, {2, 3}};
    QTest::newRow("one pixel above a band") << TwoRowsAndAFlatBoxAt(49) << Groups{{0, 1}, {2, 3, 4}};
    QTest::newRow("in no band: one band") << TwoRowsAndAFlatBoxAt(22) << Groups{{0, 1, 2, 3, 4}};
    QTest::newRow("in no band, above: one band") << TwoRowsAndAFlatBoxAt(48) << Groups{{0, 1, 2, 3, 4}};
}

void tst_OcrReadingOrder::bands()
{
    QFETCH(QList<OcrQuad>, boxes);
    QFETCH(Groups, bands);
    QCOMPARE(PositionsOfGroups(boxes, OcrReadingOrder::SplitIntoBands(boxes)), bands);
}

void tst_OcrReadingOrder::columns_data()
{
    QTest::addColumn<QList<OcrQuad>>("band");
    QTest::addColumn<Groups>("columns");
    // Width 1000: the smallest gutter is 40 columns, searched in 200 … 800.
    QTest::newRow("a gutter of 40 splits") << ColumnsAt(480, 520) << Groups{{0, 2}, {1, 3}};
    QTest::newRow("a gutter of 39 does not") << ColumnsAt(481, 520) << Groups{{0, 1, 2, 3}};
    QTest::newRow("three boxes") << QList<OcrQuad>{Box(0, 0, 400, 20), Box(600, 0, 400, 20), Box(0, 30, 400, 20)}
                                 << Groups{{0, 1, 2}};
    QTest::newRow("a gutter at the edge")
        << QList<OcrQuad>{Box(0, 0, 100, 20), Box(150, 0, 850, 20), Box(0, 30, 100, 20), Box(150, 30, 850, 20)}
        << Groups{{0, 1, 2, 3}};
    QTest::newRow("a page number beside a column")
        << QList<OcrQuad>{Box(0, 0, 480, 20), Box(0, 30, 480, 20), Box(0, 60, 480, 20), Box(900, 60, 100, 20)}
        << Groups{{0, 1, 2, 3}};
    QTest::newRow("three columns make two")
        << QList<OcrQuad>{Box(0, 0, 300, 20),  Box(350, 0, 300, 20),  Box(700, 0, 300, 20),
                          Box(0, 30, 300, 20), Box(350, 30, 300, 20), Box(700, 30, 300, 20)}
        << Groups{{0, 3}, {1, 2, 4, 5}};
    const auto narrow = [](float width) {
        return QList<OcrQuad>{Box(0, 0, 15, 20), Box(width - 15, 0, 15, 20), Box(0, 30, 15, 20),
                              Box(width - 15, 30, 15, 20)};
    };
    QTest::newRow("a span of 39 is not split") << narrow(39) << Groups{{0, 1, 2, 3}};
    QTest::newRow("a span of 40 is") << narrow(40) << Groups{{0, 2}, {1, 3}};
}

void tst_OcrReadingOrder::columns()
{
    QFETCH(QList<OcrQuad>, band);
    QFETCH(Groups, columns);
    QCOMPARE(PositionsOfGroups(band, OcrReadingOrder::SplitIntoColumns(band)), columns);
}

void tst_OcrReadingOrder::theSplitIsLogged()
{
    const LogWatch log;
    OcrReadingOrder::SplitIntoColumns(
        {Box(0, 0, 430, 20), Box(530, 0, 470, 20), Box(0, 30, 430, 20), Box(530, 30, 470, 20), Box(0, 60, 430, 20)});
    QCOMPARE(log.Messages(u"DEBUG"_qs),
             QStringList{u"版面分栏: 检出栏间空白 100px（阈值 40px），分割线 x≈480，左栏 3 框 / 右栏 2 框"_qs});

    const LogWatch unsplit;
    OcrReadingOrder::SplitIntoColumns(ColumnsAt(481, 520));
    QVERIFY(unsplit.Entries().isEmpty());
}

void tst_OcrReadingOrder::boxMeasures()
{
    // Tilted: every measure takes the extreme of all four points.
    const OcrQuad box{cv::Point2f(10, 12), cv::Point2f(110, 4), cv::Point2f(112, 30), cv::Point2f(8, 38)};
    QCOMPARE(OcrReadingOrder::BoxTop(box), 4.0f);
    QCOMPARE(OcrReadingOrder::BoxBottom(box), 38.0f);
    QCOMPARE(OcrReadingOrder::BoxLeft(box), 8.0f);
    QCOMPARE(OcrReadingOrder::BoxRight(box), 112.0f);
    QCOMPARE(OcrReadingOrder::BoxHeight(box), 34.0f);
}

void tst_OcrReadingOrder::verticalLayouts_data()
{
    QTest::addColumn<QList<OcrResultBox>>("lines");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("log");
    const QList<OcrResultBox> five{Line(300), Line(100), Line(500), Line(200), Line(400)};
    QTest::newRow("counter-clockwise: right to left")
        << five << Counts{5, 5, 0, 5} << QStringList{u"500"_qs, u"400"_qs, u"300"_qs, u"200"_qs, u"100"_qs}
        << u"竖排版面（5/5 行竖向）→ 按 X 降序 重排阅读顺序"_qs;
    QTest::newRow("clockwise: left to right")
        << five << Counts{5, 5, 4, 1} << QStringList{u"100"_qs, u"200"_qs, u"300"_qs, u"400"_qs, u"500"_qs}
        << u"竖排版面（5/5 行竖向）→ 按 X 升序 重排阅读顺序"_qs;
    QTest::newRow("a tie: left to right")
        << QList<OcrResultBox>{Line(300), Line(100)} << Counts{2, 2, 1, 1} << QStringList{u"100"_qs, u"300"_qs}
        << u"竖排版面（2/2 行竖向）→ 按 X 升序 重排阅读顺序"_qs;
    QTest::newRow("one horizontal line among five vertical ones")
        << (QList<OcrResultBox>(five) << Line(0, false)) << Counts{6, 5, 0, 5}
        << QStringList{u"500"_qs, u"400"_qs, u"300"_qs, u"200"_qs, u"100"_qs, u"0"_qs}
        << u"竖排版面（5/6 行竖向）→ 按 X 降序 重排阅读顺序"_qs;
    // Dropped texts still count as recognised crops.
    QTest::newRow("half vertical") << five << Counts{10, 5, 0, 5}
                                   << QStringList{u"300"_qs, u"100"_qs, u"500"_qs, u"200"_qs, u"400"_qs} << QString();
    QTest::newRow("no vertical line") << five << Counts{5, 0, 0, 0}
                                      << QStringList{u"300"_qs, u"100"_qs, u"500"_qs, u"200"_qs, u"400"_qs}
                                      << QString();
    QTest::newRow("one line kept") << QList<OcrResultBox>{Line(300)} << Counts{3, 3, 0, 3} << QStringList{u"300"_qs}
                                   << QString();
}

void tst_OcrReadingOrder::verticalLayouts()
{
    QFETCH(QList<OcrResultBox>, lines);
    QFETCH(Counts, counts);
    QFETCH(QStringList, order);
    QFETCH(QString, log);
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].Index = int(i);
    const LogWatch watch;
    OcrReadingOrder::OrderVerticalLayout(lines, counts);
    QStringList texts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        texts.append(lines.at(i).Text);
        QCOMPARE(lines.at(i).Index, int(i));
    }
    QCOMPARE(texts, order);
    QCOMPARE(watch.Messages(u"DEBUG"_qs), log.isEmpty() ? QStringList() : QStringList{log});
}

QTEST_GUILESS_MAIN(tst_OcrReadingOrder)
#include "tst_OcrReadingOrder.moc"
