#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace Ostrane::App {

// Whether this process runs elevated, the launch markers a relaunched
// instance carries, and the relaunches. A marker makes the new instance wait
// for the single-instance lock instead of forwarding to the old one.
//
// This desktop has no elevation: any X client grabs keys and reads input
// whatever its user, so no process counts as elevated (root neither) and the
// elevated relaunch always fails with DesktopUnsupportedText.
class ElevationHelper
{
public:
    enum class RestartElevatedResult : qint32
    {
        Started = 0,
        Declined = 1,
        Failed = 2,
    };

    static constexpr QLatin1StringView AdminRelayMarker{"-admin-relay"};
    static constexpr QLatin1StringView AutostartElevatedMarker{"-autostart-elevated"};
    static constexpr QLatin1StringView DeadminRelayMarker{"-deadmin-relay"};
    static constexpr QLatin1StringView RestartRelayMarker{"-restart-relay"};

    static inline const QString DesktopUnsupportedText = QStringLiteral("当前桌面不支持管理员模式");

    ElevationHelper() = delete;

    // Asked once per process (logged once), then cached; any thread.
    static bool IsElevated();

    // Compared ignoring ASCII case.
    static bool HasLaunchMarker(const QStringList& arguments, QLatin1StringView marker);
    // The arguments without any of the four markers, order kept.
    static QStringList StripLaunchMarkers(const QStringList& arguments);

    // The running executable's full path, or the empty text.
    static QString ResolveExecutablePath();

    // An elevated copy with "-admin-relay"; error holds the reason unless
    // the copy was started.
    static RestartElevatedResult TryRestartElevated(QString& error);

    // Starts a new copy with "-restart-relay" in the executable's folder;
    // true when the process was started. The caller then ends this instance.
    static bool TryRestartSelf();
};

} // namespace Ostrane::App
