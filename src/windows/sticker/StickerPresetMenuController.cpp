#include "windows/sticker/StickerPresetMenuController.h"

#include "base/util/Numeric.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QMenu>

#include <cmath>

namespace Ostrane::Windows {

using Core::BuiltinShortcutsStore;

StickerPresetMenuController::StickerPresetMenuController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

QAction* StickerPresetMenuController::CreatePresetItem(QMenu& menu, const QString& text, int value)
{
    QAction* item = menu.addAction(StickerMenuMarks::CheckIcon(), text);
    item->setProperty("tag", value);
    item->setProperty("preset", true);
    item->setIconVisibleInMenu(false);
    return item;
}

std::optional<int> StickerPresetMenuController::PresetValue(const QAction* item)
{
    if (!item || !item->property("preset").toBool())
        return std::nullopt;
    const QVariant tag = item->property("tag");
    if (tag.typeId() != QMetaType::Int)
        return std::nullopt;
    return tag.toInt();
}

QMenu* StickerPresetMenuController::SubmenuOf(const QString& itemName)
{
    QAction* item = m_sticker.MenuItem(itemName);
    if (!item)
        return nullptr;
    if (!item->menu()) {
        auto* menu = new QMenu(m_sticker.ContextMenu());
        menu->setObjectName(itemName + QStringLiteral("Presets"));
        item->setMenu(menu);
    }
    return item->menu();
}

void StickerPresetMenuController::EnsureExtendedMenuItems()
{
    if (m_created)
        return;
    m_created = true;
    if (QMenu* size = SubmenuOf(QStringLiteral("MenuSize"))) {
        for (const int value : SizePresets) {
            QAction* item = CreatePresetItem(*size, QString::number(value) + u'%', value);
            QObject::connect(item, &QAction::triggered, size, [this, value] { OnSizePresetClick(value); });
        }
    }
    if (QMenu* opacity = SubmenuOf(QStringLiteral("MenuOpacity"))) {
        for (const int value : OpacityPresets) {
            QAction* item = CreatePresetItem(*opacity, QString::number(value) + u'%', value);
            QObject::connect(item, &QAction::triggered, opacity, [this, value] { OnOpacityPresetClick(value); });
        }
    }
    if (QMenu* brightness = SubmenuOf(QStringLiteral("MenuAdjustBrightness"))) {
        for (const int value : StickerImageAdjustController::BrightnessPresets) {
            const QString text =
                value == 0 ? QStringLiteral("0%（原始）") : StickerImageAdjustController::FormatBrightness(value);
            QAction* item = CreatePresetItem(*brightness, text, value);
            QObject::connect(item, &QAction::triggered, brightness,
                             [this, value] { m_sticker.ImageAdjust().OnBrightnessPresetClick(value); });
        }
    }
}

void StickerPresetMenuController::UpdateExtendedMenuState()
{
    EnsureExtendedMenuItems();
    const bool locked = m_sticker.IsLocked();
    const bool thumbnail = m_sticker.IsThumbnailMode();
    const bool adjustable = m_sticker.IsImageSticker();

    if (QAction* toolbar = m_sticker.MenuItem(QStringLiteral("MenuAnnotationToolbar"))) {
        const auto& keys = m_sticker.m_keyMap;
        const auto binding = keys.constFind(QStringLiteral("sticker.annotate"));
        const QString header = toolbar->property("header").toString();
        toolbar->setText(binding != keys.cend() && binding->Key != 0
                             ? header + u'\t' + BuiltinShortcutsStore::Format(*binding)
                             : header);
        StickerMenuMarks::SetOn(toolbar, m_sticker.IsAnnotating());
        toolbar->setEnabled(!locked && !m_sticker.IsClickThrough() && !thumbnail);
    }

    if (QAction* size = m_sticker.MenuItem(QStringLiteral("MenuSize"))) {
        const double scale = m_sticker.Scale();
        size->setText(QStringLiteral("大小(%1%)").arg(Core::SaturatingRoundToInt(scale * 100)));
        const bool unmeasured = m_sticker.m_heightFollowsContent && m_sticker.Image().isNull();
        size->setEnabled(!locked && !thumbnail && !unmeasured);
        const double maxScale = m_sticker.GetMaxScale();
        for (QAction* item : size->menu()->actions()) {
            if (const std::optional<int> value = PresetValue(item)) {
                StickerMenuMarks::MarkPresetItem(item, std::abs(scale * 100 - *value) < 0.5);
                item->setEnabled(maxScale + 1e-4 >= *value / 100.0);
            }
        }
    }

    if (QAction* opacity = m_sticker.MenuItem(QStringLiteral("MenuOpacity"))) {
        const int percent = Core::SaturatingRoundToInt(m_sticker.StickerOpacity() * 100);
        opacity->setText(QStringLiteral("不透明度(%1%)").arg(percent));
        opacity->setEnabled(!locked);
        for (QAction* item : opacity->menu()->actions()) {
            if (const std::optional<int> value = PresetValue(item))
                StickerMenuMarks::MarkPresetItem(item, *value == percent);
        }
    }

    const auto& state = m_sticker.ImageAdjust().ImageAdjustState();
    if (QAction* adjust = m_sticker.MenuItem(QStringLiteral("MenuImageAdjust"))) {
        adjust->setVisible(adjustable);
        adjust->setEnabled(!locked && m_sticker.Cutout().MattingBusy() == 0 && m_sticker.TranslateBusy().load() == 0);
    }
    StickerMenuMarks::SetOn(m_sticker.MenuItem(QStringLiteral("MenuAdjustGray")), state.Grayscale);
    StickerMenuMarks::SetOn(m_sticker.MenuItem(QStringLiteral("MenuAdjustInvert")), state.Invert);
    if (QAction* brightness = m_sticker.MenuItem(QStringLiteral("MenuAdjustBrightness"))) {
        brightness->setText(QStringLiteral("亮度(") +
                            StickerImageAdjustController::FormatBrightness(state.BrightnessPct) + u')');
        StickerMenuMarks::SetOn(brightness, state.BrightnessPct != 0);
        for (QAction* item : brightness->menu()->actions()) {
            if (const std::optional<int> value = PresetValue(item))
                StickerMenuMarks::MarkPresetItem(item, *value == state.BrightnessPct);
        }
    }
    if (QAction* reset = m_sticker.MenuItem(QStringLiteral("MenuAdjustResetGeometry")))
        reset->setEnabled(!state.IsGeometryIdentity());
    if (QAction* reset = m_sticker.MenuItem(QStringLiteral("MenuAdjustResetAll")))
        reset->setEnabled(!state.IsIdentity());
}

void StickerPresetMenuController::OnSizePresetClick(int percent)
{
    if (m_sticker.IsLocked() || m_sticker.IsThumbnailMode())
        return;
    const double target = std::max(std::min(percent / 100.0, m_sticker.GetMaxScale()), 0.01);
    if (std::abs(target - m_sticker.Scale()) < 1e-4)
        return;
    m_sticker.ApplyStickerScaleAnchored(target, QStringLiteral("大小预设"));
}

void StickerPresetMenuController::OnOpacityPresetClick(int percent)
{
    m_sticker.SetStickerOpacity(percent / 100.0, false);
}

void StickerPresetMenuController::OnAnnotationToolbarClick()
{
    if (m_sticker.IsLocked() || m_sticker.IsClickThrough())
        return;
    m_sticker.ToggleAnnotationMode();
}

} // namespace Ostrane::Windows
