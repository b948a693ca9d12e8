#pragma once

#include "controls/LayoutProperties.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
class StyledPath;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The elements the settings window's layout is made of, each with its
// name, style classes and the values the layout gives it. Theme keys a
// control does not report itself are noted on it ("layoutNotes") for the
// layout's outline.
class SettingsLayoutBlocks
{
public:
    static constexpr const char* NotesProperty = "layoutNotes";
    static constexpr const char* PathDataProperty = "pathData";
    using Align = Controls::LayoutProperties::Alignment;

    SettingsLayoutBlocks() = delete;

    // A text; size 0 and weight 0 inherit, an empty key keeps the styled colour.
    static Controls::TextBlock* Text(QWidget* parent, const QString& text, double size = 0,
                                     const QString& foregroundKey = {}, int weight = 0);
    // A path of class classes; width and height 0 leave the styled box.
    static Controls::StyledPath* Icon(QWidget* parent, const QString& data, const QStringList& classes,
                                      double width = 0, double height = 0);
    static Controls::ContinuousBorder* Border(QWidget* parent, const QString& name = {},
                                              const QStringList& classes = {});
    static Controls::StyledButton* Button(QWidget* parent, const QString& name, const QStringList& classes,
                                          const QString& text = {});
    // Tooltip and accessible name of an icon button.
    static void Describe(QWidget* widget, const QString& toolTip, const QString& accessibleName);
    static void Background(Controls::ContinuousBorder* border, const QString& key);
    static void Note(QWidget* widget, const QString& key, const QString& value);
    static QStringList NotesOf(const QWidget* widget);
};

} // namespace Ostrane::Windows
