#pragma once

#include <QString>

#include <optional>

class QAction;
class QMenu;

namespace Ostrane::Windows {

class StickerWindow;

// The group of the sticker's context menu that shows and changes live
// values: "贴图工具栏", "图像处理" with its brightness presets, "大小(…%)"
// and "不透明度(…%)" with their presets. The presets are made at the first
// refresh; later refreshes only move marks and enabled states. UI thread.
class StickerPresetMenuController
{
public:
    static constexpr int SizePresets[] = {25, 50, 75, 100, 125, 150, 200, 300};
    static constexpr int OpacityPresets[] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};

    explicit StickerPresetMenuController(StickerWindow& sticker);

    void EnsureExtendedMenuItems();
    void UpdateExtendedMenuState();

    void OnSizePresetClick(int percent);
    void OnOpacityPresetClick(int percent);
    void OnAnnotationToolbarClick();

    // A preset item: the text, the value as its integer tag, a check icon
    // hidden until marked.
    static QAction* CreatePresetItem(QMenu& menu, const QString& text, int value);
    // The integer tag of a preset item; none for any other item.
    static std::optional<int> PresetValue(const QAction* item);

private:
    QMenu* SubmenuOf(const QString& itemName);

    StickerWindow& m_sticker;
    bool m_created = false;
};

} // namespace Ostrane::Windows
