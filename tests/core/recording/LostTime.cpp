#include "LostTime.h"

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

QString LostTime::Text() const
{
    return QStringLiteral("begins %1 ms late, ends %2 ms early").arg(LateStartMs).arg(EarlyEndMs);
}

std::optional<LostTime> LostTimeOf(const QString& file, const QSize& size, quint32 started, quint32 stopped)
{
    std::optional<quint32> first;
    std::optional<quint32> last;
    for (const QImage& frame : Frames(file, size)) {
        const std::optional<quint32> clock = PatternWindow::ReadClock(frame, QRectF(QPointF(0, 0), frame.size()));
        if (!clock)
            continue;
        if (!first)
            first = clock;
        last = clock;
    }
    if (!first)
        return std::nullopt;
    return LostTime{qint32(*first - started), qint32(stopped - *last)};
}

std::optional<LostTime> RecordBetweenPaints(Ostrane::Core::IRecordingSession& session, PaintedPatternWindow& window,
                                            const std::function<bool()>& recorded)
{
    QString error;
    const quint32 started = window.FreshPaint();
    if (!session.Start(error)) {
        qWarning("the session did not start: %s", qPrintable(error));
        return std::nullopt;
    }
    if (!QTest::qWaitFor(recorded, 30000))
        qWarning("the session did not record long enough");
    const quint32 stopped = window.FreshPaint();
    session.Stop();
    return LostTimeOf(session.MasterMp4Path(), window.size(), started, stopped);
}

} // namespace Tamrix::Test
