#pragma once

#include "services/capture/CaptureOverlay.h"

#include <optional>
#include <utility>

namespace Tamrix::Test {

// A real overlay seen through a layer that answers for the active tool, as
// the toolbar will once it switches tools: everything else goes to the
// window beneath.
class ForwardingCaptureOverlay final : public Ostrane::Services::CaptureOverlay
{
public:
    explicit ForwardingCaptureOverlay(Ostrane::Services::CaptureOverlayPtr inner)
        : m_inner(std::move(inner))
    {}

    Ostrane::Services::CaptureOverlay& Inner() const { return *m_inner; }

    // Stores the key and raises ActiveToolChanged, as SetActiveTool does.
    void SetTool(std::optional<QString> key)
    {
        m_tool = std::move(key);
        if (const auto changed = m_toolChanged)
            changed();
    }
    std::optional<QString> ActiveTool() const override { return m_tool; }

    void InitTextToolControls() override { m_inner->InitTextToolControls(); }
    QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) override
    {
        return m_inner->PrepareForFirstCaptureAsync(std::move(bitmap));
    }
    void FlushConstructionDiagnostics(const QString& label) override { m_inner->FlushConstructionDiagnostics(label); }
    void RefreshPreparedCaptureSettings() override { m_inner->RefreshPreparedCaptureSettings(); }
    void FinishFirstCapturePreparation(const QString& label) override { m_inner->FinishFirstCapturePreparation(label); }
    void ApplyAnnotationDefaults(const Ostrane::Core::AppSettings& settings) override
    {
        m_inner->ApplyAnnotationDefaults(settings);
    }
    void CaptureAnnotationDefaults(Ostrane::Core::AppSettings& settings) override
    {
        m_inner->CaptureAnnotationDefaults(settings);
    }
    void BeginCaptureDiagnostics(qint64 start, bool drag) override { m_inner->BeginCaptureDiagnostics(start, drag); }
    void FlushOpenedDiagnostics() override { m_inner->FlushOpenedDiagnostics(); }
    void PreLayoutVirtualScreen(const QRect& rect, double scale) override
    {
        m_inner->PreLayoutVirtualScreen(rect, scale);
    }
    void SetFrozenScreenImage(QImage image) override { m_inner->SetFrozenScreenImage(std::move(image)); }
    void SetEvents(Ostrane::Services::CaptureOverlayEvents events) override
    {
        m_toolChanged = events.ActiveToolChanged;
        m_inner->SetEvents(std::move(events));
    }
    QCoro::Task<void> ShowCaptureAsync() override { return m_inner->ShowCaptureAsync(); }
    bool IsOverlayVisible() const override { return m_inner->IsOverlayVisible(); }
    void RaiseStickerRequested() override { m_inner->RaiseStickerRequested(); }
    void HideOverlay() override { m_inner->HideOverlay(); }
    void ShowOverlay() override { m_inner->ShowOverlay(); }
    void SetClickThrough() override { m_inner->SetClickThrough(); }
    QObject* LifetimeObject() override { return m_inner->LifetimeObject(); }
    quintptr NativeHandle() const override { return m_inner->NativeHandle(); }
    double RenderScaling() const override { return m_inner->RenderScaling(); }
    std::optional<Ostrane::Core::Capture::WatermarkConfig> CurrentWatermark() const override
    {
        return m_inner->CurrentWatermark();
    }
    QCoro::Task<std::optional<QString>> PickSaveFileAsync(Ostrane::Services::SaveFileRequest request) override
    {
        return m_inner->PickSaveFileAsync(std::move(request));
    }
    void SetInput(Ostrane::Services::CaptureOverlayInput input) override { m_inner->SetInput(std::move(input)); }
    QRectF ScreenRectToWindowDip(const QRect& rect) const override { return m_inner->ScreenRectToWindowDip(rect); }
    QPoint WindowDipToScreenPoint(const QPointF& point) const override
    {
        return m_inner->WindowDipToScreenPoint(point);
    }
    void SetSelectionRegion(const QRectF& dip) override { m_inner->SetSelectionRegion(dip); }
    void SetAutoHoverRegion(const QRectF& dip) override { m_inner->SetAutoHoverRegion(dip); }
    void UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool showBars) override
    {
        m_inner->UpdateOverlay(dip, rect, hasSelection, showBars);
    }
    void BeginSelectionTransform(bool keepInfoPill) override { m_inner->BeginSelectionTransform(keepInfoPill); }
    void ShowDragInfoPill(const QRectF& dip, const QRect& rect) override { m_inner->ShowDragInfoPill(dip, rect); }
    void RequestAnimationFrame(std::function<void()> callback) override
    {
        m_inner->RequestAnimationFrame(std::move(callback));
    }
    void CapturePointer() override { m_inner->CapturePointer(); }
    void ReleasePointerCapture() override { m_inner->ReleasePointerCapture(); }
    void SetOverlayCursor(std::optional<Qt::CursorShape> shape) override { m_inner->SetOverlayCursor(shape); }
    void SetGlobalMousePointerPosition(const QPoint& point) override { m_inner->SetGlobalMousePointerPosition(point); }
    void SetGlobalMouseDriven(bool driven) override { m_inner->SetGlobalMouseDriven(driven); }
    void ShowInformation(const QString& title, const QString& text) override { m_inner->ShowInformation(title, text); }
    std::optional<QRect> ModeBarMonitorRect() const override { return m_inner->ModeBarMonitorRect(); }
    Ostrane::Services::TextAnnotationController* Text() const override { return m_inner->Text(); }
    void SetUndoEnabled(bool enabled) override { m_inner->SetUndoEnabled(enabled); }

protected:
    void Dispose() override
    {
        m_inner.reset();
        delete this;
    }

private:
    Ostrane::Services::CaptureOverlayPtr m_inner;
    std::optional<QString> m_tool;
    std::function<void()> m_toolChanged;
};

} // namespace Tamrix::Test
