#include "services/capture/CaptureAnnotationTool.h"

#include <array>
#include <utility>

namespace Ostrane::Services::CaptureAnnotationTools {

using Core::Capture::Annotations::AnnotationShapeKind;

namespace {

constexpr std::array<std::pair<CaptureAnnotationTool, const char16_t*>, 8> Keys{{
    {CaptureAnnotationTool::Brush, u"Brush"},
    {CaptureAnnotationTool::Arrow, u"Arrow"},
    {CaptureAnnotationTool::Rectangle, u"Rectangle"},
    {CaptureAnnotationTool::Text, u"Text"},
    {CaptureAnnotationTool::Mosaic, u"Mosaic"},
    {CaptureAnnotationTool::Spotlight, u"Spotlight"},
    {CaptureAnnotationTool::Counter, u"Counter"},
    {CaptureAnnotationTool::Eraser, u"Eraser"},
}};

} // namespace

QString ToToolKey(CaptureAnnotationTool tool)
{
    for (const auto& [candidate, key] : Keys)
        if (candidate == tool)
            return QString::fromUtf16(key);
    return {};
}

CaptureAnnotationTool FromToolKey(const QString& key)
{
    if (key.trimmed().isEmpty())
        return CaptureAnnotationTool::None;
    for (const auto& [tool, candidate] : Keys)
        if (key == QString::fromUtf16(candidate))
            return tool;
    return CaptureAnnotationTool::None;
}

QString Name(CaptureAnnotationTool tool)
{
    return tool == CaptureAnnotationTool::None ? QStringLiteral("None") : ToToolKey(tool);
}

CaptureAnnotationTool ToolOfShape(const Core::Capture::Annotations::AnnotationShape* shape)
{
    if (!shape)
        return CaptureAnnotationTool::None;
    switch (shape->Kind()) {
    case AnnotationShapeKind::Spotlight:
        return CaptureAnnotationTool::Spotlight;
    case AnnotationShapeKind::Blur:
        return CaptureAnnotationTool::Mosaic;
    case AnnotationShapeKind::Counter:
        return CaptureAnnotationTool::Counter;
    case AnnotationShapeKind::Arrow:
        return CaptureAnnotationTool::Arrow;
    case AnnotationShapeKind::Rectangle:
        return CaptureAnnotationTool::Rectangle;
    case AnnotationShapeKind::Stroke:
        return CaptureAnnotationTool::Brush;
    case AnnotationShapeKind::Erasure:
        break;
    }
    return CaptureAnnotationTool::None;
}

std::optional<AnnotationShapeKind> ActiveShapeKindOfTool(CaptureAnnotationTool tool)
{
    switch (tool) {
    case CaptureAnnotationTool::Brush:
        return AnnotationShapeKind::Stroke;
    case CaptureAnnotationTool::Arrow:
        return AnnotationShapeKind::Arrow;
    case CaptureAnnotationTool::Rectangle:
        return AnnotationShapeKind::Rectangle;
    case CaptureAnnotationTool::Mosaic:
        return AnnotationShapeKind::Blur;
    case CaptureAnnotationTool::Spotlight:
        return AnnotationShapeKind::Spotlight;
    case CaptureAnnotationTool::Counter:
        return AnnotationShapeKind::Counter;
    case CaptureAnnotationTool::None:
    case CaptureAnnotationTool::Text:
    case CaptureAnnotationTool::Eraser:
        break;
    }
    return std::nullopt;
}

} // namespace Ostrane::Services::CaptureAnnotationTools
