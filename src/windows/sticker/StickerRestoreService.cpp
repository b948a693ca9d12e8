#include "windows/sticker/StickerRestoreService.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/sticker/StickerArchiveStore.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QImageReader>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::CaptureHistoryStore;
using Services::StickerArchive;
using Services::StickerArchiveStore;

namespace {

std::optional<QString> HistoryImageOf(const QString& id)
{
    return CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(id));
}

} // namespace

bool StickerRestoreService::ClampArchivedGeometry(StickerArchive& archive, QSize sourceSize, double s)
{
    StickerArchive::StateFields& state = archive.State;
    const StickerArchive::StateFields before = state;
    const double scale = std::isfinite(state.Scale) && state.Scale > 0 ? state.Scale : 1.0;
    // The archive may come from a monitor of another DPI: its margin is allowed
    // at the largest scale a display has.
    const double margin = 2 * StickerWindow::ShadowMarginDip * std::max(s, MaxDisplayScale);
    const auto windowLimit = [&](int sourcePx) {
        const double content = std::max(20.0 * s, std::round(std::max(0, sourcePx) * scale));
        return int(std::min<double>(MaxWindowPx, std::ceil(content + margin)));
    };
    state.W = std::clamp(state.W, 0, windowLimit(sourceSize.width()));
    state.H = std::clamp(state.H, 0, windowLimit(sourceSize.height()));
    state.X = std::clamp(state.X, -MaxPositionPx, MaxPositionPx);
    state.Y = std::clamp(state.Y, -MaxPositionPx, MaxPositionPx);
    // The thumbnail shows a part of the content: its offset lies within it.
    const double rangeX = std::max(0, sourceSize.width()) * scale / std::max(s, 0.01);
    const double rangeY = std::max(0, sourceSize.height()) * scale / std::max(s, 0.01);
    state.ThumbVpX = std::isfinite(state.ThumbVpX) ? std::clamp(state.ThumbVpX, -rangeX, rangeX) : 0;
    state.ThumbVpY = std::isfinite(state.ThumbVpY) ? std::clamp(state.ThumbVpY, -rangeY, rangeY) : 0;
    if (state == before)
        return false;
    AppLogger::Warn(QStringLiteral("StickerRestore: 存档尺寸超出贴图可有范围，已收紧 ") + archive.HistoryId +
                    QStringLiteral(" 窗口=%1x%2→%3x%4 位置=(%5,%6)→(%7,%8)")
                        .arg(before.W)
                        .arg(before.H)
                        .arg(state.W)
                        .arg(state.H)
                        .arg(before.X)
                        .arg(before.Y)
                        .arg(state.X)
                        .arg(state.Y));
    return true;
}

bool StickerRestoreService::TryRestore(const StickerArchive& source, const QString& imagePath, bool countsAsUse)
{
    try {
        QImage clean;
        if (const std::optional<QString> cleanPath = CaptureHistoryStore::ResolveCleanImagePath(source.HistoryId))
            clean = CaptureHistoryStore::LoadBitmapDetached(*cleanPath);
        const QImage image = CaptureHistoryStore::LoadBitmapDetached(imagePath);
        if (image.isNull()) {
            // The reader says why: truncated, or beyond its allocation limit.
            QImageReader reader(imagePath);
            (void)reader.read();
            AppLogger::Warn(QStringLiteral("StickerRestore: 历史底图无法读取，保留存档 ") + source.HistoryId +
                            QStringLiteral(" — ") + reader.errorString());
            return false;
        }
        StickerArchive archive = source;
        auto* sticker = new StickerWindow(image, std::nullopt, std::nullopt, clean, archive.Shapes, 0);
        ClampArchivedGeometry(archive, image.size(), sticker->SafeScaling());
        sticker->SetRestoredTexts(archive.Texts);
        sticker->SetCountsAsUse(countsAsUse);
        if (!archive.HistoryId.isEmpty())
            sticker->SetHistoryId(archive.HistoryId);
        const StickerArchive::CardFields& card = archive.Card;
        if (card.ContentRadiusPx > 0 || card.StrokeWidthPx > 0 || card.BakedShadow)
            sticker->ApplyBakedCaptureEffects(
                Core::Capture::CardGeometry{float(card.ContentRadiusPx), float(card.StrokeWidthPx)}, card.BakedShadow);
        // The outer corner goes where it was before the window is shown.
        const int m = Core::SaturatingRoundToInt(StickerWindow::ShadowMarginDip * sticker->SafeScaling());
        sticker->SetStickerScreenPosition(QPoint(archive.State.X + m, archive.State.Y + m));
        sticker->show();
        sticker->raise();
        sticker->activateWindow();
        StickerFocusManager::SetFocus(sticker);
        const QPointer<StickerWindow> guarded(sticker);
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [guarded, archive] {
            if (guarded)
                guarded->ApplyArchiveState(archive);
        });
        AppLogger::Info(QStringLiteral("StickerRestore: 已恢复贴图 ") + archive.HistoryId + QStringLiteral(" kind=") +
                        archive.Kind + QStringLiteral(" 关闭于=") +
                        archive.ClosedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" 底图=") +
                        imagePath);
        return true;
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("StickerRestore: 创建贴图失败 ") + source.HistoryId, error);
        return false;
    }
}

