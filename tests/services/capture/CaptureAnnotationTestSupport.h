#pragma once

#include "CaptureSessionTestSupport.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureSnapshotHistory.h"

#include <QTest>

#include <memory>

namespace Tamrix::Test {

// A visible overlay whose option values the test sets; window points are
// screen points. The test owns it: the session's dispose leaves it alive.
class ToolOverlay final : public NullCaptureOverlay
{
public:
    bool Visible = true;
    QRgb Color = 0xFF3388FF;
    float Thickness = 4;
    int BlurLevel = 10;
    double DarknessPercent = 55;
    int Eraser = 0;
    double EraserDiameter = 20;
    std::optional<QString> Tool;
    QList<bool> BusyChanges;
    Ostrane::Services::CaptureOverlayEvents Events;
    Ostrane::Services::CaptureAnnotationSurface Surface;

    bool IsOverlayVisible() const override { return Visible; }
    void HideOverlay() override { Visible = false; }
    void ShowOverlay() override { Visible = true; }
    void SetEvents(Ostrane::Services::CaptureOverlayEvents events) override { Events = std::move(events); }
    void SetActiveTool(const std::optional<QString>& key) override { Tool = key; }
    std::optional<QString> ActiveTool() const override { return Tool; }
    QRgb AnnotationColor() const override { return Color; }
    float SelectedStrokeThickness() const override { return Thickness; }
    int SelectedBlurUiLevel() const override { return BlurLevel; }
    float SelectedSpotlightDarkness() const override { return static_cast<float>(DarknessPercent / 100); }
    int EraserMode() const override { return Eraser; }
    double EraserSize() const override { return EraserDiameter; }
    void SetAutoMosaicBusy(bool busy) override { BusyChanges.append(busy); }
    void SetPointerFootprint(const std::optional<QPointF>& centre, double diameter) override
    {
        Footprint = centre;
        FootprintDiameter = diameter;
    }
    void ShowMagnifier(const Ostrane::Services::CaptureMagnifierView&) override { MagnifierShown = true; }
    void HideMagnifier() override { MagnifierShown = false; }
    bool IsMagnifierVisible() const override { return MagnifierShown; }
    bool MagnifierShown = false;
    std::optional<QPointF> Footprint;
    double FootprintDiameter = 0;
    void SetSpotlightDarknessPercent(double percent, bool raise) override
    {
        const double before = DarknessPercent;
        DarknessPercent = std::clamp(std::round(percent), 0.0, 100.0);
        if (raise && std::abs(before - DarknessPercent) > 0.001 && Events.SpotlightSettingsChanged)
            Events.SpotlightSettingsChanged();
    }
    Ostrane::Services::AnnotationGestureSettings GetAnnotationGestureSettings(float arrowScale) const override
    {
        Ostrane::Services::AnnotationGestureSettings::Fields fields =
            Ostrane::Services::AnnotationGestureSettings::Fallback(arrowScale, 1).Values();
        fields.Color = Color;
        fields.Thickness = Thickness;
        fields.BlurLevel = BlurLevel;
        fields.Darkness = static_cast<float>(DarknessPercent / 100);
        return Ostrane::Services::AnnotationGestureSettings(fields);
    }
    Ostrane::Services::CaptureAnnotationSurface* AnnotationSurface() override { return &Surface; }
};

// The depth of the session's own undo history.
class UndoDepth
{
public:
    explicit UndoDepth(Ostrane::Services::CaptureSession& session)
        : m_session(session)
    {}
    int Depth() const
    {
        const auto* history = m_session.SnapshotHistory();
        return history ? static_cast<int>(history->UndoStack().size()) : -1;
    }

private:
    Ostrane::Services::CaptureSession& m_session;
};

// A host whose overlay is the test's ToolOverlay.
class ToolHost final : public Ostrane::Services::CaptureSessionHost
{
public:
    ToolOverlay Overlay;
    QStringList Toasts;

