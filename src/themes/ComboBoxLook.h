#pragma once

#include <QBrush>
#include <QMarginsF>

#include <optional>

class QComboBox;
class QWidget;

namespace Ostrane::Themes {

// How the rules draw a combo box ("ComboBox"; under the pointer its
// "Background" border part takes the hover brushes).
struct ComboBoxLook
{
    QBrush Background;
    QBrush BorderBrush;
    double BorderThickness = 0;
    double Radius = 0;
    double MinHeight = 0;

    static std::optional<ComboBoxLook> Of(const QComboBox* combo, bool hovered);
};

// How the rules draw one item of a combo box's list ("ComboBoxItem",
// "selected" for the current one, its presenter painting the fill).
struct ComboBoxItemLook
{
    QMarginsF Margin;
    QMarginsF Padding;
    double Radius = 0;
    QBrush Background;
    std::optional<QBrush> Foreground;

    static std::optional<ComboBoxItemLook> Of(const QComboBox* combo, bool selected);
};

} // namespace Ostrane::Themes
