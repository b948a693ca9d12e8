#include "windows/sticker/StickerWordModel.h"

#include <QtTest>

using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Windows::StickerWordModel;
using Ostrane::Windows::WordLineBand;

namespace {

// A line of count characters, each width wide, gap apart, from left.
QList<OcrWordRegion> Line(int lineIndex, float left, float top, float height, int count, float width = 10,
                          float gap = 0, QChar first = u'a')
{
    QList<OcrWordRegion> words;
    for (int i = 0; i < count; ++i) {
        OcrWordRegion word;
        word.Text = QString(QChar(first.unicode() + i));
        word.LineIndex = lineIndex;
        word.X = left + i * (width + gap);
        word.Y = top;
        word.Width = width;
        word.Height = height;
        words.append(word);
    }
    return words;
}

StickerWordModel Model(const QList<OcrWordRegion>& words, double scale = 1, double dpi = 1)
{
    StickerWordModel model;
    model.SetScales(scale, dpi);
    model.SetRegions(words);
    return model;
}

// Which line claims a point: -1 for none.
int ClaimedLine(StickerWordModel& model, float x, float y)
{
    const auto band = model.ClaimWordLineAt(x, y);
    return band ? band->LineIndex : -1;
}

} // namespace

class tst_StickerWordModel : public QObject
{
    Q_OBJECT

private slots:
    void claimsLines_data()
    {
        QTest::addColumn<float>("spacing");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("line");
        // Line 0 spans y 0..20; line 1 starts spacing px below it.
        QTest::newRow("20 apart, 9 below the upper") << 20.f << 29.f << 0;
        QTest::newRow("20 apart, 11 below the upper") << 20.f << 31.f << 1;
        QTest::newRow("20 apart, on the upper") << 20.f << 10.f << 0;
        QTest::newRow("10 apart, midpoint inclusive for the upper") << 10.f << 25.f << 0;
        QTest::newRow("10 apart, just past the midpoint") << 10.f << 25.5f << 1;
        QTest::newRow("above the margin of the upper") << 20.f << -10.5f << -1;
        QTest::newRow("margin edge above is inclusive") << 20.f << -10.f << 0;
        QTest::newRow("below the lower's margin") << 20.f << 70.5f << -1;
    }
    void claimsLines()
    {
        QFETCH(float, spacing);
        QFETCH(float, y);
        QFETCH(int, line);
        StickerWordModel model = Model(Line(0, 0, 0, 20, 5) + Line(1, 0, 20 + spacing, 20, 5));
        QCOMPARE(ClaimedLine(model, 25, y), line);
    }

    void claimLimitsAreTheMostNegativeAndLargestFloats()
    {
        StickerWordModel model = Model(Line(0, 0, 0, 20, 3));
        const WordLineBand band = model.WordLineBands().first();
        QCOMPARE(band.ClaimTop, -3.4028235e38f);
        QCOMPARE(band.ClaimBottom, 3.4028235e38f);
        QCOMPARE(band.Left, 0.f);
        QCOMPARE(band.Right, 30.f);
    }

