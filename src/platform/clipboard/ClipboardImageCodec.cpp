#include "platform/clipboard/ClipboardImageCodec.h"

#include "base/util/Numeric.h"
#include "platform/native/InvalidOperationError.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace Ostrane::Platform {
namespace {

constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;
constexpr quint32 BiRle4 = 2;
constexpr quint32 BiBitFields = 3;
constexpr quint32 BiAlphaBitFields = 6;
constexpr quint32 LcsSrgb = 0x73524742;
constexpr quint32 LcsGmImages = 8;
constexpr qint64 MaxPixelsPerRlePair = 255;

// Little-endian reads that never pass the end of the data.
class LittleEndianView
{
public:
    explicit LittleEndianView(const QByteArray& data)
        : m_data(data)
    {}

    qint64 Size() const { return m_data.size(); }
    bool Has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset + length <= Size(); }

    std::optional<quint32> U32(qint64 offset) const
    {
        if (!Has(offset, 4))
            return std::nullopt;
        return qFromLittleEndian<quint32>(m_data.constData() + offset);
    }
    std::optional<qint32> I32(qint64 offset) const
    {
        if (!Has(offset, 4))
            return std::nullopt;
        return qFromLittleEndian<qint32>(m_data.constData() + offset);
    }
    std::optional<quint16> U16(qint64 offset) const
    {
        if (!Has(offset, 2))
            return std::nullopt;
        return qFromLittleEndian<quint16>(m_data.constData() + offset);
    }

private:
    const QByteArray& m_data;
};

void PutU32(char* at, quint32 value)
{
    qToLittleEndian(value, at);
}
void PutI32(char* at, qint32 value)
{
    qToLittleEndian(value, at);
}
void PutU16(char* at, quint16 value)
{
    qToLittleEndian(value, at);
}

QString SizeCheck(qint64 width, qint64 rows)
{
    if (width <= 0 || rows <= 0)
        return QStringLiteral("图像尺寸无效：") + QString::number(width) + u'x' + QString::number(rows);
    if (width > ClipboardImageCodec::MaxSide || rows > ClipboardImageCodec::MaxSide ||
        width * rows * 4 > ClipboardImageCodec::MaxPixelBytes)
        return QStringLiteral("图像尺寸超出上限：") + QString::number(width) + u'x' + QString::number(rows);
    return {};
}

// Bottom-up rows of a Format_ARGB32 image after a header of headerSize bytes.
QByteArray BottomUpPixels(const QImage& argb, int headerSize)
{
    const qint64 rowBytes = qint64(argb.width()) * 4;
    QByteArray out(static_cast<qsizetype>(headerSize + rowBytes * argb.height()), '\0');
    for (int i = 0; i < argb.height(); ++i)
        std::memcpy(out.data() + headerSize + i * rowBytes, argb.constScanLine(argb.height() - 1 - i),
                    static_cast<size_t>(rowBytes));
    return out;
}

