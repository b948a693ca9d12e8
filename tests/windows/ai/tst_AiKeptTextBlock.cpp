// The AI windows' text blocks with kept measures, offscreen: each measures
// as a text block does through changes of its text, font and margins, also
// when another block of the same look was measured first; kept label sizes
// and cut texts follow the font.

#include "windows/ai/AiKeptTextBlock.h"

#include "windows/ai/AiTextSizes.h"

#include <QTest>
#include <QWidget>

#include <functional>

using Ostrane::Controls::TextBlock;
using Ostrane::Windows::AiKeptTextBlock;
using Ostrane::Windows::AiTextSizes;

using Change = std::function<void(TextBlock&)>;
Q_DECLARE_METATYPE(Change)

class tst_AiKeptTextBlock : public QObject
{
    Q_OBJECT

private slots:
    void measuresAsATextBlock_data();
    void measuresAsATextBlock();
    void labelSizesFollowTheFont_data();
    void labelSizesFollowTheFont();
    void elidedTextsFollowTheFontAndWidth();
};

void tst_AiKeptTextBlock::measuresAsATextBlock_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("as built") << Change([](TextBlock&) {});
    QTest::newRow("another text") << Change([](TextBlock& block) { block.setText(u"预设提示词（Enter 确认）"_qs); });
    QTest::newRow("a larger font") << Change([](TextBlock& block) { block.SetFontSize(19); });
    QTest::newRow("bold") << Change([](TextBlock& block) { block.SetFontWeight(700); });
    QTest::newRow("contents margins") << Change([](TextBlock& block) { block.setContentsMargins(8, 6, 8, 4); });
    QTest::newRow("a margin") << Change([](TextBlock& block) { block.setMargin(3); });
    QTest::newRow("an ellipsis") << Change([](TextBlock& block) { block.SetCharacterEllipsis(true); });
    QTest::newRow("wrapping") << Change([](TextBlock& block) {
        block.setText(u"截图已就绪，直接提问，或试试下面的快捷指令\n第二行"_qs);
        block.setWordWrap(true);
    });
}

void tst_AiKeptTextBlock::measuresAsATextBlock()
{
    QFETCH(Change, change);
    QWidget host;
    const auto build = [&host](TextBlock* block) {
        block->setParent(&host);
        block->SetFontSize(12.5);
        return block;
    };
    TextBlock* plain = build(new TextBlock(u"有什么想问的？"_qs));
    // A block of the same look measured first fills the kept measures.
    TextBlock* first = build(new AiKeptTextBlock(u"有什么想问的？"_qs));
    QCOMPARE(first->sizeHint(), plain->sizeHint());
    QCOMPARE(first->minimumSizeHint(), plain->minimumSizeHint());
    TextBlock* kept = build(new AiKeptTextBlock(u"有什么想问的？"_qs));
    change(*plain);
    change(*kept);
    QCOMPARE(kept->sizeHint(), plain->sizeHint());
    QCOMPARE(kept->minimumSizeHint(), plain->minimumSizeHint());
}

void tst_AiKeptTextBlock::labelSizesFollowTheFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a name") << u"@通用识图"_qs;
    QTest::newRow("a badge") << u"默认"_qs;
}

void tst_AiKeptTextBlock::labelSizesFollowTheFont()
{
    QFETCH(QString, text);
    QFont font;
    font.setPixelSize(12);
    QList<QFont> fonts{font};
    fonts.append(font);
    fonts.back().setPixelSize(18);
    fonts.append(font);
    fonts.back().setWeight(QFont::Bold);
    fonts.append(font);
    fonts.back().setLetterSpacing(QFont::AbsoluteSpacing, 3);
    // Each font twice: the second answer is the kept one.
    for (int round = 0; round < 2; ++round) {
        for (const QFont& each : std::as_const(fonts)) {
            const QFontMetrics metrics(each);
            QCOMPARE(AiTextSizes::LabelSize(each, text),
                     metrics.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size());
            QCOMPARE(AiTextSizes::InkWidth(AiTextSizes::FontKey(each, metrics), metrics, text),
                     metrics.boundingRect(text).width());
        }
    }
}

void tst_AiKeptTextBlock::elidedTextsFollowTheFontAndWidth()
{
    const QString preview = u"请识别图片中的全部文字，保持原有的段落与换行，不要添加解释"_qs;
    QFont font;
    font.setPixelSize(12);
    QFont larger = font;
    larger.setPixelSize(16);
    // Each twice: the second answer is the kept one.
    for (int round = 0; round < 2; ++round) {
        for (const QFont& each : {font, larger}) {
            for (const int width : {40, 120, 300, 2000}) {
                QCOMPARE(AiTextSizes::Elided(each, preview, width),
                         QFontMetrics(each).elidedText(preview, Qt::ElideRight, width));
            }
        }
    }
}

QTEST_MAIN(tst_AiKeptTextBlock)
#include "tst_AiKeptTextBlock.moc"
