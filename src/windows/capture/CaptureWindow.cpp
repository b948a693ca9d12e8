#include "windows/capture/CaptureWindow.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/util/Numeric.h"
#include "controls/SelectionLayer.h"
#include "controls/annotations/AnnotationLayer.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/native/TimeoutError.h"
#include "platform/windows/WindowHelper.h"
#include "windows/capture/CaptureMagnifierHost.h"
#include "windows/capture/FrozenScreenImage.h"
#include "windows/capture/ModalOverOverlay.h"
#include "windows/capture/OverlayCompletion.h"
#include "windows/sticker/StickerWindow.h"

#include <QBackingStore>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <malloc.h>

namespace Ostrane::Windows {

using Core::AppLogger;
using Hwnd = Platform::NativeHandle;
using Platform::WindowHelper;

QPointer<CaptureWindow> CaptureWindow::s_activeOverlay;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Process-wide, as malloc counts it: there is no per-thread figure.
std::size_t HeapInUse()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

QString Ms(qint64 nanoseconds)
{
    return QString::number(static_cast<double>(nanoseconds) / 1e6, 'f', 3) + QStringLiteral("ms");
}

QString Mb(std::size_t from, std::size_t to)
{
    const double bytes = to > from ? static_cast<double>(to - from) : 0.0;
    return QString::number(bytes / MiB, 'f', 3) + QStringLiteral("MB");
}

} // namespace

