#pragma once

#include "services/translation/ITranslationFlowWindows.h"

namespace Ostrane::Windows {

// The translation popup and the top toast for the recognise-then-translate
// flows. UI thread.
class TranslationFlowWindows final : public Services::ITranslationFlowWindows
{
public:
    void ShowTranslatePopup(const QString& text, const Core::AppSettings& settings, const QRect& anchor) override;
    void ShowTopToast(const QString& text) override;
};

} // namespace Ostrane::Windows
