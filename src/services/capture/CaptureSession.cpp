#include "services/capture/CaptureSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/logging/RectLogText.h"
#include "base/util/ExceptionText.h"
#include "base/util/PrivateTempFolder.h"
#include "core/capture/BitmapConversion.h"
#include "core/capture/CaptureMetadata.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/DirectSaveName.h"
#include "core/capture/ImageExportService.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationHistory.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/detection/AutoDetectController.h"
#include "core/capture/ocr/OcrTextRegionDetector.h"
#include "core/capture/selection/LastCaptureMemory.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/capture/selection/SelectionState.h"
#include "core/capture/selection/WatermarkEffect.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollResult.h"
#include "longscroll/LongScrollSession.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/gestures/MouseActionGesture.h"
#include "platform/input/HotKeyManager.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/annotation/TextLayerRenderer.h"
#include "services/annotation/TextLayerSnapshot.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAnnotationEvents.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureCompletionSource.h"
#include "services/capture/CaptureGuidelines.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureMagnifier.h"
#include "services/capture/CaptureOutputEffects.h"
#include "services/capture/CapturePathModeController.h"
#include "services/capture/CaptureSessionHost.h"
#include "services/capture/CaptureSnapshotHistory.h"
#include "services/capture/CaptureStickerArchive.h"
#include "services/capture/CaptureUndoSteps.h"
#include "services/recording/RecordFlow.h"
#include "services/sticker/StickerArchiveStore.h"
#include "services/sticker/StickerPinner.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::DirectSaveName;
using Core::PerformanceTimer;
using Core::RectLogText;
using ShortcutsStore = Core::BuiltinShortcutsStore;
using Core::Capture::CapturedFrame;
namespace Annotations = Core::Capture::Annotations;

namespace {

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool HasImage(const CapturedFrame* frame)
{
    return frame && !frame->IsDisposed() && !frame->FullScreen().isNull();
}

// The overlay shows the grabbed pixels themselves: nothing draws into them, so
// a copy of a whole 4K screen would only delay the first frame. Pixels of
// another layout still go through the conversion.
QImage OverlayBitmapOf(const CapturedFrame& frame)
{
    if (frame.HasOpaqueDib())
        return frame.FullScreen();
    return Core::Capture::BitmapConversion::ToAvaloniaCaptureBitmap(frame);
}

} // namespace

CaptureSession::CaptureSession(std::shared_ptr<Core::AppSettings> settings,
                               std::unique_ptr<Core::Capture::ScreenCapturer> capturer, TextWriter textWriter,
                               CaptureSessionHost& host)
    : RecordingShortcutRegistrar(&CaptureSession::RegisterRecordingShortcut)
    , m_settings(std::move(settings))
    , m_capturer(std::move(capturer))
    , m_textWriter(std::move(textWriter))
    , m_host(host)
    , m_utcNow([] { return QDateTime::currentDateTimeUtc(); })
    , m_magnifier(std::make_unique<CaptureMagnifier>())
{
    if (!m_settings)
        throw std::invalid_argument("settings");
    if (!m_capturer)
        m_capturer = std::make_unique<Core::Capture::ScreenCapturer>();
    Core::Capture::SelectionHistory::ResetCursor();
}

CaptureSession::~CaptureSession() = default;

QString CaptureSession::At() const
{
    const double ms = static_cast<double>(SteadyNs() - m_startNs) / 1e6;
    return QStringLiteral("+") + QString::number(ms, 'f', 1) + QStringLiteral("ms");
}

double CaptureSession::FrameDpiScale() const
{
    return m_frame ? m_frame->DpiScale() : 1.0;
}

// Run

QCoro::Task<std::optional<CaptureSessionResult>> CaptureSession::RunAsync()
{
    if (m_ran)
        throw std::logic_error("CaptureSession.RunAsync runs once per session");
    m_ran = true;
    if (MouseGesture && MouseGesture->Read().Cancelled)
        co_return std::nullopt;
    if (m_host.IsRecordingRunning()) {
        m_host.ShowToast(RecordingRunsToast, nullptr);
        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 录屏会话占用中，忽略截图请求"));
        co_return std::nullopt;
    }
    m_host.ClosePendingTopToast();
    m_startNs = SteadyNs();
    m_isGlobalMouseDrag = static_cast<bool>(MouseGesture);
    m_completion = std::make_unique<CaptureCompletionSource>();
    m_settled = false;
    StartHiddenSessionWatchdog();

    std::optional<CaptureSessionResult> result;
    std::exception_ptr failure;
    std::optional<QCoro::Task<GrabResult>> grab;
    try {
        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 并发启动屏幕捕获与 CaptureWindow 构建，入口=") +
                         (m_isGlobalMouseDrag ? QStringLiteral("全局鼠标拖框（跳过吸附预热）")
                                              : QStringLiteral("普通截图（按检测模式预热）")));
        StartDetection();
        // Asked before the grab: the server reads the whole screen in one
        // request, and a question behind it would hold this thread that long.
        QPoint cursor;
        const bool cursorKnown = Platform::NativeMethods::GetCursorPos(cursor);
        grab.emplace(GrabAsync(m_host.StopCapturePipelineWarmup()));
        std::optional<QFuture<void>> prewarm;
        qint64 prewarmStartMs = 0;
        if (!m_isGlobalMouseDrag && m_autoDetect && m_autoDetect->Mode() == Core::Capture::DetectMode::Element &&
            cursorKnown) {
            prewarmStartMs = SteadyNs() / 1000000;
            // The detector synchronises itself; the pool only waits for the tree.
            prewarm.emplace(QtConcurrent::run([detect = m_autoDetect, cursor] {
                try {
                    detect->PrewarmElementSnapshots(cursor);
                } catch (const std::exception& exception) {
                    AppLogger::Warn(QStringLiteral("CaptureSession: 元素预热失败：") +
                                    QString::fromUtf8(exception.what()));
                }
            }));
        }
        ConstructWindow();
        m_window->FlushConstructionDiagnostics(QStringLiteral("Session"));
        m_window->BeginCaptureDiagnostics(m_startNs, m_isGlobalMouseDrag);

        const bool grabDone = grab->isReady();
        const qint64 waitStart = SteadyNs();
        // Taken out first: a grab that fails must not be awaited a second time.
        QCoro::Task<GrabResult> grabbing = std::move(*grab);
        grab.reset();
        GrabResult grabbed = co_await std::move(grabbing);
        if (grabDone) {
            AppLogger::Debug(
                QStringLiteral("CaptureSession.RunAsync: [并发取证] 截屏任务在建窗期间已先行完成 (同步续行)"));
            // Let the UI work queued meanwhile run first.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        } else {
            AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: [并发取证] 截屏任务中途让行等待完成，等待耗时=") +
                             QString::number((SteadyNs() - waitStart) / 1000000) + QStringLiteral("ms"));
        }
        PutFrameIntoWindow(grabbed);

        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.WireUp"));
            m_selection = std::make_unique<Core::Capture::SelectionState>();
            m_document = std::make_unique<Document>();
            m_history = std::make_unique<Annotations::AnnotationHistory>(m_document.get(), 100);
            m_snapshotHistory = std::make_unique<CaptureSnapshotHistory>(*m_document, m_window.get(),
                                                                         CaptureSnapshotHistory::OverlayCapacity);
            WireUpInteractions();
        }
        bool prewarmInTime = false;
        if (prewarm) {
            const bool early = prewarm->isFinished();
            // Whichever comes first: the tree, or the longest the overlay waits.
            if (early) {
                prewarmInTime = true;
            } else {
                QFutureWatcher<void> watcher;
                watcher.setFuture(*prewarm);
                if (!watcher.isFinished())
                    (void)co_await qCoro(&watcher, &QFutureWatcher<void>::finished, std::chrono::milliseconds(1200));
                prewarmInTime = watcher.isFinished();
            }
            if (prewarmInTime)
                AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 元素预热完成，耗时=") +
                                 QString::number(SteadyNs() / 1000000 - prewarmStartMs) +
                                 QStringLiteral("ms (提前完成=") +
                                 (early ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(")"));
            else
                AppLogger::Warn(QStringLiteral(
                    "CaptureSession.RunAsync: 元素预热超时(>1200ms 等待上限)，先显示遮罩，快照后台继续构建"));
        }
        if (!m_isGlobalMouseDrag && m_autoDetect && cursorKnown) {
            try {
                m_autoDetect->PrefetchInitialHighlight(cursor, prewarmInTime);
            } catch (const std::exception& exception) {
                AppLogger::Warn(QStringLiteral("CaptureSession: 首帧高亮预取失败：") +
                                QString::fromUtf8(exception.what()));
            }
        }

        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 遮罩 Show 提交 ") + At());
        std::optional<QCoro::Task<void>> show;
        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.Show"));
            show.emplace(m_window->ShowCaptureAsync());
        }
        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 遮罩 Show 返回 ") + At());
        AppLogger::Info(QStringLiteral("PERF CaptureSession.InteractionReady entry=Normal ") + At() +
                        QStringLiteral(" visible=") +
                        (m_window->IsOverlayVisible() ? QStringLiteral("True") : QStringLiteral("False")));
        m_window->FlushOpenedDiagnostics();
        {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.WaitFirstFrame"));
            co_await std::move(*show);
        }
        RefreshDetectionAfterOpen();
        if (m_interaction && m_interaction->GestureMode)
            m_interaction->ScheduleMouseGestureFrame();

        std::optional<CaptureCompletion> completion = co_await m_completion->WaitAsync();
        if (m_hiddenWatchdog)
            m_hiddenWatchdog->stop();
        ArmTeardownWatchdog();
        if (!completion) {
            AppLogger::Debug(QStringLiteral("CaptureSession: 用户取消"));
        } else {
            result = co_await ActAsync(std::move(*completion));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (grab) {
        // Never leave while the pool still grabs for this session.
        try {
            GrabResult late = co_await std::move(*grab);
            if (late.CapturedFrame)
                late.CapturedFrame->Dispose();
        } catch (...) {
        }
    }
    Teardown();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<CaptureSession::GrabResult> CaptureSession::GrabAsync(QCoro::Task<void> warmup)
{
    if (!warmup.isReady()) {
        const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.WaitStartupCapture"));
        try {
            co_await std::move(warmup);
        } catch (const std::exception& exception) {
            // The warm-up only speeds the first capture up; the grab below is the real one.
            AppLogger::Warn(QStringLiteral("CaptureSession.RunAsync: 启动预热截屏失败，直接截屏：") +
                            QString::fromUtf8(exception.what()));
        }
    } else {
        try {
            co_await std::move(warmup);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.RunAsync: 启动预热截屏失败，直接截屏：") +
                            QString::fromUtf8(exception.what()));
        }
    }
    const Core::Capture::ScreenCapturer* capturer = m_capturer.get();
    const QFuture<GrabResult> task = QtConcurrent::run([capturer] {
        GrabResult grabbed;
        try {
            {
                const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.CaptureScreen"));
                grabbed.CapturedFrame = std::make_shared<CapturedFrame>(capturer->CaptureVirtualScreen());
            }
            if (HasImage(grabbed.CapturedFrame.get())) {
                const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.ConvertBitmap"));
                grabbed.Bitmap = OverlayBitmapOf(*grabbed.CapturedFrame);
            }
        } catch (...) {
            grabbed.Failure = std::current_exception();
        }
        return grabbed;
    });
    GrabResult grabbed = co_await task;
    if (grabbed.Failure)
        std::rethrow_exception(grabbed.Failure);
    co_return grabbed;
}

