#include "controls/TextBlock.h"

#include <QImage>
#include <QTest>

using Ostrane::Controls::TextBlock;

// A plain text block paints the lines it keeps between paints, and every
// pixel is the one QLabel paints for the same label.
class tst_TextBlockPaint : public QObject
{
    Q_OBJECT

private slots:
    void paintsAsTheLabel_data();
    void paintsAsTheLabel();
    void aChangeShowsTheNewLook_data();
    void aChangeShowsTheNewLook();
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
    bool Frame;
    Qt::LayoutDirection Direction;
    bool Enabled;
};

// A label's settings, as a row gives them.
void Configure(QLabel& label, const Setup& setup, const QSize& size)
{
    label.setWordWrap(setup.Wrap);
    label.setAlignment(setup.Align);
    label.setContentsMargins(setup.Contents);
    label.setMargin(setup.Margin);
    label.setIndent(setup.Indent);
    if (setup.Frame)
        label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLayoutDirection(setup.Direction);
    label.setEnabled(setup.Enabled);
    label.setGeometry(QRect(QPoint(), size));
}

QImage Painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// The block painted twice (the second from the kept lines) and the label,
// pixel for pixel.
void CompareWithTheLabel(TextBlock& block, const Setup& setup)
{
    QLabel label(block.text());
    label.ensurePolished();
    label.setFont(block.font());
    // The block paints its colour from a member, in every colour group.
    QPalette palette = block.palette();
    palette.setColor(block.foregroundRole(), block.TextColour());
    label.setPalette(palette);
    label.setForegroundRole(block.foregroundRole());
    Configure(label, setup, block.size());
    const QImage expected = Painted(label);
    QImage blank(expected.size(), expected.format());
    blank.fill(Qt::transparent);
    QVERIFY(expected != blank);
    QCOMPARE(Painted(block), expected);
    QCOMPARE(Painted(block), expected);
}

} // namespace

void tst_TextBlockPaint::paintsAsTheLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("align");
    QTest::addColumn<QMargins>("contents");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("enabled");
    const QList<QPair<const char*, QString>> texts{
        {"short", u"12"_qs},
        {"chinese", u"截图已保存到剪贴板"_qs},
        {"mixed scripts", u"第 12 行 recognised text, 共 3 页"_qs},
        {"lines", u"first line\nthe second, longer line\n\nlast"_qs},
        {"trailing spaces", u"ends with spaces   \nand here "_qs},
        {"tabs", u"a\tb\tc"_qs},
        {"wider than the label", u"A sentence long enough to run past the label at every width here, and more."_qs},
        {"one long word", u"Pneumonoultramicroscopicsilicovolcanoconiosis"_qs},
        {"right to left",
         u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d5\u05e2\u05d5\u05d3 \u05de\u05e9\u05d4\u05d5"_qs},
    };
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    const QList<Setup> setups{
        {"left", false, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, false, ltr, true},
        {"wrapped", true, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, false, ltr, true},
        {"top, padded", true, Qt::AlignLeft | Qt::AlignTop, {8, 1, 0, 1}, 0, -1, false, ltr, true},
        {"centred", false, Qt::AlignCenter, {2, 3, 4, 5}, 0, -1, false, ltr, true},
        {"wrapped, centred", true, Qt::AlignCenter, {}, 2, -1, false, ltr, true},
        {"right, bottom", false, Qt::AlignRight | Qt::AlignBottom, {}, 3, -1, false, ltr, true},
        {"wrapped, right, bottom", true, Qt::AlignRight | Qt::AlignBottom, {1, 0, 5, 2}, 3, -1, false, ltr, true},
        {"indented", true, Qt::AlignLeft | Qt::AlignTop, {}, 0, 14, false, ltr, true},
        {"indented right", false, Qt::AlignRight | Qt::AlignTop, {}, 1, 9, false, ltr, true},
        {"framed", true, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, true, ltr, true},
        {"framed, centred, margin", false, Qt::AlignCenter, {}, 2, -1, true, ltr, true},
        {"leading, right to left",
         true,
         Qt::AlignLeading | Qt::AlignVCenter,
         {4, 0, 0, 0},
         0,
         6,
         false,
         Qt::RightToLeft,
         true},
        {"trailing, right to left", false, Qt::AlignTrailing | Qt::AlignTop, {}, 0, -1, false, Qt::RightToLeft, true},
        {"absolute left, right to left",
         true,
         Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignBottom,
         {},
         1,
         -1,
         false,
         Qt::RightToLeft,
         true},
        {"disabled", true, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, false, ltr, false},
        {"disabled, centred", false, Qt::AlignCenter, {}, 0, -1, false, ltr, false},
    };
    const QList<QPair<const char*, QSize>> sizes{{"roomy", {260, 90}}, {"narrow", {70, 40}}};
    for (const auto& [textName, text] : texts) {
        for (const Setup& setup : setups) {
            for (const auto& [sizeName, size] : sizes) {
                QTest::addRow("%s, %s, %s", textName, setup.Name, sizeName)
                    << text << size << setup.Wrap << int(setup.Align) << setup.Contents << setup.Margin << setup.Indent
                    << setup.Frame << setup.Direction << setup.Enabled;
            }
        }
    }
}

