#include "services/sticker/StickerArchiveStore.h"
#include "base/util/ExceptionText.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "base/util/JsonTree.h"
#include "core/history/HistoryIndexFile.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::JsonTree;

namespace {

struct StoreHooks
{
    std::function<StickerArchiveStore::SnapshotList()> OpenStickers;
    std::function<bool()> Exiting;
    std::function<qint64()> NowMs;
    std::function<void(qint64)> Arm;
    std::optional<qint64> SyncDueAt;
};

StoreHooks& Hooks()
{
    static StoreHooks hooks;
    return hooks;
}

qint64 MonotonicNowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void ArmTimer(qint64 delayMs)
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { StickerArchiveStore::OnSessionSyncTimer(); });
    }
    timer->start(int(std::max<qint64>(0, delayMs)));
}

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    return file.readAll();
}

bool RemoveIfExists(const QString& path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

void StickerArchiveStore::SetOpenStickerSource(std::function<SnapshotList()> source)
{
    Hooks().OpenStickers = std::move(source);
}

void StickerArchiveStore::SetExitingProbe(std::function<bool()> probe)
{
    Hooks().Exiting = std::move(probe);
}

void StickerArchiveStore::SetSessionSyncClock(std::function<qint64()> nowMs, std::function<void(qint64)> arm)
{
    Hooks().NowMs = std::move(nowMs);
    Hooks().Arm = std::move(arm);
    Hooks().SyncDueAt.reset();
}

bool StickerArchiveStore::IsExiting()
{
    return Hooks().Exiting && Hooks().Exiting();
}

QString StickerArchiveStore::ArchiveDirectory()
{
    return Core::AppSettings::SettingsDirectory() + QStringLiteral("/history/贴图存档");
}

QString StickerArchiveStore::SessionPath()
{
    return Core::AppSettings::SettingsDirectory() + QStringLiteral("/history/active_stickers_session.json");
}

bool StickerArchiveStore::IsValidId(const QString& historyId)
{
    return Core::HistoryIndexFile::IsSafeId(historyId);
}

QString StickerArchiveStore::PathOf(const QString& historyId)
{
    return IsValidId(historyId) ? ArchiveDirectory() + u'/' + historyId + QStringLiteral(".json") : QString();
}

void StickerArchiveStore::KeepAside(const QString& path)
{
    // A hard link needs no read and survives the replacement of the file.
    const QByteArray aside = QFile::encodeName(path + QStringLiteral(".unreadable"));
    ::unlink(aside.constData());
    if (::link(QFile::encodeName(path).constData(), aside.constData()) != 0)
        AppLogger::Warn(QStringLiteral("StickerArchive: 无法保留读取失败的文件副本：") + path);
}

namespace {

// Before a file is replaced: one that does not parse is the user's only copy.
void KeepAsideIfUnreadable(const QString& path, void (*keep)(const QString&))
{
    if (!QFileInfo(path).isFile())
        return;
    try {
        (void)JsonTree::Parse(ReadWhole(path));
    } catch (const std::exception&) {
        keep(path);
    }
}

} // namespace

void StickerArchiveStore::TryWrite(const std::optional<StickerArchive>& archive)
{
    if (!archive || archive->HistoryId.isEmpty())
        return;
    try {
        const QString path = PathOf(archive->HistoryId);
        if (path.isEmpty())
            throw std::invalid_argument("历史 id 不是单个文件名：" + archive->HistoryId.toStdString());
        if (!QDir().mkpath(ArchiveDirectory()))
            throw std::runtime_error("无法创建存档目录");
        const QByteArray bytes = Serialize(*archive);
        KeepAsideIfUnreadable(path, &KeepAside);
        Core::AtomicFile::Write(path, bytes);
        AppLogger::Info(QStringLiteral("StickerArchive: 已存档贴图 ") + archive->HistoryId + QStringLiteral(" kind=") +
                        archive->Kind + QStringLiteral(" 图元=") + QString::number(archive->Shapes.size()) +
                        QStringLiteral(" 文字层=") + QString::number(archive->Texts.size()) + QStringLiteral(" 窗口=") +
                        QString::number(archive->State.W) + u'x' + QString::number(archive->State.H) +
                        QStringLiteral(" scale=") + QString::number(archive->State.Scale, 'f', 3));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 写存档失败（不影响贴图关闭）。") + Core::ExceptionText(error));
    }
}

std::optional<StickerArchive> StickerArchiveStore::TryRead(const QString& historyId)
{
    if (historyId.isEmpty())
        return std::nullopt;
    const QString path = PathOf(historyId);
    if (path.isEmpty()) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 读存档失败 ") + historyId +
                        QStringLiteral(" — 历史 id 不是单个文件名"));
        return std::nullopt;
    }
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        std::optional<JsonTree> root;
        try {
            root = JsonTree::Parse(ReadWhole(path));
        } catch (const std::exception&) {
            KeepAside(path);
            throw;
        }
        std::optional<StickerArchive> archive = ReadArchive(*root, historyId);
        if (archive && !IsValidId(archive->HistoryId))
            throw std::invalid_argument("存档 id 不是单个文件名：" + archive->HistoryId.toStdString());
        return archive;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 读存档失败 ") + historyId + QStringLiteral(" — ") +
                        Core::ExceptionText(error));
        return std::nullopt;
    }
}

