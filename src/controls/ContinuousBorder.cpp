#include "controls/ContinuousBorder.h"

#include "controls/OpacityPulse.h"
#include "controls/RecentValues.h"
#include "controls/SegmentedDividerBehavior.h"

#include "controls/LayoutProperties.h"

#include "base/util/Numeric.h"
#include "controls/BoxShadowEffect.h"
#include "controls/ContinuousCorners.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledOpacity.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QEasingCurve>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

const std::array<QString, 6>& PropertyNames()
{
    static const std::array<QString, 6> names{
        QStringLiteral("Background"),   QStringLiteral("BorderBrush"), QStringLiteral("BorderThickness"),
        QStringLiteral("CornerRadius"), QStringLiteral("BoxShadow"),   QStringLiteral("Padding"),
    };
    return names;
}

bool SameMargins(const QMarginsF& a, const QMarginsF& b)
{
    return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
}

bool IsZero(const QMarginsF& m)
{
    return m.left() == 0 && m.top() == 0 && m.right() == 0 && m.bottom() == 0;
}

struct ClipKey
{
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    CornerRadius Radii;

    friend bool operator==(const ClipKey&, const ClipKey&) = default;
};

// The region inside the outline of rect. The rows of a list clip alike:
// one region serves them all.
QRegion ClipRegion(const QRectF& rect, const CornerRadius& radii)
{
    thread_local RecentValues<ClipKey, QRegion> shared(32);
    return shared.Get(ClipKey{rect.x(), rect.y(), rect.width(), rect.height(), radii},
                      [&] { return QRegion(ContinuousCorners::Create(rect, radii).toFillPolygon().toPolygon()); });
}

} // namespace

ContinuousBorder::ContinuousBorder(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("Border"));
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            Recolour();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &ContinuousBorder::RefreshStyle);
    // Styles may select by name.
    connect(this, &QObject::objectNameChanged, this, &ContinuousBorder::RefreshStyle);
    RefreshStyle();
}

ContinuousBorder::~ContinuousBorder()
{
    if (m_child)
        m_child->removeEventFilter(this);
}

void ContinuousBorder::SetChild(QWidget* child)
{
    if (child == m_child)
        return;
    if (m_child) {
        m_child->removeEventFilter(this);
        delete m_child;
    }
    m_child = child;
    m_childClipBuilt = false;
    if (child != nullptr) {
        // The child fills the box unless it is aligned.
        m_layout->addWidget(child, 1, LayoutProperties::QtAlignment(child));
        child->installEventFilter(this);
        UpdateChildClip();
    }
}

void ContinuousBorder::SetBackground(const QBrush& brush)
{
    SetLocal(BackgroundProperty, Themes::StyleValue::Of(brush));
}

void ContinuousBorder::SetBackgroundResource(const QString& key)
{
    SetLocal(BackgroundProperty, Themes::StyleValue::Resource(key));
}

void ContinuousBorder::SetBorderBrush(const QBrush& brush)
{
    SetLocal(BorderBrushProperty, Themes::StyleValue::Of(brush));
}

void ContinuousBorder::SetBorderBrushResource(const QString& key)
{
    SetLocal(BorderBrushProperty, Themes::StyleValue::Resource(key));
}

void ContinuousBorder::SetBorderThickness(const QMarginsF& thickness)
{
    SetLocal(BorderThicknessProperty, Themes::StyleValue::Of(QVariant::fromValue(thickness)));
}

void ContinuousBorder::SetCornerRadius(const Controls::CornerRadius& radii)
{
    SetLocal(CornerRadiusProperty, Themes::StyleValue::Of(QVariant::fromValue(radii)));
}

void ContinuousBorder::SetCornerRadiusResource(const QString& key)
{
    SetLocal(CornerRadiusProperty, Themes::StyleValue::Resource(key));
}

void ContinuousBorder::SetBoxShadow(const BoxShadows& shadows)
{
    SetLocal(BoxShadowProperty, Themes::StyleValue::Of(QVariant::fromValue(shadows)));
}

