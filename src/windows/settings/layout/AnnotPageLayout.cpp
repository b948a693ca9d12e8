#include "controls/StackPanel.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using Row = SettingsPageBlocks::ChoiceRow;

// clang-format off
const QList<Row> AnnotRows = {
    {"沿用上次标注工具", "建立选区时自动选用上次用过的标注工具。", "GrpReuseLastAnnotationTool", {{"RadReuseLastAnnotationToolOff", "关闭"}, {"RadReuseLastAnnotationToolOn", "开启"}}},
    {"删除序号时自动重编号", "删掉某个序号时，后面的编号依次前移保持连续；关闭则保留原编号、留下跳号。", "GrpCounterRenumber", {{"RadCounterRenumberOff", "关闭"}, {"RadCounterRenumberOn", "开启"}}},
    {"记住上次序号样式", "序号的类型、外形、底色、胶囊圆角与引线箭头沿用上次；关闭则每次回到默认。大小一项始终记忆。", "GrpCounterRemember", {{"RadCounterRememberOff", "关闭"}, {"RadCounterRememberOn", "开启"}}},
};
// clang-format on

} // namespace

QWidget* BuildAnnotPage(QWidget* pages)
{
    Controls::StackPanel* page = SettingsPageBlocks::Page(pages, QStringLiteral("PanelAnnot"), true);
    SettingsPageBlocks::Header(page, QStringLiteral("标注"), QStringLiteral("截图与贴图共用的标注行为。"));
    SettingsPageBlocks::Rows(SettingsPageBlocks::Card(page, 10), AnnotRows, page);
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
