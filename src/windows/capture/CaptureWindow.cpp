#include "windows/capture/CaptureWindow.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/util/Numeric.h"
#include "controls/CapturePathEditor.h"
#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/SelectionLayer.h"
#include "controls/SelectionVisuals.h"
#include "controls/StyledButton.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/TextLayerView.h"
#include "controls/annotations/WatermarkOptionsControl.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/native/TimeoutError.h"
#include "platform/windows/WindowHelper.h"
#include "services/annotation/TextAnnotationController.h"
#include "windows/capture/CaptureMagnifierHost.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureOverlayLayout.h"
#include "windows/capture/CaptureToolOptions.h"
#include "windows/capture/CaptureWindowAnnotationSurface.h"
#include "windows/capture/FrozenScreenImage.h"
#include "windows/capture/ModalOverOverlay.h"
#include "windows/capture/OverlayCanvas.h"
#include "windows/capture/OverlayCompletion.h"
#include "windows/colorpicker/ColorPickerWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QCoroSignal>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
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
    BuildChrome();
    const std::size_t heapAfterXaml = verbose ? HeapInUse() : 0;
    phaseEnd("xaml");
    phaseEnd("bindings");
    phaseEnd("labels");
    const std::size_t heapBeforeToolbar = verbose ? HeapInUse() : 0;
    ApplyToolbarLayout();
    phaseEnd("toolbar");
    const std::size_t heapAfterToolbar = verbose ? HeapInUse() : 0;
    WireInput();
    phaseEnd("input");
    m_chrome->ApplyShortcutHints();
    phaseEnd("hints");
    if (verbose)
        BuildConstructionLine(body.nsecsElapsed(), phases,
                              {heapAtStart, heapAfterXaml, heapBeforeToolbar, heapAfterToolbar, HeapInUse()});
}

