#include "controls/TextBlock.h"

#include <QTest>

using Ostrane::Controls::TextBlock;

// A wrapped block's height for a width, remembered between layout passes,
// always equals the label's own measure after any change that moves it.
class tst_TextBlockHeight : public QObject
{
    Q_OBJECT

private slots:
    void followsEveryChange_data();
    void followsEveryChange();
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

QTEST_MAIN(tst_TextBlockHeight)
#include "tst_TextBlockHeight.moc"
