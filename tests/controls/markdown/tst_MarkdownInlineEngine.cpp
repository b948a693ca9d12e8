// The Markdown dialect: block grammar, entities, plain-text export and the
// inline runs one block's text becomes.

#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/text/SelectableDocumentBlock.h"

#include <QTest>
#include <QTextBlock>

using namespace Ostrane::Controls;

namespace {

MdBlock Paragraph(const QString& text)
{
    MdBlock block;
    block.Text = text;
    return block;
}

MdBlock Heading(int level, const QString& text)
{
    MdBlock block;
    block.Kind = MdBlockKind::Heading;
    block.Level = level;
    block.Text = text;
    return block;
}

MdBlock Quote(const QString& text)
{
    MdBlock block;
    block.Kind = MdBlockKind::Quote;
    block.Text = text;
    return block;
}

MdBlock Code(const QString& language, const QString& code)
{
    MdBlock block;
    block.Kind = MdBlockKind::Code;
    block.Language = language;
    block.Code = code;
    return block;
}

MdBlock Table(const QStringList& rows)
{
    MdBlock block;
    block.Kind = MdBlockKind::Table;
    block.Rows = rows;
    return block;
}

MdBlock Rule()
{
    MdBlock block;
    block.Kind = MdBlockKind::Rule;
    return block;
}

MdBlock List(const QList<MdListItem>& items)
{
    MdBlock block;
    block.Kind = MdBlockKind::List;
    block.Items = items;
    return block;
}

struct Run
{
    QString Text;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    QColor Foreground;
    QColor Background;
    double PixelSize = 0;
    bool Code = false;
};

QList<Run> RunsOf(const QTextDocument& document)
{
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            runs.append({fragment.text(), format.fontWeight(), format.fontItalic(), format.fontUnderline(),
                         format.fontStrikeOut(), format.foreground().color(),
                         format.background().style() == Qt::NoBrush ? QColor() : format.background().color(),
                         format.fontPointSize() * 96.0 / 72.0, !format.fontFamilies().toStringList().isEmpty()});
        }
    }
    return runs;
}

MarkdownRenderContext LightContext(double base = 14)
{
    return MarkdownRenderContext([](const QString&) { return std::optional<QColor>(); }, false, base,
                                 QString::fromLatin1(MarkdownRenderContext::DefaultCodeFontFamily), false, 0, false);
}

} // namespace

class tst_MarkdownInlineEngine : public QObject
{
    Q_OBJECT

private slots:
    void parseBlocks_data();
    void parseBlocks();
    void signatures();
    void lineTests_data();
    void lineTests();
    void decodeHtmlEntities_data();
    void decodeHtmlEntities();
    void stripMarkdown_data();
    void stripMarkdown();
    void inlineRuns();
    void inlineEdgeCases_data();
    void inlineEdgeCases();
    void linkOffsetsCountLineBreaks();
};

