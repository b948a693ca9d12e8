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

// What a recording of the pattern window misses of the time between two
// paints: how much later its first frame's clock is than the first, and how
// much earlier its last frame's clock is than the second.
struct LostTime
{
    qint32 LateStartMs = 0;
    qint32 EarlyEndMs = 0;

    bool Within(int ms) const { return LateStartMs <= ms && EarlyEndMs <= ms; }
    QString Text() const;
};

// None when no frame of the file shows the clock; size is the window's.
std::optional<LostTime> LostTimeOf(const QString& file, const QSize& size, quint32 started, quint32 stopped);

} // namespace Tamrix::Test
