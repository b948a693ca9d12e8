#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace Ostrane::Controls {
class ContinuousBorder;
class Grid;
class NotchedSlider;
class StackPanel;
class StyledButton;
class StyledTextBox;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The parts the settings pages repeat, each built from a line of data: the
// page header, cards with soft dividers, setting rows with a segmented
// choice, folder rows, number boxes and the scale under a notched slider.
class SettingsPageBlocks
{
public:
    // One button of a segmented choice.
    struct Segment
    {
        const char* Name;
        const char* Content;
        const char* ToolTip = nullptr;
    };

    enum class HintLook
    {
        Plain,
        // The hint wraps.
        Wrap,
        // The hint wraps and keeps 12 to the buttons.
        WideWrap,
    };

    // A setting row: label over hint on the left, the choice on the right.
    struct ChoiceRow
    {
        const char* Label;
        // None: the label stands alone.
        const char* Hint;
        const char* Group;
        QList<Segment> Buttons;
        bool Dividers = false;
        HintLook Look = HintLook::Plain;
        const char* RowName = nullptr;
        const char* HintName = nullptr;
    };

    // A folder: the label over its box and the browse and open buttons.
    struct FolderRow
    {
        const char* Label;
        const char* BoxName;
        const char* Watermark;
        const char* BrowseName;
    };

    // A masked box with the eye button over its right end, in one cell.
    struct Secret
    {
        Controls::Grid* Cell;
        Controls::StyledTextBox* Box;
        Controls::StyledButton* Eye;
    };

    SettingsPageBlocks() = delete;

    // The page panel: a stack of spacing 24 under the page host.
    static Controls::StackPanel* Page(QWidget* pages, const QString& name, bool hidden);
    static void Header(Controls::StackPanel* page, const QString& title, const QString& description);
    // A card added to parent; rows go into the returned stack.
    static Controls::StackPanel* Card(Controls::StackPanel* parent, int spacing, const QString& title = {});
    static void Divider(Controls::StackPanel* list);
    // The rows of a card with a divider between each two.
    static void Rows(Controls::StackPanel* list, const QList<ChoiceRow>& rows, QObject* scope);
    // scope holds the row's radio group.
    static Controls::Grid* Row(Controls::StackPanel* list, const ChoiceRow& row, QObject* scope);
    // The left half of a row: label over hint.
    static QWidget* Info(QWidget* parent, const QString& label, const QString& hint, HintLook look = HintLook::Plain,
                         const QString& hintName = {});
    // A two-column row of class fieldRow with left in column 0, right in column 1.
    static Controls::Grid* FieldRow(Controls::StackPanel* list, QWidget* left, QWidget* right);
    // A label and a choice in a grid without the row class; its hint, if
    // any, follows it across the card.
    static Controls::Grid* HeadingRow(Controls::StackPanel* list, const QString& label, const QList<Segment>& buttons,
                                      const QString& group, bool dividers, QObject* scope);
    // The eye handler finds the box as the first text box of the eye's
    // parent grid: the three stay in this cell.
    static Secret SecretBox(QWidget* parent, const QString& name, const QString& watermark);
    static Controls::ContinuousBorder* Choice(QWidget* parent, const QList<Segment>& buttons, const QString& group,
                                              bool dividers, QObject* scope);
    static Controls::StyledButton* Button(QWidget* parent, const QString& name, const QString& styleClass,
                                          const QString& text, double minWidth);
    // Returns the browse and open buttons.
    static std::pair<Controls::StyledButton*, Controls::StyledButton*> Folder(Controls::StackPanel* list,
                                                                              const FolderRow& row);
    // Set in the order the slider wants: no own input, width, range, cells.
    static Controls::NotchedSlider* Slider(QWidget* parent, const QString& name, double width, double minimum,
                                           double maximum, int cells);
    // The number box of a slider and its unit, side by side.
    static Controls::StackPanel* NumberBox(QWidget* parent, const QString& name, const QString& text,
                                           const QString& unit, Controls::StyledTextBox** box);
    // Three labels under a slider: left, centre, right.
    static Controls::Grid* Scale(QWidget* parent, const QString& low, const QString& middle, const QString& high);
    static Controls::TextBlock* Classed(QWidget* parent, const QString& text, const QString& styleClass);
};

} // namespace Ostrane::Windows
