#include "services/annotation/ColorHelper.h"

#include <QTest>

using Ostrane::Services::ColorHelper;

class tst_ColorHelper : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void namedColorsAreTheGraySpellings();
    void format_data();
    void format();
    void hueTies_data();
    void hueTies();
};

void tst_ColorHelper::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("trimmed");
    const QColor failed(255, 255, 255, 0);
    QTest::newRow("hex 3 trimmed") << u"  #ABC  "_qs << true << QColor(0xAA, 0xBB, 0xCC) << u"#ABC"_qs;
    QTest::newRow("bare hex 3") << u"abc"_qs << true << QColor(0xAA, 0xBB, 0xCC) << u"abc"_qs;
    QTest::newRow("hex 4 is ARGB") << u"#F80C"_qs << true << QColor(0x88, 0x00, 0xCC, 0xFF) << u"#F80C"_qs;
    QTest::newRow("bare hex 4 fails") << u"F80C"_qs << false << failed << QString();
    QTest::newRow("hex 5 fails") << u"#12345"_qs << false << failed << QString();
    QTest::newRow("bare hex 8 alpha first") << u"80FF0000"_qs << true << QColor(255, 0, 0, 0x80) << u"80FF0000"_qs;
    QTest::newRow("hex 8 alpha first") << u"#80FF0000"_qs << true << QColor(255, 0, 0, 0x80) << u"#80FF0000"_qs;
    QTest::newRow("rgb with spaces") << u"RGB ( 1 , 2 , 3 )"_qs << true << QColor(1, 2, 3) << u"RGB ( 1 , 2 , 3 )"_qs;
    QTest::newRow("rgb out of range") << u"rgb(256, 0, 0)"_qs << false << failed << QString();
    QTest::newRow("rgb leading zeros") << u"rgb(007,0,0)"_qs << true << QColor(7, 0, 0) << u"rgb(007,0,0)"_qs;
    QTest::newRow("rgba half") << u"rgba(255, 0, 0, 0.5)"_qs << true << QColor(255, 0, 0, 127)
                               << u"rgba(255, 0, 0, 0.5)"_qs;
    QTest::newRow("rgba one") << u"rgba(255, 0, 0, 1)"_qs << true << QColor(255, 0, 0, 255) << u"rgba(255, 0, 0, 1)"_qs;
    QTest::newRow("rgba two points") << u"rgba(255, 0, 0, 1.2.3)"_qs << false << failed << QString();
    QTest::newRow("name any case") << u"RED"_qs << true << QColor(255, 0, 0) << u"RED"_qs;
    QTest::newRow("transparent") << u"transparent"_qs << true << QColor(255, 255, 255, 0) << u"transparent"_qs;
    QTest::newRow("grey is not a name") << u"grey"_qs << false << failed << QString();
    QTest::newRow("rebeccapurple is not a name") << u"rebeccapurple"_qs << false << failed << QString();
    QTest::newRow("light blue") << u"light blue"_qs << false << failed << QString();
    QTest::newRow("hsl") << u"hsl(0, 100%, 50%)"_qs << false << failed << QString();
    QTest::newRow("number list") << u"12,34,56"_qs << false << failed << QString();
    QTest::newRow("spaced numbers") << u"12 34 56"_qs << false << failed << QString();
    QTest::newRow("white space only") << u"   "_qs << false << failed << QString();
    QTest::newRow("empty") << u""_qs << false << failed << QString();
    QTest::newRow("missing") << QString() << false << failed << QString();
    QTest::newRow("name lower") << u"red"_qs << true << QColor(255, 0, 0) << u"red"_qs;
    QTest::newRow("name capitalised") << u"Red"_qs << true << QColor(255, 0, 0) << u"Red"_qs;
    QTest::newRow("gray spelling") << u"DarkSlateGray"_qs << true << QColor(0x2F, 0x4F, 0x4F) << u"DarkSlateGray"_qs;
    QTest::newRow("grey spelling") << u"darkslategrey"_qs << false << failed << QString();
    QTest::newRow("bare hex 6") << u"ff8800"_qs << true << QColor(255, 0x88, 0) << u"ff8800"_qs;
    QTest::newRow("hex 3 doubled") << u"#1a3"_qs << true << QColor(0x11, 0xAA, 0x33) << u"#1a3"_qs;
    QTest::newRow("hex not digits") << u"#GGG"_qs << false << failed << QString();
    QTest::newRow("rgba zero") << u"rgba(1, 2, 3, 0)"_qs << true << QColor(1, 2, 3, 0) << u"rgba(1, 2, 3, 0)"_qs;
    // Above 1 the product no longer fits a channel: held at opaque.
    QTest::newRow("rgba above one clamps")
        << u"rgba(1, 2, 3, 1.5)"_qs << true << QColor(1, 2, 3, 255) << u"rgba(1, 2, 3, 1.5)"_qs;
    QTest::newRow("rgba lone point") << u"rgba(1, 2, 3, .)"_qs << false << failed << QString();
    QTest::newRow("rgba out of range") << u"rgba(256, 0, 0, 1)"_qs << false << failed << QString();
    QTest::newRow("hsv") << u"hsv(0, 100%, 100%)"_qs << false << failed << QString();
    QTest::newRow("hex with comma") << u"ab,"_qs << false << failed << QString();
}

