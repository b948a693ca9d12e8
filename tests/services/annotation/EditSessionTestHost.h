#pragma once

#include "AnnotationTestHost.h"

#include "controls/annotations/CounterPill.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/TextLayerView.h"
#include "services/annotation/AnnotationEditSession.h"
#include "services/annotation/IAnnotationToolbar.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace Ostrane::Controls {
class Slider;
}

// A toolbar's sliders and remembered values as the edit session reaches
// them: real sliders with the toolbar's ranges; a slider change raises the
// toolbar's style event as the toolbar does, the shape sync operations
// record themselves and raise none.
class SessionTestToolbar final : public QWidget, public Ostrane::Services::IAnnotationToolbar
{
    Q_OBJECT

public:
    SessionTestToolbar();

    QRgb CurrentColor() const override { return Color; }
    void SetColor(QRgb color) override { Color = color; }
    void SyncStrokeToolColor(QRgb color) override;
    void SyncArrowToolState(const Ostrane::Core::Capture::Annotations::ArrowShape& arrow) override;
    void SyncShapeToolState(const Ostrane::Core::Capture::Annotations::RectangleShape& rectangle) override;
    void SyncCounterToolState(const Ostrane::Core::Capture::Annotations::CounterShape& counter) override;
    void SyncSpotlightToolState(const Ostrane::Core::Capture::Annotations::SpotlightShape& spotlight) override;
    void SyncBlurToolState(const Ostrane::Core::Capture::Annotations::BlurShape& blur) override;
    double SliderValue(Slider slider) const override;
    double SliderMinimum(Slider slider) const override;
    double SliderMaximum(Slider slider) const override;
    void SetSliderValue(Slider slider, double value) override;
    Ostrane::Core::Capture::Annotations::EraserGestureMode EraserMode() const override { return Eraser; }
    void SetShapeCornerRadius(double radius) override { ShapeCornerRadius = radius; }
    void SetSpotlightCornerRadius(double radius) override { SpotlightCornerRadius = radius; }
    void SetCounterCapsuleCorner(double corner) override { CapsuleCorner = corner; }
    void CloseCounterStylePopup() override { ++StylePopupCloses; }
    void SetUndoEnabled(bool enabled) override { UndoEnabled = enabled; }
    void SetTextController(Ostrane::Services::TextAnnotationController* controller) override { Text = controller; }
    QWidget* FindNamedControl(const QString& name) override;

    Ostrane::Controls::Slider* SliderOf(Slider slider) const { return m_sliders.value(slider); }

    QRgb Color = 0xFF3388FF;
    Ostrane::Core::Capture::Annotations::EraserGestureMode Eraser =
        Ostrane::Core::Capture::Annotations::EraserGestureMode::Rectangle;
    double ShapeCornerRadius = 0;
    double SpotlightCornerRadius = 0;
    double CapsuleCorner = 100;
    int StylePopupCloses = 0;
    bool UndoEnabled = false;
    Ostrane::Services::TextAnnotationController* Text = nullptr;
    QStringList Calls;

signals:
    void StylePartChanged(Ostrane::Services::AnnotationStylePart part);

private:
    void Add(Slider slider, double minimum, double maximum, double value, Ostrane::Services::AnnotationStylePart part);

    QHash<Slider, Ostrane::Controls::Slider*> m_sliders;
    bool m_suppress = false;
};

// A window that edits annotations the way a sticker does, through one edit
// session: the real annotation layer, text layer view and pills, a toolbar's
// sliders. Its content area starts at ContentOrigin, one content pixel per
// DIP; the text canvas covers the whole window.
class EditSessionTestHost final : public QWidget, public Ostrane::Services::IAnnotationEditHost
{
    Q_OBJECT

public:
    static constexpr QPoint ContentOrigin{20, 60};
    static constexpr QSize ContentSize{400, 300};

    explicit EditSessionTestHost(Ostrane::Services::AnnotationEditSession::Clock clock = {});
    ~EditSessionTestHost() override;