void CaptureSession::ConstructWindow()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.ConstructWindow"));
    CaptureOverlayPtr window = m_host.TakePreparedCaptureWindow();
    const bool prepared = static_cast<bool>(window);
    if (!window) {
        const auto newScope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.NewWindow"));
        window = m_host.CreateCaptureWindow();
    }
    if (!window)
        throw std::runtime_error("截图窗口未能创建");
    m_window = std::move(window);
    m_windowObject = m_window->LifetimeObject();
    {
        const auto textScope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.TextInit"));
        m_window->InitTextToolControls();
    }
    {
        const auto defaultsScope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.AnnotationDefaults"));
        try {
            m_window->ApplyAnnotationDefaults(*m_settings);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.ApplyAnnotationDefaults 失败: ") +
                            QString::fromUtf8(exception.what()));
        }
    }
    AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 文本工具控件初始化完成，启动预备窗口=") +
                     (prepared ? QStringLiteral("True") : QStringLiteral("False")));
}

void CaptureSession::PutFrameIntoWindow(const GrabResult& grabbed)
{
    m_frame = grabbed.CapturedFrame;
    if (!HasImage(m_frame.get()))
        return; // The show fails without a frozen image and ends the run.
    const QRect virtualScreen = m_frame->VirtualRect();
    QImage bitmap = grabbed.Bitmap.isNull() ? OverlayBitmapOf(*m_frame) : grabbed.Bitmap;
    AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 屏幕捕获完成 ") + At() +
                     QStringLiteral(", VirtualScreen=") + RectLogText(virtualScreen) + QStringLiteral(", Bitmap=") +
                     QString::number(bitmap.width()) + QLatin1Char('x') + QString::number(bitmap.height()));
    m_window->PreLayoutVirtualScreen(virtualScreen, m_frame->DpiScale());
    m_window->SetFrozenScreenImage(std::move(bitmap));
}

void CaptureSession::WireUpInteractions()
{
    m_selectionPath.reset();
    const QMap<QString, ShortcutsStore::BuiltinShortcut> record =
        ShortcutsStore::LoadGroupMap(QStringLiteral("record"));
    const auto toggle = record.constFind(QStringLiteral("record.toggle"));
    if (toggle == record.constEnd())
        throw std::runtime_error("快捷键表缺少 record.toggle");
    RecordingToggleBinding = *toggle;
    CaptureOverlayEvents events;
    events.Opened = [this] { OnWindowOpened(); };
    // A window closed by anyone but the teardown ends the capture as cancelled.
    events.Closed = [this] {
        if (m_interaction) {
            m_interaction->OnWindowClosed();
            m_interaction->EndGestureMode();
        }
        if (m_completion)
            m_completion->Settle(std::nullopt);
    };
    events.ConfirmRequested = [this] { ConfirmCurrentSelection(); };
    events.CancelRequested = [this] { CancelCapture(); };
    events.StickerRequested = [this] { CompleteCurrentSelection(CaptureCompletionAction::Sticker); };
    events.QuickSaveRequested = [this] { CompleteCurrentSelection(CaptureCompletionAction::Save); };
    events.SaveRequested = [this] { CompleteCurrentSelection(CaptureCompletionAction::Save); };
    events.SaveAsRequested = [this] { (void)SaveAsCurrentSelectionAsync(); };
    events.FullScreenRequested = [this] {
        if (m_interaction)
            m_interaction->OnFullScreenRequested();
    };
    events.ActiveToolChanged = [this] { SyncRecordShortcut(); };
    CaptureAnnotationEvents::Wire(events, [this] { return m_interaction.get(); });
    events.TextSnapshotRequested = [this] {
        if (m_snapshotHistory)
            m_snapshotHistory->CommitTextSnapshot();
    };
    events.LongScrollRequested = [this](const LongScrollRequestedEventArgs& args) {
        StartLongScrollFromCurrentSelection(args.Axis);
    };
    events.RecordRequested = [this] { ToggleRecordTool(); };
    events.RecordStartRequested = [this] { StartRecordFromCurrentSelection(); };
    events.OcrRequested = [this] { TriggerOcrForSelection(std::nullopt); };
    events.TranslateRequested = [this] { TriggerTranslateForSelection(); };
    events.MattingRequested = [this] { TriggerMattingForSelection(std::nullopt); };
    events.AiVisionRequested = [this] { TriggerAiVisionForSelection(false); };
    events.WatermarkRequested = [this] { OnWatermarkRequested(); };
    events.WatermarkChanged = [this] { OnWatermarkChanged(); };
    events.CaptureEffectChanged = [this] { OnCaptureEffectChanged(); };
    events.CaptureEffectHoverChanged = [this] { ApplyCaptureEffectPreview(); };
    events.SelectionModeChanged = [this](Core::Capture::CaptureSelectionMode mode) {
        if (m_interaction && m_interaction->PathModes())
            m_interaction->PathModes()->OnModeChanged(mode);
    };
    StartRecordingFromWindow = [this] { StartRecordFromCurrentSelection(); };
    m_window->SetEvents(std::move(events));
    SyncRecordShortcut();

    if (m_autoDetect) {
        try {
            m_autoDetect->RegisterOverlayWindow(static_cast<Platform::NativeHandle>(m_window->NativeHandle()));
            m_autoDetect->Start();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.WireUpInteractions: 自动检测启动失败：") +
                            QString::fromUtf8(exception.what()));
        }
    }
    // The mode bar only when no held mouse gesture drives the capture.
    m_window->InitializeSelectionModes(!MouseGesture);
    m_interaction = std::make_unique<CaptureInteractionState>(
        *this, *m_window, *m_selection, HasImage(m_frame.get()) ? m_frame.get() : nullptr, m_autoDetect);
    // Automatic mosaic finds text lines with the shared engine's detection.
    if (!m_textRegionDetector)
        m_textRegionDetector = Core::Capture::OcrTextRegionDetector::Create(&CaptureSession::GetSharedOcrService);
    m_interaction->AttachAnnotationTools(*m_document, m_window->AnnotationSurface(), AnnotationUndoSteps(),
                                         m_textRegionDetector, m_window->PathEditModel());
    // The bar follows a mode change the keys make; it raises the change itself.
    m_interaction->ModeBarSelect = [this](Core::Capture::CaptureSelectionMode mode) {
        if (m_window && m_window->SelectModeBarMode(mode))
            return;
        if (m_interaction && m_interaction->PathModes())
            m_interaction->PathModes()->OnModeChanged(mode);
    };
    if (MouseGesture)
        m_interaction->StartGestureCapture(MouseGesture);
    m_window->SetInput(m_interaction->Input());

    // Every overlay, warmed up or new, shows this capture's effects: the
    // teardown writes them back into the settings.
    const int stroke = m_selectionPath ? 0 : std::clamp(m_settings->CaptureStrokeWidth, 0, 20);
    m_window->SyncCaptureEffectState({std::clamp(m_settings->CaptureCornerRadius, 0, 50), m_settings->CaptureShadow,
                                      stroke, static_cast<QRgb>(m_settings->CaptureStrokeColor)});
    ApplyCaptureEffectPreview();
    m_window->SetSelectionBorder(m_settings->SelectionBorderStyle, m_settings->SelectionBorderColorArgb,
                                 m_settings->SelectionBorderThickness);
    m_interaction->Guidelines().UpdateGuidelines();
}