void ContinuousBorder::SetBoxShadowResource(const QString& key)
{
    SetLocal(BoxShadowProperty, Themes::StyleValue::Resource(key));
}

void ContinuousBorder::SetPadding(const QMarginsF& padding)
{
    SetLocal(PaddingProperty, Themes::StyleValue::Of(QVariant::fromValue(padding)));
}

void ContinuousBorder::SetOpacity(double opacity)
{
    LayoutProperties::SetLocal(this, "Opacity", opacity);
    RefreshStyle();
}

void ContinuousBorder::ClearLocalValue(const QString& property)
{
    const auto& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == property && m_local[i]) {
            m_local[i].reset();
            RefreshStyle();
        }
    }
}

void ContinuousBorder::SetTheme(Themes::ControlThemePtr theme)
{
    setProperty(StyleValues::ThemeProperty, QVariant::fromValue(theme));
    m_theme = std::move(theme);
    RefreshStyle();
}

QString ContinuousBorder::StyleKey() const
{
    return QStringLiteral("Border");
}

void ContinuousBorder::SetLocal(Property property, Themes::StyleValue value)
{
    m_local[property] = std::move(value);
    RefreshStyle();
}

Themes::StyleMatches ContinuousBorder::StyledValues() const
{
    Themes::StyleElement element;
    element.TypeKey = StyleKey();
    element.Classes = StyleClasses::Of(this);
    element.Name = objectName();
    element.States = Themes::StyleElement::StatesOf(this);
    element.Widget = this;
    return Themes::ThemeStyles::MatchFor(element);
}

std::optional<Themes::StyleValue> ContinuousBorder::ValueOf(Property property, const Themes::StyleMatches& styled) const
{
    if (m_local[property])
        return m_local[property];
    return StyledOrThemed(styled, PropertyNames()[property]);
}

std::optional<Themes::StyleValue> ContinuousBorder::StyledOrThemed(const Themes::StyleMatches& styled,
                                                                   const QString& property) const
{
    if (auto value = styled.Find(property))
        return value;
    if (m_theme) {
        if (const Themes::StyleValue* themed = m_theme->Find(property))
            return *themed;
    }
    return std::nullopt;
}

QBrush ContinuousBorder::ResolveBrush(Property property, const Themes::StyleMatches& styled) const
{
    const auto value = ValueOf(property, styled);
    if (!value)
        return {};
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBrush(this, value->ResourceKey).value_or(QBrush());
    if (value->Literal.typeId() == QMetaType::QColor)
        return QBrush(value->Literal.value<QColor>());
    return value->Literal.value<QBrush>();
}

QMarginsF ContinuousBorder::ResolveThickness(Property property, const Themes::StyleMatches& styled) const
{
    const auto value = ValueOf(property, styled);
    if (!value || value->IsResource())
        return {};
    if (value->Literal.canConvert<QMarginsF>())
        return value->Literal.value<QMarginsF>();
    const double uniform = value->Literal.toDouble();
    return {uniform, uniform, uniform, uniform};
}

Controls::CornerRadius ContinuousBorder::ResolveCornerRadius(const Themes::StyleMatches& styled) const
{
    const auto value = ValueOf(CornerRadiusProperty, styled);
    if (!value)
        return {};
    if (value->IsResource()) {
        return Themes::ThemeResolver::Instance()
            .ResolveCornerRadius(this, value->ResourceKey)
            .value_or(Controls::CornerRadius());
    }
    if (value->Literal.canConvert<Controls::CornerRadius>())
        return value->Literal.value<Controls::CornerRadius>();
    return Controls::CornerRadius(value->Literal.toDouble());
}

BoxShadows ContinuousBorder::ResolveBoxShadows(const Themes::StyleMatches& styled) const
{
    const auto value = ValueOf(BoxShadowProperty, styled);
    if (!value)
        return {};
    if (value->IsResource()) {
        return Themes::ThemeResolver::Instance().ResolveBoxShadows(this, value->ResourceKey).value_or(BoxShadows());
    }
    return value->Literal.value<BoxShadows>();
}

