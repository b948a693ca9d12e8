#include "controls/annotations/AnnotationToolButton.h"

#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "core/toolbar/ToolbarRegistry.h"

#include <QHash>

#include <stdexcept>

namespace Ostrane::Controls {

using Core::Capture::Annotations::AnnotationShapeKind;

namespace {

struct ToolIcon
{
    int Mode;
    QString Markup;
};

// Outline icons on a 24-unit grid unless said otherwise.
const QHash<QString, ToolIcon>& Icons()
{
    static const QHash<QString, ToolIcon> icons{
        {QStringLiteral("brush"),
         {1, QStringLiteral("M4,20 L5.5,15 L15.5,5 A2.1,2.1 0 0 1 18.5,5 L19,5.5 A2.1,2.1 0 0 1 19,8.5 L9,18.5 Z "
                            "M13.5,7 L17,10.5")}},
        {QStringLiteral("arrow"), {2, QStringLiteral("M5,19 L19,5 M10,5 H19 V14")}},
        {QStringLiteral("text"), {3, QStringLiteral("M5,20 L11,5 A1.1,1.1 0 0 1 13,5 L19,20 M7.5,14 H16.5")}},
        {QStringLiteral("rectangle"),
         {4, QStringLiteral("M5,3 H10 A2,2 0 0 1 12,5 V10 A2,2 0 0 1 10,12 H5 A2,2 0 0 1 3,10 V5 A2,2 0 0 1 5,3 Z "
                            "M16.5,12 A4.5,4.5 0 1 1 16.5,21 A4.5,4.5 0 1 1 16.5,12 Z")}},
        // Outline and even-odd fill: two opposite quarters filled.
        {QStringLiteral("mosaic"),
         {5, QStringLiteral("F0 M6,3 H18 A3,3 0 0 1 21,6 V18 A3,3 0 0 1 18,21 H6 A3,3 0 0 1 3,18 V6 A3,3 0 0 1 6,3 Z "
                            "M12,3 H21 V12 H12 Z M3,12 H12 V21 H3 Z")}},
        // Fill only: a rounded square with a round hole.
        {QStringLiteral("spotlight"),
         {6, QStringLiteral("F0 M7,3 H17 A4,4 0 0 1 21,7 V17 A4,4 0 0 1 17,21 H7 A4,4 0 0 1 3,17 V7 A4,4 0 0 1 7,3 Z "
                            "M12,8 A4,4 0 1 0 12,16 A4,4 0 1 0 12,8 Z")}},
        {QStringLiteral("counter"),
         {7, QStringLiteral("M12,3 A9,9 0 1 1 12,21 A9,9 0 1 1 12,3 Z M10.5,9.5 L12.5,8 V16")}},
        // Fill only; the capture bar's eraser icon.
        {QStringLiteral("eraser"), {8, Core::ToolbarRegistry::Find(QStringLiteral("eraser"))->Icon}},
        {QStringLiteral("eraserRectangle"),
         {0, QStringLiteral("M6,4 H18 A2,2 0 0 1 20,6 V18 A2,2 0 0 1 18,20 H6 A2,2 0 0 1 4,18 V6 A2,2 0 0 1 6,4 Z")}},
        {QStringLiteral("watermark"), {0, QStringLiteral("M4,12 L10,6 M4,18 L16,6 M10,18 L20,8")}},
        {QStringLiteral("clearall"),
         {0, QStringLiteral("M4,7 H20 M9,7 V5 A1,1 0 0 1 10,4 H14 A1,1 0 0 1 15,5 V7 M6,7 L7,20 A1,1 0 0 0 8,21 "
                            "H16 A1,1 0 0 0 17,20 L18,7 M10,11 V17 M14,11 V17")}},
        {QStringLiteral("undo"), {0, QStringLiteral("M9,14 L4,9 L9,4 M4,9 H15 A5,5 0 0 1 15,19 H11")}},
        {QStringLiteral("redo"), {0, QStringLiteral("M15,14 L20,9 L15,4 M20,9 H9 A5,5 0 0 0 9,19 H13")}},
    };
    return icons;
}

} // namespace

AnnotationToolButton::AnnotationToolButton(QWidget* parent)
    : StyledButton(parent)
{
    StyleClasses::Set(this, QStringLiteral("toolIcon"));
}

void AnnotationToolButton::SetToolKey(const QString& key)
{
    if (key == m_toolKey)
        return;
    std::unique_ptr<StyledPath> icon = CreateIcon(key);
    m_toolKey = key;
    SetContent(icon.release());
}

int AnnotationToolButton::ModeOfToolKey(const std::optional<QString>& key)
{
    if (!key)
        return 0;
    const auto it = Icons().constFind(*key);
    return it == Icons().constEnd() ? 0 : it->Mode;
}

std::optional<QString> AnnotationToolButton::ToolKeyOfShapeKind(AnnotationShapeKind kind)
{
    switch (kind) {
    case AnnotationShapeKind::Stroke:
        return QStringLiteral("brush");
    case AnnotationShapeKind::Arrow:
        return QStringLiteral("arrow");
    case AnnotationShapeKind::Rectangle:
        return QStringLiteral("rectangle");
    case AnnotationShapeKind::Blur:
        return QStringLiteral("mosaic");
    case AnnotationShapeKind::Spotlight:
        return QStringLiteral("spotlight");
    case AnnotationShapeKind::Counter:
        return QStringLiteral("counter");
    default:
        return std::nullopt;
    }
}

std::unique_ptr<StyledPath> AnnotationToolButton::CreateIcon(const std::optional<QString>& key)
{
    if (key && key->isEmpty())
        return nullptr;
    const auto it = key ? Icons().constFind(*key) : Icons().constEnd();
    if (it == Icons().constEnd())
        throw std::invalid_argument(QStringLiteral("未知标注按钮：%1").arg(key.value_or(QString())).toStdString());
    auto icon = std::make_unique<StyledPath>();
    icon->SetData(it->Markup);
    const bool fillOnly = *key == QStringLiteral("spotlight") || *key == QStringLiteral("eraser");
    if (!fillOnly)
        StyleClasses::Set(icon.get(), QStringLiteral("icon"));
    if (*key == QStringLiteral("mosaic") || fillOnly) {
        const double side = fillOnly ? 16 : 14.5;
        icon->SetBoxSize(side, side);
        icon->SetStretch(StyledPath::Stretch::Uniform);
        icon->SetFillResource(QStringLiteral("OztIconBrush"));
    }
    return icon;
}

} // namespace Ostrane::Controls
