#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>

namespace Ostrane::Core {

// The temporary folders of recordings: one session folder per recording
// below one private root, deleted when the clip is done with and swept at
// start-up when an earlier run left it behind.
class TempSpace
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 SweepAgeMs = 24LL * 3600 * 1000;

    TempSpace() = delete;

    // "rec" in the user's private temporary folder; not created by reading it.
    static QString Root();

    // A new, empty folder named by the local time, "yyyyMMdd-HHmmss", with
    // "_1", "_2" ... when that name is taken (the time read again for each
    // candidate). Throws std::runtime_error when no folder can be made.
    static QString CreateSessionDir(const Clock& now = &QDateTime::currentDateTime);

    // Deletes a session folder with everything inside; failures are only
    // logged. Anything but a direct sub-folder of Root() is refused.
    static void DeleteNow(const QString& folder);
    // The same after the delay, on a pool task; returns at once. The future
    // ends once the folder was dealt with.
    static QFuture<void> DeleteDelayed(const QString& folder, int delayMs);

    // Deletes the sub-folders of Root() last written more than 24 hours ago.
    static void SweepOnStartup();
};

} // namespace Ostrane::Core