void tst_MarkdownInlineEngine::parseBlocks_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QList<MdBlock>>("blocks");

    const QString crlf = u"\r\n"_qs;
    QTest::newRow("empty") << u""_qs << QList<MdBlock>{};
    QTest::newRow("blank lines only") << u"  \n\t\n"_qs << QList<MdBlock>{};
    QTest::newRow("hash and space is a paragraph") << u"# "_qs << QList<MdBlock>{Paragraph(u"#"_qs)};
    QTest::newRow("hash and space continues a paragraph") << u"abc\n# "_qs << QList<MdBlock>{Paragraph(u"abc #"_qs)};
    QTest::newRow("headings") << u"# One\n###### Six #\n#NoSpace\n####### seven"_qs
                              << QList<MdBlock>{Heading(1, u"One"_qs), Heading(6, u"Six #"_qs),
                                                Paragraph(u"#NoSpace ####### seven"_qs)};
    QTest::newRow("indented hash is no heading") << u"  # x"_qs << QList<MdBlock>{Paragraph(u"# x"_qs)};
    QTest::newRow("unclosed fence runs to the end")
        << u"```py\nx = 1\n\ny = 2"_qs << QList<MdBlock>{Code(u"py"_qs, u"x = 1"_qs + crlf + crlf + u"y = 2"_qs)};
    QTest::newRow("closed fence, the next block after it")
        << u"```py\nx = 1\n\ny = 2\n``` ignored\nafter"_qs
        << QList<MdBlock>{Code(u"py"_qs, u"x = 1"_qs + crlf + crlf + u"y = 2"_qs), Paragraph(u"after"_qs)};
    QTest::newRow("code drops trailing empty lines")
        << u"```\na\nb\n\n```"_qs << QList<MdBlock>{Code(u""_qs, u"a"_qs + crlf + u"b"_qs)};
    QTest::newRow("code keeps raw indentation, CR LF source")
        << u"```\r\n  a\r\n```"_qs << QList<MdBlock>{Code(u""_qs, u"  a"_qs)};
    QTest::newRow("table with alignments and a short row")
        << u"| a | b |\n|:--|--:|\n| 1 |\nnext"_qs
        << QList<MdBlock>{Table({u"| a | b |"_qs, u"|:--|--:|"_qs, u"| 1 |"_qs}), Paragraph(u"next"_qs)};
    QTest::newRow("table row without separator is text") << u"| a |"_qs << QList<MdBlock>{Paragraph(u"| a |"_qs)};
    QTest::newRow("rules before lists") << u"---\n- - -\n***\n--"_qs
                                        << QList<MdBlock>{Rule(), Rule(), Rule(), Paragraph(u"--"_qs)};
    QTest::newRow("quote then paragraph") << u"> a\nb"_qs << QList<MdBlock>{Quote(u"a"_qs), Paragraph(u"b"_qs)};
    QTest::newRow("nested quote markers stay") << u"> a\n> > x\n>b"_qs << QList<MdBlock>{Quote(u"a\n> x\nb"_qs)};
    QTest::newRow("list levels and markers") << u"- a\n  - b\n    - c\n      * d\n3. e\n1. [X] done\n+ [ ] todo"_qs
                                             << QList<MdBlock>{List({{u"• "_qs, u"a"_qs, 0},
                                                                     {u"◦ "_qs, u"b"_qs, 1},
                                                                     {u"▪ "_qs, u"c"_qs, 2},
                                                                     {u"▪ "_qs, u"d"_qs, 3},
                                                                     {u"3. "_qs, u"e"_qs, 0},
                                                                     {u"☑ "_qs, u"done"_qs, 0},
                                                                     {u"☐ "_qs, u"todo"_qs, 0}})};
    QTest::newRow("item text kept as written") << u"-  x  "_qs << QList<MdBlock>{List({{u"• "_qs, u"x  "_qs, 0}})};
    QTest::newRow("paren numbers are text") << u"2) x"_qs << QList<MdBlock>{Paragraph(u"2) x"_qs)};
    QTest::newRow("list ends at continuation text")
        << u"- a\n  more"_qs << QList<MdBlock>{List({{u"• "_qs, u"a"_qs, 0}}), Paragraph(u"more"_qs)};
    QTest::newRow("paragraph lines joined, ends before a list")
        << u" one \ntwo\n- x"_qs << QList<MdBlock>{Paragraph(u"one two"_qs), List({{u"• "_qs, u"x"_qs, 0}})};
    QTest::newRow("lone CR splits lines") << u"a\r\rb"_qs << QList<MdBlock>{Paragraph(u"a"_qs), Paragraph(u"b"_qs)};
}

void tst_MarkdownInlineEngine::parseBlocks()
{
    QFETCH(QString, markdown);
    QFETCH(QList<MdBlock>, blocks);
    const QList<MdBlock> parsed = MarkdownInlineEngine::ParseBlocks(markdown);
    QCOMPARE(parsed.size(), blocks.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        QCOMPARE(int(parsed.at(i).Kind), int(blocks.at(i).Kind));
        QCOMPARE(parsed.at(i).Text, blocks.at(i).Text);
        QCOMPARE(parsed.at(i).Level, blocks.at(i).Level);
        QCOMPARE(parsed.at(i).Language, blocks.at(i).Language);
        QCOMPARE(parsed.at(i).Code, blocks.at(i).Code);
        QCOMPARE(parsed.at(i).Rows, blocks.at(i).Rows);
        QCOMPARE(parsed.at(i).Items.size(), blocks.at(i).Items.size());
        for (qsizetype k = 0; k < parsed.at(i).Items.size(); ++k) {
            QCOMPARE(parsed.at(i).Items.at(k).Marker, blocks.at(i).Items.at(k).Marker);
            QCOMPARE(parsed.at(i).Items.at(k).Text, blocks.at(i).Items.at(k).Text);
            QCOMPARE(parsed.at(i).Items.at(k).Level, blocks.at(i).Items.at(k).Level);
        }
        QCOMPARE(parsed.at(i).Signature(), blocks.at(i).Signature());
    }
}

