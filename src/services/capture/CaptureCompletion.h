#pragma once

#include "core/matting/MattingModelType.h"

#include <QRect>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// How a capture's selection is finished; the values are fixed.
enum class CaptureCompletionAction
{
    Save = 0,
    SaveAs = 1,
    Clipboard = 2,
    LongScroll = 3,
    Sticker = 4,
    ColorPick = 5,
    Matting = 6,
    Record = 7,
};

QString MemberName(CaptureCompletionAction action);

// The long-scroll direction an overlay asks for.
enum class ScrollAxis
{
    Vertical = 0,
    Horizontal = 1,
};

// What settles a capture session; a session settled with none was cancelled.
struct CaptureCompletion
{
    // SaveAs: the chosen path; ColorPick: the colour text (already copied).
    std::optional<QString> Text;
    CaptureCompletionAction Action = CaptureCompletionAction::Clipboard;
    ScrollAxis LongScrollAxis = ScrollAxis::Vertical;
    // The final selection in physical pixels of the virtual screen.
    QRect Region;
    // Matting: the model chosen in the overlay; none means the setting.
    std::optional<Core::MattingModelType> MattingModel;
};

} // namespace Ostrane::Services