void CaptureSession::StartDetection()
{
    m_autoDetect.reset();
    try {
        auto detect = std::make_shared<Core::Capture::AutoDetectController>();
        // A held mouse gesture draws the selection itself: detection waits.
        detect->SetPaused(m_isGlobalMouseDrag);
        detect->SetMode(Core::Capture::DetectModeExtensions::FromLegacyString(m_settings->AutoDetectMode));
        detect->SetElementDwellMs(m_settings->ElementDwellMs);
        detect->SetElementDwellDeadbandPx(static_cast<double>(m_settings->ElementDwellDeadbandPx));
        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 自动检测模式=") + m_settings->AutoDetectMode);
        m_autoDetect = std::move(detect);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.RunAsync: 自动检测创建失败：") +
                        QString::fromUtf8(exception.what()));
    }
}

void CaptureSession::OnWindowOpened()
{
    const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.Opened"));
    const quintptr handle = m_window ? m_window->NativeHandle() : 0;
    AppLogger::Debug(QStringLiteral("CaptureWindow Opened ") + At() + QStringLiteral(". HWND=") +
                     QString::number(handle));
    if (m_window && handle == 0)
        AppLogger::Warn(QStringLiteral("CaptureWindow.GetWindowHwnd() returned Zero! This will break AutoDetect!"));
    if (m_autoDetect) {
        try {
            if (handle != 0)
                m_autoDetect->RegisterOverlayWindow(static_cast<Platform::NativeHandle>(handle));
            m_autoDetect->Start();
            // The prefetched highlight is in the first frame; the fresh
            // snapshot follows that frame instead of delaying it.
            m_openedDetectionPending = true;
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.Opened: 自动检测刷新失败：") +
                            QString::fromUtf8(exception.what()));
        }
    }
    // With "始终显示" the crosshair stands at the pointer before any move.
    if (m_interaction)
        m_interaction->Guidelines().UpdateGuidelines();
}

void CaptureSession::RefreshDetectionAfterOpen()
{
    if (!std::exchange(m_openedDetectionPending, false) || !m_autoDetect)
        return;
    const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.OpenedDetection"));
    try {
        m_autoDetect->RefreshWindowSnapshot();
        // A highlight under a resting pointer, without waiting for a move.
        QPoint cursor;
        if (!m_isGlobalMouseDrag && Platform::NativeMethods::GetCursorPos(cursor))
            m_autoDetect->NotifyPointerMoved(cursor);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.Opened: 自动检测刷新失败：") +
                        QString::fromUtf8(exception.what()));
    }
}

CaptureUndoSteps CaptureSession::AnnotationUndoSteps()
{
    CaptureUndoSteps steps;
    steps.Commit = [this] {
        if (m_snapshotHistory)
            m_snapshotHistory->CommitSnapshot();
    };
    steps.DiscardLatest = [this] {
        if (m_snapshotHistory)
            m_snapshotHistory->DiscardLatestSnapshot();
    };
    steps.Undo = [this] {
        if (m_snapshotHistory)
            m_snapshotHistory->Undo();
    };
    steps.Redo = [this] {
        if (m_snapshotHistory)
            m_snapshotHistory->Redo();
    };
    return steps;
}

// Settling

bool CaptureSession::IsSettled() const
{
    return m_settled || (m_completion && m_completion->IsSettled());
}

std::optional<QRect> CaptureSession::ResolveFinalRect() const
{
    if (m_selectionPath)
        return m_selectionPath->Bounds();
    if (m_interaction)
        return m_interaction->ResolveFinalRect();
    if (m_selection && m_selection->HasSelection())
        return m_selection->Region();
    return std::nullopt;
}

void CaptureSession::UpdateMagnifier(const QPointF& position)
{
    if (m_window && HasImage(m_frame.get()))
        m_magnifier->UpdateMagnifier(*m_window, position, m_frame.get());
}

void CaptureSession::HideMagnifier()
{
    if (m_window)
        m_magnifier->Hide(*m_window);
}

void CaptureSession::ToggleMagnifierColorFormat()
{
    if (m_window)
        m_magnifier->ToggleColorFormat(*m_window);
    else
        m_magnifier->ColorTextAsHex = !m_magnifier->ColorTextAsHex;
}

void CaptureSession::ShowFeatureUnavailable(const QString& feature)
{
    AppLogger::Info(QStringLiteral("CaptureSession: 功能尚未接入：") + feature);
    m_host.ShowToast(FeatureUnavailableToast, m_window.get());
}

void CaptureSession::ToggleRecordTool()
{
    if (!m_window)
        return;
    if (m_window->ActiveTool() == QStringLiteral("Record")) {
        m_window->SetActiveTool(std::nullopt);
        return;
    }
    if (m_interaction && m_interaction->Annotations())
        m_interaction->Annotations()->SetAnnotationTool(CaptureAnnotationTool::None);
    m_window->SetActiveTool(QStringLiteral("Record"));
}

void CaptureSession::BackToSelectionUi(const std::optional<QString>& message)
{
    RecordingStartPending = false;
    if (!m_window)
        return;
    RestoreCaptureWindowForCompletion(m_window.get());
    if (m_interaction && m_selection && m_selection->HasSelection())
        m_interaction->ApplySelectionVisual(m_selection->Region(), true);
    if (m_window->ActiveTool() != QStringLiteral("Record"))
        m_window->SetActiveTool(QStringLiteral("Record"));
    if (message)
        m_window->ShowInformation(RecordTitle, *message);
}

