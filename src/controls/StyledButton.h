#pragma once

#include <QAbstractButton>
#include <QMarginsF>

class QHBoxLayout;

namespace Ostrane::Controls {

// A button drawn from the styles of "Button", its classes and its state
// (":pointerover", ":pressed", ":disabled"): background, border, corner
// radius, padding, size and opacity; it hosts one content widget. The look
// follows the theme variant and class changes.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(QWidget* parent = nullptr);

    // Takes ownership; a previous content is deleted. None: no content.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    // Local minimum width, kept under a styled width.
    void SetMinWidth(int width);

    QBrush ResolvedBackground() const { return m_background; }
    QBrush ResolvedBorderBrush() const { return m_borderBrush; }
    double ResolvedBorderThickness() const { return m_borderThickness; }
    double ResolvedCornerRadius() const { return m_cornerRadius; }

    QSize sizeHint() const override;

    // Re-evaluates the styles, as on a class or state change.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    int m_minWidth = 0;

    QBrush m_background;
    QBrush m_borderBrush;
    double m_borderThickness = 0;
    double m_cornerRadius = 0;
};

} // namespace Ostrane::Controls
