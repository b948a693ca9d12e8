#include "core/capture/PngChunkWriter.h"

#include "base/util/AtomicFile.h"
#include "base/logging/AppLogger.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace Ostrane::Core::Capture {
namespace {

// One "?" per character outside the range, a surrogate pair counting as one.
QByteArray EncodeLimited(const QString& text, char32_t highest)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4())
        bytes.append(codePoint <= highest ? static_cast<char>(codePoint) : '?');
    return bytes;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    return bytes;
}

} // namespace

bool PngChunkWriter::WriteTextChunk(const QString& filePath, const QString& keyword, const QString& text)
{
    if (filePath.trimmed().isEmpty())
        throw std::invalid_argument("文件路径为空。");
    if (keyword.isEmpty())
        throw std::invalid_argument("keyword 为空。");

    try {
        const QByteArray bytes = ReadWholeFile(filePath);
        if (!IsValidPng(bytes)) {
            AppLogger::Warn(QStringLiteral("PngChunkWriter: 目标文件不是有效 PNG，跳过写入 tEXt chunk： ") + filePath);
            return false;
        }
        const qsizetype iend = FindIendIndex(bytes);
        if (iend < 0) {
            AppLogger::Warn(QStringLiteral("PngChunkWriter: 未找到 IEND chunk，跳过写入 tEXt chunk：") + filePath);
            return false;
        }
        const QByteArray chunk = BuildTextChunk(keyword, text);
        QByteArray rewritten;
        rewritten.reserve(bytes.size() + chunk.size());
        rewritten.append(QByteArrayView(bytes).first(iend));
        rewritten.append(chunk);
        rewritten.append(StandardIend);
        rewritten.append(QByteArrayView(bytes).sliced(iend + StandardIend.size()));
        AtomicFile::Write(filePath, rewritten);
        AppLogger::Info(QStringLiteral("PngChunkWriter: 已写入 tEXt chunk（keyword=") + keyword +
                        QStringLiteral("）→ ") + filePath);
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("PngChunkWriter: 写入 tEXt chunk 失败（") + filePath + QStringLiteral("）：") +
                        QString::fromUtf8(error.what()));
        return false;
    }
}

bool PngChunkWriter::IsValidPng(QByteArrayView bytes)
{
    return bytes.size() > 7 && bytes.startsWith(Signature);
}

qsizetype PngChunkWriter::FindIendIndex(QByteArrayView bytes)
{
    const qsizetype last = bytes.size() - StandardIend.size();
    if (last > 7 && MatchesAt(bytes, last, StandardIend))
        return last;
    for (qsizetype index = 8; index <= last; ++index) {
        if (MatchesAt(bytes, index, StandardIend))
            return index;
    }
    return -1;
}

bool PngChunkWriter::MatchesAt(QByteArrayView bytes, qsizetype index, QByteArrayView pattern)
{
    if (index < 0 || index > bytes.size() - pattern.size())
        return false;
    return bytes.sliced(index, pattern.size()) == pattern;
}

QByteArray PngChunkWriter::BuildTextChunk(const QString& keyword, const QString& text)
{
    const QByteArray keywordBytes = EncodeLimited(keyword, 127);
    const QByteArray textBytes = EncodeLimited(text, 255);
    const qsizetype length = keywordBytes.size() + 1 + textBytes.size();

    QByteArray chunk(length + 12, '\0');
    WriteBigEndianUInt32(chunk, 0, static_cast<quint32>(length));
    chunk.replace(4, 4, "tEXt", 4);
    chunk.replace(8, keywordBytes.size(), keywordBytes);
    chunk.replace(9 + keywordBytes.size(), textBytes.size(), textBytes);
    WriteBigEndianUInt32(chunk, 8 + length, Crc32(chunk, 4, length + 4));
    return chunk;
}

void PngChunkWriter::WriteBigEndianUInt32(QByteArray& buffer, qsizetype offset, quint32 value)
{
    if (offset < 0 || offset > buffer.size() - 4)
        throw std::out_of_range("offset");
    buffer[offset] = static_cast<char>(value >> 24);
    buffer[offset + 1] = static_cast<char>(value >> 16);
    buffer[offset + 2] = static_cast<char>(value >> 8);
    buffer[offset + 3] = static_cast<char>(value);
}

quint32 PngChunkWriter::Crc32(QByteArrayView buffer, qsizetype offset, qsizetype count)
{
    if (count <= 0)
        return 0;
    if (offset < 0 || offset > buffer.size() - count)
        throw std::out_of_range("offset");
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(buffer.data() + offset);
    while (count > 0) {
        const auto step = static_cast<uInt>(std::min<qsizetype>(count, 1 << 30));
        crc = crc32(crc, data, step);
        data += step;
        count -= step;
    }
    return static_cast<quint32>(crc);
}

} // namespace Ostrane::Core::Capture