CaptureWindow::CaptureWindow(std::shared_ptr<OverlayClock> clock)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::X11BypassWindowManagerHint)
    , m_clock(clock ? std::move(clock) : OverlayClock::System())
{
    setObjectName(QStringLiteral("CaptureWindow"));
    setWindowTitle(QStringLiteral("Tamrix"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFont(QFont(QStringLiteral("Microsoft YaHei UI"), 12));
    const QRect screen = Platform::MonitorHelper::GetVirtualScreenRect();
    const double scale = SafeScale(devicePixelRatioF());
    resize(static_cast<int>(std::ceil(screen.width() / scale)), static_cast<int>(std::ceil(screen.height() / scale)));
    // The native window exists from here on, so the first show only maps it.
    winId();
    TouchBackingStore();

    const bool verbose = AppLogger::IsVerbose();
    QElapsedTimer body;
    body.start();
    const std::size_t heapAtStart = verbose ? HeapInUse() : 0;
    std::vector<std::pair<const char*, qint64>> phases;
    qint64 mark = 0;
    const auto phaseEnd = [&](const char* name) {
        const qint64 now = body.nsecsElapsed();
        phases.emplace_back(name, now - mark);
        mark = now;
    };

    phaseEnd("menus");
    BuildLayout();
    const std::size_t heapAfterXaml = verbose ? HeapInUse() : 0;
    phaseEnd("xaml");
    phaseEnd("bindings");
    phaseEnd("labels");
    const std::size_t heapBeforeToolbar = verbose ? HeapInUse() : 0;
    phaseEnd("toolbar");
    const std::size_t heapAfterToolbar = verbose ? HeapInUse() : 0;
    WireInput();
    phaseEnd("input");
    phaseEnd("hints");
    if (verbose)
        BuildConstructionLine(body.nsecsElapsed(), phases,
                              {heapAtStart, heapAfterXaml, heapBeforeToolbar, heapAfterToolbar, HeapInUse()});
}

CaptureWindow::~CaptureWindow()
{
    OnClosed();
}

void CaptureWindow::TouchBackingStore()
{
    // A new backing store is fresh shared memory: writing it the first time
    // faults in every page, which would otherwise happen inside the first
    // frame. Done here, it overlaps the screen grab that runs meanwhile.
    QBackingStore* store = backingStore();
    if (!store)
        return;
    store->resize(size());
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
        std::memset(image->bits(), 0, static_cast<size_t>(image->sizeInBytes()));
}

void CaptureWindow::BuildLayout()
{
    m_frozenScreenImage = new FrozenScreenImage(this);
    m_frozenScreenImage->SetPaintedCallback([this] { OnFramePainted(); });
    m_selectionLayer = new Controls::SelectionLayer(this);
    m_selectionLayer->setObjectName(QStringLiteral("SelectionLayer"));
    m_selectionLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlayCanvas = new QWidget(this);
    m_overlayCanvas->setObjectName(QStringLiteral("OverlayCanvas"));
    m_overlayCanvas->setMouseTracking(true);
    m_overlayCanvas->setFocusPolicy(Qt::StrongFocus);
    m_infoPill = new QLabel(m_overlayCanvas);
    m_infoPill->setObjectName(QStringLiteral("InfoPill"));
    m_infoPill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_infoPill->setStyleSheet(QStringLiteral("QLabel { background: rgba(24, 24, 28, 220); color: white; "
                                             "border-radius: 6px; padding: 3px 8px; font-size: 12px; }"));
    m_infoPill->hide();
    LayOutLayers();
}

void CaptureWindow::LayOutLayers()
{
    // One cell: every layer covers the whole window.
    m_frozenScreenImage->setGeometry(rect());
    m_selectionLayer->setGeometry(rect());
    m_overlayCanvas->setGeometry(rect());
}

void CaptureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutLayers();
}

void CaptureWindow::WireInput()
{
    installEventFilter(this);
    m_overlayCanvas->installEventFilter(this);
    m_infoPill->installEventFilter(this);
}

void CaptureWindow::BuildConstructionLine(qint64 bodyNs, const std::vector<std::pair<const char*, qint64>>& phases,
                                          const HeapMarks& heap)
{
    QString line = QStringLiteral("PERF CaptureWindow.Constructor.Phases");
    for (const auto& [name, duration] : phases)
        line += u' ' + QLatin1String(name) + u'=' + Ms(duration);
    line += QStringLiteral(" body=") + Ms(bodyNs);
    line += QStringLiteral(" threadAllocated=") + Mb(heap.Start, heap.End);
    line += QStringLiteral(" xamlAllocated=") + Mb(heap.Start, heap.AfterXaml);
    line += QStringLiteral(" toolbarAllocated=") + Mb(heap.BeforeToolbar, heap.AfterToolbar);
    // No collecting memory manager: nothing is ever collected.
    line += QStringLiteral(" gc0=0 gc1=0 gc2=0");
    line += QStringLiteral(" [body 不含基础窗口构造；gc 计数按整个进程；分配量为整个进程的堆差值]");
    m_pendingConstructionLine = line;
}

void CaptureWindow::InitTextToolControls()
{
    m_textToolsReady = true;
}

double CaptureWindow::SafeScale(double scaling)
{
    return scaling > 0 && std::isfinite(scaling) ? scaling : 1.0;
}

double CaptureWindow::SafeScaling() const
{
    const QWindow* window = windowHandle();
    return SafeScale(window ? window->devicePixelRatio() : devicePixelRatioF());
}

QRectF CaptureWindow::ScreenRectToDip(const QPoint& origin, double scale, const QRect& rect)
{
    const double s = SafeScale(scale);
    return {(rect.x() - origin.x()) / s, (rect.y() - origin.y()) / s, rect.width() / s, rect.height() / s};
}

QPoint CaptureWindow::DipToScreenPoint(const QPoint& origin, double scale, const QPointF& point)
{
    const double s = SafeScale(scale);
    return {Core::SaturatingRoundToInt(origin.x() + point.x() * s),
            Core::SaturatingRoundToInt(origin.y() + point.y() * s)};
}

QRectF CaptureWindow::ScreenRectToWindowDip(const QRect& rect) const
{
    return ScreenRectToDip(m_physicalBounds.topLeft(), SafeScaling(), rect);
}

QPoint CaptureWindow::WindowDipToScreenPoint(const QPointF& point) const
{
    return DipToScreenPoint(m_physicalBounds.topLeft(), SafeScaling(), point);
}

void CaptureWindow::UpdateAnnotationTransform()
{
    // The annotation layer takes the physical origin and 1/s once it is part
    // of the overlay; until then there is nothing to redraw.
}

Hwnd CaptureWindow::GetWindowHwnd() const
{
    // The platform window's own id: the widget's copy can be stale once the
    // toolkit has re-created the native window.
    const QWindow* window = windowHandle();
    return window && window->handle() ? static_cast<Hwnd>(window->winId()) : 0;
}

Hwnd CaptureWindow::ActiveOverlayHwnd()
{
    const CaptureWindow* window = s_activeOverlay.data();
    if (!window || !window->isVisible() || !window->isEnabled() || !window->m_topmost ||
        window->m_preparingFirstCapture)
        return 0;
    return window->GetWindowHwnd();
}

bool CaptureWindow::ApplyPhysicalBounds(const QRect& bounds, double scale)
{
    const double s = SafeScale(scale);
    // The toolkit keeps whole DIPs and rounds their scaled size on its own;
    // the native window gets the exact physical rectangle below.
    const QSize logical(static_cast<int>(std::ceil(bounds.width() / s)),
                        static_cast<int>(std::ceil(bounds.height() / s)));
    if (size() != logical)
        resize(logical);
    m_physicalBounds = bounds;
    m_layoutScale = s;
    const Hwnd hwnd = GetWindowHwnd();
    if (!hwnd)
        return false;
    if (!OnX11()) {
        move(QPoint(static_cast<int>(std::floor(bounds.x() / s)), static_cast<int>(std::floor(bounds.y() / s))));
        return true;
    }
    return WindowHelper::SetWindowBounds(hwnd, bounds);
}

void CaptureWindow::PreLayoutVirtualScreen(const QRect& rect, double scale)
{
    const double s = scale > 0 ? scale : SafeScaling();
    if (!ApplyPhysicalBounds(rect, s))
        AppLogger::Warn(QStringLiteral("CaptureWindow.PreLayoutVirtualScreen: 无法放置遮罩窗口"));
    m_selectionLayer->SetScreenToDipScale(1 / SafeScale(s));
    m_preLaidOut = true;
}

void CaptureWindow::SetFrozenScreenImage(QImage image)
{
    m_frozenScreenImage->SetSource(std::move(image));
}

const QImage& CaptureWindow::FrozenImage() const
{
    return m_frozenScreenImage->Source();
}

void CaptureWindow::SetShowActivated(bool value)
{
    m_showActivated = value;
    setAttribute(Qt::WA_ShowWithoutActivating, !value);
}

void CaptureWindow::SetTopmost(bool value)
{
    m_topmost = value;
}

void CaptureWindow::SetHitTestVisible(bool value)
{
    m_hitTestVisible = value;
    // A window flag, not a widget one: changing widget flags re-creates the
    // native window.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, !value);
}

void CaptureWindow::RequireUiThread(const char* operation) const
{
    if (QThread::currentThread() != thread())
        throw Platform::InvalidOperationError(QStringLiteral("CaptureWindow.") + QLatin1String(operation) +
                                              QStringLiteral(": 只能在界面线程调用"));
}

QCoro::Task<void> CaptureWindow::PrepareForFirstCaptureAsync(QImage bitmap)
{
    RequireUiThread("PrepareForFirstCaptureAsync");
    m_preparationBitmap = std::move(bitmap);
    m_preparingFirstCapture = true;
    m_preparationCompletion = std::make_unique<OverlayCompletion>();
    OverlayCompletion* completion = m_preparationCompletion.get();
    m_preparedToolbarLayout = Core::AppSettings::Current()->ToolbarLayout;

    const QRect screen = Platform::MonitorHelper::GetVirtualScreenRect();
    SetShowActivated(false);
    SetTopmost(false);
    SetHitTestVisible(false);
    // Off the root an unmanaged window cannot be seen, yet it lays out,
    // paints and flushes as it will over the screen.
    const QRect offScreen(screen.x() + screen.width() + OffScreenGap, screen.y(), screen.width(), screen.height());
    if (!ApplyPhysicalBounds(offScreen, SafeScaling())) {
        m_preparingFirstCapture = false;
        SetShowActivated(true);
        SetTopmost(true);
        SetHitTestVisible(true);
        ReleaseFirstCapturePreparationBitmap();
        completion->Complete();
        AppLogger::Warn(QStringLiteral("CaptureWindow: 原生隐匿不可用，仅保留构造预热"));
        co_return;
    }
    m_preparationCloaked = true;
    m_frozenScreenImage->SetSource(m_preparationBitmap);
    {
        const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.StartupInteraction"));
        // The selection and annotation layers join the warm-up once they are
        // part of the overlay.
    }
    {
        const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.StartupShow"));
        show();
    }
    RequestAnimationFrame([this] {
        if (m_preparingFirstCapture)
            RequestAnimationFrame([this] { CompleteFirstCapturePreparationSafely(QStringLiteral("显示帧回调")); });
    });
    m_preparationTimer = m_clock->After(PreparationFallbackMs,
                                        [this] { CompleteFirstCapturePreparationSafely(QStringLiteral("超时收回")); });
    co_await completion->Wait();
}

void CaptureWindow::FinishFirstCapturePreparation(const QString& reason)
{
    RequireUiThread("FinishFirstCapturePreparation");
    if (!m_preparingFirstCapture)
        return;
    m_preparationTimer.reset();
    hide();
    ReleaseFirstCapturePreparationBitmap();
    // Cloaked by placement: the capture's own layout moves the window on.
    m_preparationCloaked = false;
    m_preparingFirstCapture = false;
    SetShowActivated(true);
    SetTopmost(true);
    SetHitTestVisible(true);
    AppLogger::Debug(QStringLiteral("CaptureWindow: 首次截图准备结束，原因=") + reason);
    if (m_preparationCompletion)
        m_preparationCompletion->Complete();
}

void CaptureWindow::CompleteFirstCapturePreparationSafely(const QString& reason)
{
    try {
        FinishFirstCapturePreparation(reason);
    } catch (...) {
        if (m_preparationCompletion)
            m_preparationCompletion->Fail(std::current_exception());
    }
}

void CaptureWindow::ReleaseFirstCapturePreparationBitmap()
{
    if (m_preparationBitmap.isNull())
        return;
    if (m_frozenScreenImage && m_frozenScreenImage->Source().constBits() == m_preparationBitmap.constBits())
        m_frozenScreenImage->ClearSource();
    m_preparationBitmap = QImage();
}

void CaptureWindow::RefreshPreparedCaptureSettings()
{
    // The toolbar is rebuilt for a changed layout and the shortcut hints are
    // applied again once both are part of the overlay; until then the layout
    // the window now stands for is all there is to keep.
    m_preparedToolbarLayout = Core::AppSettings::Current()->ToolbarLayout;
}

void CaptureWindow::RequestAnimationFrame(std::function<void()> callback)
{
    m_frameCallbacks.push_back(std::move(callback));
    // One pixel is enough to have a frame painted; what changed paints with it.
    m_frozenScreenImage->update(QRect(0, 0, 1, 1));
    if (QWindow* window = windowHandle())
        window->requestUpdate();
}

void CaptureWindow::OnFramePainted()
{
    ++m_framesPainted;
    if (m_frameCallbacks.empty() || m_frameDispatchQueued)
        return;
    m_frameDispatchQueued = true;
    // The flush follows the paint inside the same repaint; the callbacks run
    // once it is done and the server has taken it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_frameDispatchQueued = false;
            QGuiApplication::sync();
            std::vector<std::function<void()>> callbacks;
            callbacks.swap(m_frameCallbacks);
            for (const auto& callback : callbacks)
                callback();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> CaptureWindow::ShowCaptureAsync()
{
    RequireUiThread("ShowCaptureAsync");
    if (!m_frozenScreenImage->HasSource())
        throw Platform::InvalidOperationError(NoFrozenImageMessage);
    const auto frame = std::make_shared<OverlayCompletion>();
    bool shown = false;
    std::exception_ptr failure;
    try {
        RequestAnimationFrame([frame] { frame->Complete(); });
        show();
        shown = true;
        if (!windowHandle() || !GetWindowHwnd())
            throw Platform::InvalidOperationError(NoCompositorMessage);
        if (m_showActivated)
            TakeKeyboard();
        const std::unique_ptr<QObject> limit = m_clock->After(FirstFrameLimitMs, [frame] {
            frame->Fail(std::make_exception_ptr(Platform::TimeoutError(FirstFrameTimeoutMessage)));
        });
        m_firstFrameWait = frame;
        co_await frame->Wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (shown)
            hide();
        std::rethrow_exception(failure);
    }
}

void CaptureWindow::TakeKeyboard()
{
    activateWindow();
    // The native grab only: the widget grab would send every key to the
    // window itself, past the control that has the focus.
    if (QWindow* window = windowHandle())
        m_keyboardTaken = window->setKeyboardGrabEnabled(true);
}

void CaptureWindow::GiveKeyboardBack()
{
    if (!m_keyboardTaken)
        return;
    m_keyboardTaken = false;
    if (QWindow* window = windowHandle())
        window->setKeyboardGrabEnabled(false);
}

void CaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    OnWindowOpened();
    if (m_preparingFirstCapture || m_openedRaised || !m_frozenScreenImage->HasSource())
        return;
    m_openedRaised = true;
    Raise(m_events.Opened);
}

void CaptureWindow::hideEvent(QHideEvent* event)
{
    // Hidden before its first frame (the user already ended): nothing is
    // left to wait for.
    if (const auto wait = m_firstFrameWait.lock())
        wait->Complete();
    GiveKeyboardBack();
    QWidget::hideEvent(event);
}

void CaptureWindow::OnWindowOpened()
{
    if (m_preparingFirstCapture)
        return;
    s_activeOverlay = this;
    StickerWindow::HideColorPickersForCapture();
    QElapsedTimer timer;
    timer.start();
    qint64 layoutNs = 0;
    qint64 topmostNs = 0;
    qint64 imeNs = 0;
    qint64 hintsNs = 0;
    try {
        qint64 start = timer.nsecsElapsed();
        // A layout the capture gave from its frame stays: the screen read
        // again now may already differ from the image the user selects on.
        if (!m_preLaidOut)
            ApplyPhysicalBounds(Platform::MonitorHelper::GetVirtualScreenRect(), SafeScaling());
        UpdateAnnotationTransform();
        layoutNs = timer.nsecsElapsed() - start;

        m_overlayHwnd = GetWindowHwnd();

        start = timer.nsecsElapsed();
        ForceTopmostSafely(QStringLiteral("Opened"));
        (void)ForceTopmostAgainAsync();
        if (OnX11() && !m_stayOnTopLowered) {
            try {
                WindowHelper::EnforceTopmost(m_overlayHwnd);
            } catch (...) {
            }
        }
        topmostNs = timer.nsecsElapsed() - start;

        start = timer.nsecsElapsed();
        try {
            if (OnX11())
                WindowHelper::DisableIme(m_overlayHwnd);
            else
                setAttribute(Qt::WA_InputMethodEnabled, false);
        } catch (...) {
        }
        imeNs = timer.nsecsElapsed() - start;

        start = timer.nsecsElapsed();
        hintsNs = timer.nsecsElapsed() - start;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureWindow.OnWindowOpened: 铺满虚拟屏幕失败：") +
                        QString::fromUtf8(exception.what()));
    }
    if (m_diagnosticsEnabled) {
        m_pendingOpenedLine = QStringLiteral("PERF CaptureWindow.Opened.Phases entry=") + m_diagnosticsEntry +
                              QStringLiteral(" total=") + Ms(timer.nsecsElapsed()) + QStringLiteral(" layout=") +
                              Ms(layoutNs) + QStringLiteral(" topmost=") + Ms(topmostNs) + QStringLiteral(" ime=") +
                              Ms(imeNs) + QStringLiteral(" hints=") + Ms(hintsNs);
    }
}