QDateTime StickerRestoreService::SortKey(const StickerArchive& archive, const CreatedById* createdById)
{
    if (createdById && !archive.HistoryId.isEmpty()) {
        if (const auto found = createdById->constFind(archive.HistoryId); found != createdById->cend())
            return *found;
    }
    return archive.ClosedAt;
}

StickerRestoreService::CreatedById StickerRestoreService::BuildCreatedById()
{
    CreatedById map;
    for (const Core::CaptureHistoryItemPtr& item : CaptureHistoryStore::LoadAll()) {
        if (item && !item->Id().isEmpty())
            map.insert(item->Id(), item->Time());
    }
    return map;
}

void StickerRestoreService::NothingToRestore()
{
    AppLogger::Info(QStringLiteral("StickerRestore: 没有可恢复的贴图存档"));
    StickerToastWindow::ShowAtTopCore(QStringLiteral("没有可恢复的贴图"), true);
}

void StickerRestoreService::RestoreLast()
{
    try {
        QList<StickerArchive> candidates = StickerArchiveStore::LoadAll();
        QSet<QString> open;
        for (StickerWindow* sticker : StickerRegistry::Open()) {
            if (!sticker->HistoryId().isEmpty())
                open.insert(sticker->HistoryId());
        }
        candidates.removeIf([&](const StickerArchive& archive) { return open.contains(archive.HistoryId); });
        const QString mode = Core::AppSettings::Load()->StickerRestoreSortMode;
        const std::optional<CreatedById> created =
            mode.compare(u"Created", Qt::CaseInsensitive) == 0 ? std::optional(BuildCreatedById()) : std::nullopt;
        const CreatedById* map = created ? &*created : nullptr;
        while (!candidates.isEmpty()) {
            qsizetype newest = 0;
            QDateTime newestKey = SortKey(candidates.first(), map);
            for (qsizetype i = 1; i < candidates.size(); ++i) {
                const QDateTime key = SortKey(candidates.at(i), map);
                // An unset date is the earliest of all.
                if (key.isValid() && (!newestKey.isValid() || key > newestKey)) {
                    newest = i;
                    newestKey = key;
                }
            }
            const StickerArchive archive = candidates.takeAt(newest);
            const std::optional<QString> image = HistoryImageOf(archive.HistoryId);
            if (!image) {
                AppLogger::Info(QStringLiteral("StickerRestore: 存档对应的历史图片已不存在，清档 ") +
                                archive.HistoryId);
                StickerArchiveStore::TryDelete(archive.HistoryId);
                continue;
            }
            if (TryRestore(archive, *image, true))
                return;
        }
        NothingToRestore();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("StickerRestore: 恢复贴图异常"), error);
        NothingToRestore();
    }
}

int StickerRestoreService::RestoreActiveSession()
{
    int restored = 0;
    try {
        const QList<StickerArchive> session = StickerArchiveStore::LoadActiveSession();
        StickerArchiveStore::ClearActiveSession();
        if (session.isEmpty())
            return 0;
        for (const StickerArchive& archive : session) {
            if (archive.HistoryId.isEmpty())
                continue;
            const std::optional<QString> image = HistoryImageOf(archive.HistoryId);
            if (!image) {
                AppLogger::Info(QStringLiteral("StickerRestore.RestoreActiveSession: 历史底图已不存在，跳过 ") +
                                archive.HistoryId);
                continue;
            }
            if (TryRestore(archive, *image, false))
                ++restored;
        }
        AppLogger::Info(QStringLiteral("StickerRestore: 成功恢复会话贴图 ") + QString::number(restored) + u'/' +
                        QString::number(session.size()) + QStringLiteral(" 张"));
        return restored;
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("StickerRestore: 恢复活跃贴图会话异常"), error);
        return 0;
    }
}

} // namespace Ostrane::Windows
