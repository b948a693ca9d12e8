#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <span>

namespace Ostrane::LongScroll {

// Exact equality of 32-bit pixels over their colour bytes (the fourth byte
// never counts), and the test for a page that stood still while something
// inside it changed.
class LongScrollFrameComparer
{
public:
    LongScrollFrameComparer() = delete;

    static bool StationaryWithLocalChanges(const QImage& previous, const QImage& current, bool horizontal);
    // True at the twelfth pixel that differs from its left neighbour by 16
    // or more in a colour byte (rows and columns from 1).
    static bool HasTexture(const uchar* pixels, qsizetype stride, int width, int height);
    static bool EqualRgb(std::span<const quint32> a, std::span<const quint32> b);
    static bool EqualRows(const uchar* a, qsizetype strideA, const uchar* b, qsizetype strideB, int width, int rows);
    // True when the pixels equal the snapshot and compare is set; otherwise
    // the snapshot takes the pixels (made anew when absent or of another size).
    static bool Update(const uchar* pixels, int width, int height, QByteArray& snapshot, bool compare);
};

} // namespace Ostrane::LongScroll
