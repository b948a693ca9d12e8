#include "windows/actions/ActionScriptBox.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <QtMath>

namespace Ostrane::Windows {

// The script box's text area: while the box paints it dimmed, its painters
// draw into the box's picture instead.
class ActionScriptViewport final : public QWidget
{
public:
    QImage* Layer = nullptr;

protected:
    QPaintDevice* redirected(QPoint* offset) const override
    {
        if (Layer == nullptr)
            return QWidget::redirected(offset);
        if (offset != nullptr)
            *offset = QPoint(0, 0);
        return Layer;
    }
    QPainter* sharedPainter() const override { return Layer != nullptr ? nullptr : QWidget::sharedPainter(); }
};

ActionScriptBox::ActionScriptBox()
    : m_area(new ActionScriptViewport)
{
    // Set up as the toolkit sets up the text area it replaces.
    m_area->setBackgroundRole(QPalette::Base);
    m_area->setAutoFillBackground(true);
    m_area->setCursor(Qt::IBeamCursor);
    setViewport(m_area);
    // The layout measures its text on the text area.
    document()->documentLayout()->setPaintDevice(m_area);
}

void ActionScriptBox::SetOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    // Dimmed, the text area's background goes into its picture, and the
    // box's background is painted behind it.
    m_area->setAutoFillBackground(opacity >= 1);
    for (QWidget* bar : {verticalScrollBar()->parentWidget(), horizontalScrollBar()->parentWidget()}) {
        if (opacity >= 1) {
            bar->setGraphicsEffect(nullptr);
            continue;
        }
        auto* effect = new QGraphicsOpacityEffect(bar);
        effect->setOpacity(opacity);
        bar->setGraphicsEffect(effect);
    }
    update();
    m_area->update();
}

void ActionScriptBox::PaintDimmed(QWidget& target, QImage& layer, const QRect& rect, const QRegion& painted,
                                  const std::function<void()>& paint)
{
    const double ratio = target.devicePixelRatioF();
    const QSize pixels(qCeil(target.width() * ratio), qCeil(target.height() * ratio));
    if (layer.size() != pixels || layer.devicePixelRatio() != ratio) {
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
    }
    layer.fill(Qt::transparent);
    paint();
    QPainter painter(&target);
    painter.setClipRegion(painted);
    painter.setOpacity(m_opacity);
    painter.drawImage(QRectF(rect), layer,
                      QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
}

bool ActionScriptBox::event(QEvent* event)
{
    if (event->type() != QEvent::Paint || m_opacity >= 1)
        return QPlainTextEdit::event(event);
    // The frame, painted on the box itself around the text area.
    const QRect rect = static_cast<QPaintEvent*>(event)->rect();
    bool handled = false;
    PaintDimmed(*this, m_frameLayer, rect, QRegion(rect).subtracted(m_area->geometry()), [&] {
        m_frameTarget = &m_frameLayer;
        handled = QPlainTextEdit::event(event);
        m_frameTarget = nullptr;
    });
    return handled;
}

void ActionScriptBox::paintEvent(QPaintEvent* event)
{
    if (m_opacity >= 1) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    PaintDimmed(*m_area, m_areaLayer, event->rect(), event->region(), [&] {
        m_area->Layer = &m_areaLayer;
        {
            QPainter background(m_area);
            background.fillRect(event->rect(), m_area->palette().brush(m_area->backgroundRole()));
        }
        QPlainTextEdit::paintEvent(event);
        m_area->Layer = nullptr;
    });
}

QPaintDevice* ActionScriptBox::redirected(QPoint* offset) const
{
    if (m_frameTarget == nullptr)
        return QPlainTextEdit::redirected(offset);
    if (offset != nullptr)
        *offset = QPoint(0, 0);
    return m_frameTarget;
}

QPainter* ActionScriptBox::sharedPainter() const
{
    return m_frameTarget != nullptr ? nullptr : QPlainTextEdit::sharedPainter();
}

} // namespace Ostrane::Windows
