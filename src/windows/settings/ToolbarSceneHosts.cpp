#include "windows/settings/ToolbarSceneHosts.h"

#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/longscroll/LongScrollControlWindow.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordOptionsControl.h"
#include "windows/recording/VideoStickerWindow.h"

#include <QHBoxLayout>

#include <initializer_list>

namespace Ostrane::Windows::ToolbarSceneHosts {

namespace {

using Controls::ContinuousBorder;
using Core::ToolbarScene;
using Table = ToolbarScenePreviews::Table;

const QString DividerKey = QString::fromLatin1(ToolbarScenePreviews::DividerKey);

QWidget* Named(const QWidget* host, const char* name)
{
    return host->findChild<QWidget*>(QString::fromLatin1(name));
}

QWidget* ParentOf(QWidget* control)
{
    return control ? control->parentWidget() : nullptr;
}

// The first border among the direct children of panel, in layout order.
QWidget* FirstBorder(const QWidget* panel)
{
    if (!panel || !panel->layout())
        return nullptr;
    for (int index = 0; index < panel->layout()->count(); ++index) {
        QWidget* child = panel->layout()->itemAt(index)->widget();
        if (qobject_cast<ContinuousBorder*>(child))
            return child;
    }
    return nullptr;
}

// The controls in a new row, vertically centred, in the given order; a
// box layout, as in the bars, keeps their fixed sizes.
QWidget* Joined(QWidget* shelf, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget(shelf);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* control : controls) {
        if (!control)
            continue;
        const bool hidden = control->isHidden();
        TakeOut(control, row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
        control->setHidden(hidden);
    }
    return row;
}

void Enter(Table& table, const QString& id, QWidget* control)
{
    if (control)
        table.insert(id, control);
}

// Everything of the table onto the shelf before the host goes.
void Shelve(Table& table, QWidget* shelf)
{
    for (const QPointer<QWidget>& control : std::as_const(table)) {
        if (control && control->parentWidget() != shelf)
            TakeOut(control, shelf);
    }
}

Table Sticker(QWidget* shelf)
{
    Table table;
    for (const Core::ToolbarButtonInfo& tool :
         Core::ToolbarScenes::Definition(ToolbarScene::StickerAnnotation).Tools()) {
        auto* button = new Controls::AnnotationToolButton(shelf);
        Controls::StyleClasses::Set(button, QStringLiteral("toolIcon"));
        button->SetToolKey(tool.Id);
        table.insert(tool.Id, button);
    }
    return table;
}

Table RecordPreparation(QWidget* shelf)
{
    // Not a window: it stays on the shelf and keeps the controls not yet taken.
    auto* options = new RecordOptionsControl(shelf);
    options->hide();
    Table table;
    Enter(table, DividerKey, FirstBorder(options));
    Enter(table, QStringLiteral("quality"), Named(options, "BtnQuality"));
    Enter(table, QStringLiteral("countdown"), Named(options, "BtnCountdown"));
    Enter(table, QStringLiteral("audio"), ParentOf(Named(options, "BtnAudio")));
    Enter(table, QStringLiteral("keymouse"), ParentOf(Named(options, "BtnKeyMouse")));
    Enter(table, QStringLiteral("start"), Named(options, "BtnStart"));
    options->StopPresetUpdates();
    return table;
}

Table RecordControl(QWidget* shelf)
{
    const auto window = std::make_unique<RecordControlBarWindow>();
    Table table;
    Enter(table, DividerKey, FirstBorder(Named(window.get(), "NormalRow")));
    for (QWidget* control : window->LayoutView()->Controls()) {
        if (auto* button = qobject_cast<Controls::AnnotationToolButton*>(control))
            Enter(table, button->ToolKey(), button);
    }
    Enter(table, QStringLiteral("fx"), ParentOf(Named(window.get(), "BtnFx")));
    Enter(table, QStringLiteral("pause"),
          Joined(shelf, {Named(window.get(), "BtnPause"), Named(window.get(), "BtnResume")}));
    Enter(table, QStringLiteral("restart"), Named(window.get(), "BtnRestart"));
    Enter(table, QStringLiteral("finish"), Named(window.get(), "BtnComplete"));
    Shelve(table, shelf);
    return table;
}

Table VideoPreview(QWidget* shelf)
{
    const auto window = std::make_unique<VideoStickerWindow>();
    Table table;
    QWidget* playback = Named(window.get(), "PlayGroup");
    if (playback && playback->layout() && playback->layout()->count() > 0) {
        QWidget* last = playback->layout()->itemAt(playback->layout()->count() - 1)->widget();
        if (qobject_cast<ContinuousBorder*>(last)) {
            TakeOut(last, shelf);
            table.insert(DividerKey, last);
        }
    }
    Enter(table, QStringLiteral("playback"), playback);
    Enter(table, QStringLiteral("export"), Named(window.get(), "ExportGroup"));
    Enter(table, QStringLiteral("copy"), Named(window.get(), "BtnCopy"));
    Enter(table, QStringLiteral("quicksave"), Named(window.get(), "BtnQuickSave"));
    Enter(table, QStringLiteral("saveas"), Named(window.get(), "BtnSaveAs"));
    Enter(table, QStringLiteral("close"), Named(window.get(), "BtnClose"));
    Shelve(table, shelf);
    return table;
}

Table LongScroll(QWidget* shelf)
{
    const auto window = std::make_unique<LongScrollControlWindow>();
    Table table;
    Enter(table, QStringLiteral("axis"), Named(window.get(), "BtnToggleAxis"));
    Enter(table, QStringLiteral("autoscroll"),
          Joined(shelf, {Named(window.get(), "BtnAutoScroll"), Named(window.get(), "AutoScrollFreqBox"),
                         Named(window.get(), "AutoScrollDirectionBox")}));
    Enter(table, QStringLiteral("trim"), Named(window.get(), "BtnManualOffset"));
    Enter(table, QStringLiteral("sticker"), Named(window.get(), "BtnSticker"));
    Enter(table, QStringLiteral("quicksave"), Named(window.get(), "BtnQuickSave"));
    Enter(table, QStringLiteral("saveas"), Named(window.get(), "BtnSaveAs"));
    Enter(table, QStringLiteral("cancel"), Named(window.get(), "BtnStop"));
    Enter(table, QStringLiteral("finish"), Named(window.get(), "BtnFinish"));
    Shelve(table, shelf);
    return table;
}

} // namespace

void TakeOut(QWidget* control, QWidget* parent)
{
    if (QWidget* holder = control->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(control);
    if (control->parentWidget() != parent)
        control->setParent(parent);
}

Table Build(ToolbarScene scene, QWidget* shelf)
{
    switch (scene) {
    case ToolbarScene::StickerAnnotation:
        return Sticker(shelf);
    case ToolbarScene::RecordPreparation:
        return RecordPreparation(shelf);
    case ToolbarScene::RecordControl:
        return RecordControl(shelf);
    case ToolbarScene::VideoPreview:
        return VideoPreview(shelf);
    case ToolbarScene::Capture:
    case ToolbarScene::LongScroll:
        break;
    }
    return LongScroll(shelf);
}

} // namespace Ostrane::Windows::ToolbarSceneHosts
