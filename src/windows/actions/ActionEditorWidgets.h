#pragma once

#include "controls/ContinuousBorder.h"
#include "controls/RadioGroups.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "windows/ai/AiEditorFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ostrane::Windows::ActionEditorWidgets {

// The form's scroll area. It is the first to take the focus as the dialog
// is activated, and nothing of it shows the focus: gaining or losing it
// repaints nothing, where the plain one would paint the whole form again.
class FormScrollArea final : public QScrollArea
{
protected:
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
};

// A checkable segment of a radio group.
inline Controls::StyledButton* Segment(const QString& name, const QString& text, const QString& group, QObject* scope)
{
    auto* button = new Controls::StyledButton(QStringLiteral("RadioButton"), nullptr);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setText(text);
    button->setAccessibleName(text);
    Controls::StyleClasses::Set(button, QStringLiteral("segmented"));
    Controls::RadioGroups::Join(button, group, scope);
    return button;
}

inline QWidget* SegmentPair(Controls::StyledButton* first, Controls::StyledButton* second)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    layout->addWidget(second);
    auto* border = new Controls::ContinuousBorder;
    Controls::StyleClasses::Set(border, QStringLiteral("segmentedGroup"));
    border->SetChild(row);
    return border;
}

// A drop-down of the form. Its width comes from the form, which stretches
// it: measuring every item's text for its size, again at its first show,
// changes nothing it shows.
inline QComboBox* ComboBox(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// A label above its control.
inline QWidget* Field(const QString& name, const QString& label, QWidget* control)
{
    auto* field = new QWidget;
    field->setObjectName(name);
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(AiEditorFields::Label(label));
    layout->addWidget(control);
    return field;
}

inline void SetButtonText(Controls::StyledButton* button, const QString& text)
{
    if (auto* label = qobject_cast<Controls::TextBlock*>(button->Content()))
        label->setText(text);
    else
        button->setText(text);
    button->setAccessibleName(text);
}

inline Controls::TextBlock* NamedHint(const QString& name, const QString& text = {})
{
    Controls::TextBlock* hint = AiEditorFields::Hint(text);
    hint->setObjectName(name);
    return hint;
}

} // namespace Ostrane::Windows::ActionEditorWidgets
