#include "core/FontSubstitutions.h"
#include "core/textsticker/TextStickerFonts.h"
#include "core/textsticker/TextWrapper.h"

#include <QImage>
#include <QTest>

#include <cmath>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::HtmlLine;
using Ostrane::Core::HtmlRun;
using Ostrane::Core::TextSticker::TextStickerFonts;
using Ostrane::Core::TextSticker::TextWrapper;

namespace {

const QString Family = u"Microsoft YaHei UI"_qs;
constexpr int PixelSize = 18;

// The widths the wrapper itself measures: each piece alone.
class Measure
{
public:
    Measure()
        : m_surface(1, 1, QImage::Format_ARGB32_Premultiplied)
        , m_fonts(Family, PixelSize, m_surface)
    {}

    float operator()(const QString& piece) { return m_fonts.Width(piece); }
    const QFontMetricsF& Metrics() { return m_fonts.Metrics(); }
    const QImage& Surface() const { return m_surface; }

private:
    QImage m_surface;
    TextStickerFonts m_fonts;
};

int Ceil(float width)
{
    return int(std::ceil(width));
}

HtmlLine LineOf(const QStringList& runs)
{
    HtmlLine line;
    for (const QString& text : runs)
        line.Runs.append(HtmlRun{text, u"Source Family"_qs, false, false, HtmlColor::FromArgb(0xFF123456)});
    return line;
}

// Lines joined by "/", runs of a line by "|".
QString Shape(const QList<HtmlLine>& lines)
{
    QStringList described;
    for (const HtmlLine& line : lines) {
        QStringList runs;
        for (const HtmlRun& run : line.Runs)
            runs.append(run.Text);
        described.append(runs.join(u'|'));
    }
    return described.join(u'/');
}

} // namespace

class tst_TextWrapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrapText_data();
    void wrapText();
    void wrapHtmlLine_data();
    void wrapHtmlLine();
    void wrappedRunsKeepStyleButNotFamily();
};

void tst_TextWrapper::initTestCase()
{
    Ostrane::Core::InstallFontSubstitutions();
}

void tst_TextWrapper::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QStringList>("lines");

    Measure w;
    const float space = w(u" "_qs);
    QTest::newRow("each word alone at 1 px") << u"ab cd"_qs << 1 << QStringList{u"ab"_qs, u"cd"_qs};
    QTest::newRow("fits on one line") << u"ab cd"_qs << 1000 << QStringList{u"ab cd"_qs};
    QTest::newRow("empty line kept between")
        << u"one\n\ntwo"_qs << 1000 << QStringList{u"one"_qs, QString(), u"two"_qs};
    QTest::newRow("CR LF and LF") << u"a\r\nb\nc"_qs << 1000 << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("trailing line break gives an empty line") << u"a\n"_qs << 1000 << QStringList{u"a"_qs, QString()};
    QTest::newRow("blank line stays as it is") << u"    "_qs << 1 << QStringList{u"    "_qs};
    QTest::newRow("indent repeated on continuation")
        << u"    aaa bbb"_qs << Ceil(w(u"    "_qs) + w(u"aaa"_qs)) << QStringList{u"    aaa"_qs, u"    bbb"_qs};
    QTest::newRow("TAB indent repeated") << u"\tx y"_qs << 1 << QStringList{u"\tx"_qs, u"\ty"_qs};
    QTest::newRow("long word overflows unbroken") << u"abcdefghijklmnop"_qs << 5 << QStringList{u"abcdefghijklmnop"_qs};
    QTest::newRow("break at the space that overflows")
        << u"a b c"_qs << Ceil(w(u"a"_qs) + space + w(u"b"_qs)) << QStringList{u"a b"_qs, u"c"_qs};
    QTest::newRow("trailing blanks trimmed at the break")
        << u"ab   cd"_qs << Ceil(w(u"ab"_qs)) << QStringList{u"ab"_qs, u"cd"_qs};
    QTest::newRow("CJK breaks between characters")
        << u"中文字"_qs << Ceil(w(u"中"_qs) + w(u"文"_qs)) << QStringList{u"中文"_qs, u"字"_qs};
    QTest::newRow("CJK punctuation may start a line")
        << u"好的。"_qs << Ceil(w(u"好"_qs) + w(u"的"_qs)) << QStringList{u"好的"_qs, u"。"_qs};
    QTest::newRow("mixed Latin and CJK") << u"ab 中文cd"_qs << Ceil(w(u"ab"_qs) + space + w(u"中"_qs))
                                         << QStringList{u"ab 中"_qs, u"文cd"_qs};
}

