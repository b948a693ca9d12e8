#include "windows/colorpicker/ColorPickerColorModel.h"

#include <QTest>

using Ostrane::Windows::ColorPickerColorModel;

Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<int>)

class tst_ColorPickerColorModel : public QObject
{
    Q_OBJECT

private slots:
    void hsvToRgb_data();
    void hsvToRgb();
    void rgbToHsv_data();
    void rgbToHsv();
    void colorText_data();
    void colorText();
    void channelText_data();
    void channelText();
    void selectors_data();
    void selectors();
};

void tst_ColorPickerColorModel::hsvToRgb_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << 0.0 << 1.0 << 1.0 << 1.0 << QColor(255, 0, 0);
    QTest::newRow("hue 360 is red") << 360.0 << 1.0 << 1.0 << 1.0 << QColor(255, 0, 0);
    QTest::newRow("negative hue wraps") << -30.0 << 1.0 << 1.0 << 1.0 << QColor(255, 0, 128);
    QTest::newRow("each sextant: yellow") << 60.0 << 1.0 << 1.0 << 1.0 << QColor(255, 255, 0);
    QTest::newRow("each sextant: cyan") << 180.0 << 1.0 << 1.0 << 1.0 << QColor(0, 255, 255);
    QTest::newRow("each sextant: blue") << 240.0 << 1.0 << 1.0 << 1.0 << QColor(0, 0, 255);
    QTest::newRow("each sextant: magenta") << 300.0 << 1.0 << 1.0 << 1.0 << QColor(255, 0, 255);
    // 0.5 × 255 = 127.5: halves go to the even neighbour.
    QTest::newRow("half grey rounds to even") << 0.0 << 0.0 << 0.5 << 0.5 << QColor(128, 128, 128, 128);
    QTest::newRow("alpha clamped above") << 0.0 << 0.0 << 0.0 << 2.0 << QColor(0, 0, 0, 255);
    QTest::newRow("alpha clamped below") << 0.0 << 0.0 << 1.0 << -1.0 << QColor(255, 255, 255, 0);
    QTest::newRow("default blue") << 215.0 << 0.8 << 1.0 << 1.0 << QColor(0x33, 0x88, 0xFF);
}

void tst_ColorPickerColorModel::hsvToRgb()
{
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(double, alpha);
    QFETCH(QColor, color);
    QCOMPARE(ColorPickerColorModel::HsvToRgb(hue, saturation, value, alpha).rgba(), color.rgba());
}

void tst_ColorPickerColorModel::rgbToHsv_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::newRow("grey has hue 0") << QColor(90, 90, 90) << 0.0 << 0.0 << 90 / 255.0;
    QTest::newRow("black") << QColor(0, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("red wins a tie with green") << QColor(255, 255, 0) << 60.0 << 1.0 << 1.0;
    QTest::newRow("green wins a tie with blue") << QColor(0, 255, 255) << 180.0 << 1.0 << 1.0;
    QTest::newRow("negative hue gets 360") << QColor(255, 0, 1) << 360 - 60 / 255.0 << 1.0 << 1.0;
    QTest::newRow("blue max") << QColor(0x33, 0x88, 0xFF) << 215.0 << 0.8 << 1.0;
}

void tst_ColorPickerColorModel::rgbToHsv()
{
    QFETCH(QColor, color);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    const ColorPickerColorModel::Hsv hsv = ColorPickerColorModel::RgbToHsv(color.red(), color.green(), color.blue());
    QVERIFY2(qAbs(hsv.Hue - hue) < 1e-9, qPrintable(QString::number(hsv.Hue)));
    QVERIFY(qAbs(hsv.Saturation - saturation) < 1e-9);
    QVERIFY(qAbs(hsv.Value - value) < 1e-9);
    // And back again.
    QCOMPARE(ColorPickerColorModel::HsvToRgb(hsv.Hue, hsv.Saturation, hsv.Value, 1).rgba(), color.rgba());
}

