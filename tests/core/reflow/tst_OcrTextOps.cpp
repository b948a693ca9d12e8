#include "core/reflow/OcrTextOps.h"

#include <QTest>

using Ostrane::Core::OcrTextOps;
using Ostrane::Core::TextOp;
using Ostrane::Core::TextOpResult;

Q_DECLARE_METATYPE(TextOp)

class tst_OcrTextOps : public QObject
{
    Q_OBJECT

private slots:
    void operations_data()
    {
        QTest::addColumn<TextOp>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");

        const TextOp spaces = &OcrTextOps::ClearSpaces;
        QTest::newRow("spaces between ideographs") << spaces << u"你 好"_qs << u"你好"_qs << 1;
        QTest::newRow("spaces of every width") << spaces << u"a\u00A0b\u202Fc\u3000d e"_qs << u"abcde"_qs << 4;
        QTest::newRow("tabs only") << spaces << u"\t\t"_qs << u"\t\t"_qs << 0;
        QTest::newRow("line breaks stay") << spaces << u"a \nb"_qs << u"a\nb"_qs << 1;

        const TextOp whitespace = &OcrTextOps::ClearWhitespace;
        QTest::newRow("space and two CR LF") << whitespace << u"a \r\n\r\nb"_qs << u"a\nb"_qs << 2;
        QTest::newRow("lone LF") << whitespace << u"a\nb"_qs << u"a\nb"_qs << 0;
        QTest::newRow("lone CR") << whitespace << u"a\rb"_qs << u"a\nb"_qs << 0;
        QTest::newRow("lone CR LF") << whitespace << u"a\r\nb"_qs << u"a\nb"_qs << 1;
        QTest::newRow("line of spaces disappears") << whitespace << u"a\n \t\nb"_qs << u"a\nb"_qs << 3;

        const TextOp zeroWidth = &OcrTextOps::ClearZeroWidth;
        QTest::newRow("zero-width characters")
            << zeroWidth << u"a\u200Bb\u200Cc\u200Dd\u2060e\uFEFFf\u180Eg"_qs << u"abcdefg"_qs << 6;
        QTest::newRow("no zero-width") << zeroWidth << u"a b"_qs << u"a b"_qs << 0;

        const TextOp brackets = &OcrTextOps::ClearParenthesizedContent;
        QTest::newRow("innermost full-width pair") << brackets << u"a（b（c）d）e"_qs << u"a（bd）e"_qs << 1;
        QTest::newRow("outer pair on the next pass") << brackets << u"a（bd）e"_qs << u"ae"_qs << 1;
        QTest::newRow("ascii and corner pairs") << brackets << u"x(1)y「2」z『3』"_qs << u"xyz"_qs << 3;
        QTest::newRow("ascii pair around full-width") << brackets << u"(a（b）)"_qs << u"(a)"_qs << 1;

        const TextOp digits = &OcrTextOps::RestoreDigits;
        QTest::newRow("circled and parenthesised") << digits << u"①⑵"_qs << u"12"_qs << 2;
        QTest::newRow("circled 20") << digits << u"⑳"_qs << u"20"_qs << 1;
        QTest::newRow("circled 21") << digits << u"㉑"_qs << u"21"_qs << 1;
        QTest::newRow("circled 35") << digits << u"㉟"_qs << u"35"_qs << 1;
        QTest::newRow("circled 36") << digits << u"㊱"_qs << u"36"_qs << 1;
        QTest::newRow("circled 50") << digits << u"㊿"_qs << u"50"_qs << 1;
        QTest::newRow("circled 0") << digits << u"⓪"_qs << u"0"_qs << 1;
        QTest::newRow("full-stop digit stays") << digits << u"⒈"_qs << u"⒈"_qs << 0;
        QTest::newRow("negative circled stays") << digits << u"❶⓫"_qs << u"❶⓫"_qs << 0;

        const TextOp straight = &OcrTextOps::ToStraightQuotes;
        QTest::newRow("straight doubles are counted") << straight << u"\"a\""_qs << u"\"a\""_qs << 2;
        QTest::newRow("apostrophes only") << straight << u"it's 'x'"_qs << u"it's 'x'"_qs << 0;
        QTest::newRow("curly to straight") << straight << u"“a” ‘b’"_qs << u"\"a\" 'b'"_qs << 4;

        const TextOp curly = &OcrTextOps::ToCurlyQuotes;
        QTest::newRow("two quoted words") << curly << u"\"a\" \"b\""_qs << u"“a” “b”"_qs << 4;
        QTest::newRow("third quote opens") << curly << u"\"a\" \"b"_qs << u"“a” “b"_qs << 3;
        QTest::newRow("singles alternate apart") << curly << u"’a‘ it's"_qs << u"‘a’ it's"_qs << 2;

        const TextOp corner = &OcrTextOps::ToCornerQuotes;
        QTest::newRow("corner quotes") << corner << u"“a” ‘b’ \"c"_qs << u"「a」 『b』 「c"_qs << 5;
        QTest::newRow("no quotes") << corner << u"abc"_qs << u"abc"_qs << 0;

        const TextOp english = &OcrTextOps::ToEnglishParentheses;
        QTest::newRow("full-width to ascii") << english << u"（a）"_qs << u"(a)"_qs << 2;

        const TextOp chinese = &OcrTextOps::ToChineseParentheses;
        QTest::newRow("spaces next to CJK go") << chinese << u"中文 (note) 中文"_qs << u"中文（note）中文"_qs << 2;
        QTest::newRow("spaces next to Latin stay") << chinese << u"see (note) here"_qs << u"see （note） here"_qs << 2;
        QTest::newRow("opening at the start") << chinese << u"(a)"_qs << u"（a）"_qs << 2;

        const TextOp toChinese = &OcrTextOps::ToChinesePunctuation;
        QTest::newRow("decimal stays") << toChinese << u"3.14"_qs << u"3.14"_qs << 0;
        QTest::newRow("final full stop") << toChinese << u"end."_qs << u"end。"_qs << 1;
        QTest::newRow("stop before a space") << toChinese << u"a. b"_qs << u"a。 b"_qs << 1;
        QTest::newRow("stop inside a word") << toChinese << u"a.b"_qs << u"a.b"_qs << 0;
        QTest::newRow("comma and bang") << toChinese << u"Hi, you!"_qs << u"Hi， you！"_qs << 2;
        QTest::newRow("digit group comma") << toChinese << u"1,000"_qs << u"1，000"_qs << 1;
        QTest::newRow("colon semicolon question") << toChinese << u"a:b;c?"_qs << u"a：b；c？"_qs << 3;
        QTest::newRow("full-width digits keep the point") << toChinese << u"３.１"_qs << u"３.１"_qs << 0;
        QTest::newRow("stop before a line break") << toChinese << u"a.\nb"_qs << u"a。\nb"_qs << 1;
        QTest::newRow("control character stays") << toChinese << u"a\u0001b."_qs << u"a\u0001b。"_qs << 1;

        const TextOp toEnglish = &OcrTextOps::ToEnglishPunctuation;
        QTest::newRow("digit group comma uncounted") << toEnglish << u"1，000"_qs << u"1,000"_qs << 0;
        QTest::newRow("comma and stop") << toEnglish << u"好，的。"_qs << u"好,的."_qs << 2;
        QTest::newRow("all marks") << toEnglish << u"！：；？"_qs << u"!:;?"_qs << 4;
        QTest::newRow("full-width digits") << toEnglish << u"１，２"_qs << u"１,２"_qs << 0;
        QTest::newRow("control character stays, comma") << toEnglish << u"\u0001好，"_qs << u"\u0001好,"_qs << 1;
    }

