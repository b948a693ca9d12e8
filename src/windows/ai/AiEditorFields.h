#pragma once

#include <QString>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The small builders the AI editor dialogs make their fields with.
class AiEditorFields
{
public:
    AiEditorFields() = delete;

    // A field's label (class "fieldLabel", 13.5) and its hint ("fieldHint").
    static Controls::TextBlock* Label(const QString& text);
    static Controls::TextBlock* Hint(const QString& text);
    static QLineEdit* TextBox(const QString& name, const QString& watermark, const QString& accessibleName);
    // A button with one line of text.
    static Controls::StyledButton* Button(const QString& name, const QString& text, const QString& styleClass = {});
    // The text of a button made by Button.
    static QString ButtonText(const Controls::StyledButton* button);
    // A row of the label above its hint on the left and the control on the
    // right, as a layout of the widget it is added to; controlWidth 0 keeps
    // the control's own width.
    static QGridLayout* Row(const QString& label, const QString& hint, QWidget* control, int controlWidth);
    // Adds a line of 1 in the soft border colour with 6 above and below it
    // to stack (spacers, not a widget of its own around the line).
    static void AddSoftDivider(QBoxLayout* stack);
};

} // namespace Ostrane::Windows