CaptureWindow::~CaptureWindow()
{
    OnClosed();
    // A dialog over the overlay hands the overlay its keyboard back as it
    // goes: it must go while this is still a whole CaptureWindow, not in the
    // base class's deletion of the children.
    qDeleteAll(findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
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
    // The selection layer, painted right above in the same frame, leaves out
    // the plain mask that the dimmed copy already holds.
    m_frozenScreenImage->SetDimClaim([this]() -> std::optional<QRect> {
        if (m_selectionLayer->isHidden() || m_selectionLayer->geometry() != m_frozenScreenImage->geometry())
            return std::nullopt;
        const std::optional<QRect> box = m_selectionLayer->PlainMaskBox();
        if (box)
            m_selectionLayer->SetPlainMaskLaid(*box);
        return box;
    });
    m_selectionLayer = new Controls::SelectionLayer(this);
    m_selectionLayer->setObjectName(QStringLiteral("SelectionLayer"));
    m_selectionLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first annotation: a full-size transparent child
    // costs paint time in every frame, the first one included.
    m_annotationLayer = new Controls::AnnotationLayer(this);
    m_annotationLayer->setObjectName(QStringLiteral("AnnotationLayer"));
    m_annotationLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_annotationLayer->hide();
    m_overlayCanvas = new OverlayCanvas(this);
    m_overlayCanvas->setMouseTracking(true);
    m_overlayCanvas->setFocusPolicy(Qt::StrongFocus);
    LayOutLayers();
}

void CaptureWindow::BuildChrome()
{
    CaptureOverlayChrome::Host host;
    host.Window = this;
    host.Canvas = m_overlayCanvas;
    host.SelectionLayer = m_selectionLayer;
    host.CurrentEvents = [this]() -> const Services::CaptureOverlayEvents& { return m_events; };
    host.PointerPosition = [this] { return m_pointerPosition; };
    host.GlobalMouseDriven = [this] { return m_globalMouseDriven; };
    host.DiagnosticsEnabled = [this] { return m_diagnosticsEnabled; };
    host.PickColor = [this](QRgb initial, QWidget* anchor, std::function<void(QRgb)> picked) {
        PickColorOverOverlay(initial, anchor, std::move(picked));
    };
    host.OpenToolbarSettings = [] {
        if (ToolbarSettingsOpener())
            ToolbarSettingsOpener()();
    };
    host.TextTargetColor = [this]() -> std::optional<QRgb> {
        QRgb color = 0;
        if (m_text && m_text->TryGetTextTargetColor(color))
            return color;
        return std::nullopt;
    };
    host.TryApplyTextColor = [this](QRgb color) { return m_text && m_text->TryApplyColorToTextTarget(color); };
    host.TextPanelShown = [this] { Text()->UpdateTextPanelUi(); };
    host.CloseTextPopups = [this] {
        if (m_text)
            m_text->CloseTextPopups();
    };
    host.PrepareTextTool = [this] {
        Services::TextAnnotationController* text = Text();
        text->CurrentTextColor = m_chrome->Options().AnnotationColor();
        text->ColorTarget = 0;
    };
    host.ScreenToDip = [this](const QRectF& rect) {
        const double s = SafeScaling();
        return QRectF((rect.x() - m_physicalBounds.x()) / s, (rect.y() - m_physicalBounds.y()) / s, rect.width() / s,
                      rect.height() / s);
    };
    host.WatermarkPreviewChanged = [this] {
        if (m_chrome->IsWatermarkOn())
            ApplyWatermarkPreview();
    };
    m_chrome = new CaptureOverlayChrome(std::move(host), m_clock, this);
    WireTextPanel();
}

Services::CaptureAnnotationSurface* CaptureWindow::AnnotationSurface()
{
    if (!m_annotationSurface)
        m_annotationSurface = std::make_unique<CaptureWindowAnnotationSurface>(*m_annotationLayer, m_chrome->Elements(),
                                                                               m_chrome->Options());
    return m_annotationSurface.get();
}

void CaptureWindow::InitializeSelectionModes(bool showModeBar)
{
    EnsurePathEditor();
    m_chrome->SetModeBarRequested(showModeBar);
    m_chrome->Elements().SelectionModeBar->setVisible(showModeBar && isVisible());
    PlaceToolbar();
}

void CaptureWindow::EnsurePathEditor()
{
    if (!m_pathEditor) {
        m_pathEditor = new Controls::CapturePathEditor(m_overlayCanvas);
        m_pathEditor->setObjectName(QStringLiteral("CapturePathEditor"));
        // Input reaches it through the session, not by hit testing.
        m_pathEditor->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pathEditor->SetConversions([this](const QPointF& dip) { return QPointF(WindowDipToScreenPoint(dip)); },
                                     [this](const QPointF& screen) {
                                         const double s = SafeScaling();
                                         return QPointF((screen.x() - m_physicalBounds.x()) / s,
                                                        (screen.y() - m_physicalBounds.y()) / s);
                                     });
        Core::Capture::CapturePathEditModel& model = m_pathEditor->Model();
        const auto refreshHints = [this] {
            const Core::Capture::CapturePathEditModel& current = m_pathEditor->Model();
            m_chrome->SetPathState(ShortcutHintRows::PathState{current.Mode(), current.IsClosed()});
        };
        connect(&model, &Core::Capture::CapturePathEditModel::Changed, this, refreshHints);
        m_pathEditor->show();
        m_pathEditor->raise();
        auto* bar = m_chrome->Elements().SelectionModeBar;
        connect(bar, &Controls::CaptureSelectionToolbar::ModeChanged, this,
                [this, refreshHints](Core::Capture::CaptureSelectionMode mode) {
                    // A capture resets its selection, tool and detection first.
                    if (m_events.SelectionModeChanged) {
                        const auto changed = m_events.SelectionModeChanged;
                        changed(mode);
                    } else {
                        m_pathEditor->SetMode(mode);
                    }
                    refreshHints();
                });
        connect(bar, &Controls::CaptureSelectionToolbar::FullScreenRequested, this,
                [this] { Raise(m_events.FullScreenRequested); });
        connect(bar, &Controls::CaptureSelectionToolbar::CancelRequested, this,
                [this] { Raise(m_events.CancelRequested); });
        refreshHints();
    }
}

bool CaptureWindow::SelectModeBarMode(Core::Capture::CaptureSelectionMode mode)
{
    if (!m_pathEditor)
        return false;
    m_chrome->Elements().SelectionModeBar->SelectMode(mode);
    return true;
}

void CaptureWindow::HideModeBar()
{
    m_chrome->Elements().SelectionModeBar->hide();
}

void CaptureWindow::SetPathPreview(std::optional<QPainterPath> outline, std::optional<QPainterPath> mask)
{
    m_selectionLayer->SetPathOutline(std::move(outline));
    m_selectionLayer->SetPathMask(std::move(mask));
    m_selectionLayer->update();
}

Core::Capture::CapturePathEditModel* CaptureWindow::PathEditModel()
{
    return m_pathEditor ? &m_pathEditor->Model() : nullptr;
}

std::optional<QRect> CaptureWindow::ModeBarMonitorRect() const
{
    return m_chrome->ModeBarMonitorRect();
}

void CaptureWindow::PlaceToolbar()
{
    if (m_pathEditor)
        m_pathEditor->setGeometry(m_overlayCanvas->rect());
    m_chrome->PlaceModeBar(
        QRect(m_physicalBounds.topLeft(), QSize(Core::SaturatingRoundToInt(width() * SafeScaling()),
                                                Core::SaturatingRoundToInt(height() * SafeScaling()))),
        SafeScaling());
}

void CaptureWindow::RefreshSpotlightRadiusPill()
{
    m_chrome->RefreshSpotlightRadiusPill();
}

void CaptureWindow::RefreshCounterPill()
{
    m_chrome->RefreshCounterPill();
}

Services::TextAnnotationController* CaptureWindow::Text() const
{
    // The window is the controller's host; asking makes it.
    if (!m_text)
        m_text = std::make_unique<Services::TextAnnotationController>(*const_cast<CaptureWindow*>(this));
    return m_text.get();
}

QWidget* CaptureWindow::TextCanvas()
{
    if (!m_textView) {
        // Every full-size child of the canvas costs paint time in each
        // frame: the view comes with the first text layer, below the bars.
        m_textView = new Controls::TextLayerView(m_overlayCanvas);
        m_textView->setObjectName(QStringLiteral("TextLayerView"));
        m_textView->setGeometry(m_overlayCanvas->rect());
        m_textView->SetController(Text());
        m_textView->lower();
        m_textView->show();
    }
    return m_textView;
}

QRgb CaptureWindow::SharedAnnotationColor() const
{
    return m_chrome->Options().AnnotationColor();
}

void CaptureWindow::SetSharedAnnotationColor(QRgb color)
{
    m_chrome->Options().SetAnnotationColor(color);
    m_chrome->Options().UpdateToolOptionLabels();
}

QWidget* CaptureWindow::FindTextPanelControl(const QString& name)
{
    return findChild<QWidget*>(name);
}

void CaptureWindow::RequestTextSnapshot()
{
    Raise(m_events.TextSnapshotRequested);
}

QRectF CaptureWindow::ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const
{
    const double k = 1 / SafeScaling();
    return {(rect.X - m_physicalBounds.x()) * k, (rect.Y - m_physicalBounds.y()) * k, rect.Width * k, rect.Height * k};
}

QRectF CaptureWindow::GetTextValidRect() const
{
    const QRectF selection = m_chrome->SelectionDip();
    if (m_chrome->HasSelection() && selection.width() > 1 && selection.height() > 1)
        return selection;
    return {0, 0, std::max(1, m_overlayCanvas->width()) * 1.0, std::max(1, m_overlayCanvas->height()) * 1.0};
}

bool CaptureWindow::IsTextToolCurrent() const
{
    return m_chrome->ActiveTool() == QStringLiteral("Text");
}

bool CaptureWindow::HasActiveTextEditing() const
{
    if (m_text && m_text->HasActiveTextEditing())
        return true;
    const auto* watermark = m_chrome->Options().ExistingWatermarkOptions();
    return watermark && watermark->IsContentFocused();
}

std::function<void()>& CaptureWindow::ToolbarSettingsOpener()
{
    static std::function<void()> opener;
    return opener;
}

void CaptureWindow::SetToolbarSettingsOpener(std::function<void()> opener)
{
    ToolbarSettingsOpener() = std::move(opener);
}

CaptureWindow::ComponentCardHost& CaptureWindow::ComponentCards()
{
    static ComponentCardHost host;
    return host;
}

void CaptureWindow::SetComponentCardHost(ComponentCardHost host)
{
    ComponentCards() = std::move(host);
}

std::unique_ptr<Services::OverlayScope> CaptureWindow::LetComponentCardsAbove()
{
    if (!ComponentCards())
        return nullptr;
    return ComponentCards()(*this);
}

void CaptureWindow::LayOutLayers()
{
    // One cell: every layer covers the whole window.
    m_frozenScreenImage->setGeometry(rect());
    m_selectionLayer->setGeometry(rect());
    m_annotationLayer->setGeometry(rect());
    m_overlayCanvas->setGeometry(rect());
    if (m_textView)
        m_textView->setGeometry(m_overlayCanvas->rect());
    if (m_pathEditor)
        PlaceToolbar();
    if (m_chrome) {
        m_chrome->EvaluateShortcutHintVisibility();
        m_chrome->LayoutOverlayStack();
    }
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
    if (m_textToolsReady)
        return;
    m_textToolsReady = true;
    Text()->InitTextToolControls();
}

void CaptureWindow::WireTextPanel()
{
    const CaptureOverlayElements& e = m_chrome->Elements();
    using Controller = Services::TextAnnotationController;
    const auto forward = [this](QAbstractButton* button, void (Controller::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { (Text()->*handler)(); });
    };
    forward(e.BtnTextBold, &Controller::OnTextBoldClick);
    forward(e.BtnTextItalic, &Controller::OnTextItalicClick);
    forward(e.BtnTextStroke, &Controller::OnTextStrokeClick);
    forward(e.BtnTextBackground, &Controller::OnTextBackgroundClick);
    for (QAbstractButton* target :
         {e.BtnTargetStrokeColor, e.BtnTargetStrokeText, e.BtnTargetBackgroundColor, e.BtnTargetBackgroundText}) {
        connect(target, &QAbstractButton::clicked, this, [this, target] { Text()->OnColorTargetButtonClick(target); });
    }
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
    // The layer draws in screen pixels of the frozen frame, which lies over
    // the window's physical bounds. The warm-up's stand-in image stays out.
    if (m_preparingFirstCapture)
        return;
    const QImage& frame = FrozenImage();
    m_annotationLayer->SetSourceBitmap(frame);
    m_annotationLayer->SetSourceScreenRect(frame.isNull() ? m_physicalBounds
                                                          : QRect(m_physicalBounds.topLeft(), frame.size()));
    m_annotationLayer->SetScreenOrigin(m_physicalBounds.topLeft());
    m_annotationLayer->SetScreenToDipScale(1 / SafeScaling());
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
    UpdateAnnotationTransform();
    m_preLaidOut = true;
}

void CaptureWindow::SetFrozenScreenImage(QImage image)
{
    m_frozenScreenImage->SetSource(std::move(image));
    // The session wires the capture up meanwhile; the show waits for it. The
    // copy is dimmed too where the selection layer would dim it now: its
    // first frame would otherwise blend the whole screen on this thread.
    const bool dims = !m_selectionLayer->isHidden() && m_selectionLayer->PlainMaskBox();
    m_frozenScreenImage->PrefillBackingStore(dims ? std::optional<QRgb>(Controls::SelectionVisuals::MaskArgb)
                                                  : std::nullopt);
    UpdateAnnotationTransform();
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
    // Unseen but exposed: the first frame is painted and flushed now, and
    // the server's first read of the window's contents (slow for a full
    // screen) happens here instead of in the capture.
    if (OnX11()) {
        (void)winId(); // The native window, made now if it is not yet.
        if (const Hwnd hwnd = GetWindowHwnd(); hwnd) {
            if (WindowHelper::RedirectOffScreen(hwnd))
                m_preparationRedirected = hwnd;
            // Asked once here, so the topmost guards' own window and
            // connection exist before the first capture opens.
            (void)WindowHelper::IsEnforceTopmostActive(hwnd);
        }
    }
    m_frozenScreenImage->SetSource(m_preparationBitmap);
    {
        const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.StartupInteraction"));
        WarmUpInteraction(screen);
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

void CaptureWindow::WarmUpInteraction(const QRect& screen)
{
    // The first layout, measure and paint of the tool defaults, the info
    // pill and a small fake selection, done once off-screen.
    const auto settings = Core::AppSettings::Current();
    ApplyAnnotationDefaults(*settings);
    SyncCaptureEffectState({settings->CaptureCornerRadius, settings->CaptureShadow, settings->CaptureStrokeWidth,
                            static_cast<QRgb>(settings->CaptureStrokeColor)});
    const double s = SafeScaling();
    m_selectionLayer->SetScreenToDipScale(1 / s);
    m_selectionLayer->SetEffectRadiusPx(std::clamp(settings->CaptureCornerRadius, 0, 50) * 4);
    m_selectionLayer->SetEffectStrokePx(settings->CaptureStrokeWidth);
    m_selectionLayer->SetEffectStrokeArgb(static_cast<QRgb>(settings->CaptureStrokeColor));
    m_selectionLayer->SetEffectShadow(settings->CaptureShadow);
    m_selectionLayer->SetEffectsVisible(false);
    const int a = std::clamp(screen.width() - 2, 1, 320);
    const int b = std::clamp(screen.height() - 2, 1, 240);
    // The editor of free-form selections, made here instead of in the
    // capture (in rectangle mode it draws nothing), and the mode bar that a
    // capture shows, so its first paint with its fonts happens unseen.
    EnsurePathEditor();
    m_chrome->Elements().SelectionModeBar->show();
    PlaceToolbar();
    m_chrome->BeginSelectionTransform(false);
    const QRectF region(1 / s, 1 / s, a / s, b / s);
    m_selectionLayer->SetRegion(region);
    m_chrome->ShowDragInfoPill(region, QRect(screen.x() + 1, screen.y() + 1, a, b));
}

void CaptureWindow::FinishFirstCapturePreparation(const QString& reason)
{
    RequireUiThread("FinishFirstCapturePreparation");
    if (!m_preparingFirstCapture)
        return;
    m_preparationTimer.reset();
    hide();
    EndPreparationRedirect();
    m_selectionLayer->SetRegion(QRectF());
    m_chrome->UpdateOverlay(QRectF(), QRect(), false, false);
    // A capture shows the bar again when it asks for it.
    m_chrome->Elements().SelectionModeBar->hide();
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

void CaptureWindow::EndPreparationRedirect()
{
    // The window redirected, even if the toolkit has re-created it since.
    if (const Hwnd hwnd = std::exchange(m_preparationRedirected, 0))
        WindowHelper::EndRedirectOffScreen(hwnd);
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
    const QString layout = Core::AppSettings::Current()->ToolbarLayout;
    if (layout != m_preparedToolbarLayout) {
        ApplyToolbarLayout();
        m_preparedToolbarLayout = layout;
    }
    m_chrome->ApplyShortcutHints();
    m_chrome->EvaluateShortcutHintVisibility();
}

void CaptureWindow::ApplyToolbarLayout()
{
    m_chrome->ApplyToolbarLayout();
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
    if (m_diagnosticsEnabled && !m_firstPaintLogged && isVisible()) {
        m_firstPaintLogged = true;
        AppLogger::Debug(QStringLiteral("PERF CaptureWindow.FirstFramePainted"));
    }
    if (m_frameCallbacks.empty() || m_frameDispatchQueued)
        return;
    m_frameDispatchQueued = true;
    m_frameOfDispatch = m_framesPainted;
    // The flush follows the paint inside the same repaint; the callbacks run
    // once it is done and the server has taken it.
    QMetaObject::invokeMethod(
        this, [this] { RunFrameCallbacks(); }, Qt::QueuedConnection);
}

void CaptureWindow::RunFrameCallbacks()
{
    // The wait dispatches nothing: no paint or second dispatch runs inside it.
    WindowHelper::WaitForServer();
    // Taken whole before any runs: a callback may ask for the next frame, and
    // a paint it causes queues that frame's dispatch after this one.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(m_frameCallbacks);
    m_frameDispatchQueued = false;
    const quint64 frame = m_frameOfDispatch;
    const quint64 paintedMeanwhile = m_framesPainted;
    const QPointer<CaptureWindow> self(this);
    for (const auto& callback : callbacks)
        callback();
    // A frame painted while this dispatch waited serves the callbacks asked
    // for now: it may be the last one a window off the screen gets.
    if (self && paintedMeanwhile > frame && !m_frameCallbacks.empty() && !m_frameDispatchQueued) {
        m_frameDispatchQueued = true;
        m_frameOfDispatch = paintedMeanwhile;
        QMetaObject::invokeMethod(
            this, [this] { RunFrameCallbacks(); }, Qt::QueuedConnection);
    }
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
        // The store must not be written while the toolkit paints or re-makes it.
        m_frozenScreenImage->FinishPrefill();
        RequestAnimationFrame([frame] { frame->Complete(); });
        const bool wasVisible = isVisible();
        show();
        if (!wasVisible)
            DropShowRepaints();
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

void CaptureWindow::DropShowRepaints()
{
    // Showing a window marks all of it (and what its show event showed) for
    // its first paint, and also posts each widget a later repaint of itself:
    // the whole screen painted and sent a second time after the first frame.
    QCoreApplication::removePostedEvents(this, QEvent::UpdateLater);
    for (QWidget* child : findChildren<QWidget*>())
        QCoreApplication::removePostedEvents(child, QEvent::UpdateLater);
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
    m_frozenScreenImage->FinishPrefill();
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
        // A guard that starts raises the window itself: one raise, not two.
        if (OnX11() && !m_stayOnTopLowered && !WindowHelper::IsEnforceTopmostActive(m_overlayHwnd)) {
            try {
                WindowHelper::EnforceTopmost(m_overlayHwnd);
            } catch (...) {
            }
        } else {
            ForceTopmostSafely(QStringLiteral("Opened"));
        }
        (void)ForceTopmostAgainAsync();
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
        m_chrome->EvaluateShortcutHintVisibility();
        hintsNs = timer.nsecsElapsed() - start;
        if (m_pathEditor) {
            m_chrome->Elements().SelectionModeBar->setVisible(m_chrome->IsModeBarRequested());
            PlaceToolbar();
            // Again once the opened window has settled its size.
            QTimer::singleShot(0, this, [this] { PlaceToolbar(); });
        }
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
    m_firstPaintLogged = false;
    m_chrome->ResetStats();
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
    // Averages over the count, or over 1 below two.
    const auto average = [](const CaptureOverlayChrome::MeasureStats& stats) {
        const double ms = static_cast<double>(stats.TotalNs) / 1e6;
        return QString::number(ms / (stats.Count < 2 ? 1 : stats.Count), 'f', 3);
    };
    const auto maximum = [](const CaptureOverlayChrome::MeasureStats& stats) {
        return QString::number(static_cast<double>(stats.MaxNs) / 1e6, 'f', 3);
    };
    const auto& drag = m_chrome->DragPillStats();
    const auto& measures = m_chrome->MeasureStatsOfPills();
    const auto& hints = m_chrome->HintMeasureStats();
    AppLogger::Debug(QStringLiteral("PERF CaptureOverlay.Summary entry=") + m_diagnosticsEntry +
                     QStringLiteral(" dragPills=") + QString::number(drag.Count) + QStringLiteral(" dragPillAvg=") +
                     average(drag) + QStringLiteral("ms dragPillMax=") + maximum(drag) +
                     QStringLiteral("ms measures=") + QString::number(measures.Count) + QStringLiteral(" measureAvg=") +
                     average(measures) + QStringLiteral("ms measureMax=") + maximum(measures) +
                     QStringLiteral("ms hintMeasures=") + QString::number(hints.Count) +
                     QStringLiteral(" hintMeasureAvg=") + average(hints) + QStringLiteral("ms hintMeasureMax=") +
                     maximum(hints) + QStringLiteral("ms rawMoveCallbacks=") + QString::number(m_rawMoveCallbacks) +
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
    m_chrome->EvaluateShortcutHintVisibility();
    if (m_text)
        m_text->TryHandleGlobalPointerMoved(position);
    emit OverlayPointerMoved(position);
}

void CaptureWindow::OnOverlayCanvasPointerReleased(const QPointF& position)
{
    if (m_text)
        m_text->TryHandleGlobalPointerReleased();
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
    if (watched == m_overlayCanvas && event->type() == QEvent::MouseButtonPress)
        m_chrome->Options().OnBrushMenusDismissPressed(m_overlayCanvas);
    if ((watched == this || watched == m_overlayCanvas) && TunnelOnce(event))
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
        routed.OverOverlayUi = m_chrome->IsOverlayPointForWheel(routed.Position);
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
    return m_chrome->IsOverlayPoint(position);
}

QString CaptureWindow::SizeText(const QSize& size)
{
    return QString::number(size.width()) + QStringLiteral(" × ") + QString::number(size.height());
}

void CaptureWindow::SetSelectionRegion(const QRectF& dip)
{
    // Spotlights dim the selection only.
    if (dip.isEmpty()) {
        m_annotationLayer->SetSpotlightBoundsScreenRect(std::nullopt);
    } else {
        const double s = SafeScaling();
        m_annotationLayer->SetSpotlightBoundsScreenRect(Core::Capture::Annotations::FloatRect(
            static_cast<float>(m_physicalBounds.x() + dip.x() * s),
            static_cast<float>(m_physicalBounds.y() + dip.y() * s), static_cast<float>(dip.width() * s),
            static_cast<float>(dip.height() * s)));
    }
    if (dip == m_selectionLayer->Region())
        return;
    m_selectionLayer->SetRegion(dip);
    if (!m_globalMouseDriven)
        m_chrome->EvaluateShortcutHintVisibility();
    if (m_chrome->IsWatermarkOn())
        m_annotationLayer->SetWatermarkPreviewBounds(dip);
}

void CaptureWindow::SetAutoHoverRegion(const QRectF& dip)
{
    m_selectionLayer->SetAutoHoverRegion(dip);
}

void CaptureWindow::UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool showBars)
{
    m_selectionLayer->SetScreenToDipScale(1 / SafeScaling());
    m_chrome->UpdateOverlay(dip, rect, hasSelection, showBars);
}

void CaptureWindow::BeginSelectionTransform(bool keepInfoPill)
{
    m_chrome->BeginSelectionTransform(keepInfoPill);
}

void CaptureWindow::ShowDragInfoPill(const QRectF& dip, const QRect& rect)
{
    m_chrome->ShowDragInfoPill(dip, rect);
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
    m_chrome->ApplyAnnotationDefaults(settings);
    Services::TextAnnotationController* text = Text();
    text->ApplyDefaults(settings);
    // New text takes the annotation colour.
    text->CurrentTextColor = m_chrome->Options().AnnotationColor();
    text->UpdateTextPanelUi();
}

void CaptureWindow::CaptureAnnotationDefaults(Core::AppSettings& settings)
{
    m_chrome->CaptureAnnotationDefaults(settings);
    if (m_text)
        m_text->CaptureDefaults(settings);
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
        if (!request.OverwritePrompt || !QFileInfo::exists(path) || co_await ConfirmOverwriteAsync(path)) {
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
    // The circle is a child of the layer: it shows the layer.
    if (centre && diameter > 0 && m_annotationLayer->isHidden())
        m_annotationLayer->show();
    m_annotationLayer->SetPointerFootprint(centre, diameter * m_annotationLayer->ScreenToDipScale());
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

void CaptureWindow::ShowInformation(const QString& title, const QString& text)
{
    // A child left to the event loop: the overlay may close while it is up.
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    ModalOverOverlay::Open(this, *box);
}

QCoro::Task<bool> CaptureWindow::ConfirmOverwriteAsync(const QString& path)
{
    const QPointer<QMessageBox> question = new QMessageBox(
        QMessageBox::Warning, windowTitle(), QFileInfo(path).fileName() + QStringLiteral(" 已存在。\n要替换它吗？"),
        QMessageBox::Yes | QMessageBox::No, this);
    question->setDefaultButton(QMessageBox::No);
    auto modal = std::make_unique<ModalOverOverlay>(this, *question);
    question->open();
    co_await qCoro(question.data(), &QDialog::finished);
    modal.reset();
    if (!question)
        co_return false;
    const bool replace = question->standardButton(question->clickedButton()) == QMessageBox::Yes;
    question->deleteLater();
    co_return replace;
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
    routed.OverOverlayUi = m_chrome->IsOverlayPointForWheel(routed.Position);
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
    if (m_frozenScreenImage)
        m_frozenScreenImage->FinishPrefill();
    if (s_activeOverlay == this)
        s_activeOverlay = nullptr;
    FinishCaptureDiagnostics();
    ReleaseFirstCapturePreparationBitmap();
    m_preparationTimer.reset();
    m_preparingFirstCapture = false;
    m_preparationCloaked = false;
    EndPreparationRedirect();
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
    // The session's document may go before the window is deleted.
    if (m_annotationSurface)
        m_annotationSurface->SetDocument(nullptr);
    if (m_annotationLayer) {
        m_annotationLayer->SetDocument(nullptr);
        m_annotationLayer->SetSourceBitmap(QImage());
    }
}

void CaptureWindow::HideOverlay()
{
    hide();
    // The next grab reads the screen on a connection of its own: the server
    // must have unmapped the overlay before then, or the frame shows it.
    WindowHelper::WaitForServer();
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

void CaptureWindow::PickColorOverOverlay(QRgb initial, QWidget* anchor, std::function<void(QRgb)> picked)
{
    [](QCoro::Task<void> task) -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("CaptureWindow: 取色器打开失败：") + QString::fromUtf8(error.what()));
        }
    }(PickColorAsync(initial, anchor, std::move(picked)));
}

QCoro::Task<void> CaptureWindow::PickColorAsync(QRgb initial, QPointer<QWidget> anchor,
                                                std::function<void(QRgb)> picked)
{
    const QPointer<CaptureWindow> self(this);
    const QPointer<ColorPickerWindow> dialog = new ColorPickerWindow(this);
    dialog->SetColor(QColor::fromRgba(initial));
    dialog->PositionWindow(this, anchor.data());
    auto modal = std::make_unique<ModalOverOverlay>(this, *dialog);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    modal.reset();
    if (!dialog || !self)
        co_return;
    const std::optional<QColor> chosen = dialog->DialogResult();
    dialog->deleteLater();
    // A cancelled picker changes nothing.
    if (chosen && picked)
        picked(chosen->rgba());
}

QWidget* CaptureWindow::InfoPillElement() const
{
    return m_chrome->Elements().InfoPill;
}

QWidget* CaptureWindow::ShortcutHintPillElement() const
{
    return m_chrome->Elements().ShortcutHintPill;
}

std::optional<Core::Capture::WatermarkConfig> CaptureWindow::CurrentWatermark() const
{
    return m_chrome->CurrentWatermark();
}

void CaptureWindow::SetActiveTool(const std::optional<QString>& key)
{
    m_chrome->SetActiveTool(key);
}

std::optional<QString> CaptureWindow::ActiveTool() const
{
    return m_chrome->ActiveTool();
}

bool CaptureWindow::HasToolOptions(const std::optional<QString>& key) const
{
    return CaptureToolOptions::HasToolOptions(key);
}

bool CaptureWindow::FireIfUsable(Services::OverlayButton button)
{
    return m_chrome->FireIfUsable(button);
}

bool CaptureWindow::RequestWatermark()
{
    return m_chrome->RequestWatermark();
}

bool CaptureWindow::RequestLongScroll()
{
    return m_chrome->RequestLongScroll();
}

bool CaptureWindow::TryStartRecordByKeyboard()
{
    return m_chrome->TryStartRecordByKeyboard();
}

Core::RecordingOptions CaptureWindow::BuildRecordOptions()
{
    return m_chrome->Options().BuildRecordOptions();
}

bool CaptureWindow::TryCancelRecordByKeyboard()
{
    return m_chrome->TryCancelRecordByKeyboard();
}

void CaptureWindow::PrepareForLongScrollTransition()
{
    m_chrome->PrepareForLongScrollTransition();
}

void CaptureWindow::SetUndoEnabled(bool enabled)
{
    m_chrome->SetUndoEnabled(enabled);
}

bool CaptureWindow::IsUndoEnabled() const
{
    return m_chrome->IsUndoEnabled();
}

Services::AnnotationGestureSettings CaptureWindow::GetAnnotationGestureSettings(float arrowScale) const
{
    return m_chrome->GetAnnotationGestureSettings(arrowScale);
}

QRgb CaptureWindow::AnnotationColor() const
{
    return m_chrome->Options().AnnotationColor();
}

float CaptureWindow::SelectedStrokeThickness() const
{
    return m_chrome->Options().SelectedStrokeThickness();
}

int CaptureWindow::SelectedBlurUiLevel() const
{
    return m_chrome->Options().SelectedBlurUiLevel();
}

float CaptureWindow::SelectedSpotlightDarkness() const
{
    return m_chrome->Options().SelectedSpotlightDarkness();
}

float CaptureWindow::SelectedSpotlightStrokeThickness() const
{
    return m_chrome->Options().SelectedSpotlightStrokeThickness();
}

float CaptureWindow::SelectedSpotlightCornerRadius() const
{
    return m_chrome->Options().SelectedSpotlightCornerRadius();
}

float CaptureWindow::SelectedShapeCornerRadius() const
{
    return m_chrome->Options().SelectedShapeCornerRadius();
}

float CaptureWindow::SelectedCounterRadius() const
{
    return m_chrome->Options().SelectedCounterRadius();
}

Core::Capture::Annotations::BlurMode CaptureWindow::SelectedBlurMode() const
{
    return m_chrome->Options().BlurMode();
}

bool CaptureWindow::IsAutoMosaic() const
{
    return m_chrome->Options().IsAutoMosaic();
}

int CaptureWindow::EraserMode() const
{
    return m_chrome->Options().EraserMode();
}

double CaptureWindow::EraserSize() const
{
    return m_chrome->Options().EraserSize();
}

void CaptureWindow::SetEraserMode(int mode)
{
    m_chrome->Options().SetEraserMode(mode);
}

void CaptureWindow::SetAutoMosaicBusy(bool busy)
{
    m_chrome->Options().SetAutoMosaicBusy(busy);
}

Services::CaptureEffectState CaptureWindow::CaptureEffects() const
{
    return m_chrome->CaptureEffects();
}

bool CaptureWindow::IsCaptureEffectHovered() const
{
    return m_chrome->IsCaptureEffectHovered();
}

void CaptureWindow::SyncCaptureEffectState(const Services::CaptureEffectState& state)
{
    m_chrome->SyncCaptureEffectState(state);
    m_selectionLayer->SetEffectRadiusPx(m_chrome->CaptureEffects().CornerRadius * 4);
}

void CaptureWindow::SetCaptureEffectPreview(const Services::CaptureEffectPreview& preview)
{
    m_selectionLayer->SetEffectRadiusPx(preview.RadiusPx);
    m_selectionLayer->SetEffectStrokePx(preview.StrokePx);
    m_selectionLayer->SetEffectStrokeArgb(preview.StrokeArgb);
    m_selectionLayer->SetEffectShadow(preview.Shadow);
    m_selectionLayer->SetEffectsVisible(preview.Visible);
}

void CaptureWindow::SetSelectionBorder(const QString& style, qint32 argb, int thickness)
{
    m_selectionLayer->SetSelectionBorderStyle(style);
    m_selectionLayer->SetSelectionBorderColorArgb(argb);
    m_selectionLayer->SetSelectionBorderThickness(thickness);
}

bool CaptureWindow::IsWatermarkOn() const
{
    return m_chrome->IsWatermarkOn();
}

void CaptureWindow::CaptureWatermarkDefaults(Core::AppSettings& settings)
{
    if (const Controls::WatermarkOptionsControl* watermark = m_chrome->Options().ExistingWatermarkOptions())
        watermark->CaptureDefaults(&settings);
}

void CaptureWindow::ApplyWatermarkPreview()
{
    m_annotationLayer->SetWatermarkPreviewBounds(m_selectionLayer->Region());
    m_annotationLayer->SetWatermarkPreview(CurrentWatermark());
}

void CaptureWindow::SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape)
{
    m_chrome->Options().SyncShapeToolState(shape);
}

void CaptureWindow::SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape)
{
    m_chrome->Options().SyncArrowToolState(shape);
}

void CaptureWindow::SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape)
{
    m_chrome->Options().SyncCounterToolState(shape);
}

void CaptureWindow::SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape)
{
    m_chrome->Options().SyncSpotlightToolState(shape);
}

void CaptureWindow::SyncBlurToolState(Core::Capture::Annotations::BlurMode mode, int level)
{
    m_chrome->Options().SyncBlurToolState(mode, level);
}

void CaptureWindow::SyncCounterRadiusSlider(double radius)
{
    m_chrome->Options().SyncCounterRadiusSlider(radius);
}

void CaptureWindow::SetSpotlightDarknessPercent(double percent, bool raise)
{
    m_chrome->Options().SetSpotlightDarknessPercent(percent, raise);
}

} // namespace Ostrane::Windows