void CaptureWindow::ForceTopmostSafely(const QString& reason)
{
    if (m_preparingFirstCapture || !isVisible() || !m_topmost || !isEnabled() || m_stayOnTopLowered)
        return;
    const Hwnd hwnd = GetWindowHwnd();
    if (!hwnd || !OnX11())
        return;
    try {
        if (!WindowHelper::ForceTopmost(hwnd))
            AppLogger::Warn(QStringLiteral("CaptureWindow.ForceTopmostSafely: 置顶失败，reason=") + reason);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureWindow.ForceTopmostSafely: 置顶异常，reason=") + reason +
                        QStringLiteral("，") + QString::fromUtf8(exception.what()));
    }
}

QCoro::Task<void> CaptureWindow::ForceTopmostAgainAsync()
{
    const QPointer<CaptureWindow> self(this);
    const auto elapsed = std::make_shared<OverlayCompletion>();
    const std::unique_ptr<QObject> delay = m_clock->After(TopmostAgainDelayMs, [elapsed] { elapsed->Complete(); });
    try {
        co_await elapsed->Wait();
        if (self)
            self->ForceTopmostSafely(QStringLiteral("Delayed"));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureWindow.ForceTopmostAgainAsync: 延迟置顶异常：") +
                        QString::fromUtf8(exception.what()));
    }
}

