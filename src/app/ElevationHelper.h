#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace Ostrane::App {

// The launch markers a relaunched instance carries, and the plain restart
// with the same rights. A marker makes the new instance wait for the
// single-instance lock instead of forwarding to the old one.
class ElevationHelper
{
public:
    static constexpr QLatin1StringView AdminRelayMarker{"-admin-relay"};
    static constexpr QLatin1StringView AutostartElevatedMarker{"-autostart-elevated"};
    static constexpr QLatin1StringView DeadminRelayMarker{"-deadmin-relay"};
    static constexpr QLatin1StringView RestartRelayMarker{"-restart-relay"};

    ElevationHelper() = delete;

    // Compared ignoring ASCII case.
    static bool HasLaunchMarker(const QStringList& arguments, QLatin1StringView marker);
    // The arguments without any of the four markers, order kept.
    static QStringList StripLaunchMarkers(const QStringList& arguments);

    // The running executable's full path, or the empty text.
    static QString ResolveExecutablePath();

    // Starts a new copy with "-restart-relay" in the executable's folder;
    // true when the process was started. The caller then ends this instance.
    static bool TryRestartSelf();
};

} // namespace Ostrane::App
