#pragma once

#include "AnnotationTestHost.h"

#include "controls/annotations/AnnotationToolbar.h"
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

// A window that edits annotations the way a sticker does, through one edit
// session: the real annotation layer, text layer view, pills and annotation
// toolbar (a palette of its own, as a sticker's). Its content area starts at ContentOrigin, one content pixel per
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
    void OnToolRequested(const QString& key);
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
    Ostrane::Controls::AnnotationToolbar& ToolbarRef() { return *m_toolbar; }
    // The tool a toolbar key names, as a sticker answers its tool requests.
    void SelectTool(const QString& key);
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
    std::unique_ptr<Ostrane::Controls::AnnotationToolbar> m_toolbar;
    std::unique_ptr<Ostrane::Services::AnnotationEditSession> m_session;
    QList<std::function<void()>> m_frames;
    bool m_shapeEditing = false;
};