void CaptureSession::ApplyCaptureEffectPreview()
{
    if (!m_window)
        return;
    CaptureEffectPreview preview;
    if (!m_selectionPath) {
        preview.RadiusPx = std::clamp(m_settings->CaptureCornerRadius, 0, 50) * 4;
        preview.StrokePx = std::clamp(m_settings->CaptureStrokeWidth, 0, 20);
    }
    preview.StrokeArgb = static_cast<QRgb>(m_settings->CaptureStrokeColor);
    preview.Shadow = m_settings->CaptureShadow;
    preview.Visible = m_window->IsCaptureEffectHovered();
    m_window->SetCaptureEffectPreview(preview);
}

void CaptureSession::OnCaptureEffectChanged()
{
    if (!m_window)
        return;
    // The output of this capture reads them from the settings.
    const CaptureEffectState effects = m_window->CaptureEffects();
    m_settings->CaptureCornerRadius = effects.CornerRadius;
    m_settings->CaptureStrokeWidth = effects.StrokeWidth;
    m_settings->CaptureStrokeColor = static_cast<int>(effects.StrokeColor);
    m_settings->CaptureShadow = effects.Shadow;
    ApplyCaptureEffectPreview();
}

void CaptureSession::OnWatermarkRequested()
{
    if (!m_window)
        return;
    if (m_interaction && m_interaction->Annotations())
        m_interaction->Annotations()->SetAnnotationTool(CaptureAnnotationTool::None);
    m_window->SetActiveTool(m_window->IsWatermarkOn() ? std::optional<QString>(QStringLiteral("Watermark"))
                                                      : std::nullopt);
    m_window->ApplyWatermarkPreview();
}

void CaptureSession::OnWatermarkChanged()
{
    if (!m_window)
        return;
    m_window->CaptureWatermarkDefaults(*m_settings);
    m_window->ApplyWatermarkPreview();
}

void CaptureSession::StartLongScrollFromCurrentSelection(ScrollAxis axis)
{
    const auto refuse = [this](const QString& text) {
        if (!m_window)
            return;
        try {
            m_window->ShowInformation(LongScrollTitle, text);
        } catch (const std::exception&) {
            AppLogger::Warn(QStringLiteral("CaptureSession.StartLongScroll: 提示失败，message=") + text);
        }
    };
    if (m_selectionPath) {
        refuse(LongScrollNeedsRectangle);
        return;
    }
    if (!m_interaction || m_interaction->LongScrollStarted)
        return;
    const std::optional<QRect> rect = ResolveFinalRect();
    if (!rect || rect->width() <= 1 || rect->height() <= 1) {
        refuse(LongScrollNeedsSelection);
        return;
    }
    if (!Platform::MonitorHelper::IsRegionOnSingleMonitor(*rect)) {
        refuse(LongScrollOneMonitor);
        return;
    }
    m_interaction->StopAutoHoverAnimation(true);
    m_interaction->LongScrollStarted = true;
    if (CaptureAnnotationController* tools = m_interaction->Annotations()) {
        // No gesture may go on drawing into a capture that is leaving.
        tools->ForceAnnotationTool(CaptureAnnotationTool::None);
        if (tools->CancelEraserGesture)
            tools->CancelEraserGesture();
    }
    if (m_window)
        m_window->PrepareForLongScrollTransition();
    AppLogger::Debug(QStringLiteral("CaptureSession.StartLongScroll: 隐藏 CaptureWindow，准备启动长截图。Axis=") +
                     (axis == ScrollAxis::Vertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal")) +
                     QStringLiteral(", Region=") + RectLogText(*rect));
    try {
        if (m_window)
            m_window->HideOverlay();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.StartLongScroll: 隐藏 CaptureWindow 失败：") +
                        QString::fromUtf8(exception.what()));
    }
    CaptureCompletion completion;
    completion.Action = CaptureCompletionAction::LongScroll;
    completion.Region = *rect;
    completion.LongScrollAxis = axis;
    SettleSuccess(std::move(completion));
}

void CaptureSession::ConfirmCurrentSelection()
{
    const QString action = ConfirmAction.value_or(QString());
    const auto is = [&action](const char16_t* name) {
        return action.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
    };
    if (is(u"Ocr")) {
        TriggerOcrForSelection(QStringLiteral("Window"));
    } else if (is(u"OcrToast")) {
        TriggerOcrForSelection(QStringLiteral("Toast"));
    } else if (is(u"Vision")) {
        TriggerAiVisionForSelection(false);
    } else if (is(u"VisionPrompt")) {
        TriggerAiVisionForSelection(true);
    } else if (is(u"Translate") || is(u"TranslateImageToImage") || is(u"TranslateImageToText") ||
               is(u"TranslateSilent")) {
        TriggerTranslateForSelection();
    } else if (is(u"Matting")) {
        TriggerMattingForSelection(std::nullopt);
    } else if (is(u"MattingGeneral")) {
        TriggerMattingForSelection(Core::MattingModelType::General);
    } else if (is(u"MattingPortrait")) {
        TriggerMattingForSelection(Core::MattingModelType::Portrait);
    } else if (is(u"Record")) {
        // Consumed: the next confirmation copies.
        ConfirmAction.reset();
        if (m_interaction && m_selection && m_selection->HasSelection())
            m_interaction->ApplySelectionVisual(m_selection->Region(), true);
        ToggleRecordTool();
    } else if (is(u"RecordQuick") || is(u"QuickRecord")) {
        ConfirmAction.reset();
        StartRecordFromCurrentSelection();
    } else if (is(u"Pin") || is(u"Sticker")) {
        CompleteCurrentSelection(CaptureCompletionAction::Sticker);
    } else if (is(u"Save")) {
        CompleteCurrentSelection(CaptureCompletionAction::Save);
    } else {
        CompleteCurrentSelection(CaptureCompletionAction::Clipboard);
    }
}

void CaptureSession::CompleteCurrentSelection(CaptureCompletionAction action, std::optional<QString> value,
                                              std::optional<QRect> rect,
                                              std::optional<Core::MattingModelType> mattingModel)
{
    if (!rect)
        rect = ResolveFinalRect();
    if (!rect || rect->isEmpty())
        return;
    HideCaptureWindowForCompletion(m_window.get(), m_utcNow);
    if (m_interaction)
        m_interaction->StopAutoHoverAnimation(true);
    ClearToolForCompletion();
    CaptureCompletion completion;
    completion.Action = action;
    completion.Region = *rect;
    completion.Text = std::move(value);
    completion.MattingModel = mattingModel;
    SettleSuccess(std::move(completion));
}

void CaptureSession::ClearToolForCompletion()
{
    if (!m_window)
        return;
    m_window->SetActiveTool(std::nullopt);
    if (CaptureAnnotationSurface* surface = m_window->AnnotationSurface()) {
        surface->ReleaseLiveStroke();
        surface->Redraw();
    }
}

void CaptureSession::SettleSuccess(CaptureCompletion completion)
{
    if (!m_completion || m_completion->IsSettled())
        return;
    if (!m_selectionPath)
        Core::Capture::SelectionHistory::Push(completion.Region);
    m_completion->Settle(std::move(completion));
}

void CaptureSession::CancelCapture()
{
    if (m_isGlobalMouseDrag)
        HideCaptureWindowForCompletion(m_window.get(), m_utcNow);
    if (m_interaction) {
        m_interaction->StopAutoHoverAnimation(true);
        m_interaction->SpaceHeld = false;
    }
    if (m_window)
        m_window->SetOverlayCursor(std::nullopt);
    ClearToolForCompletion();
    if (m_window) {
        try {
            m_window->CaptureAnnotationDefaults(*m_settings);
            if (!m_settings->Save())
                throw std::runtime_error("settings.ini 未能写入");
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CancelCapture: 保存美化与标注参数失败: ") +
                            QString::fromUtf8(exception.what()));
        }
    }
    if (m_completion)
        m_completion->Settle(std::nullopt);
}

