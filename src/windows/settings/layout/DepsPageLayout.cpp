#include "controls/ContinuousBorder.h"

#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

using SettingsNames::FieldHint;

// One component block; its elements are named after Stem ("PillDepOcr", "BtnDepOcr" …).
struct Component
{
    const char* Id;
    const char* Label;
    const char* Hint;
    const char* Stem;
};

// clang-format off
const Component Components[] = {
    {"ocr", "OCR 识别引擎", "截图取字、翻译与贴图取字的文字识别模型", "Ocr"},
    {"matting", "抠图模型", "一键去背景，含通用与人像两档", "Matting"},
    {"ffmpeg", "FFmpeg 录屏引擎", "屏幕录制与成片封装所用的外部程序", "Ffmpeg"},
};
// clang-format on

QString Named(const char* prefix, const Component& component, const char* suffix = "")
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(component.Stem) + QString::fromLatin1(suffix);
}

struct BlockButtons
{
    StyledButton* Uninstall;
    StyledButton* Action;
};

BlockButtons Block(StackPanel* list, const Component& component)
{
    auto* info = new StackPanel(list, Qt::Vertical, 0);
    SettingsLayoutBuilder::Name(info, {}, {QStringLiteral("fieldInfo")});
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    auto* title = new StackPanel(info, Qt::Horizontal, 8);
    title->Add(Page::Classed(title, QString::fromUtf8(component.Label), QStringLiteral("fieldLabel")));
    ContinuousBorder* pill = Blocks::Border(title, Named("PillDep", component), {QStringLiteral("statusPill")});
    TextBlock* pillText = Blocks::Text(pill, QStringLiteral("未下载"));
    SettingsLayoutBuilder::Name(pillText, Named("TxtDep", component, "Pill"));
    pill->SetChild(pillText);
    title->Add(pill);
    info->Add(title);
    info->Add(Page::Classed(info, QString::fromUtf8(component.Hint), FieldHint));

    auto* buttons = new StackPanel(list, Qt::Horizontal, 8);
    StyledButton* uninstall =
        Blocks::Button(buttons, Named("BtnDepUninstall", component),
                       {QStringLiteral("danger"), QStringLiteral("ghost")}, QStringLiteral("卸载"));
    Props::SetMinWidth(uninstall, 76);
    Props::SetVisible(uninstall, false);
    buttons->Add(uninstall);
    StyledButton* action =
        Page::Button(buttons, Named("BtnDep", component), QStringLiteral("primary"), QStringLiteral("下载"), 88);
    buttons->Add(action);
    Page::FieldRow(list, info, buttons);

    auto* download = new StackPanel(list, Qt::Vertical, 6);
    SettingsLayoutBuilder::Name(download, Named("PnlDep", component, "Dl"));
    Props::SetVisible(download, false);
    ContinuousBorder* track = Blocks::Border(download, Named("TrackDep", component), {QStringLiteral("dlTrack")});
    ContinuousBorder* fill = Blocks::Border(track, Named("FillDep", component), {QStringLiteral("dlFill")});
    Props::SetWidth(fill, 0);
    track->SetChild(fill);
    download->Add(track);
    auto* progress = new Grid(download, {}, QStringLiteral("1*,Auto"));
    TextBlock* progressText = Page::Classed(progress, QString(), FieldHint);
    SettingsLayoutBuilder::Name(progressText, Named("TxtDep", component, "Dl"));
    Props::SetMargin(progressText, 0, 0, 0, 0);
    progress->Add(progressText);
    TextBlock* note = Page::Classed(progress, QStringLiteral("可关窗，下载继续"), FieldHint);
    Props::SetMargin(note, 0, 0, 0, 0);
    progress->Add(note, 0, 1);
    download->Add(progress);
    list->Add(download);

    TextBlock* error = Page::Classed(list, QString(), FieldHint);
    SettingsLayoutBuilder::Name(error, Named("TxtDep", component, "Err"));
    Props::SetVisible(error, false);
    list->Add(error);
    return {uninstall, action};
}

// A field row of label over hint and the button on the right.
StyledButton* StoreRow(StackPanel* list, const QString& label, const QString& hint, const QString& hintName,
                       const QString& button, double minWidth, bool inStrip)
{
    QWidget* info =
        Page::Info(list, label, hint, hintName.isEmpty() ? Page::HintLook::Plain : Page::HintLook::Wrap, hintName);
    StyledButton* action = Page::Button(list, {}, QStringLiteral("secondary"), button, minWidth);
    QWidget* right = action;
    if (inStrip) {
        auto* strip = new StackPanel(list, Qt::Horizontal, 8);
        action->setParent(strip);
        strip->Add(action);
        right = strip;
    }
    Page::FieldRow(list, info, right);
    return action;
}

} // namespace

QWidget* BuildDepsPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelDeps"), true);
    Page::Header(page, QStringLiteral("依赖运行"),
                 QStringLiteral("识别、抠图与录屏所需的运行组件，首次使用时自动下载。"));
    StackPanel* components = Page::Card(page, 10);
    SettingsLayoutBuilder::Name(components->parentWidget(), QStringLiteral("CardDeps"));
    QList<BlockButtons> blocks;
    for (const Component& component : Components) {
        if (!blocks.isEmpty())
            Page::Divider(components);
        blocks << Block(components, component);
    }

    StackPanel* store = Page::Card(page, 10);
    StyledButton* open = StoreRow(store, QStringLiteral("存放位置"), QString(), QStringLiteral("TxtDepsStore"),
                                  QStringLiteral("打开目录"), 88, true);
    Page::Divider(store);
    StyledButton* import =
        StoreRow(store, QStringLiteral("离线导入"), QStringLiteral("网络不便时，选已下好的依赖包压缩包"), {},
                 QStringLiteral("选择压缩包…"), 110, false);

    // Wired after every start value is set; the handlers tell the rows apart by the sender.
    for (const BlockButtons& block : blocks) {
        Events::Click(block.Uninstall, handlers, &Handlers::OnDepUninstallClick, "OnDepUninstallClick");
        Events::Click(block.Action, handlers, &Handlers::OnDepActionClick, "OnDepActionClick");
    }
    Events::Click(open, handlers, &Handlers::OnOpenDepsDirClick, "OnOpenDepsDirClick");
    Events::Click(import, handlers, &Handlers::OnImportDepPackageClick, "OnImportDepPackageClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
