#pragma once

#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/ScrollAxis.h"

#include <QImage>

#include <functional>
#include <memory>

// Pages and runs for the stitching tests that need no screen.
namespace Tamrix::Test::Stitching {

// Every line one colour of its own (no edges along a line, so seams stay
// where they are proposed); lines at or past repeatFrom all alike.
QImage UniformLinesPage(Ostrane::LongScroll::ScrollAxis axis, int cross, int length, int repeatFrom = -1);
// Lines of random grays, each uniform: every step changes most lines.
QImage RandomLinesPage(Ostrane::LongScroll::ScrollAxis axis, int cross, int length, quint32 seed);
// The frame of the page whose leading line is at.
QImage Crop(const QImage& page, Ostrane::LongScroll::ScrollAxis axis, int at, int along);

// A run over a region of this size, stitching on the calling thread.
std::unique_ptr<Ostrane::LongScroll::LegacyLongScrollSession>
StitchingSession(Ostrane::LongScroll::ScrollAxis axis, const QSize& region,
                 Ostrane::LongScroll::LegacyLongScrollSession::Environment environment = {},
                 const std::function<void(Ostrane::LongScroll::LongScrollOptions&)>& adjust = {});

} // namespace Tamrix::Test::Stitching
