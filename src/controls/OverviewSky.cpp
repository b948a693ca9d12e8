#include "controls/OverviewSky.h"

#include "services/weather/OverviewWeather.h"
#include "themes/ThemeResolver.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace Ostrane::Controls {

namespace {

bool IsScaleAndMove(const QTransform& transform)
{
    return transform.m12() == 0 && transform.m21() == 0 && transform.m11() == transform.m22() && transform.m11() > 0 &&
           !transform.isRotating() && transform.type() <= QTransform::TxScale;
}

} // namespace

OverviewSky::OverviewSky(QWidget* parent)
    : OverviewSky(&MotionClock::SteadyNanoseconds, parent)
{}

OverviewSky::OverviewSky(MotionClock::Source source, QWidget* parent)
    : QWidget(parent)
    , m_clock(std::move(source))
{
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

QString OverviewSky::PeriodAt(int hour)
{
    return Services::OverviewWeather::PeriodForHour(hour);
}

void OverviewSky::SetPeriod(const QString& period)
{
    if (m_properties.Period == period)
        return;
    m_properties.Period = period;
    update();
}

void OverviewSky::SetIsAnimated(bool animated)
{
    if (m_properties.IsAnimated == animated)
        return;
    m_properties.IsAnimated = animated;
    UpdateMotion();
    update();
}

void OverviewSky::SetScene(Services::WeatherScene scene)
{
    if (m_properties.Scene == scene)
        return;
    m_previousScene = m_properties.Scene;
    m_transitionStart = m_clock.ElapsedSeconds();
    m_properties.Scene = scene;
    update();
}

void OverviewSky::SetWindKmh(double kmh)
{
    if (m_properties.WindKmh == kmh)
        return;
    m_properties.WindKmh = kmh;
    update();
}

void OverviewSky::SetCloudPercent(double percent)
{
    if (m_properties.CloudPercent == percent)
        return;
    m_properties.CloudPercent = percent;
    update();
}

void OverviewSky::SetPrecipitation(double millimetres)
{
    if (m_properties.Precipitation == millimetres)
        return;
    m_properties.Precipitation = millimetres;
    update();
}

void OverviewSky::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_attached = true;
    UpdateMotion();
}

void OverviewSky::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_attached = false;
    UpdateMotion();
}

void OverviewSky::UpdateMotion()
{
    if (m_attached && m_properties.IsAnimated) {
        if (!m_frameTimer) {
            m_frameTimer = new QTimer(this);
            m_frameTimer->setInterval(FrameIntervalMs);
            connect(m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        }
        m_clock.Start();
        m_frameTimer->start();
        return;
    }
    if (m_frameTimer)
        m_frameTimer->stop();
    m_clock.Stop();
}

QList<SkyLayer> OverviewSky::CurrentFrame() const
{
    return OverviewSkyScene::Frame(m_properties, m_previousScene, m_transitionStart, QSizeF(size()),
                                   m_clock.ElapsedSeconds());
}

void OverviewSky::paintEvent(QPaintEvent*)
{
    const QList<SkyLayer> layers = CurrentFrame();
    if (layers.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Paint(painter, layers);
}

void OverviewSky::Paint(QPainter& painter, const QList<SkyLayer>& layers)
{
    // One look-up per part and frame; a missing colour draws nothing visible.
    QHash<QString, QColor> colors;
    const auto color = [&](const QString& part) {
        auto found = colors.constFind(part);
        if (found == colors.cend()) {
            const QColor resolved = Themes::ThemeResolver::Instance()
                                        .ResolveColor(this, OverviewSkyScene::ColorKey(part))
                                        .value_or(QColor::fromRgba(0x00FFFFFF));
            found = colors.insert(part, resolved);
        }
        return *found;
    };
    const QTransform base = painter.transform();
    std::optional<QRectF> clip;
    for (const SkyLayer& layer : layers) {
        if (layer.Clip != clip) {
            if (clip)
                painter.restore();
            clip = layer.Clip;
            if (clip) {
                painter.save();
                painter.setClipRect(*clip, Qt::IntersectClip);
            }
        }
        painter.setOpacity(layer.Opacity);
        switch (layer.Kind) {
        case SkyLayerKind::Gradient: {
            const QRectF& r = layer.Rect;
            QLinearGradient gradient(QPointF(r.left(), r.top() + 0.5 * r.height()),
                                     QPointF(r.right(), r.top() + 0.1 * r.height()));
            const QColor start = color(layer.Part);
            gradient.setColorAt(0, start);
            gradient.setColorAt(0.45, start);
            gradient.setColorAt(1, color(layer.EndPart));
            painter.fillRect(r, gradient);
            break;
        }
        case SkyLayerKind::Ellipse:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color(layer.Part));
            painter.drawEllipse(layer.Rect);
            break;
        case SkyLayerKind::Line: {
            QPen pen(color(layer.Part), layer.PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.setPen(pen);
            painter.drawLine(layer.Line);
            break;
        }
        case SkyLayerKind::Path:
            if (!layer.Geometry)
                break;
            if (IsScaleAndMove(layer.Transform)) {
                m_sprites.Fill(painter, *layer.Geometry, layer.Transform.m11(),
                               QPointF(layer.Transform.dx(), layer.Transform.dy()), color(layer.Part));
            } else {
                painter.setTransform(layer.Transform * base);
                painter.fillPath(*layer.Geometry, color(layer.Part));
                painter.setTransform(base);
            }
            break;
        }
    }
    if (clip)
        painter.restore();
}

} // namespace Ostrane::Controls
