#include "core/textsticker/TextClassifier.h"

#include <QTest>

using Ostrane::Core::TextSticker::TextClassifier;

class tst_TextClassifier : public QObject
{
    Q_OBJECT

private slots:
    void isCodeOrFormatted_data();
    void isCodeOrFormatted();
    void isMarkdown_data();
    void isMarkdown();
};

void tst_TextClassifier::isCodeOrFormatted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("code");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one line") << u"hello world"_qs << false;
    QTest::newRow("one line starting with a space") << u"  indented"_qs << false;
    QTest::newRow("TAB on one line") << u"a\tb"_qs << true;
    QTest::newRow("second line indented") << u"if (x)\n    y();"_qs << true;
    QTest::newRow("first line indented, CR LF") << u" a\r\nb"_qs << true;
    QTest::newRow("indent after a CR LF line") << u"a\r\n b"_qs << true;
    QTest::newRow("lines without indent") << u"a\nb\r\nc"_qs << false;
    QTest::newRow("empty lines") << u"a\n\nb\n"_qs << false;
    QTest::newRow("ideographic space is no indent") << u"a\n\u3000b"_qs << false;
    QTest::newRow("lone CR does not split") << u"a\r b"_qs << false;
}

void tst_TextClassifier::isCodeOrFormatted()
{
    QFETCH(QString, text);
    QFETCH(bool, code);
    QCOMPARE(TextClassifier::IsCodeOrFormatted(text), code);
}

void tst_TextClassifier::isMarkdown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markdown");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain") << u"just some words"_qs << false;
    QTest::newRow("bold") << u"a **b** c"_qs << true;
    QTest::newRow("underscores") << u"snake__case"_qs << true;
    QTest::newRow("fence") << u"```\ncode\n```"_qs << true;
    QTest::newRow("code span") << u"call `run` now"_qs << true;
    QTest::newRow("single backtick") << u"it`s"_qs << false;
    QTest::newRow("table rule") << u"|a|b|\n|---|---|"_qs << true;
    QTest::newRow("table rule with space") << u"| --- |"_qs << true;
    QTest::newRow("aligned rule") << u"|:---|"_qs << true;
    QTest::newRow("rule end") << u"a ---|"_qs << true;
    QTest::newRow("heading") << u"intro\n# Title"_qs << true;
    QTest::newRow("third-level heading") << u"### Part"_qs << true;
    QTest::newRow("hash without space") << u"#hashtag"_qs << false;
    QTest::newRow("fourth-level heading") << u"#### deep"_qs << false;
    QTest::newRow("indented list item") << u"items:\n   - one"_qs << true;
    QTest::newRow("star item after CR") << u"x\r* y"_qs << true;
    QTest::newRow("quote") << u"> cited"_qs << true;
    QTest::newRow("dash without space") << u"-1 degrees"_qs << false;
    QTest::newRow("dash inside a line") << u"a - b"_qs << false;
}

void tst_TextClassifier::isMarkdown()
{
    QFETCH(QString, text);
    QFETCH(bool, markdown);
    QCOMPARE(TextClassifier::IsMarkdown(text), markdown);
}

QTEST_APPLESS_MAIN(tst_TextClassifier)
#include "tst_TextClassifier.moc"
