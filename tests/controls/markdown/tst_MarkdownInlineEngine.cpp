// Markdown to plain text for the clipboard.

#include "controls/markdown/MarkdownInlineEngine.h"

#include <QTest>

using Ostrane::Controls::MarkdownInlineEngine;

class tst_MarkdownInlineEngine : public QObject
{
    Q_OBJECT

private slots:
    void stripMarkdown_data();
    void stripMarkdown();
};

void tst_MarkdownInlineEngine::stripMarkdown_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("plain");

    QTest::newRow("blank") << u" \r\n\t "_qs << u""_qs;
    QTest::newRow("headings") << u"# 标题\n## Two ##\n#hashtag"_qs << u"标题\nTwo\n#hashtag"_qs;
    QTest::newRow("bold and italic") << u"**粗体** and *斜体* and __b__ and _i_"_qs << u"粗体 and 斜体 and b and i"_qs;
    QTest::newRow("underscores inside words stay")
        << u"snake_case_name and 2 * 3 * 4"_qs << u"snake_case_name and 2 * 3 * 4"_qs;
    QTest::newRow("inline code keeps its content") << u"run `a *b* c` now"_qs << u"run a *b* c now"_qs;
    QTest::newRow("links keep their text")
        << u"see [the docs](https://x.test/a) and ![logo](l.png)"_qs << u"see the docs and logo"_qs;
    QTest::newRow("list and quote markers") << u"- one\n* two\n+ three\n1. four\n2) five\n> quoted\n> > deeper"_qs
                                            << u"one\ntwo\nthree\nfour\nfive\nquoted\ndeeper"_qs;
    QTest::newRow("nested list keeps its indent") << u"- a\n  - b"_qs << u"a\n  b"_qs;
    QTest::newRow("fenced code keeps only its content, marks and all")
        << u"text\n```cpp\nint **p = *q;\n# not a heading\n```\nafter"_qs
        << u"text\nint **p = *q;\n# not a heading\nafter"_qs;
    QTest::newRow("many line breaks become two, CR LF too") << u"a\r\n\r\n\r\n\r\nb\n\n\nc"_qs << u"a\n\nb\n\nc"_qs;
    QTest::newRow("trimmed") << u"\n\n  **x**  \n\n"_qs << u"x"_qs;
}

void tst_MarkdownInlineEngine::stripMarkdown()
{
    QFETCH(QString, markdown);
    QFETCH(QString, plain);
    QCOMPARE(MarkdownInlineEngine::StripMarkdown(markdown), plain);
}

QTEST_APPLESS_MAIN(tst_MarkdownInlineEngine)
#include "tst_MarkdownInlineEngine.moc"
