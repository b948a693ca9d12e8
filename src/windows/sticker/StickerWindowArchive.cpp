// StickerWindow: the archive snapshot of its state and the replay of an
// archive onto a new sticker.

#include "base/util/ExceptionText.h"
#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerSharedText.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/history/CaptureHistoryStore.h"
#include "services/sticker/StickerArchiveStore.h"
#include "services/sticker/StickerGeometry.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerFocusManager.h"

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::SaturatingRoundToInt;
using Services::StickerArchive;
using Services::StickerArchiveStore;

namespace {} // namespace

void StickerWindow::FlushAnnotationImagesToHistory()
{
    if (m_historyId.isEmpty())
        return;
    // The history copy of a picture that is the source itself adds nothing,
    // and one already written for these pixels neither: every snapshot comes
    // here, and encoding a large picture each time stalled the sticker.
    const CleanCopyMark mark{m_historyId, m_cleanImage.cacheKey()};
    if (!m_cleanImage.isNull() && m_cleanImage.cacheKey() != m_sourceImage.cacheKey() && mark != m_cleanCopyWritten) {
        try {
            if (Core::CaptureHistoryStore::QueueCleanImage(m_historyId, m_cleanImage))
                m_cleanCopyWritten = mark;
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("StickerWindow.FlushAnnotationImagesToHistory 保存干净底图异常: ") +
                            Core::ExceptionText(error));
        }
    }
    // Changed annotations rewrite the history image: the composite, or the
    // clean picture when none is left.
    if (m_annotation->AnnotationsDirty()) {
        try {
            QImage picture = m_annotation->AcquireAnnotationCompositeForExport();
            if (picture.isNull())
                picture = !m_cleanImage.isNull() ? m_cleanImage : m_sourceImage;
            if (!picture.isNull() && Core::CaptureHistoryStore::TryUpdateImage(m_historyId, picture))
                m_annotation->ClearAnnotationsDirty();
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("StickerWindow.FlushAnnotationImagesToHistory 写历史图异常: ") +
                            Core::ExceptionText(error));
        }
    }
}