void CaptureWindow::LowerStayOnTop()
{
    m_stayOnTopLowered = true;
    if (const Hwnd hwnd = GetWindowHwnd(); hwnd && OnX11())
        WindowHelper::StopEnforceTopmost(hwnd);
    GiveKeyboardBack();
}

void CaptureWindow::RestoreStayOnTop()
{
    if (!m_stayOnTopLowered)
        return;
    m_stayOnTopLowered = false;
    if (!isVisible() || m_closed)
        return;
    if (m_topmost) {
        if (const Hwnd hwnd = GetWindowHwnd(); hwnd && OnX11())
            WindowHelper::EnforceTopmost(hwnd);
    }
    if (m_showActivated)
        TakeKeyboard();
}

void CaptureWindow::BeginCaptureDiagnostics(qint64 startTicks, bool enteredByGlobalMouse)
{
    Q_UNUSED(startTicks);
    m_diagnosticsEnabled = AppLogger::IsVerbose();
    m_diagnosticsEntry = enteredByGlobalMouse ? QStringLiteral("GlobalMouse") : QStringLiteral("Normal");
    m_pendingOpenedLine.clear();
    m_rawMoveCallbacks = 0;
    m_rawMoveBypasses = 0;
}

void CaptureWindow::FlushConstructionDiagnostics(const QString& label)
{
    if (m_pendingConstructionLine.isEmpty())
        return;
    const QString line = std::exchange(m_pendingConstructionLine, QString());
    if (AppLogger::IsVerbose())
        AppLogger::Debug(line + QStringLiteral(" entry=") + label);
}

