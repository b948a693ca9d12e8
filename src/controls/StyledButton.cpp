#include "controls/StyledButton.h"

#include "controls/BoxShadowEffect.h"
#include "controls/ContinuousCorners.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledOpacity.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "themes/ControlResources.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Ostrane::Controls {

namespace {

int Whole(double value)
{
    return static_cast<int>(std::lround(value));
}

bool HasArea(const QMarginsF& thickness)
{
    return thickness.left() > 0 || thickness.top() > 0 || thickness.right() > 0 || thickness.bottom() > 0;
}

bool Visible(const QBrush& brush)
{
    return brush.style() != Qt::NoBrush && brush.color().alpha() > 0;
}

QBrush ResolvedOr(const QWidget* scope, const std::optional<Themes::StyleValue>& value, const QBrush& fallback)
{
    return value ? Themes::ResolveBrushValue(*value, scope).value_or(fallback) : fallback;
}

// The first of the candidates that gives a brush.
std::optional<Themes::StyleValue> FirstBrush(const QWidget* scope,
                                             std::initializer_list<std::optional<Themes::StyleValue>> candidates)
{
    for (const std::optional<Themes::StyleValue>& candidate : candidates) {
        if (candidate && Themes::ResolveBrushValue(*candidate, scope))
            return candidate;
    }
    return std::nullopt;
}

// The transitions that animate a property: the preferred reader's, else
// the fallback's. An empty map (a rule's null) animates nothing.
QVariantMap TransitionsOf(const StyleValues& preferred, const StyleValues& fallback)
{
    auto found = preferred.Literal(QStringLiteral("Transitions"));
    if (!found)
        found = fallback.Literal(QStringLiteral("Transitions"));
    return found ? found->toMap() : QVariantMap();
}

Controls::BoxShadows ShadowsOf(const QWidget* scope, const std::optional<Themes::StyleValue>& value)
{
    if (!value)
        return {};
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBoxShadows(scope, value->ResourceKey).value_or(BoxShadows());
    return value->Literal.value<Controls::BoxShadows>();
}

// What a content widget reads as: its text, else its accessible name, else
// its class.
QString TextForm(const QWidget& content)
{
    if (const auto* label = qobject_cast<const QLabel*>(&content))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&content))
        return button->text();
    if (!content.accessibleName().isEmpty())
        return content.accessibleName();
    return QString::fromLatin1(content.metaObject()->className());
}

} // namespace

StyledButton::StyledButton(QWidget* parent)
    : StyledButton(QStringLiteral("Button"), parent)
{}

StyledButton::StyledButton(const QString& styleKey, QWidget* parent)
    : QAbstractButton(parent)
    , m_styleKey(styleKey)
    , m_row(new QHBoxLayout(this))
{
    setProperty(Themes::StyleElement::TypeKeyProperty, m_styleKey);
    m_row->setSpacing(0);
    m_row->setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::released, this, &StyledButton::RefreshStyle);
    connect(this, &QAbstractButton::toggled, this, &StyledButton::RefreshStyle);
    // A variant switch recolours at once; only state and class changes animate.
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            Recolour();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledButton::RefreshStyle);
    connect(this, &QObject::objectNameChanged, this, &StyledButton::RefreshStyle);
    RefreshStyle();
}

void StyledButton::SetTheme(Themes::ControlThemePtr theme)
{
    setProperty(StyleValues::ThemeProperty, QVariant::fromValue(std::move(theme)));
    RefreshStyle();
}

void StyledButton::SetContent(QWidget* content)
{
    if (m_content == content)
        return;
    // Its removal reaches event() while it is being deleted.
    delete std::exchange(m_content, content);
    if (content != nullptr) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(content, 0, Qt::AlignCenter);
        content->show();
    }
    RefreshStyle();
    updateGeometry();
}

void StyledButton::SetMinWidth(int width)
{
    m_minWidth = width;
    RefreshStyle();
}

void StyledButton::SetPadding(const QMarginsF& padding)
{
    m_padding = padding;
    RefreshStyle();
}

void StyledButton::SetLocalValue(const QString& property, Themes::StyleValue value)
{
    const auto same = std::find_if(m_localValues.begin(), m_localValues.end(),
                                   [&](const auto& local) { return local.first == property; });
    if (same != m_localValues.end())
        same->second = std::move(value);
    else
        m_localValues.append({property, std::move(value)});
    RefreshStyle();
}

