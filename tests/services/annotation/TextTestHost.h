#pragma once

#include "controls/annotations/TextLayerView.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextAnnotationController.h"

#include <QWidget>

#include <memory>

// A window that hosts text layers the way the sticker and the overlays do:
// a text layer view over its whole area, canvas DIPs equal to its pixels and
// eraser pixels equal to canvas DIPs.
class TextTestHost final : public QWidget, public Ostrane::Services::ITextAnnotationHost
{
public:
    explicit TextTestHost(QSize size = {400, 300});

    Ostrane::Services::TextAnnotationController& Controller() { return *m_controller; }
    Ostrane::Controls::TextLayerView* View() const { return m_view; }

    QRgb SharedAnnotationColor() const override { return SharedColor; }
    void SetSharedAnnotationColor(QRgb color) override { SharedColor = color; }
    QWidget* FindTextPanelControl(const QString&) override { return nullptr; }
    void RequestTextSnapshot() override { ++SnapshotRequests; }
    QRectF ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const override;
    QRectF GetTextValidRect() const override { return ValidRect; }
    QWidget* TextCanvas() override { return m_view; }
    bool IsTextToolCurrent() const override { return TextTool; }

    QRgb SharedColor = 0xFF000000;
    int SnapshotRequests = 0;
    QRectF ValidRect;
    bool TextTool = true;
    int HostPresses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Ostrane::Controls::TextLayerView* m_view;
    std::unique_ptr<Ostrane::Services::TextAnnotationController> m_controller;
};
