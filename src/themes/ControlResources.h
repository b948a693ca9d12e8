#pragma once

#include "themes/ControlTemplate.h"
#include "themes/StyleValue.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace Ostrane::Themes {

// The keyed templates and control themes of the shared control look
// ("OztToolbarButtonTemplate", "OztContinuousToolbarSurfaceTheme",
// "OztToolbarOptionSurfaceTheme", "OztContinuousToolbarButtonTheme",
// "OztContinuousChoiceTemplate" and the default theme of "ToolTip"), each
// built on its first look-up and shared afterwards, and the templates the
// style rules install inline. The radii live in the theme dictionary. UI
// thread only.
class ControlResources
{
public:
    static ControlResources& Instance();

    // The entry of key (a template or theme pointer), built now if needed.
    std::optional<QVariant> Find(const QString& key);
    ControlTemplatePtr Template(const QString& key);
    ControlThemePtr Theme(const QString& key);
    bool IsBuilt(const QString& key) const { return m_built.contains(key); }

    // A static reference: the entry resolved once, as a literal.
    static StyleValue Static(const QString& key);

    // The templates a painted control uses when no rule gives it one, and
    // those the rules install inline.
    static ControlTemplatePtr DefaultButtonTemplate();
    static ControlTemplatePtr CompactSliderTemplate();
    static ControlTemplatePtr ToolCheckBoxTemplate();
    static ControlTemplatePtr SegmentTemplate(const QString& targetType);
    // The tooltip's box and wrapping text: a plain border when
    // continuousBorderName is empty, else a continuous-corner border of
    // that name.
    static ControlTemplatePtr ToolTipTemplate(const QString& continuousBorderName);
    // One continuous-corner presenter, PART_ContinuousPresenter, bound to
    // the control's look and content; built anew on each call.
    static ControlTemplatePtr ContinuousPresenterTemplate(const QString& targetType);
    // The workspace text field: a continuous-corner frame
    // (PART_BorderElement) bound to the box's look, the watermark
    // (PART_Watermark) at half opacity and the floating one hidden.
    static ControlTemplatePtr WorkspaceTextBoxTemplate();
    // The workspace combo box: the continuous-corner surface (Background),
    // its hidden accent outline (HighlightBackground), the placeholder
    // shown while nothing is selected (PlaceholderTextBlock), the selection
    // (ContentPresenter), the chevron (DropDownGlyph) and the drop-down
    // (PART_Popup) whose surface (PopupBorder) has the menu brushes, border
    // 1, padding 4 and the control radius whatever the box's own are.
    static ControlTemplatePtr WorkspaceComboBoxTemplate();
    // The workspace button: one continuous-corner presenter bound to the
    // button's look, content and foreground, access keys on.
    static ControlTemplatePtr WorkspaceButtonTemplate();
    // The theme tile: a continuous-corner border, PART_ThemeTile, of the
    // control radius with padding 10 and border 1, the workspace card
    // shadow and 150 ms brush transitions (both looked up once, here), its
    // content stretched and no glyph.
    static ControlTemplatePtr ThemeTileTemplate();
    // A template part's boolean value: its box draws continuous corners.
    static constexpr const char* ContinuousCornersValue = "ContinuousCorners";

private:
    ControlResources();

    QHash<QString, std::function<QVariant()>> m_builders;
    QHash<QString, QVariant> m_built;
};

} // namespace Ostrane::Themes
