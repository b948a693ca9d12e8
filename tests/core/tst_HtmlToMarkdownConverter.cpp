#include "core/HtmlToMarkdownConverter.h"

#include <QTest>

using Ostrane::Core::HtmlToMarkdownConverter;

class tst_HtmlToMarkdownConverter : public QObject
{
    Q_OBJECT

private slots:
    void Convert_data();
    void Convert();
};

void tst_HtmlToMarkdownConverter::Convert_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("markdown");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("heading with attributes")
        << QStringLiteral("<p>a</p><H2 class=\"t\" id='x'>Title</H2><p>b</p>") << QStringLiteral("a\n\n## Title\n\nb");
    QTest::newRow("every heading level") << QStringLiteral("<h1>1</h1><h3>3</h3><h4>4</h4><h5>5</h5><h6>6</h6>")
                                         << QStringLiteral("# 1\n\n### 3\n\n#### 4\n\n##### 5\n\n###### 6");
    QTest::newRow("heading over lines") << QStringLiteral("<h1>two\nlines</h1>") << QStringLiteral("# two\nlines");
    QTest::newRow("break inside a paragraph")
        << QStringLiteral("<p>first<br>second<BR />third</p>") << QStringLiteral("first\nsecond\nthird");
    QTest::newRow("unordered list") << QStringLiteral("<ul><li>one</li><li class=\"x\">two</li></ul>")
                                    << QStringLiteral("- one\n- two");
    QTest::newRow("ordered list items as hyphens")
        << QStringLiteral("<ol><li>a</li><li>b</li></ol>") << QStringLiteral("- a\n- b");
    QTest::newRow("bold, ampersand, italic")
        << QStringLiteral("<b>bold</b> &amp; <i>it</i>") << QStringLiteral("**bold** & *it*");
    QTest::newRow("strong, em, code") << QStringLiteral("<strong>s</strong><em>e</em><code class=\"c\">x&lt;y</code>")
                                      << QStringLiteral("**s***e*`x<y`");
    QTest::newRow("b needs a word end") << QStringLiteral("<br><blink>x</blink>") << QStringLiteral("x");
    QTest::newRow("fragment between markers")
        << QStringLiteral("Version:0.9\r\nStartHTML:1\r\n<html><body>before<!--StartFragment--><b>in</b>"
                          "<!--EndFragment-->after</body></html>")
        << QStringLiteral("**in**");
    QTest::newRow("markers ignore case") << QStringLiteral("x<!--startfragment-->in<!--ENDFRAGMENT-->y")
                                         << QStringLiteral("in");
    QTest::newRow("end marker before start keeps everything")
        << QStringLiteral("a<!--EndFragment-->b<!--StartFragment-->c") << QStringLiteral("abc");
    QTest::newRow("pre caught by the paragraph pattern")
        << QStringLiteral("<pre>code</pre>x<p>y</p>") << QStringLiteral("codexy");
    QTest::newRow("head, style and script dropped")
        << QStringLiteral("<head><title>t</title></head><style>p{}</style><SCRIPT a=1>var x;\n</SCRIPT>body")
        << QStringLiteral("body");
    QTest::newRow("quote and rule") << QStringLiteral("<blockquote>said</blockquote><hr/>end")
                                    << QStringLiteral("> said\n\n---\nend");
    QTest::newRow("link keeps its text") << QStringLiteral(
                                                "<a href=\"https://example.com\">site</a> <img src=\"x.png\">")
                                         << QStringLiteral("site");
    QTest::newRow("nested tags of one name") << QStringLiteral("<div>a<div>b</div>c</div>") << QStringLiteral("ab\nc");
    QTest::newRow("no tags: entities, blank runs, trimming")
        << QStringLiteral("&nbsp; a&#65;&#x42;&lt;&Omega;&bogus;\n\n\n\nb \t")
        << QStringLiteral("aAB<\u03A9&bogus;\n\nb");
    QTest::newRow("non-breaking space trimmed") << QStringLiteral("&nbsp;<p>x</p>&#160;") << QStringLiteral("x");
    QTest::newRow("astral numeric reference") << QStringLiteral("&#x1F600;") << QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("unicode white space inside a break") << QStringLiteral("a<br\u3000/>b") << QStringLiteral("a\nb");
}

void tst_HtmlToMarkdownConverter::Convert()
{
    QFETCH(QString, html);
    QFETCH(QString, markdown);
    QCOMPARE(HtmlToMarkdownConverter::Convert(html), markdown);
}

QTEST_APPLESS_MAIN(tst_HtmlToMarkdownConverter)
#include "tst_HtmlToMarkdownConverter.moc"
