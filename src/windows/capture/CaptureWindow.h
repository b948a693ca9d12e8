#pragma once

#include "services/capture/CaptureOverlay.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace Ostrane::Windows {

// The full-screen overlay of a capture. It is built hidden (the start-up
// warm-up builds one ahead of the first capture) and shows the grabbed
// screen while the user works on it. UI thread only.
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
    QCoro::Task<bool> InteractAsync(QImage frame) override;
    bool IsOverlayVisible() const override { return isVisible(); }
    void RaiseStickerRequested() override;

    bool TextToolControlsReady() const { return m_textToolsReady; }
    bool PreparedForFirstCapture() const { return !m_preparedBitmap.isNull(); }
    const QImage& Frame() const { return m_frame; }

signals:
    void StickerRequested();
    // The user ended the interaction: accepted is true for the whole screen.
    void InteractionEnded(bool accepted);

protected:
    void Dispose() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EndInteraction(bool accepted);

    QElapsedTimer m_constructionTimer;
    qint64 m_constructionMs = 0;
    bool m_textToolsReady = false;
    bool m_interacting = false;
    bool m_disposed = false;
    QImage m_preparedBitmap;
    QImage m_frame;
    QString m_autoDetectMode;
};

} // namespace Ostrane::Windows
