#include "core/FontSubstitutions.h"
#include "core/TextStickerRenderer.h"
#include "core/textsticker/TextStickerFonts.h"

#include "support/TestSupport.h"

#include <QImage>
#include <QTest>
#include <QtConcurrent>

#include <cmath>
#include <stdexcept>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::HtmlLine;
using Ostrane::Core::HtmlRun;
using Ostrane::Core::TextStickerPalette;
using Ostrane::Core::TextStickerRenderer;
using Ostrane::Core::TextStickerResult;
using Ostrane::Core::TextSticker::TextStickerFonts;
using Tamrix::Test::LogWatch;

using OptionalPalette = std::optional<TextStickerPalette>;
Q_DECLARE_METATYPE(OptionalPalette)

namespace {

const QString Plain = u"Microsoft YaHei UI"_qs;
const QString Code = u"Consolas"_qs;

// The renderer's own measure: each piece alone on a surface like the bitmap.
class Measure
{
public:
    explicit Measure(const QString& family)
        : m_surface(1, 1, QImage::Format_ARGB32_Premultiplied)
        , m_fonts(family, TextStickerRenderer::BaseFontPixelSize, m_surface)
    {}

    float Width(const QString& text, bool bold = false, bool italic = false)
    {
        return m_fonts.Width(text, bold, italic);
    }
    float LineHeight() { return float(m_fonts.Metrics().lineSpacing()); }
    int BlockHeight(qsizetype lines) { return int(std::ceil(double(float(lines) * LineHeight()))); }

private:
    QImage m_surface;
    TextStickerFonts m_fonts;
};

TextStickerPalette FullPalette()
{
    return TextStickerPalette{QColor(0xEE, 0xEE, 0xEE), QColor(0x1F, 0x1F, 0x1F), QColor(0x2A, 0x2A, 0x2A),
                              QColor(0x3C, 0x3C, 0x3C)};
}

QRgb Opaque(QRgb rgb)
{
    return 0xFF000000u | rgb;
}

QStringList RunTexts(const HtmlLine& line)
{
    QStringList texts;
    for (const HtmlRun& run : line.Runs)
        texts.append(run.Text);
    return texts;
}

bool HasPixel(const QImage& image, QRgb argb)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == argb)
                return true;
        }
    }
    return false;
}

const QString DarkFragment = u"<html><body><!--StartFragment--><div style=\"background-color: rgb(30,30,30)\">"
                             "<span style=\"color:#1e1e1e\">dark</span> <span style=\"color:#9CDCFE\">light</span>"
                             "</div><!--EndFragment--></body></html>"_qs;

} // namespace

class tst_TextStickerRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void renderLayout_data();
    void renderLayout();
    void renderBackgroundAndBorder_data();
    void renderBackgroundAndBorder();
    void renderDrawsTextInsideTheMargins();
    void renderKeepsTheUnwrappedLines();
    void emptyTextIsRefused();
    void renderLogLine_data();
    void renderLogLine();
    void emptyPaletteDrawsLikeNoPalette();

    void compositeOver_data();
    void compositeOver();
    void hasMultipleColors_data();
    void hasMultipleColors();

    void renderHtmlOnItsOwnDarkBackground();
    void renderHtmlBackgrounds_data();
    void renderHtmlBackgrounds();
    void renderHtmlLayout_data();
    void renderHtmlLayout();
    void renderHtmlIsNeverSmallerThan40();
    void renderHtmlWithoutMarkupRendersThePlainText();

    void anyThreadMayRender();
};

void tst_TextStickerRenderer::initTestCase()
{
    Ostrane::Core::InstallFontSubstitutions();
}

void tst_TextStickerRenderer::renderLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("two words at width 10 wrap at 1 px")
        << u"ab cd"_qs << 10 << Plain << QStringList{u"ab"_qs, u"cd"_qs};
    QTest::newRow("empty line between two words")
        << u"one\n\ntwo"_qs << 400 << Plain << QStringList{u"one"_qs, QString(), u"two"_qs};
    QTest::newRow("line of spaces stays, and makes code")
        << u"a\r\n   "_qs << 400 << Code << QStringList{u"a"_qs, u"   "_qs};
    Measure code(Code);
    const int indented = int(std::ceil(code.Width(u"    aaa"_qs))) + 32;
    QTest::newRow("code wraps with its indent")
        << u"x\n    aaa bbb"_qs << indented << Code << QStringList{u"x"_qs, u"    aaa"_qs, u"    bbb"_qs};
    QTest::newRow("long word overflows the width")
        << u"Supercalifragilistic"_qs << 60 << Plain << QStringList{u"Supercalifragilistic"_qs};
    QTest::newRow("TAB makes code") << u"a\tb"_qs << 400 << Code << QStringList{u"a\tb"_qs};
    Measure plain(Plain);
    const int twoChars = int(std::ceil(plain.Width(u"中"_qs) * 2)) + 32;
    QTest::newRow("CJK breaks anywhere") << u"中文字"_qs << twoChars << Plain << QStringList{u"中文"_qs, u"字"_qs};
}