    Ostrane::Core::Capture::Annotations::AnnotationDocument* AnnotationDocument() override
    {
        return &m_history.Document();
    }
    QList<QUuid> AnnotationTextIds() const override;
    std::optional<Ostrane::Core::Capture::Annotations::FloatPoint> TryGetAnnotationPoint(QPointF point) const override;
    void InvalidateAnnotationPreview() override;

    Ostrane::Services::AnnotationEditHistory* History() override { return &m_history; }
    void CommitAnnotationChange() override;
    void CommitTextHistory() override { m_history.CommitHistoryOnly(); }
    Ostrane::Services::IAnnotationToolbar* Toolbar() override { return m_toolbar.get(); }
    Ostrane::Services::IAnnotationLayer* Layer() override { return &m_layer; }
    Ostrane::Services::ISpotlightRadiusPill* RadiusPill() override { return m_radiusPill; }
    Ostrane::Services::ICounterPill* CounterPill() override { return m_counterPill; }
    QWidget* TextCanvas() override { return m_view; }
    QRectF GetTextValidRect() const override { return QRectF(ContentOrigin, ContentSize); }
    int CurrentTool() const override { return Tool; }
    float AnnotationHitTolerance() const override { return 1.0f; }
    Ostrane::Services::AnnotationGestureSettings CreateGestureSettings(float arrowScale) override;
    void ForceAnnotationToolForShape(Ostrane::Core::Capture::Annotations::AnnotationShapeKind kind) override;
    void ForceToolForText() override;
    void CapturePointer() override { grabMouse(); }
    void ReleasePointer() override { releaseMouse(); }
    void SetMoveCursor(bool on) override;
    void PostRenderFrame(std::function<void()> callback) override;
    Ostrane::Core::Capture::Annotations::FloatPoint ToContentPoint(QPointF point) const override;
    std::optional<QRect> SpotlightContentBounds() const override { return QRect(QPoint(0, 0), ContentSize); }
    QRectF PillClampBounds() const override { return rect(); }
    QRectF ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const override;
    void WriteAnnotationLog(const QString& text) override;

    // The window's handlers, as a sticker's: nothing thrown leaves them.
    void PointerPressed(QPointF point, Qt::KeyboardModifiers modifiers, int clickCount = 1);
    void PointerMoved(QPointF point, Qt::KeyboardModifiers modifiers);
    void PointerReleased(QPointF point, Qt::KeyboardModifiers modifiers);
    bool KeyPressed(int key, Qt::KeyboardModifiers modifiers);
    bool Wheel(int delta, Qt::KeyboardModifiers modifiers);

    Ostrane::Services::AnnotationEditSession& Session() { return *m_session; }
    Ostrane::Services::AnnotationEditHistory& HistoryRef() { return m_history; }
    SessionTestToolbar& ToolbarRef() { return *m_toolbar; }
    TestAnnotationLayer& LayerRef() { return m_layer; }
    Ostrane::Controls::AnnotationLayer* LayerWidget() const { return m_layerWidget; }
    Ostrane::Controls::TextLayerView* View() const { return m_view; }
    Ostrane::Controls::CounterPill* CounterPillWidget() const { return m_counterPill; }
    Ostrane::Controls::SpotlightRadiusPill* RadiusPillWidget() const { return m_radiusPill; }

    // Runs the posted frame callbacks; with ManualFrames they wait for it.
    int RunFrames();

    int Tool = 0;
    bool ManualFrames = false;
    int FramesPosted = 0;
    QStringList Log;
    QStringList Failures;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template<typename Action> void Guarded(const Action& action);

    Ostrane::Services::AnnotationEditHistory m_history;
    Ostrane::Controls::AnnotationLayer* m_layerWidget;
    TestAnnotationLayer m_layer;
    Ostrane::Controls::TextLayerView* m_view;
    Ostrane::Controls::SpotlightRadiusPill* m_radiusPill;
    Ostrane::Controls::CounterPill* m_counterPill;
    std::unique_ptr<SessionTestToolbar> m_toolbar;
    std::unique_ptr<Ostrane::Services::AnnotationEditSession> m_session;
    QList<std::function<void()>> m_frames;
    bool m_shapeEditing = false;
};
