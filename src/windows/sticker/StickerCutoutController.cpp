#include "windows/sticker/StickerCutoutController.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/deps/DependencyGate.h"
#include "core/matting/MattingService.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QCoroFuture>
#include <QCoroTimer>

#include <chrono>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::MattingModelType;
using Core::MattingResultDestination;

namespace {

void CutoutToast(const QString& text)
{
    StickerToastWindow::ShowAtTopCore(text, true);
}

QString ModelName(const std::optional<MattingModelType>& model)
{
    if (!model)
        return {};
    return *model == MattingModelType::Portrait ? QStringLiteral("Portrait") : QStringLiteral("General");
}

} // namespace

StickerCutoutController::StickerCutoutController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

void StickerCutoutController::OnPortraitMattingClick()
{
    ExecuteMatting(MattingModelType::Portrait, std::nullopt, false);
}

void StickerCutoutController::OnGeneralMattingClick()
{
    ExecuteMatting(MattingModelType::General, std::nullopt, false);
}

void StickerCutoutController::EndMatting()
{
    m_busy.exchange(0);
}

void StickerCutoutController::DropPreCutoutImage()
{
    m_preCutout = QImage();
}

void StickerCutoutController::ExecuteMatting(std::optional<MattingModelType> model,
                                             std::optional<MattingResultDestination> destination, bool closeIfNotKept)
{
    (void)RunAsync(QPointer<StickerWindow>(&m_sticker), model, destination, closeIfNotKept);
}

bool StickerCutoutController::Prepare(Run& run)
{
    if (m_sticker.Image().isNull()) {
        CutoutToast(QStringLiteral("当前贴图无可抠图的内容"));
        return false;
    }
    m_sticker.FinalizeAnnotationForGeometryChange(QStringLiteral("智能抠图"));
    int idle = 0;
    if (!m_busy.compare_exchange_strong(idle, 1)) {
        CutoutToast(QStringLiteral("正在抠图中，请稍候…"));
        return false;
    }
    try {
        m_sticker.UpdateContextMenuState();
        run.Label = run.Model == MattingModelType::General ? QStringLiteral("通用抠图") : QStringLiteral("人像抠图");
        m_sticker.ShowTranslatingOverlay(run.Label + QStringLiteral("中…"));
        if (run.Replace && m_preCutout.isNull()) {
            try {
                m_preCutout = Core::ClipboardService::DetachPixels(m_sticker.Image());
                m_preRadiusPx = m_sticker.BakedCard().RadiusPx;
                m_preStrokePx = m_sticker.BakedCard().StrokePx;
                m_preShadow = m_sticker.HasBakedShadowBand();
                m_preBandPx = m_sticker.BakedBandWidth();
                m_preCard = m_sticker.HasBakedCaptureEffects();
            } catch (const std::exception& exception) {
                AppLogger::Warn(QStringLiteral("备份未抠图原图失败: ") + QString::fromUtf8(exception.what()));
            }
        }
        // The worker's own pixels: the sticker goes on showing, zooming and
        // replacing its picture meanwhile.
        run.Input = Core::ClipboardService::DetachPixels(m_sticker.Image());
        return true;
    } catch (const std::exception& exception) {
        EndMatting();
        m_sticker.HideTranslatingOverlay();
        m_sticker.UpdateContextMenuState();
        AppLogger::Error(QStringLiteral("StickerWindow.ExecuteMatting 异常"), exception);
        return false;
    }
}

