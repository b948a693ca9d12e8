#include "core/update/UpdateService.h"

#include "base/util/OperationCanceledError.h"
#include "core/net/HttpClient.h"
#include "core/update/ReleaseChannel.h"

#include <QCoroFuture>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVersionNumber>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString TextField(const QJsonObject& root, const char* key)
{
    const QJsonValue value = root.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        Fail(QStringLiteral("版本清单格式无效：") + QLatin1StringView(key) + QStringLiteral(" 不是文本"));
    return value.toString();
}

int BuildField(const QJsonObject& root)
{
    const QJsonValue value = root.value(QLatin1StringView("build"));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        Fail(QStringLiteral("版本清单格式无效：build 不是 32 位整数"));
    return static_cast<int>(number);
}

bool IsDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

void ThrowOutcome(Net::HttpOutcome outcome, const QString& errorText, const std::stop_token& cancel)
{
    if (outcome == Net::HttpOutcome::Canceled && cancel.stop_requested())
        throw OperationCanceledError();
    if (outcome == Net::HttpOutcome::TimedOut)
        Fail(QStringLiteral("连接更新服务器超时"));
    Fail(errorText.isEmpty() ? Net::ToString(outcome) : errorText);
}

struct LocalVersion
{
    QString Text = QStringLiteral("0.0.0");
    int Build = 0;
};

const LocalVersion& Local()
{
    // Thread-safe once per process.
    static const LocalVersion local = [] {
        LocalVersion version;
        const QVersionNumber number = QVersionNumber::fromString(QCoreApplication::applicationVersion());
        if (number.isNull())
            return version;
        version.Text =
            QStringLiteral("%1.%2.%3").arg(number.majorVersion()).arg(number.minorVersion()).arg(number.microVersion());
        version.Build = number.majorVersion() * 10000 + number.minorVersion() * 100 + number.microVersion();
        return version;
    }();
    return local;
}

} // namespace

UpdateInfo UpdateService::Parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        Fail(QStringLiteral("版本清单格式无效"));
    const QJsonObject root = document.object();
    UpdateInfo info;
    info.Name = TextField(root, "name");
    info.Version = TextField(root, "version");
    info.DownloadUrl = TextField(root, "download_url");
    info.Sha256 = TextField(root, "sha256");
    info.UpdatedAt = TextField(root, "updated_at");
    info.Changelog = TextField(root, "changelog");
    info.Build = BuildField(root);
    const QJsonValue force = root.value(QLatin1StringView("force_update"));
    info.ForceUpdate = force.isBool() && force.toBool();
    return info;
}

QCoro::Task<UpdateInfo> UpdateService::CheckAsync(std::stop_token cancel)
{
    Net::HttpRequest request =
        ReleaseChannel::CreateRequest(ReleaseChannel::FileUrl(ReleaseChannel::UpdateBase(), ManifestName), 10s);
    QFuture<Net::HttpResponse> sending = Net::HttpClient::Shared().SendAsync(std::move(request), cancel);
    const Net::HttpResponse response = co_await sending;
    if (response.Outcome != Net::HttpOutcome::Completed)
        ThrowOutcome(response.Outcome, response.ErrorText, cancel);
    if (response.Status < 200 || response.Status > 299)
        Fail(QStringLiteral("版本服务器返回 HTTP ") + QString::number(response.Status));
    UpdateInfo info = Parse(response.Body);
    co_return info;
}

