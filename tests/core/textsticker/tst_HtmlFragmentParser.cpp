#include "core/textsticker/HtmlFragmentParser.h"

#include <QTest>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::HtmlLine;
using Ostrane::Core::HtmlRun;
using Ostrane::Core::TextSticker::HtmlFragmentParser;
using Ostrane::Core::TextSticker::RunStyle;
using Ostrane::Core::TextSticker::StyleFrame;

namespace {

// Lines joined by "/", the runs of a line by "|".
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

QList<HtmlLine> Parse(const QString& html, std::optional<HtmlColor>* background = nullptr)
{
    std::optional<HtmlColor> canvas;
    QList<HtmlLine> lines = HtmlFragmentParser::ParseHtmlToLines(html, canvas);
    if (background)
        *background = canvas;
    return lines;
}

[[maybe_unused]] const HtmlColor Default = HtmlColor::FromRgba(0x33, 0x33, 0x33);

} // namespace

class tst_HtmlFragmentParser : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void styles_data();
    void styles();
    void canvasBackground_data();
    void canvasBackground();
    void parseCss_data();
    void parseCss();
    void claimStopsAtTheFirstClaimedFrame();
    void neverFailsOnBrokenMarkup();
};

void tst_HtmlFragmentParser::lines_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shape");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain text") << u"hello"_qs << u"hello"_qs;
    QTest::newRow("two br between texts") << u"a<br><br>b"_qs << u"a//b"_qs;
    QTest::newRow("self-closing br") << u"a<br/><br />b"_qs << u"a//b"_qs;
    QTest::newRow("br on an empty line still breaks") << u"<br>a"_qs << u"/a"_qs;
    QTest::newRow("div after text starts a line") << u"a<div>b</div>"_qs << u"a/b"_qs;
    QTest::newRow("div on an empty line adds none") << u"<div>a</div>"_qs << u"a"_qs;
    QTest::newRow("two closing blocks end one line") << u"<div><p>a</p></div>b"_qs << u"a/b"_qs;
    QTest::newRow("nested blocks") << u"<div>a<div>b</div>c</div>d"_qs << u"a/b/c/d"_qs;
    QTest::newRow("list items") << u"<ul><li>one</li><li>two</li></ul>"_qs << u"one/two"_qs;
    QTest::newRow("table rows, cells inline")
        << u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"_qs << u"a|b/c"_qs;
    QTest::newRow("raw LF outside pre") << u"<span>a\nb</span>"_qs << u"a/b"_qs;
    QTest::newRow("raw CR LF") << u"a\r\nb"_qs << u"a/b"_qs;
    QTest::newRow("raw CR ends a run only") << u"a\rb"_qs << u"a|b"_qs;
    QTest::newRow("spans make runs, never merged") << u"<span>a</span><span>b</span>c"_qs << u"a|b|c"_qs;
    QTest::newRow("trailing empty lines dropped") << u"a<br><br>\n\n"_qs << u"a"_qs;
    QTest::newRow("one line always remains") << u"<br><br>"_qs << QString();
    QTest::newRow("leading empty lines kept") << u"\n\na"_qs << u"//a"_qs;
    QTest::newRow("entities decoded per run") << u"a&lt;b&gt;&nbsp;c"_qs << u"a<b> c"_qs;
    QTest::newRow("entity split by a tag stays text") << u"&am<b></b>p;"_qs << u"&am|p;"_qs;
    QTest::newRow("tag names any case") << u"a<BR>b<DIV>c</DIV>"_qs << u"a/b/c"_qs;
    QTest::newRow("lt without gt is text") << u"a < b"_qs << u"a |< b"_qs;
    QTest::newRow("many lt without gt") << u"<<<"_qs << u"<|<|<"_qs;
    QTest::newRow("lt swallows up to the next gt") << u"1 < 2<br>3"_qs << u"1 |3"_qs;
    QTest::newRow("comment is a frame") << u"<!-- note -->x"_qs << u"x"_qs;
    QTest::newRow("markers cut the fragment")
        << u"<html><body>before<!--StartFragment--><b>in</b><!--EndFragment-->after</body></html>"_qs << u"in"_qs;
    QTest::newRow("markers any case") << u"x<!--startfragment-->in<!--ENDFRAGMENT-->y"_qs << u"in"_qs;
    QTest::newRow("end marker missing: whole text") << u"x<!--StartFragment-->in"_qs << u"x|in"_qs;
    QTest::newRow("markers reversed: whole text") << u"a<!--EndFragment-->b<!--StartFragment-->c"_qs << u"a|b|c"_qs;
    QTest::newRow("empty fragment") << u"x<!--StartFragment--><!--EndFragment-->y"_qs << QString();
    QTest::newRow("unclosed tag keeps going") << u"<div>a<span"_qs << u"a|<span"_qs;
}

