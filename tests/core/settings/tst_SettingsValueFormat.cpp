#include "core/settings/SettingsValueFormat.h"

#include <QTest>

#include <optional>

using Ostrane::Core::SettingsValueFormat;

class tst_SettingsValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void integers_data();
    void integers();
    void unsignedAndLong();
    void numbers_data();
    void numbers();
    void numberText_data();
    void numberText();
    void multiline_data();
    void multiline();
    void listsDropEmptyItems();
    void lineBreaksNeverReachTheFile();
};

void tst_SettingsValueFormat::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: does not parse
    QTest::newRow("True") << u"True"_qs << 1;
    QTest::newRow("lower false") << u"false"_qs << 0;
    QTest::newRow("mixed case, blanks") << u"  tRuE "_qs << 1;
    QTest::newRow("number") << u"1"_qs << -1;
    QTest::newRow("empty") << QString() << -1;
}

void tst_SettingsValueFormat::flags()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<bool> flag = SettingsValueFormat::ParseFlag(text);
    QCOMPARE(flag.has_value() ? int(*flag) : -1, expected);
}

void tst_SettingsValueFormat::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << u"92"_qs << true << 92;
    QTest::newRow("signs") << u"-12445198"_qs << true << -12445198;
    QTest::newRow("plus") << u"+7"_qs << true << 7;
    QTest::newRow("blanks") << u" 15 "_qs << true << 15;
    QTest::newRow("int max") << u"2147483647"_qs << true << 2147483647;
    QTest::newRow("colour out of range") << u"4294967295"_qs << false << 0;
    QTest::newRow("decimal point") << u"1.5"_qs << false << 0;
    QTest::newRow("hex") << u"0x10"_qs << false << 0;
    QTest::newRow("full-width digits") << u"１２"_qs << false << 0;
    QTest::newRow("sign only") << u"-"_qs << false << 0;
    QTest::newRow("empty") << u""_qs << false << 0;
}

void tst_SettingsValueFormat::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(int, value);
    const std::optional<int> number = SettingsValueFormat::ParseInt(text);
    QCOMPARE(number.has_value(), parses);
    if (parses)
        QCOMPARE(*number, value);
}

void tst_SettingsValueFormat::unsignedAndLong()
{
    QCOMPARE(SettingsValueFormat::ParseUnsigned(u"4294967295"_qs).value_or(0), 4294967295u);
    QVERIFY(!SettingsValueFormat::ParseUnsigned(u"-1"_qs));
    QVERIFY(!SettingsValueFormat::ParseUnsigned(u"4294967296"_qs));
    QCOMPARE(SettingsValueFormat::ParseLong(u"-9223372036854775808"_qs).value_or(0),
             std::numeric_limits<qint64>::min());
    QVERIFY(!SettingsValueFormat::ParseLong(u"9223372036854775808"_qs));
    QVERIFY(!SettingsValueFormat::ParseLong(u"1.0"_qs));
}

void tst_SettingsValueFormat::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << u"760"_qs << true << 760.0;
    QTest::newRow("fraction") << u"-0.25"_qs << true << -0.25;
    QTest::newRow("exponent") << u"1.5E+3"_qs << true << 1500.0;
    QTest::newRow("leading point") << u".5"_qs << true << 0.5;
    QTest::newRow("comma decimal") << u"0,5"_qs << false << 0.0;
    QTest::newRow("group separator") << u"1,000"_qs << false << 0.0;
    QTest::newRow("nan") << u"nan"_qs << false << 0.0;
    QTest::newRow("NaN") << u"NaN"_qs << false << 0.0;
    QTest::newRow("inf") << u"inf"_qs << false << 0.0;
    QTest::newRow("Infinity") << u"-Infinity"_qs << false << 0.0;
    QTest::newRow("overflow") << u"1e999"_qs << false << 0.0;
    QTest::newRow("empty") << u""_qs << false << 0.0;
    QTest::newRow("trailing point") << u"5."_qs << true << 5.0;
    QTest::newRow("plus sign, blanks") << u" +7 "_qs << true << 7.0;
    QTest::newRow("lone point") << u"."_qs << false << 0.0;
    QTest::newRow("signed point") << u"-."_qs << false << 0.0;
    QTest::newRow("two signs") << u"+-1"_qs << false << 0.0;
    QTest::newRow("exponent without digits") << u"1e"_qs << false << 0.0;
    QTest::newRow("exponent sign only") << u"1e+"_qs << false << 0.0;
    QTest::newRow("exponent alone") << u"e5"_qs << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_qs << false << 0.0;
    QTest::newRow("hexadecimal") << u"0x10"_qs << false << 0.0;
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_qs << false << 0.0;
    QTest::newRow("full-width digits") << u"\uFF11"_qs << false << 0.0;
}

void tst_SettingsValueFormat::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(double, value);
    const std::optional<double> number = SettingsValueFormat::ParseNumber(text);
    QCOMPARE(number.has_value(), parses);
    if (parses)
        QCOMPARE(*number, value);
}

void tst_SettingsValueFormat::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 760.0 << u"760"_qs;
    QTest::newRow("shortest fraction") << 0.1 << u"0.1"_qs;
    QTest::newRow("negative") << -2.5 << u"-2.5"_qs;
    QTest::newRow("tiny uses exponent") << 1e-7 << u"1e-07"_qs;
}

void tst_SettingsValueFormat::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SettingsValueFormat::FormatNumber(value), text);
    QCOMPARE(SettingsValueFormat::ParseNumber(text).value_or(-1), value);
}

void tst_SettingsValueFormat::multiline_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("backslash, CR LF, literal \\n") << u"a\\b\r\nc\\nd"_qs << u"a\\\\b\\r\\nc\\\\nd"_qs;
    QTest::newRow("plain") << u"one line"_qs << u"one line"_qs;
    QTest::newRow("empty") << u""_qs << u""_qs;
}

void tst_SettingsValueFormat::multiline()
{
    QFETCH(QString, plain);
    QFETCH(QString, encoded);
    QCOMPARE(SettingsValueFormat::EncodeMultiline(plain), encoded);
    QCOMPARE(SettingsValueFormat::DecodeMultiline(encoded), plain);
    // Other escapes stay as they are, a trailing backslash too.
    QCOMPARE(SettingsValueFormat::DecodeMultiline(u"\\t\\"_qs), u"\\t\\"_qs);
}

void tst_SettingsValueFormat::listsDropEmptyItems()
{
    QCOMPARE(SettingsValueFormat::ParseList(u" gpt-4o , ,claude,"_qs), (QStringList{u"gpt-4o"_qs, u"claude"_qs}));
    QVERIFY(SettingsValueFormat::ParseList(u"  "_qs).isEmpty());
}

void tst_SettingsValueFormat::lineBreaksNeverReachTheFile()
{
    QCOMPARE(SettingsValueFormat::SingleLine(u"a\r\nRunAsAdmin=True"_qs), u"a  RunAsAdmin=True"_qs);
}

QTEST_GUILESS_MAIN(tst_SettingsValueFormat)
#include "tst_SettingsValueFormat.moc"