QCoro::Task<void> UpdateService::DownloadAsync(UpdateInfo info, QString destination, Progress progress,
                                               std::stop_token cancel)
{
    if (!IsDigest(info.Sha256))
        Fail(InvalidDigestText);
    const QUrl url(info.DownloadUrl, QUrl::StrictMode);
    if (!url.isValid() || !ReleaseChannel::IsAllowedAddress(url))
        Fail(QStringLiteral("更新下载地址无效"));
    Net::HttpRequest request = ReleaseChannel::CreateRequest(url, 600s);
    request.TimeoutEndsAtHeaders = true;
    request.IdleTimeout = 60s;
    request.MaxBodyBytes = std::numeric_limits<qint64>::max();
    request.StreamBufferBytes = ChunkBytes * 4;
    request.Headers.append({QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")});

    QFuture<std::shared_ptr<Net::HttpStream>> opening =
        Net::HttpClient::Shared().OpenStreamAsync(std::move(request), cancel);
    const std::shared_ptr<Net::HttpStream> stream = co_await opening;
    if (stream->Status() == 0)
        ThrowOutcome(stream->Outcome(), stream->ErrorText(), cancel);
    if (stream->Status() < 200 || stream->Status() > 299)
        Fail(QStringLiteral("下载失败：服务器返回 HTTP ") + QString::number(stream->Status()));

    bool lengthKnown = false;
    const qint64 length = stream->Header(QByteArrayLiteral("Content-Length")).trimmed().toLongLong(&lengthKnown);
    const qint64 total = lengthKnown && length >= 0 ? length : -1;

    const QFileInfo target(destination);
    if (!QDir().mkpath(target.absolutePath()))
        Fail(QStringLiteral("无法创建文件夹：") + target.absolutePath());
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("无法写入 ") + destination + QStringLiteral("：") + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 done = 0;
    qint64 reported = 0;
    for (;;) {
        QFuture<std::optional<QByteArray>> reading = stream->ReadAsync();
        const std::optional<QByteArray> piece = co_await reading;
        if (!piece)
            break;
        for (qsizetype at = 0; at < piece->size(); at += ChunkBytes) {
            const QByteArrayView chunk =
                QByteArrayView(*piece).sliced(at, std::min<qsizetype>(ChunkBytes, piece->size() - at));
            if (file.write(chunk.data(), chunk.size()) != chunk.size())
                Fail(QStringLiteral("写入更新文件失败：") + file.errorString());
            hash.addData(chunk);
            done += chunk.size();
            if (progress && (done - reported >= ReportStepBytes || done == total)) {
                progress(done, total);
                reported = done;
            }
        }
    }
    if (!file.flush())
        Fail(QStringLiteral("写入更新文件失败：") + file.errorString());
    file.close();
    const Net::HttpOutcome outcome = stream->Outcome();
    if (outcome == Net::HttpOutcome::Canceled || outcome == Net::HttpOutcome::TimedOut)
        ThrowOutcome(outcome, stream->ErrorText(), cancel);
    if (total >= 0 && done != total)
        Fail(IncompleteText);
    if (outcome != Net::HttpOutcome::Completed)
        ThrowOutcome(outcome, stream->ErrorText(), cancel);
    if (QString::fromLatin1(hash.result().toHex()).compare(info.Sha256, Qt::CaseInsensitive) != 0)
        Fail(DigestMismatchText);
    if (progress)
        progress(done, total);
}

bool UpdateService::IsNativeExecutable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    if (header.size() < 20 || !header.startsWith("\x7f"
                                                 "ELF"))
        return false;
    const bool is64 = header[4] == 2;
    const bool littleEndian = header[5] == 1;
    const quint16 type = quint8(header[16]) | quint16(quint8(header[17])) << 8;
    const quint16 machine = quint8(header[18]) | quint16(quint8(header[19])) << 8;
    constexpr quint16 executable = 2;
    constexpr quint16 shared = 3; // position-independent executables
    constexpr quint16 x86_64 = 62;
    return is64 && littleEndian && (type == executable || type == shared) && machine == x86_64;
}

void UpdateService::LaunchSelfReplace(const QString& executable, const Starter& start)
{
    const QString fresh = executable + QStringLiteral(".new");
    // A file that cannot run here would leave no program to start.
    if (!IsNativeExecutable(fresh))
        Fail(NotExecutableText);
    const QByteArray freshPath = QFile::encodeName(fresh);
    const int descriptor = ::open(freshPath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        Fail(QStringLiteral("无法打开更新文件：") + fresh);
    const bool prepared = ::fchmod(descriptor, 0755) == 0 && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!prepared)
        Fail(QStringLiteral("无法准备更新文件：") + fresh);
    // The running process keeps its own file; the path gets the new one.
    if (std::rename(freshPath.constData(), QFile::encodeName(executable).constData()) != 0)
        Fail(QStringLiteral("无法替换程序文件：") + executable);
    if (const int folder = ::open(QFile::encodeName(QFileInfo(executable).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    const bool started = start ? start(executable)
                               : QProcess::startDetached(executable, {QStringLiteral("-restart-relay")},
                                                         QFileInfo(executable).absolutePath());
    if (!started)
        Fail(QStringLiteral("无法启动新版本程序"));
}

bool UpdateService::HasNewer(const std::optional<UpdateInfo>& info)
{
    return info && CurrentBuildNumber() < info->Build;
}

QString UpdateService::CurrentVersion()
{
    return Local().Text;
}

int UpdateService::CurrentBuildNumber()
{
    return Local().Build;
}

} // namespace Ostrane::Core
