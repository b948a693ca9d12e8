#pragma once

#include <QtGlobal>

namespace Ostrane::Platform {

// A pointer-sized opaque handle of the windowing system (an X window id here);
// 0 means none or failure.
using NativeHandle = quintptr;

} // namespace Ostrane::Platform
