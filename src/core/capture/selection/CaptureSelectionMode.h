#pragma once

#include <QMetaType>

#include <cstdint>

namespace Ostrane::Core::Capture {

// How the user selects: a rectangle, or a free-form path drawn node by node
// (Pen) or in one stroke (Freehand). The value 1 is not used.
enum class CaptureSelectionMode : std::int32_t
{
    Rectangle = 0,
    Pen = 2,
    Freehand = 3,
};

} // namespace Ostrane::Core::Capture

Q_DECLARE_METATYPE(Ostrane::Core::Capture::CaptureSelectionMode)