    void bandEdges_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("blankAnchor");
        // Characters 0..2 at x 10..40.
        QTest::newRow("left edge") << 10.f << 0 << 0;
        QTest::newRow("right edge") << 40.f << 2 << 2;
        QTest::newRow("one unit left") << 9.f << -1 << 0;
        QTest::newRow("one unit right") << 41.f << -1 << 2;
        QTest::newRow("middle") << 25.f << 1 << 1;
    }
    void bandEdges()
    {
        QFETCH(float, x);
        QFETCH(int, word);
        QFETCH(int, blankAnchor);
        StickerWordModel model = Model(Line(0, 10, 0, 20, 3));
        QCOMPARE(model.FindWordIndexAt(QPointF(x, 10)), word);
        QCOMPARE(model.FindBlankAnchorIndexAt(QPointF(x, 10)), blankAnchor);
    }

    void overlappingLines_data()
    {
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("line");
        // Line 0 spans 0..20, line 1 spans 15..45: both zones hold y 16,
        // which lies on both; the smaller zone wins there.
        QTest::newRow("on line 0 only") << 5.f << 0;
        QTest::newRow("on both, smaller zone") << 16.f << 0;
        QTest::newRow("on line 1 only") << 30.f << 1;
        QTest::newRow("below both, inside line 1's margin") << 50.f << 1;
    }
    void overlappingLines()
    {
        QFETCH(float, y);
        QFETCH(int, line);
        StickerWordModel model = Model(Line(0, 0, 0, 20, 4) + Line(1, 0, 15, 30, 4));
        QCOMPARE(ClaimedLine(model, 20, y), line);
    }

    void scaleAndDpiConvertPointsAndMargin_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<float>("margin");
        QTest::addColumn<QRectF>("firstBox");
        QTest::newRow("scale 1") << 1.0 << 1.0 << 10.f << QRectF(0, 0, 10, 20);
        QTest::newRow("zoomed in twice") << 2.0 << 1.0 << 5.f << QRectF(0, 0, 20, 40);
        QTest::newRow("dpi 2") << 1.0 << 2.0 << 20.f << QRectF(0, 0, 5, 10);
        QTest::newRow("no scale yet") << 0.0 << 1.5 << 15.f << QRectF(0, 0, 10 / 1.5, 20 / 1.5);
    }
    void scaleAndDpiConvertPointsAndMargin()
    {
        QFETCH(double, scale);
        QFETCH(double, dpi);
        QFETCH(float, margin);
        QFETCH(QRectF, firstBox);
        StickerWordModel model = Model(Line(0, 0, 0, 20, 2), scale, dpi);
        QCOMPARE(model.WordClaimCapPx(), margin);
        const QRectF box = model.WordBoxes().first();
        QVERIFY(qFuzzyCompare(box.width(), firstBox.width()));
        QVERIFY(qFuzzyCompare(box.height(), firstBox.height()));
    }

    void readingOrder_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        // Two columns at one height: left lines "abc"/"def", right lines
        // "ghi"/"jkl". Row 1 = left top then right top.
        QTest::newRow("left column into right column") << 1 << 7 << u"bc\r\ngh"_qs;
        QTest::newRow("reverse drag, same set") << 7 << 1 << u"bc\r\ngh"_qs;
        QTest::newRow("right top into left bottom") << 8 << 3 << u"d\r\ni"_qs;
        QTest::newRow("one character") << 4 << 4 << u"e"_qs;
    }
    void readingOrder()
    {
        QFETCH(int, anchor);
        QFETCH(int, word);
        QFETCH(QString, text);
        StickerWordModel model = Model(Line(0, 0, 0, 20, 3, 10, 0, u'a') + Line(1, 0, 40, 20, 3, 10, 0, u'd') +
                                       Line(2, 200, 2, 20, 3, 10, 0, u'g') + Line(3, 200, 42, 20, 3, 10, 0, u'j'));
        model.RebuildWordLineBands();
        QCOMPARE(model.TextOf(model.RangeBetween(anchor, word)), text);
    }

    void rowsChainAcrossDistance()
    {
        // A, B and C overlap in a chain (A-B, B-C) though A and C do not: one
        // row, read left to right.
        StickerWordModel model = Model(Line(0, 400, 0, 20, 1, 10, 0, u'c') + Line(1, 0, 10, 20, 1, 10, 0, u'a') +
                                       Line(2, 200, 25, 20, 1, 10, 0, u'b') + Line(3, 0, 100, 20, 1, 10, 0, u'z'));
        model.RebuildWordLineBands();
        QCOMPARE(model.WordToSeq(), (QList<int>{2, 0, 1, 3}));
        QCOMPARE(model.SeqToWord(), (QList<int>{1, 2, 0, 3}));
    }

    void highlightRuns_data()
    {
        QTest::addColumn<float>("gap");
        QTest::addColumn<int>("runs");
        QTest::newRow("gap 2 joins") << 2.f << 1;
        QTest::newRow("gap 2.5 cuts") << 2.5f << 2;
        QTest::newRow("touching") << 0.f << 1;
    }
    void highlightRuns()
    {
        QFETCH(float, gap);
        QFETCH(int, runs);
        StickerWordModel model = Model(Line(0, 0, 0, 20, 2, 10, gap));
        const QList<QRectF> rects = model.HighlightRuns({0, 1});
        QCOMPARE(rects.size(), runs);
        if (runs == 1)
            QCOMPARE(rects.first(), QRectF(0, 0, 20 + gap, 20));
    }

    void textJoinsLinesByLineIndexWithCrLf()
    {
        // Listed out of order: the text follows LineIndex, then X.
        QList<OcrWordRegion> words = Line(2, 0, 80, 20, 2, 10, 0, u'x') + Line(0, 0, 0, 20, 2, 10, 0, u'a');
        std::swap(words[2], words[3]);
        QCOMPARE(StickerWordModel::BuildTextFromWordRegions(words), u"ab\r\nxy"_qs);
    }

    void regionsFromLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("edges");
        QTest::addColumn<QList<float>>("xs");
        QTest::addColumn<QList<float>>("widths");
        QTest::newRow("even split") << u"ab"_qs << 2 << false << QList<float>{10, 20} << QList<float>{10, 10};
        QTest::newRow("edges") << u"ab"_qs << 2 << true << QList<float>{10, 12} << QList<float>{2, 18};
        QTest::newRow("surrogate pair stays one")
            << u"a\U0001F600"_qs << 2 << false << QList<float>{10, 20} << QList<float>{10, 10};
        QTest::newRow("narrow characters keep their even width")
            << u"abcdefghijklmnopqrstuvwxyz"_qs << 26 << false << QList<float>{10, 10 + 20.f / 26}
            << QList<float>{0.769231f, 0.769231f};
    }
    void regionsFromLines()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, edges);
        QFETCH(QList<float>, xs);
        QFETCH(QList<float>, widths);
        OcrLineRegion line;
        line.Text = text;
        line.Index = 3;
        line.Bounds = QRectF(10, 5, 20, 12);
        if (edges)
            line.CharEdges = QList<float>{10, 12, 30};
        const QList<OcrWordRegion> words = OcrWordRegion::FromLines({line});
        QCOMPARE(words.size(), count);
        for (int i = 0; i < xs.size(); ++i) {
            QVERIFY(qAbs(words.at(i).X - xs.at(i)) < 1e-4f);
            QVERIFY(qAbs(words.at(i).Width - widths.at(i)) < 1e-4f);
            QCOMPARE(words.at(i).LineIndex, 3);
            QCOMPARE(words.at(i).Y, 5.f);
        }
    }

    void characterWidthIsAtLeastHalfAPixel()
    {
        OcrLineRegion line;
        line.Text = u"ab"_qs;
        line.Bounds = QRectF(0, 0, 0.4, 10);
        for (const OcrWordRegion& word : OcrWordRegion::FromLines({line}))
            QCOMPARE(word.Width, 0.5f);
    }

    void staleBandsRebuildForANewList()
    {
        StickerWordModel model = Model(Line(0, 0, 0, 20, 3));
        QCOMPARE(model.FindWordIndexAt(QPointF(5, 5)), 0);
        model.SetRegions(Line(7, 100, 0, 20, 3));
        QCOMPARE(model.FindWordIndexAt(QPointF(5, 5)), -1);
        QCOMPARE(model.FindWordIndexAt(QPointF(105, 5)), 0);
        model.SetRegions(std::nullopt);
        QCOMPARE(model.FindWordIndexAt(QPointF(105, 5)), -1);
        QCOMPARE(model.FindBlankAnchorIndexAt(QPointF(105, 5)), -1);
    }

    // Characters of two pictures in one list (a canvas): line 1 lies right of
    // line 0, a little higher, and overlaps it vertically.
    void bandRulesKeepPicturesApart_data()
    {
        QTest::addColumn<bool>("rules");
        QTest::addColumn<QList<int>>("order"); // reading order of the characters
        QTest::addColumn<int>("claimed");      // line claimed on line 0's box
        QTest::newRow("one picture: one row, read left to right") << false << QList<int>{0, 1, 2, 3} << 0;
        QTest::newRow("two pictures: two rows, the higher first, the covered line not claimed")
            << true << QList<int>{2, 3, 0, 1} << -1;
    }
    void bandRulesKeepPicturesApart()
    {
        QFETCH(bool, rules);
        QFETCH(QList<int>, order);
        QFETCH(int, claimed);
        StickerWordModel model = Model(Line(0, 0, 10, 20, 2) + Line(1, 100, 5, 20, 2, 10, 0, u'c'));
        if (rules) {
            // Characters 0 and 1 belong to one picture, 2 and 3 to another,
            // which covers line 0.
            const auto owner = [](int index) { return index < 2 ? 0 : 1; };
            model.SetBandRules([owner](int a, int b) { return owner(a) == owner(b); },
                               [owner](int first, float, float) { return owner(first) == 1; });
        }
        model.RebuildWordLineBands();
        QList<int> read;
        for (int seq = 0; seq < 4; ++seq)
            read.append(model.SeqToWord().at(seq));
        QCOMPARE(read, order);
        QCOMPARE(ClaimedLine(model, 5, 20), claimed);
    }

    void claimLimitsStayWithinOnePicture()
    {
        // Two lines one above the other, each on a picture of its own: on a
        // canvas neither limits the other's claim.
        StickerWordModel model = Model(Line(0, 0, 0, 20, 2) + Line(1, 0, 30, 20, 2, 10, 0, u'c'));
        const auto owner = [](int index) { return index < 2 ? 0 : 1; };
        model.SetBandRules([owner](int a, int b) { return owner(a) == owner(b); },
                           [](int, float, float) { return true; });
        model.RebuildWordLineBands();
        QCOMPARE(model.WordLineBands().size(), 2);
        for (const WordLineBand& band : model.WordLineBands()) {
            QCOMPARE(band.ClaimTop, -3.4028235e38f);
            QCOMPARE(band.ClaimBottom, 3.4028235e38f);
        }
        // One picture: the gap is split at its midpoint.
        model.SetBandRules({}, {});
        model.RebuildWordLineBands();
        QCOMPARE(model.WordLineBands().at(0).ClaimBottom, 25.f);
        QCOMPARE(model.WordLineBands().at(1).ClaimTop, 25.f);
    }
};

QTEST_GUILESS_MAIN(tst_StickerWordModel)
#include "tst_StickerWordModel.moc"
