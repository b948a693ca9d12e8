#include "windows/settings/SettingsSearchIndex.h"

#include <QRegularExpression>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

using P = SettingsPage;

SettingSearchItem Entry(const char* id, P page, const char* category, const char* title, const char* description,
                        const char* keywords, QStringList targets)
{
    SettingSearchItem item;
    item.Id = QString::fromUtf8(id);
    item.Page = page;
    item.Category = QString::fromUtf8(category);
    item.Title = QString::fromUtf8(title);
    item.Description = QString::fromUtf8(description);
    item.Keywords = QString::fromUtf8(keywords);
    item.Targets = std::move(targets);
    return item;
}

SettingSearchItem OnTab(const char* tab, SettingSearchItem item)
{
    item.TabRadio = QString::fromUtf8(tab);
    return item;
}

SettingSearchItem Loaded(SettingSearchItem item)
{
    item.LoadsPage = true;
    return item;
}

SettingSearchItem Row(const char* tag, SettingSearchItem item)
{
    item.RowTag = QString::fromUtf8(tag);
    return item;
}

SettingSearchItem WhenVisible(SettingSearchItem item)
{
    item.FirstTargetWhenVisible = true;
    return item;
}

QStringList T(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

bool IsAsciiLetters(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

const QRegularExpression& WhiteSpace()
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return spaces;
}

void AddBasic(QList<SettingSearchItem>& list)
{
    const char* general = "通用与存储";
    list << Entry("overview.home", P::Overview, "概览", "概览工作台",
                  "今日使用、近期趋势、常用快捷键、功能配置与最近操作通知。",
                  "home dashboard 概览 总览 首页 工作台 今日 天空 版本 更新 运行依赖", T({"PanelOverview"}))
         << Entry("basic.theme", P::Basic, general, "外观主题",
                  "即时切换应用亮暗色界面风格（浅色 / 暗色 / 跟随系统）。",
                  "theme zhuti 浅色 暗色 跟随系统 深色 换肤 皮肤 明亮 黑暗", T({"RadThemeLight"}))
         << Entry("basic.startup", P::Basic, general, "开机启动",
                  "开机自动启动 Tamrix；管理员模式开启时自动改走计划任务提权启动。",
                  "kaiji qidong startup 自启 自动启动 计划任务 开机自启", T({"RadRunOnStartupOff"}))
         << Entry("basic.admin", P::Basic, general, "管理员模式",
                  "开启后软件始终以管理员权限运行，快捷键不再受高权限前台窗口限制。",
                  "admin guanliyuan tiquan 提权 权限 UAC 任务管理器 管理员", T({"RadAdminModeOff"}))
         << Entry("basic.save_notification", P::Basic, general, "保存成功后显示通知",
                  "截图保存成功后在屏幕角落弹出系统或应用通知气泡。", "baocun tongzhi notice toast 保存通知 弹窗提示",
                  T({"RadShowSaveNotificationOff"}))
         << Entry("basic.startup_notification", P::Basic, general, "启动后显示就绪通知",
                  "应用启动就绪后显示系统提示通知。", "qidong tongzhi ready 就绪提示 启动通知",
                  T({"RadShowStartupNotificationOff"}))
         << Entry("basic.clipboard", P::Basic, general, "截图保存后自动复制到剪贴板",
                  "截图保存成功后，自动将截图复制到系统剪贴板。",
                  "jiantieban clipboard copy 剪切板 复制 剪贴 自动复制 保存后复制", T({"RadCopyToClipboardOff"}))
         << Entry("basic.sound", P::Basic, general, "保存时播放提示音", "截图完成或保存成功时播放轻量快门/提示音效。",
                  "sound tisheng yinxiao 音效 提示音 声音 快门声 保存声音", T({"RadPlaySaveSoundOff"}))
         // Its radios live on the about page, so it opens that one.
         << Entry("basic.update", P::About, general, "启动时自动检查更新",
                  "启动应用时自动在后台静默检查是否有最新版本发布。", "gengxin update shengji 升级 更新 版本 检查更新",
                  T({"RadCheckUpdateOff"}))
         << Entry("basic.history", P::Basic, general, "截图历史记录与自动 OCR",
                  "开启后自动记录最近截图内容，支持在贴图/历史面板中回看与文本检索。",
                  "lishi history 历史 截图历史 自动OCR 文字提取", T({"RadHistoryOff"}))
         << Entry("basic.savedir", P::Basic, general, "截图保存目录", "默认截图文件保存位置与文件夹路径。",
                  "mulu path dir lujing 路径 保存位置 文件夹 存储路径", T({"TxtSaveDirectory"}))
         << Entry("basic.rec_savedir", P::Basic, general, "录屏保存目录",
                  "录制完成快速保存的落盘位置，留空则用 视频\\Tamrix 录屏。",
                  "baocun mulu dir jian 保存目录 落盘 路径 视频目录 录屏保存", T({"TxtRecSaveDir"}))
         << Entry("basic.filename", P::Basic, general, "文件命名规则",
                  "保存文件名的生成模板（支持年月日时分秒等时间占位变量）。",
                  "mingming template name geshi 模板 命名 格式 时间戳 文件名", T({"TxtFileNameTemplate"}));
}

void AddInteract(QList<SettingSearchItem>& list)
{
    const char* interact = "交互与行为";
    const char* capture = "RadInteractTabCapture";
    const char* sticker = "RadInteractTabSticker";
    const char* matting = "RadInteractTabMatting";
    const char* record = "RadInteractTabRecord";
    list
        << OnTab(capture, Entry("interact.autodetect", P::Interact, interact, "自动检测模式",
                                "控制截图时鼠标自动吸附窗口或内部元素的行为（检测元素 / 仅窗口 / 不检测）。",
                                "jiance subwindow xifu 吸附 窗口 元素 智能检测 探测 选区", T({"RadAutoDetectElement"})))
        << OnTab(capture, Entry("interact.dwell_ms", P::Interact, interact, "触发延时",
                                "鼠标停下后多久检测元素。数值越小响应越灵敏，数值越大越防抖。",
                                "yanshi dwell ms 延迟 防抖 停顿 悬停 响应时间 触发延时", T({"PnlElementDwell"})))
        << OnTab(capture, Entry("interact.dwell_deadband", P::Interact, interact, "悬停检测移动幅度死区",
                                "忽略小幅移动的范围。鼠标微调小于该距离时不重新检测。",
                                "siqu deadband px 微动 抖动 幅度 鼠标防抖 范围", T({"PnlElementDwell"})))
        << OnTab(capture, Entry("interact.guideline", P::Interact, interact, "截图辅助线",
                                "截图时显示紫色参考线对齐窗口/元素，起框后改对齐选区自身。",
                                "cankaoxian guideline zhuxian 参考线 辅助线 坐标 贯穿对齐", T({"RadGuidelineModeOff"})))
        << OnTab(capture, Entry("interact.crosshair", P::Interact, interact, "十字准星",
                                "跟随鼠标贯穿整屏的十字瞄准线，起框后自动消失。",
                                "zhunxing crosshair shizi 准星 十字线 瞄准 光标 贯穿 对齐", T({"RadCrosshairModeOff"})))
        << OnTab(capture, Entry("interact.hints", P::Interact, interact, "左下角提示",
                                "开启后，在截图遮罩左下角显示当前操作与快捷键提示小抄。",
                                "zuoxiajiao xiaochao hint tishi 左下角提示 提示条 快捷键提示 技巧 操作指南 小抄",
                                T({"RadShowCaptureHintsOff"})))
        << OnTab(capture,
                 Entry("interact.longscroll_preview", P::Interact, interact, "长截图拼接过程与预览",
                       "长截图滚动拼接过程中实时展示拼接动画与微型缩略图浮窗。",
                       "changjietu scroll changtu preview 滚动 长图 拼接 预览浮窗", T({"RadShowLongScrollPreviewOff"})))
        << OnTab(sticker,
                 Entry("interact.sticker_dblclick", P::Interact, interact, "贴图双击动作",
                       "鼠标双击贴图窗口时的默认响应动作（关闭 / 缩略图 / 复制 / 无）。",
                       "shuangji doubleclick dblclick 关闭 缩略图 复制 贴图双击", T({"RadStickerDblClickClose"})))
        << OnTab(sticker, Entry("interact.sticker_shadow", P::Interact, interact, "贴图阴影",
                                "贴图窗口外围阴影：关闭 / 自动（跟随截图时的阴影勾选反向）/ 开启。",
                                "yinying shadow 投影 贴图边缘 贴图阴影 外框阴影 自动 auto 边界 轮廓 看不清",
                                T({"RadStickerDefaultShadowOff"})))
        << OnTab(sticker, Entry("interact.sticker_checkerboard", P::Interact, interact, "透明图片背景",
                                "透明图片贴图时垫透明格子或纯透明透出桌面，窗口阴影照常保留。",
                                "touming gezi checkerboard transparent 棋盘格 透明格子 纯透明 背景 贴图背景",
                                T({"RadStickerCheckerboardOn"})))
        << OnTab(sticker,
                 Entry("interact.sticker_text_select", P::Interact, interact, "贴图文字可选中",
                       "贴图窗口内含 OCR 文本时，允许鼠标直接框选复制文字。",
                       "xuanze select text 选中文本 划词 贴图文字 文本选择", T({"RadStickerTextSelectableOff"})))
        << OnTab(sticker, Entry("interact.sticker_selection_toolbar", P::Interact, interact, "划词工具栏",
                                "选中贴图文字后浮出工具条：复制、标注（荧光/虚线/波浪线）、翻译、AI 解释与联网搜索。",
                                "huaci toolbar 划词 工具栏 浮条 荧光 波浪线 虚线 标注 翻译 ai 贴图文字",
                                T({"RadStickerSelectionToolbarOn"})))
        << OnTab(
               sticker,
               Entry("interact.sticker_grab_text", P::Interact, interact, "选中文本贴图",
                     "开启后，在别的软件里选中文字即可直接按贴图热键钉到屏幕上，无需先复制；原来复制的内容会自动还原。",
                     "xuanzhongwenben grab sticker 选中文字 钉贴图 文字贴图 直接钉屏",
                     T({"RadStickerGrabSelectedTextOff"})))
        << OnTab(sticker, Entry("interact.sticker_reflow", P::Interact, interact, "贴图缩放自动重排文本",
                                "调整贴图窗口尺寸时，文本段落内容自动重排适应宽度。",
                                "chongpai reflow resize 缩放 文字换行 文本重排", T({"RadStickerResizeReflowsTextOff"})))
        << OnTab(sticker,
                 Entry("interact.sticker_color_picker", P::Interact, interact, "贴图取色器",
                       "图片贴图上按住 Shift 悬停出放大镜与色值，可复制色值、切换 HEX／RGB。",
                       "quse color picker 取色 吸管 放大镜 色值 hex rgb 贴图取色", T({"RadStickerColorPickerOff"})))
        << OnTab(sticker, Entry("interact.sticker_restore_sort", P::Interact, interact, "贴图关闭后恢复顺序",
                                "按关闭顺序或按创建顺序恢复已关闭的贴图窗口。",
                                "huifu restore sort 贴图恢复 顺序 重新打开", T({"RadStickerRestoreByClosed"})))
        << OnTab(matting,
                 Entry("interact.matting", P::Interact, interact, "智能抠图默认模型",
                       "一键智能抠图消除背景时默认使用的推理模型（通用 RMBG / 人像专用）。",
                       "koutu matting bria rmbg 人像 通用 抠图 背景消除 抠图模型", T({"RadMattingModelGeneral"})))
        << OnTab(matting,
                 Entry("interact.matting_result", P::Interact, interact, "抠图结果",
                       "智能抠图完成后结果的去向：写入剪贴板、生成贴图，或剪贴板并贴图。",
                       "koutujieguo quxiang shuchu koutu result jiantieban tie 去向 输出 结果 抠图去处 剪贴板 贴图",
                       T({"RadMattingResultClipboard"})))
        << OnTab(record,
                 Entry("record.cursor", P::Interact, "录屏", "光标入画",
                       "系统硬件光标是否进画面。关闭后成品里没有鼠标，点击涟漪也一并看不见。",
                       "guangbiao keshihua cursor ruzhua lianyi 光标 鼠标 入画 可视化 涟漪", T({"RadRecCursorOn"})))
        << OnTab(record,
                 Entry("record.capture_source", P::Interact, "录屏", "画面采集方式",
                       "用于 FFmpeg：推荐 DXGI，兼容 GDI。Windows 原生使用 GDI。",
                       "huamian caiji dda dxgi gdi zhuaping 画面采集方式 采集方式 桌面复制 硬件加速 黑屏 冻结 兼容",
                       T({"RadRecCapAuto"})))
        << OnTab(record,
                 Entry("record.engine", P::Interact, "录屏", "录制引擎", "自动优先 Windows；FFmpeg 需要运行组件。",
                       "luping luzhi yinqing windows ffmpeg 原生 系统 录制引擎 免安装", T({"RadRecEngineAuto"})))
        << OnTab(record, Entry("record.mic_volume", P::Interact, "录屏", "麦克风音量",
                               "混音时麦克风占比（40-100%），默认 40%。",
                               "maikefeng yinliang volume ji 麦克风音量 占比 音量 大小", T({"NsdRecMicVol"})));
}

void AddAnnotAndActions(QList<SettingSearchItem>& list)
{
    const char* actions = "快捷键与动作";
    list
        << Entry("annot.reuse_tool", P::Annot, "标注", "记忆上次标注工具",
                 "再次启动截图时自动延续选用上一次关闭前所选的标注工具。",
                 "jiyi reuse last 标注工具 保持工具 记忆上次 沿用上次标注工具", T({"RadReuseLastAnnotationToolOff"}))
        << Entry("annot.counter_renumber", P::Annot, "标注", "删除序号时自动重编号",
                 "删掉某个序号后，比它大的编号依次前移保持连续；关闭则保留原编号。",
                 "shanhao xuhao chongxin bianhao counter renumber 序号 重编号 编号 删除序号",
                 T({"RadCounterRenumberOff"}))
        << Entry("annot.counter_style_memory", P::Annot, "标注", "记住上次序号样式",
                 "序号的类型、外形、底色、胶囊圆角与引线箭头是否沿用上次，关闭则每次截图回到默认。",
                 "xuhao yangshi jiyi counter style glyph 序号 样式 类型 形状 底色 记忆", T({"RadCounterRememberOff"}))
        << Row("capture.colorpicker",
               OnTab("RadActionTabCapture",
                     Entry("actions.capture.colorpicker", P::Actions, actions, "取色器 (截图快捷键)",
                           "截图时按 C 键直接读取光标处或放大镜中心像素十六进制/RGB色号并复制到剪贴板。",
                           "quse colorpicker xiguan 吸管 C 复制颜色 拾色器 十六进制 RGB 取色 色号",
                           T({"CaptureShortcutGroupPanel"}))))
        << Row("capture.counter",
               OnTab("RadActionTabCapture",
                     Entry("actions.capture.counter", P::Actions, actions, "序号标号工具 (截图快捷键)",
                           "截图标注序号工具，按点击顺序在选区内连续标记递增数字标号。",
                           "xuhao counter 123 序号 标号 步骤标注 编号", T({"CaptureShortcutGroupPanel"}))))
        << OnTab("RadActionTabCapture",
                 Entry("actions.capture.tools", P::Actions, actions, "截图标注工具快捷键",
                       "矩形、椭圆、画笔、箭头、文本、马赛克、橡皮擦等标注工具快捷键切换与改键。",
                       "biaozhu rectangle arrow brush text mosaic huabi jianxing 矩形 箭头 画笔 文本 马赛克 橡皮擦 "
                       "荧光笔 聚光灯",
                       T({"CaptureShortcutGroupPanel"})))
        << OnTab("RadActionTabCapture",
                 Entry("actions.capture.edit", P::Actions, actions, "截图操作与编辑快捷键",
                       "截图完成、撤销、重做、保存、复制、钉住贴图、长截图等操作按键设置。",
                       "chexiao fuzhi baocun dingzhu undo redo save copy pin 撤销 重做 保存 复制 贴图 钉住 另存为",
                       T({"CaptureShortcutGroupPanel"})))
        << OnTab(
               "RadActionTabSticker",
               Entry(
                   "actions.sticker", P::Actions, actions, "贴图快捷键",
                   "贴图窗口的锁定、穿透、缩略图、取色唤出键、精细缩放修饰键与关闭等设置。",
                   "tietu sticker 贴图 缩放 精细 微调 取色 唤出 修饰键 Alt Shift 销毁 置顶 透明度 穿透 锁定 贴图快捷键",
                   T({"StickerShortcutGroupPanel"})))
        << OnTab("RadActionTabRecord",
                 Entry("actions.record", P::Actions, actions, "录屏快捷键",
                       "录制会话期间的暂停/继续、完成录制、重新录制按键；随录制开始注册、结束即卸载。",
                       "luping record zanshi tingzhi pause stop F10 F11 录屏 录制 暂停 继续 结束 重新录制 兜底",
                       T({"RecordShortcutGroupPanel"})))
        << OnTab(
               "RadActionTabGlobal",
               Entry("actions.global", P::Actions, actions, "全局动作与鼠标",
                     "为动作独立配置键盘快捷键、辅助键与鼠标点击或拖动，截图类动作可直接拖动框选。",
                     "quanju hotkey rejian shubiao mouse Win Shift Ctrl Alt X1 X2 全局鼠标 鼠标手势 拖动 辅助键 引导键 "
                     "区域截图 全局快捷键 快捷键 动作 热键 全屏截图",
                     T({"ActionListPanel"})))
        << OnTab("RadActionTabGuide",
                 Entry("actions.guide", P::Actions, actions, "外部命令行与脚本调用指引",
                       "通过命令行参数或 JavaScript 脚本从外部程序直接调度 Tamrix 的执行指南。",
                       "minglinghang cli script js javascript 命令行 脚本 外部调用 终端", T({"PnlViewGuide"})));
}

void AddTranslateAiCloud(QList<SettingSearchItem>& list)
{
    const char* ocr = "OCR与翻译";
    const char* ai = "AI 模型";
    list << Entry("translate.ocr_mode", P::Translate, ocr, "OCR 结果输出模式",
                  "文字识别后是弹窗查看编辑排版，还是直接静默复制到系统剪贴板。",
                  "ocr shibie wenzishibie 文字识别 剪贴板 弹窗 输出模式", T({"RadOcrOutputWindow"}))
         << Entry("translate.ocr_toast_sec", P::Translate, ocr, "OCR 气泡停留时间",
                  "识别文本复制后，屏幕浮窗气泡提示的展示驻留秒数（3秒 / 5秒 / 10秒）。",
                  "qipao toast mi 秒 停留 提示时间 气泡停留 浮窗时间", T({"RadOcrToastSec3"}))
         << Entry("translate.ocr_toast_pos", P::Translate, ocr, "提示窗位置",
                  "静默复制成功时在屏幕上弹出的提示卡片位置。",
                  "qipao weizhi 屏幕顶部 右上角 居中 方位 弹出位置 提示窗 卡片位置", T({"RadOcrToastPosTopCenter"}))
         << Entry("translate.provider", P::Translate, ocr, "翻译服务商",
                  "选择 bilibili-index 免费翻译，或配置百度翻译／有道智云，也可不启用。",
                  "fanyi translate bilibili index 免费翻译 baidu youdao 百度翻译 有道翻译 服务商 引擎 翻译接口",
                  T({"RadTranslateNone"}))
         << Entry("translate.baidu", P::Translate, ocr, "百度翻译凭证",
                  "配置百度开放平台翻译 API 的 AppId 与 SecretKey 密钥。",
                  "baidu appid secretkey miyao 百度密钥 凭证 百度翻译", T({"TxtBaiduAppId"}))
         << Entry("translate.youdao", P::Translate, ocr, "有道翻译凭证",
                  "配置有道智云翻译 API 的应用 ID 与应用密钥凭证。",
                  "youdao appid secretkey miyao 有道密钥 凭证 有道翻译", T({"TxtYoudaoAppId"}))
         << Entry("translate.lang", P::Translate, ocr, "翻译语言设置", "配置翻译源语言、默认目标语言与备选目标语言。",
                  "yuyan language zhongwen yingwen 源语言 目标语言 自动识别 语种", T({"CmbTranslateTargetLang"}))
         << Entry("translate.mode", P::Translate, ocr, "翻译模式",
                  "选择仅提取文本翻译还是在原图上涂抹替换译文（图片到文本 / 图片到图片）。",
                  "tupianfanyi image translate 翻译模式 图片翻译模式 图片到文本 图片到图片 原位替换 涂抹翻译",
                  T({"RadTranslateImageToText"}))
         << Entry("translate.stream", P::Translate, ocr, "流式翻译",
                  "图片到文本逐段显示原文与译文对照，默认关闭，可按需开启。",
                  "liushi stream 流式翻译 实时 对照 原文 译文", T({"RadTranslateStreamOn"}))
         << Entry("translate.mini_window", P::Translate, ocr, "极简翻译小窗位置与行为",
                  "快捷翻译浮层小窗的停靠位置（跟随选区 / 屏幕居中）、自动关闭与自动复制选项。",
                  "xiaochuang mini 极简浮窗 跟随选区 居中 自动关闭 自动复制 翻译小窗", T({"RadTranslateMiniPosFollow"}))
         << Loaded(Entry(
                "ai.presets", P::Ai, ai, "AI 提示词预设", "管理截图提问和图像分析常用的 Prompt 模板与技能命令。",
                "tishici prompt yushe 角色 提示词 预设 模板 技能 识图提示词", T({"AiPromptPresetsPanel", "PanelAi"})))
         << Loaded(Entry("ai.providers", P::Ai, ai, "AI 服务商配置",
                         "配置 OpenAI、Claude、DeepSeek、本地 Ollama 等视觉多模态大模型服务商与 API Key。",
                         "openai claude deepseek ollama api key 模型 大模型 服务商 接口地址",
                         T({"AiProvidersPanel", "PanelAi"})))
         << Entry("ai.default_prompt", P::Ai, ai, "识图触发方式",
                  "选择点击 AI 识图后的交互流程：一键使用默认提示词直接分析，或每次弹出提问窗口输入定制需求。",
                  "moren prompt 直接提问 免输入 默认提示词 识图触发 一键分析", T({"RadAiUseDefaultPromptOff"}))
         << Entry("ai.window_pos", P::Ai, ai, "AI 提问窗口位置",
                  "唤起 AI 提问窗口时的默认弹出位置（跟随鼠标 / 屏幕居中）。",
                  "weizhi followmouse center 鼠标跟随 屏幕居中 提问窗口位置", T({"RadAiPromptPosCenterScreen"}))
         << Entry("ai.web_search", P::Ai, ai, "AI 识图联网搜索", "大模型识图分析时是否自动联网检索最新相关网页信息。",
                  "websearch lianwang 联网 搜索 网页检索 联网搜索", T({"RadAiSearchOff"}))
         << Entry("ai.thinking", P::Ai, ai, "AI 深度思考", "推理模型是否先思考再作答；关闭后直接快答，日常问答更快。",
                  "thinking reasoning shensi 深度思考 思考 推理 快答 慢 速度", T({"RadAiThinkingOff"}))
         << Entry("cloud.provider", P::CloudSync, "云存储配置", "云同步服务商",
                  "配置 Google Drive 或 WebDAV 同步设置与截图记录备份。",
                  "yuntongbu sync webdav gdrive google 网盘 备份 同步 云存储", T({"RadCloudNone"}))
         << Entry("cloud.webdav", P::CloudSync, "云存储配置", "WebDAV 账户配置",
                  "配置私有 WebDAV 服务器地址、用户名、密码与同步文件名。",
                  "webdav url yonghuming mima 服务器 用户名 密码 坚果云 私有云", T({"TxtWebDavUrl"}));
}

void AddToolbarAndRest(QList<SettingSearchItem>& list)
{
    const char* toolbar = "工具栏与样式";
    list << Loaded(Entry(
                "toolbar.selection_border", P::Toolbar, toolbar, "截图选框样式（线型、颜色与粗细）",
                "设置截图选框的虚线/实线线型、自定义边框颜色与线条粗细（0~5像素，0表示不绘制）。",
                "xuanzhekuang biankuang xianxing xuxian shixian yanse cuxi 选框 边框 线型 虚线 实线 颜色 粗细 宽度 "
                "像素 品牌紫",
                T({"RadSelectionBorderDashed", "PanelToolbar"})))
         << Loaded(Entry("toolbar.custom", P::Toolbar, toolbar, "自定义工具栏按钮与布局",
                         "自由拖拽排序和增删截图控制栏中的功能图标与垂直分隔线。",
                         "gongjulan toolbar tubiao 图标 拖拽 布局 排序 分隔线 按钮排序",
                         T({"ToolbarLayoutPreview", "PanelToolbar"})))
         << WhenVisible(Loaded(Entry(
                "toolbar.groups", P::Toolbar, toolbar, "工具栏分组（组卡管理）",
                "把低频工具收成一格折叠显示：新建组、拖拽上栏与撤栏，以及组内成员的拖排与换组头（移除只靠拖拽）。",
                "zu dagzu zuhe group 组 打组 分组 新建组 删除组 上栏 撤栏 并组 成员 折叠 二级工具栏 分隔线",
                T({"ToolbarGroupCards", "ToolbarGroupEmpty", "PanelToolbar"}))))
         << Entry("deps.run", P::Deps, "依赖运行", "运行组件与 FFmpeg",
                  "OCR 识别引擎、抠图模型与 FFmpeg 录屏引擎的下载状态与存放位置。",
                  "ffmpeg huanjing download 环境 检测 下载 路径 转码 缺失 ocr moxing 模型 组件 依赖", T({"PanelDeps"}))
         << Loaded(Entry("stats.report", P::Stats, "使用统计", "使用统计与分析报表",
                         "查看截图、AI 识图、OCR 与翻译的本机累计使用频次与近期趋势图表。",
                         "tongji stats cishu 次数 图表 趋势 近期 报表 使用数据", T({"PanelStats"})))
         << Entry("about.info", P::About, "关于", "关于 Tamrix 与版本信息",
                  "查看软件当前版本号、检查新版本发布与开源协议信息。",
                  "guanyu about banben version 开源协议 更新 日志 版本号", T({"PanelAbout"}));
}

} // namespace

