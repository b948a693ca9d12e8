#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QtEndian>

#include "base/logging/AppLogger.h"

#include <csignal>
#include <sys/resource.h>
#include <zlib.h>

namespace Tamrix::Test {

// How many log entries of this level there are whose message starts so.
inline int CountLogLines(const QString& level, const QString& messageStart)
{
    int count = 0;
    for (const auto& entry : Ostrane::Core::AppLogger::GetSnapshot())
        count += entry.Level == level && entry.Message.startsWith(messageStart) ? 1 : 0;
    return count;
}

} // namespace Tamrix::Test

// A small reader of PNG chunks for the tests, with its own CRC check.
namespace Tamrix::Test::Png {

struct Chunk
{
    qsizetype Offset = 0;
    QByteArray Type;
    QByteArray Data;
    bool CrcMatches = false;
};

// Every chunk after the signature, up to and including IEND.
inline QList<Chunk> ReadChunks(const QByteArray& bytes)
{
    QList<Chunk> chunks;
    qsizetype offset = 8;
    while (offset + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + offset);
        if (offset + 12 + static_cast<qsizetype>(length) > bytes.size())
            break;
        Chunk chunk;
        chunk.Offset = offset;
        chunk.Type = bytes.mid(offset + 4, 4);
        chunk.Data = bytes.mid(offset + 8, length);
        const quint32 stored = qFromBigEndian<quint32>(bytes.constData() + offset + 8 + length);
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData() + offset + 4), length + 4);
        chunk.CrcMatches = stored == static_cast<quint32>(crc);
        chunks.append(chunk);
        offset += 12 + length;
        if (chunk.Type == "IEND")
            break;
    }
    return chunks;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A picture that does not compress well, so its file is large.
inline QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

inline QByteArray EncodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Files may not grow past this many bytes from here on: writes beyond it fail
// with EFBIG (even for root), as on a full disk.
inline void LimitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace Tamrix::Test::Png
