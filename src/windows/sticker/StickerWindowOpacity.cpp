// StickerWindow: the opacity of the whole sticker, from the menu presets and
// Ctrl + wheel.

#include "windows/sticker/StickerWindow.h"

#include "base/util/Numeric.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

namespace {

// The content is drawn as one group: overlapping layers (backdrop, picture,
// card) do not show through each other. At full opacity no effect is kept,
// so opaque stickers paint directly.
void ApplyGroupOpacity(QWidget* widget, double opacity)
{
    if (!widget)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1.0) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

Qt::KeyboardModifiers StickerWindow::ChordModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

void StickerWindow::SetStickerOpacity(double value, bool showToast)
{
    const double v = std::clamp(Core::RoundHalfEven(value * 100) / 100, 0.1, 1.0);
    const double previous = std::exchange(m_stickerOpacity, v);
    if (std::abs(previous - v) > 1e-4) {
        ApplyGroupOpacity(m_content, v);
        ApplyGroupOpacity(m_textBlock, v);
        ApplyGroupOpacity(m_markdownViewer, v);
        RequestPinSync();
    }
    if (showToast)
        StickerToastWindow::ShowOrUpdateAtTop(QStringLiteral("不透明度 %1%").arg(Core::SaturatingRoundToInt(v * 100)));
}

bool StickerWindow::TryHandleOpacityWheel(double notches, Qt::KeyboardModifiers modifiers)
{
    if (ChordModifiers(modifiers) != Qt::ControlModifier)
        return false;
    if (notches != 0)
        SetStickerOpacity(m_stickerOpacity + 0.05 * notches, true);
    return true;
}

} // namespace Ostrane::Windows
