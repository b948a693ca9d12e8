#include "services/capture/AnnotationToolDefaults.h"

namespace Ostrane::Services {
namespace {

using Core::AppSettings;

template<class Visit> void ForEachToolKey(Visit visit)
{
    visit(&AppSettings::AnnotationColor);
    visit(&AppSettings::StrokeThickness);
    visit(&AppSettings::BrushLineStyle);
    visit(&AppSettings::BrushOpacity);
    visit(&AppSettings::BrushHardness);
    visit(&AppSettings::BrushTaperMode);
    visit(&AppSettings::BrushTaperStrength);
    visit(&AppSettings::BrushSmoothing);
    visit(&AppSettings::BrushMinWidthRatio);
    visit(&AppSettings::ArrowStyle);
    visit(&AppSettings::ShapeKind);
    visit(&AppSettings::ShapeLineStyle);
    visit(&AppSettings::BlurMode);
    visit(&AppSettings::BlurUiLevel);
    visit(&AppSettings::SpotlightDarkness);
    visit(&AppSettings::SpotlightStrokeThickness);
    visit(&AppSettings::SpotlightCornerRadius);
    visit(&AppSettings::ShapeCornerRadius);
    visit(&AppSettings::ShapeFill);
    visit(&AppSettings::ShapeFillOpacity);
    visit(&AppSettings::CaptureCornerRadius);
    visit(&AppSettings::CaptureStrokeWidth);
    visit(&AppSettings::CaptureStrokeColor);
    visit(&AppSettings::CaptureShadow);
    visit(&AppSettings::LastAnnotationTool);
    visit(&AppSettings::CounterSerial);
    visit(&AppSettings::CounterGlyph);
    visit(&AppSettings::CounterFill);
    visit(&AppSettings::CounterTailHead);
    visit(&AppSettings::CounterRadius);
    visit(&AppSettings::CounterCapsuleCorner);
    visit(&AppSettings::WatermarkText);
    visit(&AppSettings::WatermarkPosition);
    visit(&AppSettings::WatermarkOpacity);
    visit(&AppSettings::WatermarkSize);
    visit(&AppSettings::WatermarkSpacing);
    visit(&AppSettings::TextFontSize);
    visit(&AppSettings::TextFontFamily);
    visit(&AppSettings::TextIsBold);
    visit(&AppSettings::TextIsItalic);
    visit(&AppSettings::TextHasStroke);
    visit(&AppSettings::TextHasBackground);
    visit(&AppSettings::TextStrokeThickness);
    visit(&AppSettings::TextStrokeColor);
    visit(&AppSettings::TextFillColor);
    visit(&AppSettings::TextFillOpacity);
    visit(&AppSettings::TextFillCornerRadius);
    visit(&AppSettings::TextFillPadding);
}

} // namespace

void AnnotationToolDefaults::WriteTo(AppSettings& settings) const
{
    ForEachToolKey([&](auto member) { settings.*member = m_values.*member; });
}

} // namespace Ostrane::Services
