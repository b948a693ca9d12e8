#include "platform/clipboard/ClipboardImageCodec.h"
#include "platform/native/InvalidOperationError.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

using Ostrane::Platform::ClipboardImageCodec;
using Ostrane::Platform::InvalidOperationError;

namespace {

quint32 U32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
qint32 I32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}
quint16 U16At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void Put32(QByteArray& bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// 3 x 2 with distinct pixels, the first row half transparent.
QImage Sample()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 128));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(2, 0, qRgba(0, 0, 255, 0));
    image.setPixel(0, 1, qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(40, 50, 60, 255));
    image.setPixel(2, 1, qRgba(70, 80, 90, 200));
    return image;
}

QImage Opaque(const QImage& image)
{
    QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    return opaque;
}

// A 40-byte header DIB of the given fields with pixelBytes zero bytes after it.
QByteArray Dib(qint32 width, qint32 height, quint16 bits, quint32 compression, quint32 colours, int pixelBytes)
{
    QByteArray dib(40 + pixelBytes, '\0');
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<quint32>(width));
    Put32(dib, 8, static_cast<quint32>(height));
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(bits, dib.data() + 14);
    Put32(dib, 16, compression);
    Put32(dib, 32, colours);
    return dib;
}

} // namespace

class tst_ClipboardImageCodec : public QObject
{
    Q_OBJECT

private slots:
    void pixelsPerMeter_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("96 dpi") << 96.0 << 3780u;
        QTest::newRow("72 dpi") << 72.0 << 2835u;
        QTest::newRow("zero") << 0.0 << 0u;
        QTest::newRow("negative") << -96.0 << 0u;
        QTest::newRow("not a number") << std::nan("") << 0u;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0u;
    }
    void pixelsPerMeter()
    {
        QFETCH(double, dpi);
        QFETCH(quint32, expected);
        QCOMPARE(ClipboardImageCodec::PixelsPerMeter(dpi), expected);
    }

    void dibLayout()
    {
        QImage image = Sample();
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(2835);
        const QByteArray dib = ClipboardImageCodec::BuildDib(image);
        QCOMPARE(dib.size(), 40 + 3 * 2 * 4);
        QCOMPARE(U32At(dib, 0), 40u);
        QCOMPARE(I32At(dib, 4), 3);
        QCOMPARE(I32At(dib, 8), 2);
        QCOMPARE(U16At(dib, 12), 1);
        QCOMPARE(U16At(dib, 14), 32);
        QCOMPARE(U32At(dib, 16), 0u);
        QCOMPARE(U32At(dib, 20), 0u);
        QCOMPARE(U32At(dib, 24), 3780u);
        QCOMPARE(U32At(dib, 28), 2835u);
        QCOMPARE(U32At(dib, 32), 0u);
        // Bottom row first, blue green red alpha.
        QCOMPARE(dib.mid(40, 4), QByteArray("\x1e\x14\x0a\xff", 4));
        QCOMPARE(dib.mid(40 + 12, 4), QByteArray("\x00\x00\xff\x80", 4));
    }

    void dibV5Layout()
    {
        const QImage premultiplied = Sample().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QByteArray dib = ClipboardImageCodec::BuildDibV5(premultiplied);
        QCOMPARE(dib.size(), 124 + 3 * 2 * 4);
        QCOMPARE(U32At(dib, 0), 124u);
        QCOMPARE(I32At(dib, 8), 2);
        QCOMPARE(U16At(dib, 14), 32);
        QCOMPARE(U32At(dib, 16), 3u);
        QCOMPARE(U32At(dib, 20), 24u);
        QCOMPARE(U32At(dib, 40), 0x00FF0000u);
        QCOMPARE(U32At(dib, 44), 0x0000FF00u);
        QCOMPARE(U32At(dib, 48), 0x000000FFu);
        QCOMPARE(U32At(dib, 52), 0xFF000000u);
        QCOMPARE(dib.mid(56, 4), QByteArray("BGRs"));
        QCOMPARE(U32At(dib, 108), 8u);
        // Straight alpha: the half-transparent red stays full red.
        QCOMPARE(dib.mid(124 + 12, 4), QByteArray("\x00\x00\xff\x80", 4));

        try {
            ClipboardImageCodec::BuildDibV5(QImage());
            QFAIL("no error");
        } catch (const InvalidOperationError& error) {
            QCOMPARE(error.Message(), u"位图尺寸为空，无法构造 DIBV5。"_qs);
        }
    }

    void dibV5RoundTrip()
    {
        const QByteArray dib = ClipboardImageCodec::BuildDibV5(Sample());
        QCOMPARE(ClipboardImageCodec::DecodeDibV5(dib).Image, Sample());

        // Top-down: negative height, first row first.
        QByteArray topDown = dib.left(124);
        Put32(topDown, 8, static_cast<quint32>(-2));
        topDown += dib.mid(124 + 12, 12) + dib.mid(124, 12);
        QCOMPARE(ClipboardImageCodec::DecodeDibV5(topDown).Image, Sample());

        // Without the alpha mask it is no DIBV5 to this decoder, and no error either.
        QByteArray noAlpha = dib;
        Put32(noAlpha, 52, 0);
        const auto decoded = ClipboardImageCodec::DecodeDibV5(noAlpha);
        QVERIFY(decoded.Image.isNull());
        QVERIFY(decoded.Error.isEmpty());
        // The BMP reader still reads it, without alpha.
        QCOMPARE(ClipboardImageCodec::DecodeDib(noAlpha).Image.pixel(1, 1), qRgb(40, 50, 60));
    }

    void dibRoundTripAndBmpFile()
    {
        const QImage opaque = Opaque(Sample());
        QCOMPARE(ClipboardImageCodec::DecodeDib(ClipboardImageCodec::BuildDib(opaque)).Image, opaque);

        const QByteArray file = ClipboardImageCodec::BuildBmpFile(opaque, false);
        QVERIFY(file.startsWith("BM"));
        QCOMPARE(U32At(file, 2), static_cast<quint32>(file.size()));
        QCOMPARE(U32At(file, 10), 54u);
        QCOMPARE(QImage::fromData(file, "BMP").convertToFormat(QImage::Format_ARGB32), opaque);
        QCOMPARE(ClipboardImageCodec::DibOfBmpFile(file), ClipboardImageCodec::BuildDib(opaque));
        QCOMPARE(U32At(ClipboardImageCodec::BuildBmpFile(opaque, true), 10), 138u);
    }

    void pixelOffsetOfWrappedDib_data()
    {
        QTest::addColumn<QByteArray>("dib");
        QTest::addColumn<quint32>("offset");
        QTest::newRow("8 bits, full palette") << Dib(4, 1, 8, 0, 0, 1024 + 4) << 14u + 40 + 1024;
        QTest::newRow("8 bits, 2 colours") << Dib(4, 1, 8, 0, 2, 8 + 4) << 14u + 40 + 8;
        QTest::newRow("32 bits, bit fields after the header") << Dib(1, 1, 32, 3, 0, 12 + 4) << 14u + 40 + 12;
        QTest::newRow("24 bits") << Dib(1, 1, 24, 0, 0, 4) << 14u + 40;
    }
    void pixelOffsetOfWrappedDib()
    {
        QFETCH(QByteArray, dib);
        QFETCH(quint32, offset);
        const QByteArray file = ClipboardImageCodec::WrapDibAsBmpFile(dib);
        QCOMPARE(U32At(file, 10), offset);
        QCOMPARE(U32At(file, 2), static_cast<quint32>(dib.size() + 14));
    }

    // Writers may leave room between the colour table and the pixels; the file
    // header says where the pixels are.
    void bmpFilePixelsAtTheirOffset_data()
    {
        QTest::addColumn<bool>("withAlpha");
        QTest::addColumn<int>("gap");
        QTest::newRow("40-byte header, no gap") << false << 0;
        QTest::newRow("40-byte header, gap") << false << 22;
        QTest::newRow("124-byte header, gap") << true << 8;
    }
    void bmpFilePixelsAtTheirOffset()
    {
        QFETCH(bool, withAlpha);
        QFETCH(int, gap);
        const QImage expected = withAlpha ? Sample() : Opaque(Sample());
        QByteArray file = ClipboardImageCodec::BuildBmpFile(expected, withAlpha);
        const quint32 offset = U32At(file, 10);
        file.insert(offset, QByteArray(gap, '\x5a'));
        Put32(file, 10, offset + gap);
        Put32(file, 2, static_cast<quint32>(file.size()));
        QCOMPARE(QImage::fromData(file, "BMP").convertToFormat(QImage::Format_ARGB32).pixel(2, 1),
                 expected.pixel(2, 1));

        const QByteArray dib = ClipboardImageCodec::DibOfBmpFile(file);
        const auto decoded = withAlpha ? ClipboardImageCodec::DecodeDibV5(dib) : ClipboardImageCodec::DecodeDib(dib);
        QCOMPARE(decoded.Image, expected);
    }

    void bmpFileOffsetOutsideItsPlaceIsRefused_data()
    {
        QTest::addColumn<quint32>("offset");
        QTest::newRow("past the end") << 0x7FFFFFF0u;
        QTest::newRow("at the end") << 14u + 40 + 24;
        QTest::newRow("inside the header") << 14u + 20;
        QTest::newRow("zero") << 0u;
    }
    void bmpFileOffsetOutsideItsPlaceIsRefused()
    {
        QFETCH(quint32, offset);
        QByteArray file = ClipboardImageCodec::BuildBmpFile(Opaque(Sample()), false);
        QCOMPARE(file.size(), 14 + 40 + 24);
        Put32(file, 10, offset);
        QVERIFY(ClipboardImageCodec::DibOfBmpFile(file).isEmpty());
    }

    // Run-length data can only paint so many pixels per byte: a claim beyond
    // that is refused before anything is allocated.
    void runLengthSizeBoundByItsData_data()
    {
        QTest::addColumn<quint16>("bits");
        QTest::addColumn<quint32>("compression");
        QTest::newRow("8-bit runs") << quint16(8) << 1u;
        QTest::newRow("4-bit runs") << quint16(4) << 2u;
    }
    void runLengthSizeBoundByItsData()
    {
        QFETCH(quint16, bits);
        QFETCH(quint32, compression);
        const int palette = (1 << bits) * 4;
        // 1,068 bytes claiming 11000 x 11000.
        QByteArray huge = Dib(11000, 11000, bits, compression, 0, 1068 - 40);
        QVERIFY(huge.size() - 40 - palette > 0);
        const auto refused = ClipboardImageCodec::DecodeDib(huge);
        QVERIFY(refused.Image.isNull());
        QCOMPARE(refused.Error, u"DIB 像素数据不完整"_qs);
        QVERIFY(ClipboardImageCodec::WrapDibAsBmpFile(huge).isEmpty());

        // A real one still decodes: 4 x 2, each row one run, palette entry 1 red.
        QByteArray rle = Dib(4, 2, bits, compression, 0, palette);
        Put32(rle, 40 + 4, 0x00FF0000u);
        const char index = bits == 8 ? '\x01' : '\x11';
        rle.append(QByteArray("\x04", 1) + index + QByteArray("\0\0\x04", 3) + index + QByteArray("\0\x01", 2));
        const auto decoded = ClipboardImageCodec::DecodeDib(rle);
        QVERIFY2(decoded.Error.isEmpty(), qPrintable(decoded.Error));
        QCOMPARE(decoded.Image.size(), QSize(4, 2));
        QCOMPARE(decoded.Image.pixel(3, 1), qRgb(255, 0, 0));
    }

    // Headers from other programs that lie about sizes and offsets: nothing is
    // read outside the data, nothing huge is allocated, the result is empty.
    void hostileHeadersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("dib");
        QByteArray headerPastEnd = Dib(1, 1, 32, 0, 0, 4);
        Put32(headerPastEnd, 0, 0xFFFFFFF0u);
        QTest::newRow("header longer than the data") << headerPastEnd;
        QByteArray tinyHeader = Dib(1, 1, 32, 0, 0, 4);
        Put32(tinyHeader, 0, 4);
        QTest::newRow("header shorter than any") << tinyHeader;
        QTest::newRow("width at the int limit") << Dib(0x7FFFFFFF, 1, 32, 0, 0, 64);
        QTest::newRow("height at the int minimum") << Dib(1, std::numeric_limits<qint32>::min(), 32, 0, 0, 64);
        QTest::newRow("size that wraps in 32 bits") << Dib(65536, 65536, 32, 0, 0, 64);
        QTest::newRow("negative width") << Dib(-5, 5, 32, 0, 0, 100);
        QTest::newRow("palette beyond the data") << Dib(1, 1, 8, 0, 0xFFFFFFFFu, 16);
        QTest::newRow("pixels cut short") << Dib(100, 100, 32, 0, 0, 10);
        QTest::newRow("8 bits, palette cut short") << Dib(16, 16, 8, 0, 0, 100);
        QTest::newRow("unsupported compression") << Dib(2, 2, 32, 4, 0, 16);
        QTest::newRow("no bit count") << Dib(2, 2, 0, 0, 0, 16);
        QByteArray v5 = ClipboardImageCodec::BuildDibV5(Sample());
        Put32(v5, 4, 30000);
        QTest::newRow("v5 pixels cut short") << v5;
        QByteArray v5Header = ClipboardImageCodec::BuildDibV5(Sample());
        Put32(v5Header, 0, 0x7FFFFFFF);
        QTest::newRow("v5 header past the end") << v5Header;
        QByteArray v5Huge = ClipboardImageCodec::BuildDibV5(Sample());
        Put32(v5Huge, 4, 0x40000000);
        Put32(v5Huge, 8, 0x40000000);
        QTest::newRow("v5 sides beyond the cap") << v5Huge;
    }
    void hostileHeadersAreRefused()
    {
        QFETCH(QByteArray, dib);
        const auto viaDib = ClipboardImageCodec::DecodeDib(dib);
        QVERIFY(viaDib.Image.isNull());
        QVERIFY(!viaDib.Error.isEmpty());
        QVERIFY(ClipboardImageCodec::DecodeDibV5(dib).Image.isNull());
        QVERIFY(ClipboardImageCodec::WrapDibAsBmpFile(dib).isEmpty());
    }

    void pngDecoding()
    {
        QCOMPARE(ClipboardImageCodec::DecodePng(ClipboardImageCodec::EncodePng(Sample())).Image, Sample());
        const auto tooShort = ClipboardImageCodec::DecodePng("\x89PNG");
        QVERIFY(tooShort.Image.isNull() && tooShort.Error.isEmpty());

        // A header that claims 40000 x 40000 pixels is refused before decoding.
        QByteArray huge = ClipboardImageCodec::EncodePng(QImage(1, 1, QImage::Format_ARGB32));
        qToBigEndian<quint32>(40000, huge.data() + 16);
        qToBigEndian<quint32>(40000, huge.data() + 20);
        const auto refused = ClipboardImageCodec::DecodePng(huge);
        QVERIFY(refused.Image.isNull());
        QVERIFY(!refused.Error.isEmpty());
    }
};

QTEST_MAIN(tst_ClipboardImageCodec)
#include "tst_ClipboardImageCodec.moc"
