#pragma once

#include <QString>

namespace Ostrane::Core {

// The countdown choices before a recording starts.
class RecordCountdown
{
public:
    RecordCountdown() = delete;

    // One of 0, 1, 2, 3, 5, 10; anything else gives 3.
    static int Normalize(int seconds);
    // "无延迟" for 0, else "N 秒".
    static QString Label(int seconds);
};

} // namespace Ostrane::Core
