#include "core/reflow/ReflowDecisionConverter.h"

#include <QTest>

using namespace Ostrane::Core;

namespace {

QList<AiReflowInputLine> TextLines(const QStringList& texts)
{
    QList<AiReflowInputLine> lines;
    for (const QString& text : texts)
        lines.append(AiReflowInputLine{text});
    return lines;
}

AiReflowBlock Block(AiReflowBlockType type, QList<qint32> lines, bool ordered = false, int depth = 0)
{
    AiReflowBlock block;
    block.Type = type;
    block.Lines = std::move(lines);
    block.Ordered = ordered;
    block.Depth = depth;
    return block;
}

// Each block as kind and lines, list items as their lines in brackets.
QString Shape(const ReflowResult& result)
{
    QStringList blocks;
    for (const ReflowBlock& block : result.Blocks) {
        QStringList lines;
        for (int line : block.Lines)
            lines.append(QString::number(line));
        QString shape = QString::number(block.Kind) + u':' + lines.join(u',');
        if (block.Items) {
            QStringList items;
            for (const ReflowListItem& item : *block.Items) {
                QStringList itemLines;
                for (int line : item.Lines)
                    itemLines.append(QString::number(line));
                items.append(u'[' + itemLines.join(u',') + u'@' + QString::number(item.Depth) + u']');
            }
            shape += items.join(QString());
            shape += block.Ordered ? u" ordered"_qs : u" bulleted"_qs;
        }
        blocks.append(shape);
    }
    return blocks.join(u" | ");
}

} // namespace

class tst_ReflowDecisionConverter : public QObject
{
    Q_OBJECT

private slots:
    void medianHeight_data()
    {
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<double>("median");
        QTest::newRow("none") << QList<double>() << 20.0;
        QTest::newRow("one") << QList<double>{14} << 14.0;
        QTest::newRow("odd") << QList<double>{30, 10, 20} << 20.0;
        QTest::newRow("even") << QList<double>{40, 10, 20, 30} << 25.0;
    }

    void medianHeight()
    {
        QFETCH(QList<double>, heights);
        QFETCH(double, median);
        QCOMPARE(ReflowDecisionConverter::MedianHeight(heights), median);
    }

    void grouping_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<AiReflowBlock>>("blocks");
        QTest::addColumn<QString>("shape");