void tst_TextStickerRenderer::renderLayout()
{
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QString, family);
    QFETCH(QStringList, lines);

    const TextStickerResult result = TextStickerRenderer::Render(text, maxWidth);
    Measure measure(family);
    QList<float> widths;
    float widest = 0;
    for (const QString& line : lines) {
        widths.append(measure.Width(line));
        widest = std::max(widest, widths.last());
    }
    QCOMPARE(result.Layout.Text, lines.join(u"\r\n"_qs));
    QCOMPARE(result.Layout.LineWidths, widths);
    QCOMPARE(result.Layout.LineHeight, measure.LineHeight());
    QCOMPARE(result.Layout.WrapWidth, std::max(maxWidth, 33) - 32);
    QCOMPARE(result.Bitmap.format(), QImage::Format_ARGB32);
    QCOMPARE(result.Bitmap.size(), QSize(int(std::ceil(widest)) + 32, measure.BlockHeight(lines.size()) + 32));
    if (QByteArray(QTest::currentDataTag()).contains("overflows"))
        QVERIFY(result.Bitmap.width() > maxWidth);
}

void tst_TextStickerRenderer::renderBackgroundAndBorder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalPalette>("palette");
    QTest::addColumn<uint>("edge");   // (0,0) and the far corner
    QTest::addColumn<uint>("inside"); // (1,1)

    QTest::newRow("code") << u"int x;\n  y();"_qs << OptionalPalette() << Opaque(0xE9ECEF) << Opaque(0xF8F9FA);
    QTest::newRow("code by TAB") << u"a\tb"_qs << OptionalPalette() << Opaque(0xE9ECEF) << Opaque(0xF8F9FA);
    QTest::newRow("plain has no border") << u"hello"_qs << OptionalPalette() << Opaque(0xFFFFFF) << Opaque(0xFFFFFF);
    QTest::newRow("single line starting with a space is plain")
        << u"  hello"_qs << OptionalPalette() << Opaque(0xFFFFFF) << Opaque(0xFFFFFF);
    QTest::newRow("code in theme colours")
        << u"a\n b"_qs << OptionalPalette(FullPalette()) << Opaque(0x3C3C3C) << Opaque(0x2A2A2A);
    QTest::newRow("plain in theme colours")
        << u"a b"_qs << OptionalPalette(FullPalette()) << Opaque(0x1F1F1F) << Opaque(0x1F1F1F);
}

void tst_TextStickerRenderer::renderBackgroundAndBorder()
{
    QFETCH(QString, text);
    QFETCH(OptionalPalette, palette);
    QFETCH(uint, edge);
    QFETCH(uint, inside);
    const QImage bitmap = TextStickerRenderer::Render(text, 400, palette).Bitmap;
    QCOMPARE(bitmap.pixel(0, 0), edge);
    QCOMPARE(bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1), edge);
    QCOMPARE(bitmap.pixel(bitmap.width() / 2, 0), edge);
    QCOMPARE(bitmap.pixel(1, 1), inside);
    QCOMPARE(bitmap.pixel(bitmap.width() - 2, bitmap.height() - 2), inside);
}

void tst_TextStickerRenderer::renderDrawsTextInsideTheMargins()
{
    TextStickerPalette palette;
    palette.Text = QColor(200, 0, 0);
    const QImage bitmap = TextStickerRenderer::Render(u"Hello 世界\nline two"_qs, 400, palette).Bitmap;
    const QRgb back = bitmap.pixel(0, 0);
    QRect ink;
    bool red = false;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb pixel = bitmap.pixel(x, y);
            if (pixel == back)
                continue;
            ink |= QRect(x, y, 1, 1);
            red = red || (qRed(pixel) > 150 && qGreen(pixel) < 60);
        }
    }
    QVERIFY(red);
    QVERIFY2(QRect(15, 15, bitmap.width() - 30, bitmap.height() - 30).contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 in %5x%6")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(bitmap.width())
                            .arg(bitmap.height())));
    QVERIFY(ink.width() > bitmap.width() / 2);
}

