#pragma once

#include <opencv2/core/types.hpp>

#include <array>

namespace Ostrane::Core::Capture {

// A text line's quadrilateral: top-left, top-right, bottom-right,
// bottom-left once ordered.
using OcrQuad = std::array<cv::Point2f, 4>;

} // namespace Ostrane::Core::Capture
