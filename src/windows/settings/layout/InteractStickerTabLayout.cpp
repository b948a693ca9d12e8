#include "controls/StackPanel.h"
#include "windows/settings/layout/InteractPageTabs.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using Row = SettingsPageBlocks::ChoiceRow;
using Look = SettingsPageBlocks::HintLook;

// clang-format off
const QList<Row> StickerRows = {
    {"贴图双击动作", "双击贴图时的默认行为。", "GrpStickerDblClick", {{"RadStickerDblClickClose", "关闭贴图"}, {"RadStickerDblClickThumbnail", "折叠为缩略图"}, {"RadStickerDblClickCopy", "复制图像"}, {"RadStickerDblClickNone", "无操作"}}, true},
    {"贴图阴影", "贴图窗口外围的阴影光晕。「自动」＝跟随截图时「阴影」勾选状态反向：截图未开阴影的贴图自动补窗体阴影以凸显边界，已开启烘焙阴影的贴图不叠加窗体阴影。任意贴图随时可按 Shift+Y 单独切换。", "GrpStickerDefaultShadow",
     {{"RadStickerDefaultShadowOff", "关闭", "所有贴图都不画窗体阴影"},
      {"RadStickerShadowAuto", "自动", "截图未开阴影时画窗体阴影、截图开阴影时不画；来源不明的贴图（剪贴板、历史、外部复制）一律画"},
      {"RadStickerDefaultShadowOn", "开启", "所有贴图都画窗体阴影"}}, false, Look::WideWrap},
    // The one pair with On first.
    {"透明图片背景", "透明图片贴图时垫透明格子，或直接透出桌面；窗口阴影照常保留。", "GrpStickerCheckerboard", {{"RadStickerCheckerboardOn", "格子"}, {"RadStickerCheckerboardOff", "纯透明"}}, true},
    {"贴图内文本可选择", "开启后，允许在贴图上直接拖拽选中并复制文字。", "GrpStickerTextSelectable", {{"RadStickerTextSelectableOff", "关闭"}, {"RadStickerTextSelectableOn", "开启"}}},
    {"划词工具栏", "选中贴图上的文字后浮出工具条：复制、荧光/虚线/波浪线、翻译、AI。", "GrpStickerSelectionToolbar", {{"RadStickerSelectionToolbarOff", "关闭"}, {"RadStickerSelectionToolbarOn", "开启"}}},
    {"选中文本贴图", "在别的软件里选中文字后直接按贴图热键钉上屏幕，无需先复制；原剪贴板内容自动还原。", "GrpStickerGrabSelectedText", {{"RadStickerGrabSelectedTextOff", "关闭"}, {"RadStickerGrabSelectedTextOn", "开启"}}},
    {"调整文本贴图", "拖动文字贴图的左右边缘＝改每行字数（字号不变）；关闭时与滚轮一样只整体缩放。", "GrpStickerResizeReflowsText", {{"RadStickerResizeReflowsTextOff", "关闭"}, {"RadStickerResizeReflowsTextOn", "开启"}}},
    {"恢复贴图的时间顺序", "全局动作「恢复上次关闭的贴图」按哪个时间取最近一张；连按可依次恢复上一张。", "GrpStickerRestoreSort", {{"RadStickerRestoreByClosed", "按关闭时间"}, {"RadStickerRestoreByCreated", "按创建时间"}}, true},
    {"贴图取色器", "图片贴图上按住取色修饰键悬停，指针旁出放大镜与色值（默认 Shift）。唤出键、复制色值与切换格式可在「快捷键 → 贴图」里修改。", "GrpStickerColorPicker", {{"RadStickerColorPickerOff", "关闭"}, {"RadStickerColorPickerOn", "开启"}}},
};
// clang-format on

} // namespace

void InteractTabs::BuildSticker(Controls::StackPanel* panel, QObject* scope)
{
    SettingsPageBlocks::Rows(SettingsPageBlocks::Card(panel, 10), StickerRows, scope);
}

} // namespace Ostrane::Windows::SettingsLayout
