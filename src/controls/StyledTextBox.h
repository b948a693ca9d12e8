#pragma once

#include "controls/CachedPathFill.h"
#include "controls/DeferredRecolour.h"
#include "themes/StyleValue.h"

#include <QLineEdit>
#include <QMarginsF>

#include <optional>

namespace Ostrane::Controls {

// A one-line text box drawn from the styles of "TextBox" and its classes
// ("toolVal": the tool options' value box; "bigVal": a large value with no
// frame). Its frame is the part "Border#PART_BorderElement" (background,
// border brush and thickness, radius, bound to the box's own values), its
// placeholder the part "TextBlock#PART_Watermark"; the states
// "pointerover", "focus" and "disabled" select their looks. Padding, height,
// font, text alignment, text and selection colours come from the box.
// Follows the theme variant.
class StyledTextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit StyledTextBox(const QString& text = {}, QWidget* parent = nullptr);
    // The box's own padding, beating the styled one (room for a button over
    // its end).
    void SetPadding(const QMarginsF& padding);
    std::optional<QMarginsF> Padding() const { return m_padding; }

    QBrush Background() const
    {
        Settle();
        return m_background;
    }
    QBrush BorderBrush() const
    {
        Settle();
        return m_border;
    }
    double BorderThickness() const { return m_borderThickness; }
    QColor WatermarkColor() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The matched values whose resources differ by variant: a switch
    // resolves them again without matching the rules.
    struct VariantValues
    {
        std::optional<Themes::StyleValue> Background;
        std::optional<Themes::StyleValue> Border;
        std::optional<Themes::StyleValue> BorderThickness;
        std::optional<Themes::StyleValue> Foreground;
        std::optional<Themes::StyleValue> Selection;
        std::optional<Themes::StyleValue> SelectionForeground;
        std::optional<Themes::StyleValue> Padding;
        std::optional<Themes::StyleValue> Watermark;
        double WatermarkOpacity = 1;
    };

    void RefreshStyle();
    // Resolves the variant's values of the rules last matched.
    void Recolour();
    // Recolours a control that waits, hidden, after a variant switch.
    void Settle() const;

    QBrush m_background;
    QBrush m_border;
    double m_borderThickness = 0;
    double m_cornerRadius = 0;
    std::optional<QMarginsF> m_padding;
    bool m_styledToolTip = false;
    VariantValues m_variantValues;
    // The frame's fills, kept for the outline they were made of and shared
    // with the boxes of the thread of the same outline and colour.
    CachedPathFill m_backgroundFill{CachedPathFill::Sharing::Thread};
    CachedPathFill m_borderFill{CachedPathFill::Sharing::Thread};
    QRectF m_filledRect;
    double m_filledRadius = -1;
    double m_filledThickness = -1;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