void tst_HtmlFragmentParser::lines()
{
    QFETCH(QString, html);
    QFETCH(QString, shape);
    const QList<HtmlLine> parsed = Parse(html);
    QVERIFY(!parsed.isEmpty());
    QCOMPARE(Shape(parsed), shape);
}

void tst_HtmlFragmentParser::styles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("family"); // empty: none
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<uint>("argb");
    QTest::addColumn<bool>("named");

    QTest::newRow("root") << u"x"_qs << QString() << false << false << 0xFF333333u << false;
    QTest::newRow("b") << u"<b>x</b>"_qs << QString() << true << false << 0xFF333333u << false;
    QTest::newRow("strong") << u"<STRONG>x</STRONG>"_qs << QString() << true << false << 0xFF333333u << false;
    QTest::newRow("i") << u"<i>x</i>"_qs << QString() << false << true << 0xFF333333u << false;
    QTest::newRow("em in b") << u"<b><em>x</em></b>"_qs << QString() << true << true << 0xFF333333u << false;
    QTest::newRow("code") << u"<code>x</code>"_qs << u"Consolas"_qs << false << false << 0xFF333333u << false;
    QTest::newRow("three-digit red") << u"<span style=\"color:#f00\">x</span>"_qs << QString() << false << false
                                     << 0xFFFF0000u << false;
    QTest::newRow("single quotes") << u"<span style='color: rgb(0,128,0)'>x</span>"_qs << QString() << false << false
                                   << 0xFF008000u << false;
    QTest::newRow("rgba black at half") << u"<span style=\"color: rgba(0,0,0,0.5)\">x</span>"_qs << QString() << false
                                        << false << 0x80000000u << false;
    QTest::newRow("named colour") << u"<font style=\"COLOR: Blue\">x</font>"_qs << QString() << false << false
                                  << 0xFF0000FFu << true;
    QTest::newRow("unreadable colour inherits")
        << u"<span style=\"color:#00f\"><span style=\"color: blurple\">x</span></span>"_qs << QString() << false
        << false << 0xFF0000FFu << false;
    QTest::newRow("style attribute any case")
        << u"<span STYLE=\"font-weight: bold\">x</span>"_qs << QString() << true << false << 0xFF333333u << false;
    QTest::newRow("unterminated style ignored")
        << u"<span style=\"color:#f00>x"_qs << QString() << false << false << 0xFF333333u << false;
    QTest::newRow("font-family quoted") << u"<span style=\"font-family: 'Fira Code'\">x</span>"_qs << u"Fira Code"_qs
                                        << false << false << 0xFF333333u << false;
    QTest::newRow("closing pops the top")
        << u"<b>a<span style=\"color:#f00\"></b>x"_qs << QString() << true << false << 0xFF333333u << false;
    QTest::newRow("unclosed image keeps its frame")
        << u"<b><img src=a></b>x"_qs << QString() << true << false << 0xFF333333u << false;
    QTest::newRow("self-closing pushes nothing")
        << u"<b><img src=a/></b>x"_qs << QString() << false << false << 0xFF333333u << false;
    QTest::newRow("closing at the root is harmless")
        << u"</b></span>x"_qs << QString() << false << false << 0xFF333333u << false;
}

