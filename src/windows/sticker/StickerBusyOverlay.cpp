#include "windows/sticker/StickerBusyOverlay.h"

#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerSharedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace Ostrane::Windows {

namespace {

constexpr double DotSize = 8;
constexpr double Spacing = 8;
constexpr double PadX = 14;
constexpr double PadY = 9;
constexpr double FontSize = 13.5;

// The overlay brushes come from the dictionary the sticker window includes.
QColor BrushColour(const QWidget* window, const QString& key, const QColor& fallback)
{
    return Themes::ThemeResolver::Instance().BrushColorOr(window, key, fallback);
}

double Radius()
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    const auto radius = resolver.ResolveCornerRadius(QStringLiteral("OztRadiusControl"));
    return radius ? radius->TopLeft : 12;
}

} // namespace

StickerBusyOverlay::StickerBusyOverlay(StickerLayer& overlay, const StickerLayer& image, std::function<void()> repaint,
                                       QObject* parent)
    : QObject(parent)
    , m_overlay(overlay)
    , m_image(image)
    , m_repaint(std::move(repaint))
{
    m_overlay.Visible = false;
    m_overlay.HitTestVisible = false;
    m_overlay.Paint = [this](QPainter& painter, const StickerLayer&) { Paint(painter); };
    // The dot breathes from 0.45 to 0.9 in 1.3 s and back, without end.
    m_dot.setStartValue(0.45);
    m_dot.setKeyValueAt(0.5, 0.9);
    m_dot.setEndValue(0.45);
    m_dot.setDuration(2600);
    m_dot.setLoopCount(-1);
    connect(&m_dot, &QVariantAnimation::valueChanged, this, [this] {
        if (m_overlay.Visible && m_repaint)
            m_repaint();
    });
}

void StickerBusyOverlay::Show(const QString& text)
{
    if (!text.isEmpty())
        m_text = text;
    SyncGeometry();
    m_overlay.Visible = true;
    if (m_dot.state() != QAbstractAnimation::Running)
        m_dot.start();
    if (m_repaint)
        m_repaint();
}

void StickerBusyOverlay::Hide()
{
    if (!m_overlay.Visible)
        return;
    m_overlay.Visible = false;
    m_dot.stop();
    if (m_repaint)
        m_repaint();
}

bool StickerBusyOverlay::IsVisible() const
{
    return m_overlay.Visible;
}

void StickerBusyOverlay::SyncGeometry()
{
    if (m_overlay.Geometry != m_image.Geometry)
        m_overlay.Geometry = m_image.Geometry;
}

void StickerBusyOverlay::Paint(QPainter& painter) const
{
    const QRectF area = m_image.Geometry;
    if (area.isEmpty())
        return;
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSizeF(FontSize * 72.0 / 96.0);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(m_text);
    const double height = std::max(DotSize, metrics.height()) + 2 * PadY;
    const double width = PadX + DotSize + Spacing + textWidth + PadX;
    const QRectF plate(area.center().x() - width / 2, area.center().y() - height / 2, width, height);

    const auto* window = qobject_cast<const QWidget*>(parent());
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = std::min(Radius(), height / 2);
    path.addRoundedRect(plate, radius, radius);
    painter.fillPath(path,
                     BrushColour(window, QStringLiteral("OztStickerOverlayPlateBrush"), QColor(20, 22, 28, 0xD9)));
    const double dotOpacity = m_dot.state() == QAbstractAnimation::Running ? m_dot.currentValue().toDouble() : 0.45;
    painter.setOpacity(painter.opacity() * dotOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StickerThemeColour(window, QStringLiteral("OztAccentColor"), QColor(0x4F, 0x6B, 0xED)));
    painter.drawEllipse(QRectF(plate.left() + PadX, plate.center().y() - DotSize / 2, DotSize, DotSize));
    painter.setOpacity(painter.opacity() / dotOpacity);
    painter.setFont(font);
    painter.setPen(BrushColour(window, QStringLiteral("OztStickerOverlayTextBrush"), QColor(255, 255, 255)));
    painter.drawText(QRectF(plate.left() + PadX + DotSize + Spacing, plate.top(), textWidth + 1, plate.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
    painter.restore();
}

} // namespace Ostrane::Windows
