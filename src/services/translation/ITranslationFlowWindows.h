#pragma once

#include "core/settings/AppSettings.h"

#include <QRect>
#include <QString>

namespace Ostrane::Services {

// The windows the recognise-then-translate flows end in. UI thread.
class ITranslationFlowWindows
{
public:
    virtual ~ITranslationFlowWindows() = default;

    // Reuses or opens the translation popup near the anchor (screen px) and
    // starts translating the text with the settings.
    virtual void ShowTranslatePopup(const QString& text, const Core::AppSettings& settings, const QRect& anchor) = 0;
    // A toast at the top of the screen that closes by itself.
    virtual void ShowTopToast(const QString& text) = 0;
};

} // namespace Ostrane::Services
