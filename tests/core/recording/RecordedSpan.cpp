#include "RecordedSpan.h"

#include "support/RecordingProbes.h"

#include <QTest>

namespace Tamrix::Test {

quint32 PaintedPatternWindow::FreshPaint()
{
    const int paints = m_paints;
    requestUpdate();
    if (!QTest::qWaitFor([&] { return m_paints > paints; }, 5000))
        qWarning("the pattern window did not repaint");
    return m_painted;
}

void PaintedPatternWindow::paintEvent(QPaintEvent* event)
{
    m_painted = ClockNow();
    PatternWindow::paintEvent(event);
    ++m_paints;
}

std::optional<ClockSpan> RecordedClocks(const QString& file, const QSize& size)
{
    std::optional<ClockSpan> span;
    for (const QImage& frame : Frames(file, size)) {
        const std::optional<quint32> clock = PatternWindow::ReadClock(frame, QRectF(QPointF(0, 0), frame.size()));
        if (!clock)
            continue;
        if (!span)
            span = ClockSpan{*clock, *clock};
        span->Last = *clock;
    }
    return span;
}

} // namespace Tamrix::Test
