#pragma once

#include "platform/native/NativeHandle.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace Ostrane::Platform {

// Catches right presses over windows that let the mouse fall through them:
// a press on one of the published rectangles is kept from the windows below
// and reported once its button is up again; any other press goes on as if
// nothing had looked at it. The hook judges on a thread of its own from the
// last published list, never waiting for the UI thread, so a busy UI cannot
// hold up the desktop's right clicks. Destroying it removes it.
class ClickThroughMouseHook
{
public:
    struct Target
    {
        NativeHandle Window = 0;
        // Physical pixels of the screen.
        QRect Bounds;
    };
    using Targets = std::vector<Target>;
    // Called on the hook's thread with the window hit first in list order
    // and the press point; must return at once.
    using HitHandler = std::function<void(NativeHandle window, QPoint point)>;

    virtual ~ClickThroughMouseHook() = default;

    // The windowing system's hook, not yet installed.
    static std::unique_ptr<ClickThroughMouseHook> Create(HitHandler onHit);

    // Starts catching. False with the windowing system's error code when the
    // press cannot be caught (another client holds it).
    virtual bool Install(quint32& errorCode) = 0;
    // Replaces the list as a whole; any thread.
    virtual void Publish(std::shared_ptr<const Targets> targets) = 0;
};

} // namespace Ostrane::Platform