QCoro::Task<void> CaptureSession::SaveAsCurrentSelectionAsync()
{
    const std::optional<QRect> rect = ResolveFinalRect();
    if (!rect || rect->isEmpty())
        co_return;
    const std::optional<QString> path = co_await PickSaveAsPathAsync(m_window.get());
    if (!path || !m_completion || m_completion->IsSettled())
        co_return;
    CaptureCompletion completion;
    completion.Action = CaptureCompletionAction::SaveAs;
    completion.Region = *rect;
    completion.Text = path;
    SettleSuccess(std::move(completion));
}

void CaptureSession::HideCaptureWindowForCompletion(CaptureOverlay* window, const Clock& utcNow)
{
    if (!window || !window->IsOverlayVisible())
        return;
    try {
        const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.HideMask"));
        window->HideOverlay();
        window->HiddenForCompletion = true;
        window->HiddenForCompletionAtUtc = utcNow ? utcNow() : QDateTime::currentDateTimeUtc();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.HideCaptureWindowForCompletion 隐藏遮罩失败：") +
                        QString::fromUtf8(exception.what()));
    }
}

void CaptureSession::RestoreCaptureWindowForCompletion(CaptureOverlay* window)
{
    if (!window)
        return;
    try {
        if (!window->IsOverlayVisible()) {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.RestoreMask"));
            window->ShowOverlay();
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.RestoreCaptureWindowForCompletion 恢复遮罩失败：") +
                        QString::fromUtf8(exception.what()));
    }
    window->HiddenForCompletion = false;
    window->HiddenForCompletionAtUtc = QDateTime();
}

// Acting on the completion

QCoro::Task<std::optional<CaptureSessionResult>> CaptureSession::ActAsync(CaptureCompletion completion)
{
    // Keys and the wheel can push a selection past the grabbed screen: every
    // consumer (crop, bake, metadata, sticker place) takes the clipped one.
    if (m_frame)
        completion.Region = completion.Region.intersected(m_frame->VirtualRect());
    AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 完成动作=") + MemberName(completion.Action) +
                     QStringLiteral(", Region=") + RectLogText(completion.Region));
    if (completion.Action != CaptureCompletionAction::SaveAs)
        HideCaptureWindowForCompletion(m_window.get(), m_utcNow);

    const Document empty;
    const Document& document = m_document ? *m_document : empty;
    switch (completion.Action) {
    case CaptureCompletionAction::Save:
    case CaptureCompletionAction::SaveAs: {
        const std::optional<QString> path =
            SaveResult(m_frame.get(), completion.Region, document,
                       completion.Action == CaptureCompletionAction::SaveAs ? completion.Text : std::nullopt);
        if (!path)
            co_return std::nullopt;
        CaptureSessionResult result;
        result.SavedPath = path;
        co_return result;
    }
    case CaptureCompletionAction::Clipboard: {
        if (ConfirmAction && *ConfirmAction == WorkflowAction && WorkflowCallback) {
            CaptureOutputEffects none;
            QImage bitmap = CreateCroppedResultBitmap(m_frame.get(), completion.Region, document, TextLayers(),
                                                      QStringLiteral("组合动作"), none);
            if (!bitmap.isNull()) {
                WorkflowCallback(bitmap, completion.Region);
                HandedOff = true;
                Core::UsageStatistics::RecordScreenshot();
            }
            co_return std::nullopt;
        }
        if (!co_await CopyResultToClipboardAsync(m_frame, completion.Region, document))
            co_return std::nullopt;
        CaptureSessionResult result;
        result.CopiedToClipboard = true;
        co_return result;
    }
    case CaptureCompletionAction::LongScroll:
        co_return co_await LongScrollAsync(completion);
    case CaptureCompletionAction::Sticker:
        co_return CreateSticker(m_frame.get(), completion.Region, document, false, std::nullopt);
    case CaptureCompletionAction::ColorPick: {
        CaptureSessionResult result;
        result.ColorText = completion.Text.value_or(QString());
        co_return result;
    }
    case CaptureCompletionAction::Matting:
        co_return CreateSticker(m_frame.get(), completion.Region, document, true, completion.MattingModel);
    case CaptureCompletionAction::Record:
        co_return co_await RecordAsync();
    }
    co_return std::nullopt;
}

LongScroll::CompletionKey CaptureSession::LongScrollKeyOf(const QMap<QString, ShortcutsStore::BuiltinShortcut>& keys,
                                                          const QString& id)
{
    const auto found = keys.constFind(id);
    if (found == keys.constEnd())
        return {QString(), 0, 0};
    return {ShortcutsStore::Format(*found), ShortcutsStore::WinModifiersOf(found->Modifiers),
            ShortcutsStore::VirtualKeyOf(found->Key)};
}

LongScroll::LongScrollOptions CaptureSession::BuildLongScrollOptions(const CaptureCompletion& completion)
{
    const QMap<QString, ShortcutsStore::BuiltinShortcut> keys = ShortcutsStore::LoadGroupMap(QStringLiteral("capture"));
    LongScroll::LongScrollOptions options(completion.Region);
    const int axis = static_cast<int>(completion.LongScrollAxis);
    LongScroll::AxisGeometry::Validate(axis, QStringLiteral("Axis"));
    options.Axis = static_cast<LongScroll::ScrollAxis>(axis);
    options.CaptureIntervalMs = 16;
    options.EnableFixedLayers = false;
    options.MaxFixedLayerAlongLengthPx = completion.LongScrollAxis == ScrollAxis::Horizontal ? 180 : 120;
    options.UseDarkTheme = IsDarkThemeActive();
    options.CancelKey = LongScrollKeyOf(keys, QStringLiteral("capture.cancel"));
    options.FinishKey = LongScrollKeyOf(keys, QStringLiteral("capture.confirm"));
    return options;
}

bool CaptureSession::IsDarkThemeActive()
{
    try {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::optional<CaptureSessionResult>> CaptureSession::LongScrollAsync(const CaptureCompletion& completion)
{
    LongScroll::LongScrollOptions options = BuildLongScrollOptions(completion);
    try {
        m_window.reset();
        co_await QCoro::sleepFor(std::chrono::milliseconds(80));
        AppLogger::Debug(
            QStringLiteral("CaptureSession.RunAsync: CaptureWindow 已退场，启动 LongScrollSession。Region=") +
            RectLogText(completion.Region));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.RunAsync: 关闭 CaptureWindow 后启动长截图前处理异常：") +
                        QString::fromUtf8(exception.what()));
    }
    const LongScroll::LongScrollSession entry(std::move(options), m_settings);
    LongScroll::LegacyLongScrollSession::Environment environment;
    environment.Windows = m_host.LongScrollWindows();
    LongScroll::LegacyLongScrollSession run(entry, std::move(environment));
    LongScroll::LongScrollResult outcome = co_await run.RunAsync();
    if (!outcome.IsCancelled)
        Core::UsageStatistics::RecordScreenshot();
    const bool hasImage = !outcome.IsCancelled && !outcome.Bitmap.isNull();
    if (hasImage)
        ShowLongScrollSticker(outcome, completion.Region.topLeft(), m_frame ? m_frame->DpiScale() : 1.0);
    if (!outcome.IsCancelled && !outcome.SavedPath.trimmed().isEmpty())
        Core::CaptureHistoryStore::TryImportFile(outcome.SavedPath, Core::CaptureHistorySource::LongScroll,
                                                 m_settings.get());
    CaptureSessionResult result;
    result.StickerCreated = hasImage;
    result.IsLongScroll = true;
    result.Message = outcome.Message;
    outcome.Dispose();
    co_return result;
}

QCoro::Task<std::optional<CaptureSessionResult>> CaptureSession::RecordAsync()
{
    try {
        m_window.reset();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        AppLogger::Debug(QStringLiteral("CaptureSession.RunAsync: 录制已开始，CaptureWindow 已退场"));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureSession.RunAsync: 关闭 CaptureWindow 后启动录屏前处理异常：") +
                        QString::fromUtf8(exception.what()));
    }
    QCoro::Task<Core::RecordFlowOutcome> finishing = RecordFlow::WaitFinishAsync();
    const Core::RecordFlowOutcome outcome = co_await std::move(finishing);
    CaptureSessionResult result;
    result.IsRecording = true;
    if (outcome == Core::RecordFlowOutcome::Completed) {
        Core::UsageStatistics::RecordScreenshot();
        result.Message = QStringLiteral("录制完成，预览贴图已钉屏（在其工具条保存/复制）");
    } else if (outcome == Core::RecordFlowOutcome::Abandoned) {
        result.Message = QStringLiteral("已放弃，未保存");
    } else {
        result.Message = QStringLiteral("录制失败");
    }
    co_return result;
}

