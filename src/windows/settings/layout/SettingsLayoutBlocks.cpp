#include "windows/settings/layout/SettingsLayoutBlocks.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows {

Controls::TextBlock* SettingsLayoutBlocks::Text(QWidget* parent, const QString& text, double size,
                                                const QString& foregroundKey, int weight)
{
    auto* block = new Controls::TextBlock(text, parent);
    if (size > 0)
        block->SetFontSize(size);
    if (weight > 0)
        block->SetFontWeight(weight);
    if (!foregroundKey.isEmpty())
        block->SetForegroundResource(foregroundKey);
    return block;
}

Controls::StyledPath* SettingsLayoutBlocks::Icon(QWidget* parent, const QString& data, const QStringList& classes,
                                                 double width, double height)
{
    auto* path = new Controls::StyledPath(parent);
    SettingsLayoutBuilder::Name(path, {}, classes);
    path->SetData(data);
    path->setProperty(PathDataProperty, data);
    if (width > 0 && height > 0) {
        path->SetBoxSize(width, height);
        Controls::LayoutProperties::SetSize(path, width, height);
    }
    return path;
}

Controls::ContinuousBorder* SettingsLayoutBlocks::Border(QWidget* parent, const QString& name,
                                                         const QStringList& classes)
{
    auto* border = new Controls::ContinuousBorder(parent);
    SettingsLayoutBuilder::Name(border, name, classes);
    return border;
}

Controls::StyledButton* SettingsLayoutBlocks::Button(QWidget* parent, const QString& name, const QStringList& classes,
                                                     const QString& text)
{
    auto* button = new Controls::StyledButton(parent);
    SettingsLayoutBuilder::Name(button, name, classes);
    if (!text.isEmpty())
        button->setText(text);
    return button;
}

void SettingsLayoutBlocks::Describe(QWidget* widget, const QString& toolTip, const QString& accessibleName)
{
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
}

void SettingsLayoutBlocks::Background(Controls::ContinuousBorder* border, const QString& key)
{
    border->SetBackgroundResource(key);
    Note(border, QStringLiteral("bg"), key);
}

void SettingsLayoutBlocks::Note(QWidget* widget, const QString& key, const QString& value)
{
    QStringList notes = NotesOf(widget);
    notes.append(key + QLatin1Char('=') + value);
    widget->setProperty(NotesProperty, notes);
}

QStringList SettingsLayoutBlocks::NotesOf(const QWidget* widget)
{
    return widget->property(NotesProperty).toStringList();
}

} // namespace Ostrane::Windows
