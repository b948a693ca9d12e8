#include "windows/deps/DepProgressBar.h"

#include "themes/ThemeResolver.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace Ostrane::Windows {

namespace {

constexpr int BarHeight = 5;
constexpr double Radius = 2.5;
constexpr int SweepMilliseconds = 1200;
// Of the track's width.
constexpr double SegmentShare = 0.3;

} // namespace

DepProgressBar::DepProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(BarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sweep = new QVariantAnimation(this);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(SweepMilliseconds);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void DepProgressBar::SetValue(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void DepProgressBar::SetIndeterminate(bool indeterminate)
{
    if (indeterminate == m_indeterminate)
        return;
    m_indeterminate = indeterminate;
    UpdateSweep();
    update();
}

QSize DepProgressBar::sizeHint() const
{
    return {100, BarHeight};
}

void DepProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateSweep();
}

void DepProgressBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateSweep();
}

void DepProgressBar::UpdateSweep()
{
    const bool run = m_indeterminate && isVisible();
    if (run && m_sweep->state() != QAbstractAnimation::Running)
        m_sweep->start();
    else if (!run)
        m_sweep->stop();
}

void DepProgressBar::paintEvent(QPaintEvent*)
{
    const Themes::ThemeResolver& theme = Themes::ThemeResolver::Instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(track, Radius, Radius);
    painter.setClipPath(clip);
    painter.fillRect(track,
                     theme.ResolveBrush(this, QStringLiteral("OztRowBgBrush")).value_or(QColor(0xEE, 0xEE, 0xEE)));
    const QBrush accent = theme.ResolveBrush(this, QStringLiteral("OztAccentBrush")).value_or(QColor(0x25, 0x63, 0xEB));
    if (m_indeterminate) {
        const double width = track.width() * SegmentShare;
        const double phase = m_sweep->currentValue().toDouble();
        const double left = -width + phase * (track.width() + width);
        painter.fillRect(QRectF(left, 0, width, track.height()), accent);
    } else if (m_value > 0) {
        painter.fillRect(QRectF(0, 0, track.width() * m_value / 100.0, track.height()), accent);
    }
}

} // namespace Ostrane::Windows