    QCoro::Task<void> StopCapturePipelineWarmup() override { co_return; }
    Ostrane::Services::CaptureOverlayPtr TakePreparedCaptureWindow() override { return {}; }
    Ostrane::Services::CaptureOverlayPtr CreateCaptureWindow() override
    {
        return Ostrane::Services::CaptureOverlayPtr(&Overlay);
    }
    bool IsRecordingRunning() const override { return false; }
    void ShowTopToast(const QString& text) override { Toasts.append(text); }
    void ShowToast(const QString& text, Ostrane::Services::CaptureOverlay*) override { Toasts.append(text); }
    void ClosePendingTopToast() override {}
    Ostrane::Services::StickerPinner& Stickers() override { return m_stickers; }

private:
    Ostrane::App::CaptureStickerPinner m_stickers;
};

// One running capture over a ToolOverlay with a committed selection, a
// steady clock the test moves; undo is the session's own history.
struct ToolCapture
{
    ToolHost Host;
    std::shared_ptr<Ostrane::Core::AppSettings> Settings = std::make_shared<Ostrane::Core::AppSettings>();
    std::unique_ptr<Ostrane::Services::CaptureSession> Session;
    std::optional<RunTask> Run;
    std::unique_ptr<UndoDepth> Undo;
    QStringList Copied;
    double Clock = 1000;

    explicit ToolCapture(QRect virtualScreen = QRect(0, 0, 800, 600))
    {
        Settings->AutoDetectMode = QStringLiteral("None");
        Session = std::make_unique<Ostrane::Services::CaptureSession>(
            Settings, std::make_unique<SyntheticCapturer>(virtualScreen),
            [this](const QString& text) { Copied.append(text); }, Host);
    }
    ~ToolCapture()
    {
        if (Run && !Run->isReady()) {
            Session->CancelCapture();
            QCoro::waitFor(std::move(*Run));
        }
    }

    // Starts, commits the selection and binds the clock and the undo steps.
    bool Start(QRect selection = QRect(100, 100, 400, 300))
    {
        Run.emplace(Session->RunAsync());
        if (!QTest::qWaitFor([this] { return Session->Interaction() != nullptr; }, 10000))
            return false;
        State().SteadyMs = [this] { return Clock; };
        Undo = std::make_unique<UndoDepth>(*Session);
        if (!selection.isEmpty())
            State().CommitSelection(selection);
        return true;
    }

    Ostrane::Services::CaptureInteractionState& State() const { return *Session->Interaction(); }
    Ostrane::Services::CaptureAnnotationController& Tools() const { return *State().Annotations(); }
    Ostrane::Core::Capture::Annotations::AnnotationDocument& Document() const { return *Session->AnnotationDocument(); }
    const QList<Ostrane::Core::Capture::Annotations::AnnotationShapePtr>& Shapes() const { return Document().Shapes(); }

    void Press(QPoint point, int clicks = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        Ostrane::Services::OverlayPointerEvent event;
        event.Position = point;
        event.Button = button;
        event.Buttons = button;
        event.Modifiers = modifiers;
        event.ClickCount = clicks;
        State().OnPressTunnel(event);
        State().OnPressBubble(event);
    }
    void Move(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        Ostrane::Services::OverlayPointerEvent event;
        event.Position = point;
        event.Buttons = held;
        event.Modifiers = modifiers;
        State().OnMoveTunnel(event);
        State().OnMoveBubble(event);
    }
    void Release(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        Ostrane::Services::OverlayPointerEvent event;
        event.Position = point;
        event.Button = button;
        event.Modifiers = modifiers;
        State().OnReleaseTunnel(event);
        State().OnReleaseBubble(event);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, 1, modifiers);
        Move(to, modifiers);
        Release(to, modifiers);
    }
    // Keys in the shortcut file's numbering with their toolkit key.
    bool Key(int qtKey, int modifiers = 0, bool up = false)
    {
        Ostrane::Services::OverlayKeyEvent event;
        event.QtKey = qtKey;
        event.Key = KeyCode(qtKey);
        event.Modifiers = modifiers;
        if (up)
            State().OnKeyUp(event);
        else
            State().OnKeyDown(event);
        return event.Handled;
    }
    bool Wheel(int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Ostrane::Services::OverlayWheelEvent event;
        event.Position = QPointF(300, 250);
        event.Delta = notches * 120;
        event.Modifiers = modifiers;
        State().OnWheelTunnel(event);
        State().OnWheelBubble(event);
        return event.Handled;
    }

    static int KeyCode(int qtKey)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        return Ostrane::Core::BuiltinShortcutsStore::KeyOfEvent(event);
    }
};

} // namespace Tamrix::Test
