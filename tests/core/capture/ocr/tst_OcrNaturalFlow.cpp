#include "core/capture/ocr/OcrNaturalFlow.h"

#include <QTest>

using Ostrane::Core::Capture::OcrNaturalFlow;
using Ostrane::Core::Capture::OcrResultBox;
using Lines = QList<OcrResultBox>;

Q_DECLARE_METATYPE(OcrResultBox)

namespace {

OcrResultBox Line(const QString& text, double x, double y, double width = 300, double height = 20)
{
    OcrResultBox line;
    line.Text = text;
    line.Bounds = QRectF(x, y, width, height);
    return line;
}

// Lines 20 high stacked 6 apart at x = 0.
Lines Stacked(const QStringList& texts)
{
    Lines lines;
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines.append(Line(texts.at(i), 0, 26.0 * double(i)));
    return lines;
}

const QString Title = u"第一章节标题文字"_qs;                          // 8 characters
const QString Twenty = u"正文内容正文内容正文内容正文内容正文内容"_qs; // 20
const QString Twelve = u"正文内容正文内容正文内容"_qs;                 // 12

} // namespace

class tst_OcrNaturalFlow : public QObject
{
    Q_OBJECT

private slots:
    void formatNaturalText_data();
    void formatNaturalText();
    void joinParagraphLines_data();
    void joinParagraphLines();
};

void tst_OcrNaturalFlow::formatNaturalText_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("text");

    QTest::newRow("no lines") << Lines{} << QString();
    QTest::newRow("only blank lines") << Lines{Line(u"  "_qs, 0, 0), Line(QString(), 0, 30), Line(u"\t"_qs, 0, 60)}
                                      << QString();
    QTest::newRow("one line, trimmed and spaced")
        << Lines{Line(u" "_qs, 0, 0), Line(u"  共100%中5文  "_qs, 0, 30)} << u"共 100% 中 5 文"_qs;
    // Counted, the four tall blank lines would make the median height 300
    // and hide the gap of 40 before "delta".
    QTest::newRow("blank lines are not measured")
        << (Lines{Line(u"alpha"_qs, 0, 0), Line(u"beta"_qs, 0, 26), Line(u"gamma"_qs, 0, 52), Line(u"delta"_qs, 0, 112)}
            << Line(u" "_qs, 0, 140, 300, 300) << Line(u" "_qs, 0, 140, 300, 300) << Line(u" "_qs, 0, 140, 300, 300)
            << Line(u" "_qs, 0, 140, 300, 300))
        << u"alpha beta gamma\ndelta"_qs;
    // Lines 2 high are not measured: the default height 20 sets the indent at 16.
    QTest::newRow("default height: 15 is no indent")
        << Lines{Line(u"One sentence."_qs, 0, 0, 300, 2), Line(u"and more"_qs, 15, 3, 300, 2)}
        << u"One sentence. and more"_qs;
    QTest::newRow("default height: 17 is an indent")
        << Lines{Line(u"One sentence."_qs, 0, 0, 300, 2), Line(u"and more"_qs, 17, 3, 300, 2)}
        << u"One sentence.\nand more"_qs;

    QTest::newRow("a comma continues after a large gap")
        << Lines{Line(u"第一句话"_qs, 0, 0), Line(u"，接着说"_qs, 0, 300)} << u"第一句话，接着说"_qs;
    QTest::newRow("a closing parenthesis continues")
        << Lines{Line(u"(括号内容"_qs, 0, 0), Line(u"）后面"_qs, 0, 300)} << u"(括号内容）后面"_qs;

    for (const QString& marker :
         {u"1."_qs, u"(1)"_qs, u"（1）"_qs, u"一、"_qs, u"[1]"_qs, u"【1】"_qs, u"①"_qs, u"•"_qs, u"- "_qs, u"５."_qs})
        QTest::newRow(qPrintable(u"the marker "_qs + marker))
            << Stacked({u"see the list"_qs, marker + u" item"_qs}) << u"see the list\n"_qs + marker + u" item"_qs;
    QTest::newRow("a decimal number is no marker")
        << Stacked({u"see the list"_qs, u"1.5 times more"_qs}) << u"see the list 1.5 times more"_qs;

    QTest::newRow("a title above a long line")
        << Lines{Line(Title, 0, 0, 160), Line(Twenty, 0, 26, 400)} << Title + u'\n' + Twenty;
    QTest::newRow("a title above a short line joins")
        << Lines{Line(Title, 0, 0, 160), Line(Twelve, 0, 26, 240)} << Title + Twelve;
    // Heights 25, 20, 20: the median stays 20 and 25 is above 1.22 times it.
    QTest::newRow("a tall title above a short line")
        << Lines{Line(Title, 0, 0, 160, 25), Line(Twelve, 0, 31, 240), Line(Twelve, 0, 57, 240)}
        << Title + u'\n' + Twelve + Twelve;
    QTest::newRow("a title ending in a colon joins")
        << Lines{Line(Title + u'：', 0, 0, 160), Line(Twenty, 0, 26, 400)} << Title + u'：' + Twenty;

    // A sentence end before an upper-case start breaks; these do not end one.
    for (const QString& end : {u"We met Mr."_qs, u"for instance e.g."_qs, u"see chapter 12."_qs, u"we paid ５."_qs,
                               u"go to httpbin.org."_qs, u"read and/or."_qs, u"in C:\\dir."_qs})
        QTest::newRow(qPrintable(u"no sentence end: "_qs + end))
            << Stacked({end, u"Smith came"_qs}) << end + u" Smith came"_qs;
    for (const QString& end : {u"We met him."_qs, u"Really?"_qs, u"他说“好。”"_qs, u"就这样。"_qs})
        QTest::newRow(qPrintable(u"a sentence end: "_qs + end))
            << Stacked({end, u"Smith came"_qs}) << end + u"\nSmith came"_qs;
    QTest::newRow("a sentence end before a lower-case start joins")
        << Stacked({u"We met him."_qs, u"then we left"_qs}) << u"We met him. then we left"_qs;
    QTest::newRow("a sentence end before a gap")
        << Lines{Line(u"We met him."_qs, 0, 0), Line(u"Smith came"_qs, 0, 26), Line(u"then we left."_qs, 0, 52),
                 Line(u"and went home"_qs, 0, 80)}
        << u"We met him.\nSmith came then we left.\nand went home"_qs;

    QTest::newRow("a hyphenated word") << Stacked({u"the inter-"_qs, u"national day"_qs})
                                       << u"the international day"_qs;
    QTest::newRow("a hyphen before a capital")
        << Stacked({u"the Inter-"_qs, u"National day"_qs}) << u"the Inter- National day"_qs;
    QTest::newRow("two CJK lines") << Stacked({u"今天天气很好"_qs, u"我们去公园"_qs}) << u"今天天气很好我们去公园"_qs;
    QTest::newRow("CJK then Latin") << Stacked({u"中文和"_qs, u"English mixed"_qs}) << u"中文和 English mixed"_qs;

    // Side by side: no overlap, the second line's top above the first's bottom.
    QTest::newRow("side-by-side blocks") << Lines{Line(u"left block text"_qs, 0, 0, 200),
                                                  Line(u"right block text"_qs, 300, 0, 200)}
                                         << u"left block text\nright block text"_qs;
}

