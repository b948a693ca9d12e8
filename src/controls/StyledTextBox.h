#pragma once

#include <QLineEdit>

namespace Ostrane::Controls {

// A one-line text box drawn from the styles of "TextBox" and its classes
// ("toolVal": a transparent box with a rounded border that turns to the
// accent while it has the focus): border, radius, font size and weight
// (semi-bold unless styled), text and selection colours. Follows the theme
// variant.
class StyledTextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit StyledTextBox(const QString& text = {}, QWidget* parent = nullptr);

    QBrush BorderBrush() const { return m_border; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RefreshStyle();

    QBrush m_border;
    double m_cornerRadius = 0;
};

} // namespace Ostrane::Controls
