#include "controls/StyledPath.h"

#include "controls/PathMarkup.h"
#include "controls/RecentImages.h"
#include "controls/RecentValues.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QtMath>

#include <stdexcept>

namespace Ostrane::Controls {

StyledPath::StyledPath(QWidget* parent)
    : StyledPath(QPainterPath(), parent)
{}

StyledPath::StyledPath(QPainterPath geometry, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(geometry))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            Recolour();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledPath::RefreshStyle);
    RefreshStyle();
}

void StyledPath::SetData(const QString& markup)
{
    // A window shows the same few icons in many places, and opens anew.
    thread_local RecentValues<QString, QPainterPath> parsed(64);
    if (const QPainterPath* known = parsed.Find(markup)) {
        SetPath(*known);
        return;
    }
    const auto path = PathMarkup::Parse(markup);
    if (!path)
        throw std::invalid_argument("path markup does not parse");
    parsed.Put(markup, *path);
    SetPath(*path);
}

void StyledPath::SetPath(const QPainterPath& path)
{
    m_data = path;
    m_paintedFor.reset();
    RefreshStyle();
}

void StyledPath::SetFillResource(const QString& key)
{
    m_fillKey = key;
    RefreshStyle();
}

void StyledPath::SetFill(const QBrush& brush)
{
    m_localFill = brush;
    RefreshStyle();
}

void StyledPath::SetStrokeResource(const QString& key)
{
    m_strokeKey = key;
    RefreshStyle();
}

void StyledPath::SetStroke(const QBrush& brush)
{
    m_localStroke = brush;
    RefreshStyle();
}

void StyledPath::SetBoxSize(double width, double height)
{
    m_localBox = QSizeF(width, height);
    RefreshStyle();
}

void StyledPath::SetStrokeThickness(double thickness)
{
    m_localThickness = thickness;
    RefreshStyle();
}

void StyledPath::SetLineCap(Qt::PenCapStyle cap)
{
    m_localCap = cap;
    RefreshStyle();
}

void StyledPath::SetLineJoin(Qt::PenJoinStyle join)
{
    m_localJoin = join;
    RefreshStyle();
}

void StyledPath::SetDashPattern(const QList<qreal>& pattern)
{
    if (pattern == m_dashPattern)
        return;
    m_dashPattern = pattern;
    update();
}

void StyledPath::SetStretch(Stretch stretch)
{
    m_localStretch = stretch;
    RefreshStyle();
}

QSize StyledPath::sizeHint() const
{
    if (m_box.isValid() && !m_box.isEmpty())
        return QSize(qCeil(m_box.width()), qCeil(m_box.height()));
    const QRectF bounds = m_data.boundingRect();
    return QSize(qCeil(bounds.right() + m_strokeThickness), qCeil(bounds.bottom() + m_strokeThickness));
}

bool StyledPath::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        Recolour();
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName) ||
        event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
        RefreshStyle();
    return QWidget::event(event);
}

QBrush StyledPath::StrokeNow() const
{
    if (m_localStroke)
        return *m_localStroke;
    if (!m_strokeKey.isEmpty())
        return Themes::ThemeResolver::Instance().ResolveBrush(this, m_strokeKey).value_or(QBrush());
    return m_styledStroke ? Themes::ResolveBrushValue(*m_styledStroke, this).value_or(QBrush()) : QBrush();
}

QBrush StyledPath::FillNow() const
{
    if (m_localFill)
        return *m_localFill;
    if (!m_fillKey.isEmpty())
        return Themes::ThemeResolver::Instance().ResolveBrush(this, m_fillKey).value_or(QBrush());
    return m_styledFill ? Themes::ResolveBrushValue(*m_styledFill, this).value_or(QBrush()) : QBrush();
}

void StyledPath::Recolour()
{
    m_recolour.Done();
    const auto stroked = [](const QBrush& stroke) {
        return stroke.style() != Qt::NoBrush && stroke.color().alpha() > 0;
    };
    QBrush stroke = StrokeNow();
    if (stroked(stroke) != stroked(m_stroke)) {
        RefreshStyle();
        return;
    }
    m_stroke = std::move(stroke);
    m_fill = FillNow();
    update();
}

void StyledPath::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledPath*>(this)->Recolour();
}

void StyledPath::RefreshStyle()
{
    if (StyleBatch::Defer(this))
        return;
    m_recolour.Done();
    const StyleValues values(this, QStringLiteral("Path"));
    m_styledStroke = values.Find(QStringLiteral("Stroke"));
    m_styledFill = values.Find(QStringLiteral("Fill"));
    m_stroke = StrokeNow();
    m_fill = FillNow();
    const bool stroked = m_stroke.style() != Qt::NoBrush && m_stroke.color().alpha() > 0;
    m_strokeThickness = stroked ? m_localThickness.value_or(values.NumberOr(QStringLiteral("StrokeThickness"), 1)) : 0;
    m_cap = m_localCap.value_or(static_cast<Qt::PenCapStyle>(
        values.NumberOr(QStringLiteral("StrokeLineCap"), static_cast<double>(Qt::FlatCap))));
    m_join = m_localJoin.value_or(static_cast<Qt::PenJoinStyle>(
        values.NumberOr(QStringLiteral("StrokeJoin"), static_cast<double>(Qt::MiterJoin))));
    if (m_localStretch) {
        m_stretch = *m_localStretch;
    } else {
        const auto stretch = values.Literal(QStringLiteral("Stretch"));
        m_stretch = stretch && stretch->toString() == QStringLiteral("Uniform") ? Stretch::Uniform : Stretch::None;
    }
    if (m_localBox) {
        m_box = *m_localBox;
    } else {
        const auto w = values.Number(QStringLiteral("Width"));
        const auto h = values.Number(QStringLiteral("Height"));
        m_box = w && h ? QSizeF(*w, *h) : QSizeF();
    }
    if (m_box.isValid() && !m_box.isEmpty())
        setFixedSize(qCeil(m_box.width()), qCeil(m_box.height()));
    updateGeometry();
    update();
}

