// The overlay's feature flows up to the hand-over: the checks, the wait for
// a missing component over the overlay, and the picture they take on.
#include "core/deps/ComponentNames.h"
#include "services/capture/CaptureSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/capture/selection/SelectionState.h"
#include "core/deps/DependencyManager.h"
#include "core/recording/RecordEngines.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureCompletionSource.h"
#include "services/capture/CaptureFeatureFlows.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOutputEffects.h"
#include "services/capture/CapturePathModeController.h"
#include "services/capture/CaptureSessionHost.h"
#include "services/recording/RecordFlow.h"

#include <memory>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

using Core::FfmpegComponent;
using Core::MattingComponent;
using Core::OcrComponent;

bool HasSides(const std::optional<QRect>& rect, int minSide)
{
    return rect && rect->width() >= minSide && rect->height() >= minSide;
}

} // namespace

std::optional<QRect> CaptureSession::FeatureRect(int minSide) const
{
    // A second trigger after the hand-over (the confirm key after the
    // confirming release) finds the capture taken.
    if (IsSettled())
        return std::nullopt;
    std::optional<QRect> rect = ResolveFinalRect();
    if (!HasSides(rect, minSide))
        return std::nullopt;
    return rect;
}

QCoro::Task<std::optional<QRect>> CaptureSession::RectAfterComponentWaitAsync(QRect before, QString componentId,
                                                                              QString declined)
{
    const std::weak_ptr<int> alive = m_alive;
    QCoro::Task<bool> waiting = EnsureDependencyOnCaptureWindowAsync(m_window.get(), componentId, declined);
    const bool ready = co_await waiting;
    if (alive.expired() || !ready)
        co_return std::nullopt;
    co_return FeatureRectAfterWait(before, 1);
}

std::optional<QRect> CaptureSession::FeatureRectAfterWait(const QRect& before, int minSide) const
{
    if (!m_window || !m_window->IsOverlayVisible() || IsSettled())
        return std::nullopt;
    std::optional<QRect> rect = before;
    if (m_interaction && m_interaction->SelectionCommitted && m_selection && m_selection->HasSelection())
        rect = m_selection->Region();
    if (!HasSides(rect, minSide))
        return std::nullopt;
    return rect;
}

QImage CaptureSession::TakeFeaturePicture(const QRect& rect, const QString& operation)
{
    HideCaptureWindowForCompletion(m_window.get(), m_utcNow);
    const Document empty;
    QImage picture;
    try {
        picture = CreateCroppedResultBitmap(m_frame.get(), rect, m_document ? *m_document : empty, TextLayers(),
                                            operation, CaptureOutputEffects{});
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession: ") + operation + QStringLiteral(" 截取失败：") +
                        QString::fromUtf8(exception.what()));
    }
    if (picture.isNull())
        RestoreCaptureWindowForCompletion(m_window.get());
    return picture;
}

void CaptureSession::HandOverCapture(const QRect& rect)
{
    if (!m_completion || m_completion->IsSettled())
        return;
    if (m_interaction)
        m_interaction->StopAutoHoverAnimation(true);
    ClearToolForCompletion();
    Core::Capture::SelectionHistory::Push(rect);
    HandedOff = true;
    // Last: settling may end the session.
    m_completion->Settle(std::nullopt);
}

// Matting

void CaptureSession::TriggerMattingForSelection(std::optional<Core::MattingModelType> model)
{
    (void)MattingForSelectionAsync(model);
}

QCoro::Task<void> CaptureSession::MattingForSelectionAsync(std::optional<Core::MattingModelType> model)
{
    std::optional<QRect> rect = FeatureRect(1);
    if (!rect)
        co_return;
    if (!Core::DependencyManager::IsReady(MattingComponent)) {
        const std::weak_ptr<int> alive = m_alive;
        QCoro::Task<std::optional<QRect>> waiting =
            RectAfterComponentWaitAsync(*rect, MattingComponent, MattingDeclined);
        rect = co_await waiting;
        if (alive.expired() || !rect)
            co_return;
    }
    CompleteCurrentSelection(CaptureCompletionAction::Matting, std::nullopt, rect, model);
}