void tst_MarkdownInlineEngine::signatures()
{
    const QChar sep(0x0001);
    QCOMPARE(Heading(2, u"T"_qs).Signature(), u"H2|T"_qs);
    QCOMPARE(Paragraph(u"p"_qs).Signature(), u"P|p"_qs);
    QCOMPARE(Quote(u"a\nb"_qs).Signature(), u"Q|a\nb"_qs);
    QCOMPARE(Code(u"py"_qs, u"x"_qs).Signature(), u"C|py|x"_qs);
    QCOMPARE(Table({u"|a|"_qs, u"|-|"_qs}).Signature(), u"T||a|"_qs + sep + u"|-|"_qs);
    QCOMPARE(Rule().Signature(), u"R"_qs);
    QCOMPARE(List({{u"• "_qs, u"a"_qs, 0}, {u"1. "_qs, u"b"_qs, 0}}).Signature(), u"L|• a"_qs + sep + u"1. b"_qs);
    // An indentation change that keeps the marker keeps the signature.
    QCOMPARE(MarkdownInlineEngine::ParseBlocks(u"    - x"_qs).value(0).Signature(),
             MarkdownInlineEngine::ParseBlocks(u"      - x"_qs).value(0).Signature());
}

void tst_MarkdownInlineEngine::lineTests_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("rule");
    QTest::addColumn<bool>("row");
    QTest::addColumn<bool>("separator");

    QTest::newRow("---") << u"---"_qs << true << false << false;
    QTest::newRow("* * *") << u"* * *"_qs << true << false << false;
    QTest::newRow("___") << u"___"_qs << true << false << false;
    QTest::newRow("--") << u"--"_qs << false << false << false;
    QTest::newRow("- -") << u"- -"_qs << false << false << false;
    QTest::newRow("-*-") << u"-*-"_qs << false << false << false;
    QTest::newRow("tab inside") << u"-\t--"_qs << false << false << false;
    QTest::newRow("| a |") << u"| a |"_qs << false << true << false;
    QTest::newRow("|---|:--:|") << u"|---|:--:|"_qs << false << true << true;
    QTest::newRow("||") << u"||"_qs << false << true << true;
    QTest::newRow("| |") << u"| |"_qs << false << true << true;
    QTest::newRow("|") << u"|"_qs << false << true << true;
    QTest::newRow("| a-|") << u"| a-|"_qs << false << true << false;
    QTest::newRow("a |") << u"a |"_qs << false << false << false;
    QTest::newRow("empty") << u""_qs << false << false << false;
}

void tst_MarkdownInlineEngine::lineTests()
{
    QFETCH(QString, line);
    QFETCH(bool, rule);
    QFETCH(bool, row);
    QFETCH(bool, separator);
    QCOMPARE(MarkdownInlineEngine::IsHorizontalRule(line), rule);
    QCOMPARE(MarkdownInlineEngine::IsTableRow(line), row);
    QCOMPARE(MarkdownInlineEngine::IsTableSeparator(line), separator);
}

void tst_MarkdownInlineEngine::decodeHtmlEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("empty") << u""_qs << u""_qs;
    QTest::newRow("all six") << u"&lt;&gt;&amp;&quot;&#39;&nbsp;"_qs << u"<>&\"' "_qs;
    QTest::newRow("amp then nbsp") << u"&amp;nbsp;"_qs << u" "_qs;
    QTest::newRow("amp then lt stays") << u"&amp;lt;"_qs << u"&lt;"_qs;
}

void tst_MarkdownInlineEngine::decodeHtmlEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(MarkdownInlineEngine::DecodeHtmlEntities(text), decoded);
}

void tst_MarkdownInlineEngine::stripMarkdown_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("plain");

    QTest::newRow("blank") << u" \r\n\t "_qs << u""_qs;
    QTest::newRow("heading, three empty lines, inline marks")
        << u"# Title\n\n\n\nText **a** [b](c)"_qs << u"Title\n\nText a b"_qs;
    QTest::newRow("blank line before a list item goes") << u"a\n\n- b"_qs << u"a\nb"_qs;
    QTest::newRow("image keeps its bang") << u"![a](b)"_qs << u"!a"_qs;
    QTest::newRow("task box stays") << u"- [x] item"_qs << u"[x] item"_qs;
    QTest::newRow("identifier underscores go") << u"a_b_c"_qs << u"abc"_qs;
    QTest::newRow("fenced code with language") << u"```py\nx = 1\n```"_qs << u"x = 1"_qs;
    QTest::newRow("emphasis does not span lines") << u"*a\nb*"_qs << u"*a\nb*"_qs;
    QTest::newRow("quote marker") << u"> q"_qs << u"q"_qs;
}

void tst_MarkdownInlineEngine::stripMarkdown()
{
    QFETCH(QString, markdown);
    QFETCH(QString, plain);
    QCOMPARE(MarkdownInlineEngine::StripMarkdown(markdown), plain);
}

