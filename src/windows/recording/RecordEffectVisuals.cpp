#include "windows/recording/RecordEffectVisuals.h"

#include "controls/PathMarkup.h"
#include "windows/recording/RecordMouseEffects.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

namespace {

const QColor ScrollPlate(0, 0, 0, 0x1E);
const QColor ScrollPlateBorder(0x00, 0xBF, 0xFF, 0xA0);
const QColor EffectBlue(0x00, 0xBF, 0xFF);

// The back ease-out overshoots full size by about a tenth.
constexpr double PopOvershoot = 1.15;

struct ScrollMetrics
{
    double ChevronWidth;
    double SidePadding;
    double PlateWidth;
    double Gap;
    double ChevronHeight;
    double StackHeight;
    double VerticalPadding;
    double PlateHeight;

    explicit ScrollMetrics(double k)
        : ChevronWidth(std::max(10.0, 16 * k))
        , SidePadding(std::max(4.0, 6 * k))
        , PlateWidth(ChevronWidth + 2 * SidePadding)
        , Gap(std::max(2.0, 3 * k))
        , ChevronHeight(std::max(7.0, 10 * k))
        , StackHeight(3 * ChevronHeight + 2 * Gap)
        , VerticalPadding(std::max(3.0, 5 * k))
        , PlateHeight(StackHeight + 2 * VerticalPadding)
    {}

    double StackStart(bool up) const { return up ? -StackHeight - SidePadding : SidePadding; }
};

} // namespace

// ---- RecordEffectVisual

RecordEffectVisual::RecordEffectVisual(QWidget* layer, int fadeMs)
    : QWidget(layer)
    , m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
}

void RecordEffectVisual::PlaceAt(const QPointF& canvas)
{
    m_anchor = canvas;
    const QPointF offset = AnchorOffset();
    move(int(std::lround(canvas.x() - offset.x())), int(std::lround(canvas.y() - offset.y())));
}

void RecordEffectVisual::FadeTo(double opacity)
{
    if (opacity == m_targetOpacity)
        return;
    m_targetOpacity = opacity;
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(opacity);
    m_fade->start();
}

// ---- RecordClickVisual

RecordClickVisual::RecordClickVisual(QWidget* layer, const QColor& color, Fan fan, double k, int fadeMs, int popMs)
    : RecordEffectVisual(layer, fadeMs)
    , m_color(color)
    , m_fan(fan)
    , m_barLength(18 * k)
    , m_barThickness(std::max(3.0, 4.5 * k))
    , m_pop(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ClickEffect"));
    setProperty("effectKind", QStringLiteral("mouse"));
    const int half = int(std::ceil((2 * m_barLength + m_barThickness) * PopOvershoot)) + 1;
    resize(2 * half, 2 * half);
    m_pop->setDuration(popMs);
    m_pop->setStartValue(0.5);
    m_pop->setEndValue(1.0);
    m_pop->setEasingCurve(QEasingCurve::OutBack);
    connect(m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        update();
    });
}

void RecordClickVisual::Pop()
{
    m_pop->start();
}

QList<double> RecordClickVisual::BarAngles() const
{
    // Left: from pointing left to pointing up; right: from up to right;
    // both fans draw the bar pointing up twice.
    const auto fan = [](double start) {
        QList<double> angles;
        for (int i = 0; i < 4; ++i)
            angles << start + 30.0 * i;
        return angles;
    };
    switch (m_fan) {
    case Fan::Left:
        return fan(180);
    case Fan::Right:
        return fan(270);
    case Fan::Middle:
        return fan(180) + fan(270);
    }
    return {};
}

QPointF RecordClickVisual::AnchorOffset() const
{
    return {width() / 2.0, height() / 2.0};
}

void RecordClickVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.translate(AnchorOffset());
    painter.scale(m_scale, m_scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const double r = m_barLength;
    const double t = m_barThickness;
    const QRectF bar(1.5 * r - r / 2, -t / 2, r, t);
    for (const double angle : BarAngles()) {
        painter.save();
        painter.rotate(angle);
        painter.drawRoundedRect(bar, t / 2, t / 2);
        painter.restore();
    }
}

// ---- RecordScrollVisual

RecordScrollVisual::RecordScrollVisual(QWidget* layer, int fadeMs)
    : RecordEffectVisual(layer, fadeMs)
{
    setObjectName(QStringLiteral("ScrollEffect"));
    setProperty("effectKind", QStringLiteral("mouse"));
}

void RecordScrollVisual::Rebuild(bool up, double k)
{
    m_up = up;
    m_k = k;
    const ScrollMetrics m(k);
    // Room for the plate on either side of the pointer, the nudge and the
    // strokes.
    m_reach = std::ceil(m.SidePadding + m.StackHeight + m.VerticalPadding + 4 * k + 4);
    resize(int(std::ceil(m.PlateWidth)) + 8, int(2 * m_reach));
    PlaceAt(m_anchor);
    update();
}

void RecordScrollVisual::SetNudge(double offset)
{
    m_nudge = offset;
    update();
}

QRectF RecordScrollVisual::PlateRect() const
{
    const ScrollMetrics m(m_k);
    return {-m.PlateWidth / 2, m.StackStart(m_up) - m.VerticalPadding, m.PlateWidth, m.PlateHeight};
}

QPointF RecordScrollVisual::AnchorOffset() const
{
    return {width() / 2.0, m_reach};
}

void RecordScrollVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.translate(AnchorOffset() + QPointF(0, m_nudge));
    const ScrollMetrics m(m_k);
    const double plateStroke = std::max(1.0, 1.4 * m_k);
    const double radius = std::max(5.0, 7 * m_k);
    painter.setPen(QPen(ScrollPlateBorder, plateStroke));
    painter.setBrush(ScrollPlate);
    painter.drawRoundedRect(PlateRect(), radius, radius);

    const std::optional<QPainterPath> chevron =
        Controls::PathMarkup::Parse(RecordMouseEffects::ChevronPathText(m_up, m_k));
    if (!chevron)
        return;
    QPen stroke(EffectBlue, std::max(1.6, 2.2 * m_k));
    stroke.setCapStyle(Qt::RoundCap);
    stroke.setJoinStyle(Qt::RoundJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const double start = m.StackStart(m_up);
    for (int i = 0; i < 3; ++i)
        painter.drawPath(chevron->translated(-m.ChevronWidth / 2, start + i * (m.ChevronHeight + m.Gap)));
}

} // namespace Ostrane::Windows