QImage ToArgb32(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

struct DibLayout
{
    qint64 PixelOffset = 0;
    QString Error;
};

// Where the pixels of a DIB start, after every check the BMP reader needs to
// stay inside the data.
DibLayout CheckDib(const QByteArray& dib)
{
    const LittleEndianView view(dib);
    const std::optional<quint32> headerSize = view.U32(0);
    if (!headerSize || *headerSize < 12 || !view.Has(0, *headerSize))
        return {0, QStringLiteral("DIB 头长度无效")};

    qint64 width = 0;
    qint64 rows = 0;
    quint32 bits = 0;
    quint32 compression = BiRgb;
    qint64 colours = 0;
    qint64 offset = *headerSize;
    if (*headerSize < 40) {
        // The old 12-byte core header, with 3-byte palette entries.
        width = view.U16(4).value_or(0);
        rows = view.U16(6).value_or(0);
        bits = view.U16(10).value_or(0);
        if (bits <= 8)
            colours = qint64(1) << bits;
        offset += colours * 3;
    } else {
        width = view.I32(4).value_or(0);
        rows = std::abs(qint64(view.I32(8).value_or(0)));
        bits = view.U16(14).value_or(0);
        compression = view.U32(16).value_or(BiRgb);
        colours = view.U32(32).value_or(0);
        if (colours == 0 && bits <= 8)
            colours = qint64(1) << bits;
        if (colours > 256)
            return {0, QStringLiteral("DIB 调色板过大：") + QString::number(colours)};
        offset += colours * 4;
        // The masks follow a plain 40-byte header instead of living inside it.
        if (*headerSize == 40 && compression == BiBitFields)
            offset += 12;
        else if (*headerSize == 40 && compression == BiAlphaBitFields)
            offset += 16;
    }
    if (const QString error = SizeCheck(width, rows); !error.isEmpty())
        return {0, error};
    if (offset > view.Size())
        return {0, QStringLiteral("DIB 像素偏移超出数据长度")};

    const bool uncompressed = compression == BiRgb || compression == BiBitFields || compression == BiAlphaBitFields;
    const bool rle = (compression == BiRle8 && bits == 8) || (compression == BiRle4 && bits == 4);
    if (!uncompressed && !rle)
        return {0, QStringLiteral("不支持的 DIB 压缩方式：") + QString::number(compression)};
    if (uncompressed) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return {0, QStringLiteral("不支持的 DIB 位深：") + QString::number(bits)};
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (stride * rows > view.Size() - offset)
            return {0, QStringLiteral("DIB 像素数据不完整")};
    } else if (width * rows > (view.Size() - offset) / 2 * MaxPixelsPerRlePair) {
        // Each two-byte run paints at most 255 pixels: a few bytes claiming a
        // huge image would only allocate and decode nothing.
        return {0, QStringLiteral("DIB 像素数据不完整")};
    }
    return {offset, {}};
}

ClipboardImageCodec::Decoded ReadCapped(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return {{}, reader.errorString()};
    if (const QString error = SizeCheck(size.width(), size.height()); !error.isEmpty())
        return {{}, error};
    reader.setAllocationLimit(static_cast<int>(ClipboardImageCodec::MaxPixelBytes / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, reader.errorString()};
    return {ToArgb32(image), {}};
}

ClipboardImageCodec::Decoded ReadBytes(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return ReadCapped(reader);
}

} // namespace

