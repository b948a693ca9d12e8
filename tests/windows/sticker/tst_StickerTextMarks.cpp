#include "windows/sticker/StickerTextMarks.h"

#include <QtTest>

using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Windows::StickerTextMarks;
using Ostrane::Windows::StickerWordModel;

namespace {

// Two lines of three 10 x 20 characters: "abc" at y 0, "def" at y 40.
StickerWordModel TwoLines()
{
    QList<OcrWordRegion> words;
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < 3; ++i) {
            OcrWordRegion word;
            word.Text = QString(QChar(u'a' + line * 3 + i));
            word.LineIndex = line;
            word.X = 10 + i * 10.f;
            word.Y = line * 40.f;
            word.Width = 10;
            word.Height = 20;
            words.append(word);
        }
    }
    StickerWordModel model;
    model.SetRegions(words);
    return model;
}

} // namespace

class tst_StickerTextMarks : public QObject
{
    Q_OBJECT

private slots:
    void wavyPathText_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("path");
        QTest::newRow("10") << 10.0 << u"M 0 0 q 1.75 -1.8 3.5 0 q 1.75 1.8 3.5 0 q 1.5 -1.8 3 0"_qs;
        QTest::newRow("0.5") << 0.5 << u"M 0 0 q 0.25 -1.8 0.5 0"_qs;
        QTest::newRow("three decimals") << 1.2345 << u"M 0 0 q 0.617 -1.8 1.234 0"_qs;
        QTest::newRow("nothing left to draw") << 0.005 << u"M 0 0"_qs;
    }
    void wavyPathText()
    {
        QFETCH(double, width);
        QFETCH(QString, path);
        QCOMPARE(StickerTextMarks::BuildWavyPathData(width), path);
    }

    void wavyCubicFollowsTheQuadratic()
    {
        const QPainterPath path = StickerTextMarks::WavyPath(5, 10, 10);
        // Start plus three segments of three points each.
        QCOMPARE(path.elementCount(), 10);
        QCOMPARE(float(path.elementAt(1).y), 10 - 1.2f);
        QCOMPARE(float(path.elementAt(4).y), 10 + 1.2f);
        QCOMPARE(path.elementAt(9).x, 15.0);
    }

    void marksToggleByKindAndCharacters()
    {
        const StickerWordModel model = TwoLines();
        StickerTextMarks marks;
        QCOMPARE(marks.ApplyWordMark(u"hl"_qs, {1, 2, 3}, model), StickerTextMarks::Toggle::Added);
        QCOMPARE(marks.SelMarks().first().WordText, u"bc\r\nd"_qs);
        // Two lines give two runs.
        QCOMPARE(marks.SelMarks().first().WordRuns->size(), 2);
        QCOMPARE(marks.ApplyWordMark(u"dash"_qs, {1, 2, 3}, model), StickerTextMarks::Toggle::Added);
        QCOMPARE(marks.ApplyWordMark(u"hl"_qs, {1, 2, 3}, model), StickerTextMarks::Toggle::Removed);
        QCOMPARE(marks.SelMarks().size(), 1);
        QCOMPARE(marks.SelMarks().first().Kind, u"dash"_qs);
        QCOMPARE(marks.ApplyWordMark(u"hl"_qs, {}, model), StickerTextMarks::Toggle::Invalid);
        QVERIFY(marks.DropWordMarksForNewPicture());
        QVERIFY(!marks.HasImageSelectionMarks());
    }

    void marksStayValidOnlyForTheirCharacters()
    {
        StickerWordModel model = TwoLines();
        StickerTextMarks marks;
        marks.ApplyWordMark(u"wave"_qs, {0, 1}, model);
        const auto mark = marks.SelMarks().first();
        QVERIFY(StickerTextMarks::IsWordMarkStillValid(mark, model));
        model.SetRegions(std::nullopt);
        QVERIFY(StickerTextMarks::IsWordMarkStillValid(mark, model));
        model.SetRegions(QList<OcrWordRegion>{});
        QVERIFY(!StickerTextMarks::IsWordMarkStillValid(mark, model));
    }

    void bakingDrawsIntoTheGivenPictureOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("marked");
        QTest::addColumn<QPoint>("clean");
        // The run of "ab" spans x 10..30, y 0..20.
        QTest::newRow("highlight") << u"hl"_qs << QPoint(20, 10) << QPoint(20, 30);
        QTest::newRow("dash 1.5 above the bottom") << u"dash"_qs << QPoint(11, 18) << QPoint(20, 10);
        QTest::newRow("wave 3 above the bottom") << u"wave"_qs << QPoint(10, 17) << QPoint(20, 5);
    }
    void bakingDrawsIntoTheGivenPictureOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QPoint, marked);
        QFETCH(QPoint, clean);
        const StickerWordModel model = TwoLines();
        StickerTextMarks marks;
        marks.ApplyWordMark(kind, {0, 1}, model);
        QImage source(60, 60, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::white);
        QImage copy = source.copy();
        QCOMPARE(marks.BakeImageSelectionMarks(copy), 1);
        QVERIFY(copy.pixel(marked) != qRgb(255, 255, 255));
        QCOMPARE(copy.pixel(clean), qRgb(255, 255, 255));
        QCOMPARE(source.pixel(marked), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(tst_StickerTextMarks)
#include "tst_StickerTextMarks.moc"
