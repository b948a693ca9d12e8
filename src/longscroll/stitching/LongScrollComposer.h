#pragma once

#include "longscroll/ScrollAxis.h"

#include <QImage>

#include <span>

namespace Ostrane::LongScroll {

class LongScrollOptions;
class StitchedStrip;

// Joins the strips and the optional fixed header and footer into one image,
// within the run's limits.
class LongScrollComposer
{
public:
    LongScrollComposer() = delete;

    // A new Format_ARGB32 image on white. Throws ArgumentError,
    // ArgumentNullError, InvalidOperationError or ArithmeticOverflowError
    // with the message of the first problem. Null fixed layers are absent.
    static QImage Compose(std::span<const StitchedStrip* const> strips, int expectedAlongLength,
                          const QImage& fixedLeading, const QImage& fixedTrailing, ScrollAxis axis,
                          const LongScrollOptions* options);
};

} // namespace Ostrane::LongScroll
