#pragma once

namespace Ostrane::Services {

// The tool numbers shared by the annotation toolbar, the sticker and the
// recording overlay. The capture session counts its tools its own way
// (rectangle and text swapped): tools travel between the two as keys, never
// as numbers.
namespace AnnotationToolNumber {
inline constexpr int None = 0;
inline constexpr int Brush = 1;
inline constexpr int Arrow = 2;
inline constexpr int Text = 3;
inline constexpr int Rectangle = 4;
inline constexpr int Mosaic = 5;
inline constexpr int Spotlight = 6;
inline constexpr int Counter = 7;
inline constexpr int Eraser = 8;
} // namespace AnnotationToolNumber

} // namespace Ostrane::Services
