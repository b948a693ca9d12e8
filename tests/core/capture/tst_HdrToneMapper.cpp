#include "core/capture/HdrToneMapper.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using Ostrane::Core::Capture::HdrToneMapper;

namespace {

// FP16 bit patterns.
constexpr quint16 Zero = 0x0000;
[[maybe_unused]] constexpr quint16 Half = 0x3800;
constexpr quint16 One = 0x3C00;
constexpr quint16 Two = 0x4000;
constexpr quint16 TwoAndAHalf = 0x4100;
constexpr quint16 MinusQuarter = 0xB400;
constexpr quint16 MinusOne = 0xBC00;
constexpr quint16 Largest = 0x7BFF; // 65504
constexpr quint16 PlusInfinity = 0x7C00;
constexpr quint16 MinusInfinity = 0xFC00;
constexpr quint16 QuietNaN = 0x7E00;

quint32 Rgb(int red, int green, int blue)
{
    return static_cast<quint32>(red) | static_cast<quint32>(green) << 8 | static_cast<quint32>(blue) << 16;
}

// A W x H FP16 texture whose texel (x, y) is a grey that encodes to a value
// unique to its position.
struct GreyTexture
{
    int Width;
    int Height;
    qsizetype Pitch;
    std::vector<uchar> Bytes;

    GreyTexture(int width, int height, qsizetype pitch)
        : Width(width)
        , Height(height)
        , Pitch(pitch)
        , Bytes(static_cast<size_t>(pitch * height), 0xAB)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const quint16 grey = LevelBits(x, y);
                uchar* texel = Bytes.data() + y * pitch + x * 8;
                for (int channel = 0; channel < 4; ++channel)
                    std::memcpy(texel + channel * 2, &grey, 2);
            }
        }
    }

    // 1/8, 2/8, ... as FP16: exact, and far enough apart to encode differently.
    quint16 LevelBits(int x, int y) const
    {
        const int step = 1 + y * Width + x; // 1..W*H, at most 8 here
        static const quint16 eighths[] = {0x3000, 0x3400, 0x3600, 0x3800, 0x3900, 0x3A00, 0x3B00, 0x3C00};
        return eighths[step - 1];
    }

    quint8 Expected(int x, int y) const
    {
        return static_cast<quint8>(HdrToneMapper::MapNormalized(LevelBits(x, y), LevelBits(x, y), LevelBits(x, y), 1));
    }
};

} // namespace

class tst_HdrToneMapper : public QObject
{
    Q_OBJECT

private slots:
    void linearTable_data();
    void linearTable();
    void encode_data();
    void encode();
    void mapNormalized_data();
    void mapNormalized();
    void convertTurnsRotatedSourcesUpright_data();
    void convertTurnsRotatedSourcesUpright();
    void convertRefusesBadArguments_data();
    void convertRefusesBadArguments();
    void sourceRect_data();
    void sourceRect();
};

void tst_HdrToneMapper::linearTable_data()
{
    QTest::addColumn<quint16>("bits");
    QTest::addColumn<float>("value");
    QTest::newRow("one") << One << 1.0f;
    QTest::newRow("minus quarter") << MinusQuarter << -0.25f;
    QTest::newRow("largest") << Largest << 65504.0f;
    QTest::newRow("smallest subnormal") << quint16(0x0001) << std::ldexp(1.0f, -24);
    QTest::newRow("+inf clamps") << PlusInfinity << 65504.0f;
    QTest::newRow("-inf is zero") << MinusInfinity << 0.0f;
    QTest::newRow("quiet NaN is zero") << QuietNaN << 0.0f;
    QTest::newRow("negative NaN is zero") << quint16(0xFE01) << 0.0f;
}

void tst_HdrToneMapper::linearTable()
{
    QFETCH(quint16, bits);
    QFETCH(float, value);
    QCOMPARE(HdrToneMapper::Linear()[bits], value);
}

