#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "services/annotation/AnnotationGestureSettings.h"

#include <QColor>
#include <QRgb>
#include <QString>

#include <optional>

class QWidget;

namespace Ostrane::Core {
class AppSettings;
} // namespace Ostrane::Core

namespace Ostrane::Core::Capture::Annotations {
class ArrowShape;
class BlurShape;
class CounterShape;
class RectangleShape;
class SpotlightShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Services {

class IPanelSlider;
class TextAnnotationController;

// A host's annotation toolbar as the editing classes see it; the toolbar
// widget implements it. Its events (tool requests, style changes) reach the
// editing classes through the host. UI thread.
class IAnnotationToolbar
{
public:
    // The sliders that the wheel over the canvas moves.
    enum class ValueSlider
    {
        Thickness,
        BlurLevel,
        SpotlightDarkness,
        SpotlightStroke,
        CounterRadius,
        EraserSize,
    };

    virtual ~IAnnotationToolbar() = default;

    // The style of a new gesture of the given tool number.
    virtual AnnotationGestureSettings CreateGestureSettings(int toolNumber, float arrowScale,
                                                            float velocityScale) const = 0;

    virtual QColor CurrentColor() const = 0;
    // Raises the parameters event, never a style-part one.
    virtual void SetColor(const QColor& color) = 0;
    // Shows the options of a tool key (exact keys); none or an unknown key
    // hides the options bar.
    virtual void SetActiveTool(const std::optional<QString>& key) = 0;
    virtual std::optional<QString> ActiveToolKey() const = 0;
    // Closes every menu and popup of the toolbar.
    virtual void CloseMenus() = 0;
    virtual void SetUndoEnabled(bool enabled) = 0;
    // Loads the remembered tool values (and the user's button layout);
    // raises no style-part event. None: nothing.
    virtual void ApplyDefaults(const Core::AppSettings* settings) = 0;

    // The text controller whose panel lives in the toolbar, or none.
    virtual void SetTextController(TextAnnotationController* controller) = 0;
    virtual TextAnnotationController* TextController() const = 0;
    // A named control of the toolbar (exact, case-sensitive), null when none
    // has that name.
    virtual QWidget* FindNamedControl(const QString& name) const = 0;

    // Push a selected shape's style into the toolbar without style-part
    // events.
    virtual void SyncStrokeToolColor(QRgb color) = 0;
    virtual void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape) = 0;
    virtual void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape) = 0;
    virtual void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape) = 0;
    virtual void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape) = 0;
    virtual void SyncBlurToolState(const Core::Capture::Annotations::BlurShape& shape) = 0;

    virtual int BlurLevel() const = 0;
    virtual float CounterRadius() const = 0;
    virtual float SpotlightDarkness() const = 0;
    virtual float SpotlightStrokeThickness() const = 0;
    virtual float SpotlightCornerRadius() const = 0;
    virtual float ShapeCornerRadius() const = 0;
    // Remembered for new shapes, clamped to 0..200.
    virtual void SetSpotlightCornerRadius(double radius) = 0;
    virtual void SetShapeCornerRadius(double radius) = 0;
    virtual Core::Capture::Annotations::EraserGestureMode EraserMode() const = 0;
    // Setting a value raises the toolbar's events as a user's change does.
    virtual IPanelSlider* Slider(ValueSlider which) const = 0;

    // The counter options: close the style popup, remember the capsule
    // corner (0..100) for new counters.
    virtual void CloseCounterStylePopup() = 0;
    virtual void SetCounterCapsuleCorner(double corner) = 0;
};

} // namespace Ostrane::Services