void CaptureWindow::FlushOpenedDiagnostics()
{
    if (m_pendingOpenedLine.isEmpty())
        return;
    AppLogger::Debug(std::exchange(m_pendingOpenedLine, QString()));
}

void CaptureWindow::FinishCaptureDiagnostics()
{
    if (!m_diagnosticsEnabled)
        return;
    m_diagnosticsEnabled = false;
    FlushOpenedDiagnostics();
    if (!AppLogger::IsVerbose())
        return;
    // The pills and hints are timed once they are part of the overlay.
    const QString none = QStringLiteral("0.000");
    AppLogger::Debug(QStringLiteral("PERF CaptureOverlay.Summary entry=") + m_diagnosticsEntry +
                     QStringLiteral(" dragPills=0 dragPillAvg=") + none + QStringLiteral("ms dragPillMax=") + none +
                     QStringLiteral("ms measures=0 measureAvg=") + none + QStringLiteral("ms measureMax=") + none +
                     QStringLiteral("ms hintMeasures=0 hintMeasureAvg=") + none + QStringLiteral("ms hintMeasureMax=") +
                     none + QStringLiteral("ms rawMoveCallbacks=") + QString::number(m_rawMoveCallbacks) +
                     QStringLiteral(" rawMoveBypasses=") + QString::number(m_rawMoveBypasses));
}

