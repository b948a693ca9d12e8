#pragma once

#include <QImage>
#include <QScrollBar>

namespace Ostrane::Controls {

// A scroll bar that paints its resting look in bands of a few rows. Qt's
// raster engine spreads any fill of many rows over its thread pool and
// waits for it, which a narrow, tall bar pays for every part it draws; the
// style draws the groove and the parts that reach into each band into a
// picture one band high at the band's place instead, and the picture is
// copied there, pixel for pixel (the bar paints every one of its pixels
// opaque). While the pointer is on it or it
// is pressed, and on a screen of scaled pixels, the style draws it straight
// on the window, as any scroll bar, with its hovered and pressed parts. The
// bands of the last bar at rest in the style's own look are kept for the
// next bar of the very same look. UI thread only.
class BandedScrollBar final : public QScrollBar
{
    Q_OBJECT

public:
    // Rows in one band: the most the raster engine blends on the calling
    // thread (it hands a fill of 96 rows or more to its threads), so the
    // style draws the bar as few times as it can.
    static constexpr int BandRows = 95;

    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Whether the next paint goes in bands: the bar at rest.
    bool PaintsInBands() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_band;
};

} // namespace Ostrane::Controls
