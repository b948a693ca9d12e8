#pragma once

#include "core/deps/DepPackageDef.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <stop_token>

namespace Ostrane::Core {

// Fetches one package ZIP from the component server into the download
// folder, resuming a partial file, and checks its SHA-256 with one retry from
// zero. Expected failures throw DependencyFailedException; a stop throws
// OperationCanceledError; others HttpRequestError, RequestTimeoutError or
// DiskWriteError.
class DepPackageDownload
{
public:
    static constexpr qint64 PieceBytes = 128 * 1024;

    struct Limits
    {
        // Up to the response headers.
        std::chrono::milliseconds HeaderTimeout = std::chrono::minutes(30);
        // Without a byte of body for this long the attempt ends as a time-out.
        std::chrono::milliseconds IdleTimeout = std::chrono::seconds(60);
    };

    struct Reporter
    {
        // A response began: its first sample.
        std::function<void(qint64 done, qint64 total)> Restart;
        // After every piece written.
        std::function<void(qint64 done, qint64 total)> Progress;
        // The first attempt failed; the second starts from zero.
        std::function<void()> Retrying;
    };

    // The path of a ZIP whose hash is the package's.
    static QCoro::Task<QString> DownloadZipAsync(DepPackageDef package, QString id, Reporter reporter, Limits limits,
                                                 std::stop_token cancel);

    static QString ZipPath(const DepPackageDef& package);
    static QString PartialPath(const DepPackageDef& package);

private:
    static QCoro::Task<void> FetchOnceAsync(const DepPackageDef& package, const Reporter& reporter,
                                            const Limits& limits, std::stop_token cancel);
};

} // namespace Ostrane::Core