void tst_HdrToneMapper::encode_data()
{
    QTest::addColumn<float>("linear");
    QTest::addColumn<int>("code");
    QTest::newRow("black") << 0.0f << 0;
    QTest::newRow("white") << 1.0f << 255;
    QTest::newRow("half") << 0.5f << 188;
    QTest::newRow("linear segment") << 0.003f << 10; // 12.92 x 0.003 x 255 = 9.88
    QTest::newRow("18% grey") << 0.18f << 118;
    QTest::newRow("below range") << -3.0f << 0;
    QTest::newRow("above range") << 7.0f << 255;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 255;
}

void tst_HdrToneMapper::encode()
{
    QFETCH(float, linear);
    QFETCH(int, code);
    QCOMPARE(int(HdrToneMapper::Encode(linear)), code);
}

void tst_HdrToneMapper::mapNormalized_data()
{
    QTest::addColumn<quint16>("red");
    QTest::addColumn<quint16>("green");
    QTest::addColumn<quint16>("blue");
    QTest::addColumn<float>("whiteScale");
    QTest::addColumn<quint32>("rgb");
    QTest::newRow("SDR white") << One << One << One << 1.0f << Rgb(255, 255, 255);
    QTest::newRow("SDR white at scale 2.5") << TwoAndAHalf << TwoAndAHalf << TwoAndAHalf << 2.5f << Rgb(255, 255, 255);
    QTest::newRow("half of the white scale") << One << One << One << 2.0f << Rgb(188, 188, 188);
    QTest::newRow("twice white in red") << Two << Zero << Zero << 1.0f << Rgb(255, 0, 0);
    QTest::newRow("over-range keeps the hue") << Two << One << Zero << 1.0f << Rgb(255, 188, 0);
    // Y = 0.2126 - 0.1788 + 0.0722 = 0.106; saturation 0.106 / 0.356:
    // red and blue become 0.3722 (sRGB 164), green exactly 0.
    QTest::newRow("negative green") << One << MinusQuarter << One << 1.0f << Rgb(164, 0, 164);
    QTest::newRow("all zero") << Zero << Zero << Zero << 1.0f << 0u;
    QTest::newRow("negative luminance") << MinusOne << MinusOne << One << 1.0f << 0u;
    QTest::newRow("+inf red as 65504") << PlusInfinity << Zero << Zero << 1.0f << Rgb(255, 0, 0);
    QTest::newRow("+inf beside 65504") << PlusInfinity << Largest << Zero << 1.0f << Rgb(255, 255, 0);
    QTest::newRow("NaN red as 0") << QuietNaN << One << One << 1.0f << Rgb(0, 255, 255);
    QTest::newRow("-inf as 0") << MinusInfinity << One << One << 1.0f << Rgb(0, 255, 255);
}

void tst_HdrToneMapper::mapNormalized()
{
    QFETCH(quint16, red);
    QFETCH(quint16, green);
    QFETCH(quint16, blue);
    QFETCH(float, whiteScale);
    QFETCH(quint32, rgb);
    QCOMPARE(HdrToneMapper::MapNormalized(red, green, blue, 1.0f / whiteScale), rgb);
}

void tst_HdrToneMapper::convertTurnsRotatedSourcesUpright_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QList<QPoint>>("sourceOfOutput"); // row by row over the output
    // Source 3 x 2 (texel (x, y)); the output of 2 and 4 is 2 wide, 3 high.
    QTest::newRow("identity") << 1 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    QTest::newRow("90") << 2 << QList<QPoint>{{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};
    QTest::newRow("180") << 3 << QList<QPoint>{{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}};
    QTest::newRow("270") << 4 << QList<QPoint>{{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}};
}

void tst_HdrToneMapper::convertTurnsRotatedSourcesUpright()
{
    QFETCH(int, rotation);
    QFETCH(QList<QPoint>, sourceOfOutput);
    // A pitch wider than the row: the padding must never be read as a texel.
    const GreyTexture texture(3, 2, 3 * 8 + 16);
    std::vector<uchar> destination(6 * 4 + 4, 0x11);

    HdrToneMapper::Convert(texture.Bytes.data(), texture.Pitch, 3, 2, rotation, 1.0f, destination);

    for (int i = 0; i < sourceOfOutput.size(); ++i) {
        const QPoint source = sourceOfOutput.at(i);
        const quint8 grey = texture.Expected(source.x(), source.y());
        const uchar* pixel = destination.data() + i * 4;
        QCOMPARE(pixel[0], grey);
        QCOMPARE(pixel[1], grey);
        QCOMPARE(pixel[2], grey);
        QCOMPARE(pixel[3], uchar(255));
    }
    QCOMPARE(destination[24], uchar(0x11)); // nothing past the output
}

