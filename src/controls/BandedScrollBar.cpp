#include "controls/BandedScrollBar.h"

#include "themes/ScrollBarLook.h"

#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <array>
#include <iterator>

namespace Ostrane::Controls {

namespace {

// Rows around a part's place that its drawing may reach.
constexpr int PartBleed = 2;

// The bands of the last bar drawn at rest by the style's own look, for the
// next one of the same place, range, states and palette: a dialog made anew
// at each opening paints its bar from the bands of the last opening.
struct KeptBands
{
    const QStyle* Style = nullptr;
    QStyleOptionSlider Option;
    // By band number; null where none was drawn yet.
    QList<QImage> Bands;
};

bool SameLook(const QStyleOptionSlider& a, const QStyleOptionSlider& b)
{
    return a.rect == b.rect && a.state == b.state && a.direction == b.direction && a.palette == b.palette &&
           a.minimum == b.minimum && a.maximum == b.maximum && a.sliderPosition == b.sliderPosition &&
           a.sliderValue == b.sliderValue && a.singleStep == b.singleStep && a.pageStep == b.pageStep &&
           a.orientation == b.orientation && a.upsideDown == b.upsideDown;
}

// The kept bands for this look, emptied when the look is another; none when
// a themed look draws the bar (its colours come from outside the option).
QList<QImage>* KeptFor(const QScrollBar& bar, const QStyleOptionSlider& option)
{
    if (Themes::ScrollBarLook::Of(&bar))
        return nullptr;
    static KeptBands kept;
    if (kept.Style != bar.style() || !SameLook(kept.Option, option)) {
        kept.Style = bar.style();
        kept.Option = option;
        kept.Bands.clear();
    }
    return &kept.Bands;
}

} // namespace

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{}

bool BandedScrollBar::PaintsInBands() const
{
    // At rest the bar shows no hovered or pressed part: its look comes from
    // the style option alone.
    return !underMouse() && !isSliderDown() && mouseGrabber() != this && devicePixelRatioF() == 1.0;
}

void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    if (!PaintsInBands()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.activeSubControls = QStyle::SC_None;
    if (m_band.width() != width())
        m_band = QImage(width(), BandRows, QImage::Format_ARGB32_Premultiplied);
    // The parts of the bar in their places: a band draws the groove under it
    // and only the parts that reach into it.
    constexpr QStyle::SubControl Parts[] = {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine,
                                            QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage,
                                            QStyle::SC_ScrollBarFirst,   QStyle::SC_ScrollBarLast,
                                            QStyle::SC_ScrollBarSlider};
    std::array<QRect, std::size(Parts)> places;
    for (std::size_t i = 0; i < std::size(Parts); ++i)
        places[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, Parts[i], this);
    QList<QImage>* kept = KeptFor(*this, option);
    QPainter painter(this);
    const QRect painted = event->rect();
    const int first = painted.top() - painted.top() % BandRows;
    for (int top = first; top <= painted.bottom(); top += BandRows) {
        const qsizetype number = top / BandRows;
        if (kept != nullptr && number < kept->size() && !kept->at(number).isNull()) {
            painter.drawImage(QPoint(0, top), kept->at(number));
            continue;
        }
        // A part's edge pixels may lie just outside its place.
        const QRect band = QRect(0, top, width(), BandRows).adjusted(0, -PartBleed, 0, PartBleed);
        option.subControls = QStyle::SC_ScrollBarGroove;
        for (std::size_t i = 0; i < std::size(Parts); ++i) {
            if (places[i].intersects(band))
                option.subControls |= Parts[i];
        }
        m_band.fill(Qt::transparent);
        {
            QPainter bandPainter(&m_band);
            bandPainter.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
        }
        painter.drawImage(QPoint(0, top), m_band);
        if (kept != nullptr) {
            if (kept->size() <= number)
                kept->resize(number + 1);
            (*kept)[number] = m_band.copy();
        }
    }
}

} // namespace Ostrane::Controls
