#include "controls/SliderTrackTapBehavior.h"

#include "controls/Slider.h"

#include <QMouseEvent>

namespace Ostrane::Controls {

namespace {

const char* const MoveToPointProperty = "SliderTrackTapBehavior.MoveToPoint";
const char* const WiredProperty = "SliderTrackTapBehavior.Wired";
const char* const DraggingProperty = "SliderTrackTapBehavior.Dragging";

class TrackTapFilter : public QObject
{
public:
    explicit TrackTapFilter(Slider* slider)
        : QObject(slider)
        , m_slider(slider)
    {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_slider)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return OnPressed(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return OnMoved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return OnReleased();
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            End();
            return false;
        default:
            return false;
        }
    }

private:
    bool Dragging() const { return m_slider->property(DraggingProperty).toBool(); }

    double Along(QPointF point) const { return m_slider->Orientation() == Qt::Vertical ? point.y() : point.x(); }

    bool OnPressed(QMouseEvent* event)
    {
        if (!m_slider->isEnabled() || event->button() != Qt::LeftButton)
            return false;
        // A press on the thumb is the thumb's own drag.
        const QRectF thumb = m_slider->ThumbRect();
        const QPointF p = event->position();
        if (p.x() >= thumb.left() && p.x() <= thumb.right() && p.y() >= thumb.top() && p.y() <= thumb.bottom())
            return false;
        m_slider->setProperty(DraggingProperty, true);
        m_slider->NotePress();
        Apply(p);
        return true;
    }

    bool OnMoved(QMouseEvent* event)
    {
        if (!Dragging())
            return false;
        if (!(event->buttons() & Qt::LeftButton)) {
            End();
            return false;
        }
        Apply(event->position());
        return true;
    }

    bool OnReleased()
    {
        if (!Dragging())
            return false;
        End();
        return true;
    }

    void End() { m_slider->setProperty(DraggingProperty, false); }

    void Apply(QPointF position)
    {
        if (m_slider->TrackLength() - m_slider->ThumbLength() <= 0)
            return;
        m_slider->SetValue(m_slider->Snap(m_slider->ValueAtPosition(Along(position))));
    }

    Slider* m_slider;
};

} // namespace

void SliderTrackTapBehavior::SetMoveToPoint(Slider* slider, bool on)
{
    if (slider == nullptr)
        return;
    slider->setProperty(MoveToPointProperty, on);
    if (!on || IsWired(slider))
        return;
    slider->setProperty(WiredProperty, true);
    new TrackTapFilter(slider);
}

bool SliderTrackTapBehavior::MoveToPoint(const Slider* slider)
{
    return slider->property(MoveToPointProperty).toBool();
}

bool SliderTrackTapBehavior::IsWired(const Slider* slider)
{
    return slider->property(WiredProperty).toBool();
}

bool SliderTrackTapBehavior::IsDragging(const Slider* slider)
{
    return slider->property(DraggingProperty).toBool();
}

} // namespace Ostrane::Controls
