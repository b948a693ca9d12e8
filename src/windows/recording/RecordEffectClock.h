#pragma once

#include <QtGlobal>

#include <chrono>

namespace Ostrane::Windows {

// Milliseconds of the steady clock: the effects' default time source, only
// ever compared with itself.
inline qint64 RecordEffectNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Ostrane::Windows
