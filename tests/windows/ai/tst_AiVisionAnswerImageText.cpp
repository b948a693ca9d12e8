// The answer text that the answer image shows: sources, trailing links and
// notes, HTML and note markers cleaned away.

#include "windows/ai/AiVisionResultWindow.h"

#include <QTest>

using Ostrane::Windows::AiVisionResultWindow;

class tst_AiVisionAnswerImageText : public QObject
{
    Q_OBJECT

private slots:
    void cleanMarkdownForImage_data();
    void cleanMarkdownForImage();
};

void tst_AiVisionAnswerImageText::cleanMarkdownForImage_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("blank") << u"  \n\t"_qs << u""_qs;
    QTest::newRow("a sources heading and its list are cut")
        << u"答案正文。\r\n\r\n## 参考来源\r\n1. [甲](https://a.test)\r\n2. [乙](https://b.test)"_qs
        << u"答案正文。"_qs;
    QTest::newRow("bold Sources mid-answer cuts everything after it")
        << u"first part\n**Sources**\nsecond part\nthird"_qs << u"first part"_qs;
    QTest::newRow("heading words in other forms, any case") << u"a\n【参考资料】\nb"_qs << u"a"_qs;
    QTest::newRow("numbered heading with a colon") << u"a\n3、 References：\nb"_qs << u"a"_qs;
    QTest::newRow("lower-case citations heading") << u"a\n### citations\nb"_qs << u"a"_qs;
    QTest::newRow("a line that only mentions sources stays")
        << u"来源于网络的图片\nSources of light"_qs << u"来源于网络的图片\nSources of light"_qs;
    QTest::newRow("trailing rule, note lines, link items and bare links go")
        << u"正文\n\n---\n[1] 一个注释\n[^2] 另一个\n- [链接](https://c.test/x)\nhttps://d.test/y\n\n"_qs << u"正文"_qs;
    QTest::newRow("the same lines in the middle stay, but markers vanish")
        << u"开头\n---\n[1] 注释行\n- [链接](https://c.test/x)\n结尾"_qs
        << u"开头\n---\n 注释行\n- [链接](https://c.test/x)\n结尾"_qs;
    QTest::newRow("a line break tag between two words")
        << u"one<br>two<BR/>three<br />four"_qs << u"one\ntwo\nthree\nfour"_qs;
    QTest::newRow("paragraph ends and bold tags")
        << u"<p>甲</p>乙 <b>word</b> <span class=\"x\">s</span>"_qs << u"甲\n\n乙 word s"_qs;
    QTest::newRow("comparisons that are not tags stay") << u"a < b and c > d"_qs << u"a < b and c > d"_qs;
    QTest::newRow("citation links") << u"事实[[1]](https://a.test)成立[[12]](https://b.test/p)。"_qs
                                    << u"事实成立。"_qs;
    QTest::newRow("note definitions lose their text, not their line")
        << u"甲[^1]\n[^1]: https://a.test/n\n乙"_qs << u"甲\n\n乙"_qs;
    QTest::newRow("note markers everywhere") << u"见[1]与[^23]，数组a[i]保留"_qs << u"见与，数组a[i]保留"_qs;
    QTest::newRow("three line feeds become two") << u"a\n\n\n\nb"_qs << u"a\n\nb"_qs;
}

void tst_AiVisionAnswerImageText::cleanMarkdownForImage()
{
    QFETCH(QString, markdown);
    QFETCH(QString, cleaned);
    QCOMPARE(AiVisionResultWindow::CleanMarkdownForImage(markdown), cleaned);
}

QTEST_APPLESS_MAIN(tst_AiVisionAnswerImageText)
#include "tst_AiVisionAnswerImageText.moc"
