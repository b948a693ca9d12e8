#pragma once

#include "themes/CornerRadius.h"

#include <QAbstractButton>
#include <QBrush>
#include <QMarginsF>

class QHBoxLayout;

namespace Ostrane::Controls {

// A push button painted from the styles for the style key "Button": its
// classes and states ("pointerover", "pressed", "focus-visible") select the
// background, border, radius, padding, margin, size, foreground and font
// size; labels inside take the foreground. UI thread only.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(QWidget* parent = nullptr);

    // Content laid out in a row, spacing as given, vertically centred.
    QHBoxLayout* ContentRow() const { return m_row; }

    QStringList States() const;
    QBrush Background() const { return m_background; }
    QBrush BorderBrush() const { return m_borderBrush; }
    QMarginsF BorderThickness() const { return m_borderThickness; }
    Controls::CornerRadius CornerRadius() const { return m_cornerRadius; }
    QBrush Foreground() const { return m_foreground; }

    void Render(QPainter& painter) const;
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QHBoxLayout* m_row = nullptr;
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
