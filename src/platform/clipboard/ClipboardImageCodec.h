#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Ostrane::Platform {

// The byte forms of clipboard images: the device-independent bitmaps (a
// 40-byte header without alpha, a 124-byte header with straight alpha), the
// BMP file around them that X11 programs exchange as "image/bmp", and PNG.
//
// Decoding takes bytes from other programs: every size is computed in 64 bits,
// both sides are capped at MaxSide and the pixels at MaxPixelBytes, and every
// offset a header names is checked against the data before a pixel is read.
class ClipboardImageCodec
{
public:
    ClipboardImageCodec() = delete;

    static constexpr int DibHeaderSize = 40;
    static constexpr int DibV5HeaderSize = 124;
    static constexpr int BmpFileHeaderSize = 14;
    static constexpr qint64 MaxSide = 32767;
    // 32-bit pixels: 16384 x 8192, or one 8K monitor four times over.
    static constexpr qint64 MaxPixelBytes = qint64(512) * 1024 * 1024;

    // Pixels per metre of a resolution in dots per inch; 0 unless finite and above 0.
    static quint32 PixelsPerMeter(double dpi);

    // 40-byte header, 32 bits per pixel, rows bottom-up, bytes as a
    // Format_ARGB32 image stores them (blue, green, red, alpha); other formats
    // are converted to that first. Empty for a null image.
    static QByteArray BuildDib(const QImage& image);
    // 124-byte header with bit fields and an alpha mask, straight alpha, rows
    // bottom-up. Throws InvalidOperationError for an empty image.
    static QByteArray BuildDibV5(const QImage& image);
    // The whole "image/bmp" file of an image: BuildDibV5 with alpha, else
    // BuildDib, behind the 14-byte file header.
    static QByteArray BuildBmpFile(const QImage& image, bool withAlpha);
    // "BM", the file size, 4 zero bytes, the offset of the pixels, then the DIB.
    // The pixel offset follows the DIB's header, colour table and bit masks.
    // Empty when the header is not usable.
    static QByteArray WrapDibAsBmpFile(const QByteArray& dib);
    // The DIB inside a BMP file (the 14-byte file header removed), packed: its
    // pixels, taken from the offset the file header names, follow the colour
    // table directly. Empty when the bytes are no BMP file or that offset lies
    // inside the headers or outside the file.
    static QByteArray DibOfBmpFile(const QByteArray& file);
    static std::optional<quint32> DibHeaderSizeOf(const QByteArray& dib);

    // Empty optional when the bytes are not a usable image; errors as text.
    struct Decoded
    {
        QImage Image; // Format_ARGB32
        QString Error;
    };
    // A DIB with a header of at least 124 bytes, 32 bits, bit fields and the
    // alpha mask 0xFF000000; rows top-down for a negative height.
    static Decoded DecodeDibV5(const QByteArray& dib);
    // Any DIB, wrapped as a BMP file and decoded by the BMP reader.
    static Decoded DecodeDib(const QByteArray& dib);
    static Decoded DecodePng(const QByteArray& png);
    // An image file of any format the image readers know, under the same caps.
    static Decoded DecodeFile(const QString& path);

    // PNG bytes of the image; empty on failure.
    static QByteArray EncodePng(const QImage& image, QString* error = nullptr);
};

} // namespace Ostrane::Platform
