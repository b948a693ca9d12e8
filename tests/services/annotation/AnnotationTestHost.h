#pragma once

#include "controls/annotations/AnnotationLayer.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationGestureSettings.h"
#include "services/annotation/AnnotationInteractionController.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/IAnnotationLayer.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <optional>

// The host's real annotation layer seen through the editing classes'
// interface.
class TestAnnotationLayer : public Ostrane::Services::IAnnotationLayer
{
public:
    explicit TestAnnotationLayer(Ostrane::Controls::AnnotationLayer* layer)
        : m_layer(layer)
    {}

    void SetSelectedShapeId(const std::optional<QUuid>& id) override { m_layer->SetSelectedShapeId(id); }
    void SetPreviewShape(const ShapePtr& shape) override { m_layer->SetPreviewShape(shape); }
    void ReleaseLiveStroke() override { m_layer->ReleaseLiveStroke(); }
    void SetEraserRectanglePreview(const std::optional<FloatRect>& rect) override
    {
        m_layer->SetEraserRectanglePreview(rect);
    }
    ShapePtr GetSelectedShapeForOverlay() const override { return m_layer->GetSelectedShapeForOverlay(); }
    QMetaObject::Connection OnSelectionGeometryChanged(QObject* context, std::function<void()> handler) override;
    double ScreenToDipScale() const override { return m_layer->ScreenToDipScale(); }
    double LastRenderMs() const override { return ReportedRenderMs.value_or(m_layer->LastRenderMs()); }
    QPointF MarginInHost() const override { return m_layer->pos(); }
    void Repaint() override { m_layer->update(); }

    ShapePtr Preview() const { return m_layer->PreviewShape(); }
    std::optional<FloatRect> EraserRectangle() const { return m_layer->EraserRectanglePreview(); }
    // The layer over its host's white background as it paints now, one
    // pixel per content pixel.
    QImage Pixels() const;

    // Stands in for the measured paint time when set.
    std::optional<double> ReportedRenderMs;

private:
    Ostrane::Controls::AnnotationLayer* m_layer;
};

// A window that edits annotations through the host contracts: its pointer
// handlers drive one gesture controller, as a sticker's do. The content area
// starts at ContentOrigin, one content pixel per DIP.
class AnnotationTestHost : public QWidget, public Ostrane::Services::IAnnotationEditHost
{
    Q_OBJECT

public:
    static constexpr QPoint ContentOrigin{20, 30};
    static constexpr QSize ContentSize{320, 240};

    explicit AnnotationTestHost(Ostrane::Services::AnnotationInteractionController::Clock clock = {});
    ~AnnotationTestHost() override;

    Ostrane::Core::Capture::Annotations::AnnotationDocument* AnnotationDocument() override
    {
        return &m_history.Document();
    }
    QList<QUuid> AnnotationTextIds() const override { return TextIds; }
    std::optional<Ostrane::Core::Capture::Annotations::FloatPoint> TryGetAnnotationPoint(QPointF point) const override;
    void InvalidateAnnotationPreview() override;

    Ostrane::Services::AnnotationEditHistory* History() override { return &m_history; }
    void CommitAnnotationChange() override { m_history.Commit(); }
    void CommitTextHistory() override { m_history.CommitHistoryOnly(); }
    Ostrane::Services::IAnnotationToolbar* Toolbar() override { return nullptr; }
    Ostrane::Services::IAnnotationLayer* Layer() override { return &m_layer; }
    Ostrane::Services::ISpotlightRadiusPill* RadiusPill() override { return nullptr; }
    Ostrane::Services::ICounterPill* CounterPill() override { return nullptr; }
    QWidget* TextCanvas() override { return this; }
    QRectF GetTextValidRect() const override { return QRectF(ContentOrigin, ContentSize); }
    int CurrentTool() const override { return Tool; }
    float AnnotationHitTolerance() const override { return 1.0f; }
    Ostrane::Services::AnnotationGestureSettings CreateGestureSettings(float arrowScale) override;
    void ForceAnnotationToolForShape(Ostrane::Core::Capture::Annotations::AnnotationShapeKind) override {}
    void ForceToolForText() override {}
    void CapturePointer() override { grabMouse(); }
    void ReleasePointer() override { releaseMouse(); }
    void SetMoveCursor(bool on) override;
    void PostRenderFrame(std::function<void()> callback) override;
    Ostrane::Core::Capture::Annotations::FloatPoint ToContentPoint(QPointF point) const override;
    std::optional<QRect> SpotlightContentBounds() const override { return QRect(QPoint(0, 0), ContentSize); }
    QRectF PillClampBounds() const override { return rect(); }
    QRectF ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const override;
    void WriteAnnotationLog(const QString& text) override;

    // The window's pointer handlers: nothing thrown leaves them.
    void PointerPressed(QPointF point);
    void PointerMoved(QPointF point, bool shift);
    void PointerReleased(QPointF point, bool shift);

    Ostrane::Services::AnnotationInteractionController& Controller() { return m_controller; }
    TestAnnotationLayer* LayerWidget() { return &m_layer; }

    int Tool = 0;
    // The style of the next gesture; the fallback when none.
    std::optional<Ostrane::Services::AnnotationGestureSettings> Settings;
    QList<QUuid> TextIds;
    // Makes the history's change callback throw.
    bool FailChanges = false;
    QStringList Toasts;
    int Invalidations = 0;
    QList<Ostrane::Services::AnnotationInteractionController::ShapePtr> Previews;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template<typename Action> void Guarded(const Action& action);

    Ostrane::Services::AnnotationEditHistory m_history;
    Ostrane::Controls::AnnotationLayer* m_layerWidget;
    TestAnnotationLayer m_layer;
    Ostrane::Services::AnnotationInteractionController m_controller;
};