QPainterPath StyledPath::DrawnPath() const
{
    return m_renderOffset.isNull() ? FittedPath() : FittedPath().translated(m_renderOffset);
}

void StyledPath::SetRenderOffset(const QPointF& offset)
{
    m_renderOffset = offset;
    update();
}

QPainterPath StyledPath::FittedPath() const
{
    if (m_stretch == Stretch::None || m_data.isEmpty())
        return m_data;
    const QRectF bounds = m_data.boundingRect();
    // Half the stroke stays inside every edge of the box.
    const double w = width() - m_strokeThickness;
    const double h = height() - m_strokeThickness;
    if (w <= 0 || h <= 0)
        return {};
    // Uniform: the larger side of the drawing fills its side of the box,
    // centred both ways.
    double scale = 1;
    if (bounds.width() > 0 && bounds.height() > 0)
        scale = std::min(w / bounds.width(), h / bounds.height());
    else if (bounds.width() > 0)
        scale = w / bounds.width();
    else if (bounds.height() > 0)
        scale = h / bounds.height();
    QTransform transform;
    transform.translate(width() / 2.0, height() / 2.0);
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(m_data);
}

void StyledPath::initPainter(QPainter* painter) const
{
    QWidget::initPainter(painter);
    m_layer.InitPainter(painter);
}

QPaintDevice* StyledPath::redirected(QPoint* offset) const
{
    if (QPaintDevice* layer = m_layer.Redirected(offset))
        return layer;
    return QWidget::redirected(offset);
}

QPainter* StyledPath::sharedPainter() const
{
    return m_layer.IsPainting() ? nullptr : QWidget::sharedPainter();
}

void StyledPath::paintEvent(QPaintEvent*)
{
    m_layer.Paint(*this, [this] {
        QPainter painter(this);
        Render(painter);
    });
}

void StyledPath::Render(QPainter& painter) const
{
    Settle();
    const FittedFor now{size(), m_strokeThickness, m_stretch, m_renderOffset};
    if (m_paintedFor != now) {
        const QPainterPath drawn = DrawnPath();
        if (drawn != m_paintedShape || m_strokeThickness != m_paintedThickness) {
            m_paintedShape = drawn;
            m_paintedThickness = m_strokeThickness;
            m_looks = {};
        }
        m_paintedFor = now;
    }
    const QPainterPath& shape = m_paintedShape;
    if (shape.isEmpty())
        return;
    const bool solid = (m_fill.style() == Qt::NoBrush || m_fill.style() == Qt::SolidPattern) &&
                       (m_strokeThickness <= 0 || m_stroke.style() == Qt::SolidPattern);
    if (!solid || !CachedPathFill::BlitsExactly(painter)) {
        Draw(painter, shape);
        return;
    }
    const Look::Key key{m_fill.style() == Qt::NoBrush ? QRgba64() : m_fill.color().rgba64(),
                        m_strokeThickness > 0 ? m_stroke.color().rgba64() : QRgba64(), m_cap, m_join, m_dashPattern};
    for (const Look& look : m_looks) {
        if (!look.Image.isNull() && look.Of == key) {
            painter.drawImage(look.Origin, look.Image);
            return;
        }
    }
    // Room for the widest stroke end: a mitre reaches out half the limit.
    const double reach = m_strokeThickness * (m_join == Qt::MiterJoin ? 5 : 1) + 2;
    const QRect bounds = shape.controlPointRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    constexpr qint64 MaxPixels = 128 * 128;
    if (bounds.isEmpty() || qint64(bounds.width()) * bounds.height() > MaxPixels) {
        Draw(painter, shape);
        return;
    }
    // Every bar built anew shows the same icons: one picture per drawn
    // shape, thickness and look serves all paths of the process.
    struct Drawn
    {
        QPainterPath Shape;
        double Thickness = 0;
        Look::Key Of;
        bool operator==(const Drawn& other) const
        {
            return Of == other.Of && Thickness == other.Thickness && Shape == other.Shape;
        }
    };
    static RecentImages<Drawn> shared(64);
    QPointF origin;
    QImage image = shared.Get({shape, m_strokeThickness, key}, &origin, [&](QPointF* at) {
        QImage drawnImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        drawnImage.fill(Qt::transparent);
        {
            QPainter drawn(&drawnImage);
            drawn.translate(-bounds.topLeft());
            Draw(drawn, shape);
        }
        *at = bounds.topLeft();
        return drawnImage;
    });
    const Look picture{key, std::move(image), origin.toPoint()};
    m_looks[1] = std::move(m_looks[0]);
    m_looks[0] = picture;
    painter.drawImage(m_looks[0].Origin, m_looks[0].Image);
}

void StyledPath::Draw(QPainter& painter, const QPainterPath& shape) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill.style() != Qt::NoBrush)
        painter.fillPath(shape, m_fill);
    if (m_strokeThickness > 0) {
        QPen pen(m_stroke, m_strokeThickness, Qt::SolidLine, m_cap, m_join);
        pen.setMiterLimit(10);
        if (!m_dashPattern.isEmpty())
            pen.setDashPattern(m_dashPattern);
        painter.strokePath(shape, pen);
    }
    painter.restore();
}

} // namespace Ostrane::Controls