// The style of the last run.
void tst_HtmlFragmentParser::styles()
{
    QFETCH(QString, html);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(uint, argb);
    QFETCH(bool, named);
    const QList<HtmlLine> parsed = Parse(html);
    QVERIFY(!parsed.last().Runs.isEmpty());
    const HtmlRun& run = parsed.last().Runs.last();
    QCOMPARE(run.FontFamily.value_or(QString()), family);
    QCOMPARE(run.Bold, bold);
    QCOMPARE(run.Italic, italic);
    QCOMPARE(run.Color.Argb(), argb);
    QCOMPARE(run.Color.IsNamed(), named);
}

void tst_HtmlFragmentParser::canvasBackground_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint>("argb");

    QTest::newRow("none") << u"<span style=\"color:#f00\">x</span>"_qs << false << 0u;
    QTest::newRow("dark div around spans")
        << u"<div style=\"background-color: rgb(30,30,30)\"><span style=\"color:#569cd6\">a</span> b</div>"_qs << true
        << 0xFF1E1E1Eu;
    QTest::newRow("outermost styled frame wins")
        << u"<div style=\"background:#111111\"><span style=\"background:#eeeeee\">x</span></div>"_qs << true
        << 0xFF111111u;
    QTest::newRow("background without text is not claimed")
        << u"<div style=\"background:#111111\"></div><span style=\"background:#eeeeee\">x</span>"_qs << true
        << 0xFFEEEEEEu;
    QTest::newRow("later inner frame cannot replace")
        << u"<div style=\"background:#222222\">a<span style=\"background:#eeeeee\">b</span></div>"_qs << true
        << 0xFF222222u;
    QTest::newRow("later frame nearer the root replaces")
        << u"<div><span style=\"background:#eeeeee\">a</span></div><p style=\"background:#222222\">b</p>"_qs << true
        << 0xFF222222u;
    QTest::newRow("later frame at the same depth cannot replace")
        << u"<div style=\"background:#eeeeee\">a</div><div style=\"background:#222222\">b</div>"_qs << true
        << 0xFFEEEEEEu;
    QTest::newRow("transparent name is no background")
        << u"<div style=\"background-color: transparent\">x</div>"_qs << false << 0u;
    QTest::newRow("alpha 0 is no background") << u"<div style=\"background: rgba(0,0,0,0)\">x</div>"_qs << false << 0u;
    QTest::newRow("half-transparent kept with its alpha")
        << u"<div style=\"background: rgba(0,0,0,0.5)\">x</div>"_qs << true << 0x80000000u;
    QTest::newRow("first visible declaration wins")
        << u"<div style=\"background: transparent; background-color: #123456; background: #654321\">x</div>"_qs << true
        << 0xFF123456u;
}

void tst_HtmlFragmentParser::canvasBackground()
{
    QFETCH(QString, html);
    QFETCH(bool, found);
    QFETCH(uint, argb);
    std::optional<HtmlColor> background;
    Parse(html, &background);
    QCOMPARE(background.has_value(), found);
    if (background)
        QCOMPARE(background->Argb(), argb);
}

