#include "base/util/JsonTree.h"

#include <QTest>

using Ostrane::Core::JsonTree;

class tst_JsonTree : public QObject
{
    Q_OBJECT

private slots:
    void numbersKeepTheirLexeme_data();
    void numbersKeepTheirLexeme();
    void malformedTextIsRefused_data();
    void malformedTextIsRefused();
    void stringsAndMembers();
    void thirtyTwoBitIntegers_data();
    void thirtyTwoBitIntegers();
    void memberWalkKeepsOrderAndRepeats();
    void stringOrNullRefusesOtherKinds();
};

void tst_JsonTree::numbersKeepTheirLexeme_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("isDouble");

    QTest::newRow("integer") << QByteArray("1") << true << qint64(1) << true;
    QTest::newRow("fraction") << QByteArray("1.0") << false << qint64(0) << true;
    QTest::newRow("exponent") << QByteArray("1e0") << false << qint64(0) << true;
    QTest::newRow("beyond 53 bits, exact")
        << QByteArray("9007199254740993") << true << qint64(9007199254740993LL) << true;
    QTest::newRow("beyond 64 bits") << QByteArray("92233720368547758070") << false << qint64(0) << true;
    QTest::newRow("beyond doubles") << QByteArray("1e400") << false << qint64(0) << false;
    QTest::newRow("negative") << QByteArray("-42") << true << qint64(-42) << true;
}

void tst_JsonTree::numbersKeepTheirLexeme()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isInteger);
    QFETCH(qint64, integer);
    QFETCH(bool, isDouble);
    const JsonTree value = JsonTree::Parse("[" + text + "]").Elements().at(0);
    QVERIFY(value.IsNumber());
    QCOMPARE(value.Text(), QString::fromLatin1(text));
    QCOMPARE(value.Int64().has_value(), isInteger);
    if (isInteger)
        QCOMPARE(*value.Int64(), integer);
    QCOMPARE(value.Double().has_value(), isDouble);
}

void tst_JsonTree::malformedTextIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("truncated") << QByteArray(R"({"v":1,"id":"a)");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("comment") << QByteArray("[1] // x");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bare word") << QByteArray("[nan]");
    QTest::newRow("two roots") << QByteArray("{} {}");
    QTest::newRow("control in string") << QByteArray("[\"a\nb\"]");
    QTest::newRow("bad utf-8") << QByteArray("[\"\xC3\"]");
    QTest::newRow("nested too deeply") << QByteArray(1000, '[') + QByteArray(1000, ']');
    QTest::newRow("empty") << QByteArray();
}

void tst_JsonTree::malformedTextIsRefused()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, JsonTree::Parse(text));
}

void tst_JsonTree::stringsAndMembers()
{
    const JsonTree root = JsonTree::Parse(
        "\xEF\xBB\xBF { \"a\" : \"\\u8D34\\n\\\"x\\\"\", \"a\": 2, \"t\": true, \"n\": null, \"\xE5\x9B\xBE\": [] }");
    QVERIFY(root.IsObject());
    QCOMPARE(root.Member(u"a")->Text(), u"贴\n\"x\""_qs); // the first of repeated names
    QVERIFY(root.Member(u"t")->IsBool() && root.Member(u"t")->BoolValue());
    QVERIFY(root.Member(u"n")->IsNull());
    QVERIFY(root.Member(u"图")->IsArray());
    QVERIFY(!root.Member(u"A"));
}

void tst_JsonTree::thirtyTwoBitIntegers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("integer");

    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("one beyond") << QByteArray("2147483648") << false << 0;
    QTest::newRow("one below") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("fraction") << QByteArray("1.0") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e0") << false << 0;
}

void tst_JsonTree::thirtyTwoBitIntegers()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, fits);
    QFETCH(int, integer);
    const JsonTree value = JsonTree::Parse("[" + text + "]").Elements().at(0);
    QCOMPARE(value.Int32().has_value(), fits);
    if (fits)
        QCOMPARE(*value.Int32(), integer);
}

void tst_JsonTree::memberWalkKeepsOrderAndRepeats()
{
    const JsonTree root = JsonTree::Parse(R"({"1":"b","0":"a","1":"c","x":[]})");
    QCOMPARE(root.MemberNames(), (QList<QString>{u"1"_qs, u"0"_qs, u"1"_qs, u"x"_qs}));
    QCOMPARE(root.Elements().size(), 4);
    QCOMPARE(root.Elements().at(2).Text(), u"c"_qs);
    QVERIFY(root.Elements().at(3).IsArray());
    QVERIFY(JsonTree::Parse("[1]").MemberNames().isEmpty());
}

void tst_JsonTree::stringOrNullRefusesOtherKinds()
{
    const JsonTree root = JsonTree::Parse(R"({"s":"text","e":"","n":null,"i":1,"a":[],"b":false})");
    QCOMPARE(root.Member(u"s")->StringOrNull(), std::optional<QString>(u"text"_qs));
    QCOMPARE(root.Member(u"e")->StringOrNull(), std::optional<QString>(u""_qs));
    QVERIFY(!root.Member(u"n")->StringOrNull());
    for (const char16_t* name : {u"i", u"a", u"b"})
        QVERIFY_THROWS_EXCEPTION(Ostrane::Core::JsonKindError, root.Member(name)->StringOrNull());
    QCOMPARE(root.StringMemberOrNull(u"s"), std::optional<QString>(u"text"_qs));
    QVERIFY(!root.StringMemberOrNull(u"n"));
    QVERIFY(!root.StringMemberOrNull(u"missing"));
    QVERIFY_THROWS_EXCEPTION(Ostrane::Core::JsonKindError, root.StringMemberOrNull(u"i"));
}

QTEST_GUILESS_MAIN(tst_JsonTree)
#include "tst_JsonTree.moc"