// Output

CaptureOutputEffects CaptureSession::CurrentEffects() const
{
    return CaptureOutputEffects::FromSettings(*m_settings, m_selectionPath.has_value(),
                                              m_window ? m_window->CurrentWatermark() : std::nullopt);
}

QImage CaptureSession::CreateCroppedResultBitmap(const CapturedFrame* frame, const QRect& region,
                                                 const Document& document, const TextLayerList* texts,
                                                 const QString& operation, const CaptureOutputEffects& effects) const
{
    if (!HasImage(frame))
        return {};
    const QRect virtualScreen = frame->VirtualRect();
    const QImage& full = frame->FullScreen();
    // The bake and the mask take the clipped region too, so that they line
    // up with the pixels actually cropped.
    const QRect clipped = region.intersected(virtualScreen);
    const QRect local = clipped.translated(-virtualScreen.topLeft()).intersected(full.rect());
    if (local.width() <= 0 || local.height() <= 0) {
        AppLogger::Warn(QStringLiteral("CaptureSession.CreateCroppedResultBitmap: 选区与位图无交集，operation=") +
                        operation);
        return {};
    }
    const QRect captureRect = local.translated(virtualScreen.topLeft());
    QImage bitmap = full.copy(local).convertToFormat(QImage::Format_ARGB32);
    if (effects.Watermark)
        Core::Capture::WatermarkEffect::Apply(bitmap, *effects.Watermark);
    Annotations::AnnotationBake::RenderAnnotationsToBitmap(bitmap, captureRect, virtualScreen, &document);
    if (texts)
        TextLayerRenderer::RenderTextLayersToBitmap(bitmap, captureRect, *texts, frame->DpiScale(), virtualScreen,
                                                    &document);
    if (m_selectionPath) {
        m_selectionPath->ApplyAlphaMask(bitmap, captureRect);
        return bitmap;
    }
    QImage finished = Core::Capture::SelectionEffects::Create(bitmap, effects.CornerRadiusPx, effects.Shadow,
                                                              effects.StrokeWidthPx, effects.StrokeColor);
    return finished.isNull() ? bitmap : finished;
}

void CaptureSession::WriteArchive(const QString& historyId, const QRect& region, const QImage& baked, int effectMargin,
                                  double contentRadiusPx, double strokeWidthPx, bool bakedShadow,
                                  const Document& document, const TextLayerList* texts)
{
    CaptureStickerArchive::Input input;
    input.HistoryId = historyId;
    input.Region = region;
    input.BakedSize = baked.size();
    input.EffectMargin = effectMargin;
    input.DpiScale = FrameDpiScale();
    input.ContentRadiusPx = contentRadiusPx;
    input.StrokeWidthPx = strokeWidthPx;
    input.BakedShadow = bakedShadow;
    input.Shapes =
        TranslateAnnotations(document, region, static_cast<float>(effectMargin), static_cast<float>(effectMargin));
    input.Texts = TranslateTextSnapshots(texts, region, FrameDpiScale(), m_frame ? m_frame->VirtualRect() : QRect(),
                                         effectMargin, effectMargin);
    input.ClosedAt = QDateTime::currentDateTime();
    StickerArchiveStore::TryWrite(CaptureStickerArchive::Build(input));
}

QCoro::Task<bool> CaptureSession::CopyResultToClipboardAsync(Frame frame, QRect region, const Document& document)
{
    try {
        const CaptureOutputEffects effects = CurrentEffects();
        const TextLayerList* texts = TextLayers();
        QImage bitmap =
            CreateCroppedResultBitmap(frame.get(), region, document, texts, QStringLiteral("复制剪贴板"), effects);
        if (bitmap.isNull())
            co_return false;
        // A free-form cut-out lives by its transparency.
        const bool alpha = effects.WantsAlphaClipboard() || m_selectionPath.has_value();
        const bool copied = co_await Core::ClipboardService::SetImageAsyncCore(bitmap, alpha);
        if (!copied)
            co_return false;
        const int margin = effects.EffectMargin();
        const Core::Capture::CardGeometry card = Core::Capture::SelectionEffects::CardGeometryOf(
            effects.CornerRadiusPx, effects.StrokeWidthPx, bitmap.width() - 2 * margin, bitmap.height() - 2 * margin);
        Core::Capture::LastCaptureMemory::Record(region.topLeft() - QPoint(margin, margin), bitmap.size(),
                                                 frame ? frame->DpiScale() : 1.0, card);
        AppLogger::Debug(QStringLiteral("CaptureSession.CopyResultToClipboard: 已复制截图到剪贴板"));
        Core::UsageStatistics::RecordScreenshot();
        try {
            const std::optional<QString> id = Core::CaptureHistoryStore::TryRecord(
                bitmap, Core::CaptureHistorySource::Clipboard, std::nullopt, m_settings.get());
            if (id) {
                const Document clean;
                const QImage cleanImage = CreateCroppedResultBitmap(frame.get(), region, clean, nullptr,
                                                                    QStringLiteral("剪贴板干净底图"), effects);
                if (!cleanImage.isNull()) {
                    Core::CaptureHistoryStore::SaveCleanImage(*id, cleanImage);
                    WriteArchive(*id, region, bitmap, margin, card.RadiusPx, card.StrokePx, effects.Shadow, document,
                                 texts);
                }
            }
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.CopyResultToClipboard 备份干净底图与标注失败: ") +
                            QString::fromUtf8(exception.what()));
        }
        co_return true;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureSession.CopyResultToClipboard 异常"), exception);
        throw;
    }
}

std::optional<CaptureSessionResult> CaptureSession::CreateSticker(const CapturedFrame* frame, const QRect& region,
                                                                  const Document& document, bool matting,
                                                                  std::optional<Core::MattingModelType> mattingModel)
{
    try {
        if (!HasImage(frame))
            return std::nullopt;
        CaptureOutputEffects effects;
        if (matting)
            effects.StrokeColor = 0;
        else
            effects = CurrentEffects();
        const TextLayerList* texts = TextLayers();
        QImage bitmap = CreateCroppedResultBitmap(
            frame, region, document, texts, matting ? QStringLiteral("智能抠图") : QStringLiteral("贴图"), effects);
        if (bitmap.isNull())
            return std::nullopt;
        if (!matting && m_host.Stickers().RevealSameImage(bitmap, DuplicateStickerReason))
            return std::nullopt;
        QImage base;
        if (!document.Shapes().isEmpty() || (texts && !texts->empty())) {
            const Document clean;
            base = CreateCroppedResultBitmap(frame, region, clean, nullptr,
                                             matting ? QStringLiteral("智能抠图底图") : QStringLiteral("贴图编辑底图"),
                                             effects);
        } else {
            base = bitmap.copy();
        }
        if (base.isNull())
            return std::nullopt;

        const int margin = effects.EffectMargin();
        const std::optional<QString> id = Core::CaptureHistoryStore::TryRecord(
            bitmap, Core::CaptureHistorySource::Sticker, std::nullopt, m_settings.get());
        if (id)
            Core::CaptureHistoryStore::SaveCleanImage(*id, base);
        if (id)
            WriteArchive(*id, region, bitmap, margin, effects.CornerRadiusPx, effects.StrokeWidthPx, effects.Shadow,
                         document, texts);

        StickerPinRequest request;
        request.Shapes = TranslateAnnotations(document, region, static_cast<float>(margin), static_cast<float>(margin));
        request.Texts = TranslateTextSnapshots(texts, region, frame->DpiScale(), frame->VirtualRect(), margin, margin);
        request.InitialScale = frame->DpiScale();
        request.HistoryId = id;
        request.CaptureShadowIntent = effects.Shadow;
        request.CountsAsPinned =
            !matting || m_settings->GetMattingResultDestination() != Core::MattingResultDestination::Clipboard;
        if (effects.AnyEffect()) {
            const Core::Capture::CardGeometry card = Core::Capture::SelectionEffects::CardGeometryOf(
                effects.CornerRadiusPx, effects.StrokeWidthPx, bitmap.width() - 2 * margin,
                bitmap.height() - 2 * margin);
            request.BakedCard = card;
            request.BakedShadow = effects.Shadow;
            request.EffectMargin = margin;
            AppLogger::Debug(QStringLiteral("CaptureSession: 贴图效果 内容圆角=") +
                             QString::number(card.RadiusPx, 'f', 1) + QStringLiteral("px 描边=") +
                             QString::number(card.StrokePx, 'f', 1) + QStringLiteral("px 光晕基准内缩=") +
                             QString::number(card.StrokePx > 0 ? card.StrokePx + 1 : 0.0, 'f', 1) +
                             QStringLiteral("px 定位边距=") + QString::number(margin) + QStringLiteral("px 阴影=") +
                             (effects.Shadow ? QStringLiteral("烘焙入图") : QStringLiteral("窗体")));
        }
        request.ScreenPosition = QPoint(region.x() - margin, region.y() - margin);
        if (matting)
            request.Matting = mattingModel.value_or(m_settings->GetMattingModelType());
        request.Image = std::move(bitmap);
        request.CleanImage = std::move(base);
        m_host.Stickers().Pin(std::move(request));
        AppLogger::Debug(QStringLiteral("CaptureSession: 已创建贴图，原位 screenRect=") + RectLogText(region));
        Core::UsageStatistics::RecordScreenshot();
        CaptureSessionResult result;
        result.StickerCreated = true;
        return result;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureSession.CreateSticker 异常"), exception);
        throw;
    }
}