QSize StyledButton::sizeHint() const
{
    QSize size = m_row->sizeHint();
    const QString shown = m_content == nullptr || m_textOnly ? DisplayText() : QString();
    if (!shown.isEmpty()) {
        if (!m_textMeasure || m_textMeasure->Text != shown || m_textMeasure->Font != font())
            m_textMeasure = TextMeasure{shown, font(), fontMetrics().size(Qt::TextShowMnemonic, shown)};
        size = size.expandedTo(m_textMeasure->Size +
                               QSize(Whole(m_inset.left() + m_inset.right()), Whole(m_inset.top() + m_inset.bottom())));
    }
    size.setWidth(std::max(size.width(), m_minWidth));
    return size;
}

QString StyledButton::DisplayText() const
{
    if (m_textOnly && m_content != nullptr)
        return TextForm(*m_content);
    const QString own = text();
    if (!m_recognizesAccessKey || !own.contains(QLatin1Char('_')))
        return own;
    // "_x" marks x as the access key, "__" is an underscore; Qt marks it
    // with "&", so a literal "&" doubles.
    QString shown;
    bool marked = false;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QChar c = own.at(i);
        if (c == QLatin1Char('&')) {
            shown += QStringLiteral("&&");
        } else if (c == QLatin1Char('_') && i + 1 < own.size()) {
            const QChar next = own.at(++i);
            if (next == QLatin1Char('_') || marked) {
                shown += next == QLatin1Char('&') ? QStringLiteral("&&") : QString(next);
            } else {
                shown += QLatin1Char('&');
                shown += next;
                marked = true;
            }
        } else {
            shown += c;
        }
    }
    return shown;
}

QStringList StyledButton::States() const
{
    QStringList states;
    if (m_hovered)
        states << QStringLiteral("pointerover");
    if (isDown())
        states << QStringLiteral("pressed");
    if (isCheckable() && isChecked())
        states << QStringLiteral("checked");
    if (!isEnabled())
        states << QStringLiteral("disabled");
    if (hasFocus() && m_keyboardFocus)
        states << QStringLiteral("focus-visible");
    return states;
}

void StyledButton::RefreshStyle()
{
    Restyle(true);
}

