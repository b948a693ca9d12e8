#include "core/textsticker/CssColorReader.h"

#include <QTest>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::TextSticker::CssColorReader;

class tst_CssColorReader : public QObject
{
    Q_OBJECT

private slots:
    void parseColor_data();
    void parseColor();
    void namesAreRememberedForComparison();
};

void tst_CssColorReader::parseColor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<uint>("argb");
    QTest::addColumn<bool>("named");

    QTest::newRow("#RGB doubles each digit") << u"#F00"_qs << true << 0xFFFF0000u << false;
    QTest::newRow("#RGB mixed case") << u"#1aB"_qs << true << 0xFF11AABBu << false;
    QTest::newRow("#RRGGBB") << u"#1E1E1E"_qs << true << 0xFF1E1E1Eu << false;
    QTest::newRow("#RRGGBBAA has alpha last") << u"#FF000080"_qs << true << 0x80FF0000u << false;
    QTest::newRow("trimmed") << u"  #00ff00 "_qs << true << 0xFF00FF00u << false;
    QTest::newRow("#RGBA is no colour") << u"#F00C"_qs << false << 0u << false;
    QTest::newRow("five digits") << u"#12345"_qs << false << 0u << false;
    QTest::newRow("not hex") << u"#GGGGGG"_qs << false << 0u << false;
    QTest::newRow("short not hex") << u"#XYZ"_qs << false << 0u << false;
    QTest::newRow("lone hash") << u"#"_qs << false << 0u << false;

    QTest::newRow("rgb") << u"rgb(1, 2, 3)"_qs << true << 0xFF010203u << false;
    QTest::newRow("RGB upper case, padded") << u"RGB( 10 ,20 , 30 )"_qs << true << 0xFF0A141Eu << false;
    QTest::newRow("rgb with signs") << u"rgb(+255,-0,0)"_qs << true << 0xFFFF0000u << false;
    QTest::newRow("rgba half rounds to even") << u"rgba(0,0,0,0.5)"_qs << true << 0x80000000u << false;
    QTest::newRow("rgba zero") << u"rgba(255, 255, 255, 0)"_qs << true << 0x00FFFFFFu << false;
    QTest::newRow("rgba one") << u"rgba(0,0,255,1)"_qs << true << 0xFF0000FFu << false;
    QTest::newRow("rgba slash and spaces") << u"rgba(0,0,0,/ 0. 25)"_qs << true << 0x40000000u << false;
    QTest::newRow("rgba percentage is opaque") << u"rgba(0,0,0,50%)"_qs << true << 0xFF000000u << false;
    QTest::newRow("rgba above one is opaque") << u"rgba(0,0,0,1.5)"_qs << true << 0xFF000000u << false;
    QTest::newRow("rgb with extra alpha") << u"rgb(0,0,0,0.2)"_qs << true << 0x33000000u << false;
    QTest::newRow("rgb text after the bracket ignored") << u"rgb(1,2,3) !important"_qs << true << 0xFF010203u << false;
    QTest::newRow("rgb out of range") << u"rgb(256,0,0)"_qs << false << 0u << false;
    QTest::newRow("rgb negative") << u"rgb(-1,0,0)"_qs << false << 0u << false;
    QTest::newRow("rgb fraction") << u"rgb(1.5,0,0)"_qs << false << 0u << false;
    QTest::newRow("rgb two pieces") << u"rgb(1,2)"_qs << false << 0u << false;
    QTest::newRow("rgb spaces only (newer syntax)") << u"rgb(1 2 3)"_qs << false << 0u << false;
    QTest::newRow("rgb no bracket") << u"rgb 1,2,3"_qs << false << 0u << false;
    QTest::newRow("rgb bracket reversed") << u"rgb)1,2,3("_qs << false << 0u << false;
    QTest::newRow("rgb huge number") << u"rgb(99999999999999999999,0,0)"_qs << false << 0u << false;

    QTest::newRow("name") << u"red"_qs << true << 0xFFFF0000u << true;
    QTest::newRow("name any case") << u"CornflowerBlue"_qs << true << 0xFF6495EDu << true;
    QTest::newRow("transparent") << u"transparent"_qs << true << 0x00FFFFFFu << true;
    QTest::newRow("grey is no name") << u"grey"_qs << false << 0u << false;
    QTest::newRow("unknown name") << u"blurple"_qs << false << 0u << false;
    QTest::newRow("name with priority") << u"red !important"_qs << false << 0u << false;
    QTest::newRow("empty") << QString() << false << 0u << false;
    QTest::newRow("other function") << u"hsl(0, 100%, 50%)"_qs << false << 0u << false;
}

void tst_CssColorReader::parseColor()
{
    QFETCH(QString, value);
    QFETCH(bool, read);
    QFETCH(uint, argb);
    QFETCH(bool, named);
    const std::optional<HtmlColor> color = CssColorReader::ParseColor(value);
    QCOMPARE(color.has_value(), read);
    if (color) {
        QCOMPARE(color->Argb(), argb);
        QCOMPARE(color->IsNamed(), named);
    }
}

void tst_CssColorReader::namesAreRememberedForComparison()
{
    QCOMPARE(*CssColorReader::ParseColor(u"RED"), *CssColorReader::ParseColor(u"red"));
    QCOMPARE(*CssColorReader::ParseColor(u"#F00"), *CssColorReader::ParseColor(u"rgb(255,0,0)"));
    QVERIFY(*CssColorReader::ParseColor(u"red") != *CssColorReader::ParseColor(u"#FF0000"));
    // Two names of one value stay two colours.
    QVERIFY(*CssColorReader::ParseColor(u"aqua") != *CssColorReader::ParseColor(u"cyan"));
}

QTEST_APPLESS_MAIN(tst_CssColorReader)
#include "tst_CssColorReader.moc"
