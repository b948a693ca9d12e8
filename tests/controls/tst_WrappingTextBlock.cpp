#include "controls/WrappingTextBlock.h"

#include <QTest>

using Ostrane::Controls::WrappingTextBlock;

class tst_WrappingTextBlock : public QObject
{
    Q_OBJECT

private slots:
    void wordLongerThanTheLineBreaksAnywhere();
    void maximumHeightKeepsOnlyWholeLines();
    void shortTextIsOneLine();
};

void tst_WrappingTextBlock::wordLongerThanTheLineBreaksAnywhere()
{
    WrappingTextBlock block(QString(200, u'x'));
    QVERIFY(block.VisibleLineCount(100) > 2);
    QVERIFY(block.heightForWidth(100) > block.heightForWidth(10000));
}

void tst_WrappingTextBlock::maximumHeightKeepsOnlyWholeLines()
{
    WrappingTextBlock block(QString(200, u'x'));
    QFont font = block.font();
    font.setPixelSize(12);
    block.setFont(font);
    const int oneLine = block.heightForWidth(10000);
    block.SetMaximumTextHeight(2 * oneLine + 1);
    QCOMPARE(block.VisibleLineCount(100), 2);
    QCOMPARE(block.heightForWidth(100), 2 * oneLine);
}

void tst_WrappingTextBlock::shortTextIsOneLine()
{
    WrappingTextBlock block(QStringLiteral("/a/b.png"));
    QCOMPARE(block.VisibleLineCount(block.sizeHint().width()), 1);
    QCOMPARE(block.property("text").toString(), QStringLiteral("/a/b.png"));
}

QTEST_MAIN(tst_WrappingTextBlock)
#include "tst_WrappingTextBlock.moc"
