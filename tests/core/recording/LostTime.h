#pragma once

#include "core/recording/IRecordingSession.h"
#include "support/PatternWindow.h"

#include <QSize>
#include <QString>

#include <functional>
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

// Starts the session right after a fresh paint of the window, stops it
// right after another once recorded() holds, and reads what its master
// misses of that time. None when it did not start or the master shows no
// clock.
std::optional<LostTime> RecordBetweenPaints(Ostrane::Core::IRecordingSession& session, PaintedPatternWindow& window,
                                            const std::function<bool()>& recorded);

} // namespace Tamrix::Test
