#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/FloatRect.h"
#include "services/annotation/AnnotationGestureSettings.h"
#include "services/annotation/IAnnotationHost.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Services {

class AnnotationEditHistory;
class IAnnotationLayer;
class IAnnotationToolbar;
class ICounterPill;
class ISpotlightRadiusPill;

// Everything the editing classes need of their host window beyond the
// document. Members that return a part of the window (history, toolbar,
// layer, pills, text canvas) may return null, as a host may make them late
// or never; every caller checks. UI thread.
class IAnnotationEditHost : public IAnnotationHost
{
public:
    // The history that records this host's annotations.
    virtual AnnotationEditHistory* History() = 0;
    // Writes one history entry after a change of the document. May throw
    // when the host's rebuild of its image fails.
    virtual void CommitAnnotationChange() = 0;
    // Writes one history entry for a text-layer change, without a rebuild.
    virtual void CommitTextHistory() = 0;

    virtual IAnnotationToolbar* Toolbar() = 0;
    virtual IAnnotationLayer* Layer() = 0;
    virtual ISpotlightRadiusPill* RadiusPill() = 0;
    virtual ICounterPill* CounterPill() = 0;
    // The control that holds the text layers; their pointer positions are
    // taken relative to it.
    virtual QWidget* TextCanvas() = 0;
    // Where text layers may lie, in DIPs of the text canvas.
    virtual QRectF GetTextValidRect() const = 0;

    // A number of AnnotationToolNumber; None while editing is off.
    virtual int CurrentTool() const = 0;
    // Scales the hit-test tolerances (1 at 100 % zoom).
    virtual float AnnotationHitTolerance() const = 0;
    // The style of a new gesture: the toolbar's, else the fallback.
    virtual AnnotationGestureSettings CreateGestureSettings(float arrowScale) = 0;
    // Makes the tool that draws this kind current; kinds without a tool
    // change nothing.
    virtual void ForceAnnotationToolForShape(Core::Capture::Annotations::AnnotationShapeKind kind) = 0;
    virtual void ForceToolForText() = 0;

    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;
    // On: the four-way move cursor; off: the host's usual cursor.
    virtual void SetMoveCursor(bool on) = 0;
    // Runs callback once at the next render frame.
    virtual void PostRenderFrame(std::function<void()> callback) = 0;
    // TryGetAnnotationPoint without the bounds test.
    virtual Core::Capture::Annotations::FloatPoint ToContentPoint(QPointF hostPoint) const = 0;
    // Edited and nudged shapes are kept inside; none: unbounded.
    virtual std::optional<QRect> SpotlightContentBounds() const = 0;
    // The area the pills are placed in, DIPs.
    virtual QRectF PillClampBounds() const = 0;
    // An eraser footprint in content pixels onto the text canvas.
    virtual QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const = 0;
    // One "INFO" line of the editing classes in the application log, under
    // the host's own prefix.
    virtual void WriteAnnotationLog(const QString& text) = 0;
};

} // namespace Ostrane::Services
