#pragma once

#include <QWidget>

namespace Ostrane::Windows {

// The capture overlay's input surface: as large as the screen, it holds the
// chrome and takes the keyboard focus, and draws nothing of its own.
class OverlayCanvas final : public QWidget
{
public:
    explicit OverlayCanvas(QWidget* parent);

protected:
    // Nothing here is drawn by focus: the base class would repaint (and send
    // to the server again) the whole screen each time the overlay is activated.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace Ostrane::Windows
