#include "core/recording/RecordCountdown.h"

namespace Ostrane::Core {

int RecordCountdown::Normalize(int seconds)
{
    switch (seconds) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 10:
        return seconds;
    default:
        return 3;
    }
}

QString RecordCountdown::Label(int seconds)
{
    return seconds == 0 ? QStringLiteral("无延迟") : QString::number(seconds) + QStringLiteral(" 秒");
}

} // namespace Ostrane::Core
