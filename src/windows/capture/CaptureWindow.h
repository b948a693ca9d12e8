#pragma once

#include "services/capture/AnnotationToolDefaults.h"
#include "services/capture/CaptureOverlay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace Ostrane::Windows {

// The full-screen overlay of a capture. It is built hidden (the start-up
// warm-up builds one ahead of the first capture) and shows the grabbed
// screen while the user works on it: Enter takes the whole screen, Escape
// and a right click cancel. UI thread only.
class CaptureWindow final : public QWidget, public Services::CaptureOverlay
{
    Q_OBJECT

public:
    CaptureWindow();
    ~CaptureWindow() override;

    void InitTextToolControls() override;
    QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) override;
    void FlushConstructionDiagnostics(const QString& label) override;
    void RefreshPreparedCaptureSettings() override;
    void FinishFirstCapturePreparation(const QString& label) override;

    void ApplyAnnotationDefaults(const Core::AppSettings& settings) override;
    void CaptureAnnotationDefaults(Core::AppSettings& settings) override;
    void BeginCaptureDiagnostics(qint64 startStamp, bool globalMouseDrag) override;
    void FlushOpenedDiagnostics() override;
    void PreLayoutVirtualScreen(const QRect& virtualScreen, double dpiScale) override;
    void SetFrozenScreenImage(QImage image) override;
    void SetEvents(Services::CaptureOverlayEvents events) override { m_events = std::move(events); }
    QCoro::Task<void> ShowCaptureAsync() override;
    bool IsOverlayVisible() const override { return isVisible(); }
    void RaiseStickerRequested() override { Raise(m_events.StickerRequested); }
    void HideOverlay() override { hide(); }
    void ShowOverlay() override;
    void SetClickThrough() override;
    QObject* LifetimeObject() override { return this; }
    quintptr NativeHandle() const override;
    double RenderScaling() const override { return devicePixelRatioF(); }
    std::optional<Core::Capture::WatermarkConfig> CurrentWatermark() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> PickSaveFileAsync(Services::SaveFileRequest request) override;

    bool TextToolControlsReady() const { return m_textToolsReady; }
    bool PreparedForFirstCapture() const { return !m_preparedBitmap.isNull(); }
    const QImage& Frame() const { return m_frame; }

protected:
    void Dispose() override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // By value: a handler may end the capture and clear the events it runs from.
    static void Raise(std::function<void()> event);

    QElapsedTimer m_constructionTimer;
    qint64 m_constructionMs = 0;
    bool m_textToolsReady = false;
    bool m_disposed = false;
    bool m_opened = false;
    QImage m_preparedBitmap;
    QImage m_frame;
    QRect m_virtualScreen;
    QString m_autoDetectMode;
    Services::CaptureOverlayEvents m_events;
    // No tool control exists yet: every key goes back as it was read.
    Services::AnnotationToolDefaults m_toolDefaults;
};

} // namespace Ostrane::Windows