void tst_OcrNaturalFlow::formatNaturalText()
{
    QFETCH(Lines, lines);
    QFETCH(QString, text);
    QCOMPARE(OcrNaturalFlow::FormatNaturalText(lines), text);
}

void tst_OcrNaturalFlow::joinParagraphLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("blank ones dropped") << QStringList{u" "_qs, QString(), u" a "_qs, u"\t"_qs} << u"a"_qs;
    QTest::newRow("a digit between ideographs") << QStringList{u"中5文"_qs} << u"中 5 文"_qs;
    QTest::newRow("per cent before an ideograph") << QStringList{u"100%中"_qs} << u"100% 中"_qs;
    QTest::newRow("Latin words") << QStringList{u"Hello"_qs, u"world"_qs} << u"Hello world"_qs;
    QTest::newRow("a continuation") << QStringList{u"Hello"_qs, u", world"_qs} << u"Hello, world"_qs;
    QTest::newRow("CJK punctuation") << QStringList{u"he said："_qs, u"OK"_qs} << u"he said：OK"_qs;
    QTest::newRow("a broken word") << QStringList{u"inter-"_qs, u"national"_qs} << u"international"_qs;
    QTest::newRow("a hyphen kept") << QStringList{u"Inter-"_qs, u"National"_qs} << u"Inter- National"_qs;
    QTest::newRow("CJK lines") << QStringList{u"中文"_qs, u"文字"_qs} << u"中文文字"_qs;
    QTest::newRow("CJK then Latin") << QStringList{u"中文"_qs, u"English"_qs} << u"中文 English"_qs;
    QTest::newRow("spaced after joining") << QStringList{u"共"_qs, u"5个"_qs} << u"共 5 个"_qs;
}

void tst_OcrNaturalFlow::joinParagraphLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QCOMPARE(OcrNaturalFlow::JoinParagraphLines(lines), text);
}

QTEST_GUILESS_MAIN(tst_OcrNaturalFlow)
#include "tst_OcrNaturalFlow.moc"