void tst_HtmlFragmentParser::parseCss_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("family");
    QTest::addColumn<uint>("color");
    QTest::addColumn<uint>("background"); // 0: none

    QTest::newRow("empty") << QString() << false << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("colour and background")
        << u"color:#fff;background-color:#000"_qs << false << false << QString() << 0xFFFFFFFFu << 0xFF000000u;
    QTest::newRow("transparent colour is taken")
        << u"color: transparent"_qs << false << false << QString() << 0x00FFFFFFu << 0u;
    QTest::newRow("property case and spaces")
        << u"  COLOR :  #0f0  ;"_qs << false << false << QString() << 0xFF00FF00u << 0u;
    QTest::newRow("bold") << u"font-weight: Bold"_qs << true << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("bolder") << u"font-weight:bolder"_qs << true << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("numeric weight ignored")
        << u"font-weight:700"_qs << false << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("italic") << u"font-style: ITALIC"_qs << false << true << QString() << 0xFF333333u << 0u;
    QTest::newRow("oblique ignored") << u"font-style: oblique"_qs << false << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("family list as one name") << u"font-family: \"JetBrains Mono\", monospace"_qs << false << false
                                             << u"JetBrains Mono\", monospace"_qs << 0xFF333333u << 0u;
    QTest::newRow("empty family ignored") << u"font-family: ''"_qs << false << false << QString() << 0xFF333333u << 0u;
    QTest::newRow("second colon ignored")
        << u"background: #010203: x"_qs << false << false << QString() << 0xFF333333u << 0xFF010203u;
    QTest::newRow("declaration without colon skipped")
        << u"bogus; color: red"_qs << false << false << QString() << 0xFFFF0000u << 0u;
    QTest::newRow("unknown property ignored") << u"margin: 0"_qs << false << false << QString() << 0xFF333333u << 0u;
}

void tst_HtmlFragmentParser::parseCss()
{
    QFETCH(QString, css);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, family);
    QFETCH(uint, color);
    QFETCH(uint, background);
    RunStyle style;
    std::optional<HtmlColor> found = HtmlColor::FromArgb(0xFFABCDEF);
    HtmlFragmentParser::ParseCss(css, style, found);
    QCOMPARE(style.Bold, bold);
    QCOMPARE(style.Italic, italic);
    QCOMPARE(style.FontFamily.value_or(QString()), family);
    QCOMPARE(style.Color.Argb(), color);
    QCOMPARE(found ? found->Argb() : 0u, background);
}

void tst_HtmlFragmentParser::claimStopsAtTheFirstClaimedFrame()
{
    const HtmlColor outer = HtmlColor::FromArgb(0xFF111111);
    const HtmlColor inner = HtmlColor::FromArgb(0xFF222222);
    QList<StyleFrame> stack{StyleFrame{RunStyle(), 0, false, std::nullopt}, StyleFrame{RunStyle(), 1, true, outer},
                            StyleFrame{RunStyle(), 2, false, inner}};
    std::optional<HtmlColor> canvas;
    int claimedDepth = 5;
    HtmlFragmentParser::ClaimCanvasBackgrounds(stack, canvas, claimedDepth);
    QCOMPARE(canvas, std::optional(inner));
    QCOMPARE(claimedDepth, 2);
    QVERIFY(stack[2].Claimed);
    QVERIFY(!stack[0].Claimed); // the walk stopped at the claimed frame 1
}

// Whatever the bytes, the parser gives lines and keeps the root frame.
void tst_HtmlFragmentParser::neverFailsOnBrokenMarkup()
{
    const QString pieces[] = {u"<"_qs,
                              u">"_qs,
                              u"</"_qs,
                              u"/>"_qs,
                              u"<div style=\""_qs,
                              u"'"_qs,
                              u"\""_qs,
                              u"&"_qs,
                              u"&#"_qs,
                              u";"_qs,
                              u"\n"_qs,
                              u"\r"_qs,
                              u"x"_qs,
                              u"<br"_qs,
                              u"</div>"_qs,
                              u"<!--StartFragment-->"_qs,
                              u"<!--EndFragment-->"_qs,
                              u"style="_qs,
                              u":"_qs};
    quint32 state = 12345;
    for (int round = 0; round < 300; ++round) {
        QString html;
        for (int n = 0; n < 25; ++n) {
            state = state * 1103515245u + 12345u;
            html += pieces[(state >> 16) % std::size(pieces)];
        }
        QVERIFY2(!Parse(html).isEmpty(), qPrintable(html));
    }
}

QTEST_APPLESS_MAIN(tst_HtmlFragmentParser)
#include "tst_HtmlFragmentParser.moc"