void tst_MarkdownInlineEngine::inlineRuns()
{
    const MarkdownRenderContext context = LightContext();
    SelectableDocumentBlock block;
    QList<MdInlineLink> links;
    MarkdownInlineEngine::ParseInlineFormatting(u"a `c&amp;d` [l](u) **b** *i* ***bi*** ~~s~~"_qs, block, context, 14,
                                                400, false, context.PrimaryBrush, &links);
    const QList<Run> runs = RunsOf(block.Document());
    QStringList texts;
    for (const Run& run : runs)
        texts << run.Text;
    QCOMPARE(texts, (QStringList{u"a "_qs, u"c&d"_qs, u" "_qs, u"l"_qs, u" "_qs, u"b"_qs, u" "_qs, u"i"_qs, u" "_qs,
                                 u"bi"_qs, u" "_qs, u"s"_qs}));
    const QColor accent = context.AccentBrush.color();
    const Run& code = runs.at(1);
    QVERIFY(code.Code);
    QCOMPARE(code.Weight, 500);
    QCOMPARE(code.Foreground, accent);
    QCOMPARE(code.Background, context.TintBrush.color());
    QCOMPARE(qRound(code.PixelSize), 13);
    const Run& link = runs.at(3);
    QCOMPARE(link.Weight, 500);
    QVERIFY(link.Underline);
    QCOMPARE(link.Foreground, accent);
    QCOMPARE(links, (QList<MdInlineLink>{{u"u"_qs, 6, 7}}));
    QCOMPARE(runs.at(5).Weight, 700);
    QVERIFY(!runs.at(5).Italic);
    QVERIFY(runs.at(7).Italic);
    QCOMPARE(runs.at(7).Weight, 400);
    QCOMPARE(runs.at(9).Weight, 700);
    QVERIFY(runs.at(9).Italic);
    QVERIFY(runs.at(11).Strike);
    QCOMPARE(runs.at(11).Foreground, context.MutedBrush.color());
    QCOMPARE(runs.at(0).Foreground, context.PrimaryBrush.color());

    // Small bases keep code at 11.
    SelectableDocumentBlock small;
    MarkdownInlineEngine::ParseInlineFormatting(u"`x`"_qs, small, context, 10, 400, false, context.PrimaryBrush,
                                                nullptr);
    QCOMPARE(qRound(RunsOf(small.Document()).value(0).PixelSize), 11);
}

void tst_MarkdownInlineEngine::inlineEdgeCases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("boldRuns");
    QTest::newRow("bold with an inner star") << u"**bold *it***"_qs << u"bold *it*"_qs << 1;
    QTest::newRow("unclosed pair vanishes") << u"**abc"_qs << u"abc"_qs << 0;
    QTest::newRow("image is its label") << u"![logo](x.png)"_qs << u"logo"_qs << 0;
    QTest::newRow("entities") << u"&amp;lt;b&amp;gt;"_qs << u"&lt;b&gt;"_qs << 0;
    QTest::newRow("underscore inside a word") << u"a_b_c"_qs << u"abc"_qs << 0;
    QTest::newRow("lone star") << u"2 * 3"_qs << u"2 * 3"_qs << 0;
    QTest::newRow("no link with a space") << u"[a] (b)"_qs << u"[a] (b)"_qs << 0;
    QTest::newRow("unclosed tick") << u"`x"_qs << u"`x"_qs << 0;
}

void tst_MarkdownInlineEngine::inlineEdgeCases()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, boldRuns);
    const MarkdownRenderContext context = LightContext();
    SelectableDocumentBlock block;
    QList<MdInlineLink> links;
    MarkdownInlineEngine::ParseInlineFormatting(text, block, context, 14, 400, false, context.PrimaryBrush, &links);
    QCOMPARE(block.Document().toPlainText(), shown);
    int bold = 0;
    for (const Run& run : RunsOf(block.Document()))
        bold += run.Weight == 700 ? 1 : 0;
    QCOMPARE(bold, boldRuns);
    if (text.startsWith(u'!'))
        QCOMPARE(links, (QList<MdInlineLink>{{u"x.png"_qs, 0, 4}}));
}

void tst_MarkdownInlineEngine::linkOffsetsCountLineBreaks()
{
    const MarkdownRenderContext context = LightContext();
    SelectableDocumentBlock block;
    QList<MdInlineLink> links;
    MarkdownInlineEngine::ParseInlineFormatting(u"ab\n[cd](u)"_qs, block, context, 14, 400, true,
                                                context.SecondaryBrush, &links);
    QCOMPARE(links, (QList<MdInlineLink>{{u"u"_qs, 3, 5}}));
    // Appending counts what the block already holds.
    MarkdownInlineEngine::ParseInlineFormatting(u" [e](v)"_qs, block, context, 14, 400, true, context.SecondaryBrush,
                                                &links);
    QCOMPARE(links.last(), (MdInlineLink{u"v"_qs, 6, 7}));
    QCOMPARE(block.Document().toRawText(), u"ab"_qs + QChar::LineSeparator + u"cd e"_qs);
    QCOMPARE(block.RawLength(), 7);
}

QTEST_MAIN(tst_MarkdownInlineEngine)
#include "tst_MarkdownInlineEngine.moc"