quint32 ClipboardImageCodec::PixelsPerMeter(double dpi)
{
    if (!std::isfinite(dpi) || dpi <= 0)
        return 0;
    const double rounded = Core::RoundHalfEven(dpi / 0.0254);
    if (rounded >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(rounded);
}

QByteArray ClipboardImageCodec::BuildDib(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage argb = ToArgb32(image);
    QByteArray out = BottomUpPixels(argb, DibHeaderSize);
    char* header = out.data();
    PutU32(header + 0, DibHeaderSize);
    PutI32(header + 4, argb.width());
    PutI32(header + 8, argb.height());
    PutU16(header + 12, 1);
    PutU16(header + 14, 32);
    PutU32(header + 16, BiRgb);
    PutU32(header + 24, PixelsPerMeter(image.dotsPerMeterX() * 0.0254));
    PutU32(header + 28, PixelsPerMeter(image.dotsPerMeterY() * 0.0254));
    return out;
}

QByteArray ClipboardImageCodec::BuildDibV5(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw InvalidOperationError(QStringLiteral("位图尺寸为空，无法构造 DIBV5。"));
    const QImage argb = ToArgb32(image);
    QByteArray out = BottomUpPixels(argb, DibV5HeaderSize);
    char* header = out.data();
    PutU32(header + 0, DibV5HeaderSize);
    PutI32(header + 4, argb.width());
    PutI32(header + 8, argb.height());
    PutU16(header + 12, 1);
    PutU16(header + 14, 32);
    PutU32(header + 16, BiBitFields);
    PutU32(header + 20, static_cast<quint32>(qint64(argb.width()) * argb.height() * 4));
    PutU32(header + 40, 0x00FF0000);
    PutU32(header + 44, 0x0000FF00);
    PutU32(header + 48, 0x000000FF);
    PutU32(header + 52, 0xFF000000);
    PutU32(header + 56, LcsSrgb);
    PutU32(header + 108, LcsGmImages);
    return out;
}

QByteArray ClipboardImageCodec::BuildBmpFile(const QImage& image, bool withAlpha)
{
    const QByteArray dib = withAlpha ? BuildDibV5(image) : BuildDib(image);
    if (dib.isEmpty() || dib.size() > std::numeric_limits<qint32>::max() - BmpFileHeaderSize)
        return {};
    QByteArray file(BmpFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file.data() + 2, static_cast<quint32>(dib.size() + BmpFileHeaderSize));
    PutU32(file.data() + 10, (withAlpha ? DibV5HeaderSize : DibHeaderSize) + BmpFileHeaderSize);
    return file + dib;
}

std::optional<quint32> ClipboardImageCodec::DibHeaderSizeOf(const QByteArray& dib)
{
    return LittleEndianView(dib).U32(0);
}

QByteArray ClipboardImageCodec::WrapDibAsBmpFile(const QByteArray& dib)
{
    const DibLayout layout = CheckDib(dib);
    if (!layout.Error.isEmpty() || dib.size() > std::numeric_limits<qint32>::max() - BmpFileHeaderSize)
        return {};
    QByteArray file(BmpFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file.data() + 2, static_cast<quint32>(dib.size() + BmpFileHeaderSize));
    PutU32(file.data() + 10, static_cast<quint32>(layout.PixelOffset + BmpFileHeaderSize));
    return file + dib;
}

QByteArray ClipboardImageCodec::DibOfBmpFile(const QByteArray& file)
{
    if (file.size() <= BmpFileHeaderSize + 4 || !file.startsWith("BM"))
        return {};
    QByteArray dib = file.mid(BmpFileHeaderSize);
    const DibLayout layout = CheckDib(dib);
    if (!layout.Error.isEmpty())
        return dib; // decoding reports what is wrong with it
    // The file names where its pixels start; writers may leave a gap after the
    // colour table, which a packed DIB does not have.
    const qint64 pixels = qint64(LittleEndianView(file).U32(10).value_or(0)) - BmpFileHeaderSize;
    if (pixels < layout.PixelOffset || pixels >= dib.size())
        return {};
    if (pixels > layout.PixelOffset)
        dib.remove(static_cast<qsizetype>(layout.PixelOffset), static_cast<qsizetype>(pixels - layout.PixelOffset));
    return dib;
}

ClipboardImageCodec::Decoded ClipboardImageCodec::DecodeDibV5(const QByteArray& dib)
{
    const LittleEndianView view(dib);
    if (view.Size() < DibV5HeaderSize)
        return {};
    const quint32 headerSize = view.U32(0).value_or(0);
    if (headerSize < DibV5HeaderSize || view.U16(14) != 32 || view.U32(16) != BiBitFields ||
        view.U32(52) != 0xFF000000u)
        return {};
    if (headerSize > view.Size())
        return {{}, QStringLiteral("DIBV5 头长度超出数据长度")};
    const qint64 width = view.I32(4).value_or(0);
    const qint64 height = view.I32(8).value_or(0);
    const qint64 rows = std::abs(height);
    if (const QString error = SizeCheck(width, rows); !error.isEmpty())
        return {{}, error};
    const qint64 rowBytes = width * 4;
    if (rowBytes * rows > view.Size() - headerSize)
        return {{}, QStringLiteral("DIBV5 像素数据不完整")};

    QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_ARGB32);
    if (image.isNull())
        return {{}, QStringLiteral("位图内存不足")};
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 destination = height < 0 ? i : rows - 1 - i;
        std::memcpy(image.scanLine(static_cast<int>(destination)), dib.constData() + headerSize + i * rowBytes,
                    static_cast<size_t>(rowBytes));
    }
    return {image, {}};
}

ClipboardImageCodec::Decoded ClipboardImageCodec::DecodeDib(const QByteArray& dib)
{
    const DibLayout layout = CheckDib(dib);
    if (!layout.Error.isEmpty())
        return {{}, layout.Error};
    const QByteArray file = WrapDibAsBmpFile(dib);
    if (file.isEmpty())
        return {{}, QStringLiteral("DIB 数据过大")};
    return ReadBytes(file, "bmp");
}

ClipboardImageCodec::Decoded ClipboardImageCodec::DecodePng(const QByteArray& png)
{
    if (png.size() < 8)
        return {};
    return ReadBytes(png, "png");
}

ClipboardImageCodec::Decoded ClipboardImageCodec::DecodeFile(const QString& path)
{
    QImageReader reader(path);
    return ReadCapped(reader);
}

QByteArray ClipboardImageCodec::EncodePng(const QImage& image, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        if (error)
            *error = image.isNull() ? QStringLiteral("位图为空") : QStringLiteral("PNG 编码器未写出数据");
        return {};
    }
    return bytes;
}

} // namespace Ostrane::Platform
