#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"

#include <QImage>
#include <QTest>

using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;

// A wrapped block's height for a width, remembered between layout passes,
// always equals the label's own measure after any change that moves it.
class tst_TextBlockHeight : public QObject
{
    Q_OBJECT

private slots:
    void followsEveryChange_data();
    void followsEveryChange();
    void linesPaintAsAFreshBlockAfterEveryChange_data();
    void linesPaintAsAFreshBlockAfterEveryChange();
};

void tst_TextBlockHeight::followsEveryChange_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("text") << 0;
    QTest::newRow("font size") << 1;
    QTest::newRow("margin") << 2;
    QTest::newRow("indent") << 3;
    QTest::newRow("contents margins") << 4;
    QTest::newRow("selectable") << 5;
    QTest::newRow("rich text") << 6;
    QTest::newRow("alignment of an indented block") << 7;
}

void tst_TextBlockHeight::followsEveryChange()
{
    QFETCH(int, change);
    TextBlock block(u"A sentence long enough to wrap over a few lines at the widths asked."_qs);
    block.setWordWrap(true);
    block.SetFontSize(12);
    if (change == 7)
        block.setIndent(20);
    const QList<int> widths{60, 120, 240};
    for (const int width : widths)
        QCOMPARE(block.heightForWidth(width), block.QLabel::heightForWidth(width));
    const int before = block.heightForWidth(120);
    switch (change) {
    case 0:
        block.setText(block.text().repeated(3));
        break;
    case 1:
        block.SetFontSize(20);
        break;
    case 2:
        block.setMargin(9);
        break;
    case 3:
        block.setIndent(30);
        break;
    case 4:
        block.setContentsMargins(0, 12, 0, 12);
        break;
    case 5:
        block.setTextInteractionFlags(Qt::TextSelectableByMouse);
        block.setText(block.text() + u" <b>and more</b>"_qs);
        break;
    case 6:
        block.setTextFormat(Qt::RichText);
        block.setText(u"<p style='font-size:30px'>Large words that wrap</p>"_qs);
        break;
    case 7:
        block.setAlignment(Qt::AlignTop | Qt::AlignLeft);
        break;
    }
    for (const int width : widths)
        QCOMPARE(block.heightForWidth(width), block.QLabel::heightForWidth(width));
    QVERIFY(block.heightForWidth(120) != before);
}

namespace {

struct LineBoxLook
{
    QString Text = u"A sentence long enough to wrap over a few lines at the widths asked."_qs;
    double FontSize = 12;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    int Width = 120;
    // A style class of the host's rules: line boxes of 19 or of 28.
    QString LineBoxes = u"lineBoxes"_qs;
};

void Apply(TextBlock& block, const LineBoxLook& look)
{
    block.setText(look.Text);
    block.SetFontSize(look.FontSize);
    block.setAlignment(look.Alignment);
    StyleClasses::Set(&block, look.LineBoxes);
    block.resize(look.Width, block.heightForWidth(look.Width));
}

QImage Painted(TextBlock& block)
{
    QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    block.render(&image);
    return image;
}

} // namespace

void tst_TextBlockHeight::linesPaintAsAFreshBlockAfterEveryChange_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("text") << 0;
    QTest::newRow("font size") << 1;
    QTest::newRow("alignment") << 2;
    QTest::newRow("width") << 3;
    QTest::newRow("line height") << 4;
}

// Lines in styled line boxes are laid out once for a width and drawn from
// then on: any change draws what a block built with it draws.
void tst_TextBlockHeight::linesPaintAsAFreshBlockAfterEveryChange()
{
    QFETCH(int, change);
    using namespace Ostrane::Themes::StyleRuleBuilders;
    using Ostrane::Themes::StyleRule;
    QWidget host;
    Ostrane::Themes::ThemeStyles::Of(&host).Add(
        {StyleRule::Of(u"TextBlock.lineBoxes", {{u"LineHeight"_qs, Number(19)}}),
         StyleRule::Of(u"TextBlock.tallLineBoxes", {{u"LineHeight"_qs, Number(28)}})});
    LineBoxLook look;
    TextBlock block(QString(), &host);
    block.setWordWrap(true);
    Apply(block, look);
    QCOMPARE(block.LineHeight(), 19.0);
    const QImage before = Painted(block);
    switch (change) {
    case 0:
        look.Text = u"Other words, fewer of them."_qs;
        break;
    case 1:
        look.FontSize = 16;
        break;
    case 2:
        look.Alignment = Qt::AlignRight | Qt::AlignTop;
        break;
    case 3:
        look.Width = 200;
        break;
    case 4:
        look.LineBoxes = u"tallLineBoxes"_qs;
        break;
    }
    Apply(block, look);
    TextBlock fresh(QString(), &host);
    fresh.setWordWrap(true);
    Apply(fresh, look);
    const QImage after = Painted(block);
    QCOMPARE(after, Painted(fresh));
    QVERIFY(after != before);
}

QTEST_MAIN(tst_TextBlockHeight)
#include "tst_TextBlockHeight.moc"
