#include "controls/OpacityLayer.h"

#include "controls/StyledOpacity.h"

#include <QGraphicsEffect>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QWidget>

namespace Ostrane::Controls {

namespace {

// The controls that paint by layers.
QSet<const QWidget*>& Layering()
{
    static QSet<const QWidget*> controls;
    return controls;
}

// Gathers the rectangles (in box's coordinates) of the shown controls inside
// widget that paint by layers; false when one inside would paint otherwise.
bool GatherLayered(const QWidget& box, const QWidget& widget, QList<QRect>& layered)
{
    for (QObject* object : widget.children()) {
        if (object == nullptr || !object->isWidgetType()) // null: being deleted
            continue;
        const auto* child = static_cast<const QWidget*>(object);
        if (child->isWindow() || child->isHidden())
            continue;
        const QGraphicsEffect* effect = child->graphicsEffect();
        // The toolkit fills a background before the paint event, outside the picture.
        if ((effect != nullptr && effect->isEnabled()) || child->autoFillBackground())
            return false;
        if (Layering().contains(child)) {
            // A picture inside a layered picture would be blended twice.
            const StyledOpacity* own = StyledOpacity::Find(child);
            if (own != nullptr && own->IsLayered())
                return false;
            layered.append(QRect(child->mapTo(&box, QPoint(0, 0)), child->size()));
        } else if (child->metaObject() != &QWidget::staticMetaObject) {
            return false; // only a plain container is known to paint nothing
        }
        if (!GatherLayered(box, *child, layered))
            return false;
    }
    return true;
}

} // namespace

OpacityLayer::OpacityLayer(const QWidget* control)
    : m_control(control)
{
    Layering().insert(control);
}

OpacityLayer::~OpacityLayer()
{
    Layering().remove(m_control);
}

void OpacityLayer::Paint(QWidget& control, const std::function<void()>& paint)
{
    const double layered = StyledOpacity::Layered(&control);
    // Pictures at a fractional pixel ratio would not lie on whole pixels.
    if (layered >= 1 || m_painting || control.devicePixelRatioF() != 1) {
        paint();
        return;
    }
    if (m_image.size() != control.size())
        m_image = QImage(control.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return;
    m_image.fill(Qt::transparent);
    m_painting = true;
    paint();
    m_painting = false;
    if (layered <= 0)
        return;
    QPainter painter(&control);
    painter.setOpacity(layered);
    painter.drawImage(QPoint(0, 0), m_image);
}

QPaintDevice* OpacityLayer::Redirected(QPoint* offset) const
{
    if (!m_painting)
        return nullptr;
    if (offset != nullptr)
        *offset = QPoint(0, 0);
    return &m_image;
}

void OpacityLayer::InitPainter(QPainter* painter) const
{
    const double opacity = m_painting ? StyledOpacity::Unlayered(m_control) : StyledOpacity::Effective(m_control);
    if (opacity < 1)
        painter->setOpacity(opacity);
}

bool OpacityLayer::Covers(const QWidget& box, const QPainterPath& own)
{
    if (box.devicePixelRatioF() != 1 || box.autoFillBackground())
        return false;
    QList<QRect> layered;
    if (!GatherLayered(box, box, layered))
        return false;
    // Unshown, the content has no places yet.
    if (!box.isVisible())
        return true;
    for (qsizetype i = 0; i < layered.size(); ++i) {
        if (own.intersects(QRectF(layered[i])))
            return false;
        for (qsizetype j = i + 1; j < layered.size(); ++j) {
            if (layered[i].intersects(layered[j]))
                return false;
        }
    }
    return true;
}

} // namespace Ostrane::Controls
