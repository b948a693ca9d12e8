#include "windows/history/HistoryCardDelegate.h"

#include "windows/history/HistoryCardModel.h"
#include "windows/history/HistoryHitSpans.h"
#include "windows/history/HistoryMarkedText.h"
#include "windows/history/HistoryPalette.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace Ostrane::Windows {

namespace {

constexpr double Inner = 8.0;
constexpr double TextBlock = 60.0;

QColor Blend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QFont SizedFont(const QFont& base, double pixels, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The picture icon of a card whose thumbnail has not arrived: a frame with
// a sun and a mountain, 28 by 28.
void PaintPlaceholder(QPainter& painter, const QRectF& host, const QColor& color)
{
    const QRectF icon(host.center().x() - 14, host.center().y() - 14, 28, 28);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(icon.adjusted(3, 5, -3, -5), 2.5, 2.5);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(icon.left() + 10, icon.top() + 11), 2, 2);
    QPainterPath mountain;
    mountain.moveTo(icon.left() + 5, icon.bottom() - 7);
    mountain.lineTo(icon.left() + 12, icon.top() + 14);
    mountain.lineTo(icon.left() + 17, icon.top() + 18);
    mountain.lineTo(icon.left() + 19, icon.top() + 16);
    mountain.lineTo(icon.right() - 5, icon.bottom() - 7);
    mountain.closeSubpath();
    painter.drawPath(mountain);
    painter.restore();
}

} // namespace

HistoryCardDelegate::HistoryCardDelegate(QAbstractItemView* view, Clock now)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_now(std::move(now))
{}

QRectF HistoryCardDelegate::ThumbHostRect(const QRectF& card)
{
    const QRectF inner = card.adjusted(Inner, Inner, -Inner, -Inner);
    return {inner.left(), inner.top(), inner.width(), inner.height() - TextBlock};
}

QRectF HistoryCardDelegate::SummaryRect(const QRectF& card)
{
    const QRectF inner = card.adjusted(Inner, Inner, -Inner, -Inner);
    return {inner.left() + 2, inner.bottom() - 17, inner.width() - 4, 17};
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {CardWidth + 2 * CardMargin, CardHeight + 2 * CardMargin};
}

void HistoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* card = static_cast<const HistoryCardItem*>(index.data(HistoryCardModel::CardRole).value<void*>());
    if (!card)
        return;
    const QWidget* from = m_view ? m_view.data() : option.widget;
    const QRectF rect = QRectF(option.rect).adjusted(CardMargin, CardMargin, -CardMargin, -CardMargin);
    const double radius = HistoryPalette::RadiusControl(from);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Card and border: soft, fading to the stronger border under the
    // pointer; the accent, two wide, when selected.
    const double border = card->IsSelected() ? 2.0 : 1.0;
    QColor borderColor =
        card->IsSelected() ? HistoryPalette::Color(from, QStringLiteral("OztAccentBrush"))
                           : Blend(HistoryPalette::Color(from, QStringLiteral("OztSoftBorderBrush")),
                                   HistoryPalette::Color(from, QStringLiteral("OztBorderBrush")), HoverProgress(card));
    painter->setPen(QPen(borderColor, border));
    painter->setBrush(HistoryPalette::Color(from, QStringLiteral("OztCardFillBrush")));
    painter->drawRoundedRect(rect.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius, radius);

    // Thumbnail host.
    const QRectF host = ThumbHostRect(rect);
    QPainterPath hostPath;
    hostPath.addRoundedRect(host, radius, radius);
    painter->fillPath(hostPath, HistoryPalette::Color(from, QStringLiteral("OztInputBgBrush")));
    if (card->HasThumbnail()) {
        painter->save();
        painter->setClipPath(hostPath);
        const QRectF area = host.adjusted(2, 2, -2, -2);
        QSizeF size = QSizeF(card->Thumbnail().size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                            size.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, card->Thumbnail());
        painter->restore();
    } else {
        PaintPlaceholder(*painter, host, HistoryPalette::Color(from, QStringLiteral("OztTextTertiaryBrush")));
    }

    // Texts.
    const QFont base = option.font;
    const double left = host.left() + 2;
    const double width = host.width() - 4;
    double top = host.bottom() + 6;
    HistoryMarkedText::Style time;
    time.Font = SizedFont(base, 12);
    time.Color = HistoryPalette::Color(from, QStringLiteral("OztTextSecondaryBrush"));
    HistoryMarkedText::Paint(*painter, QRectF(left, top, width, 16),
                             card->TimeText(m_now ? m_now() : QDateTime::currentDateTime()), {}, time);
    top += 18;

    const QFont badgeFont = SizedFont(base, 11, QFont::Medium);
    const QString source = card->SourceText();
    const double badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(source) + 12;
    const QRectF badge(left + width - badgeWidth, top, badgeWidth, 17);
    const double small = HistoryPalette::RadiusSmall(from);
    painter->setPen(Qt::NoPen);
    painter->setBrush(HistoryPalette::Color(from, QStringLiteral("OztBadgeBgBrush")));
    painter->drawRoundedRect(badge, small, small);
    HistoryMarkedText::Style badgeStyle;
    badgeStyle.Font = badgeFont;
    badgeStyle.Color = HistoryPalette::Color(from, QStringLiteral("OztBadgeTextBrush"));
    badgeStyle.Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    HistoryMarkedText::Paint(*painter, badge, source, {}, badgeStyle);

    HistoryMarkedText::Style meta;
    meta.Font = SizedFont(base, 12);
    meta.Color = HistoryPalette::Color(from, QStringLiteral("OztTextTertiaryBrush"));
    meta.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    HistoryMarkedText::Paint(*painter, QRectF(left, top, width - badgeWidth - 4, 17), card->SizeText(), {}, meta);

    const QString summary = card->SummaryText();
    const QList<HitSpan> spans = m_term && m_mark ? HistoryHitSpans::Collect(*m_term, summary) : QList<HitSpan>();
    HistoryMarkedText::Style summaryStyle = meta;
    summaryStyle.Mark = m_mark;
    HistoryMarkedText::Paint(*painter, SummaryRect(rect), summary, spans, summaryStyle);
    painter->restore();
}

void HistoryCardDelegate::SetHighlight(const std::optional<QString>& term, const std::optional<QBrush>& mark)
{
    m_term = term && !term->isEmpty() ? term : std::nullopt;
    m_mark = mark;
}

void HistoryCardDelegate::SetHovered(const HistoryCardItem* card)
{
    if (card == m_hovered)
        return;
    if (m_hovered)
        Animate(m_hovered, 0.0);
    m_hovered = card;
    if (card)
        Animate(card, 1.0);
}

void HistoryCardDelegate::Animate(const HistoryCardItem* card, double target)
{
    QVariantAnimation*& animation = m_animations[card];
    if (!animation) {
        animation = new QVariantAnimation(this);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, card](const QVariant& value) {
            m_hover[card] = value.toDouble();
            RepaintCard(card);
        });
        connect(animation, &QVariantAnimation::finished, this, [this, card, animation] {
            if (m_hover.value(card) <= 0.0) {
                m_hover.remove(card);
                m_animations.remove(card);
                animation->deleteLater();
            }
        });
    }
    const double from = m_hover.value(card, 0.0);
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(target);
    animation->setDuration(std::max(1, static_cast<int>(HoverFadeMs * std::abs(target - from))));
    animation->start();
}

void HistoryCardDelegate::RepaintCard(const HistoryCardItem* card)
{
    if (!m_view)
        return;
    auto* model = qobject_cast<HistoryCardModel*>(m_view->model());
    if (!model)
        return;
    const int row = model->RowOf(card);
    if (row >= 0)
        m_view->viewport()->update(m_view->visualRect(model->index(row)));
}

} // namespace Ostrane::Windows