        QTest::newRow("paragraph with one bullet stays")
            << QStringList{u"intro"_qs, u"• one"_qs, u"more"_qs}
            << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1, 2})} << u"1:0,1,2"_qs;
        QTest::newRow("paragraph with two bullets is a list with a lead")
            << QStringList{u"intro"_qs, u"lead"_qs, u"• one"_qs, u"cont"_qs, u"• two"_qs}
            << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1, 2, 3, 4})}
            << u"1:0,1 | 2:0,1,2,3,4[2,3@0][4@0] bulleted"_qs;
        QTest::newRow("paragraph of mostly ordered markers is ordered")
            << QStringList{u"1. a"_qs, u"2. b"_qs, u"• c"_qs}
            << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1, 2})} << u"2:0,1,2[0@0][1@0][2@0] ordered"_qs;
        QTest::newRow("lists of one kind merge, the next kind stays apart")
            << QStringList{u"- a"_qs, u"- b"_qs, u"1. c"_qs}
            << QList<AiReflowBlock>{Block(AiReflowBlockType::List, {0}), Block(AiReflowBlockType::List, {1}, false, 1),
                                    Block(AiReflowBlockType::List, {2}, true)}
            << u"2:0,1[0@0][1@1] bulleted | 2:2[2@0] ordered"_qs;
        QTest::newRow("list without markers is a paragraph")
            << QStringList{u"a"_qs, u"b"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::List, {0, 1})}
            << u"1:0,1"_qs;
        QTest::newRow("kinds map one to one")
            << QStringList{u"t"_qs, u"x"_qs, u"c"_qs, u"q"_qs}
            << QList<AiReflowBlock>{Block(AiReflowBlockType::Title, {0}), Block(AiReflowBlockType::Line, {1}),
                                    Block(AiReflowBlockType::Code, {2}), Block(AiReflowBlockType::Quote, {3})}
            << u"0:0 | 3:1 | 4:2 | 5:3"_qs;
    }

    void grouping()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<AiReflowBlock>, blocks);
        QFETCH(QString, shape);
        AiReflowDecision decision;
        decision.Blocks = blocks;
        QCOMPARE(Shape(ReflowDecisionConverter::ConvertAiDecision(decision, TextLines(texts))), shape);
    }

    void titlesWithoutGeometryAreNotLarge()
    {
        AiReflowDecision decision;
        decision.Blocks = {Block(AiReflowBlockType::Title, {0, 1})};
        const ReflowResult result = ReflowDecisionConverter::ConvertAiDecision(decision, TextLines({u"A"_qs, u"B"_qs}));
        QCOMPARE(result.Blocks.size(), 1);
        QVERIFY(!result.Blocks.first().IsLarge);
        QCOMPARE(result.Blocks.first().Level, 0);
        QCOMPARE(result.Blocks.first().Lines, QList<int>({0, 1}));
        QVERIFY(result.Blocks.first().Text.isEmpty() && !result.Blocks.first().Text.isNull());
    }

    void largeTitleAgainstTheMedian_data()
    {
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<bool>("large");
        // Median of 20, 20, 20 and the title: 20 for every height below.
        QTest::newRow("at the ratio") << 24.4 << true;
        QTest::newRow("just below") << 24.3 << false;
    }

    void largeTitleAgainstTheMedian()
    {
        QFETCH(double, titleHeight);
        QFETCH(bool, large);
        QList<AiReflowInputLine> lines = TextLines({u"T"_qs, u"a"_qs, u"b"_qs, u"c"_qs});
        const QList<double> heights{titleHeight, 20, 20, 20};
        for (int i = 0; i < lines.size(); ++i) {
            lines[i].HasGeometry = true;
            lines[i].Height = heights.at(i);
        }
        AiReflowDecision decision;
        decision.Blocks = {Block(AiReflowBlockType::Title, {0}), Block(AiReflowBlockType::Para, {1, 2, 3})};
        QCOMPARE(ReflowDecisionConverter::ConvertAiDecision(decision, lines).Blocks.first().IsLarge, large);
    }

    void codeKeepsItsLanguage()
    {
        AiReflowBlock code = Block(AiReflowBlockType::Code, {0});
        code.Lang = u"cpp"_qs;
        AiReflowDecision decision;
        decision.Blocks = {code};
        QCOMPARE(ReflowDecisionConverter::ConvertAiDecision(decision, TextLines({u"int x;"_qs})).Blocks.first().Lang,
                 u"cpp"_qs);
    }

    void styleOp_data()
    {
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<std::optional<QString>>("paren");
        QTest::addColumn<std::optional<QString>>("punct");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styled");
        const std::optional<QString> none;
        QTest::newRow("straight, chinese, english")
            << std::optional(u"straight"_qs) << std::optional(u"chinese"_qs) << std::optional(u"english"_qs)
            << u"“好”，中文 (注) 中文。"_qs << u"\"好\",中文（注）中文."_qs;
        QTest::newRow("curly") << std::optional(u"curly"_qs) << none << none << u"\"a\" \"b\""_qs << u"“a” “b”"_qs;
        QTest::newRow("corner") << std::optional(u"corner"_qs) << none << none << u"“a” ‘b’"_qs << u"「a」 『b』"_qs;
        QTest::newRow("english parentheses")
            << none << std::optional(u"english"_qs) << none << u"（a）"_qs << u"(a)"_qs;
        QTest::newRow("chinese punctuation keeps decimals")
            << none << none << std::optional(u"chinese"_qs) << u"Hi, 3.14 end."_qs << u"Hi， 3.14 end。"_qs;
        QTest::newRow("english punctuation keeps digit groups")
            << none << none << std::optional(u"english"_qs) << u"1，000。"_qs << u"1,000."_qs;
    }

    void styleOp()
    {
        QFETCH(std::optional<QString>, quote);
        QFETCH(std::optional<QString>, paren);
        QFETCH(std::optional<QString>, punct);
        QFETCH(QString, text);
        QFETCH(QString, styled);
        const ReflowStyleOp op = ReflowDecisionConverter::BuildStyleOp(AiReflowStyleDecision{quote, paren, punct});
        QVERIFY(op);
        QCOMPARE(op(text), styled);
    }

    void noStyleOpWithoutARecognisedSetting()
    {
        QVERIFY(!ReflowDecisionConverter::BuildStyleOp(std::nullopt));
        QVERIFY(!ReflowDecisionConverter::BuildStyleOp(AiReflowStyleDecision{}));
        QVERIFY(!ReflowDecisionConverter::BuildStyleOp(AiReflowStyleDecision{u"fancy"_qs, std::nullopt, std::nullopt}));
    }
};

QTEST_GUILESS_MAIN(tst_ReflowDecisionConverter)
#include "tst_ReflowDecisionConverter.moc"
