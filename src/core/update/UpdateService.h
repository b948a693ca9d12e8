#pragma once

#include "core/update/UpdateInfo.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace Ostrane::Core {

// The program's own update: the release manifest on the update server, the
// download of the new executable with its digest checked, and the swap of
// the running executable for it. Any thread.
class UpdateService
{
public:
    UpdateService() = delete;

    static inline const QString ManifestName = QStringLiteral("version.json");
    static inline const QString InvalidDigestText = QStringLiteral("更新清单缺少有效的 SHA-256 校验值。");
    static inline const QString IncompleteText = QStringLiteral("更新下载未完成。");
    static inline const QString DigestMismatchText = QStringLiteral("更新文件的 SHA-256 校验失败。");
    static inline const QString NotExecutableText = QStringLiteral("更新文件不是本机可执行程序。");
    static constexpr qint64 ReportStepBytes = 524288;
    static constexpr qint64 ChunkBytes = 81920;

    // (bytes done, total bytes or -1 when the server sends no length).
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Starts the replaced executable; true when it was started.
    using Starter = std::function<bool(const QString& executable)>;

    // Fails with std::runtime_error: a status other than 2xx, no answer
    // within 10 s, a manifest that does not parse; OperationCanceledError
    // when cancel fires.
    static QCoro::Task<UpdateInfo> CheckAsync(std::stop_token cancel = {});
    // Parses a version.json body; throws std::runtime_error.
    static UpdateInfo Parse(const QByteArray& json);

    // Writes the release's executable to destination and checks its digest.
    // Fails with the texts above; a failed download leaves what it wrote.
    static QCoro::Task<void> DownloadAsync(UpdateInfo info, QString destination, Progress progress = {},
                                           std::stop_token cancel = {});

    // Puts executable + ".new" in place of executable and starts it with
    // "-restart-relay" (start, else a detached process). Throws
    // std::runtime_error with the reason and leaves the old file in place
    // when the new one is not an executable of this machine or the rename
    // fails. The running process keeps the file it was started from.
    static void LaunchSelfReplace(const QString& executable, const Starter& start = {});
    // An ELF executable (or position-independent one) for x86-64.
    static bool IsNativeExecutable(const QString& path);

    // The offered build is newer than the running one.
    static bool HasNewer(const std::optional<UpdateInfo>& info);

    // The application's version as three numbers, "0.0.0" without one.
    static QString CurrentVersion();
    // major * 10000 + minor * 100 + patch, 0 without a version.
    static int CurrentBuildNumber();
};

} // namespace Ostrane::Core