void tst_TextWrapper::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QStringList, lines);
    Measure measure;
    QCOMPARE(TextWrapper::WrapText(measure.Metrics(), text, maxWidth), lines);
}

void tst_TextWrapper::wrapHtmlLine_data()
{
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<float>("maxWidth");
    QTest::addColumn<QString>("shape");

    Measure w;
    const float indent = w(u"    "_qs);
    QTest::newRow("empty line") << QStringList() << 100.0f << QString();
    QTest::newRow("tokens become runs") << QStringList{u"ab cd"_qs, u"ef"_qs} << 1000.0f << u"ab| |cd|ef"_qs;
    QTest::newRow("indent run first") << QStringList{u"    code here"_qs} << 1000.0f << u"    |code| |here"_qs;
    QTest::newRow("break at white space keeps the indent")
        << QStringList{u"    aaa aaa"_qs} << indent + w(u"aaa"_qs) + 0.5f << u"    |aaa/    |aaa"_qs;
    QTest::newRow("break at a word starts at the margin")
        << QStringList{u"    aaa bbb"_qs} << indent + w(u"aaa"_qs) + w(u" "_qs) + 0.5f << u"    |aaa| /bbb"_qs;
    QTest::newRow("indent read across runs") << QStringList{u"  "_qs, u"  x"_qs} << 1000.0f << u"    ||  |x"_qs;
    QTest::newRow("CJK breaks between characters")
        << QStringList{u"中文字"_qs} << w(u"中"_qs) + w(u"文"_qs) + 0.5f << u"中|文/字"_qs;
    QTest::newRow("long word overflows alone") << QStringList{u"abcdefghij"_qs, u" k"_qs} << 5.0f << u"abcdefghij/k"_qs;
    QTest::newRow("break across runs") << QStringList{u"aa"_qs, u"bb"_qs} << w(u"aa"_qs) + 0.5f << u"aa/bb"_qs;
}

void tst_TextWrapper::wrapHtmlLine()
{
    QFETCH(QStringList, runs);
    QFETCH(float, maxWidth);
    QFETCH(QString, shape);
    Measure measure;
    const QList<HtmlLine> wrapped =
        TextWrapper::WrapHtmlLine(LineOf(runs), measure.Surface(), Family, PixelSize, maxWidth);
    QVERIFY(!wrapped.isEmpty());
    QCOMPARE(Shape(wrapped), shape);
}

void tst_TextWrapper::wrappedRunsKeepStyleButNotFamily()
{
    Measure measure;
    HtmlLine line;
    line.Runs.append(HtmlRun{u"    "_qs, u"Fira Code"_qs, true, true, HtmlColor::FromArgb(0xFF112233)});
    line.Runs.append(HtmlRun{u"bold"_qs, u"Fira Code"_qs, true, false, HtmlColor::FromArgb(0xFF445566)});
    const QList<HtmlLine> wrapped = TextWrapper::WrapHtmlLine(line, measure.Surface(), Family, PixelSize, 1000);
    QCOMPARE(wrapped.size(), 1);
    const QList<HtmlRun>& runs = wrapped[0].Runs;
    QCOMPARE(Shape(wrapped), u"    |bold"_qs);
    // The indent run is plain, in the colour of the run it came from.
    QCOMPARE(runs[0], (HtmlRun{u"    "_qs, std::nullopt, false, false, HtmlColor::FromArgb(0xFF112233)}));
    QCOMPARE(runs[1], (HtmlRun{u"bold"_qs, std::nullopt, true, false, HtmlColor::FromArgb(0xFF445566)}));
}

QTEST_MAIN(tst_TextWrapper)
#include "tst_TextWrapper.moc"
