#pragma once

#include <QByteArray>

#include <optional>

namespace Ostrane::Platform::X11 {

// The Xft.dpi resource of the root window's RESOURCE_MANAGER text, shared by
// every reader of the screen's resolution so that all agree.
class XftDpi
{
public:
    static constexpr double DefaultDpi = 96.0;

    XftDpi() = delete;

    // The last Xft.dpi entry, as in the resource database; none when there is
    // none or its value is not a finite number above 0 (an "inf" would scale
    // every size to infinity).
    static std::optional<double> Parse(const QByteArray& resources);
};

} // namespace Ostrane::Platform::X11
