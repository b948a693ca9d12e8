#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QRgb>
#include <QString>

class QWidget;

namespace Ostrane::Core::Capture::Annotations {
class ArrowShape;
class BlurShape;
class CounterShape;
class RectangleShape;
class SpotlightShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Services {

class TextAnnotationController;

// A host's annotation toolbar as the editing classes see it; the toolbar
// widget (or its host's adapter) implements it. Drawing, shape editing and
// the history ask nothing of it; the edit session pushes a selected shape's
// style into it, reads and moves its sliders for the wheel and enables its
// undo button. UI thread.
class IAnnotationToolbar
{
public:
    // The option sliders the wheel moves. Setting one makes the toolbar raise
    // its own events, as a user's change would.
    enum class Slider
    {
        Thickness,
        BlurLevel,
        SpotlightDarkness, // 0..100
        SpotlightStroke,
        CounterRadius,
        EraserSize,
    };

    virtual ~IAnnotationToolbar() = default;

    // The shape colour.
    virtual QRgb CurrentColor() const = 0;
    virtual void SetColor(QRgb color) = 0;

    // Push a selected shape's style in without raising style-part events.
    virtual void SyncStrokeToolColor(QRgb color) = 0;
    virtual void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& arrow) = 0;
    virtual void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& rectangle) = 0;
    virtual void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& counter) = 0;
    virtual void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& spotlight) = 0;
    virtual void SyncBlurToolState(const Core::Capture::Annotations::BlurShape& blur) = 0;

    virtual double SliderValue(Slider slider) const = 0;
    virtual double SliderMinimum(Slider slider) const = 0;
    virtual double SliderMaximum(Slider slider) const = 0;
    // Clamped into the slider's range.
    virtual void SetSliderValue(Slider slider, double value) = 0;

    virtual Core::Capture::Annotations::EraserGestureMode EraserMode() const = 0;
    // Remembered for new shapes, 0..200.
    virtual void SetShapeCornerRadius(double radius) = 0;
    virtual void SetSpotlightCornerRadius(double radius) = 0;
    // Remembered by the counter options for new counters, 0..100.
    virtual void SetCounterCapsuleCorner(double corner) = 0;
    virtual void CloseCounterStylePopup() = 0;

    virtual void SetUndoEnabled(bool enabled) = 0;

    // The text tool panel lives in the toolbar: the controller's controls are
    // found by name there.
    virtual void SetTextController(TextAnnotationController* controller) = 0;
    // A named control of the toolbar, null when none has that name. Throws
    // std::runtime_error when the toolbar's controls cannot be searched.
    virtual QWidget* FindNamedControl(const QString& name) = 0;
};

} // namespace Ostrane::Services
