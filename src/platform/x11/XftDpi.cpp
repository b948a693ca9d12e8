#include "platform/x11/XftDpi.h"

#include <QList>

#include <cmath>

namespace Ostrane::Platform::X11 {

std::optional<double> XftDpi::Parse(const QByteArray& resources)
{
    std::optional<double> dpi;
    for (const QByteArray& line : resources.split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.startsWith("Xft.dpi:"))
            continue;
        bool ok = false;
        const double value = entry.mid(8).trimmed().toDouble(&ok);
        // A later entry overrides an earlier one, a bad one included.
        dpi = ok && std::isfinite(value) && value > 0 ? std::optional(value) : std::nullopt;
    }
    return dpi;
}

} // namespace Ostrane::Platform::X11
