#include "windows/cloudsync/CloudVersionRowDelegate.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QToolTip>

namespace Ostrane::Windows {

using Badge = CloudVersionLine::Badge;

CloudVersionRowDelegate::CloudVersionRowDelegate(QListView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &CloudVersionRowDelegate::Forget);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &CloudVersionRowDelegate::Forget);
}

void CloudVersionRowDelegate::Forget()
{
    m_look.reset();
    m_badgePixmaps = {};
    if (m_view)
        m_view->viewport()->update();
}

std::array<QRect, 6> CloudVersionRowDelegate::Columns(const QRect& line)
{
    std::array<QRect, 6> columns;
    const int left = line.left() + SideMargin;
    columns[0] = QRect(left, line.top(), VersionWidth, line.height());
    columns[1] = QRect(columns[0].right() + 1, line.top(), DeviceWidth, line.height());
    const int rest = std::max(0, line.width() - 2 * SideMargin - VersionWidth - DeviceWidth);
    int x = columns[1].right() + 1;
    for (int index = 0; index < 4; ++index) {
        // The remainder goes to the first shares, as a grid gives it.
        const int width = rest / 4 + (index < rest % 4 ? 1 : 0);
        columns[size_t(2 + index)] = QRect(x, line.top(), width, line.height());
        x += width;
    }
    return columns;
}

QColor CloudVersionRowDelegate::Colour(const QString& key, const QColor& fallback) const
{
    const std::optional<QBrush> brush = Themes::ThemeResolver::Instance().ResolveBrush(m_view.data(), key);
    return brush ? brush->color() : fallback;
}

const CloudVersionRowDelegate::Look& CloudVersionRowDelegate::LookNow() const
{
    if (!m_look) {
        const QPalette palette = m_view ? m_view->palette() : QPalette();
        Look look;
        look.Font = m_view ? m_view->font() : QFont();
        look.Font.setPixelSize(13);
        look.Primary = Colour(QStringLiteral("OztTextPrimaryBrush"), palette.color(QPalette::Text));
        look.Tertiary = Colour(QStringLiteral("OztTextTertiaryBrush"), palette.color(QPalette::PlaceholderText));
        look.Accent = Colour(QStringLiteral("OztAccentBrush"), palette.color(QPalette::Highlight));
        look.Hover = Colour(QStringLiteral("OztRowHoverBgBrush"), palette.color(QPalette::AlternateBase));
        look.Selected = Colour(QStringLiteral("OztSubtleBrush"), palette.color(QPalette::AlternateBase));
        look.Border = Colour(QStringLiteral("OztSoftBorderBrush"), palette.color(QPalette::Mid));
        m_look = look;
    }
    return *m_look;
}

const QPixmap& CloudVersionRowDelegate::BadgePixmap(Badge badge, qreal ratio) const
{
    const size_t slot = badge == Badge::Local ? 0 : 1;
    QPixmap& pixmap = m_badgePixmaps[slot];
    if (!pixmap.isNull() && pixmap.devicePixelRatio() == ratio)
        return pixmap;
    QPointer<Controls::ContinuousBorder>& border = m_badges[slot];
    if (!border && m_view) {
        // Never shown: it lends its styled look to every line's badge.
        border = new Controls::ContinuousBorder(m_view->viewport());
        border->hide();
        Controls::StyleClasses::Set(border, QStringLiteral("badge"));
        auto* text = new Controls::TextBlock(CloudVersionLine::BadgeText(badge), border);
        text->setTextFormat(Qt::PlainText);
        text->SetFontSize(12);
        Controls::StyleClasses::Set(text, QStringLiteral("badgeText"));
        border->SetChild(text);
    }
    if (!border)
        return pixmap;
    border->adjustSize();
    pixmap = QPixmap(border->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    border->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

void CloudVersionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QVariant data = index.data(CloudVersionLine::Role);
    if (!data.canConvert<CloudVersionLine>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const CloudVersionLine line = data.value<CloudVersionLine>();
    const Look& look = LookNow();
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    if (selected)
        painter->fillRect(rect, look.Selected);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, look.Hover);
    if (!line.Last)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), look.Border);

    painter->setFont(look.Font);
    const std::array<QRect, 6> columns = Columns(rect);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setPen(selected ? look.Accent : look.Primary);
    QRect drawn;
    painter->drawText(columns[0], flags, line.Time, &drawn);
    if (line.Mark != Badge::None) {
        const QPixmap& badge = BadgePixmap(line.Mark, painter->device()->devicePixelRatioF());
        const QSizeF size = badge.deviceIndependentSize();
        const QPointF at(drawn.right() + 1 + BadgeSpacing,
                         columns[0].top() + (columns[0].height() - size.height()) / 2);
        painter->setClipRect(columns[0]);
        painter->drawPixmap(at, badge);
        painter->setClipping(false);
    }
    painter->setPen(look.Tertiary);
    painter->drawText(columns[1], flags, line.Device);
    for (int cell = 0; cell < 4; ++cell) {
        const QString& text = line.Cells[size_t(cell)];
        painter->setPen(CloudVersionLine::IsSame(text) ? look.Tertiary : look.Primary);
        painter->drawText(columns[size_t(2 + cell)], flags, text);
    }
    painter->restore();
}

QSize CloudVersionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The list stretches its lines to its width.
    return {0, RowHeight};
}

bool CloudVersionRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const CloudVersionLine line = index.data(CloudVersionLine::Role).value<CloudVersionLine>();
    const std::array<QRect, 6> columns = Columns(option.rect);
    QString tip;
    QRect area;
    if (columns[0].contains(event->pos())) {
        tip = line.TimeToolTip;
        area = columns[0];
    } else if (columns[1].contains(event->pos())) {
        tip = line.Device;
        area = columns[1];
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), area);
    return true;
}

} // namespace Ostrane::Windows
