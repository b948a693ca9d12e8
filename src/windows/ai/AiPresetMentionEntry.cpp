#include "windows/ai/AiPresetMentionEntry.h"
#include "windows/ai/AiKeptTextLine.h"
#include "windows/ai/AiTextSizes.h"

#include "controls/StyleValues.h"
#include "controls/TextBlock.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace Ostrane::Windows {

AiPresetMentionEntry::AiPresetMentionEntry(QString name, QString preview, bool isDefault, Colours colours,
                                           QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_preview(std::move(preview))
    , m_badge(isDefault)
    , m_colours(std::move(colours))
{
    // A fallback text colour follows the theme variant, as the text blocks' did.
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        m_measures.reset();
        update();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, [this] {
        m_measures.reset();
        updateGeometry();
        update();
    });
}

QString AiPresetMentionEntry::BadgeText()
{
    return QStringLiteral("默认");
}

const AiPresetMentionEntry::Measures& AiPresetMentionEntry::Measured() const
{
    if (m_measures)
        return *m_measures;
    // The text blocks' own styles: their family, weight and spacing.
    const Controls::StyleValues styles(this, QStringLiteral("TextBlock"));
    QFont base = font();
    if (const auto family = styles.Literal(QStringLiteral("FontFamily"));
        family && family->typeId() == QMetaType::QString)
        base.setFamilies({family->toString()});
    if (const auto spacing = styles.Number(QStringLiteral("LetterSpacing")))
        base.setLetterSpacing(QFont::AbsoluteSpacing, *spacing);
    const int styledWeight = static_cast<int>(styles.NumberOr(QStringLiteral("FontWeight"), 0));
    const int dpi = logicalDpiY();
    Measures measures;
    measures.Name = Controls::TextBlock::SizedFont(base, NameFontSize, NameFontWeight, dpi);
    measures.Preview = Controls::TextBlock::SizedFont(base, PreviewFontSize, styledWeight, dpi);
    measures.Badge = Controls::TextBlock::SizedFont(base, BadgeFontSize, styledWeight, dpi);
    measures.NameSize = AiTextSizes::LabelSize(measures.Name, m_name);
    measures.PreviewSize = AiTextSizes::LabelSize(measures.Preview, m_preview);
    if (m_badge) {
        measures.BadgeSize = AiTextSizes::LabelSize(measures.Badge, BadgeText()).grownBy(BadgePadding);
    }
    const auto colour = [&](const std::optional<QColor>& own) {
        if (own)
            return *own;
        const std::optional<QBrush> styled = styles.Brush(QStringLiteral("Foreground"));
        return styled ? styled->color()
                      : Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTextPrimaryBrush"),
                                                                       Qt::black);
    };
    measures.TitleColour = colour(m_colours.Title);
    measures.MutedColour = colour(m_colours.Muted);
    m_measures = std::move(measures);
    return *m_measures;
}

QSize AiPresetMentionEntry::HeadSize() const
{
    const Measures& measures = Measured();
    if (!m_badge)
        return measures.NameSize;
    return {measures.NameSize.width() + HeadSpacing + measures.BadgeSize.width(),
            std::max(measures.NameSize.height(), measures.BadgeSize.height())};
}

QSize AiPresetMentionEntry::sizeHint() const
{
    const QSize head = HeadSize();
    const QSize preview = Measured().PreviewSize;
    return {std::max(head.width(), preview.width()), head.height() + LineSpacing + preview.height()};
}

QSize AiPresetMentionEntry::minimumSizeHint() const
{
    // The preview gives way with its ellipsis; the name does not.
    return {HeadSize().width(), sizeHint().height()};
}

QString AiPresetMentionEntry::ShownPreview() const
{
    const Measures& measures = Measured();
    if (width() >= measures.PreviewSize.width())
        return m_preview;
    return AiTextSizes::Elided(measures.Preview, m_preview, width());
}

bool AiPresetMentionEntry::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::Polish: // the styles of its final place
        m_measures.reset();
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AiPresetMentionEntry::paintEvent(QPaintEvent*)
{
    const Measures& measures = Measured();
    const QSize head = HeadSize();
    QPainter painter(this);
    constexpr int LabelFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;

    const QRect name(QPoint(0, (head.height() - measures.NameSize.height()) / 2), measures.NameSize);
    painter.setFont(measures.Name);
    painter.setPen(measures.TitleColour);
    AiKeptTextLine::Draw(painter, name, LabelFlags, m_name);

    if (m_badge) {
        const QRect pill(QPoint(name.width() + HeadSpacing, (head.height() - measures.BadgeSize.height()) / 2),
                         measures.BadgeSize);
        if (m_colours.Accent) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(pill.topLeft());
            m_pill.Outline(QSizeF(pill.size()), Controls::CornerRadius(999), QMarginsF());
            m_pill.FillOutline(painter, *m_colours.Accent);
            painter.restore();
        }
        painter.setFont(measures.Badge);
        painter.setPen(QColor(Qt::white));
        AiKeptTextLine::Draw(painter, pill.marginsRemoved(BadgePadding), LabelFlags, BadgeText());
    }

    const QRect preview(0, head.height() + LineSpacing, width(), measures.PreviewSize.height());
    painter.setFont(measures.Preview);
    painter.setPen(measures.MutedColour);
    AiKeptTextLine::Draw(painter, preview, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownPreview());
}

} // namespace Ostrane::Windows
