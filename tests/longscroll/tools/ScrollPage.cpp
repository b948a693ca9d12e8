#include "ScrollPage.h"

namespace Tamrix::Test::ScrollPage {
namespace {

// A well-mixed hash of the line code: neighbouring lines look unrelated.
quint32 Mix(quint32 value)
{
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

} // namespace

QImage Generate(const PageOptions& options)
{
    QImage page(options.Size, QImage::Format_RGB32);
    const int lines = options.Horizontal ? page.width() : page.height();
    const int across = options.Horizontal ? page.height() : page.width();
    for (int line = 0; line < lines; ++line) {
        const int code = options.Period > 0 ? line % options.Period : line;
        for (int position = 0; position < across; ++position) {
            QRgb colour;
            if (position < 48) {
                // The row code: 16 bits of three pixels each, black for a set bit.
                colour = (code >> (position / 3)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            } else {
                // Each line's own brightness with a little texture of blocks
                // on it, so the lines' mean brightness never repeats.
                const int block = position / 8;
                const quint32 hash = Mix(static_cast<quint32>(code) + 1);
                const int base = 32 + static_cast<int>(hash % 192);
                colour = qRgb(base + (block * 13) % 32, base + (block * 29) % 32,
                              base + static_cast<int>((hash >> 8) + position) % 32);
            }
            if (options.Horizontal)
                page.setPixel(line, position, colour);
            else
                page.setPixel(position, line, colour);
        }
    }
    return page;
}

} // namespace Tamrix::Test::ScrollPage