void tst_TextStickerRenderer::renderKeepsTheUnwrappedLines()
{
    const TextStickerResult result = TextStickerRenderer::Render(u"a b\r\nc d"_qs, 10);
    QCOMPARE(result.Layout.Text, u"a\r\nb\r\nc\r\nd"_qs);
    const HtmlColor text = HtmlColor::FromRgba(0x33, 0x33, 0x33);
    const QList<HtmlLine> lines{HtmlLine{{HtmlRun{u"a b"_qs, std::nullopt, false, false, text}}},
                                HtmlLine{{HtmlRun{u"c d"_qs, std::nullopt, false, false, text}}}};
    QCOMPARE(result.Layout.Lines, lines);
}

void tst_TextStickerRenderer::emptyTextIsRefused()
{
    try {
        TextStickerRenderer::Render(QString(), 300);
        QFAIL("empty text was drawn");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"文本为空。"_qs);
    }
    // Markup without text falls back to the empty plain text and is refused too.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TextStickerRenderer::RenderHtml(QString(), QString(), 300));
}

void tst_TextStickerRenderer::renderLogLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalPalette>("palette");
    QTest::addColumn<QString>("line");

    QTest::newRow("code without palette")
        << u"a\n b"_qs << OptionalPalette()
        << u"TextSticker.Render: isCode=True, backColor=#F8F9FA, textColor=#333333, palette.Back=null, "
           "palette.Text=null, palette.CodeBack=null"_qs;
    QTest::newRow("plain with an empty palette")
        << u"a"_qs << OptionalPalette(TextStickerPalette())
        << u"TextSticker.Render: isCode=False, backColor=#FFFFFF, textColor=#333333, palette.Back=null, "
           "palette.Text=null, palette.CodeBack=null"_qs;
    QTest::newRow("plain in theme colours")
        << u"a"_qs << OptionalPalette(FullPalette())
        << u"TextSticker.Render: isCode=False, backColor=#1F1F1F, textColor=#EEEEEE, palette.Back=#1F1F1F, "
           "palette.Text=#EEEEEE, palette.CodeBack=#2A2A2A"_qs;
    QTest::newRow("code in theme colours, alpha left out")
        << u"\tx"_qs
        << OptionalPalette(TextStickerPalette{std::nullopt, std::nullopt, QColor(1, 2, 3, 4), std::nullopt})
        << u"TextSticker.Render: isCode=True, backColor=#010203, textColor=#333333, palette.Back=null, "
           "palette.Text=null, palette.CodeBack=#010203"_qs;
}

void tst_TextStickerRenderer::renderLogLine()
{
    QFETCH(QString, text);
    QFETCH(OptionalPalette, palette);
    QFETCH(QString, line);
    const LogWatch log;
    TextStickerRenderer::Render(text, 300, palette);
    QCOMPARE(log.Messages(u"INFO"_qs), QStringList{line});
}

void tst_TextStickerRenderer::emptyPaletteDrawsLikeNoPalette()
{
    for (const QString& text : {u"plain words"_qs, u"code\n  indented"_qs}) {
        const QImage none = TextStickerRenderer::Render(text, 300).Bitmap;
        const QImage empty = TextStickerRenderer::Render(text, 300, TextStickerPalette()).Bitmap;
        QCOMPARE(empty, none);
    }
}

void tst_TextStickerRenderer::compositeOver_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("result");
    QTest::newRow("alpha 0 gives the background")
        << QColor(10, 20, 30, 0) << QColor(200, 100, 50) << QColor(200, 100, 50);
    QTest::newRow("alpha 255 gives the foreground") << QColor(10, 20, 30) << QColor(200, 100, 50) << QColor(10, 20, 30);
    QTest::newRow("black at 128 over white") << QColor(0, 0, 0, 128) << QColor(Qt::white) << QColor(127, 127, 127);
    QTest::newRow("white at 128 over black")
        << QColor(255, 255, 255, 128) << QColor(Qt::black) << QColor(128, 128, 128);
    QTest::newRow("black at 128 over light grey")
        << QColor(0, 0, 0, 128) << QColor(240, 240, 240) << QColor(120, 120, 120);
    QTest::newRow("result is opaque over a translucent background")
        << QColor(0, 0, 0, 0) << QColor(9, 9, 9, 3) << QColor(9, 9, 9);
}