void CaptureSession::ShowLongScrollSticker(LongScroll::LongScrollResult& result, const QPoint& screenPoint,
                                           double scale)
{
    QImage bitmap = std::move(result.Bitmap);
    result.Bitmap = QImage();
    if (bitmap.isNull())
        throw std::logic_error("长截图成片不存在");
    const std::optional<QString> id = Core::CaptureHistoryStore::TryRecord(
        bitmap, Core::CaptureHistorySource::LongScroll, std::nullopt, m_settings.get());
    StickerPinRequest request;
    request.Image = std::move(bitmap);
    request.InitialScale = scale;
    request.HistoryId = id;
    request.ScreenPosition = screenPoint;
    m_host.Stickers().Pin(std::move(request));
}

QCoro::Task<bool> CaptureSession::EnsureDependencyOnCaptureWindowAsync(CaptureOverlay* window, QString componentId,
                                                                       QString message)
{
    if (Core::DependencyManager::IsReady(componentId))
        co_return true;
    bool ready = false;
    std::exception_ptr failure;
    // The download card comes above the overlay; the wait may outlive the window.
    std::unique_ptr<OverlayScope> cardsAbove = window ? window->LetComponentCardsAbove() : nullptr;
    QPointer<QObject> alive = window ? window->LifetimeObject() : nullptr;
    const bool watched = alive;
    try {
        QCoro::Task<bool> ensuring = Core::DependencyGate::EnsureAsync(componentId);
        ready = co_await std::move(ensuring);
        cardsAbove.reset();
        if (watched && !alive)
            window = nullptr;
        if (!ready && !message.isEmpty() && window && window->IsOverlayVisible())
            m_host.ShowToast(message, window);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::Warn(QStringLiteral("CaptureSession: 等待依赖 ") + componentId + QStringLiteral(" 异常: ") +
                        Core::ExceptionText(failure));
        co_return false;
    }
    co_return ready;
}

// Saving

std::optional<QString> CaptureSession::SaveResult(const CapturedFrame* frame, const QRect& region,
                                                  const Document& document, const std::optional<QString>& path)
{
    try {
        const bool saveAs = path && !path->trimmed().isEmpty();
        const QString operation = saveAs ? QStringLiteral("另存为") : QStringLiteral("保存");
        const CaptureOutputEffects effects = CurrentEffects();
        const TextLayerList* texts = TextLayers();
        const QImage bitmap = CreateCroppedResultBitmap(frame, region, document, texts, operation, effects);
        if (bitmap.isNull())
            return std::nullopt;
        const QString target = saveAs ? *path : ResolveActionSavePath(*m_settings, QStringLiteral(".png"));
        std::optional<Core::Capture::CaptureMetadata> metadata;
        if (frame)
            metadata.emplace(region.x(), region.y(), region.width(), region.height(), frame->DpiScale(),
                             frame->CapturedAtUtc());
        try {
            Core::Capture::ImageExportService::Save(bitmap, target, metadata);
        } catch (const std::exception& exception) {
            // A capture that could not be written is a failure, not a cancel.
            AppLogger::Error(QStringLiteral("CaptureSession: 保存截图文件失败：") + QString::fromUtf8(exception.what()),
                             exception);
            throw;
        }
        if (metadata)
            AppLogger::Debug(QStringLiteral("CaptureSession: 保存成功 → ") + target + QStringLiteral("（含元数据）"));
        Core::UsageStatistics::RecordScreenshot();
        try {
            const std::optional<QString> id = Core::CaptureHistoryStore::TryRecord(
                bitmap, Core::CaptureHistorySource::Save, target, m_settings.get());
            if (id) {
                const Document clean;
                const QImage cleanImage =
                    CreateCroppedResultBitmap(frame, region, clean, nullptr, QStringLiteral("保存干净底图"), effects);
                if (!cleanImage.isNull()) {
                    Core::CaptureHistoryStore::SaveCleanImage(*id, cleanImage);
                    WriteArchive(*id, region, bitmap, effects.EffectMargin(), effects.CornerRadiusPx,
                                 effects.StrokeWidthPx, effects.Shadow, document, texts);
                }
            }
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.SaveResult 备份干净底图与标注失败: ") +
                            QString::fromUtf8(exception.what()));
        }
        return target;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureSession.SaveResult 异常"), exception);
        throw;
    }
}

QCoro::Task<std::optional<QString>> CaptureSession::PickSaveAsPathAsync(CaptureOverlay* owner)
{
    if (!owner)
        co_return std::nullopt;
    SaveFileRequest request;
    request.Title = SaveAsTitle;
    request.SuggestedFileName = ResolveFileName(*m_settings);
    request.DefaultSuffix = QStringLiteral("png");
    request.FileTypes = {{QStringLiteral("PNG Image"), {QStringLiteral("*.png")}},
                         {QStringLiteral("JPEG Image"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
                         {QStringLiteral("Bitmap Image"), {QStringLiteral("*.bmp")}}};
    request.OverwritePrompt = true;
    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        path = co_await owner->PickSaveFileAsync(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::Warn(QStringLiteral("CaptureSession: 另存为文件对话框不可用：") + Core::ExceptionText(failure));
        co_return std::nullopt;
    }
    co_return path;
}

QString CaptureSession::ResolveFileName(const Core::AppSettings& settings)
{
    return DirectSaveName::FileName(settings.FileNameTemplate, QDateTime::currentDateTime());
}

QString CaptureSession::ResolveActionSavePath(const Core::AppSettings& settings, const QString& extension)
{
    QString name = ResolveFileName(settings);
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    name = name.left(name.lastIndexOf(QLatin1Char('.'))) + suffix;
    if (IsDirectoryAccessible(settings.SaveDirectory))
        return DirectSaveName::UniquePath(settings.SaveDirectory, name);
    AppLogger::Warn(QStringLiteral("CaptureSession: 保存目录不可写，回退到我的图片。原目录=") +
                    (settings.SaveDirectory.isNull() ? QStringLiteral("(null)") : settings.SaveDirectory));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (IsDirectoryAccessible(pictures))
        return DirectSaveName::UniquePath(pictures, name);
    // Never the shared temporary folder, where other users can see and take names.
    return DirectSaveName::UniquePath(Core::PrivateTempFolder::Path(), name);
}

bool CaptureSession::IsDirectoryAccessible(const QString& path)
{
    try {
        if (path.trimmed().isEmpty() || !QFileInfo(path).isDir())
            return false;
        // Permission bits say little here (root, read-only mounts, ACLs): try it.
        QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".tamrix-write-probe-XXXXXX")));
        return probe.open();
    } catch (...) {
        return false;
    }
}

