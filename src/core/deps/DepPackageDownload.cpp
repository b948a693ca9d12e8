#include "core/deps/DepPackageDownload.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "core/deps/DepDownloadErrors.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyFailedException.h"
#include "core/net/HttpClient.h"
#include "core/update/ReleaseChannel.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>
#include <limits>
#include <memory>

namespace Ostrane::Core {

namespace {

const QString HashMismatch = QStringLiteral("组件包校验不通过（下载内容不完整），正在重试");

QCoro::Task<QString> HashOnWorker(QString path)
{
    QFuture<QString> hashing = QtConcurrent::run([path] { return DependencyCatalog::Sha256File(path); });
    const QString hash = co_await hashing;
    co_return hash;
}

bool SameHash(const QString& actual, const QString& expected)
{
    return !actual.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
}

void WriteAll(QFile& file, const QByteArray& piece)
{
    for (qsizetype at = 0; at < piece.size(); at += DepPackageDownload::PieceBytes) {
        const qsizetype length = std::min<qsizetype>(DepPackageDownload::PieceBytes, piece.size() - at);
        if (file.write(piece.constData() + at, length) != length)
            throw DiskWriteError(QStringLiteral("写入 ") + file.fileName() + QStringLiteral(" 失败：") +
                                 file.errorString());
    }
}

// A failure that came before or instead of the response headers.
[[noreturn]] void ThrowNoAnswer(const Net::HttpStream& stream, const std::stop_token& cancel)
{
    switch (stream.Outcome()) {
    case Net::HttpOutcome::Canceled:
        if (cancel.stop_requested())
            throw OperationCanceledError();
        throw RequestTimeoutError(QStringLiteral("请求被终止"));
    case Net::HttpOutcome::TimedOut:
        throw RequestTimeoutError(QStringLiteral("等待服务器响应超时"));
    default:
        throw HttpRequestError(stream.ErrorText());
    }
}

} // namespace

QString DepPackageDownload::ZipPath(const DepPackageDef& package)
{
    return QDir(DependencyCatalog::DownloadDir()).filePath(package.File);
}

QString DepPackageDownload::PartialPath(const DepPackageDef& package)
{
    return ZipPath(package) + QStringLiteral(".part");
}

QCoro::Task<QString> DepPackageDownload::DownloadZipAsync(DepPackageDef package, QString id, Reporter reporter,
                                                          Limits limits, std::stop_token cancel)
{
    if (!QDir().mkpath(DependencyCatalog::DownloadDir()))
        throw DiskWriteError(QStringLiteral("无法创建下载目录"));
    const QString zip = ZipPath(package);
    const QString part = PartialPath(package);
    const QFileInfo existing(zip);
    if (existing.isFile() && existing.size() == package.Size) {
        QCoro::Task<QString> hashing = HashOnWorker(zip);
        const QString hash = co_await std::move(hashing);
        if (SameHash(hash, package.Sha256)) {
            AppLogger::Info(QStringLiteral("Deps: ") + id + QStringLiteral(" 本机已有完整组件包，跳过下载直接解包"));
            co_return zip;
        }
    }
    for (int attempt = 1;; ++attempt) {
        bool retry = false;
        try {
            QCoro::Task<void> fetching = FetchOnceAsync(package, reporter, limits, cancel);
            co_await std::move(fetching);
            QCoro::Task<QString> hashing = HashOnWorker(part);
            const QString hash = co_await std::move(hashing);
            if (!SameHash(hash, package.Sha256))
                throw DependencyFailedException(HashMismatch);
            QFile::remove(zip);
            if (!QFile::rename(part, zip))
                throw DiskWriteError(QStringLiteral("无法把下载好的组件包改名为 ") + zip);
            co_return zip;
        } catch (const DependencyFailedException&) {
            if (attempt >= 2)
                throw;
            retry = true;
        }
        if (retry) {
            QFile::remove(part);
            if (reporter.Retrying)
                reporter.Retrying();
        }
    }
}

QCoro::Task<void> DepPackageDownload::FetchOnceAsync(const DepPackageDef& package, const Reporter& reporter,
                                                     const Limits& limits, std::stop_token cancel)
{
    const QString part = PartialPath(package);
    bool restarted = false;
    for (;;) {
        qint64 resume = 0;
        if (!restarted && QFileInfo::exists(part)) {
            resume = QFileInfo(part).size();
            if (resume > package.Size) {
                QFile::remove(part);
                resume = 0;
            }
        }
        Net::HttpRequest request = ReleaseChannel::CreateRequest(
            ReleaseChannel::FileUrl(ReleaseChannel::ComponentBase(), package.File), limits.HeaderTimeout);
        request.TimeoutEndsAtHeaders = true;
        request.IdleTimeout = limits.IdleTimeout;
        request.MaxBodyBytes = std::numeric_limits<qint64>::max();
        request.StreamBufferBytes = PieceBytes;
        // Byte ranges count the stored bytes, never a recompressed body.
        request.Headers.append({QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")});
        if (resume >= 1)
            request.Headers.append({QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(resume) + '-'});

        QFuture<std::shared_ptr<Net::HttpStream>> opening =
            Net::HttpClient::Shared().OpenStreamAsync(std::move(request), cancel);
        const std::shared_ptr<Net::HttpStream> stream = co_await opening;
        const int status = stream->Status();
        if (status == 0)
            ThrowNoAnswer(*stream, cancel);
        if (status == 416) {
            QFile::remove(part);
            if (restarted)
                throw DependencyFailedException(QStringLiteral("组件包已更新，请重试"));
            restarted = true;
            continue;
        }
        if (status < 200 || status > 299)
            throw DependencyFailedException(QStringLiteral("服务器返回 HTTP ") + QString::number(status));

        bool lengthKnown = false;
        const qint64 length = stream->Header(QByteArrayLiteral("Content-Length")).trimmed().toLongLong(&lengthKnown);
        qint64 done = 0;
        qint64 total = 0;
        QFile file(part);
        QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
        if (status == 206) {
            done = resume;
            total = (lengthKnown ? length : 0) + resume;
            mode |= QIODevice::Append;
        } else {
            total = lengthKnown && length >= 1 ? length : package.Size;
            mode |= QIODevice::Truncate;
        }
        // A server that sends past what it announced, or past the package,
        // never ends on its own.
        qint64 bound = std::numeric_limits<qint64>::max();
        if (lengthKnown)
            bound = total;
        if (package.Size > 0)
            bound = std::min(bound, package.Size);
        if (!file.open(mode))
            throw DiskWriteError(QStringLiteral("无法打开 ") + part + QStringLiteral("：") + file.errorString());
        if (reporter.Restart)
            reporter.Restart(done, total);

        for (;;) {
            QFuture<std::optional<QByteArray>> reading = stream->ReadAsync();
            const std::optional<QByteArray> piece = co_await reading;
            if (!piece)
                break;
            WriteAll(file, *piece);
            done += piece->size();
            if (done > bound)
                throw DependencyFailedException(HashMismatch);
            if (reporter.Progress)
                reporter.Progress(done, total);
        }
        file.close();
        switch (stream->Outcome()) {
        case Net::HttpOutcome::Completed:
            break;
        case Net::HttpOutcome::Canceled:
            if (cancel.stop_requested())
                throw OperationCanceledError();
            throw RequestTimeoutError(QStringLiteral("请求被终止"));
        case Net::HttpOutcome::TimedOut:
            throw RequestTimeoutError(QStringLiteral("下载长时间没有数据"));
        default:
            if (done < total)
                throw DependencyFailedException(QStringLiteral("连接中断"));
            throw HttpRequestError(stream->ErrorText());
        }
        if (done < total)
            throw DependencyFailedException(QStringLiteral("连接中断"));
        co_return;
    }
}

} // namespace Ostrane::Core