QCoro::Task<void> StickerCutoutController::RunAsync(QPointer<StickerWindow> sticker,
                                                    std::optional<MattingModelType> model,
                                                    std::optional<MattingResultDestination> destination,
                                                    bool closeIfNotKept)
{
    bool ready = false;
    try {
        QCoro::Task<bool> waiting = Core::DependencyGate::EnsureAsync(QStringLiteral("matting"));
        ready = co_await std::move(waiting);
    } catch (const std::exception& exception) {
        // The component's card has shown the failure; the cut-out does not start.
        AppLogger::Warn(QStringLiteral("抠图组件准备失败: ") + QString::fromUtf8(exception.what()));
    }
    if (!sticker || sticker->IsClosingOrClosed())
        co_return;
    if (!ready) {
        if (closeIfNotKept)
            sticker->close();
        co_return;
    }

    Run run;
    run.RequestedModel = model;
    run.CloseIfNotKept = closeIfNotKept;
    // The settings as saved now, not the process-wide copy.
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    run.Model = model.value_or(settings->GetMattingModelType());
    const MattingResultDestination target = destination.value_or(settings->GetMattingResultDestination());
    run.Replace = target != MattingResultDestination::Clipboard;
    run.ToClipboard = target != MattingResultDestination::Sticker;
    if (!sticker->Cutout().Prepare(run))
        co_return;

    std::optional<Core::MattingResult> result;
    std::exception_ptr failure;
    try {
        QCoro::Task<Core::MattingResult> work =
            Core::MattingService::Instance().CutoutAsync(std::move(run.Input), run.Model);
        result.emplace(co_await std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    run.Input = QImage();
    // The result always comes back as a posted step of the UI thread, also
    // when the model was done before it was awaited: the caller has
    // returned by then.
    QCoro::Task<> posted = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(posted);

    // The sticker may have closed while the model ran: nothing is applied
    // to it then, and the result is let go.
    if (!sticker || sticker->IsClosingOrClosed()) {
        if (sticker)
            sticker->Cutout().EndMatting();
        AppLogger::Info(QStringLiteral("StickerWindow: 抠图完成时贴图已关闭，结果已丢弃"));
        co_return;
    }
    if (failure) {
        AppLogger::Error(QStringLiteral("智能抠图执行异常 [") + ModelName(model) + QStringLiteral("] ") +
                         Core::ExceptionText(failure));
        sticker->HideTranslatingOverlay();
        CutoutToast(run.Label + QStringLiteral("异常: ") + Core::ExceptionText(failure));
        sticker->Cutout().EndMatting();
        sticker->UpdateContextMenuState();
        co_return;
    }

    sticker->HideTranslatingOverlay();
    bool close = false;
    if (!result->Success() || result->Bitmap().isNull()) {
        const QString error = result->Error().value_or(QString());
        CutoutToast(error.isEmpty() ? run.Label + QStringLiteral("失败") : error);
    } else {
        QCoro::Task<bool> apply = ApplyResultAsync(sticker, run, result->Bitmap());
        close = co_await std::move(apply);
    }
    result.reset();
    if (!sticker)
        co_return;
    sticker->Cutout().EndMatting();
    sticker->UpdateContextMenuState();
    if (close && !sticker->IsClosingOrClosed())
        sticker->close();
}

QCoro::Task<bool> StickerCutoutController::ApplyResultAsync(QPointer<StickerWindow> sticker, Run run, QImage result)
{
    if (run.Replace)
        sticker->ReplaceImage(result, true);
    if (!run.ToClipboard) {
        CutoutToast(run.Label + QStringLiteral("完成"));
        co_return false;
    }
    // The clipboard writer reads its own copy: a later replace may drop the
    // sticker's picture while it still writes.
    QImage copy = run.Replace ? Core::ClipboardService::DetachPixels(result) : result;
    result = QImage();
    try {
        QFuture<bool> written = Core::ClipboardService::SetImageAsyncCore(copy, true);
        if (co_await written)
            CutoutToast(run.Label + QStringLiteral("完成，已复制到剪贴板"));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("抠图结果写入剪贴板异常: ") + QString::fromUtf8(exception.what()));
        CutoutToast(run.Label + QStringLiteral("完成"));
    }
    co_return !run.Replace && run.CloseIfNotKept;
}

void StickerCutoutController::OnRestoreOriginalImageClick()
{
    if (m_preCutout.isNull()) {
        CutoutToast(QStringLiteral("未找到可恢复的原图"));
        return;
    }
    try {
        m_sticker.FinalizeAnnotationForGeometryChange(QStringLiteral("恢复原图"));
        QImage copy = Core::ClipboardService::DetachPixels(m_preCutout);
        const std::pair<float, float> effects{m_preRadiusPx, m_preStrokePx};
        const bool shadow = m_preShadow;
        const bool card = m_preCard;
        m_preCutout = QImage();
        // Without a band the saved band width (else 37) is taken.
        m_sticker.ReplaceImage(std::move(copy), false, effects, shadow, card, std::nullopt);
        m_sticker.UpdateContextMenuState();
        CutoutToast(QStringLiteral("已恢复原图"));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow.OnRestoreOriginalImageClick 异常"), exception);
        CutoutToast(QStringLiteral("恢复原图失败"));
    }
}

void StickerCutoutController::UpdateMenuState()
{
    const bool image = m_sticker.IsImageSticker();
    const bool enabled = image && !m_sticker.IsLocked() && m_busy.load() == 0 && m_sticker.TranslateBusy().load() == 0;
    if (QAction* matting = m_sticker.MenuItem(QStringLiteral("MenuMatting"))) {
        matting->setVisible(image);
        matting->setEnabled(enabled);
    }
    for (const auto& name : {QStringLiteral("MenuPortraitMatting"), QStringLiteral("MenuGeneralMatting")}) {
        if (QAction* item = m_sticker.MenuItem(name))
            item->setEnabled(enabled);
    }
    const bool kept = !m_preCutout.isNull();
    if (QAction* separator = m_sticker.MenuItem(QStringLiteral("MenuMattingSeparator")))
        separator->setVisible(kept);
    if (QAction* restore = m_sticker.MenuItem(QStringLiteral("MenuRestoreOriginalImage"))) {
        restore->setVisible(kept);
        restore->setEnabled(enabled && kept);
    }
}

} // namespace Ostrane::Windows
