#pragma once

#include "services/capture/CaptureOverlay.h"

#include <QWidget>

namespace Ostrane::Windows {

// The magnifier beside the pointer on the capture overlay: the patch shown
// enlarged with square pixels under dashed cross lines, the position, a
// swatch and the colour text. It never takes the pointer.
class CaptureMagnifierHost final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HostSize = 152;
    static constexpr int ImageSize = 140;
    static inline const QString HintText = QStringLiteral("C复制。Shift切换格式。");
    static constexpr QRgb LayoutCrossLine = 0xFFFFFFFF;

    explicit CaptureMagnifierHost(QWidget* parent);

    void Show(const Services::CaptureMagnifierView& view);
    const Services::CaptureMagnifierView& View() const { return m_view; }
    QRgb CrossLineColor() const { return m_crossLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Services::CaptureMagnifierView m_view;
    QRgb m_crossLine = LayoutCrossLine;
};

} // namespace Ostrane::Windows
