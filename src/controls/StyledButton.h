#pragma once

#include "controls/BrushGlide.h"
#include "controls/CachedPathFill.h"
#include "controls/DeferredRecolour.h"
#include "controls/OpacityLayer.h"
#include "themes/BoxShadow.h"
#include "themes/ControlTemplate.h"
#include "themes/CornerRadius.h"

#include <QAbstractButton>
#include <QBrush>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>

#include <QFont>

#include <optional>

class QHBoxLayout;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace Ostrane::Controls {

class BoxShadowEffect;
class StyleValues;

// A push button painted from the styles for its style key ("Button", or
// "ToggleButton" for a checkable one): its classes and states
// ("pointerover", "pressed", "checked", "disabled", "focus-visible") select
// its own values, and the rules that reach the parts of its template (the
// plain presenter, the continuous toolbar presenter or the continuous
// choice border and presenter) give the painted background, border, radius
// and text look. Its text, or labels inside, take the foreground, font and
// decorations. A "Transitions" value animates the painted background and
// border (on the template's box, else the button), the render offset (on
// the button) and the opacity, which is then painted (content that paints
// itself follows). A still opacity is painted by layers where the button
// and its content allow (OpacityLayer), else drawn through an opacity
// effect. The box's shadows are painted around the box, where it is drawn.
// The look follows the theme variant, class changes and the styles of its
// ancestors. UI thread only.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(QWidget* parent = nullptr);
    StyledButton(const QString& styleKey, QWidget* parent);

    QString StyleKey() const { return m_styleKey; }
    // A control theme below every rule (for instance
    // "OztContinuousToolbarButtonTheme"); none: the rules alone.
    void SetTheme(Themes::ControlThemePtr theme);

    // Content laid out in a row, vertically centred.
    QHBoxLayout* ContentRow() const { return m_row; }
    // One content widget, centred; takes ownership and deletes a previous
    // one. None: no content.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    // Local minimum width, kept under a styled width.
    void SetMinWidth(int width);
    // Local padding; it wins over the template's.
    void SetPadding(const QMarginsF& padding);
    // A value set on the button itself ("Background", "BorderBrush" ...):
    // it wins over every rule and reaches the template where it binds.
    void SetLocalValue(const QString& property, Themes::StyleValue value);

    QStringList States() const;
    QBrush Background() const
    {
        Settle();
        return m_backgroundGlide.Shown();
    }
    QBrush BorderBrush() const
    {
        Settle();
        return m_borderGlide.Shown();
    }
    QMarginsF BorderThickness() const { return m_borderThickness; }
    Controls::CornerRadius CornerRadius() const { return m_cornerRadius; }
    QBrush Foreground() const
    {
        Settle();
        return m_foreground;
    }
    // The text colour the content takes: a text block without a colour of
    // its own paints in it. Invalid until the button is styled.
    QColor HandedTextColour() const
    {
        Settle();
        return m_handedTextColour;
    }
    bool Underlined() const { return m_underlined; }
    // The shadows the template's box asks for.
    Controls::BoxShadows BoxShadow() const { return m_boxShadow; }
    // Where the look is painted against the button's box ("RenderTransform",
    // a translation): a lift on hover moves the box and its content.
    QPointF RenderOffset() const { return m_renderOffset; }
    // The still opacity the styles give (1: none), however it is drawn.
    double StillOpacity() const { return m_stillOpacity; }
    // The running transitions of the painted background, border and offset.
    const QVariantAnimation* BackgroundTransition() const { return m_backgroundGlide.Animation(); }
    const QVariantAnimation* BorderBrushTransition() const { return m_borderGlide.Animation(); }
    const QVariantAnimation* RenderOffsetTransition() const { return m_offsetTransition; }

    // The text as painted: where the template's presenter recognizes
    // access keys, "_x" shows x as the mnemonic (Qt's "&x"); where the
    // template shows text alone, a content widget's text form.
    QString DisplayText() const;

