#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QRectF>
#include <QRgb>
#include <QString>

class QWidget;

namespace Ostrane::Services {

// What the text annotation controller needs of its host: the capture
// overlay implements it itself, the edit session on behalf of its window.
// UI thread.
class ITextAnnotationHost
{
public:
    virtual ~ITextAnnotationHost() = default;

    // The colour the toolbar shows for the current tool.
    virtual QRgb SharedAnnotationColor() const = 0;
    virtual void SetSharedAnnotationColor(QRgb color) = 0;
    // A named control of the text tool panel, null when there is none of
    // that name. Throws std::invalid_argument when the host has no panel to
    // look in, std::runtime_error when the panel cannot be searched.
    virtual QWidget* FindTextPanelControl(const QString& name) = 0;
    // Called before the controller changes a layer, so the host can record
    // the state before it.
    virtual void RequestTextSnapshot() = 0;
    // An eraser footprint in content pixels onto the text canvas.
    virtual QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const = 0;
    // Where text layers may lie, DIPs of the text canvas.
    virtual QRectF GetTextValidRect() const = 0;
    virtual QWidget* TextCanvas() = 0;
    // Whether the host's current tool is the text tool.
    virtual bool IsTextToolCurrent() const { return false; }
    // The colour target or the text colour changed: refresh the colour preview.
    virtual void RefreshTextColorPreview() {}
};

} // namespace Ostrane::Services
