#include "windows/sticker/StickerImageAdjustController.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "core/capture/StickerImageAdjust.h"
#include "core/history/CaptureHistoryStore.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QtConcurrent/QtConcurrentRun>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::Capture::StickerImageAdjust;

namespace {

QString Bool(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

StickerImageAdjustController::StickerImageAdjustController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

QString StickerImageAdjustController::FormatBrightness(int percent)
{
    return (percent > 0 ? QStringLiteral("+") : QString()) + QString::number(percent) + u'%';
}

QImage StickerImageAdjustController::CloneArgb(const QImage& bitmap)
{
    QImage copy = bitmap.convertToFormat(QImage::Format_ARGB32);
    copy.detach();
    if (copy.cacheKey() == bitmap.cacheKey())
        copy = bitmap.copy();
    return copy;
}

void StickerImageAdjustController::OnImageAdjustClick(const QString& tag)
{
    if (tag == u"rotR")
        ApplyImageAdjust([](const State& s) { return s.RotateClockwise(); });
    else if (tag == u"rotL")
        ApplyImageAdjust([](const State& s) { return s.RotateCounterClockwise(); });
    else if (tag == u"flipH")
        ApplyImageAdjust([](const State& s) { return s.ToggleFlipScreenH(); });
    else if (tag == u"flipV")
        ApplyImageAdjust([](const State& s) { return s.ToggleFlipScreenV(); });
    else if (tag == u"gray")
        ApplyImageAdjust([](const State& s) { return s.WithGrayscale(!s.Grayscale); });
    else if (tag == u"invert")
        ApplyImageAdjust([](const State& s) { return s.WithInvert(!s.Invert); });
    else if (tag == u"resetGeo")
        ApplyImageAdjust([](const State& s) { return s.ResetGeometry(); });
    else if (tag == u"resetAll")
        ApplyImageAdjust([](const State&) { return State(); });
}

void StickerImageAdjustController::OnBrightnessPresetClick(int percent)
{
    ApplyImageAdjust([percent](const State& s) { return s.WithBrightness(percent); });
}

void StickerImageAdjustController::ApplyImageAdjust(const Transform& transform)
{
    if (!m_sticker.IsImageSticker() || m_sticker.IsLocked())
        return;
    if (m_sticker.Cutout().MattingBusy() != 0 || m_sticker.TranslateBusy().load() != 0) {
        StickerToastWindow::ShowAtTopCore(QStringLiteral("正在处理中，请稍候…"), true);
        return;
    }
    try {
        m_sticker.FinalizeAnnotationForGeometryChange(QStringLiteral("图像处理"));
        bool merged = false;
        const bool annotated = m_sticker.HasAnyAnnotationContent();
        if (!m_baseline.isNull()) {
            if (annotated) {
                // The composite already shows the current adjustment: it
                // becomes the new starting point.
                QImage composite = m_sticker.AcquireAnnotationCompositeForExport();
                if (!composite.isNull()) {
                    m_baseline = CloneArgb(composite);
                    m_state = State();
                    merged = true;
                }
            }
        } else {
            QImage composite = annotated ? m_sticker.AcquireAnnotationCompositeForExport() : QImage();
            m_baseline = CloneArgb(composite.isNull() ? m_sticker.Image() : composite);
            m_state = State();
        }
        const State next = transform(m_state);
        if (next == m_state && !merged)
            return;
        ReplaceWithAdjustedImage(StickerImageAdjust::Apply(m_baseline, next));
        m_state = next;
        if (m_state.IsIdentity())
            m_baseline = QImage();
        PersistAdjustedImageToHistory();
        m_sticker.UpdateContextMenuState();
        if (merged)
            StickerToastWindow::ShowAtTopCore(QStringLiteral("已将标注合入图像"), true);
        AppLogger::Info(
            QStringLiteral("StickerWindow: 图像处理 → rot=%1 flipH=%2 flipV=%3 gray=%4 invert=%5 "
                           "bright=%6 size=%7x%8")
                .arg(m_state.RotationDeg)
                .arg(Bool(m_state.FlipH), Bool(m_state.FlipV), Bool(m_state.Grayscale), Bool(m_state.Invert))
                .arg(m_state.BrightnessPct)
                .arg(m_sticker.SourceWidth())
                .arg(m_sticker.SourceHeight()));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow.ApplyImageAdjust 异常"), exception);
        StickerToastWindow::ShowAtTop(QStringLiteral("图像处理失败"));
    }
}

void StickerImageAdjustController::ReplaceWithAdjustedImage(QImage bitmap)
{
    const Core::FlagGuard replacing(m_replacing);
    if (m_sticker.IsTransparentImage()) {
        m_sticker.ReplaceImage(std::move(bitmap), true);
    } else {
        const auto& card = m_sticker.BakedCard();
        m_sticker.ReplaceImage(std::move(bitmap), false, std::pair{card.RadiusPx, card.StrokePx},
                               m_sticker.HasBakedShadowBand(), m_sticker.HasBakedCaptureEffects(),
                               m_sticker.BakedBandWidth());
    }
}

void StickerImageAdjustController::PersistAdjustedImageToHistory()
{
    const QString id = m_sticker.HistoryId();
    const QImage& picture = m_sticker.Image();
    if (id.isEmpty() || picture.isNull())
        return;
    try {
        Core::CaptureHistoryStore::TryUpdateImage(id, picture);
        if (Core::CaptureHistoryStore::ResolveCleanImagePath(id)) {
            const QImage copy = CloneArgb(picture);
            (void)QtConcurrent::run([id, copy] { Core::CaptureHistoryStore::SaveCleanImage(id, copy); });
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow.PersistAdjustedImageToHistory 失败: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void StickerImageAdjustController::ResetImageAdjustBaselineForExternalReplace()
{
    if (m_replacing)
        return;
    m_state = State();
    m_baseline = QImage();
}

void StickerImageAdjustController::DisposeImageAdjustResources()
{
    m_baseline = QImage();
    m_sticker.ColorPick().CloseColorPicker();
}

} // namespace Ostrane::Windows
