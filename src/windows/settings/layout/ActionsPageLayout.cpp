#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QLayout>
#include <QPushButton>

namespace Ostrane::Windows::SettingsLayout {
namespace {

// A tab's panel: its tip line over the container the page fills.
void ShortcutTab(SettingsLayoutBuilder& page, const QString& panel, const QString& tip, const QString& group)
{
    QWidget* view = page.Container(panel);
    QVBoxLayout* previous = page.Enter(view);
    auto* line = new Controls::TextBlock(QString(), view);
    SettingsLayoutBuilder::Name(line, tip, {QStringLiteral("fieldHint")});
    line->setWordWrap(true);
    view->layout()->addWidget(line);
    page.Container(group);
    page.Leave(previous);
}

} // namespace

QWidget* BuildActionsPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelActions"), pages));
    page.RadioRow({}, {{QStringLiteral("RadActionTabCapture"), QStringLiteral("截图")},
                       {QStringLiteral("RadActionTabSticker"), QStringLiteral("贴图")},
                       {QStringLiteral("RadActionTabRecord"), QStringLiteral("录屏")},
                       {QStringLiteral("RadActionTabGlobal"), QStringLiteral("全局动作")},
                       {QStringLiteral("RadActionTabGuide"), QStringLiteral("外部调用指引")}});
    page.Button(QStringLiteral("BtnResetAllDefaults"), QStringLiteral("恢复默认"))
        ->setToolTip(QStringLiteral("恢复默认快捷键设置"));
    page.Button(QStringLiteral("BtnAddAction"), QStringLiteral("＋ 新增动作"));
    ShortcutTab(page, QStringLiteral("PnlViewCapture"), QStringLiteral("TxtCaptureHotKeyTip"),
                QStringLiteral("CaptureShortcutGroupPanel"));
    ShortcutTab(page, QStringLiteral("PnlViewSticker"), QStringLiteral("TxtStickerHotKeyTip"),
                QStringLiteral("StickerShortcutGroupPanel"));
    ShortcutTab(page, QStringLiteral("PnlViewRecord"), QStringLiteral("TxtRecordHotKeyTip"),
                QStringLiteral("RecordShortcutGroupPanel"));
    QVBoxLayout* previous = page.Enter(page.Container(QStringLiteral("PnlViewGlobalActions")));
    page.Container(QStringLiteral("ActionListPanel"));
    page.Leave(previous);
    previous = page.Enter(page.Container(QStringLiteral("PnlViewGuide")));
    page.Text(
        QStringLiteral("TxtActionGuide"),
        QStringLiteral("在终端运行 tamrix -r '<脚本>' 即可执行一段动作脚本；点击全局动作的脚本摘要可复制它的命令。"),
        {QStringLiteral("fieldHint")});
    page.Leave(previous);
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
