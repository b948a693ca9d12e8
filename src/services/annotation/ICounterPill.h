#pragma once

#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QObject;

namespace Ostrane::Services {

// The pill shown over a selected counter, as the editing classes see it; the
// pill widget implements it. UI thread.
class ICounterPill
{
public:
    virtual ~ICounterPill() = default;

    // Shows a counter; raises nothing.
    virtual void SetState(const QString& label, const QString& note, int capsuleCorner, bool isCapsule, bool hasTail,
                          bool tailShown) = 0;
    virtual QRectF PillBounds() const = 0;
    virtual bool IsEditingNote() const = 0;
    virtual bool IsFineAdjusting() const = 0;
    virtual void CollapseFine() = 0;
    // Commits a note being edited; false when none was.
    virtual bool TryCommitNoteFromCanvasPress() = 0;

    virtual bool IsPillVisible() const = 0;
    virtual void HidePill() = 0;
    virtual QSizeF ShowAndMeasure() = 0;
    virtual void PlaceAt(QPointF topLeft) = 0;

    // The pill's events, each until context is destroyed.
    virtual QMetaObject::Connection OnNumberStepped(QObject* context, std::function<void(int)> handler) = 0;
    virtual QMetaObject::Connection OnNoteCommitted(QObject* context, std::function<void(const QString&)> handler) = 0;
    virtual QMetaObject::Connection OnDeleteRequested(QObject* context, std::function<void()> handler) = 0;
    virtual QMetaObject::Connection OnCapsuleCornerChanged(QObject* context, std::function<void(int)> handler) = 0;
    virtual QMetaObject::Connection OnTailToggled(QObject* context, std::function<void()> handler) = 0;
};

} // namespace Ostrane::Services
