#include "windows/ocr/ReflowProgressBar.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace Ostrane::Windows {

namespace {

constexpr int TrackHeight = 6;
constexpr double Radius = 3;

QColor Key(const QWidget* widget, const char* key, QRgb fallback)
{
    return Themes::ThemeResolver::Instance().BrushColorOr(widget, QString::fromLatin1(key), QColor::fromRgba(fallback));
}

} // namespace

ReflowProgressBar::ReflowProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    Controls::StyleClasses::Set(this, QStringLiteral("rfProg"));
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    // A whole value set directly replaces the fraction.
    connect(this, &QProgressBar::valueChanged, this, [this](int value) {
        if (static_cast<int>(m_progress) != value)
            m_progress = value;
    });
    setFixedHeight(TrackHeight);
    m_sweep = new QVariantAnimation(this);
    m_sweep->setStartValue(double(-BandWidth));
    m_sweep->setEndValue(260.0);
    m_sweep->setDuration(SweepMilliseconds);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_bandOffset = value.toDouble();
        update();
    });
    m_sweep->start();
}

void ReflowProgressBar::SetProgress(double value)
{
    m_progress = std::clamp(value, double(minimum()), double(maximum()));
    setValue(static_cast<int>(m_progress));
    update();
}

double ReflowProgressBar::IndicatorWidth() const
{
    const int span = maximum() - minimum();
    const double share = span > 0 ? (m_progress - minimum()) / span : 0.0;
    return std::clamp(share, 0.0, 1.0) * width();
}

QSize ReflowProgressBar::sizeHint() const
{
    return QSize(200, TrackHeight);
}

void ReflowProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), TrackHeight);
    painter.fillPath(Controls::ContinuousCorners::Create(track, Controls::CornerRadius(Radius)),
                     Key(this, "OztSoftBorderBrush", 0xFFE6E3EE));

    const double filled = IndicatorWidth();
    if (filled <= 0)
        return;
    const QRectF indicator(0, 0, filled, TrackHeight);
    const QPainterPath indicatorShape =
        Controls::ContinuousCorners::Create(indicator, Controls::CornerRadius(std::min(Radius, filled / 2)));
    QLinearGradient fill(indicator.topLeft(), indicator.topRight());
    fill.setColorAt(0, Key(this, "OztOcrProgressStartColor", 0xFF4219F2));
    fill.setColorAt(1, Key(this, "OztOcrProgressEndColor", 0xFF9D86FF));
    painter.fillPath(indicatorShape, fill);

    // The band lives inside the filled part and never shows outside it.
    painter.setClipPath(indicatorShape);
    const QRectF band(m_bandOffset, 0, BandWidth, TrackHeight);
    QLinearGradient shine(band.topLeft(), band.topRight());
    const QColor clear = Key(this, "OztOcrShimmerClearColor", 0x00FFFFFF);
    shine.setColorAt(0, clear);
    shine.setColorAt(0.5, Key(this, "OztOcrShimmerColor", 0x73FFFFFF));
    shine.setColorAt(1, clear);
    painter.fillRect(band, shine);
}

} // namespace Ostrane::Windows