CaptureSession::ShapeList CaptureSession::TranslateAnnotations(const Document& document, const QRect& region,
                                                               float offsetX, float offsetY)
{
    const float dx = offsetX - static_cast<float>(region.x());
    const float dy = offsetY - static_cast<float>(region.y());
    const auto move = [dx, dy](const Annotations::FloatRect& rect) {
        return Annotations::FloatRect(rect.X + dx, rect.Y + dy, rect.Width, rect.Height);
    };
    const auto movePoint = [dx, dy](const Annotations::FloatPoint& point) {
        return Annotations::FloatPoint{point.X + dx, point.Y + dy};
    };
    ShapeList shapes;
    for (const Annotations::AnnotationShapePtr& shape : document.Shapes()) {
        if (const auto* stroke = dynamic_cast<const Annotations::StrokeShape*>(shape.get())) {
            shapes.append(stroke->Translate(dx, dy));
        } else if (const auto* arrow = dynamic_cast<const Annotations::ArrowShape*>(shape.get())) {
            shapes.append(std::make_shared<Annotations::ArrowShape>(
                movePoint(arrow->Start()), movePoint(arrow->End()), movePoint(arrow->Control()), arrow->Color(),
                arrow->Thickness(), arrow->Scale(), arrow->Style(), arrow->Id()));
        } else if (const auto* rectangle = dynamic_cast<const Annotations::RectangleShape*>(shape.get())) {
            shapes.append(std::make_shared<Annotations::RectangleShape>(
                move(rectangle->Rect()), rectangle->Color(), rectangle->Thickness(), rectangle->ShapeKind(),
                rectangle->LineStyle(), rectangle->CornerRadius(), rectangle->FillOpacity(), rectangle->Id()));
        } else if (const auto* counter = dynamic_cast<const Annotations::CounterShape*>(shape.get())) {
            shapes.append(counter->Translated(dx, dy));
        } else if (const auto* blur = dynamic_cast<const Annotations::BlurShape*>(shape.get())) {
            shapes.append(blur->WithRect(move(blur->Rect())));
        } else if (const auto* spotlight = dynamic_cast<const Annotations::SpotlightShape*>(shape.get())) {
            shapes.append(spotlight->WithRect(move(spotlight->Rect())));
        } else if (const auto* erasure = dynamic_cast<const Annotations::ErasureShape*>(shape.get())) {
            QList<Annotations::ErasureMark> marks = erasure->Marks();
            for (Annotations::ErasureMark& mark : marks)
                mark.Bounds = move(mark.Bounds);
            shapes.append(std::make_shared<Annotations::ErasureShape>(erasure->TargetShapeIds(),
                                                                      erasure->TargetTextIds(), marks, erasure->Id()));
        } else {
            shapes.append(shape->Clone());
        }
    }
    return shapes;
}

const CaptureSession::TextLayerList* CaptureSession::TextLayers() const
{
    TextAnnotationController* text = m_window ? m_window->Text() : nullptr;
    return text ? &text->Layers() : nullptr;
}

QList<TextLayerSnapshot> CaptureSession::TranslateTextSnapshots(const TextLayerList* texts, const QRect& region,
                                                                double dpiScale, const QRect& virtualScreen,
                                                                double offsetX, double offsetY)
{
    QList<TextLayerSnapshot> moved;
    if (!texts)
        return moved;
    const double s = dpiScale > 0 && !std::isnan(dpiScale) ? dpiScale : 1.0;
    for (const auto& layer : *texts) {
        if (!layer || !layer->Container || !layer->Editor)
            continue;
        TextLayerSnapshot snapshot = TextLayerSnapshot::FromLayer(*layer);
        snapshot.Left = (s * snapshot.Left + virtualScreen.x() - region.x() + offsetX) / s;
        snapshot.Top = (s * snapshot.Top + virtualScreen.y() - region.y() + offsetY) / s;
        moved.append(snapshot);
    }
    return moved;
}

// Guards and teardown

void CaptureSession::StartHiddenSessionWatchdog()
{
    m_hiddenWatchdog = std::make_unique<QTimer>();
    m_hiddenWatchdog->setInterval(m_timings.HiddenPoll);
    QObject::connect(m_hiddenWatchdog.get(), &QTimer::timeout, [this] {
        try {
            if (m_settled) {
                m_hiddenWatchdog->stop();
                return;
            }
            if (!m_window || !m_windowObject)
                return;
            const qint64 hiddenMs = m_window->HiddenForCompletionAtUtc.isValid()
                                        ? m_window->HiddenForCompletionAtUtc.msecsTo(m_utcNow())
                                        : 0;
            if (!m_window->IsOverlayVisible() && m_window->HiddenForCompletion &&
                hiddenMs >= m_timings.HiddenLimit.count()) {
                AppLogger::Warn(QStringLiteral(
                    "CaptureSession: 遮罩已撤但会话悬着超过 5 秒未落定，判定为漏网收尾路径，强制关窗放行"));
                CloseWindowFromWatchdog();
            }
        } catch (...) {
        }
    });
    m_hiddenWatchdog->start();
}

void CaptureSession::ArmTeardownWatchdog()
{
    m_teardownWatchdog = std::make_unique<QTimer>();
    m_teardownWatchdog->setSingleShot(true);
    m_teardownWatchdog->setInterval(m_timings.TeardownLimit);
    QObject::connect(m_teardownWatchdog.get(), &QTimer::timeout, [this] {
        if (m_settled)
            return;
        AppLogger::Warn(QStringLiteral("CaptureSession: 完成动作落定后 20 秒未回到会话出口，强制撤除遮罩窗口"));
        CloseWindowFromWatchdog();
    });
    m_teardownWatchdog->start();
}

void CaptureSession::CloseWindowFromWatchdog()
{
    // A window already closed (for long scroll or recording) is gone: skip it.
    if (!m_window || !m_windowObject)
        return;
    try {
        m_window->HideOverlay();
    } catch (...) {
    }
    try {
        m_window.reset();
    } catch (...) {
    }
}

void CaptureSession::Teardown()
{
    DetachRecordingShortcut();
    m_settled = true;
    m_hiddenWatchdog.reset();
    m_teardownWatchdog.reset();
    // The detector raises into the interaction state: it stops first, and
    // the state's removal of its handler waits for a raise in flight.
    if (m_autoDetect) {
        try {
            m_autoDetect->Dispose();
        } catch (...) {
        }
    }
    // Long scroll, recording and the watchdog let the window go early; it
    // may be freed by now, and the state still refers to it.
    const bool windowAlive = m_window && m_windowObject;
    if (m_interaction) {
        if (windowAlive) {
            m_interaction->EndGestureMode();
            m_window->SetInput({});
        } else {
            m_interaction->WindowAlive = false;
        }
        m_interaction.reset();
    }
    m_autoDetect.reset();
    m_snapshotHistory.reset();
    if (windowAlive) {
        try {
            m_window->CaptureAnnotationDefaults(*m_settings);
            if (!m_settings->Save())
                throw std::runtime_error("settings.ini 未能写入");
            AppLogger::Debug(QStringLiteral("CaptureSession: 已保存标注工具参数"));
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession.CaptureAnnotationDefaults 失败: ") +
                            QString::fromUtf8(exception.what()));
        }
        try {
            m_window->SetClickThrough();
        } catch (...) {
        }
        try {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.FinallyHide"));
            m_window->HideOverlay();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession: 会话收尾 Hide 遮罩失败，仍继续 Close：") +
                            QString::fromUtf8(exception.what()));
        }
        try {
            const auto scope = PerformanceTimer::Measure(QStringLiteral("CaptureSession.CloseWindow"));
            m_window.reset();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureSession: 会话收尾 Close 遮罩失败，遮罩可能仍占着屏幕：") +
                            QString::fromUtf8(exception.what()));
        }
    }
    m_window.reset();
    try {
        if (m_frame)
            m_frame->Dispose();
    } catch (...) {
    }
    m_frame.reset();
}

} // namespace Ostrane::Services
