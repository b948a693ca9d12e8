#pragma once

#include "core/capture/selection/CaptureSelectionMode.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Ostrane::Windows {

// The rows of the overlay's shortcut-hint pill: what each key does in the
// current mode. Keys bound in the "capture" shortcut group are shown as
// bound; an unbound id shows its fallback.
class ShortcutHintRows
{
public:
    // 0 no selection, 1 selecting or transforming, 2 selection made, 3 tool active.
    enum Mode
    {
        NoSelection = 0,
        Selecting = 1,
        Selected = 2,
        ToolActive = 3,
    };

    struct Row
    {
        QString Key;
        QString Action;
        bool operator==(const Row&) const = default;
    };

    // The free-form selection editor's state while it draws a path.
    struct PathState
    {
        Core::Capture::CaptureSelectionMode Mode = Core::Capture::CaptureSelectionMode::Rectangle;
        bool Closed = false;
    };

    // The display text of a shortcut id, empty when unbound or unknown.
    using KeyText = std::function<QString(const QString& id)>;

    ShortcutHintRows() = delete;

    // A path mode (Pen, Freehand) with no tool active shows the path rows;
    // any other state the rows of the mode.
    static QList<Row> Build(int mode, const std::optional<PathState>& path, bool toolActive, const KeyText& keyText);
    // The "capture" group's display texts from shortcuts.ini.
    static KeyText CaptureGroupKeys();
};

} // namespace Ostrane::Windows
