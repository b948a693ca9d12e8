#include "windows/translation/TranslationFlowWindows.h"

#include "windows/sticker/StickerToastWindow.h"
#include "windows/translation/TranslateMiniWindow.h"

namespace Ostrane::Windows {

void TranslationFlowWindows::ShowTranslatePopup(const QString& text, const Core::AppSettings& settings,
                                                const QRect& anchor)
{
    TranslateMiniWindow::ShowForText(text, settings, anchor);
}

void TranslationFlowWindows::ShowTopToast(const QString& text)
{
    StickerToastWindow::ShowAtTop(text);
}

} // namespace Ostrane::Windows
