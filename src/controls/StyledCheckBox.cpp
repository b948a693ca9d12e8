#include "controls/StyledCheckBox.h"

#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledOpacity.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

const QString TypeKey = QStringLiteral("CheckBox");

int WholePixels(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

StyledCheckBox::StyledCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, TypeKey);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &StyledCheckBox::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledCheckBox::RefreshStyle);
    connect(this, &QAbstractButton::toggled, this, &StyledCheckBox::RefreshStyle);
    connect(this, &QCheckBox::stateChanged, this, &StyledCheckBox::RefreshStyle);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            RefreshStyle();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledCheckBox::RefreshStyle);
    RefreshStyle();
}

QStringList StyledCheckBox::States() const
{
    QStringList states = StyleValues::StatesOf(this);
    if (isDown())
        states << QStringLiteral("pressed");
    if (checkState() == Qt::Checked)
        states << QStringLiteral("checked");
    else if (checkState() == Qt::PartiallyChecked)
        states << QStringLiteral("indeterminate");
    if (m_focusVisible && hasFocus())
        states << QStringLiteral("focus-visible");
    return states;
}

void StyledCheckBox::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledCheckBox*>(this)->RefreshStyle();
}

void StyledCheckBox::RefreshStyle()
{
    m_recolour.Done();
    const StyleValues values(this, TypeKey, States());
    const Themes::ControlTemplatePtr look = values.Template();
    const bool templated = look && look->TargetType == TypeKey;
    if (templated != m_templated) {
        m_templated = templated;
        updateGeometry();
    }
    if (!m_templated) {
        update();
        return;
    }
    if (const auto cursor = values.Number(QStringLiteral("Cursor")))
        setCursor(static_cast<Qt::CursorShape>(WholePixels(*cursor)));
    if (const auto focusable = values.Literal(QStringLiteral("Focusable")); focusable && !focusable->toBool())
        setFocusPolicy(Qt::NoFocus);
    m_minHeight = values.NumberOr(QStringLiteral("MinHeight"), 0);
    StyledOpacity::Apply(this, values);
    m_foreground = values.BrushOr(QStringLiteral("Foreground"), palette().windowText());
    QFont styled = font();
    if (const auto size = values.Number(QStringLiteral("FontSize")))
        styled.setPixelSize(std::max(1, WholePixels(*size)));
    if (styled != font())
        setFont(styled);

    m_frames.clear();
    m_glyphs.clear();
    m_box = -1;
    std::optional<double> column;
    for (const Themes::TemplatePart& part : look->Parts) {
        const StyleValues partValues(values, part);
        const auto visible = partValues.Literal(QStringLiteral("IsVisible"));
        const bool shown = !visible || visible->toBool();
        if (part.TypeKey == u"Grid") {
            column = partValues.Number(QStringLiteral("ColumnWidth"));
        } else if (part.TypeKey == u"Border") {
            Frame frame;
            frame.Name = part.Name;
            frame.Size = QSizeF(partValues.NumberOr(QStringLiteral("Width"), 16),
                                partValues.NumberOr(QStringLiteral("Height"), 16));
            frame.Radius = partValues.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius());
            frame.Thickness = partValues.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF()).left();
            frame.Background = partValues.BrushOr(QStringLiteral("Background"), QBrush());
            frame.Border = partValues.BrushOr(QStringLiteral("BorderBrush"), QBrush());
            frame.Visible = shown;
            const Themes::TemplateValue* fill = part.Find(QStringLiteral("Background"));
            if (m_box < 0 || (fill != nullptr && fill->BoundTo == u"Background"))
                m_box = m_frames.size();
            m_frames.append(std::move(frame));
        } else if (part.TypeKey == u"Path") {
            Glyph glyph;
            glyph.Name = part.Name;
            const auto markup = partValues.Literal(QStringLiteral("Data"));
            glyph.Path = markup ? PathMarkup::Parse(markup->toString()).value_or(QPainterPath()) : QPainterPath();
            glyph.Pen = QPen(partValues.BrushOr(QStringLiteral("Stroke"), m_foreground),
                             partValues.NumberOr(QStringLiteral("StrokeThickness"), 1), Qt::SolidLine,
                             static_cast<Qt::PenCapStyle>(WholePixels(
                                 partValues.NumberOr(QStringLiteral("StrokeLineCap"), static_cast<int>(Qt::FlatCap)))),
                             static_cast<Qt::PenJoinStyle>(WholePixels(
                                 partValues.NumberOr(QStringLiteral("StrokeJoin"), static_cast<int>(Qt::MiterJoin)))));
            glyph.Visible = shown;
            m_glyphs.append(std::move(glyph));
        } else if (part.TypeKey == u"ContentPresenter") {
            m_contentMargin = partValues.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
        }
    }
    if (m_box >= 0) {
        m_boxBackground = m_frames[m_box].Background;
        m_boxBorder = m_frames[m_box].Border;
    }
    double widest = 0;
    for (const Frame& frame : std::as_const(m_frames))
        widest = std::max(widest, frame.Size.width());
    m_boxColumn = column.value_or(widest);
    updateGeometry();
    update();
}

