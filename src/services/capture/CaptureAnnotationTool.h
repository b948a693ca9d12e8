#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/AnnotationShape.h"

#include <QString>

#include <optional>

namespace Ostrane::Services {

// The capture session's own tool numbering. The shared annotation toolbar of
// stickers and the recording overlay numbers its tools differently
// (AnnotationToolNumber, lower-case keys); the two never meet: the session
// talks to its overlay and its settings only through the capitalised keys.
enum class CaptureAnnotationTool
{
    None = 0,
    Brush = 1,
    Arrow = 2,
    Rectangle = 3,
    Text = 4,
    Mosaic = 5,
    Spotlight = 6,
    Counter = 7,
    Eraser = 8,
};

namespace CaptureAnnotationTools {

// "Brush" ... "Eraser"; null for None and any other value.
QString ToToolKey(CaptureAnnotationTool tool);
// Exact, case-sensitive: "Counter" is a tool, "counter" and "Watermark" are not.
CaptureAnnotationTool FromToolKey(const QString& key);
// The enumerator's name, for log lines.
QString Name(CaptureAnnotationTool tool);
// The tool that draws the shape; None for erasers and no shape.
CaptureAnnotationTool ToolOfShape(const Core::Capture::Annotations::AnnotationShape* shape);
// The shape kind a tool draws; none for Text, Eraser and None.
std::optional<Core::Capture::Annotations::AnnotationShapeKind> ActiveShapeKindOfTool(CaptureAnnotationTool tool);

} // namespace CaptureAnnotationTools

} // namespace Ostrane::Services
