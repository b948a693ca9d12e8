#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Services {

// The tool parameters an overlay shows in its option controls, as they are
// remembered in the settings from one capture to the next.
struct AnnotationToolValues
{
    QRgb Color = 0xFF3388FF;
    double Thickness = 15;
    Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    double BrushOpacity = 100;
    double BrushTaperStrength = 35;
    double BrushSmoothing = 40;
    double BrushMinWidthRatio = 25;
    Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle =
        Core::Capture::Annotations::ArrowAnnotationStyle::Designed;
    Core::Capture::Annotations::ShapeAnnotationKind ShapeKind =
        Core::Capture::Annotations::ShapeAnnotationKind::Rectangle;
    Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    Core::Capture::Annotations::BlurMode BlurMode = Core::Capture::Annotations::BlurMode::Blur;
    int BlurUiLevel = 10;
    double SpotlightDarkness = 55;
    double SpotlightStrokeThickness = 3;
    double SpotlightCornerRadius = 0;
    double ShapeCornerRadius = 0;
    bool ShapeFill = false;
    // Percent.
    double ShapeFillOpacity = 30;

    bool operator==(const AnnotationToolValues&) const = default;
};

// Reads the remembered tool parameters into the values an overlay shows and
// writes them back. Settings also arrive through cloud sync, so a value is
// taken only when it is sound: an enumeration's defined member (by name or
// number), a finite number (clamped to its control's range); anything else
// leaves the value as it was.
class AnnotationToolDefaults
{
public:
    AnnotationToolDefaults() = delete;

    // The ranges of the controls the values are shown in.
    struct Range
    {
        double Minimum;
        double Maximum;
    };
    static constexpr Range ThicknessRange{1, 45};
    static constexpr Range BrushOpacityRange{5, 100};
    static constexpr Range BrushTaperRange{0, 100};
    static constexpr Range BrushSmoothingRange{0, 100};
    static constexpr Range BrushMinWidthRange{5, 100};
    static constexpr Range BlurLevelRange{1, 30};
    static constexpr Range DarknessRange{0, 100};
    static constexpr Range SpotlightStrokeRange{0, 30};
    static constexpr Range CornerRadiusRange{0, 200};
    static constexpr Range FillOpacityRange{5, 100};

    static void Read(const Core::AppSettings& settings, AnnotationToolValues& values);
    // BrushHardness is always 100 and BrushTaperMode always "Velocity";
    // ShapeFillOpacity is kept while the fill is off.
    static void Write(const AnnotationToolValues& values, Core::AppSettings& settings);
    // The active tool when it is one a capture can start with again;
    // Eraser, Record, Watermark and none leave the stored tool.
    static void WriteLastTool(const std::optional<QString>& activeTool, Core::AppSettings& settings);

    // A finite value clamped into range; none for NaN and infinities.
    static std::optional<double> Sound(double value, Range range);
};

} // namespace Ostrane::Services
