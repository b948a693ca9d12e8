#include "windows/settings/ToolbarScenePreviews.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/ToolbarDivider.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/ToolbarPoolIcon.h"
#include "windows/settings/ToolbarSceneHosts.h"

#include <QtMath>

#include <exception>

namespace Ostrane::Windows {

namespace {

using Controls::ContinuousBorder;
using Controls::LayoutProperties;
using Core::ToolbarScene;

struct DividerShape
{
    double Width = 1;
    double Height = 16;
    QMarginsF Margin{4, 0, 4, 0};
};

double Extent(const QWidget* widget, const char* property, int minimum, int maximum, int current)
{
    if (const QVariant local = LayoutProperties::Local(widget, property); local.isValid())
        return local.toDouble();
    return minimum == maximum ? minimum : current;
}

// A bar divider keeps its side margins inside its own width; the line is
// what the editor copies.
DividerShape ShapeOf(const QWidget* divider)
{
    if (const auto* bar = qobject_cast<const Controls::ToolbarDivider*>(divider))
        return {1, bar->LineHeight(), QMarginsF(bar->SideMargin(), 0, bar->SideMargin(), 0)};
    return {Extent(divider, "Width", divider->minimumWidth(), divider->maximumWidth(), divider->width()),
            Extent(divider, "Height", divider->minimumHeight(), divider->maximumHeight(), divider->height()),
            LayoutProperties::Margin(divider)};
}

DividerShape UntemplatedShape(ToolbarScene scene)
{
    DividerShape shape;
    if (scene == ToolbarScene::StickerAnnotation || scene == ToolbarScene::LongScroll)
        shape.Height = 20;
    return shape;
}

// The tools the pool shows by their name alone.
bool HasPoolIcon(ToolbarScene scene, const QString& id)
{
    switch (scene) {
    case ToolbarScene::RecordPreparation:
        return id != QStringLiteral("quality") && id != QStringLiteral("countdown") && id != QStringLiteral("start");
    case ToolbarScene::RecordControl:
        return id != QStringLiteral("finish");
    case ToolbarScene::VideoPreview:
        return id != QStringLiteral("export");
    case ToolbarScene::LongScroll:
        return id != QStringLiteral("autoscroll");
    case ToolbarScene::Capture:
    case ToolbarScene::StickerAnnotation:
        break;
    }
    return true;
}

bool IsAnnotationTool(const QString& id)
{
    const Core::ToolbarButtonInfo* tool = Core::ToolbarScenes::Definition(ToolbarScene::StickerAnnotation).Find(id);
    return tool != nullptr && tool->Id == id;
}

} // namespace

ToolbarScenePreviews::ToolbarScenePreviews()
    : m_shelf(std::make_unique<QWidget>())
{
    m_shelf->setObjectName(QStringLiteral("ToolbarPreviewShelf"));
}

ToolbarScenePreviews::~ToolbarScenePreviews() = default;

const ToolbarScenePreviews::Table& ToolbarScenePreviews::CreateScenePreviews(ToolbarScene scene)
{
    if (scene == ToolbarScene::Capture)
        scene = ToolbarScene::LongScroll;
    auto found = m_tables.find(scene);
    if (found != m_tables.end())
        return found->second;
    Table table;
    try {
        table = ToolbarSceneHosts::Build(scene, m_shelf.get());
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("工具栏预览创建失败: ") + QString::fromUtf8(error.what()));
    }
    ++m_tablesBuilt;
    return m_tables.emplace(scene, std::move(table)).first->second;
}

QWidget* ToolbarScenePreviews::TakeScenePreview(ToolbarScene scene, const QString& id)
{
    if (id == QLatin1String(DividerKey))
        return nullptr;
    QWidget* control = CreateScenePreviews(scene).value(id);
    if (!control)
        return nullptr;
    ToolbarSceneHosts::TakeOut(control, m_shelf.get());
    Controls::StyleClasses::Set(control, QStringLiteral("tbGroupHead"), false);
    control->setAttribute(Qt::WA_TransparentForMouseEvents);
    control->show();
    return control;
}

std::unique_ptr<ContinuousBorder> ToolbarScenePreviews::CreateSceneDivider(ToolbarScene scene)
{
    const QWidget* pattern = CreateScenePreviews(scene).value(QLatin1String(DividerKey));
    const DividerShape shape =
        qobject_cast<const ContinuousBorder*>(pattern) ? ShapeOf(pattern) : UntemplatedShape(scene);
    auto divider = std::make_unique<ContinuousBorder>();
    divider->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    LayoutProperties::SetSize(divider.get(), shape.Width, shape.Height);
    LayoutProperties::SetMargin(divider.get(), shape.Margin);
    LayoutProperties::SetVerticalAlignment(divider.get(), LayoutProperties::Alignment::Center);
    divider->setFixedSize(qCeil(shape.Width), qCeil(shape.Height));
    return divider;
}

std::unique_ptr<QWidget> ToolbarScenePreviews::CreateScenePoolIcon(ToolbarScene scene, const QString& id, int size)
{
    if (!HasPoolIcon(scene, id))
        return nullptr;
    if (IsAnnotationTool(id)) {
        std::unique_ptr<Controls::StyledPath> icon = Controls::AnnotationToolButton::CreateIcon(id);
        icon->SetBoxSize(size, size);
        return icon;
    }
    return ToolbarPoolIcon::CopyOf(CreateScenePreviews(scene).value(id), id, size);
}

void ToolbarScenePreviews::Shelve(QWidget* area)
{
    if (!area)
        return;
    for (const auto& [scene, table] : m_tables) {
        for (const QPointer<QWidget>& control : table) {
            if (control && area->isAncestorOf(control))
                ToolbarSceneHosts::TakeOut(control, m_shelf.get());
        }
    }
}

} // namespace Ostrane::Windows