void tst_TextStickerRenderer::compositeOver()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(QColor, result);
    QCOMPARE(TextStickerRenderer::CompositeOver(foreground, background), result);
}

void tst_TextStickerRenderer::hasMultipleColors_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("multiple");
    QTest::newRow("no runs") << u"<br>"_qs << false;
    QTest::newRow("one colour") << u"a<b>b</b><br>c"_qs << false;
    QTest::newRow("same value, both numbers")
        << u"<span style=\"color:#f00\">a</span><span style=\"color:rgb(255,0,0)\">b</span>"_qs << false;
    QTest::newRow("same name, any case") << u"<span style=\"color:Red\">a</span><span style=\"color:RED\">b</span>"_qs
                                         << false;
    QTest::newRow("name and numbers of one value")
        << u"<span style=\"color:red\">a</span><span style=\"color:#FF0000\">b</span>"_qs << true;
    QTest::newRow("second line differs") << u"a<br><span style=\"color:#00f\">b</span>"_qs << true;
    QTest::newRow("alpha differs")
        << u"<span style=\"color:rgba(0,0,0,0.5)\">a</span><span style=\"color:#000\">b</span>"_qs << true;
}

void tst_TextStickerRenderer::hasMultipleColors()
{
    QFETCH(QString, html);
    QFETCH(bool, multiple);
    std::optional<HtmlColor> background;
    QCOMPARE(TextStickerRenderer::HasMultipleColors(TextStickerRenderer::ParseHtmlToLines(html, background)), multiple);
}

void tst_TextStickerRenderer::renderHtmlOnItsOwnDarkBackground()
{
    const LogWatch log;
    const TextStickerResult result = TextStickerRenderer::RenderHtml(DarkFragment, u"dark light"_qs, 600);

    QCOMPARE(result.Bitmap.format(), QImage::Format_ARGB32);
    QCOMPARE(result.Bitmap.pixel(0, 0), qRgb(45, 45, 45));
    QCOMPARE(result.Bitmap.pixel(result.Bitmap.width() - 1, result.Bitmap.height() - 1), qRgb(45, 45, 45));
    QCOMPARE(result.Bitmap.pixel(1, 1), qRgb(30, 30, 30));
    // Dark runs (the span and the space between, inherited #333333) turn light; the light run keeps its colour.
    QCOMPARE(result.Layout.Lines.size(), 1);
    const QList<HtmlRun>& runs = result.Layout.Lines[0].Runs;
    QCOMPARE(RunTexts(result.Layout.Lines[0]), (QStringList{u"dark"_qs, u" "_qs, u"light"_qs}));
    QCOMPARE(runs[0].Color, HtmlColor::FromArgb(Opaque(0xD4D4D4)));
    QCOMPARE(runs[1].Color, HtmlColor::FromArgb(Opaque(0xD4D4D4)));
    QCOMPARE(runs[2].Color, HtmlColor::FromArgb(Opaque(0x9CDCFE)));
    QVERIFY(HasPixel(result.Bitmap, Opaque(0xD4D4D4)));
    QVERIFY(HasPixel(result.Bitmap, Opaque(0x9CDCFE)));

    QCOMPARE(log.Messages(u"INFO"_qs),
             (QStringList{u"TextSticker.RenderHtml: HTML 解析完成, parsedLines=1, overallBgColor=#1E1E1E"_qs,
                          u"TextSticker.RenderHtml: 底色来源=HTML自带背景, backColor=#1E1E1E, luminance=30.0, "
                          "isDark=True, isCode=True, palette.Back=null, palette.Text=null"_qs,
                          u"TextSticker.RenderHtml: 对比度兜底完成, totalRuns=3, flippedRuns=2, "
                          "defaultTextClr=#D4D4D4"_qs}));
    QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
}