void ContinuousBorder::RefreshStyle()
{
    if (StyleBatch::Defer(this))
        return;
    m_styled = StyledValues();
    ApplyStyle(m_styled, true);
}

void ContinuousBorder::Recolour()
{
    if (!m_styledOnce) {
        ApplyStyle(m_styled, false);
        return;
    }
    // A variant changes brushes only: thicknesses, radii, shadows and
    // behaviour are the same in every variant.
    m_recolour.Done();
    const QBrush backgroundBefore = m_backgroundGlide.Target();
    const QBrush borderBefore = m_borderGlide.Target();
    m_backgroundGlide.MoveTo(this, ResolveBrush(BackgroundProperty, m_styled), 0);
    m_borderGlide.MoveTo(this, ResolveBrush(BorderBrushProperty, m_styled), 0);
    if (backgroundBefore != m_backgroundGlide.Target() || borderBefore != m_borderGlide.Target())
        update();
}

void ContinuousBorder::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<ContinuousBorder*>(this)->Recolour();
}

void ContinuousBorder::ApplyStyle(const Themes::StyleMatches& styled, bool animate)
{
    m_recolour.Done();
    const QMarginsF thickness = ResolveThickness(BorderThicknessProperty, styled);
    const QMarginsF padding = ResolveThickness(PaddingProperty, styled);
    const Controls::CornerRadius radii = ResolveCornerRadius(styled);
    const BoxShadows shadows = ResolveBoxShadows(styled);

    const bool layoutChanged = !SameMargins(thickness, m_borderThickness) || !SameMargins(padding, m_padding);
    const bool shapeChanged = layoutChanged || !(radii == m_cornerRadius) || !(shadows == m_boxShadow);

    // Only a shown border glides: a hidden one has nothing to show between.
    const bool glide = animate && m_styledOnce && isVisible();
    const auto transitions = styled.Find(QStringLiteral("Transitions"));
    const QVariantMap durations = glide && transitions ? transitions->Literal.toMap() : QVariantMap();
    const QBrush backgroundBefore = m_backgroundGlide.Target();
    const QBrush borderBefore = m_borderGlide.Target();
    m_backgroundGlide.MoveTo(this, ResolveBrush(BackgroundProperty, styled),
                             durations.value(QStringLiteral("Background")).toInt());
    m_borderGlide.MoveTo(this, ResolveBrush(BorderBrushProperty, styled),
                         durations.value(QStringLiteral("BorderBrush")).toInt());
    m_borderThickness = thickness;
    m_padding = padding;
    m_cornerRadius = radii;
    m_boxShadow = shadows;

    ApplyStyledBehaviour(styled);
    if (layoutChanged) {
        const QMarginsF inset = padding + thickness;
        m_layout->setContentsMargins(Core::SaturatingRoundToInt(inset.left()), Core::SaturatingRoundToInt(inset.top()),
                                     Core::SaturatingRoundToInt(inset.right()),
                                     Core::SaturatingRoundToInt(inset.bottom()));
        updateGeometry();
    }
    if (shapeChanged)
        UpdateShape();
    const bool moved = ApplyRenderOffset(styled, glide);
    // A pointer crossing a border whose rules ignore it changes nothing
    // painted: repainting a card and all its children would be waste.
    const bool brushesChanged =
        backgroundBefore != m_backgroundGlide.Target() || borderBefore != m_borderGlide.Target();
    if (!m_styledOnce || shapeChanged || brushesChanged || moved)
        update();
    m_styledOnce = true;
}

