#include "core/capture/ocr/OcrWordRegion.h"

#include <QTest>

using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::OcrWordRegion;

using Edges = QList<float>;

Q_DECLARE_METATYPE(std::optional<Edges>)

class tst_OcrWordRegion : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
};

void tst_OcrWordRegion::regions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Edges>>("edges");
    QTest::addColumn<QList<float>>("lefts");
    QTest::addColumn<QList<float>>("widths");
    QTest::addColumn<bool>("byFrames");
    // The line box is x 100 .. 160.
    QTest::newRow("characters + 1 edges") << u"abc"_qs << std::optional<Edges>(Edges{100, 110, 130, 160})
                                          << QList<float>{100, 110, 130} << QList<float>{10, 20, 30} << true;
    QTest::newRow("one edge too many: divided evenly")
        << u"abc"_qs << std::optional<Edges>(Edges{100, 110, 130, 150, 160}) << QList<float>{100, 120, 140}
        << QList<float>{20, 20, 20} << false;
    QTest::newRow("no edges: divided evenly")
        << u"ab"_qs << std::optional<Edges>() << QList<float>{100, 130} << QList<float>{30, 30} << false;
    QTest::newRow("collapsed edges keep half a pixel") << u"ab"_qs << std::optional<Edges>(Edges{100, 120, 120})
                                                       << QList<float>{100, 120} << QList<float>{20, 0.5f} << true;
    QTest::newRow("reversed edges start at the smaller") << u"ab"_qs << std::optional<Edges>(Edges{100, 140, 120})
                                                         << QList<float>{100, 120} << QList<float>{40, 0.5f} << true;
    QTest::newRow("a surrogate pair is one character")
        << QString(u"a"_qs + QString::fromUcs4(U"\U000231C9")) << std::optional<Edges>(Edges{100, 120, 160})
        << QList<float>{100, 120} << QList<float>{20, 40} << true;
}

void tst_OcrWordRegion::regions()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Edges>, edges);
    QFETCH(QList<float>, lefts);
    QFETCH(QList<float>, widths);
    QFETCH(bool, byFrames);
    OcrLineRegion line;
    line.Text = text;
    line.CharEdges = edges;
    line.Index = 4;
    line.Bounds = QRectF(100, 10, 60, 20);
    OcrWordRegion::Placement placement;
    const QList<OcrWordRegion> words = OcrWordRegion::FromLines({line, OcrLineRegion{}}, &placement);
    QCOMPARE(words.size(), lefts.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        QCOMPARE(words.at(i).X, lefts.at(i));
        QCOMPARE(words.at(i).Width, widths.at(i));
        QCOMPARE(words.at(i).LineIndex, 4);
        QCOMPARE(std::pair(words.at(i).Y, words.at(i).Height), std::pair(10.0f, 20.0f));
    }
    QCOMPARE(placement.ByFrames, byFrames ? 1 : 0);
    QCOMPARE(placement.Evenly, byFrames ? 0 : 1);
}

QTEST_GUILESS_MAIN(tst_OcrWordRegion)
#include "tst_OcrWordRegion.moc"
