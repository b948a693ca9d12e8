#include "windows/sticker/StickerFloatPlacement.h"

#include <QtTest>

using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Windows::StickerFloatPlacement;
using Ostrane::Windows::StickerWordModel;

namespace {

// "ab" on line 0 and "cd" on line 1, 10 x 20 each.
StickerWordModel Model()
{
    QList<OcrWordRegion> words;
    for (int i = 0; i < 4; ++i) {
        OcrWordRegion word;
        word.Text = QString(QChar(u'a' + i));
        word.LineIndex = i / 2;
        word.X = 10.f * (i % 2);
        word.Y = 30.f * (i / 2);
        word.Width = 10;
        word.Height = 20;
        words.append(word);
    }
    StickerWordModel model;
    model.SetRegions(words);
    return model;
}

} // namespace

class tst_StickerFloatPlacement : public QObject
{
    Q_OBJECT

private slots:
    void toolbar_data()
    {
        QTest::addColumn<QSizeF>("root");
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<QSizeF>("toolbar");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("centred 8 below") << QSizeF(300, 200) << QRectF(100, 20, 60, 20) << QSizeF(100, 30)
                                         << QPointF(80, 48);
        QTest::newRow("50 DIP sticker clamps left to 4")
            << QSizeF(50, 200) << QRectF(0, 20, 40, 20) << QSizeF(60, 60) << QPointF(4, 48);
        QTest::newRow("last line moves up over it")
            << QSizeF(300, 100) << QRectF(100, 70, 60, 20) << QSizeF(100, 30) << QPointF(80, 66);
        QTest::newRow("near the right edge")
            << QSizeF(300, 200) << QRectF(260, 20, 40, 20) << QSizeF(100, 30) << QPointF(196, 48);
    }
    void toolbar()
    {
        QFETCH(QSizeF, root);
        QFETCH(QRectF, selection);
        QFETCH(QSizeF, toolbar);
        QFETCH(QPointF, at);
        QCOMPARE(StickerFloatPlacement::PlaceSelectionToolbar({selection}, root, toolbar), std::optional(at));
    }

    void toolbarWidthLimit()
    {
        QCOMPARE(StickerFloatPlacement::ToolbarMaxWidth(50), 60.0);
        QCOMPARE(StickerFloatPlacement::ToolbarMaxWidth(300), 292.0);
        QVERIFY(!StickerFloatPlacement::PlaceSelectionToolbar({}, QSizeF(100, 100), QSizeF(10, 10)));
        QVERIFY(!StickerFloatPlacement::PlaceSelectionToolbar({QRectF(0, 0, 5, 5)}, QSizeF(100, 100), QSizeF()));
    }

    void bubble_data()
    {
        QTest::addColumn<QSizeF>("root");
        QTest::addColumn<QPointF>("dot");
        QTest::addColumn<QSizeF>("bubble");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QPointF>("caret");
        QTest::newRow("below the dot") << QSizeF(300, 200) << QPointF(100, 10) << QSizeF(120, 50) << QPointF(48, 32)
                                       << false << QPointF(103.5, 27.5);
        QTest::newRow("above when below is full") << QSizeF(300, 100) << QPointF(100, 70) << QSizeF(120, 50)
                                                  << QPointF(48, 14) << true << QPointF(103.5, 59.5);
        // First line of a 40 DIP sticker: fits neither way.
        QTest::newRow("40 DIP sticker") << QSizeF(200, 40) << QPointF(50, 2) << QSizeF(120, 50) << QPointF(4, 4)
                                        << false << QPointF(53.5, -0.5);
        QTest::newRow("60 DIP wide, clamped right")
            << QSizeF(60, 200) << QPointF(42, 10) << QSizeF(120, 40) << QPointF(4, 32) << false << QPointF(45.5, 27.5);
    }
    void bubble()
    {
        QFETCH(QSizeF, root);
        QFETCH(QPointF, dot);
        QFETCH(QSizeF, bubble);
        QFETCH(QPointF, at);
        QFETCH(bool, above);
        QFETCH(QPointF, caret);
        const auto placed = StickerFloatPlacement::PlaceTranslateBubble(dot, root, bubble);
        QVERIFY(placed);
        QCOMPARE(placed->TopLeft, at);
        QCOMPARE(placed->Above, above);
        QCOMPARE(placed->Caret, caret);
    }

    void dotClampsIntoTheGrid_data()
    {
        QTest::addColumn<QSizeF>("root");
        QTest::addColumn<QRectF>("line");
        QTest::addColumn<QPointF>("dot");
        QTest::newRow("free") << QSizeF(300, 200) << QRectF(10, 20, 50, 20) << QPointF(57, 13);
        QTest::newRow("60 DIP wide: right edge W - 18") << QSizeF(60, 200) << QRectF(10, 20, 48, 20) << QPointF(42, 13);
        QTest::newRow("top line clamps to 2") << QSizeF(300, 200) << QRectF(10, 0, 50, 20) << QPointF(57, 2);
    }
    void dotClampsIntoTheGrid()
    {
        QFETCH(QSizeF, root);
        QFETCH(QRectF, line);
        QFETCH(QPointF, dot);
        QCOMPARE(StickerFloatPlacement::PlaceTranslateDot(line, root), dot);
    }

    void actionsResolveFromSnapshots_data()
    {
        QTest::addColumn<QList<int>>("live");
        QTest::addColumn<QList<int>>("snapshot");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QString>("text");
        QTest::newRow("live wins, in reading order")
            << QList<int>{3, 0, 2} << QList<int>{1} << true << QList<int>{0, 2, 3} << u"a\r\ncd"_qs;
        QTest::newRow("snapshot after the live selection went")
            << QList<int>{} << QList<int>{1, 1, 2} << true << QList<int>{1, 2} << u"b\r\nc"_qs;
        QTest::newRow("invalid indices dropped")
            << QList<int>{} << QList<int>{9, 0} << true << QList<int>{0} << u"a"_qs;
        QTest::newRow("characters gone: stored text")
            << QList<int>{} << QList<int>{1, 2} << false << QList<int>{} << u"stored"_qs;
    }
    void actionsResolveFromSnapshots()
    {
        QFETCH(QList<int>, live);
        QFETCH(QList<int>, snapshot);
        QFETCH(bool, recognised);
        QFETCH(QList<int>, words);
        QFETCH(QString, text);
        StickerWordModel model = Model();
        if (!recognised)
            model.SetRegions(std::nullopt);
        const QSet<int> liveSet(live.cbegin(), live.cend());
        QCOMPARE(StickerFloatPlacement::ResolveWordIndicesForAction(liveSet, snapshot, model), words);
        QCOMPARE(StickerFloatPlacement::GetSelectedTextForAction(liveSet, snapshot, u"stored"_qs, {}, {}, model), text);
    }

    void textFallsBackToRangesThenTheReleaseSnapshot()
    {
        const StickerWordModel model;
        QCOMPARE(StickerFloatPlacement::GetSelectedTextForAction({}, {}, {}, {u"one"_qs, u"two"_qs}, u"x"_qs, model),
                 u"one\r\ntwo"_qs);
        QCOMPARE(StickerFloatPlacement::GetSelectedTextForAction({}, {}, {}, {}, u"x"_qs, model), u"x"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_StickerFloatPlacement)
#include "tst_StickerFloatPlacement.moc"