void CaptureWindow::SetGlobalMousePointerPosition(const QPoint& screenPoint)
{
    const double s = SafeScaling();
    m_pointerPosition =
        QPointF((screenPoint.x() - m_physicalBounds.x()) / s, (screenPoint.y() - m_physicalBounds.y()) / s);
}

void CaptureWindow::OnOverlayCanvasPointerMoved(const QPointF& position)
{
    if (m_diagnosticsEnabled) {
        ++m_rawMoveCallbacks;
        if (m_globalMouseDriven)
            ++m_rawMoveBypasses;
    }
    if (m_globalMouseDriven)
        return;
    m_pointerPosition = position;
    emit OverlayPointerMoved(position);
}

void CaptureWindow::OnOverlayCanvasPointerReleased(const QPointF& position)
{
    emit OverlayPointerReleased(position);
}

bool CaptureWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_overlayCanvas) {
        if (event->type() == QEvent::MouseMove)
            OnOverlayCanvasPointerMoved(m_overlayCanvas->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
        else if (event->type() == QEvent::MouseButtonRelease)
            OnOverlayCanvasPointerReleased(m_overlayCanvas->mapTo(this, static_cast<QMouseEvent*>(event)->position()));
    }
    if ((watched == this || watched == m_overlayCanvas || watched == m_infoPill) && TunnelOnce(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

Services::OverlayPointerEvent CaptureWindow::PointerEventOf(const QMouseEvent& event) const
{
    Services::OverlayPointerEvent pointer;
    // Relative to the top-level window whichever widget received it.
    pointer.Position = event.scenePosition();
    pointer.Button = event.button();
    pointer.Buttons = event.buttons();
    pointer.Modifiers = event.modifiers();
    pointer.ClickCount = event.type() == QEvent::MouseButtonDblClick ? 2 : 1;
    pointer.OverOverlayUi = IsOverlayPoint(pointer.Position);
    return pointer;
}

bool CaptureWindow::TunnelOnce(QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (!mouse && type != QEvent::Wheel)
        return false;
    const auto* input = static_cast<QSinglePointEvent*>(event);
    const EventStamp stamp{static_cast<int>(type), input->timestamp(), input->globalPosition(),
                           static_cast<int>(input->buttons())};
    if (stamp == m_tunnelled)
        return m_tunnelHandled;
    m_tunnelled = stamp;
    m_tunnelHandled = false;
    if (type == QEvent::Wheel) {
        if (!m_input.WheelTunnel)
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        Services::OverlayWheelEvent routed;
        routed.Position = wheel->scenePosition();
        routed.Delta = wheel->angleDelta().y();
        routed.Modifiers = wheel->modifiers();
        routed.OverOverlayUi = IsOverlayPoint(routed.Position);
        m_input.WheelTunnel(routed);
        m_tunnelHandled = routed.Handled;
        return m_tunnelHandled;
    }
    const auto* mouseEvent = static_cast<QMouseEvent*>(event);
    Services::OverlayPointerEvent routed = PointerEventOf(*mouseEvent);
    const std::function<void(Services::OverlayPointerEvent&)>* stage = nullptr;
    if (type == QEvent::MouseMove)
        stage = &m_input.MoveTunnel;
    else if (type == QEvent::MouseButtonRelease)
        stage = &m_input.ReleaseTunnel;
    else
        stage = &m_input.PressTunnel;
    if (!*stage)
        return false;
    const auto handler = *stage;
    handler(routed);
    m_tunnelHandled = routed.Handled;
    return m_tunnelHandled;
}

void CaptureWindow::BubblePointer(QMouseEvent* event)
{
    const QEvent::Type type = event->type();
    std::function<void(Services::OverlayPointerEvent&)> stage;
    if (type == QEvent::MouseMove)
        stage = m_input.MoveBubble;
    else if (type == QEvent::MouseButtonRelease)
        stage = m_input.ReleaseBubble;
    else
        stage = m_input.PressBubble;
    if (!stage) {
        event->ignore();
        return;
    }
    Services::OverlayPointerEvent routed = PointerEventOf(*event);
    stage(routed);
    event->setAccepted(routed.Handled);
}

bool CaptureWindow::IsOverlayPoint(const QPointF& position) const
{
    return m_infoPill && m_infoPill->isVisible() && QRectF(m_infoPill->geometry()).contains(position);
}

QString CaptureWindow::SizeText(const QSize& size)
{
    return QString::number(size.width()) + QStringLiteral(" × ") + QString::number(size.height());
}

void CaptureWindow::SetSelectionRegion(const QRectF& dip)
{
    m_selectionLayer->SetRegion(dip);
}

void CaptureWindow::SetAutoHoverRegion(const QRectF& dip)
{
    m_selectionLayer->SetAutoHoverRegion(dip);
}

void CaptureWindow::PlaceInfoPill(const QRectF& dip)
{
    m_infoPill->adjustSize();
    const QSize pill = m_infoPill->size();
    constexpr int gap = 6;
    int x = static_cast<int>(std::floor(dip.left()));
    int y = static_cast<int>(std::floor(dip.top())) - pill.height() - gap;
    // No room above: inside the selection's top-left corner.
    if (y < 0)
        y = static_cast<int>(std::floor(dip.top())) + gap;
    x = std::clamp(x, 0, std::max(0, width() - pill.width()));
    y = std::clamp(y, 0, std::max(0, height() - pill.height()));
    m_infoPill->move(x, y);
}

void CaptureWindow::UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool showBars)
{
    Q_UNUSED(showBars);
    if (!hasSelection || rect.isEmpty()) {
        m_infoPill->hide();
        return;
    }
    ShowDragInfoPill(dip, rect);
}

void CaptureWindow::BeginSelectionTransform(bool keepInfoPill)
{
    if (!keepInfoPill)
        m_infoPill->hide();
}

void CaptureWindow::ShowDragInfoPill(const QRectF& dip, const QRect& rect)
{
    m_infoPill->setText(SizeText(rect.size()));
    PlaceInfoPill(dip);
    m_infoPill->show();
    m_infoPill->raise();
}

void CaptureWindow::CapturePointer()
{
    grabMouse();
}

void CaptureWindow::ReleasePointerCapture()
{
    releaseMouse();
}

void CaptureWindow::SetOverlayCursor(std::optional<Qt::CursorShape> shape)
{
    m_overlayCursor = shape;
    const Qt::CursorShape wanted = shape.value_or(Qt::CrossCursor);
    if (cursor().shape() != wanted)
        setCursor(wanted);
}

void CaptureWindow::ApplyAnnotationDefaults(const Core::AppSettings& settings)
{
    m_toolDefaults.Read(settings);
}

void CaptureWindow::CaptureAnnotationDefaults(Core::AppSettings& settings)
{
    m_toolDefaults.WriteTo(settings);
}

void CaptureWindow::ShowOverlay()
{
    show();
    raise();
    if (m_showActivated)
        TakeKeyboard();
}

QCoro::Task<std::optional<QString>> CaptureWindow::PickSaveFileAsync(Services::SaveFileRequest request)
{
    const QPointer<CaptureWindow> self(this);
    const QPointer<QFileDialog> dialog = new QFileDialog(this, request.Title);
    ModalOverOverlay::UseOwnFileDialog(*dialog);
    // The file dialog's own question would open a window of its own that is
    // not shown above the overlay: the overlay asks instead.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& type : request.FileTypes)
        filters.append(type.first + QStringLiteral(" (") + type.second.join(QLatin1Char(' ')) + QLatin1Char(')'));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(request.DefaultSuffix);
    dialog->selectFile(request.SuggestedFileName);
    std::optional<QString> chosen;
    while (dialog && self) {
        auto modal = std::make_unique<ModalOverOverlay>(this, *dialog);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        modal.reset();
        if (!dialog || !self || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            break;
        const QString path = dialog->selectedFiles().constFirst();
        if (path.isEmpty())
            break;
        if (!request.OverwritePrompt || !QFileInfo::exists(path) || ConfirmOverwrite(path)) {
            chosen = path;
            break;
        }
        // Kept: back to the dialog for another name.
    }
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

void CaptureWindow::SetGuidelines(const QVector<double>& verticals, const QVector<double>& horizontals)
{
    m_selectionLayer->SetGuidelineVerticals(verticals);
    m_selectionLayer->SetGuidelineHorizontals(horizontals);
}

void CaptureWindow::SetCrosshair(const std::optional<QPointF>& centre)
{
    m_selectionLayer->SetCrosshair(centre);
}

void CaptureWindow::SetCrosshairSegmentsV(const std::optional<QByteArray>& segments)
{
    m_selectionLayer->SetCrosshairSegmentsV(segments);
}

void CaptureWindow::SetCrosshairSegmentsH(const std::optional<QByteArray>& segments)
{
    m_selectionLayer->SetCrosshairSegmentsH(segments);
}

void CaptureWindow::SetAimCursor(const std::optional<QPointF>& centre)
{
    m_selectionLayer->SetAimCursor(centre);
}

void CaptureWindow::SetPointerFootprint(const std::optional<QPointF>& centre, double diameter)
{
    if (auto* layer = qobject_cast<Controls::AnnotationLayer*>(m_annotationLayer))
        layer->SetPointerFootprint(centre, diameter * layer->ScreenToDipScale());
}

void CaptureWindow::ShowMagnifier(const Services::CaptureMagnifierView& view)
{
    if (!m_magnifierHost)
        m_magnifierHost = new CaptureMagnifierHost(m_overlayCanvas);
    m_magnifierHost->Show(view);
}

void CaptureWindow::HideMagnifier()
{
    if (m_magnifierHost)
        m_magnifierHost->hide();
}

bool CaptureWindow::IsMagnifierVisible() const
{
    return m_magnifierHost && m_magnifierHost->isVisible();
}

void CaptureWindow::SetUndoEnabled(bool enabled)
{
    m_undoEnabled = enabled;
    if (auto* button = findChild<QWidget*>(QStringLiteral("BtnUndo")))
        button->setEnabled(enabled);
}

void CaptureWindow::ShowInformation(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    ModalOverOverlay::Exec(this, box);
}

bool CaptureWindow::ConfirmOverwrite(const QString& path)
{
    QMessageBox question(QMessageBox::Warning, windowTitle(),
                         QFileInfo(path).fileName() + QStringLiteral(" 已存在。\n要替换它吗？"),
                         QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::No);
    return ModalOverOverlay::Exec(this, question) == QMessageBox::Yes;
}

namespace {

Services::OverlayKeyEvent KeyEventOf(const QKeyEvent& event)
{
    Services::OverlayKeyEvent key;
    key.Key = Core::BuiltinShortcutsStore::KeyOfEvent(event);
    key.Modifiers = Core::BuiltinShortcutsStore::ModifiersOfEvent(event);
    key.QtKey = event.key();
    key.AutoRepeat = event.isAutoRepeat();
    return key;
}

} // namespace

void CaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (const auto handler = m_input.KeyDown) {
        Services::OverlayKeyEvent key = KeyEventOf(*event);
        handler(key);
        event->setAccepted(key.Handled);
        return;
    }
    // Without a session only the way out works.
    if (event->key() == Qt::Key_Escape)
        Raise(m_events.CancelRequested);
    else
        QWidget::keyPressEvent(event);
}

void CaptureWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (const auto handler = m_input.KeyUp) {
        Services::OverlayKeyEvent key = KeyEventOf(*event);
        handler(key);
        event->setAccepted(key.Handled);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CaptureWindow::mousePressEvent(QMouseEvent* event)
{
    BubblePointer(event);
}

void CaptureWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    BubblePointer(event);
}

void CaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    BubblePointer(event);
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    BubblePointer(event);
}

void CaptureWindow::wheelEvent(QWheelEvent* event)
{
    const auto handler = m_input.WheelBubble;
    if (!handler) {
        event->ignore();
        return;
    }
    Services::OverlayWheelEvent routed;
    routed.Position = event->scenePosition();
    routed.Delta = event->angleDelta().y();
    routed.Modifiers = event->modifiers();
    routed.OverOverlayUi = IsOverlayPoint(routed.Position);
    handler(routed);
    event->setAccepted(routed.Handled);
}

void CaptureWindow::Raise(std::function<void()> event)
{
    if (event)
        event();
}

void CaptureWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    OnClosed();
}

void CaptureWindow::OnClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    if (s_activeOverlay == this)
        s_activeOverlay = nullptr;
    FinishCaptureDiagnostics();
    ReleaseFirstCapturePreparationBitmap();
    m_preparationTimer.reset();
    m_preparingFirstCapture = false;
    m_preparationCloaked = false;
    if (m_preparationCompletion && m_preparationCompletion->IsPending())
        m_preparationCompletion->Cancel();
    if (OnX11()) {
        try {
            const Hwnd hwnd = m_overlayHwnd ? m_overlayHwnd : GetWindowHwnd();
            if (hwnd)
                WindowHelper::StopEnforceTopmost(hwnd);
            else
                AppLogger::Warn(QStringLiteral(
                    "CaptureWindow.OnClosed: 无可用句柄，持久置顶守卫可能未被停止（TopmostGuards 泄漏）"));
        } catch (...) {
        }
    }
    if (m_frozenScreenImage)
        m_frozenScreenImage->ClearSource();
}

void CaptureWindow::HideOverlay()
{
    hide();
    // The next grab reads the screen on a connection of its own: the server
    // must have unmapped the overlay before then, or the frame shows it.
    QGuiApplication::sync();
}

void CaptureWindow::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    HideOverlay();
    OnClosed();
    const std::function<void()> closed = m_events.Closed;
    m_events = {};
    m_input = {};
    Raise(closed);
    deleteLater();
}

} // namespace Ostrane::Windows