QList<StickerArchive> StickerArchiveStore::LoadAll()
{
    QList<StickerArchive> archives;
    const QDir folder(ArchiveDirectory());
    if (!folder.exists())
        return archives;
    try {
        const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files) {
            if (std::optional<StickerArchive> archive = TryRead(file.completeBaseName()))
                archives.append(std::move(*archive));
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 枚举存档目录失败。") + Core::ExceptionText(error));
    }
    return archives;
}

void StickerArchiveStore::TryDelete(const QString& historyId)
{
    if (historyId.isEmpty())
        return;
    const QString path = PathOf(historyId);
    if (path.isEmpty()) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 删除存档失败 ") + historyId +
                        QStringLiteral(" — 历史 id 不是单个文件名"));
        return;
    }
    QFile file(path);
    if (file.exists() && !file.remove())
        AppLogger::Warn(QStringLiteral("StickerArchive: 删除存档失败 ") + historyId + QStringLiteral(" — ") +
                        file.errorString());
}

void StickerArchiveStore::SaveActiveSession()
{
    try {
        const SnapshotList snapshots = Hooks().OpenStickers ? Hooks().OpenStickers() : SnapshotList();
        QList<QByteArray> elements;
        for (const auto& snapshot : snapshots) {
            try {
                const std::optional<StickerArchive> archive = snapshot ? snapshot() : std::nullopt;
                if (!archive || archive->HistoryId.isEmpty())
                    continue;
                if (!IsValidId(archive->HistoryId))
                    throw std::invalid_argument("历史 id 不是单个文件名：" + archive->HistoryId.toStdString());
                elements.append(Serialize(*archive));
            } catch (const std::exception& error) {
                // One sticker that cannot be archived stays out; the rest are kept.
                AppLogger::Warn(QStringLiteral("StickerArchiveStore.SaveActiveSession 异常: ") +
                                Core::ExceptionText(error));
            }
        }
        const QString path = SessionPath();
        if (elements.isEmpty()) {
            RemoveIfExists(path);
            return;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("无法创建 history 目录");
        const QByteArray bytes = '[' + elements.join(',') + ']';
        KeepAsideIfUnreadable(path, &KeepAside);
        Core::AtomicFile::Write(path, bytes);
        AppLogger::Info(QStringLiteral("StickerArchiveStore.SaveActiveSession: 已保存 ") +
                        QString::number(elements.size()) + QStringLiteral(" 张活跃贴图会话"));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerArchiveStore.SaveActiveSession 异常: ") + Core::ExceptionText(error));
    }
}

QList<StickerArchive> StickerArchiveStore::LoadActiveSession()
{
    QList<StickerArchive> archives;
    const QString path = SessionPath();
    if (!QFileInfo::exists(path))
        return archives;
    JsonTree root;
    try {
        try {
            root = JsonTree::Parse(ReadWhole(path));
        } catch (const std::exception&) {
            KeepAside(path);
            throw;
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerArchiveStore.LoadActiveSession 异常: ") + Core::ExceptionText(error));
        return archives;
    }
    if (!root.IsArray())
        return archives;
    const QList<JsonTree>& elements = root.Elements();
    for (qsizetype index = 0; index < elements.size(); ++index) {
        const JsonTree& element = elements.at(index);
        QString id;
        try {
            if (!element.IsObject())
                throw std::invalid_argument("不是对象");
            const JsonTree* idValue = element.Member(u"id");
            if (idValue && !idValue->IsString() && !idValue->IsNull())
                throw std::invalid_argument("id 不是字符串");
            id = idValue && idValue->IsString() ? idValue->Text() : QString();
            std::optional<StickerArchive> archive = ReadArchive(element, id);
            if (!archive || archive->HistoryId.isEmpty())
                continue;
            if (!IsValidId(archive->HistoryId))
                throw std::invalid_argument("历史 id 不是单个文件名");
            archives.append(std::move(*archive));
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("StickerArchiveStore.LoadActiveSession 异常: 第 ") + QString::number(index) +
                            QStringLiteral(" 项 id=") + (id.isEmpty() ? QStringLiteral("-") : id) +
                            QStringLiteral(" 已跳过 — ") + Core::ExceptionText(error));
        }
    }
    return archives;
}

void StickerArchiveStore::ClearActiveSession()
{
    RemoveIfExists(SessionPath());
}

void StickerArchiveStore::RequestSessionSync()
{
    if (IsExiting())
        return;
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [] {
        if (IsExiting())
            return;
        StoreHooks& hooks = Hooks();
        const qint64 now = hooks.NowMs ? hooks.NowMs() : MonotonicNowMs();
        hooks.SyncDueAt = now + SessionSyncDelayMs;
        if (hooks.Arm)
            hooks.Arm(SessionSyncDelayMs);
        else
            ArmTimer(SessionSyncDelayMs);
    });
}

void StickerArchiveStore::OnSessionSyncTimer()
{
    StoreHooks& hooks = Hooks();
    if (!hooks.SyncDueAt)
        return;
    const qint64 now = hooks.NowMs ? hooks.NowMs() : MonotonicNowMs();
    if (now < *hooks.SyncDueAt) {
        const qint64 rest = *hooks.SyncDueAt - now;
        if (hooks.Arm)
            hooks.Arm(rest);
        else
            ArmTimer(rest);
        return;
    }
    hooks.SyncDueAt.reset();
    if (!IsExiting())
        SaveActiveSession();
}

} // namespace Ostrane::Services