void StyledButton::Restyle(bool animate)
{
    if (!m_row)
        return; // still being built
    if (StyleBatch::Defer(this))
        return;
    const QStringList states = States();
    StyleValues values(this, m_styleKey, states);
    for (const auto& [property, value] : m_localValues)
        values.SetLocal(property, value);
    // The template's first part paints the box; its presenter gives the
    // text look.
    const Themes::ControlTemplatePtr look = values.Template(Themes::ControlResources::DefaultButtonTemplate());
    const Themes::TemplatePart& boxPart = look->Parts.front();
    const Themes::TemplatePart* presenterPart = look->Part(QStringLiteral("PART_ContentPresenter"));
    for (const Themes::TemplatePart& part : look->Parts) {
        if (presenterPart == nullptr && &part != &boxPart && part.TypeKey == QLatin1String("TextBlock"))
            presenterPart = &part;
    }
    if (presenterPart == nullptr)
        presenterPart = &boxPart;
    // A template that shows its content through a text block alone shows a
    // content widget as its text.
    m_textOnly = presenterPart->TypeKey == QLatin1String("TextBlock") &&
                 look->Part(QStringLiteral("PART_ContinuousPresenter")) == nullptr;
    if (m_content != nullptr)
        m_content->setVisible(!m_textOnly);
    const Themes::TemplateValue* accessKeys = presenterPart->Find(QStringLiteral("RecognizesAccessKey"));
    m_recognizesAccessKey = accessKeys != nullptr && accessKeys->Value.Literal.toBool();
    const StyleValues box(values, boxPart);
    const StyleValues presenter(values, *presenterPart);

    m_brushSources.Border = box.Find(QStringLiteral("BorderBrush"));
    const QVariantMap boxTransitions = TransitionsOf(box, values);
    // Only a shown button glides: a hidden one has nothing to show between.
    const bool glide = animate && m_styled && isVisible();
    Glide(m_borderGlide, QStringLiteral("BorderBrush"), ResolvedOr(this, m_brushSources.Border, QBrush()),
          boxTransitions, glide);
    m_boxShadow = ShadowsOf(this, box.Find(QStringLiteral("BoxShadow")));
    m_borderThickness = box.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF());
    m_cornerRadius = box.Radius(QStringLiteral("CornerRadius")).value_or(Controls::CornerRadius());
    m_margin = values.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
    const QMarginsF padding = m_padding ? *m_padding : box.Thickness(QStringLiteral("Padding")).value_or(QMarginsF());
    m_inset = m_margin + m_borderThickness + padding;
    PlaceContent();
    const int horizontal = Whole(values.NumberOr(QStringLiteral("HorizontalContentAlignment"), Qt::AlignHCenter));
    m_contentAlignment = Qt::Alignment(horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    // Content widgets sit where the style puts text.
    if (m_content != nullptr) {
        m_row->setAlignment(m_contentAlignment);
        m_row->setAlignment(m_content, m_contentAlignment);
    }
    ApplySize(values);
    // A template that fixes its box's height holds over the control's.
    if (const auto boxHeight = box.Literal(QStringLiteral("Height"));
        boxHeight && boxPart.Find(QStringLiteral("Height")))
        setFixedHeight(Whole(boxHeight->toDouble() + m_margin.top() + m_margin.bottom()));
    if (const auto focusable = values.Literal(QStringLiteral("Focusable")))
        setFocusPolicy(focusable->toBool() ? Qt::TabFocus : Qt::NoFocus);
    if (const auto cursor = values.Number(QStringLiteral("Cursor")))
        setCursor(static_cast<Qt::CursorShape>(Whole(*cursor)));

    m_brushSources.Foreground =
        FirstBrush(this, {presenter.Find(QStringLiteral("TextBlock.Foreground")),
                          presenter.Find(QStringLiteral("Foreground")), values.Find(QStringLiteral("Foreground"))});
    m_foreground = ResolvedOr(this, m_brushSources.Foreground, QBrush(Qt::black));
    const auto decorations = presenter.Literal(QStringLiteral("TextBlock.TextDecorations"));
    m_underlined = decorations && decorations->toString() == QLatin1String("Underline");
    ApplyFont(values);
    ApplyForeground();
    m_brushSources.Background = box.Find(QStringLiteral("Background"));
    Glide(m_backgroundGlide, QStringLiteral("Background"), ResolvedOr(this, m_brushSources.Background, QBrush()),
          boxTransitions, glide);
    ApplyRenderOffset(values, glide);
    // Last: whether layers can paint the opacity depends on the whole look.
    ApplyOpacity(values, box);
    m_styled = true;
    m_recolour.Done();

    // Rules may select descendants through this button's states.
    if (states != m_publishedStates) {
        m_publishedStates = states;
        setProperty(Themes::StyleElement::StatesProperty, states);
        Themes::StyleAncestorMemo::Forget(this);
        StyleClasses::RestyleDescendants(this);
    }
    update();
}

void StyledButton::Recolour()
{
    m_recolour.Done();
    if (!m_styled)
        return;
    // A variant switch recolours at once.
    m_borderGlide.Jump(ResolvedOr(this, m_brushSources.Border, QBrush()));
    m_foreground = ResolvedOr(this, m_brushSources.Foreground, QBrush(Qt::black));
    ApplyForeground();
    m_backgroundGlide.Jump(ResolvedOr(this, m_brushSources.Background, QBrush()));
    // A background that shows now may overlap the content.
    if (m_stillOpacity < 1)
        ApplyEffect();
    update();
}

void StyledButton::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledButton*>(this)->Recolour();
}

void StyledButton::Glide(Controls::BrushGlide& glide, const QString& property, const QBrush& target,
                         const QVariantMap& transitions, bool animate)
{
    if (target == glide.Target() && m_styled)
        return;
    if (animate)
        glide.MoveTo(this, target, transitions.value(property).toInt());
    else
        glide.Jump(target);
}

