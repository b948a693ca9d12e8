#pragma once

#include <QString>

namespace Ostrane::Platform {

// How a grab of the selected text ended.
enum class SelectedTextGrabStatus
{
    GrabbedText = 0,
    NothingChanged = 1,
    ChangedNotText = 2,
    BlockedForeground = 3,
    BlockedElevation = 4,
    Failed = 5,
};

inline QString SelectedTextGrabStatusName(SelectedTextGrabStatus status)
{
    switch (status) {
    case SelectedTextGrabStatus::GrabbedText:
        return QStringLiteral("GrabbedText");
    case SelectedTextGrabStatus::NothingChanged:
        return QStringLiteral("NothingChanged");
    case SelectedTextGrabStatus::ChangedNotText:
        return QStringLiteral("ChangedNotText");
    case SelectedTextGrabStatus::BlockedForeground:
        return QStringLiteral("BlockedForeground");
    case SelectedTextGrabStatus::BlockedElevation:
        return QStringLiteral("BlockedElevation");
    case SelectedTextGrabStatus::Failed:
        return QStringLiteral("Failed");
    }
    return QStringLiteral("Failed");
}

} // namespace Ostrane::Platform