// Text recognition

void CaptureSession::TriggerOcrForSelection(const std::optional<QString>& mode)
{
    (void)OcrForSelectionAsync(mode);
}

QCoro::Task<void> CaptureSession::OcrForSelectionAsync(std::optional<QString> mode)
{
    std::optional<QRect> rect = FeatureRect(1);
    if (!rect)
        co_return;
    if (!Core::DependencyManager::IsReady(OcrComponent)) {
        const std::weak_ptr<int> alive = m_alive;
        QCoro::Task<std::optional<QRect>> waiting = RectAfterComponentWaitAsync(*rect, OcrComponent, OcrDeclined);
        rect = co_await waiting;
        if (alive.expired() || !rect)
            co_return;
    }
    QImage picture = TakeFeaturePicture(*rect, QStringLiteral("文字识别"));
    if (picture.isNull())
        co_return;
    (void)CaptureFeatureFlows::RecogniseAsync(std::move(picture), std::move(mode), m_settings->OcrOutputMode);
    HandOverCapture(*rect);
}

// Translation

void CaptureSession::TriggerTranslateForSelection()
{
    (void)TranslateForSelectionAsync();
}

QCoro::Task<void> CaptureSession::TranslateForSelectionAsync()
{
    std::optional<QRect> rect = FeatureRect(1);
    if (!rect)
        co_return;
    const std::shared_ptr<const Core::AppSettings> settings = Core::AppSettings::Load();
    const Core::TranslationConfig config = settings->ToTranslationConfig();
    const CaptureFeatureFlows::TranslateVariant variant =
        CaptureFeatureFlows::ChooseTranslateVariant(ConfirmAction.value_or(QString()), config);
    if (variant != CaptureFeatureFlows::TranslateVariant::Picture && !Core::DependencyManager::IsReady(OcrComponent)) {
        const std::weak_ptr<int> alive = m_alive;
        QCoro::Task<std::optional<QRect>> waiting =
            RectAfterComponentWaitAsync(*rect, OcrComponent, TranslateOcrDeclined);
        rect = co_await waiting;
        if (alive.expired() || !rect)
            co_return;
    }
    QImage picture = TakeFeaturePicture(*rect, QStringLiteral("翻译"));
    if (picture.isNull())
        co_return;
    switch (variant) {
    case CaptureFeatureFlows::TranslateVariant::Silent:
        (void)CaptureFeatureFlows::TranslateSilentAsync(std::move(picture), config);
        break;
    case CaptureFeatureFlows::TranslateVariant::Text:
        (void)CaptureFeatureFlows::TranslateToTextAsync(std::move(picture), settings, *rect);
        break;
    case CaptureFeatureFlows::TranslateVariant::Picture:
        (void)CaptureFeatureFlows::TranslateToPictureAsync(std::move(picture), config, rect->topLeft());
        break;
    }
    HandOverCapture(*rect);
}

// AI vision

void CaptureSession::TriggerAiVisionForSelection(bool askForPrompt)
{
    const std::optional<QRect> rect = FeatureRect(1);
    if (!rect)
        return;
    QImage picture = TakeFeaturePicture(*rect, QStringLiteral("AI识图"));
    if (picture.isNull())
        return;
    // After the hand-over, as the overlay is gone by then.
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default,
                                 [picture = std::move(picture), askForPrompt]() mutable {
                                     (void)CaptureFeatureFlows::OpenAiVisionAsync(std::move(picture), askForPrompt);
                                 });
    HandOverCapture(*rect);
}

// Recording

