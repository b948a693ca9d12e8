#pragma once

#include "controls/BrushGlide.h"
#include "controls/ContinuousCornerRenderer.h"
#include "controls/DeferredRecolour.h"
#include "themes/BoxShadow.h"
#include "themes/ControlTemplate.h"
#include "themes/CornerRadius.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace Ostrane::Themes {
class StyleMatches;
}

namespace Ostrane::Controls {

class BoxShadowEffect;

// A box with continuous corners around one child: paints its background,
// its border (a filled band) and its box shadows by code, and clips the
// child to its outer outline. Each property comes from code (a literal or a
// theme resource key), else from the styles for the style key "Border",
// the widget's style classes and states (pointer over, disabled), else its
// control theme, else its default. The styled opacity is painted, the styled cursor shown. A
// "Transitions" value glides the background and border brush and the
// render offset ("RenderTransform", painted through the box shadow, so the
// border keeps its place in the layout).
class ContinuousBorder : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QBrush Background READ Background WRITE SetBackground)
    Q_PROPERTY(QBrush BorderBrush READ BorderBrush WRITE SetBorderBrush)
    Q_PROPERTY(QMarginsF BorderThickness READ BorderThickness WRITE SetBorderThickness)
    Q_PROPERTY(Ostrane::Controls::CornerRadius CornerRadius READ CornerRadius WRITE SetCornerRadius)
    Q_PROPERTY(Ostrane::Controls::BoxShadows BoxShadow READ BoxShadow WRITE SetBoxShadow)
    Q_PROPERTY(QMarginsF Padding READ Padding WRITE SetPadding)

public:
    explicit ContinuousBorder(QWidget* parent = nullptr);
    ~ContinuousBorder() override;

    // Takes ownership; a previous child is deleted.
    void SetChild(QWidget* child);
    QWidget* Child() const { return m_child; }

    // The brushes as painted, mid-glide included.
    QBrush Background() const
    {
        Settle();
        return m_backgroundGlide.Shown();
    }
    void SetBackground(const QBrush& brush);
    void SetBackgroundResource(const QString& key);

    QBrush BorderBrush() const
    {
        Settle();
        return m_borderGlide.Shown();
    }
    void SetBorderBrush(const QBrush& brush);
    void SetBorderBrushResource(const QString& key);

    QMarginsF BorderThickness() const
    {
        Settle();
        return m_borderThickness;
    }
    void SetBorderThickness(const QMarginsF& thickness);
    void SetBorderThickness(double uniform) { SetBorderThickness(QMarginsF(uniform, uniform, uniform, uniform)); }

    Controls::CornerRadius CornerRadius() const
    {
        Settle();
        return m_cornerRadius;
    }
    void SetCornerRadius(const Controls::CornerRadius& radii);
    void SetCornerRadiusResource(const QString& key);

    BoxShadows BoxShadow() const
    {
        Settle();
        return m_boxShadow;
    }
    void SetBoxShadow(const BoxShadows& shadows);
    void SetBoxShadowResource(const QString& key);

    QMarginsF Padding() const
    {
        Settle();
        return m_padding;
    }
    void SetPadding(const QMarginsF& padding);

    // Draws the box at boxSize turned by degrees about the widget's centre,
    // for a pointer that sticks out of what it points from; the widget must
    // be large enough to hold the turned box. 0 degrees draws the widget.
    void SetTurnedBox(const QSizeF& boxSize, double degrees);

    // An opacity set from code: it wins over the rules' and fades over
    // their "Opacity" transition.
    void SetOpacity(double opacity);

    // Drops the value set from code, so that the style or default applies.
    void ClearLocalValue(const QString& property);

    // Setters below every rule (a toolbar surface theme); also published as
    // the control's theme property for readers of its styled values.
    void SetTheme(Themes::ControlThemePtr theme);
    Themes::ControlThemePtr Theme() const { return m_theme; }

    // The type name that styles select.
    virtual QString StyleKey() const;

    // The shape this border clips itself to: its outline, or empty while it
    // has a box shadow (which must stay visible).
    QPainterPath ClipGeometry() const { return m_clipGeometry; }
    // The region the child is clipped to, in the child's coordinates.
    QRegion ChildClip() const { return m_childClip; }

    const ContinuousCornerRenderer& Renderer() const { return m_renderer; }
    // The opacity the rules give the border, painted (an indicator shows and
    // hides by it); controls inside paint at theirs times this.
    double Opacity() const;
    // Where the box is painted against its place (a hovered card's rise).
    QPointF RenderOffset() const { return m_renderOffset; }
    const QVariantAnimation* BackgroundTransition() const { return m_backgroundGlide.Animation(); }
    const QVariantAnimation* BorderBrushTransition() const { return m_borderGlide.Animation(); }
    const QVariantAnimation* RenderOffsetTransition() const { return m_offsetTransition; }