void StyledButton::ApplyRenderOffset(const StyleValues& values, bool animate)
{
    // Widgets have no render transforms: a translation moves what is painted.
    const auto styled = values.Literal(QStringLiteral("RenderTransform"));
    const QPointF target = styled && styled->canConvert<QPointF>() ? styled->toPointF() : QPointF();
    if (target == m_targetOffset)
        return;
    m_targetOffset = target;
    const auto transitions = values.Literal(QStringLiteral("Transitions"));
    const QVariantMap map = transitions ? transitions->toMap() : QVariantMap();
    const int duration = map.value(QStringLiteral("RenderTransform")).toInt();
    if (!animate || duration <= 0) {
        if (m_offsetTransition != nullptr)
            m_offsetTransition->stop();
        m_renderOffset = target;
        PlaceContent();
        UpdateShadowShape();
        return;
    }
    if (m_offsetTransition == nullptr) {
        m_offsetTransition = new QVariantAnimation(this);
        connect(m_offsetTransition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_renderOffset = value.toPointF();
            PlaceContent();
            UpdateShadowShape();
            update();
        });
    }
    m_offsetTransition->stop();
    m_offsetTransition->setEasingCurve(QEasingCurve(static_cast<QEasingCurve::Type>(
        map.value(QStringLiteral("RenderTransform.Easing"), int(QEasingCurve::Linear)).toInt())));
    m_offsetTransition->setStartValue(m_renderOffset);
    m_offsetTransition->setEndValue(target);
    m_offsetTransition->setDuration(duration);
    m_offsetTransition->start();
}

void StyledButton::PlaceContent()
{
    // Content widgets move with the painted offset, by whole pixels.
    const int dx = Whole(m_renderOffset.x()), dy = Whole(m_renderOffset.y());
    const QMargins margins(Whole(m_inset.left()) + dx, Whole(m_inset.top()) + dy, Whole(m_inset.right()) - dx,
                           Whole(m_inset.bottom()) - dy);
    if (m_row->contentsMargins() != margins)
        m_row->setContentsMargins(margins);
}

void StyledButton::ApplySize(const StyleValues& values)
{
    const double marginsX = m_margin.left() + m_margin.right(), marginsY = m_margin.top() + m_margin.bottom();
    if (const auto w = values.Number(QStringLiteral("Width"))) {
        setFixedWidth(Whole(*w + marginsX));
    } else {
        const double minWidth = std::max(values.NumberOr(QStringLiteral("MinWidth"), 0), double(m_minWidth));
        setMinimumWidth(minWidth > 0 ? Whole(minWidth + marginsX) : 0);
    }
    if (auto h = values.Number(QStringLiteral("Height"))) {
        // The limits hold over the height, the minimum over the maximum.
        if (const auto maxHeight = values.Number(QStringLiteral("MaxHeight")))
            h = std::min(*h, *maxHeight);
        if (const auto minHeight = values.Number(QStringLiteral("MinHeight")))
            h = std::max(*h, *minHeight);
        setFixedHeight(Whole(*h + marginsY));
        m_styledFixedHeight = true;
        return;
    }
    // An automatic height (a later rule's NaN) lets go of a styled one.
    if (m_styledFixedHeight) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        m_styledFixedHeight = false;
    }
    if (const auto minHeight = values.Number(QStringLiteral("MinHeight")))
        setMinimumHeight(Whole(*minHeight + marginsY));
    if (const auto maxHeight = values.Number(QStringLiteral("MaxHeight")))
        setMaximumHeight(Whole(*maxHeight + marginsY));
}

void StyledButton::ApplyFont(const StyleValues& values)
{
    QFont styled = font();
    if (const auto family = values.Literal(QStringLiteral("FontFamily"));
        family && family->typeId() == QMetaType::QString)
        styled.setFamilies({family->toString()});
    if (const auto size = values.Number(QStringLiteral("FontSize")))
        styled.setPixelSize(std::max(1, Whole(*size)));
    if (const auto weight = values.Number(QStringLiteral("FontWeight")))
        styled.setWeight(static_cast<QFont::Weight>(Whole(*weight)));
    styled.setUnderline(m_underlined);
    if (styled != font())
        setFont(styled);
}

bool StyledButton::HandsDownTextColour() const
{
    const QObjectList& own = children();
    return std::any_of(own.cbegin(), own.cend(), [](const QObject* child) {
        return child->isWidgetType() && qobject_cast<const StyledPath*>(child) == nullptr;
    });
}