void tst_HdrToneMapper::convertRefusesBadArguments_data()
{
    QTest::addColumn<bool>("nullSource");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qsizetype>("pitch");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<float>("white");
    QTest::addColumn<int>("destinationBytes");
    QTest::addColumn<QString>("message");
    const QString source = u"HDR 源纹理参数非法"_qs;
    const QString destination = u"HDR 目标缓冲不足"_qs;
    QTest::newRow("null source") << true << 2 << 2 << qsizetype(16) << 1 << 1.0f << 16 << source;
    QTest::newRow("zero width") << false << 0 << 2 << qsizetype(16) << 1 << 1.0f << 16 << source;
    QTest::newRow("zero height") << false << 2 << 0 << qsizetype(16) << 1 << 1.0f << 16 << source;
    QTest::newRow("pitch too short") << false << 2 << 2 << qsizetype(15) << 1 << 1.0f << 16 << source;
    QTest::newRow("rotation 0") << false << 2 << 2 << qsizetype(16) << 0 << 1.0f << 16 << source;
    QTest::newRow("rotation 5") << false << 2 << 2 << qsizetype(16) << 5 << 1.0f << 16 << source;
    QTest::newRow("white 0") << false << 2 << 2 << qsizetype(16) << 1 << 0.0f << 16 << source;
    QTest::newRow("white NaN") << false << 2 << 2 << qsizetype(16) << 1 << std::numeric_limits<float>::quiet_NaN() << 16
                               << source;
    QTest::newRow("white infinite") << false << 2 << 2 << qsizetype(16) << 1 << std::numeric_limits<float>::infinity()
                                    << 16 << source;
    QTest::newRow("destination short") << false << 2 << 2 << qsizetype(16) << 1 << 1.0f << 15 << destination;
}

void tst_HdrToneMapper::convertRefusesBadArguments()
{
    QFETCH(bool, nullSource);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qsizetype, pitch);
    QFETCH(int, rotation);
    QFETCH(float, white);
    QFETCH(int, destinationBytes);
    QFETCH(QString, message);
    std::vector<uchar> source(64, 0);
    std::vector<uchar> destination(static_cast<size_t>(destinationBytes), 0x22);
    try {
        HdrToneMapper::Convert(nullSource ? nullptr : source.data(), pitch, width, height, rotation, white,
                               destination);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    QCOMPARE(std::count(destination.begin(), destination.end(), uchar(0x22)), qsizetype(destinationBytes));
}

void tst_HdrToneMapper::sourceRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("texture");
    // Texture 1000 x 600; a 300 x 200 rectangle at (10, 20) of the desktop.
    QTest::newRow("identity") << QRect(10, 20, 300, 200) << 1 << QRect(10, 20, 300, 200);
    QTest::newRow("90") << QRect(10, 20, 300, 200) << 2 << QRect(20, 600 - 10 - 300, 200, 300);
    QTest::newRow("180") << QRect(10, 20, 300, 200) << 3 << QRect(1000 - 10 - 300, 600 - 20 - 200, 300, 200);
    QTest::newRow("270") << QRect(10, 20, 300, 200) << 4 << QRect(1000 - 20 - 200, 10, 200, 300);
    QTest::newRow("unknown code") << QRect(10, 20, 300, 200) << 7 << QRect(10, 20, 300, 200);
}

void tst_HdrToneMapper::sourceRect()
{
    QFETCH(QRect, rect);
    QFETCH(int, rotation);
    QFETCH(QRect, texture);
    QCOMPARE(HdrToneMapper::SourceRect(rect, 1000, 600, rotation), texture);
}

QTEST_GUILESS_MAIN(tst_HdrToneMapper)
#include "tst_HdrToneMapper.moc"