bool StyledCheckBox::MarkVisible() const
{
    return std::any_of(m_glyphs.begin(), m_glyphs.end(), [](const Glyph& glyph) { return glyph.Visible; });
}

QStringList StyledCheckBox::VisibleParts() const
{
    QStringList names;
    for (const Frame& frame : m_frames) {
        if (frame.Visible && !frame.Name.isEmpty())
            names << frame.Name;
    }
    for (const Glyph& glyph : m_glyphs) {
        if (glyph.Visible && !glyph.Name.isEmpty())
            names << glyph.Name;
    }
    return names;
}

QRectF StyledCheckBox::FrameRect(const Frame& frame) const
{
    return {(m_boxColumn - frame.Size.width()) / 2.0, (height() - frame.Size.height()) / 2.0, frame.Size.width(),
            frame.Size.height()};
}

QRectF StyledCheckBox::BoxRect() const
{
    if (m_box < 0)
        return {0, (height() - 16) / 2.0, 16, 16};
    return FrameRect(m_frames[m_box]);
}

QSize StyledCheckBox::sizeHint() const
{
    if (!m_templated)
        return QCheckBox::sizeHint();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const double width = m_boxColumn + m_contentMargin.left() + textSize.width() + m_contentMargin.right();
    const double height = std::max(
        {m_minHeight, BoxRect().height(), textSize.height() + m_contentMargin.top() + m_contentMargin.bottom()});
    return {WholePixels(std::ceil(width)), WholePixels(std::ceil(height))};
}

bool StyledCheckBox::hitButton(const QPoint& position) const
{
    return m_templated ? rect().contains(position) : QCheckBox::hitButton(position);
}

bool StyledCheckBox::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        RefreshStyle();
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::EnabledChange:
    case QEvent::Polish:
    case QEvent::ParentChange: // styles of the new ancestors may apply
    case QEvent::StyleChange:
        RefreshStyle();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    default:
        break;
    }
    return QCheckBox::event(event);
}

void StyledCheckBox::focusInEvent(QFocusEvent* event)
{
    // A click focuses without the ring; the keyboard shows it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        m_focusVisible = true;
    else if (reason == Qt::MouseFocusReason)
        m_focusVisible = false;
    QCheckBox::focusInEvent(event);
    RefreshStyle();
}

void StyledCheckBox::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_focusVisible = false;
    QCheckBox::focusOutEvent(event);
    RefreshStyle();
}

void StyledCheckBox::PaintFrame(QPainter& painter, const Frame& frame, const QRectF& area)
{
    const double radius = frame.Radius.TopLeft;
    QPainterPath outer;
    outer.addRoundedRect(area, radius, radius);
    const double thickness = frame.Thickness;
    const QRectF innerBox = area.adjusted(thickness, thickness, -thickness, -thickness);
    const double innerRadius = std::max(0.0, radius - thickness);
    QPainterPath inner;
    inner.addRoundedRect(innerBox, innerRadius, innerRadius);
    painter.fillPath(inner, frame.Background);
    painter.fillPath(outer.subtracted(inner), frame.Border);
}

double StyledCheckBox::Opacity() const
{
    const StyledOpacity* own = StyledOpacity::Find(this);
    return own != nullptr ? own->Value() : 1.0;
}

void StyledCheckBox::initPainter(QPainter* painter) const
{
    QCheckBox::initPainter(painter);
    StyledOpacity::InitPainter(this, painter);
}

void StyledCheckBox::paintEvent(QPaintEvent* event)
{
    if (!m_templated) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    for (const Frame& frame : std::as_const(m_frames)) {
        if (frame.Visible)
            PaintFrame(painter, frame, FrameRect(frame));
    }
    const QRectF box = BoxRect();
    for (const Glyph& glyph : std::as_const(m_glyphs)) {
        if (!glyph.Visible || glyph.Path.isEmpty())
            continue;
        painter.setPen(glyph.Pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(glyph.Path.translated(box.center() - glyph.Path.boundingRect().center()));
    }

    const double textLeft = m_boxColumn + m_contentMargin.left();
    const QRectF textArea(textLeft, m_contentMargin.top(), width() - textLeft - m_contentMargin.right(),
                          height() - m_contentMargin.top() - m_contentMargin.bottom());
    painter.setPen(QPen(m_foreground, 1));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace Ostrane::Controls
