#pragma once

#include "support/PatternWindow.h"

#include <QSize>
#include <QString>

#include <optional>

namespace Tamrix::Test {

// A pattern window that knows which clock it painted last: the window
// cannot repaint while a blocking session call holds the event loop, so the
// last paint before Start or Stop is what the screen shows meanwhile.
class PaintedPatternWindow : public PatternWindow
{
public:
    using PatternWindow::PatternWindow;

    // Asks for a paint and waits until it ran; the clock it painted.
    quint32 FreshPaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint32 m_painted = 0;
    int m_paints = 0;
};

// The pattern clocks of the first and the last frame of a recording.
struct ClockSpan
{
    quint32 First = 0;
    quint32 Last = 0;
};

// None when no frame of the file shows the clock; size is the window's.
std::optional<ClockSpan> RecordedClocks(const QString& file, const QSize& size);

} // namespace Tamrix::Test