void tst_ColorHelper::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QColor, color);
    QFETCH(QString, trimmed);
    const auto result = ColorHelper::TryParseColor(text);
    QCOMPARE(result.Ok, ok);
    QCOMPARE(result.Color.rgba(), color.rgba());
    QCOMPARE(result.Trimmed, trimmed);
}

void tst_ColorHelper::namedColorsAreTheGraySpellings()
{
    QVERIFY(ColorHelper::IsNamedColor(u"DarkSlateGray"_qs));
    QVERIFY(!ColorHelper::IsNamedColor(u"darkslategrey"_qs));
    int count = 0;
    for (const QString& name : QColor::colorNames())
        count += ColorHelper::IsNamedColor(name) ? 1 : 0;
    if (!QColor::colorNames().contains(u"transparent"_qs))
        ++count;
    QCOMPARE(count, 141);
}

void tst_ColorHelper::format_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("info");
    QTest::newRow("orange")
        << QColor(255, 136, 0) << u"#ff8800"_qs
        << u"  #ff8800\nRGB: 255, 136,   0\nHSV:  32, 100, 100\nHSL:  32, 100,  50\nHEX:    FF8800"_qs;
    QTest::newRow("half red, no label")
        << QColor(255, 0, 0, 0x80) << QString()
        << u"  #80FF0000\nRGB: 255,   0,   0\nHSV:   0, 100, 100\nHSL:   0, 100,  50\nHEX:  80FF0000"_qs;
    QTest::newRow("hue just below 360")
        << QColor(255, 0, 1) << u"x"_qs
        << u"  x\nRGB: 255,   0,   1\nHSV: 360, 100, 100\nHSL: 360, 100,  50\nHEX:    FF0001"_qs;
    QTest::newRow("transparent white")
        << QColor(255, 255, 255, 0) << QString()
        << u"  #00FFFFFF\nRGB: 255, 255, 255\nHSV:   0,   0, 100\nHSL:   0,   0, 100\nHEX:  00FFFFFF"_qs;
    QTest::newRow("black") << QColor(0, 0, 0) << u"black"_qs
                           << u"  black\nRGB:   0,   0,   0\nHSV:   0,   0,   0\nHSL:   0,   0,   0\nHEX:    000000"_qs;
}

void tst_ColorHelper::format()
{
    QFETCH(QColor, color);
    QFETCH(QString, label);
    QFETCH(QString, info);
    QCOMPARE(ColorHelper::FormatColorInfo(color, label), info);
}

void tst_ColorHelper::hueTies_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("hsvHue");
    QTest::addColumn<double>("hslHue");
    QTest::addColumn<double>("saturation");
    QTest::newRow("red wins over green") << QColor(255, 255, 0) << 60.0 << 60.0 << 1.0;
    QTest::newRow("red wins over blue") << QColor(255, 0, 255) << 300.0 << 300.0 << 1.0;
    QTest::newRow("green wins over blue") << QColor(0, 255, 255) << 180.0 << 180.0 << 1.0;
    QTest::newRow("grey") << QColor(128, 128, 128) << 0.0 << 0.0 << 0.0;
    QTest::newRow("black") << QColor(0, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("blue below red") << QColor(255, 0, 1) << 359.764705882353 << 359.764705882353 << 1.0;
}

void tst_ColorHelper::hueTies()
{
    QFETCH(QColor, color);
    QFETCH(double, hsvHue);
    QFETCH(double, hslHue);
    QFETCH(double, saturation);
    const ColorHelper::Hsv hsv = ColorHelper::ColorToHsv(color);
    const ColorHelper::Hsl hsl = ColorHelper::ColorToHsl(color);
    QVERIFY(qAbs(hsv.Hue - hsvHue) < 1e-9);
    QVERIFY(qAbs(hsl.Hue - hslHue) < 1e-9);
    QCOMPARE(hsv.Saturation, saturation);
    QCOMPARE(hsl.Saturation, saturation);
}

QTEST_APPLESS_MAIN(tst_ColorHelper)
#include "tst_ColorHelper.moc"
