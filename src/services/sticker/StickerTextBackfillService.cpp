#include "services/sticker/StickerTextBackfillService.h"
#include "base/util/ExceptionText.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QSet>
#include <QtConcurrent>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::CaptureHistoryStore;

namespace {

QMutex& TriedLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

QString StickerTextBackfillService::TriedPath()
{
    return Core::AppSettings::SettingsDirectory() + QStringLiteral("/history/ocr_tried.txt");
}

QStringList StickerTextBackfillService::LoadTriedIds()
{
    QStringList ids;
    try {
        QFile file(TriedPath());
        if (!file.exists())
            return ids;
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QString text = QString::fromUtf8(file.readAll());
        for (const QStringView line : QStringView(text).split(u'\n')) {
            const QStringView id = line.trimmed();
            if (!id.isEmpty())
                ids.append(id.toString());
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerTextBackfill: 读取补跑名单失败，本轮按空名单处理 — ") +
                        Core::ExceptionText(error));
        ids.clear();
    }
    return ids;
}

void StickerTextBackfillService::PruneTried(const QStringList& tried)
{
    try {
        QSet<QString> existing;
        for (const Core::CaptureHistoryItemPtr& item : CaptureHistoryStore::LoadAll())
            existing.insert(item->Id());
        QStringList kept;
        for (const QString& id : tried) {
            if (existing.contains(id))
                kept.append(id);
        }
        if (kept.size() == tried.size())
            return;
        QByteArray bytes;
        for (const QString& id : std::as_const(kept))
            bytes += id.toUtf8() + '\n';
        const QMutexLocker locker(&TriedLock());
        Core::AtomicFile::Write(TriedPath(), bytes);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerTextBackfill: 剪枝补跑名单失败（不影响本轮）— ") +
                        Core::ExceptionText(error));
    }
}

void StickerTextBackfillService::MarkTried(const QString& id)
{
    try {
        const QMutexLocker locker(&TriedLock());
        QDir().mkpath(QFileInfo(TriedPath()).absolutePath());
        QFile file(TriedPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray line = id.toUtf8() + '\n';
        if (file.write(line) != line.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerTextBackfill: 写补跑名单失败 ") + id + QStringLiteral(" — ") +
                        Core::ExceptionText(error));
    }
}

QCoro::Task<void> StickerTextBackfillService::WaitUntilOcrQuietAsync(const Environment& environment)
{
    for (;;) {
        const QDateTime before = environment.LastOcrRequestUtc();
        co_await environment.Delay(QuietSpan);
        if (environment.LastOcrRequestUtc() == before)
            co_return;
    }
}

QCoro::Task<void> StickerTextBackfillService::RunAsync(Environment environment)
{
    try {
        co_await environment.Delay(StartDelay);
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        if (!settings ||
            Core::AppSettings::NormalizeCaptureHistoryMode(settings->CaptureHistoryMode) != QStringLiteral("On")) {
            AppLogger::Info(QStringLiteral("StickerTextBackfill: 贴图历史未开启收集，跳过补识别。"));
            co_return;
        }
        // The history index and the tried list are read (and pruned) on the
        // pool: a long history would hold up the UI thread.
        QFuture<QStringList> planning = QtConcurrent::run([] {
            const QStringList tried = LoadTriedIds();
            const QSet<QString> triedSet(tried.cbegin(), tried.cend());
            QStringList found;
            for (const Core::CaptureHistoryItemPtr& item : CaptureHistoryStore::LoadAll()) {
                if (found.size() >= MaxItemsPerRun)
                    break;
                if (item->Source() == Core::CaptureHistorySource::Sticker && item->Text().isEmpty() &&
                    !triedSet.contains(item->Id()))
                    found.append(item->Id());
            }
            PruneTried(tried);
            return found;
        });
        const QStringList pending = co_await planning;
        if (pending.isEmpty()) {
            AppLogger::Info(QStringLiteral("StickerTextBackfill: 没有待补识别的贴图记录。"));
            co_return;
        }
        // Asking for the engine now would start its download from this
        // background job and mark every item tried before it arrives.
        if (!environment.EngineReady || !environment.EngineReady() || !environment.Recognize) {
            AppLogger::Info(QStringLiteral("StickerTextBackfill: 文字识别组件未安装，本轮跳过，待补 ") +
                            QString::number(pending.size()) + QStringLiteral(" 条留待下次。"));
            co_return;
        }
        AppLogger::Info(QStringLiteral("StickerTextBackfill: 待补贴图 ") + QString::number(pending.size()) +
                        QStringLiteral(" 条，开始空闲补跑。"));
        int filled = 0;
        int without = 0;
        for (const QString& id : std::as_const(pending)) {
            const std::optional<QString> path = CaptureHistoryStore::FirstExisting(CaptureHistoryStore::CandidatePaths(
                CaptureHistoryStore::HistoryDirectory(), id, QStringLiteral(".png")));
            if (!path) {
                MarkTried(id);
                ++without;
                continue;
            }
            co_await WaitUntilOcrQuietAsync(environment);
            if (!environment.EngineReady()) {
                AppLogger::Info(QStringLiteral("StickerTextBackfill: 文字识别组件已不可用，本轮提前结束。"));
                break;
            }
            QString text;
            try {
                const QString imagePath = *path;
                QFuture<QImage> loading =
                    QtConcurrent::run([imagePath] { return CaptureHistoryStore::LoadBitmapDetached(imagePath); });
                const QImage bitmap = co_await loading;
                if (bitmap.isNull())
                    throw std::runtime_error("无法读取图片");
                text = (co_await environment.Recognize(bitmap)).value_or(QString());
            } catch (const std::exception& error) {
                AppLogger::Warn(QStringLiteral("StickerTextBackfill: 单条识别失败 ") + id + QStringLiteral(" — ") +
                                Core::ExceptionText(error));
                text.clear();
            }
            MarkTried(id);
            if (text.trimmed().isEmpty()) {
                ++without;
            } else {
                CaptureHistoryStore::TrySetText(id, text);
                ++filled;
            }
            co_await environment.Delay(PauseAfterItem);
        }
        AppLogger::Info(QStringLiteral("StickerTextBackfill: 本轮结束，补出文字 ") + QString::number(filled) +
                        QStringLiteral(" 条 / 无文字或失败 ") + QString::number(without) + QStringLiteral(" 条。"));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerTextBackfill 异常：") + Core::ExceptionText(error));
    }
}

QCoro::Task<void> StickerTextBackfillService::RunScheduledAsync()
{
    Environment environment;
    environment.Delay = [](std::chrono::milliseconds span) -> QCoro::Task<void> { co_await QCoro::sleepFor(span); };
    environment.LastOcrRequestUtc = [] { return CaptureSession::LastOcrRequestUtc(); };
    // The recognition engine is not part of this build.
    environment.EngineReady = [] { return false; };
    co_await RunAsync(std::move(environment));
}

} // namespace Ostrane::Services