void StyledButton::ApplyForeground()
{
    // Text blocks inside ask for the button's text colour when they paint,
    // so a switch spreads no palette; icons draw with brushes of their own.
    m_handedTextColour = m_foreground.color();
    if (!HandsDownTextColour())
        return;
    // Plain labels paint with their palette: the role they paint with (the
    // button's text role, which they inherit) and the window text.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (qobject_cast<TextBlock*>(label))
            continue;
        const QPalette::ColorRole role = label->foregroundRole();
        const QPalette& current = label->palette();
        // Set only when changed: each set spreads to the label's children.
        if (current.brush(QPalette::WindowText) != m_foreground ||
            (role != QPalette::WindowText && current.color(role) != m_foreground.color())) {
            QPalette palette = current;
            palette.setBrush(QPalette::WindowText, m_foreground);
            if (role != QPalette::WindowText)
                palette.setColor(role, m_foreground.color());
            label->setPalette(palette);
        }
        QFont labelFont = font();
        labelFont.setUnderline(m_underlined);
        if (label->font() != labelFont)
            label->setFont(labelFont);
    }
}

void StyledButton::ApplyOpacity(const StyleValues& values, const StyleValues& box)
{
    // The box of the template dims with the button: a disabled choice dims
    // its continuous border.
    std::optional<double> opacity = values.Number(QStringLiteral("Opacity"));
    if (const auto boxOpacity = box.Number(QStringLiteral("Opacity")))
        opacity = opacity.value_or(1) * *boxOpacity;
    // A fading opacity is painted, so that no frame of the fade renders the
    // button offscreen; a still one dims whatever content it holds.
    const int fadeMs =
        StyledOpacity::TransitionMs(values.Literal(QStringLiteral("Transitions")), QStringLiteral("Opacity"));
    StyledOpacity::Apply(this, fadeMs > 0 ? opacity : std::nullopt, fadeMs);
    if (fadeMs > 0)
        opacity.reset();
    m_stillOpacity = std::clamp(opacity.value_or(1.0), 0.0, 1.0);
    ApplyEffect();
}

void StyledButton::ApplyEffect()
{
    // An effect that others put on the button (a dimming host) is theirs.
    QGraphicsEffect* current = graphicsEffect();
    if (current != nullptr && current != m_styledOpacity && current != m_shadowEffect) {
        StyledOpacity::ApplyLayered(this, 1);
        return;
    }
    // Drawn through an effect, the button and everything inside are drawn
    // offscreen by QWidget::render, which first sends every widget of the
    // window that was never shown its pending move and resize.
    const bool layered = m_stillOpacity < 1 && OpacityLayer::Covers(*this, OwnPaint());
    StyledOpacity::ApplyLayered(this, layered ? m_stillOpacity : 1);
    const double effectOpacity = layered ? 1 : m_stillOpacity;
    if (!m_boxShadow.isEmpty()) {
        if (m_shadowEffect == nullptr) {
            m_shadowEffect = new BoxShadowEffect(this);
            setGraphicsEffect(m_shadowEffect); // deletes an opacity effect of ours
        }
        m_shadowEffect->SetOpacity(effectOpacity);
        UpdateShadowShape();
    } else if (effectOpacity < 1) {
        if (m_styledOpacity == nullptr) {
            m_styledOpacity = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_styledOpacity);
        }
        m_styledOpacity->setOpacity(effectOpacity);
    } else if (current != nullptr) {
        setGraphicsEffect(nullptr);
    }
}

QPainterPath StyledButton::OwnPaint() const
{
    const QRectF box = QRectF(rect()).marginsRemoved(m_margin);
    if (box.isEmpty())
        return {};
    QPainterPath own;
    if ((m_content == nullptr || m_textOnly) && !DisplayText().isEmpty()) {
        own.addRect(rect()); // text may reach past its box
        return own;
    }
    // A glide shows its target soon.
    if (Visible(m_backgroundGlide.Shown()) || Visible(m_backgroundGlide.Target()))
        own = OuterShape(box);
    else if (HasArea(m_borderThickness) && (Visible(m_borderGlide.Shown()) || Visible(m_borderGlide.Target())))
        own = RingShape(box);
    return own.translated(m_renderOffset);
}

void StyledButton::UpdateShadowShape()
{
    if (m_shadowEffect != nullptr && graphicsEffect() == m_shadowEffect)
        m_shadowEffect->SetShape(QRectF(rect()).marginsRemoved(m_margin).translated(m_renderOffset), m_cornerRadius,
                                 m_boxShadow);
}