bool ContinuousBorder::ApplyRenderOffset(const Themes::StyleMatches& styled, bool animate)
{
    const auto styledOffset = styled.Find(QStringLiteral("RenderTransform"));
    const QPointF target =
        styledOffset && styledOffset->Literal.canConvert<QPointF>() ? styledOffset->Literal.toPointF() : QPointF();
    if (target == m_targetOffset)
        return false;
    m_targetOffset = target;
    const auto transitions = styled.Find(QStringLiteral("Transitions"));
    const QVariantMap map = animate && transitions ? transitions->Literal.toMap() : QVariantMap();
    const int duration = map.value(QStringLiteral("RenderTransform")).toInt();
    const auto place = [this](const QPointF& offset) {
        m_renderOffset = offset;
        if (m_shadowEffect != nullptr)
            m_shadowEffect->SetOffset(offset);
    };
    if (duration <= 0) {
        if (m_offsetTransition != nullptr)
            m_offsetTransition->stop();
        place(target);
        return true;
    }
    if (m_offsetTransition == nullptr) {
        m_offsetTransition = new QVariantAnimation(this);
        connect(m_offsetTransition, &QVariantAnimation::valueChanged, this,
                [place](const QVariant& value) { place(value.toPointF()); });
    }
    m_offsetTransition->stop();
    m_offsetTransition->setEasingCurve(QEasingCurve(static_cast<QEasingCurve::Type>(
        map.value(QStringLiteral("RenderTransform.Easing"), int(QEasingCurve::Linear)).toInt())));
    m_offsetTransition->setStartValue(m_renderOffset);
    m_offsetTransition->setEndValue(target);
    m_offsetTransition->setDuration(duration);
    m_offsetTransition->start();
    return true;
}

void ContinuousBorder::ApplyStyledBehaviour(const Themes::StyleMatches& styled)
{
    const auto number = [this, &styled](const char* property) -> std::optional<double> {
        const auto value = StyledOrThemed(styled, QString::fromLatin1(property));
        return value ? Themes::NumberValue(*value) : std::nullopt;
    };
    const auto height = number("Height"), minHeight = number("MinHeight"), maxHeight = number("MaxHeight");
    if (height || minHeight || maxHeight || m_styledHeight) {
        m_styledHeight = height || minHeight || maxHeight;
        setMinimumHeight(Core::SaturatingRoundToInt(height.value_or(minHeight.value_or(0))));
        setMaximumHeight(height || maxHeight ? Core::SaturatingRoundToInt(height.value_or(maxHeight.value_or(0)))
                                             : QWIDGETSIZE_MAX);
    }
    // A switch the rules turned on goes off with them.
    const auto collapse = styled.Find(QStringLiteral("SegmentedDividerBehavior.AutoCollapse"));
    if (collapse || m_styledAutoCollapse) {
        m_styledAutoCollapse = collapse.has_value();
        const bool on = collapse && collapse->Literal.toBool();
        if (on != SegmentedDividerBehavior::GetAutoCollapse(this))
            SegmentedDividerBehavior::SetAutoCollapse(this, on);
    }
    const auto animation = styled.Find(QStringLiteral("Animation"));
    if (animation || OpacityPulse::Of(this) != nullptr)
        OpacityPulse::Apply(this, animation ? animation->Literal.toMap() : QVariantMap());
    const auto opacity = styled.Find(QStringLiteral("Opacity"));
    const auto transitions = styled.Find(QStringLiteral("Transitions"));
    const QVariant localOpacity = LayoutProperties::Local(this, "Opacity");
    // A hidden border has nothing to show between: it takes a new opacity at once.
    const int fadeMs =
        isVisible() ? StyledOpacity::TransitionMs(transitions ? std::optional(transitions->Literal) : std::nullopt,
                                                  QStringLiteral("Opacity"))
                    : 0;
    StyledOpacity::Apply(this,
                         localOpacity.isValid() ? std::optional(localOpacity.toDouble())
                         : opacity              ? Themes::NumberValue(*opacity)
                                                : std::nullopt,
                         fadeMs);
    const auto cursor = styled.Find(QStringLiteral("Cursor"));
    if (cursor && !cursor->IsResource()) {
        m_styledCursor = true;
        setCursor(static_cast<Qt::CursorShape>(cursor->Literal.toInt()));
    } else if (m_styledCursor) {
        m_styledCursor = false;
        unsetCursor();
    }
}

