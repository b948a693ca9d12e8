#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/annotations/NotchedSlider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Ostrane::Windows {

SettingsLayoutBuilder::SettingsLayoutBuilder(QWidget* panel)
    : m_panel(panel)
    , m_root(new QVBoxLayout(panel))
    , m_layout(m_root)
{
    m_layout->setContentsMargins(24, 16, 24, 24);
    m_root->setSpacing(12);
    m_root->setAlignment(Qt::AlignTop);
}

QWidget* SettingsLayoutBuilder::Page(const QString& name, QWidget* parent, bool hidden)
{
    auto* panel = new QWidget(parent);
    Name(panel, name, {QStringLiteral("settingsPage")});
    if (hidden)
        Controls::LayoutProperties::SetVisible(panel, false);
    return panel;
}

void SettingsLayoutBuilder::Name(QWidget* widget, const QString& name, const QStringList& classes)
{
    // One write: a styled control restyles once, not once per class.
    QStringList all = Controls::StyleClasses::Of(widget);
    const qsizetype had = all.size();
    for (const QString& styleClass : classes) {
        if (!all.contains(styleClass))
            all.append(styleClass);
    }
    const bool classesChange = all.size() != had;
    if (!name.isEmpty() && name != widget->objectName()) {
        // Styled controls restyle on a new name; the class write after it
        // restyles them with both.
        const QSignalBlocker once(classesChange ? widget : nullptr);
        widget->setObjectName(name);
    }
    if (classesChange)
        widget->setProperty(Controls::StyleClasses::PropertyName, all);
}

QVBoxLayout* SettingsLayoutBuilder::Target() const
{
    return m_current ? m_current : m_layout;
}

QWidget* SettingsLayoutBuilder::Section(const QString& title, const QString& name)
{
    auto* card = new QWidget(m_panel);
    Name(card, name, {QStringLiteral("settingsCard")});
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, card);
    Name(heading, {}, {QStringLiteral("sectionTitle")});
    layout->addWidget(heading);
    m_layout->addWidget(card);
    m_current = layout;
    return card;
}

QWidget* SettingsLayoutBuilder::Group(const QString& name)
{
    auto* group = new QWidget(m_panel);
    Name(group, name);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_root->addWidget(group);
    m_current = nullptr;
    // Sections of the group go into it.
    m_layout = layout;
    return group;
}

QWidget* SettingsLayoutBuilder::Row(const QString& label)
{
    auto* row = new QWidget(m_panel);
    Name(row, {}, {QStringLiteral("settingsRow")});
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, row);
        Name(text, {}, {QStringLiteral("rowLabel")});
        text->setMinimumWidth(160);
        layout->addWidget(text);
    }
    Target()->addWidget(row);
    return row;
}

QWidget* SettingsLayoutBuilder::RadioRow(const QString& label, const QList<RadioItem>& radios, const QString& rowName)
{
    QWidget* row = Row(label);
    Name(row, rowName);
    for (const auto& [name, text] : radios) {
        auto* radio = new QRadioButton(text, row);
        Name(radio, name, {QStringLiteral("segment")});
        row->layout()->addWidget(radio);
    }
    static_cast<QHBoxLayout*>(row->layout())->addStretch();
    return row;
}

QWidget* SettingsLayoutBuilder::OnOffRow(const QString& label, const QString& stem)
{
    return RadioRow(label, {{stem + QStringLiteral("On"), QStringLiteral("开启")},
                            {stem + QStringLiteral("Off"), QStringLiteral("关闭")}});
}

QLineEdit* SettingsLayoutBuilder::TextBox(const QString& label, const QString& name, const QString& watermark)
{
    QWidget* row = Row(label);
    auto* box = new QLineEdit(row);
    Name(box, name);
    box->setPlaceholderText(watermark);
    row->layout()->addWidget(box);
    return box;
}

QComboBox* SettingsLayoutBuilder::List(const QString& label, const QString& name)
{
    QWidget* row = Row(label);
    auto* list = new QComboBox(row);
    Name(list, name);
    row->layout()->addWidget(list);
    static_cast<QHBoxLayout*>(row->layout())->addStretch();
    return list;
}

Controls::NotchedSlider* SettingsLayoutBuilder::Slider(const QString& label, const QString& name, double minimum,
                                                       double maximum, const QString& textName)
{
    QWidget* row = Row(label);
    auto* slider = new Controls::NotchedSlider(row);
    Name(slider, name);
    slider->SetMinimum(minimum);
    slider->SetMaximum(maximum);
    slider->SetShowInput(false);
    row->layout()->addWidget(slider);
    if (!textName.isEmpty()) {
        auto* text = new QLineEdit(row);
        Name(text, textName);
        text->setMaximumWidth(64);
        row->layout()->addWidget(text);
    }
    return slider;
}

QLabel* SettingsLayoutBuilder::Text(const QString& name, const QString& text, const QStringList& classes)
{
    auto* label = new QLabel(text, m_panel);
    Name(label, name, classes);
    label->setWordWrap(true);
    Target()->addWidget(label);
    return label;
}

QPushButton* SettingsLayoutBuilder::Button(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, m_panel);
    Name(button, name);
    Target()->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

QWidget* SettingsLayoutBuilder::Container(const QString& name)
{
    auto* container = new QWidget(m_panel);
    Name(container, name);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    Target()->addWidget(container);
    return container;
}

QVBoxLayout* SettingsLayoutBuilder::Enter(QWidget* container)
{
    QVBoxLayout* previous = m_current;
    m_current = static_cast<QVBoxLayout*>(container->layout());
    return previous;
}

} // namespace Ostrane::Windows
