// A column's wrapped text answers the heights QLabel finds for its text, at
// the column's width for its hints, and paints the pixels QLabel paints.

#include "windows/translation/ColumnTextBlock.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

using Ostrane::Controls::TextBlock;
using Ostrane::Windows::ColumnTextBlock;
using Ostrane::Windows::ColumnTextItem;

namespace {

constexpr int Column = 358;

const QString Sentence = u"A sentence or two of plain English text to translate. "_qs;
const QString Chinese = u"一两句普通的英文文本的译文，"_qs;

// A selectable wrapped block as the popup makes it.
void SetUp(TextBlock& block, const QString& text, double size, int weight)
{
    block.setTextFormat(Qt::PlainText);
    block.setWordWrap(true);
    block.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    block.SetFontSize(size);
    if (weight > 0)
        block.SetFontWeight(weight);
    block.setText(text);
}

QImage Painted(TextBlock& block, const QSize& size)
{
    block.resize(size);
    return block.grab().toImage();
}

} // namespace

class tst_ColumnTextBlock : public QObject
{
    Q_OBJECT

private slots:
    void heightsAreTheLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("minimumWidth");
        QTest::newRow("one word") << u"hello"_qs << 12.0 << 0 << QMargins() << 0;
        QTest::newRow("long English") << Sentence.repeated(8) << 12.0 << 0 << QMargins() << 0;
        QTest::newRow("long Chinese, heavier") << Chinese.repeated(12) << 14.0 << 500 << QMargins() << 0;
        QTest::newRow("paragraphs") << Sentence + u"\n\n"_qs + Chinese.repeated(3) << 13.5 << 0 << QMargins() << 0;
        QTest::newRow("a word wider than the column") << QString(120, u'x') << 12.0 << 0 << QMargins() << 0;
        QTest::newRow("contents margins") << Sentence.repeated(3) << 12.0 << 0 << QMargins(7, 2, 5, 3) << 0;
        QTest::newRow("minimum width") << Sentence.repeated(3) << 12.0 << 0 << QMargins() << 300;
    }

    void heightsAreTheLabels()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(int, weight);
        QFETCH(QMargins, margins);
        QFETCH(int, minimumWidth);
        ColumnTextBlock block(Column);
        SetUp(block, text, size, weight);
        block.setContentsMargins(margins);
        block.setMinimumWidth(minimumWidth);
        for (const int width : {Column, 120, 40, 0, 2000})
            QCOMPARE(block.heightForWidth(width), block.QLabel::heightForWidth(width));
        // The hints are the height at the column's width.
        QCOMPARE(block.sizeHint(), QSize(Column, block.QLabel::heightForWidth(Column)));
        QCOMPARE(block.minimumSizeHint().height(), block.QLabel::heightForWidth(Column));
    }

    // A changed text, font or width is measured anew.
    void changesAreMeasuredAnew()
    {
        ColumnTextBlock block(Column);
        SetUp(block, Sentence, 12, 0);
        const int one = block.heightForWidth(Column);
        block.setText(Sentence.repeated(6));
        QCOMPARE(block.heightForWidth(Column), block.QLabel::heightForWidth(Column));
        QVERIFY(block.heightForWidth(Column) > one);
        block.SetFontSize(20);
        QCOMPARE(block.heightForWidth(Column), block.QLabel::heightForWidth(Column));
        QCOMPARE(block.heightForWidth(200), block.QLabel::heightForWidth(200));
    }

    // The column paints its own document where the label would paint its
    // text control's: the same pixels, whatever the room, alignment, colour
    // or state, and with a selection (which the label paints) too.
    void paintsAsTheLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("state");
        const int centred = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("cut to two lines") << Sentence.repeated(8) << 38 << centred << QMargins() << 0;
        QTest::newRow("centred in more room") << Sentence << 60 << centred << QMargins() << 0;
        QTest::newRow("top") << Sentence.repeated(2) << 70 << int(Qt::AlignTop | Qt::AlignLeft) << QMargins() << 0;
        QTest::newRow("bottom, right") << Sentence.repeated(2) << 70 << int(Qt::AlignBottom | Qt::AlignRight)
                                       << QMargins() << 0;
        QTest::newRow("centred across") << Chinese.repeated(3) << 50 << int(Qt::AlignCenter) << QMargins() << 0;
        QTest::newRow("paragraphs, margins")
            << Sentence + u"\n\n"_qs + Chinese.repeated(3) << 90 << centred << QMargins(7, 2, 5, 3) << 0;
        QTest::newRow("own colour") << Sentence.repeated(3) << 50 << centred << QMargins() << 1;
        QTest::newRow("disabled") << Sentence.repeated(3) << 50 << centred << QMargins() << 2;
        QTest::newRow("selection") << Sentence.repeated(3) << 50 << centred << QMargins() << 3;
    }

    void paintsAsTheLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, height);
        QFETCH(int, alignment);
        QFETCH(QMargins, margins);
        QFETCH(int, state);
        ColumnTextBlock column(Column);
        TextBlock label;
        for (TextBlock* block : {static_cast<TextBlock*>(&column), &label}) {
            SetUp(*block, text, 12, 0);
            block->setAlignment(Qt::Alignment(alignment));
            block->setContentsMargins(margins);
            if (state == 1)
                block->SetForeground(QColor(0x20, 0x80, 0xC0));
            block->setEnabled(state != 2);
            if (state == 3)
                block->setSelection(5, 30);
        }
        const QImage painted = Painted(column, QSize(Column, height));
        QVERIFY(!painted.isNull());
        QCOMPARE(painted, Painted(label, QSize(Column, height)));
        // Without a selection the label's own document was never filled.
        const auto* own = column.findChild<QTextDocument*>();
        QVERIFY(own != nullptr);
        QCOMPARE(own->isEmpty(), state != 3);
    }

    // A repaint of a part, cutting through lines, paints that part as the
    // label does.
    void partsPaintAsTheLabel()
    {
        ColumnTextBlock column(Column);
        TextBlock label;
        for (TextBlock* block : {static_cast<TextBlock*>(&column), &label}) {
            SetUp(*block, Sentence.repeated(8), 12, 0);
            block->resize(Column, 60);
        }
        for (const QRect& part : {QRect(0, 20, Column, 9), QRect(40, 0, 100, 60), QRect(0, 45, Column, 15)})
            QCOMPARE(column.grab(part).toImage(), label.grab(part).toImage());
    }

    // Under a maximum height the block and its layout item lay out only the
    // lines it shows: the layout gets the label's height up to the cap, the
    // paint the label's pixels, and its height for a width is still the
    // whole text's.
    void cappedShowsTheLabelsFirstLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QMargins>("margins");
        const QString mixed = QString(Sentence + Chinese + u"\U0001F600 "_qs + Sentence);
        QTest::newRow("fits") << Sentence << 38 << QMargins();
        QTest::newRow("long English, two lines") << Sentence.repeated(8) << 38 << QMargins();
        QTest::newRow("long Chinese, four lines") << Chinese.repeated(60) << 96 << QMargins();
        QTest::newRow("paragraphs") << QString(Sentence + u"\n"_qs).repeated(6) << 38 << QMargins();
        QTest::newRow("narrow letters") << u"il ii l. "_qs.repeated(80) << 38 << QMargins();
        QTest::newRow("a word wider than the column") << QString(400, u'x') + Sentence << 38 << QMargins();
        QTest::newRow("mixed scripts and pairs") << mixed.repeated(4) << 38 << QMargins();
        QTest::newRow("right to left") << QString(Sentence + u"\u05E9\u05DC\u05D5\u05DD "_qs).repeated(8) << 38
                                       << QMargins();
        QTest::newRow("contents margins") << Sentence.repeated(8) << 44 << QMargins(7, 2, 5, 3);
    }

    void cappedShowsTheLabelsFirstLines()
    {
        QFETCH(QString, text);
        QFETCH(int, cap);
        QFETCH(QMargins, margins);
        // A window's own widget is no layout item; both paint as children.
        QWidget card;
        auto* column = new ColumnTextBlock(Column);
        column->setParent(&card);
        QWidget labelCard;
        auto& label = *new TextBlock({}, &labelCard);
        for (TextBlock* block : {static_cast<TextBlock*>(column), &label}) {
            SetUp(*block, text, 12, 0);
            block->setContentsMargins(margins);
        }
        column->setMaximumHeight(cap);
        const int whole = label.heightForWidth(Column);
        const int shown = std::min(whole, cap);
        const ColumnTextItem item(column);
        QVERIFY(item.hasHeightForWidth());
        QCOMPARE(item.heightForWidth(Column), shown);
        QCOMPARE(item.minimumHeightForWidth(Column), shown);
        QCOMPARE(column->sizeHint(), QSize(Column, shown));
        QCOMPARE(column->minimumSizeHint().height(), shown);
        QCOMPARE(Painted(*column, QSize(Column, shown)), Painted(label, QSize(Column, shown)));
        QCOMPARE(column->heightForWidth(Column), whole);
        QCOMPARE(column->heightForWidth(120), label.heightForWidth(120));
    }

    // A cap raised after a paint shows the label's lines in the new room.
    void raisedCapShowsMoreOfTheLabelsLines()
    {
        QWidget card;
        auto* column = new ColumnTextBlock(Column);
        column->setParent(&card);
        QWidget labelCard;
        auto& label = *new TextBlock({}, &labelCard);
        for (TextBlock* block : {static_cast<TextBlock*>(column), &label})
            SetUp(*block, Sentence.repeated(12), 12, 0);
        column->setMaximumHeight(38);
        QCOMPARE(Painted(*column, QSize(Column, 38)), Painted(label, QSize(Column, 38)));
        column->setMaximumHeight(120);
        QCOMPARE(column->sizeHint().height(), 120);
        QCOMPARE(Painted(*column, QSize(Column, 120)), Painted(label, QSize(Column, 120)));
    }

    // Texts the label does not lay out as a plain document keep the text
    // block's own measure.
    void otherTextsKeepTheBlocksMeasure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << 0;
        QTest::newRow("margin") << 1;
        QTest::newRow("indent") << 2;
        QTest::newRow("ellipsis") << 3;
    }

    void otherTextsKeepTheBlocksMeasure()
    {
        QFETCH(int, kind);
        ColumnTextBlock block(Column);
        SetUp(block, kind == 0 ? QString() : Sentence.repeated(3), 12, 0);
        if (kind == 1)
            block.setMargin(6);
        else if (kind == 2)
            block.setIndent(10);
        else if (kind == 3)
            block.SetCharacterEllipsis(true);
        for (const int width : {Column, 120})
            QCOMPARE(block.heightForWidth(width), block.TextBlock::heightForWidth(width));
    }
};

QTEST_MAIN(tst_ColumnTextBlock)
#include "tst_ColumnTextBlock.moc"
