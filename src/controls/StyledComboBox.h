#pragma once

#include "controls/DeferredRecolour.h"
#include "themes/ControlTemplate.h"

#include <QComboBox>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>

namespace Ostrane::Controls {

class ContinuousBorder;
class StyledComboBoxDropDown;

// A combo box drawn from the template a rule of "ComboBox" hands out: its
// surface "Border#Background", the hidden accent outline
// "Border#HighlightBackground", the placeholder "TextBlock#PlaceholderTextBlock"
// shown while nothing is selected, the selection "ContentPresenter", the
// chevron "DropDownGlyph" and the drop-down "PART_Popup", whose surface
// "Border#PopupBorder" lists the items. The drop-down is at least as wide as
// the box, at most MaxDropDownHeight high, opens below the surface (above
// when the screen has no room), closes on a press outside it and follows
// IsDropDownOpen both ways. Without such a rule it is a stock combo box.
class StyledComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool IsDropDownOpen READ IsDropDownOpen WRITE SetDropDownOpen NOTIFY DropDownOpenChanged)

public:
    static constexpr double DefaultMaxDropDownHeight = 504;

    explicit StyledComboBox(QWidget* parent = nullptr);
    ~StyledComboBox() override;

    bool IsTemplated() const { return m_template != nullptr; }
    bool IsDropDownOpen() const;
    void SetDropDownOpen(bool open);
    double MaxDropDownHeight() const { return m_maxDropDownHeight; }
    void SetMaxDropDownHeight(double height);

    // The drop-down window while open, else null; its surface.
    QWidget* DropDown() const;
    ContinuousBorder* PopupBorder() const;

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
    bool PlaceholderShown() const { return IsTemplated() && currentIndex() < 0; }
    QColor PlaceholderColor() const
    {
        Settle();
        return m_placeholder.color();
    }
    QColor GlyphColor() const
    {
        Settle();
        return m_glyphBrush.color();
    }
    // The chevron's outline in the box's coordinates.
    QPainterPath GlyphPath() const;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DropDownOpenChanged(bool open);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class StyledComboBoxDropDown;

    void RefreshStyle();
    // Restyles a control that waits, hidden, after a variant switch.
    void Settle() const;
    QStringList States() const;
    void OnDropDownHidden();
    void ChooseFromDropDown(int row);

    Themes::ControlTemplatePtr m_template;
    QBrush m_background;
    QBrush m_border;
    double m_borderThickness = 0;
    double m_cornerRadius = 0;
    bool m_highlightShown = false;
    QBrush m_highlightBorder;
    QMarginsF m_padding;
    double m_minHeight = 0;
    QBrush m_foreground;
    QBrush m_placeholder;
    QBrush m_glyphBrush;
    QPainterPath m_glyph;
    QSizeF m_glyphSize;
    QMarginsF m_glyphMargin;
    double m_maxDropDownHeight = DefaultMaxDropDownHeight;
    QPointer<StyledComboBoxDropDown> m_dropDown;
    bool m_open = false;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