bool StyledButton::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        Recolour();
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (!m_hovered) {
            m_hovered = true;
            RefreshStyle();
        }
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (m_hovered) {
            m_hovered = false;
            RefreshStyle();
        }
        break;
    case QEvent::FocusOut:
        m_keyboardFocus = false;
        RefreshStyle();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::ChildAdded:
        // Text put in later takes the text colour. The content row arrives
        // while the button is still being built: its type is read first.
        if (static_cast<QChildEvent*>(event)->child()->isWidgetType() && m_styled)
            ApplyForeground();
        break;
    case QEvent::Resize:
        UpdateShadowShape();
        if (m_stillOpacity < 1)
            ApplyEffect();
        break;
    case QEvent::ChildRemoved:
        if (m_stillOpacity < 1 && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ApplyEffect(); // the content changed
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // The content took its places.
        if (m_stillOpacity < 1)
            ApplyEffect();
        break;
    case QEvent::ParentChange: // styles of the new ancestors may apply
    case QEvent::EnabledChange:
    case QEvent::StyleChange:
        RefreshStyle();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void StyledButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
    RefreshStyle();
}

void StyledButton::initPainter(QPainter* painter) const
{
    QAbstractButton::initPainter(painter);
    m_layer.InitPainter(painter);
}

QPaintDevice* StyledButton::redirected(QPoint* offset) const
{
    if (QPaintDevice* layer = m_layer.Redirected(offset))
        return layer;
    return QAbstractButton::redirected(offset);
}

QPainter* StyledButton::sharedPainter() const
{
    return m_layer.IsPainting() ? nullptr : QAbstractButton::sharedPainter();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    m_layer.Paint(*this, [this] {
        QPainter painter(this);
        Render(painter);
    });
}

QRectF StyledButton::ContentBox() const
{
    return QRectF(rect()).marginsRemoved(m_inset);
}

void StyledButton::UpdateShape(const QRectF& box) const
{
    // The outlines change only with the size, radius or border.
    if (box == m_shape.Box && m_cornerRadius == m_shape.Radius && m_borderThickness == m_shape.Thickness)
        return;
    m_shape.Box = box;
    m_shape.Radius = m_cornerRadius;
    m_shape.Thickness = m_borderThickness;
    m_shape.Outer.reset();
    m_shape.Ring.reset();
    m_shape.OuterFill.Reset();
    m_shape.RingFill.Reset();
}

const QPainterPath& StyledButton::OuterShape(const QRectF& box) const
{
    UpdateShape(box);
    if (!m_shape.Outer)
        m_shape.Outer = ContinuousCorners::Create(box, m_cornerRadius);
    return *m_shape.Outer;
}

const QPainterPath& StyledButton::RingShape(const QRectF& box) const
{
    UpdateShape(box);
    if (!m_shape.Ring) {
        const QRectF inner = box.marginsRemoved(m_borderThickness);
        const double shrink = std::max(m_borderThickness.left(), m_borderThickness.top());
        QPainterPath ring = OuterShape(box);
        ring.addPath(
            ContinuousCorners::Create(inner, Controls::CornerRadius(std::max(0.0, m_cornerRadius.TopLeft - shrink))));
        ring.setFillRule(Qt::OddEvenFill);
        m_shape.Ring = std::move(ring);
    }
    return *m_shape.Ring;
}

void StyledButton::Render(QPainter& painter) const
{
    Settle();
    const QRectF box = QRectF(rect()).marginsRemoved(m_margin);
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_renderOffset);
    if (Visible(m_backgroundGlide.Shown()))
        m_shape.OuterFill.Fill(painter, OuterShape(box), m_backgroundGlide.Shown());
    if (HasArea(m_borderThickness) && Visible(m_borderGlide.Shown()))
        m_shape.RingFill.Fill(painter, RingShape(box), m_borderGlide.Shown());
    if ((m_content == nullptr || m_textOnly) && !DisplayText().isEmpty()) {
        painter.setFont(font());
        painter.setPen(QPen(m_foreground, 1));
        painter.drawText(ContentBox(), static_cast<int>(m_contentAlignment) | Qt::TextShowMnemonic, DisplayText());
    }
    painter.restore();
}

} // namespace Ostrane::Controls
