#include "controls/TextBlock.h"

#include <QTest>

using Ostrane::Controls::TextBlock;

// A plain text block measures its text once per width that matters, and its
// hints and heights are the very ones QLabel gives the same label.
class tst_TextBlockMeasures : public QObject
{
    Q_OBJECT

private slots:
    void measuresAsTheLabel_data();
    void measuresAsTheLabel();
    void followsChanges();
    void aTextMeasuredBeforeInAnotherFont_data();
    void aTextMeasuredBeforeInAnotherFont();
};

namespace {

struct Setup
{
    const char* Name;
    bool Wrap;
    Qt::Alignment Align;
    QMargins Contents;
    int Margin;
    int Indent;
    int MinimumWidth;
    double FontSize;
};

} // namespace

void tst_TextBlockMeasures::measuresAsTheLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("align");
    QTest::addColumn<QMargins>("contents");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<double>("fontSize");
    const QList<QPair<const char*, QString>> texts{
        {"short", u"12"_qs},
        {"words", u"Recognised text of the picture"_qs},
        {"mixed scripts", u"第 12 行 recognised text of the picture"_qs},
        {"lines", u"first line\nthe second, longer line\n\nlast"_qs},
        {"trailing spaces", u"ends with spaces   \nand here "_qs},
        {"tabs", u"a\tb\tc"_qs},
        {"one long word", u"Pneumonoultramicroscopicsilicovolcanoconiosis"_qs},
        {"long", u"A sentence long enough to wrap over a few lines at the widths asked, and then some more."_qs},
        {"right to left", u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"_qs},
    };
    const QList<Setup> setups{
        {"plain", false, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, 0, 12},
        {"wrapped", true, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, 0, 13.5},
        {"wrapped, padded", true, Qt::AlignLeft | Qt::AlignTop, {8, 1, 0, 1}, 0, -1, 0, 13.5},
        {"centred", false, Qt::AlignCenter, {2, 3, 4, 5}, 0, -1, 0, 11},
        {"wrapped, right", true, Qt::AlignRight | Qt::AlignBottom, {}, 3, -1, 0, 12},
        {"indented", true, Qt::AlignLeft | Qt::AlignTop, {}, 0, 14, 0, 12},
        {"least width", true, Qt::AlignLeft, {1, 1, 1, 1}, 2, -1, 90, 15},
        {"least width, one line", false, Qt::AlignHCenter, {}, 0, -1, 300, 12},
    };
    for (const auto& [textName, text] : texts) {
        for (const Setup& setup : setups) {
            QTest::addRow("%s, %s", textName, setup.Name)
                << text << setup.Wrap << int(setup.Align) << setup.Contents << setup.Margin << setup.Indent
                << setup.MinimumWidth << setup.FontSize;
        }
    }
}

void tst_TextBlockMeasures::measuresAsTheLabel()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, align);
    QFETCH(QMargins, contents);
    QFETCH(int, margin);
    QFETCH(int, indent);
    QFETCH(int, minimumWidth);
    QFETCH(double, fontSize);
    TextBlock block(text);
    block.setTextFormat(Qt::PlainText);
    block.setWordWrap(wrap);
    block.setAlignment(Qt::Alignment(align));
    block.setContentsMargins(contents);
    block.setMargin(margin);
    block.setIndent(indent);
    block.setMinimumWidth(minimumWidth);
    block.SetFontSize(fontSize);
    // Asked before and after the label's own measures, at widths on both
    // sides of the text's own.
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    if (!wrap)
        QCOMPARE(block.sizeHint(), block.QLabel::sizeHint());
    for (const int width : {0, 1, 30, 60, 97, 120, 180, 240, 263, 300, 420, 640, 2000, QWIDGETSIZE_MAX})
        QCOMPARE(block.heightForWidth(width), block.QLabel::heightForWidth(width));
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
}

void tst_TextBlockMeasures::followsChanges()
{
    TextBlock block(u"第 1 行 recognised text"_qs);
    block.setTextFormat(Qt::PlainText);
    block.setWordWrap(true);
    block.SetFontSize(13.5);
    const QSize before = block.minimumSizeHint();
    QCOMPARE(block.heightForWidth(120), block.QLabel::heightForWidth(120));
    block.setText(block.text().repeated(4));
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    QCOMPARE(block.heightForWidth(120), block.QLabel::heightForWidth(120));
    QVERIFY(block.heightForWidth(120) > before.height());
    block.SetFontSize(20);
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    QCOMPARE(block.heightForWidth(120), block.QLabel::heightForWidth(120));
    // Texts QLabel measures through a document or with a mnemonic keep its way.
    block.setText(u"<b>bold</b> words &amp; more"_qs);
    block.setTextFormat(Qt::AutoText);
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    QCOMPARE(block.heightForWidth(60), block.QLabel::heightForWidth(60));
    block.setTextFormat(Qt::PlainText);
    block.setText(u"&Save the file"_qs);
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    block.setTextInteractionFlags(Qt::TextSelectableByMouse);
    block.setText(u"selectable text that wraps"_qs);
    QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
    QCOMPARE(block.heightForWidth(60), block.QLabel::heightForWidth(60));
}

void tst_TextBlockMeasures::aTextMeasuredBeforeInAnotherFont_data()
{
    QTest::addColumn<QFont>("font");
    QFont base;
    base.setPixelSize(13);
    QTest::newRow("as first") << base;
    QFont spaced = base;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QTest::newRow("letter spacing") << spaced;
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    QTest::newRow("weight") << bold;
    QFont larger = base;
    larger.setPixelSize(17);
    QTest::newRow("size") << larger;
    QFont families = base;
    families.setFamilies({u"Monospace"_qs, base.family()});
    QTest::newRow("families") << families;
}

void tst_TextBlockMeasures::aTextMeasuredBeforeInAnotherFont()
{
    // Blocks made anew share what one of the text measured, in its font only.
    QFETCH(QFont, font);
    const QString text = u"第 7 行 shared text of the window"_qs;
    for (const bool wrap : {false, true}) {
        TextBlock first(text);
        first.setTextFormat(Qt::PlainText);
        first.setWordWrap(wrap);
        QFont base;
        base.setPixelSize(13);
        first.setFont(base);
        first.minimumSizeHint();
        first.sizeHint();
        TextBlock block(text);
        block.setTextFormat(Qt::PlainText);
        block.setWordWrap(wrap);
        block.setFont(font);
        QCOMPARE(block.minimumSizeHint(), block.QLabel::minimumSizeHint());
        QCOMPARE(block.sizeHint().width(),
                 wrap ? block.fontMetrics().horizontalAdvance(text) + 1 : block.QLabel::sizeHint().width());
        for (const int width : {0, 90, 200, 2000})
            QCOMPARE(block.heightForWidth(width), block.QLabel::heightForWidth(width));
    }
}

QTEST_MAIN(tst_TextBlockMeasures)
#include "tst_TextBlockMeasures.moc"
