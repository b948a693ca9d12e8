#include "core/textsticker/HtmlEntities.h"

#include <QTest>

using Ostrane::Core::TextSticker::HtmlEntities;

class tst_HtmlEntities : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void namedEntities_data();
    void namedEntities();
};

void tst_HtmlEntities::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << u"a < b"_qs << u"a < b"_qs;
    QTest::newRow("nbsp") << u"a&nbsp;b"_qs << u"a b"_qs;
    QTest::newRow("nbsp with full-width semicolon") << u"a&nbsp；b"_qs << u"a b"_qs;
    QTest::newRow("numeric nbsp") << u"a&#160;b"_qs << u"a b"_qs;
    QTest::newRow("numeric nbsp, full-width semicolon") << u"a&#160；b"_qs << u"a b"_qs;
    QTest::newRow("numeric nbsp without semicolon") << u"a&#160b"_qs << u"a b"_qs;
    QTest::newRow("longer number starting 160") << u"&#1605;"_qs << u"\u0645"_qs;
    QTest::newRow("raw U+00A0") << u"a\u00A0b"_qs << u"a b"_qs;
    QTest::newRow("hex nbsp becomes a space") << u"a&#xA0;b"_qs << u"a b"_qs;
    QTest::newRow("TAB is four spaces") << u"a\tb"_qs << u"a    b"_qs;
    QTest::newRow("markup characters") << u"&lt;div&gt; &amp; &quot;x&quot;"_qs << u"<div> & \"x\""_qs;
    QTest::newRow("one pass: encoded ampersand") << u"&amp;lt;"_qs << u"&lt;"_qs;
    QTest::newRow("one pass: encoded nbsp") << u"&amp;nbsp;"_qs << u"&nbsp;"_qs;
    QTest::newRow("names are case-sensitive") << u"&Eacute;&eacute;&EACUTE;"_qs << u"Éé&EACUTE;"_qs;
    QTest::newRow("Greek and symbols") << u"&alpha;&Omega;&hellip;&euro;&hearts;"_qs << u"αΩ…€♥"_qs;
    QTest::newRow("unknown name stays") << u"&bogus; &apos;"_qs << u"&bogus; &apos;"_qs;
    QTest::newRow("without semicolon stays") << u"&lt &amp"_qs << u"&lt &amp"_qs;
    QTest::newRow("ampersand before the semicolon") << u"&a&lt;"_qs << u"&a<"_qs;
    QTest::newRow("empty reference") << u"&;"_qs << u"&;"_qs;
    QTest::newRow("decimal") << u"&#65;&#20013;"_qs << u"A中"_qs;
    QTest::newRow("hex either case") << u"&#x4e2D;&#X41;"_qs << u"中A"_qs;
    QTest::newRow("astral plane") << u"&#128512;"_qs << u"\U0001F600"_qs;
    QTest::newRow("beyond Unicode stays") << u"&#1114112;&#x110000;"_qs << u"&#1114112;&#x110000;"_qs;
    QTest::newRow("huge number stays") << u"&#99999999999999999999;"_qs << u"&#99999999999999999999;"_qs;
    QTest::newRow("surrogate stays") << u"&#xD800;"_qs << u"&#xD800;"_qs;
    QTest::newRow("not a number stays") << u"&#x;&#12a;&#;"_qs << u"&#x;&#12a;&#;"_qs;
}

void tst_HtmlEntities::decode()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(HtmlEntities::DecodeHtmlEntities(text), decoded);
}

void tst_HtmlEntities::namedEntities_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("character");
    QTest::newRow("first Latin-1") << u"nbsp"_qs << 0xA0;
    QTest::newRow("last Latin-1") << u"yuml"_qs << 0xFF;
    QTest::newRow("capital differs") << u"Yuml"_qs << 0x178;
    QTest::newRow("longest name") << u"thetasym"_qs << 0x3D1;
    QTest::newRow("final sigma") << u"sigmaf"_qs << 0x3C2;
    QTest::newRow("math") << u"there4"_qs << 0x2234;
    QTest::newRow("angle bracket") << u"rang"_qs << 0x232A;
    QTest::newRow("zero-width joiner") << u"zwj"_qs << 0x200D;
    QTest::newRow("not HTML 4") << u"apos"_qs << -1;
    QTest::newRow("wrong case") << u"NBSP"_qs << -1;
    QTest::newRow("too long") << u"thetasyms"_qs << -1;
    QTest::newRow("empty") << QString() << -1;
}

void tst_HtmlEntities::namedEntities()
{
    QFETCH(QString, name);
    QFETCH(int, character);
    const std::optional<char16_t> found = HtmlEntities::Find(name);
    QCOMPARE(found ? int(*found) : -1, character);
}

QTEST_APPLESS_MAIN(tst_HtmlEntities)
#include "tst_HtmlEntities.moc"