void tst_TextStickerRenderer::renderHtmlBackgrounds_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<OptionalPalette>("palette");
    QTest::addColumn<uint>("back");
    QTest::addColumn<uint>("border"); // equal to back: none
    QTest::addColumn<QString>("log");

    const OptionalPalette none;
    const OptionalPalette theme = FullPalette();
    const QString oneColour = u"<span>hello</span> world"_qs;
    const QString twoColours = u"<span style=\"color:#c00\">a</span> <span style=\"color:#00c\">b</span>"_qs;

    QTest::newRow("one colour, defaults")
        << oneColour << u"hello world"_qs << none << Opaque(0xFFFFFF) << Opaque(0xFFFFFF)
        << u"底色来源=浅色默认, backColor=#FFFFFF, luminance=255.0, isDark=False, isCode=False, "
           "palette.Back=null, palette.Text=null"_qs;
    QTest::newRow("one colour, theme")
        << oneColour << u"hello world"_qs << theme << Opaque(0x1F1F1F) << Opaque(0x1F1F1F)
        << u"底色来源=palette.Back, backColor=#1F1F1F, luminance=31.0, isDark=True, isCode=False, "
           "palette.Back=#1F1F1F, palette.Text=#EEEEEE"_qs;
    QTest::newRow("two colours, defaults")
        << twoColours << u"a b"_qs << none << Opaque(0xF8F9FA) << Opaque(0xE9ECEF)
        << u"底色来源=浅色默认, backColor=#F8F9FA, luminance=248.8, isDark=False, isCode=True, "
           "palette.Back=null, palette.Text=null"_qs;
    QTest::newRow("two colours, theme")
        << twoColours << u"a b"_qs << theme << Opaque(0x2A2A2A) << Opaque(0x3C3C3C)
        << u"底色来源=palette.CodeBack, backColor=#2A2A2A, luminance=42.0, isDark=True, isCode=True, "
           "palette.Back=#1F1F1F, palette.Text=#EEEEEE"_qs;
    QTest::newRow("indented plain text is code")
        << u"a<br>&nbsp; b"_qs << u"a\n  b"_qs << none << Opaque(0xF8F9FA) << Opaque(0xE9ECEF)
        << u"底色来源=浅色默认, backColor=#F8F9FA, luminance=248.8, isDark=False, isCode=True, "
           "palette.Back=null, palette.Text=null"_qs;
    QTest::newRow("own light background")
        << u"<div style=\"background:#fafafa\">x</div>"_qs << u"x"_qs << theme << Opaque(0xFAFAFA)
        << qRgb(233, 236, 239)
        << u"底色来源=HTML自带背景, backColor=#FAFAFA, luminance=250.0, isDark=False, isCode=True, "
           "palette.Back=#1F1F1F, palette.Text=#EEEEEE"_qs;
    QTest::newRow("half-transparent over white")
        << u"<div style=\"background: rgba(0,0,0,0.5)\">x</div>"_qs << u"x"_qs << none << Opaque(0x7F7F7F)
        << qRgb(45, 45, 45)
        << u"底色来源=HTML自带背景+半透明合成, backColor=#7F7F7F, luminance=127.0, isDark=True, isCode=True, "
           "palette.Back=null, palette.Text=null"_qs;
    QTest::newRow("half-transparent over the theme's plain colour")
        << u"<div style=\"background: rgba(0,0,0,0.5)\">x</div>"_qs << u"x"_qs
        << OptionalPalette(TextStickerPalette{std::nullopt, QColor(240, 240, 240), std::nullopt, std::nullopt})
        << Opaque(0x787878) << qRgb(45, 45, 45)
        << u"底色来源=HTML自带背景+半透明合成, backColor=#787878, luminance=120.0, isDark=True, isCode=True, "
           "palette.Back=#F0F0F0, palette.Text=null"_qs;
    QTest::newRow("transparent is no background")
        << u"<div style=\"background: transparent\">x</div>"_qs << u"x"_qs << none << Opaque(0xFFFFFF)
        << Opaque(0xFFFFFF)
        << u"底色来源=浅色默认, backColor=#FFFFFF, luminance=255.0, isDark=False, isCode=False, "
           "palette.Back=null, palette.Text=null"_qs;
}

void tst_TextStickerRenderer::renderHtmlBackgrounds()
{
    QFETCH(QString, html);
    QFETCH(QString, plainText);
    QFETCH(OptionalPalette, palette);
    QFETCH(uint, back);
    QFETCH(uint, border);
    QFETCH(QString, log);
    const LogWatch watch;
    const QImage bitmap = TextStickerRenderer::RenderHtml(html, plainText, 600, palette).Bitmap;
    QCOMPARE(bitmap.pixel(1, 1), back);
    QCOMPARE(bitmap.pixel(0, 0), border);
    QCOMPARE(bitmap.pixel(bitmap.width() - 1, bitmap.height() / 2), border);
    QVERIFY2(watch.Messages(u"INFO"_qs).contains(u"TextSticker.RenderHtml: "_qs + log),
             qPrintable(watch.Messages(u"INFO"_qs).join(u'\n')));
}

