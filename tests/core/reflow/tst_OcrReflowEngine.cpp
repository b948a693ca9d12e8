#include "core/reflow/OcrReflowEngine.h"

#include <QTest>

using Ostrane::Core::OcrReflowEngine;

class tst_OcrReflowEngine : public QObject
{
    Q_OBJECT

private slots:
    void stripListMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("null") << QString() << u""_qs;
        QTest::newRow("empty") << u""_qs << u""_qs;
        QTest::newRow("bullet with space") << u"• 项目"_qs << u"项目"_qs;
        QTest::newRow("bullet without space") << u"·项目"_qs << u"项目"_qs;
        QTest::newRow("indented bullet") << u"  ▪ x"_qs << u"x"_qs;
        QTest::newRow("dash with space") << u"- a"_qs << u"a"_qs;
        QTest::newRow("dash without space") << u"-a"_qs << u"-a"_qs;
        QTest::newRow("star") << u"* item"_qs << u"item"_qs;
        QTest::newRow("em dash") << u"— item"_qs << u"item"_qs;
        QTest::newRow("ordinal") << u"1. 第一"_qs << u"第一"_qs;
        QTest::newRow("ordinal paren") << u"12) b"_qs << u"b"_qs;
        QTest::newRow("four digits are no ordinal") << u"2024. b"_qs << u"2024. b"_qs;
        QTest::newRow("decimal number") << u"3.14"_qs << u"3.14"_qs;
        QTest::newRow("full-width parentheses") << u"（一）总则"_qs << u"总则"_qs;
        QTest::newRow("ascii parentheses") << u"(十二)附则"_qs << u"附则"_qs;
        QTest::newRow("numeral and comma") << u"二、方法"_qs << u"方法"_qs;
        QTest::newRow("bullet before ordinal") << u"• 1. x"_qs << u"1. x"_qs;
        QTest::newRow("no marker") << u"plain text"_qs << u"plain text"_qs;
    }

    void stripListMarker()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        const QString result = OcrReflowEngine::StripListMarker(text);
        QCOMPARE(result, stripped);
        QVERIFY(!result.isNull());
    }

    void joinLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList() << u""_qs;
        QTest::newRow("one line is spaced") << QStringList{u" 版本1.2 "_qs} << u"版本 1.2"_qs;
        QTest::newRow("closing punctuation") << QStringList{u"你好"_qs, u"，世界"_qs} << u"你好，世界"_qs;
        QTest::newRow("cjk") << QStringList{u"你好"_qs, u"世界"_qs} << u"你好世界"_qs;
        QTest::newRow("hyphenated word") << QStringList{u"inter-"_qs, u"national"_qs} << u"international"_qs;
        QTest::newRow("hyphen before capital") << QStringList{u"Inter-"_qs, u"National"_qs} << u"Inter-National"_qs;
        QTest::newRow("sentence end") << QStringList{u"end."_qs, u"Next"_qs} << u"end. Next"_qs;
        QTest::newRow("comma") << QStringList{u"a,"_qs, u"b"_qs} << u"a, b"_qs;
        QTest::newRow("colon") << QStringList{u"x:"_qs, u"y"_qs} << u"x:y"_qs;
        QTest::newRow("words") << QStringList{u"hello "_qs, u"  world"_qs} << u"hello world"_qs;
        QTest::newRow("empty lines skipped") << QStringList{u"a"_qs, u"  "_qs, u"b"_qs} << u"a b"_qs;
        QTest::newRow("empty first line") << QStringList{u""_qs, u"b"_qs} << u"b"_qs;
        QTest::newRow("cjk then latin line") << QStringList{u"中文"_qs, u"ABC"_qs} << u"中文 ABC"_qs;
        QTest::newRow("cjk quote glue") << QStringList{u"他说“"_qs, u"好”"_qs} << u"他说“好”"_qs;
    }

    void joinLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, joined);
        const QString result = OcrReflowEngine::JoinLines(lines);
        QCOMPARE(result, joined);
        QVERIFY(!result.isNull());
    }

    void applySpacing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spaced");
        QTest::newRow("empty") << u""_qs << u""_qs;
        QTest::newRow("version") << u"版本1.2"_qs << u"版本 1.2"_qs;
        QTest::newRow("latin inside cjk") << u"中文ABC中文"_qs << u"中文 ABC 中文"_qs;
        QTest::newRow("percent") << u"100%中文"_qs << u"100% 中文"_qs;
        QTest::newRow("single letters") << u"中a中b中"_qs << u"中 a 中 b 中"_qs;
        QTest::newRow("at sign") << u"联系@me"_qs << u"联系 @me"_qs;
        QTest::newRow("already spaced") << u"中文 ABC"_qs << u"中文 ABC"_qs;
        QTest::newRow("full-width punctuation") << u"你好，ABC。"_qs << u"你好，ABC。"_qs;
    }

    void applySpacing()
    {
        QFETCH(QString, text);
        QFETCH(QString, spaced);
        QCOMPARE(OcrReflowEngine::ApplySpacing(text), spaced);
    }

    void listMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("listMarker");
        QTest::addColumn<bool>("orderedMarker");
        QTest::newRow("empty") << u""_qs << false << false;
        QTest::newRow("bullet") << u"• 项目"_qs << true << false;
        QTest::newRow("dash") << u"- a"_qs << true << false;
        QTest::newRow("dash without space") << u"-a"_qs << false << false;
        QTest::newRow("ordinal") << u"1. 第一"_qs << true << true;
        QTest::newRow("decimal") << u"3.14"_qs << false << false;
        QTest::newRow("full-width digit") << u"１. x"_qs << true << true;
        QTest::newRow("arabic-indic digit") << u"٣. x"_qs << true << true;
        QTest::newRow("numeral in parentheses") << u"（一）总则"_qs << true << true;
        QTest::newRow("numeral and comma") << u"二、方法"_qs << true << true;
        QTest::newRow("plain") << u"text"_qs << false << false;
    }

    void listMarkers()
    {
        QFETCH(QString, text);
        QFETCH(bool, listMarker);
        QFETCH(bool, orderedMarker);
        QCOMPARE(OcrReflowEngine::HasListMarker(text), listMarker);
        QCOMPARE(OcrReflowEngine::HasOrderedMarker(text), orderedMarker);
    }

    void otherScriptOrdinalStrips() { QCOMPARE(OcrReflowEngine::StripListMarker(u"١٢. بند"_qs), u"بند"_qs); }

    void isCjk_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("cjk");
        QTest::newRow("ideograph") << QChar(0x4E2D) << true;
        QTest::newRow("ideographic comma") << QChar(0x3001) << true;
        QTest::newRow("full-width comma") << QChar(0xFF0C) << true;
        QTest::newRow("em dash") << QChar(0x2014) << true;
        QTest::newRow("ellipsis") << QChar(0x2026) << true;
        QTest::newRow("left double quote") << QChar(0x201C) << true;
        QTest::newRow("right single quote") << QChar(0x2019) << true;
        QTest::newRow("en dash") << QChar(0x2013) << false;
        QTest::newRow("latin") << QChar(u'a') << false;
        QTest::newRow("hangul") << QChar(0xAC00) << false;
    }

    void isCjk()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, cjk);
        QCOMPARE(OcrReflowEngine::IsCjk(ch), cjk);
    }

    void titleLevelOf_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("isLarge");
        QTest::addColumn<int>("titleLevel");
        QTest::newRow("none, large") << 0 << true << 1;
        QTest::newRow("out of range, small") << 5 << false << 2;
        QTest::newRow("given, large") << 3 << true << 3;
        QTest::newRow("given, small") << 1 << false << 1;
        QTest::newRow("negative, small") << -1 << false << 2;
    }

    void titleLevelOf()
    {
        QFETCH(int, level);
        QFETCH(bool, isLarge);
        QFETCH(int, titleLevel);
        QCOMPARE(OcrReflowEngine::TitleLevelOf(level, isLarge), titleLevel);
    }
};

QTEST_GUILESS_MAIN(tst_OcrReflowEngine)
#include "tst_OcrReflowEngine.moc"
