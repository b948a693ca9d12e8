#include "services/capture/CaptureCompletion.h"

namespace Ostrane::Services {

QString MemberName(CaptureCompletionAction action)
{
    switch (action) {
    case CaptureCompletionAction::Save:
        return QStringLiteral("Save");
    case CaptureCompletionAction::SaveAs:
        return QStringLiteral("SaveAs");
    case CaptureCompletionAction::Clipboard:
        return QStringLiteral("Clipboard");
    case CaptureCompletionAction::LongScroll:
        return QStringLiteral("LongScroll");
    case CaptureCompletionAction::Sticker:
        return QStringLiteral("Sticker");
    case CaptureCompletionAction::ColorPick:
        return QStringLiteral("ColorPick");
    case CaptureCompletionAction::Matting:
        return QStringLiteral("Matting");
    case CaptureCompletionAction::Record:
        return QStringLiteral("Record");
    }
    return QString::number(static_cast<int>(action));
}

} // namespace Ostrane::Services