bool CaptureSession::CheckRecordRect(const std::optional<QRect>& rect, bool showSelection)
{
    if (!HasSides(rect, 2)) {
        m_host.ShowToast(RecordNeedsSelection, m_window.get());
        return false;
    }
    if (Platform::MonitorHelper::IsRegionOnSingleMonitor(*rect))
        return true;
    if (showSelection && m_window && m_interaction && m_selection && m_selection->HasSelection()) {
        m_interaction->ApplySelectionVisual(m_selection->Region(), true);
        if (m_window->ActiveTool() != QStringLiteral("Record"))
            m_window->SetActiveTool(QStringLiteral("Record"));
    }
    m_host.ShowToast(RecordOneMonitor, m_window.get());
    return false;
}

void CaptureSession::StartRecordFromCurrentSelection()
{
    (void)StartRecordAsync();
}

QCoro::Task<void> CaptureSession::StartRecordAsync()
{
    const bool pathMode =
        m_selectionPath || (m_interaction && m_interaction->PathModes() && m_interaction->PathModes()->InPathMode());
    if (pathMode) {
        m_host.ShowToast(RecordNeedsRectangle, m_window.get());
        co_return;
    }
    if (IsSettled() || RecordingStartPending || RecordingRunning || RecordFlow::IsRunning())
        co_return;
    std::optional<QRect> rect = ResolveFinalRect();
    if (!CheckRecordRect(rect, true))
        co_return;
    if (Core::RecordEngines::Normalize(m_settings->RecEngine) == Core::RecordEngine::Ffmpeg &&
        !Core::DependencyManager::IsReady(FfmpegComponent)) {
        const std::weak_ptr<int> alive = m_alive;
        RecordingStartPending = true;
        QCoro::Task<bool> waiting =
            EnsureDependencyOnCaptureWindowAsync(m_window.get(), FfmpegComponent, FfmpegDeclined);
        const bool ready = co_await waiting;
        if (alive.expired())
            co_return;
        RecordingStartPending = false;
        if (!ready || RecordingRunning || RecordFlow::IsRunning() || !m_window || !m_window->IsOverlayVisible() ||
            IsSettled())
            co_return;
        if (m_interaction && m_interaction->SelectionCommitted && m_selection && m_selection->HasSelection())
            rect = m_selection->Region();
        // After the wait a failed check only says so.
        if (!CheckRecordRect(rect, false))
            co_return;
    }
    BeginRecording(*rect);
}

void CaptureSession::BeginRecording(const QRect& region)
{
    Core::RecordingOptions options = m_window->BuildRecordOptions();
    options.Region = region;
    RecordingRunning = true;
    if (m_interaction) {
        m_interaction->StopAutoHoverAnimation(true);
        if (m_interaction->Annotations() && m_interaction->Annotations()->HideFootprint)
            m_interaction->Annotations()->HideFootprint();
    }
    AppLogger::Debug(QStringLiteral("CaptureSession.StartRecord: 隐藏 CaptureWindow，进入录屏流程。Region=") +
                     Core::RectLogText(region));
    try {
        m_window->HideOverlay();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.StartRecord: 隐藏 CaptureWindow 失败：") +
                        QString::fromUtf8(exception.what()));
    }
    const std::weak_ptr<int> alive = m_alive;
    // Back to the selection with the Record tool: the user may start again.
    const auto backToSelection = [this, alive](const std::optional<QString>& message) {
        if (alive.expired())
            return;
        RecordingRunning = false;
        BackToSelectionUi(message);
    };
    RecordFlow::Begin(
        options, m_window->RenderScaling(),
        [this, alive, region] {
            if (alive.expired())
                return;
            CaptureCompletion completion;
            completion.Action = CaptureCompletionAction::Record;
            completion.Region = region;
            SettleSuccess(std::move(completion));
        },
        [backToSelection] { backToSelection(std::nullopt); },
        [backToSelection](const QString& message) { backToSelection(message); });
}

} // namespace Ostrane::Services
