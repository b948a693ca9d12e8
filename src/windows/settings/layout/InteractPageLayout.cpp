#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildInteractPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelInteract"), pages));
    page.RadioRow({}, {{QStringLiteral("RadInteractTabCapture"), QStringLiteral("截图")},
                       {QStringLiteral("RadInteractTabSticker"), QStringLiteral("贴图")},
                       {QStringLiteral("RadInteractTabRecord"), QStringLiteral("录屏")},
                       {QStringLiteral("RadInteractTabMatting"), QStringLiteral("抠图")}});

    page.Section(QStringLiteral("截图"));
    page.RadioRow(QStringLiteral("自动检测"), {{QStringLiteral("RadAutoDetectElement"), QStringLiteral("检测元素")},
                                               {QStringLiteral("RadAutoDetectWindow"), QStringLiteral("仅窗口")},
                                               {QStringLiteral("RadAutoDetectNone"), QStringLiteral("不检测")}});
    QVBoxLayout* section = page.Enter(page.Container(QStringLiteral("PnlElementDwell")));
    page.Slider(QStringLiteral("元素停留（毫秒）"), QStringLiteral("NsdElementDwellMs"), 0, 100,
                QStringLiteral("TxtDwellMs"));
    page.Slider(QStringLiteral("停留死区（像素）"), QStringLiteral("NsdElementDwellDeadband"), 0, 100,
                QStringLiteral("TxtDwellDeadband"));
    page.Leave(section);
    page.RadioRow(QStringLiteral("参考线"), {{QStringLiteral("RadGuidelineModeOff"), QStringLiteral("关闭")},
                                             {QStringLiteral("RadGuidelineModeHoldAlt"), QStringLiteral("按住 Alt")},
                                             {QStringLiteral("RadGuidelineModeAlways"), QStringLiteral("始终显示")}});
    page.RadioRow(QStringLiteral("十字线"), {{QStringLiteral("RadCrosshairModeOff"), QStringLiteral("关闭")},
                                             {QStringLiteral("RadCrosshairModeHoldAlt"), QStringLiteral("按住 Alt")},
                                             {QStringLiteral("RadCrosshairModeAlways"), QStringLiteral("始终显示")}});
    page.OnOffRow(QStringLiteral("操作提示"), QStringLiteral("RadShowCaptureHints"));
    page.OnOffRow(QStringLiteral("长截图预览"), QStringLiteral("RadShowLongScrollPreview"));

    page.Section(QStringLiteral("贴图"));
    page.RadioRow(QStringLiteral("双击贴图"), {{QStringLiteral("RadStickerDblClickClose"), QStringLiteral("关闭")},
                                               {QStringLiteral("RadStickerDblClickThumbnail"), QStringLiteral("缩略")},
                                               {QStringLiteral("RadStickerDblClickCopy"), QStringLiteral("复制")},
                                               {QStringLiteral("RadStickerDblClickNone"), QStringLiteral("无")}});
    page.RadioRow(QStringLiteral("阴影"), {{QStringLiteral("RadStickerDefaultShadowOff"), QStringLiteral("关闭")},
                                           {QStringLiteral("RadStickerShadowAuto"), QStringLiteral("自动")},
                                           {QStringLiteral("RadStickerDefaultShadowOn"), QStringLiteral("开启")}});
    page.OnOffRow(QStringLiteral("透明棋盘格"), QStringLiteral("RadStickerCheckerboard"));
    page.OnOffRow(QStringLiteral("文字可选"), QStringLiteral("RadStickerTextSelectable"));
    page.OnOffRow(QStringLiteral("选区工具栏"), QStringLiteral("RadStickerSelectionToolbar"));
    page.OnOffRow(QStringLiteral("抓取选中文字"), QStringLiteral("RadStickerGrabSelectedText"));
    page.OnOffRow(QStringLiteral("缩放时重排文字"), QStringLiteral("RadStickerResizeReflowsText"));
    page.OnOffRow(QStringLiteral("取色器"), QStringLiteral("RadStickerColorPicker"));
    page.RadioRow(QStringLiteral("恢复顺序"),
                  {{QStringLiteral("RadStickerRestoreByCreated"), QStringLiteral("按创建时间")},
                   {QStringLiteral("RadStickerRestoreByClosed"), QStringLiteral("按关闭时间")}});

    page.Section(QStringLiteral("录屏"));
    page.OnOffRow(QStringLiteral("显示光标"), QStringLiteral("RadRecCursor"));
    page.RadioRow(QStringLiteral("采集方式"), {{QStringLiteral("RadRecCapAuto"), QStringLiteral("自动")},
                                               {QStringLiteral("RadRecCapGdi"), QStringLiteral("兼容模式")}});
    page.RadioRow(QStringLiteral("录制引擎"), {{QStringLiteral("RadRecEngineAuto"), QStringLiteral("自动")},
                                               {QStringLiteral("RadRecEngineWindows"), QStringLiteral("系统")},
                                               {QStringLiteral("RadRecEngineFfmpeg"), QStringLiteral("FFmpeg")}});
    page.Slider(QStringLiteral("麦克风音量"), QStringLiteral("NsdRecMicVol"), 40, 100, QStringLiteral("TxtRecMicVol"));

    page.Section(QStringLiteral("抠图"));
    page.RadioRow(QStringLiteral("默认模型"), {{QStringLiteral("RadMattingModelGeneral"), QStringLiteral("通用")},
                                               {QStringLiteral("RadMattingModelPortrait"), QStringLiteral("人像")}});
    page.RadioRow(QStringLiteral("抠图结果"),
                  {{QStringLiteral("RadMattingResultClipboard"), QStringLiteral("剪贴板")},
                   {QStringLiteral("RadMattingResultSticker"), QStringLiteral("贴图")},
                   {QStringLiteral("RadMattingResultBoth"), QStringLiteral("剪贴板和贴图")}});
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
