#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Ostrane::Core::Capture {

// Adds a tEXt chunk to an existing PNG file, just before its IEND chunk.
// Chunks already there are kept, so writing twice leaves two chunks.
class PngChunkWriter
{
public:
    static constexpr QByteArrayView Signature{"\x89PNG\r\n\x1a\n", 8};
    static constexpr QByteArrayView StandardIend{"\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12};

    PngChunkWriter() = delete;

    // True when the chunk was added and the file replaced. The file is
    // replaced atomically: a failure leaves it as it was. Throws
    // std::invalid_argument for an empty path ("文件路径为空。") or keyword
    // ("keyword 为空。"); every other failure is logged and gives false.
    static bool WriteTextChunk(const QString& filePath, const QString& keyword, const QString& text);

    // More than 7 bytes starting with the PNG signature.
    static bool IsValidPng(QByteArrayView bytes);
    // The offset of the standard IEND chunk: the last 12 bytes when they are
    // one, else the first match after the signature; -1 when there is none.
    static qsizetype FindIendIndex(QByteArrayView bytes);
    static bool MatchesAt(QByteArrayView bytes, qsizetype index, QByteArrayView pattern);
    // Length, "tEXt", the keyword in ASCII, 0, the text in Latin-1 (other
    // characters become "?"), CRC.
    static QByteArray BuildTextChunk(const QString& keyword, const QString& text);
    static void WriteBigEndianUInt32(QByteArray& buffer, qsizetype offset, quint32 value);
    // The PNG CRC-32; 0 for count <= 0.
    static quint32 Crc32(QByteArrayView buffer, qsizetype offset, qsizetype count);
};

} // namespace Ostrane::Core::Capture