void tst_ColorPickerColorModel::colorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QColor>>("color");
    const std::optional<QColor> none;
    const auto argb = [](QRgb value) { return std::optional<QColor>(QColor::fromRgba(value)); };
    QTest::newRow("two digits") << u"12"_qs << none;
    QTest::newRow("hash two digits") << u"#12"_qs << none;
    QTest::newRow("hash three digits") << u"#123"_qs << argb(0xFF112233);
    QTest::newRow("hash four digits alpha first") << u"#F80C"_qs << argb(0xFF8800CC);
    QTest::newRow("hash five digits") << u"#12345"_qs << none;
    QTest::newRow("hash six digits") << u"#3388FF"_qs << argb(0xFF3388FF);
    QTest::newRow("hash eight digits") << u"#803388ff"_qs << argb(0x803388FF);
    QTest::newRow("digits without hash") << u"ff0000"_qs << none;
    QTest::newRow("name") << u"red"_qs << argb(0xFFFF0000);
    QTest::newRow("name any case") << u"DarkSlateGray"_qs << argb(0xFF2F4F4F);
    QTest::newRow("grey is no name") << u"grey"_qs << none;
    QTest::newRow("rebeccapurple is no name") << u"rebeccapurple"_qs << none;
    QTest::newRow("transparent is white at 0") << u"transparent"_qs << argb(0x00FFFFFF);
    QTest::newRow("rgb") << u"rgb(255, 0, 0)"_qs << argb(0xFFFF0000);
    QTest::newRow("rgb tight") << u"rgb(255,0,0)"_qs << argb(0xFFFF0000);
    QTest::newRow("rgb percentages") << u"rgb(100%, 50%, 0%)"_qs << argb(0xFFFF8000);
    QTest::newRow("rgb out of range") << u"rgb(256, 0, 0)"_qs << none;
    QTest::newRow("rgb fraction channel") << u"rgb(1.5, 0, 0)"_qs << none;
    QTest::newRow("rgb too few") << u"rgb(1, 2)"_qs << none;
    QTest::newRow("rgba fraction") << u"rgba(255, 0, 0, 0.5)"_qs << argb(0x80FF0000);
    // 0.3 × 255 = 76.5: to the even 76.
    QTest::newRow("rgba fraction half to even") << u"rgba(0, 0, 0, 0.3)"_qs << argb(0x4C000000);
    QTest::newRow("rgba percentage") << u"rgba(0, 0, 255, 50%)"_qs << argb(0x800000FF);
    QTest::newRow("rgba alpha above one clamps") << u"rgba(0, 0, 255, 2)"_qs << argb(0xFF0000FF);
    QTest::newRow("rgba alpha below zero clamps") << u"rgba(0, 0, 255, -0.5)"_qs << argb(0x000000FF);
    QTest::newRow("rgba without alpha") << u"rgba(0, 0, 255)"_qs << none;
    QTest::newRow("hsl") << u"hsl(0, 100%, 50%)"_qs << argb(0xFFFF0000);
    QTest::newRow("hsl degrees and fractions") << u"HSL(120deg, 1, 0.25)"_qs << argb(0xFF008000);
    QTest::newRow("hsla") << u"hsla(240, 100%, 50%, 0.5)"_qs << argb(0x800000FF);
    QTest::newRow("hsv") << u"hsv(60, 100%, 100%)"_qs << argb(0xFFFFFF00);
    QTest::newRow("hsva") << u"hsva(0, 0%, 100%, 25%)"_qs << argb(0x40FFFFFF);
    QTest::newRow("hsl saturation out of range") << u"hsl(0, 150%, 50%)"_qs << none;
    QTest::newRow("other function") << u"cmyk(0, 0, 0, 0)"_qs << none;
}

void tst_ColorPickerColorModel::colorText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QColor>, color);
    const std::optional<QColor> parsed = ColorPickerColorModel::ParseColorText(text);
    QCOMPARE(parsed.has_value(), color.has_value());
    if (color)
        QCOMPARE(QString::number(parsed->rgba(), 16), QString::number(color->rgba(), 16));
}

void tst_ColorPickerColorModel::channelText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("value");
    QTest::newRow("plain") << u"128"_qs << std::optional<int>(128);
    QTest::newRow("leading zeros") << u"007"_qs << std::optional<int>(7);
    QTest::newRow("white space") << u" 12 "_qs << std::optional<int>(12);
    QTest::newRow("plus sign") << u"+255"_qs << std::optional<int>(255);
    QTest::newRow("minus zero") << u"-0"_qs << std::optional<int>(0);
    QTest::newRow("negative") << u"-1"_qs << std::optional<int>();
    QTest::newRow("too large") << u"256"_qs << std::optional<int>();
    QTest::newRow("empty") << u""_qs << std::optional<int>();
    QTest::newRow("letters") << u"1a"_qs << std::optional<int>();
    QTest::newRow("fraction") << u"1.0"_qs << std::optional<int>();
}

void tst_ColorPickerColorModel::channelText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, value);
    QCOMPARE(ColorPickerColorModel::ParseChannelText(text), value);
}

void tst_ColorPickerColorModel::selectors_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QPointF>("sv");
    QTest::addColumn<double>("hueTop");
    QTest::addColumn<double>("alphaLeft");
    // A 200 × 120 square and a 264-wide alpha track.
    QTest::newRow("centre") << 180.0 << 0.5 << 0.5 << 0.5 << QPointF(93, 53) << 57.0 << 128.0;
    QTest::newRow("ring centre reaches the corners") << 0.0 << 0.0 << 1.0 << 0.0 << QPointF(-7, -7) << 0.0 << 0.0;
    QTest::newRow("far corner") << 360.0 << 1.0 << 0.0 << 1.0 << QPointF(193, 113) << 114.0 << 256.0;
}

void tst_ColorPickerColorModel::selectors()
{
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(double, alpha);
    QFETCH(QPointF, sv);
    QFETCH(double, hueTop);
    QFETCH(double, alphaLeft);
    const auto margins = ColorPickerColorModel::Selectors({hue, saturation, value}, alpha, QSizeF(200, 120), 264);
    QCOMPARE(margins.Sv, sv);
    QCOMPARE(margins.HueTop, hueTop);
    QCOMPARE(margins.AlphaLeft, alphaLeft);
}

QTEST_APPLESS_MAIN(tst_ColorPickerColorModel)
#include "tst_ColorPickerColorModel.moc"