void StickerWindow::SaveArchiveSnapshot()
{
    if (m_closed)
        return;
    try {
        if (m_historyId.isEmpty())
            EnsureHistoryRecorded();
        if (m_historyId.isEmpty())
            return;
        FlushAnnotationImagesToHistory();
        // A canvas is kept as its merged board.
        if (m_canvasMode) {
            if (const QImage merged = m_canvas->SnapshotCanvas(); !merged.isNull())
                Core::CaptureHistoryStore::TryUpdateImage(m_historyId, merged);
        }
        if (const std::optional<StickerArchive> archive = BuildArchiveSnapshot()) {
            StickerArchiveStore::TryWrite(archive);
            StickerArchiveStore::RequestSessionSync();
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerWindow.SaveArchiveSnapshot 失败: ") + Core::ExceptionText(error));
    }
}

std::optional<StickerArchive> StickerWindow::BuildArchiveSnapshot()
{
    if (m_historyId.isEmpty())
        return std::nullopt;
    StickerArchive a;
    a.HistoryId = m_historyId;
    a.Kind = StickerKindTag();
    a.Text = m_text;
    a.ClosedAt = QDateTime::currentDateTime();
    a.State.Scale = m_scale;
    a.State.Locked = m_locked;
    a.State.Penetrate = m_clickThrough;
    a.State.Shadow = m_manualShadow;
    a.State.ShadowManual = m_shadowManuallySet;
    a.State.CaptureShadowIntent = m_captureShadowIntent;
    a.State.Thumbnail = m_thumbnailMode;
    if (m_thumbnailMode) {
        a.State.ThumbVpX = m_thumbnailOffset.x();
        a.State.ThumbVpY = m_thumbnailOffset.y();
    }

    const double s = SafeScaling();
    const double m = ShadowMarginDip * s;
    QRect native;
    const bool nativeRead = ReadWindowRect(native) && native.width() > 0 && native.height() > 0;
    QRect window;
    const bool viewportShown = m_envelopeActive && m_envelopeViewport.width() > 0;
    const bool overflows = viewportShown && (m_envelopeContent.width() > m_envelopeViewport.width() + 0.5 ||
                                             m_envelopeContent.height() > m_envelopeViewport.height() + 0.5);
    if (overflows) {
        // Content larger than its viewport is panned inside the real window.
        window = nativeRead ? native
                            : QRect(SaturatingRoundToInt(m_envelopeViewport.x() - m),
                                    SaturatingRoundToInt(m_envelopeViewport.y() - m),
                                    std::max(1, SaturatingRoundToInt(m_envelopeViewport.width() + 2 * m)),
                                    std::max(1, SaturatingRoundToInt(m_envelopeViewport.height() + 2 * m)));
    } else if (m_envelopeActive && m_envelopeContent.width() > 0 && m_envelopeContent.height() > 0) {
        // The enlarged gesture window is not the sticker's own size.
        window = QRect(
            SaturatingRoundToInt(m_envelopeContent.x() - m), SaturatingRoundToInt(m_envelopeContent.y() - m),
            std::max(1,
                     Services::StickerGeometry::SnapStablePx(m_envelopeContent.width() / s + 2 * ShadowMarginDip, s)),
            std::max(1,
                     Services::StickerGeometry::SnapStablePx(m_envelopeContent.height() / s + 2 * ShadowMarginDip, s)));
    } else if (m_closingWindowRect && m_closingWindowRect->width() > 0 && m_closingWindowRect->height() > 0) {
        window = *m_closingWindowRect;
    } else if (nativeRead) {
        window = native;
    } else {
        window = QRect(pos().x(), pos().y(), std::max(1, SaturatingRoundToInt(width() * s)),
                       std::max(1, SaturatingRoundToInt(height() * s)));
    }
    a.State.X = window.x();
    a.State.Y = window.y();
    a.State.W = window.width();
    a.State.H = window.height();

    a.Card.ContentRadiusPx = m_bakedCard.RadiusPx;
    a.Card.StrokeWidthPx = m_bakedCard.StrokePx;
    a.Card.BakedShadow = m_bakedShadowBand;
    a.Shapes = m_annotation->CurrentShapes();
    a.Texts = m_annotation->CurrentTexts();
    if (m_canvasMode) {
        a.State.Scale = 1;
        a.Text.reset();
        a.Card = {};
        a.Shapes.clear();
        a.Texts.clear();
    }
    return a;
}

void StickerWindow::RestoreAnnotationsFromArchive(const StickerArchive& archive)
{
    if (archive.Shapes.isEmpty() && archive.Texts.isEmpty())
        return;
    // Editable in the annotation session; baked at once so the sticker shows
    // them without entering the mode.
    m_restoredShapes = archive.Shapes;
    m_restoredTexts = archive.Texts;
    try {
        m_annotation->EnsureAnnotationSession();
        m_annotation->BakeAnnotationCompositeToDisplay();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerRestore: 标注回灌失败: ") + Core::ExceptionText(error));
    }
}

void StickerWindow::ApplyArchiveState(const StickerArchive& archive)
{
    if (m_closed)
        return;
    try {
        const double s = SafeScaling();
        const double maxScale = GetMaxScale();
        // A picture so long that even 0.2 is too large has one scale left.
        const double minScale = std::min(0.2, maxScale);
        const double stored = archive.State.Scale > 0 ? archive.State.Scale : 1.0;
        m_scale = std::clamp(stored, minScale, maxScale);
        ApplyScale(false);

        m_manualShadow = archive.State.Shadow;
        m_shadowManuallySet = archive.State.ShadowManual;
        m_captureShadowIntent = archive.State.CaptureShadowIntent;
        RestoreAnnotationsFromArchive(archive);

        SetStickerScreenPosition(QPoint(archive.State.X + SaturatingRoundToInt(ShadowMarginDip * s),
                                        archive.State.Y + SaturatingRoundToInt(ShadowMarginDip * s)));
        if (archive.State.Thumbnail) {
            m_thumbnailMode = true;
            m_thumbnailSizeGiven = true;
            ApplyScale(true);
            ApplyThumbnailStateImmediate(QPoint(archive.State.X, archive.State.Y), std::max(1.0, archive.State.W / s),
                                         std::max(1.0, archive.State.H / s), archive.State.ThumbVpX,
                                         archive.State.ThumbVpY);
        }
        if (archive.State.Locked)
            m_locked = true;
        if (archive.State.Penetrate) {
            ApplyMousePenetration(true);
            StickerFocusManager::ClearFocus(this);
        }
        ApplyShadow();
        UpdateContextMenuState();
        AppLogger::Info(QStringLiteral("StickerRestore: 已回灌现场 ") + m_historyId + QStringLiteral(" scale=") +
                        QString::number(m_scale, 'f', 3) + QStringLiteral(" 窗口=(") +
                        QString::number(archive.State.X) + u',' + QString::number(archive.State.Y) + u')' +
                        QString::number(archive.State.W) + u'x' + QString::number(archive.State.H) +
                        QStringLiteral(" 锁定=") + TrueFalseText(m_locked) + QStringLiteral(" 穿透=") +
                        TrueFalseText(m_clickThrough) + QStringLiteral(" 阴影=") + TrueFalseText(m_manualShadow) +
                        QStringLiteral(" 缩略=") + TrueFalseText(m_thumbnailMode) + QStringLiteral(" 图元=") +
                        QString::number(archive.Shapes.size()) + QStringLiteral(" 文字层=") +
                        QString::number(archive.Texts.size()));
        SaveArchiveSnapshot();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("StickerRestore: 回灌存档失败（贴图以默认状态留在屏幕上）。") +
                        Core::ExceptionText(error));
    }
}

} // namespace Ostrane::Windows