void tst_TextStickerRenderer::renderHtmlLayout_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sourceLines");

    QTest::newRow("one colour in the plain font")
        << u"<p>Hello <b>bold</b> <i>world</i></p>"_qs << u"Hello bold world"_qs << 600 << Plain
        << u"Hello bold world"_qs << 1;
    QTest::newRow("colours in the code font")
        << u"<pre><span style=\"color:#a31515\">\"s\"</span>;   </pre><pre>x</pre>"_qs << u"\"s\";\nx"_qs << 600 << Code
        << u"\"s\";\r\nx"_qs << 2;
    QTest::newRow("wrapped at the width, trailing blanks trimmed")
        << u"aaa bbb"_qs << u"aaa bbb"_qs << 33 << Plain << u"aaa\r\nbbb"_qs << 1;
}

void tst_TextStickerRenderer::renderHtmlLayout()
{
    QFETCH(QString, html);
    QFETCH(QString, plainText);
    QFETCH(int, maxWidth);
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(int, sourceLines);

    const TextStickerResult result = TextStickerRenderer::RenderHtml(html, plainText, maxWidth);
    QCOMPARE(result.Layout.Text, text);
    QCOMPARE(result.Layout.Lines.size(), sourceLines);
    QCOMPARE(result.Layout.WrapWidth, maxWidth - 32);

    // Widths are the sums of the wrapped runs, each measured alone in the
    // base font with its own weight and slant.
    Measure measure(family);
    QCOMPARE(result.Layout.LineHeight, measure.LineHeight());
    QList<float> widths;
    float widest = 0;
    for (const HtmlLine& line : result.Layout.Lines) {
        const QList<HtmlLine> wrapped = TextStickerRenderer::WrapHtmlLine(
            line, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), family, 18, float(result.Layout.WrapWidth));
        for (const HtmlLine& piece : wrapped) {
            float width = 0;
            for (const HtmlRun& run : piece.Runs)
                width += measure.Width(run.Text, run.Bold, run.Italic);
            widths.append(width);
            widest = std::max(widest, width);
        }
    }
    QCOMPARE(result.Layout.LineWidths, widths);
    QCOMPARE(result.Bitmap.size(),
             QSize(std::max(int(std::ceil(widest)) + 32, 40), std::max(measure.BlockHeight(widths.size()) + 32, 40)));
}

void tst_TextStickerRenderer::renderHtmlIsNeverSmallerThan40()
{
    const TextStickerResult result =
        TextStickerRenderer::RenderHtml(u"x<!--StartFragment--><!--EndFragment-->y"_qs, u"xy"_qs, 10);
    Measure measure(Plain);
    QCOMPARE(result.Layout.Text, QString());
    QCOMPARE(result.Layout.LineWidths, QList<float>{0.0f});
    QCOMPARE(result.Bitmap.size(), QSize(40, std::max(measure.BlockHeight(1) + 32, 40)));
    QCOMPARE(result.Bitmap.pixel(20, 20), Opaque(0xFFFFFF));
}

void tst_TextStickerRenderer::renderHtmlWithoutMarkupRendersThePlainText()
{
    const LogWatch log;
    const TextStickerResult html = TextStickerRenderer::RenderHtml(QString(), u"plain\n  code"_qs, 300);
    QVERIFY(log.Contains(u"INFO"_qs, u"TextSticker.Render: isCode=True"_qs));
    QVERIFY(!log.Contains(QString(), u"TextSticker.RenderHtml"_qs));
    QCOMPARE(html.Bitmap, TextStickerRenderer::Render(u"plain\n  code"_qs, 300).Bitmap);
    QCOMPARE(html.Layout.Text, u"plain\r\n  code"_qs);
}

// Nothing is shared between calls: renders on pool threads equal the one here.
void tst_TextStickerRenderer::anyThreadMayRender()
{
    const QImage expected = TextStickerRenderer::RenderHtml(DarkFragment, u"dark light"_qs, 600).Bitmap;
    const QList<int> jobs{0, 1, 2, 3, 4, 5, 6, 7};
    const QList<QImage> images = QtConcurrent::blockingMapped(
        jobs, [](int) { return TextStickerRenderer::RenderHtml(DarkFragment, u"dark light"_qs, 600).Bitmap; });
    for (const QImage& image : images)
        QCOMPARE(image, expected);
}

QTEST_MAIN(tst_TextStickerRenderer)
#include "tst_TextStickerRenderer.moc"