void tst_TextBlockPaint::paintsAsTheLabel()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(bool, wrap);
    QFETCH(int, align);
    QFETCH(QMargins, contents);
    QFETCH(int, margin);
    QFETCH(int, indent);
    QFETCH(bool, frame);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, enabled);
    const Setup setup{"", wrap, Qt::Alignment(align), contents, margin, indent, frame, direction, enabled};
    TextBlock block(text);
    block.ensurePolished();
    Configure(block, setup, size);
    CompareWithTheLabel(block, setup);
}

namespace {

enum class Change
{
    Text,
    Font,
    LetterSpacing,
    Width,
    Colour,
    Alignment,
    Wrap,
    Direction,
};

} // namespace

void tst_TextBlockPaint::aChangeShowsTheNewLook_data()
{
    QTest::addColumn<Change>("change");
    QTest::addRow("text") << Change::Text;
    QTest::addRow("font") << Change::Font;
    QTest::addRow("letter spacing") << Change::LetterSpacing;
    QTest::addRow("width") << Change::Width;
    QTest::addRow("colour") << Change::Colour;
    QTest::addRow("alignment") << Change::Alignment;
    QTest::addRow("wrap") << Change::Wrap;
    QTest::addRow("text direction") << Change::Direction;
}

void tst_TextBlockPaint::aChangeShowsTheNewLook()
{
    QFETCH(Change, change);
    Setup setup{"", true, Qt::AlignLeft | Qt::AlignVCenter, {}, 0, -1, false, Qt::LeftToRight, true};
    TextBlock block(u"Saved to the clipboard, 已保存到剪贴板"_qs);
    block.ensurePolished();
    Configure(block, setup, {150, 70});
    const QImage before = Painted(block);
    QFont font = block.font();
    switch (change) {
    case Change::Text:
        block.setText(u"Copied to the clipboard"_qs);
        break;
    case Change::Font:
        font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 5 : 20);
        block.setFont(font);
        break;
    case Change::LetterSpacing:
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        block.setFont(font);
        break;
    case Change::Width:
        block.resize(90, 70);
        break;
    case Change::Colour:
        block.SetForeground(QColor(200, 30, 40));
        break;
    case Change::Alignment:
        setup.Align = Qt::AlignRight | Qt::AlignBottom;
        block.setAlignment(setup.Align);
        break;
    case Change::Wrap:
        setup.Wrap = false;
        block.setWordWrap(false);
        break;
    case Change::Direction:
        block.setText(u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, \u05e9\u05de\u05d5\u05e8"_qs);
        break;
    }
    // The same size, so that only what was drawn tells them apart.
    if (change == Change::Width)
        QVERIFY(Painted(block) != before.copy(0, 0, 90, 70));
    else
        QVERIFY(Painted(block) != before);
    CompareWithTheLabel(block, setup);
}

QTEST_MAIN(tst_TextBlockPaint)
#include "tst_TextBlockPaint.moc"
