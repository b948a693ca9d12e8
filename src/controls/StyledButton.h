#pragma once

#include "themes/CornerRadius.h"

#include <QAbstractButton>
#include <QBrush>
#include <QMarginsF>

class QHBoxLayout;

namespace Ostrane::Controls {

class StyleValues;

// A push button painted from the styles for the style key "Button": its
// classes and states ("pointerover", "pressed", "disabled",
// "focus-visible") select the background, border, radius, padding, margin,
// size, opacity, cursor, foreground and font size; labels inside take the
// foreground. The look follows the theme variant, class changes and the
// styles of its ancestors. UI thread only.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(QWidget* parent = nullptr);

    // Content laid out in a row, vertically centred.
    QHBoxLayout* ContentRow() const { return m_row; }
    // One content widget, centred; takes ownership and deletes a previous
    // one. None: no content.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    // Local minimum width, kept under a styled width.
    void SetMinWidth(int width);

    QStringList States() const;
    QBrush Background() const { return m_background; }
    QBrush BorderBrush() const { return m_borderBrush; }
    QMarginsF BorderThickness() const { return m_borderThickness; }
    Controls::CornerRadius CornerRadius() const { return m_cornerRadius; }
    QBrush Foreground() const { return m_foreground; }

    QSize sizeHint() const override;

    void Render(QPainter& painter) const;
    // Re-evaluates the styles, as on a class or state change.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ApplySize(const StyleValues& values);
    void ApplyForeground(const StyleValues& values);
    void ApplyOpacity(const StyleValues& values);

    QHBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
    int m_minWidth = 0;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    QBrush m_background;
    QBrush m_borderBrush;
    QMarginsF m_borderThickness;
    Controls::CornerRadius m_cornerRadius;
    QMarginsF m_margin;
    QBrush m_foreground;
};

} // namespace Ostrane::Controls
