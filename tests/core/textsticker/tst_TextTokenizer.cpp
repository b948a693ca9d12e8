#include "core/textsticker/TextTokenizer.h"

#include <QTest>

using Ostrane::Core::TextSticker::TextTokenizer;

class tst_TextTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void tokenize_data();
    void tokenize();
    void cjkBlocks_data();
    void cjkBlocks();
};

void tst_TextTokenizer::tokenize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("words, space and CJK")
        << u"ab 中文cd"_qs << QStringList{u"ab"_qs, u" "_qs, u"中"_qs, u"文"_qs, u"cd"_qs};
    QTest::newRow("blank run is one token") << u"a \t  b"_qs << QStringList{u"a"_qs, u" \t  "_qs, u"b"_qs};
    QTest::newRow("leading and trailing blanks") << u"  x "_qs << QStringList{u"  "_qs, u"x"_qs, u" "_qs};
    QTest::newRow("punctuation stays in the word") << u"foo(bar),"_qs << QStringList{u"foo(bar),"_qs};
    QTest::newRow("CJK punctuation alone") << u"好，的"_qs << QStringList{u"好"_qs, u"，"_qs, u"的"_qs};
    QTest::newRow("kana and hangul") << u"カナ한"_qs << QStringList{u"カ"_qs, u"ナ"_qs, u"한"_qs};
    QTest::newRow("other white space is a letter") << u"a\u00A0b"_qs << QStringList{u"a\u00A0b"_qs};
}

void tst_TextTokenizer::tokenize()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QCOMPARE(TextTokenizer::TokenizeText(text), tokens);
}

void tst_TextTokenizer::cjkBlocks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("cjk");
    const QList<std::pair<int, int>> blocks = {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}, {0x3040, 0x309F},
                                               {0x30A0, 0x30FF}, {0xAC00, 0xD7AF}, {0x3000, 0x303F}, {0xFF00, 0xFFEF}};
    for (const auto& [first, last] : blocks) {
        QTest::addRow("U+%04X first", first) << first << true;
        QTest::addRow("U+%04X last", last) << last << true;
    }
    for (const int outside : {0x4DC0, 0x33FF, 0xA000, 0xF8FF, 0xFB00, 0x2FFF, 0xD7B0, 0xFEFF, 0xFFF0, 0x0041})
        QTest::addRow("U+%04X outside", outside) << outside << false;
}

void tst_TextTokenizer::cjkBlocks()
{
    QFETCH(int, code);
    QFETCH(bool, cjk);
    QCOMPARE(TextTokenizer::IsCjkCharacter(QChar(code)), cjk);
}

QTEST_APPLESS_MAIN(tst_TextTokenizer)
#include "tst_TextTokenizer.moc"