void SettingSearchItem::Derive()
{
    SearchText = QStringList{Title, Description, Category, Keywords}.join(u'\n');
    KeywordTokens = Keywords.split(WhiteSpace(), Qt::SkipEmptyParts);
    Initials.clear();
    for (const QString& token : std::as_const(KeywordTokens)) {
        if (IsAsciiLetters(token))
            Initials += SettingsSearchIndex::BuildPinyinInitials(token);
    }
}

QList<SettingSearchItem> SettingsSearchIndex::Build()
{
    QList<SettingSearchItem> list;
    list.reserve(70);
    AddBasic(list);
    AddInteract(list);
    AddAnnotAndActions(list);
    AddTranslateAiCloud(list);
    AddToolbarAndRest(list);
    for (SettingSearchItem& item : list)
        item.Derive();
    return list;
}

QString SettingsSearchIndex::BuildPinyinInitials(const QString& token)
{
    const QString lower = token.toLower();
    QString result;
    for (qsizetype i = 0; i < lower.size();) {
        if (i + 1 < lower.size()) {
            const QStringView pair = QStringView(lower).mid(i, 2);
            if (pair == u"zh" || pair == u"ch" || pair == u"sh") {
                result += lower[i];
                i += 2;
                continue;
            }
        }
        const QChar c = lower[i];
        if (c >= u'b' && c <= u'z' && c != u'e' && c != u'i' && c != u'o' && c != u'u' && c != u'v')
            result += c;
        ++i;
    }
    return result;
}