    QSize sizeHint() const override;

    void Render(QPainter& painter) const;
    // Re-evaluates the styles, as on a class or state change.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void initPainter(QPainter* painter) const override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

private:
    void Restyle(bool animate);
    // A variant switch changes only what resources resolve to: the brushes
    // the last restyle chose are resolved again, nothing is matched anew.
    void Recolour();
    // Runs a recolour that waits while the button is hidden.
    void Settle() const;
    void ApplySize(const StyleValues& values);
    void ApplyFont(const StyleValues& values);
    void ApplyForeground();
    // A child other than an icon path, which paints with the palette.
    bool HandsDownTextColour() const;
    void ApplyOpacity(const StyleValues& values, const StyleValues& box);
    // The button's one graphics effect: the box shadow, which also dims by
    // a still opacity, else the still opacity alone; none where the still
    // opacity is painted by layers.
    void ApplyEffect();
    // What the button paints itself, in its coordinates.
    QPainterPath OwnPaint() const;
    // The shadowed box follows the size, margin and painted offset.
    void UpdateShadowShape();
    // Moves glide to target, over the transitions' duration for property
    // when animate, else at once.
    void Glide(Controls::BrushGlide& glide, const QString& property, const QBrush& target,
               const QVariantMap& transitions, bool animate);
    void ApplyRenderOffset(const StyleValues& values, bool animate);
    void PlaceContent();
    QRectF ContentBox() const;
    // Forgets the outlines of the box when its size, radius or border
    // changed; the two below make them again when they are filled.
    void UpdateShape(const QRectF& box) const;
    const QPainterPath& OuterShape(const QRectF& box) const;
    const QPainterPath& RingShape(const QRectF& box) const;

    QString m_styleKey;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
    int m_minWidth = 0;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    Controls::BrushGlide m_backgroundGlide;
    Controls::BrushGlide m_borderGlide;
    QMarginsF m_borderThickness;
    Controls::CornerRadius m_cornerRadius;
    QMarginsF m_margin;
    QBrush m_foreground;
    QColor m_handedTextColour;
    QMarginsF m_inset;
    std::optional<QMarginsF> m_padding;
    Qt::Alignment m_contentAlignment = Qt::AlignCenter;
    bool m_underlined = false;
    bool m_recognizesAccessKey = false;
    bool m_textOnly = false;
    QList<QPair<QString, Themes::StyleValue>> m_localValues;
    bool m_styled = false;
    Controls::BoxShadows m_boxShadow;
    QPointF m_renderOffset;
    QPointF m_targetOffset;
    QVariantAnimation* m_offsetTransition = nullptr;
    bool m_styledFixedHeight = false;
    QPointer<QGraphicsOpacityEffect> m_styledOpacity;
    QPointer<BoxShadowEffect> m_shadowEffect;
    // The opacity that does not fade.
    double m_stillOpacity = 1;
    OpacityLayer m_layer{this};
    struct Shape
    {
        QRectF Box;
        Controls::CornerRadius Radius;
        QMarginsF Thickness;
        // Made when first filled: most buttons of a toolbar fill nothing at
        // rest.
        std::optional<QPainterPath> Outer;
        std::optional<QPainterPath> Ring;
        CachedPathFill OuterFill{CachedPathFill::Sharing::Thread};
        CachedPathFill RingFill{CachedPathFill::Sharing::Thread};
    };
    mutable Shape m_shape;
    // The last text measured for the size hint, in its font: layouts ask
    // for the hint again and again.
    struct TextMeasure
    {
        QString Text;
        QFont Font;
        QSize Size;
    };
    mutable std::optional<TextMeasure> m_textMeasure;
    QStringList m_publishedStates;
    // The values behind the painted brushes, kept for a variant switch.
    struct BrushSources
    {
        std::optional<Themes::StyleValue> Border;
        std::optional<Themes::StyleValue> Foreground;
        std::optional<Themes::StyleValue> Background;
    };
    BrushSources m_brushSources;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