void ContinuousBorder::UpdateShape()
{
    const QSizeF extent = size();
    m_clipGeometry =
        m_boxShadow.isEmpty() ? m_renderer.Outline(extent, m_cornerRadius, m_borderThickness) : QPainterPath();
    if (!m_boxShadow.isEmpty()) {
        // A widget has one effect: one that code put on the border (an
        // opacity fade) holds, and the shadow waits for it to go.
        if (m_shadowEffect == nullptr && graphicsEffect() == nullptr) {
            m_shadowEffect = new BoxShadowEffect(this);
            setGraphicsEffect(m_shadowEffect);
        }
        if (m_shadowEffect != nullptr) {
            m_shadowEffect->SetShape(extent, m_cornerRadius, m_boxShadow);
            m_shadowEffect->SetOffset(m_renderOffset);
        }
    } else if (m_shadowEffect != nullptr) {
        setGraphicsEffect(nullptr); // deletes the effect
        m_shadowEffect = nullptr;
    }
    UpdateChildClip();
}

void ContinuousBorder::UpdateChildClip()
{
    if (!m_child)
        return;
    const QRectF rect(-m_child->x(), -m_child->y(), width(), height());
    if (!m_childClipBuilt || rect != m_childClipRect || !(m_cornerRadius == m_childClipRadii)) {
        m_childClipBuilt = true;
        m_childClipRect = rect;
        m_childClipRadii = m_cornerRadius;
        m_childClip = ClipRegion(rect, m_cornerRadius);
    }
    if (m_child->mask() != m_childClip)
        m_child->setMask(m_childClip);
}

bool ContinuousBorder::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        Recolour();
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::ParentChange:
    case QEvent::StyleChange: // the theme scope or ancestors' styles may differ
    case QEvent::EnabledChange:
        RefreshStyle();
        break;
    case QEvent::Enter: // rules may select the pointer state (a result row)
    case QEvent::Leave:
        RefreshStyle();
        if (Themes::ThemeStyles::SelectsBelowThrough(this, QStringLiteral("pointerover")))
            StyleClasses::RestyleDescendants(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ContinuousBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_child && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        UpdateChildClip();
    return QWidget::eventFilter(watched, event);
}

void ContinuousBorder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateShape();
    emit SizeChanged(event->size());
}

void ContinuousBorder::SetTurnedBox(const QSizeF& boxSize, double degrees)
{
    m_turnedBoxSize = boxSize;
    m_turnDegrees = degrees;
    update();
}

double ContinuousBorder::Opacity() const
{
    const StyledOpacity* own = StyledOpacity::Find(this);
    return own != nullptr ? own->Value() : 1.0;
}

void ContinuousBorder::initPainter(QPainter* painter) const
{
    QWidget::initPainter(painter);
    StyledOpacity::InitPainter(this, painter);
}

void ContinuousBorder::paintEvent(QPaintEvent*)
{
    const bool turned = m_turnDegrees != 0 && !m_turnedBoxSize.isEmpty();
    const QSizeF box = turned ? m_turnedBoxSize : QSizeF(size());
    // Clear brushes (a group that only takes the pointer) and a faded-out
    // border paint nothing: no painter for them.
    const auto shows = [](const QBrush& brush) {
        return brush.style() != Qt::NoBrush && (brush.style() != Qt::SolidPattern || brush.color().alpha() > 0);
    };
    const QBrush& backgroundBrush = m_backgroundGlide.Shown();
    const QBrush& borderBrush = m_borderGlide.Shown();
    const bool background = shows(backgroundBrush);
    const bool border = !IsZero(m_borderThickness) && shows(borderBrush);
    if ((!background && !border) || StyledOpacity::Effective(this) <= 0)
        return;
    const QPainterPath& fill = m_renderer.Outline(box, m_cornerRadius, m_borderThickness);
    if (fill.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (turned) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_turnDegrees);
        painter.translate(-box.width() / 2, -box.height() / 2);
    }
    if (background)
        m_renderer.FillOutline(painter, backgroundBrush);
    if (border)
        m_renderer.FillBorder(painter, borderBrush);
}

} // namespace Ostrane::Controls