QStringList SettingsSearchIndex::SplitTerms(const QString& query)
{
    return query.split(WhiteSpace(), Qt::SkipEmptyParts);
}

int SettingsSearchIndex::ScoreTermMatch(const SettingSearchItem& item, const QString& term)
{
    if (item.Title.startsWith(term, Qt::CaseInsensitive))
        return 100;
    if (item.Title.contains(term, Qt::CaseInsensitive))
        return 70;
    if (IsAsciiLetters(term)) {
        const QString lower = term.toLower();
        for (const QString& token : item.KeywordTokens) {
            if (token.startsWith(lower, Qt::CaseSensitive))
                return 50;
        }
        if (item.Initials.contains(lower, Qt::CaseSensitive))
            return 40;
    }
    if (item.SearchText.contains(term, Qt::CaseInsensitive))
        return 20;
    return 0;
}

QList<int> SettingsSearchIndex::Search(const QList<SettingSearchItem>& index, const QStringList& terms)
{
    QList<std::pair<int, int>> matches; // score, index
    if (terms.isEmpty())
        return {};
    for (int i = 0; i < index.size(); ++i) {
        int score = 0;
        bool all = true;
        for (const QString& term : terms) {
            const int part = ScoreTermMatch(index[i], term);
            if (part == 0) {
                all = false;
                break;
            }
            score += part;
        }
        if (all)
            matches.append({score, i});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<int> result;
    result.reserve(matches.size());
    for (const auto& match : std::as_const(matches))
        result.append(match.second);
    return result;
}

QList<std::pair<int, int>> SettingsSearchIndex::HighlightRanges(const QString& text, const QStringList& terms)
{
    QList<std::pair<int, int>> ranges;
    for (const QString& term : terms) {
        if (term.isEmpty() || term.size() > text.size())
            continue;
        for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive))
            ranges.append({int(at), int(at + term.size())});
    }
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<int, int>> merged;
    for (const auto& range : std::as_const(ranges)) {
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    return merged;
}

QString SettingsSearchIndex::HeaderText(int selected, int count)
{
    if (count <= 0)
        return QString::fromUtf8(NotFoundText);
    return QStringLiteral("%1 / %2  ·  ↑↓ 选择  ↵ 跳转  Esc 关闭").arg(selected + 1).arg(count);
}

} // namespace Ostrane::Windows
