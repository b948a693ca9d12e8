// Placing polish edits into block cards and rebuilding their texts, without
// a window.

#include "core/reflow/ReflowPolish.h"

#include <QTest>

using Ostrane::Core::AiReflowEdit;
using Ostrane::Core::LocatedEdit;
using Ostrane::Core::PolishCard;
using Ostrane::Core::ReflowEditView;
using Ostrane::Core::ReflowPolish;

using Fixes = QList<ReflowEditView>;
using Located = QList<LocatedEdit>;
using Cards = QList<PolishCard>;
using Edits = QList<AiReflowEdit>;
using BlockIndex = QMap<int, QList<int>>;

Q_DECLARE_METATYPE(Fixes)
Q_DECLARE_METATYPE(Located)
Q_DECLARE_METATYPE(Cards)
Q_DECLARE_METATYPE(Edits)
Q_DECLARE_METATYPE(BlockIndex)

namespace {

ReflowEditView Fix(const QString& orig, const QString& fix, bool applied = true)
{
    return {orig, fix, u""_qs, applied};
}

PolishCard Card(const QString& text)
{
    return {text, QString(), {}};
}

} // namespace

class tst_ReflowPolish : public QObject
{
    Q_OBJECT

private slots:
    void locateEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Fixes>("fixes");
        QTest::addColumn<Located>("located");
        QTest::newRow("one in the middle")
            << u"前文错字后文"_qs << Fixes{Fix(u"错字"_qs, u"对字"_qs)} << Located{{0, 2}};
        QTest::newRow("same words twice take both occurrences")
            << u"甲乙甲乙"_qs << Fixes{Fix(u"甲"_qs, u"丙"_qs), Fix(u"甲"_qs, u"丁"_qs)} << Located{{0, 0}, {1, 2}};
        QTest::newRow("words only before an earlier fix are not located")
            << u"ab-cd"_qs << Fixes{Fix(u"cd"_qs, u"CD"_qs), Fix(u"ab"_qs, u"AB"_qs)} << Located{{0, 3}};
        QTest::newRow("a fix out of effect is skipped")
            << u"ab-ab"_qs << Fixes{Fix(u"ab"_qs, u"X"_qs, false), Fix(u"ab"_qs, u"Y"_qs)} << Located{{1, 0}};
        QTest::newRow("words not found are skipped")
            << u"abc"_qs << Fixes{Fix(u"zz"_qs, u"Z"_qs), Fix(u"c"_qs, u"C"_qs)} << Located{{1, 2}};
        QTest::newRow("case counts") << u"Word"_qs << Fixes{Fix(u"word"_qs, u"w"_qs)} << Located{};
        QTest::newRow("overlapping words")
            << u"aaa"_qs << Fixes{Fix(u"aa"_qs, u"b"_qs), Fix(u"aa"_qs, u"c"_qs)} << Located{{0, 0}};
    }

    void locateEdits()
    {
        QFETCH(QString, text);
        QFETCH(Fixes, fixes);
        QFETCH(Located, located);
        QCOMPARE(ReflowPolish::LocateEdits(text, fixes), located);
    }

    void rebuildPolishedText_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<Fixes>("fixes");
        QTest::addColumn<QString>("rebuilt");
        QTest::newRow("no fixes keep the current text") << u"现文"_qs << u"原文"_qs << Fixes{} << u"现文"_qs;
        QTest::newRow("one fix in the middle")
            << u"-"_qs << u"前文错字后文"_qs << Fixes{Fix(u"错字"_qs, u"对的字"_qs)} << u"前文对的字后文"_qs;
        QTest::newRow("two fixes of the same words")
            << u"-"_qs << u"甲乙甲乙"_qs << Fixes{Fix(u"甲"_qs, u"丙"_qs), Fix(u"甲"_qs, u"丁"_qs)} << u"丙乙丁乙"_qs;
        QTest::newRow("the only fix restored gives Plain back")
            << u"前文对字"_qs << u"前文错字"_qs << Fixes{Fix(u"错字"_qs, u"对字"_qs, false)} << u"前文错字"_qs;
        QTest::newRow("a restored fix moves a later one forward")
            << u"-"_qs << u"ab ab"_qs << Fixes{Fix(u"ab"_qs, u"X"_qs, false), Fix(u"ab"_qs, u"Y"_qs)} << u"Y ab"_qs;
        QTest::newRow("without Plain the current text is the base")
            << u"前文错字"_qs << QString() << Fixes{Fix(u"错字"_qs, u"对字"_qs)} << u"前文对字"_qs;
    }

    void rebuildPolishedText()
    {
        QFETCH(QString, current);
        QFETCH(QString, plain);
        QFETCH(Fixes, fixes);
        QFETCH(QString, rebuilt);
        QCOMPARE(ReflowPolish::RebuildPolishedText({current, plain, fixes}), rebuilt);
    }

    void placeEdits_data()
    {
        QTest::addColumn<Cards>("cards");
        QTest::addColumn<BlockIndex>("index");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<int>("placed");
        // Per card: its text and the words of its fixes.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QStringList>>("origs");

        const Cards three{Card(u"标题"_qs), Card(u"正文有错字"_qs), Card(u"甲项错字"_qs)};
        const BlockIndex index{{0, {0}}, {1, {1}}, {2, {2}}};
        const QStringList untouched{u"标题"_qs, u"正文有错字"_qs, u"甲项错字"_qs};
        const QList<QStringList> none{{}, {}, {}};
        QTest::newRow("block past the end")
            << three << index << 3 << Edits{{3, u"错字"_qs, u"错误"_qs}} << 0 << untouched << none;
        QTest::newRow("negative block") << three << index << 3 << Edits{{-1, u"错字"_qs, u"错误"_qs}} << 0 << untouched
                                        << none;
        QTest::newRow("block without cards")
            << three << BlockIndex{{0, {0}}} << 3 << Edits{{1, u"错字"_qs, u"错误"_qs}} << 0 << untouched << none;
        QTest::newRow("words in none of the block's cards")
            << three << index << 3 << Edits{{1, u"甲项"_qs, u"乙项"_qs}} << 0 << untouched << none;
        QTest::newRow("one fix in the middle")
            << three << index << 3 << Edits{{1, u"有错"_qs, u"无错"_qs}} << 1
            << QStringList{u"标题"_qs, u"正文无错字"_qs, u"甲项错字"_qs} << QList<QStringList>{{}, {u"有错"_qs}, {}};
        QTest::newRow("words with a list marker land on the stripped card")
            << three << index << 3 << Edits{{2, u"· 甲项错"_qs, u"甲项对"_qs}} << 1
            << QStringList{u"标题"_qs, u"正文有错字"_qs, u"甲项对字"_qs} << QList<QStringList>{{}, {}, {u"甲项错"_qs}};
        QTest::newRow("the first card of the block that holds the words")
            << Cards{Card(u"甲"_qs), Card(u"乙丙"_qs), Card(u"丙"_qs)} << BlockIndex{{0, {0, 1, 2}}} << 1
            << Edits{{0, u"丙"_qs, u"丁"_qs}} << 1 << QStringList{u"甲"_qs, u"乙丁"_qs, u"丙"_qs}
            << QList<QStringList>{{}, {u"丙"_qs}, {}};
        QTest::newRow("same words twice, in order")
            << Cards{Card(u"错再错"_qs)} << BlockIndex{{0, {0}}} << 1
            << Edits{{0, u"错"_qs, u"对"_qs}, {0, u"错"_qs, u"好"_qs}} << 2 << QStringList{u"对再好"_qs}
            << QList<QStringList>{{u"错"_qs, u"错"_qs}};
        QTest::newRow("dropped edits are not counted")
            << three << index << 3
            << Edits{{1, u"有错"_qs, u"无错"_qs}, {0, u"无此"_qs, u"x"_qs}, {7, u"x"_qs, u"y"_qs}} << 1
            << QStringList{u"标题"_qs, u"正文无错字"_qs, u"甲项错字"_qs} << QList<QStringList>{{}, {u"有错"_qs}, {}};
    }

    void placeEdits()
    {
        QFETCH(Cards, cards);
        QFETCH(BlockIndex, index);
        QFETCH(int, blockCount);
        QFETCH(Edits, edits);
        QFETCH(int, placed);
        QFETCH(QStringList, texts);
        QFETCH(QList<QStringList>, origs);
        const Cards before = cards;
        QCOMPARE(ReflowPolish::PlaceEdits(cards, index, blockCount, edits), placed);
        QStringList gotTexts;
        QList<QStringList> gotOrigs;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            gotTexts << cards.at(i).CurrentText;
            QStringList words;
            for (const ReflowEditView& fix : cards.at(i).Edits) {
                QVERIFY(fix.Applied);
                words << fix.Orig;
            }
            gotOrigs << words;
            // Plain keeps the text from before any fix.
            if (!cards.at(i).Plain.isNull())
                QCOMPARE(cards.at(i).Plain, before.at(i).CurrentText);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotOrigs, origs);
    }

    void plainIsSetOnlyOnCardsTried()
    {
        Cards cards{Card(u"甲"_qs), Card(u"乙丙"_qs), Card(u"丙"_qs)};
        ReflowPolish::PlaceEdits(cards, {{0, {0, 1, 2}}}, 1, {{0, u"丙"_qs, u"丁"_qs, u"形近字"_qs}});
        QCOMPARE(cards.at(0).Plain, u"甲"_qs);
        QCOMPARE(cards.at(1).Plain, u"乙丙"_qs);
        QVERIFY(cards.at(2).Plain.isNull());
        QCOMPARE(cards.at(1).Edits, (Fixes{{u"丙"_qs, u"丁"_qs, u"形近字"_qs, true}}));
    }
};

QTEST_APPLESS_MAIN(tst_ReflowPolish)
#include "tst_ReflowPolish.moc"
