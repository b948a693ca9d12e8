#include "services/capture/AnnotationToolDefaults.h"

#include "core/settings/AppSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;

namespace {

template<typename Enum> void ReadMember(const QString& text, Enum& target)
{
    if (const std::optional<Enum> parsed = ParseMember<Enum>(text))
        target = *parsed;
}

template<typename Number> void ReadNumber(double value, AnnotationToolDefaults::Range range, Number& target)
{
    if (const std::optional<double> sound = AnnotationToolDefaults::Sound(value, range))
        target = static_cast<Number>(*sound);
}

} // namespace

std::optional<double> AnnotationToolDefaults::Sound(double value, Range range)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return std::clamp(value, range.Minimum, range.Maximum);
}

void AnnotationToolDefaults::Read(const Core::AppSettings& settings, AnnotationToolValues& values)
{
    values.Color = static_cast<QRgb>(settings.AnnotationColor);
    ReadNumber(settings.StrokeThickness, ThicknessRange, values.Thickness);
    ReadMember(settings.BrushLineStyle, values.BrushLineStyle);
    ReadNumber(settings.BrushOpacity, BrushOpacityRange, values.BrushOpacity);
    ReadNumber(settings.BrushTaperStrength, BrushTaperRange, values.BrushTaperStrength);
    ReadNumber(settings.BrushSmoothing, BrushSmoothingRange, values.BrushSmoothing);
    ReadNumber(settings.BrushMinWidthRatio, BrushMinWidthRange, values.BrushMinWidthRatio);
    ReadMember(settings.ArrowStyle, values.ArrowStyle);
    ReadMember(settings.ShapeKind, values.ShapeKind);
    ReadMember(settings.ShapeLineStyle, values.ShapeLineStyle);
    ReadMember(settings.BlurMode, values.BlurMode);
    ReadNumber(static_cast<double>(settings.BlurUiLevel), BlurLevelRange, values.BlurUiLevel);
    ReadNumber(settings.SpotlightDarkness, DarknessRange, values.SpotlightDarkness);
    ReadNumber(settings.SpotlightStrokeThickness, SpotlightStrokeRange, values.SpotlightStrokeThickness);
    ReadNumber(settings.SpotlightCornerRadius, CornerRadiusRange, values.SpotlightCornerRadius);
    ReadNumber(settings.ShapeCornerRadius, CornerRadiusRange, values.ShapeCornerRadius);
    values.ShapeFill = settings.ShapeFill;
    ReadNumber(settings.ShapeFillOpacity, FillOpacityRange, values.ShapeFillOpacity);
}

void AnnotationToolDefaults::Write(const AnnotationToolValues& values, Core::AppSettings& settings)
{
    settings.AnnotationColor = static_cast<int>(values.Color);
    settings.StrokeThickness = values.Thickness;
    settings.BrushLineStyle = MemberName(values.BrushLineStyle);
    settings.BrushOpacity = values.BrushOpacity;
    settings.BrushHardness = 100;
    settings.BrushTaperMode = QStringLiteral("Velocity");
    settings.BrushTaperStrength = values.BrushTaperStrength;
    settings.BrushSmoothing = values.BrushSmoothing;
    settings.BrushMinWidthRatio = values.BrushMinWidthRatio;
    settings.ArrowStyle = MemberName(values.ArrowStyle);
    settings.ShapeKind = MemberName(values.ShapeKind);
    settings.ShapeLineStyle = MemberName(values.ShapeLineStyle);
    settings.BlurMode = MemberName(values.BlurMode);
    settings.BlurUiLevel = values.BlurUiLevel;
    settings.SpotlightDarkness = values.SpotlightDarkness;
    settings.SpotlightStrokeThickness = values.SpotlightStrokeThickness;
    settings.SpotlightCornerRadius = values.SpotlightCornerRadius;
    settings.ShapeCornerRadius = values.ShapeCornerRadius;
    settings.ShapeFill = values.ShapeFill;
    if (values.ShapeFill)
        settings.ShapeFillOpacity = values.ShapeFillOpacity;
}

void AnnotationToolDefaults::WriteLastTool(const std::optional<QString>& activeTool, Core::AppSettings& settings)
{
    static const QStringList remembered{
        QStringLiteral("Text"),    QStringLiteral("Brush"),     QStringLiteral("Arrow"),    QStringLiteral("Mosaic"),
        QStringLiteral("Counter"), QStringLiteral("Spotlight"), QStringLiteral("Rectangle")};
    if (activeTool && remembered.contains(*activeTool))
        settings.LastAnnotationTool = *activeTool;
}

} // namespace Ostrane::Services