    void operations()
    {
        QFETCH(TextOp, op);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const TextOpResult result = op(text);
        QCOMPARE(result.Text(), expected);
        QCOMPARE(result.Count(), count);
    }

    void emptyAndNullComeBackUnchanged()
    {
        const QList<TextOp> all{&OcrTextOps::ClearSpaces,          &OcrTextOps::ClearWhitespace,
                                &OcrTextOps::ClearZeroWidth,       &OcrTextOps::ClearParenthesizedContent,
                                &OcrTextOps::RestoreDigits,        &OcrTextOps::ToStraightQuotes,
                                &OcrTextOps::ToCurlyQuotes,        &OcrTextOps::ToCornerQuotes,
                                &OcrTextOps::ToEnglishParentheses, &OcrTextOps::ToChineseParentheses,
                                &OcrTextOps::ToChinesePunctuation, &OcrTextOps::ToEnglishPunctuation};
        for (const TextOp& op : all) {
            QVERIFY(op(QString()).Text().isNull());
            QCOMPARE(op(QString()).Count(), 0);
            QVERIFY(op(u""_qs).Text().isEmpty());
            QCOMPARE(op(u""_qs).Count(), 0);
        }
    }

    void replaceCountsEveryMatch()
    {
        QCOMPARE(OcrTextOps::Replace(u"a1b22c"_qs, u"\\d+"_qs, u"#"_qs), TextOpResult(u"a#b#c"_qs, 2));
        QCOMPARE(OcrTextOps::Replace(u"abc"_qs, u"\\d"_qs, u"#"_qs), TextOpResult(u"abc"_qs, 0));
        // Any decimal digit, also full-width and Arabic-Indic.
        QCOMPARE(OcrTextOps::Replace(u"１٣"_qs, u"\\d"_qs, u"#"_qs), TextOpResult(u"##"_qs, 2));
    }

    void isCjkChar_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("cjk");
        QTest::newRow("first ideograph") << QChar(0x4E00) << true;
        QTest::newRow("last ideograph") << QChar(0x9FFF) << true;
        QTest::newRow("ideographic space") << QChar(0x3000) << true;
        QTest::newRow("CJK punctuation end") << QChar(0x303F) << true;
        QTest::newRow("full-width start") << QChar(0xFF00) << true;
        QTest::newRow("half-width end") << QChar(0xFFEF) << true;
        QTest::newRow("hiragana") << QChar(0x3040) << false;
        QTest::newRow("latin") << QChar(u'a') << false;
        QTest::newRow("before ideographs") << QChar(0x4DFF) << false;
    }

    void isCjkChar()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, cjk);
        QCOMPARE(OcrTextOps::IsCjkChar(ch), cjk);
    }
};

QTEST_GUILESS_MAIN(tst_OcrTextOps)
#include "tst_OcrTextOps.moc"