signals:
    // After every change of the border's size (a bar's fill follows its track).
    void SizeChanged(const QSize& size);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void initPainter(QPainter* painter) const override;

    // Re-evaluates local values, styles and theme resources.
    void RefreshStyle();
    // A variant switch changes only what resources resolve to: the rules
    // matched last are resolved again, nothing is matched anew.
    void Recolour();
    // Runs a recolour that waits while the border is hidden.
    void Settle() const;

private:
    enum Property
    {
        BackgroundProperty,
        BorderBrushProperty,
        BorderThicknessProperty,
        CornerRadiusProperty,
        BoxShadowProperty,
        PaddingProperty,
        PropertyCount,
    };

    void SetLocal(Property property, Themes::StyleValue value);
    // The rules' value, else the theme's.
    std::optional<Themes::StyleValue> StyledOrThemed(const Themes::StyleMatches& styled, const QString& property) const;
    // The rules' values for this border, matched once for all properties.
    Themes::StyleMatches StyledValues() const;
    std::optional<Themes::StyleValue> ValueOf(Property property, const Themes::StyleMatches& styled) const;
    QBrush ResolveBrush(Property property, const Themes::StyleMatches& styled) const;
    QMarginsF ResolveThickness(Property property, const Themes::StyleMatches& styled) const;
    Controls::CornerRadius ResolveCornerRadius(const Themes::StyleMatches& styled) const;
    BoxShadows ResolveBoxShadows(const Themes::StyleMatches& styled) const;

    // Glides brushes and the offset where the rules' transitions ask and
    // animate is set; a variant switch shows the new values at once.
    void ApplyStyle(const Themes::StyleMatches& styled, bool animate);
    // Whether the offset's target moved.
    bool ApplyRenderOffset(const Themes::StyleMatches& styled, bool animate);
    // Sizes, the divider behaviour and animations the rules switch on.
    void ApplyStyledBehaviour(const Themes::StyleMatches& styled);
    void UpdateShape();
    void UpdateChildClip();

    std::array<std::optional<Themes::StyleValue>, PropertyCount> m_local;
    Themes::ControlThemePtr m_theme;
    // The rules' values as last matched.
    Themes::StyleMatches m_styled;
    DeferredRecolour m_recolour;

    BrushGlide m_backgroundGlide;
    BrushGlide m_borderGlide;
    QPointF m_renderOffset;
    QPointF m_targetOffset;
    QVariantAnimation* m_offsetTransition = nullptr; // a child
    bool m_styledOnce = false;
    QMarginsF m_borderThickness;
    Controls::CornerRadius m_cornerRadius;
    BoxShadows m_boxShadow;
    QMarginsF m_padding;
    QSizeF m_turnedBoxSize;
    double m_turnDegrees = 0;

    ContinuousCornerRenderer m_renderer;
    QPainterPath m_clipGeometry;
    QVBoxLayout* m_layout = nullptr;
    bool m_styledHeight = false;
    bool m_styledAutoCollapse = false;
    bool m_styledCursor = false;
    QPointer<QWidget> m_child;
    QPointer<BoxShadowEffect> m_shadowEffect;

    bool m_childClipBuilt = false;
    QRectF m_childClipRect;
    Controls::CornerRadius m_childClipRadii;
    QRegion m_childClip;
};

} // namespace Ostrane::Controls
