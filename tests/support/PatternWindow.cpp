#include "PatternWindow.h"

#include <QPainter>

namespace Tamrix::Test {

namespace {

// The square of a bit inside a window of that size.
QRectF BitCell(int bit, const QSizeF& size)
{
    const double cellWidth = size.width() / PatternWindow::Columns;
    const double cellHeight = size.height() / 4;
    const int row = bit / PatternWindow::Columns;
    const int column = bit % PatternWindow::Columns;
    return {column * cellWidth, size.height() / 2 + row * cellHeight, cellWidth, cellHeight};
}

} // namespace

PatternWindow::PatternWindow(const QRect& geometry)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(geometry);
    m_redraw.setTimerType(Qt::PreciseTimer);
    m_redraw.setInterval(1000 / 60);
    connect(&m_redraw, &QTimer::timeout, this, [this] { update(); });
    m_redraw.start();
}

void PatternWindow::paintEvent(QPaintEvent*)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const quint32 clock = quint32(now & 0xFFFFFFFF);
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(60, 60, 60));
    const int barWidth = std::max(width() / 8, 2);
    const int travel = std::max(width() - barWidth, 1);
    const int x = int((now % 1000) * travel / 1000);
    painter.fillRect(QRect(x, 0, barWidth, height() / 2), Qt::white);
    for (int bit = 0; bit < Bits; ++bit) {
        const bool set = (clock >> (Bits - 1 - bit)) & 1u;
        painter.fillRect(BitCell(bit, size()), set ? Qt::white : Qt::black);
    }
}

std::optional<quint32> PatternWindow::ReadClock(const QImage& frame, const QRectF& area)
{
    quint32 clock = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        const QPointF centre = BitCell(bit, area.size()).center() + area.topLeft();
        const int gray = qGray(frame.pixel(centre.toPoint()));
        if (gray > 64 && gray < 192)
            return std::nullopt;
        clock = (clock << 1) | (gray >= 192 ? 1u : 0u);
    }
    return clock;
}

} // namespace Tamrix::Test
