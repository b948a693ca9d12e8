#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildActionsPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelActions"), pages));
    page.RadioRow({}, {{QStringLiteral("RadActionTabCapture"), QStringLiteral("截图")},
                       {QStringLiteral("RadActionTabSticker"), QStringLiteral("贴图")},
                       {QStringLiteral("RadActionTabRecord"), QStringLiteral("录屏")},
                       {QStringLiteral("RadActionTabGlobal"), QStringLiteral("全局动作")},
                       {QStringLiteral("RadActionTabGuide"), QStringLiteral("说明")}});
    page.Section(QStringLiteral("截图快捷键"));
    page.Container(QStringLiteral("CaptureShortcutGroupPanel"));
    page.Section(QStringLiteral("贴图快捷键"));
    page.Container(QStringLiteral("StickerShortcutGroupPanel"));
    page.Section(QStringLiteral("录屏快捷键"));
    page.Container(QStringLiteral("RecordShortcutGroupPanel"));
    page.Section(QStringLiteral("全局动作"));
    page.Button(QStringLiteral("BtnAddAction"), QStringLiteral("＋ 新增动作"));
    page.Container(QStringLiteral("ActionListPanel"));
    page.Section(QStringLiteral("说明"));
    page.Container(QStringLiteral("PnlViewGuide"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
