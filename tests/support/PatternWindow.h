#pragma once

#include <QDateTime>
#include <QImage>
#include <QRasterWindow>
#include <QTimer>

#include <optional>

namespace Tamrix::Test {

// What a recording test records and reads back: a frameless window that
// redraws 60 times a second with a bar moving across its upper half and, in
// its lower half, the wall clock's milliseconds (the low 32 bits) as two
// rows of 16 black or white squares, most significant first.
class PatternWindow : public QRasterWindow
{
public:
    static constexpr int Bits = 32;
    static constexpr int Columns = 16;

    explicit PatternWindow(const QRect& geometry);

    // The clock a frame shows where the window lies at area (scaled pictures
    // included); none when a square is neither black nor white.
    static std::optional<quint32> ReadClock(const QImage& frame, const QRectF& area);
    static quint32 ClockNow() { return quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_redraw;
};

} // namespace Tamrix::Test
