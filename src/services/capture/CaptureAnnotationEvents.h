#pragma once

#include <functional>

namespace Ostrane::Services {

class CaptureInteractionState;
struct CaptureOverlayEvents;

// The overlay's tool, option and counter-pill events, hooked to the
// annotation tools of the running capture. interaction gives the capture's
// interaction state at the time of the event (none before wiring or after
// teardown, when the events do nothing).
namespace CaptureAnnotationEvents {

void Wire(CaptureOverlayEvents& events, std::function<CaptureInteractionState*()> interaction);

} // namespace CaptureAnnotationEvents

} // namespace Ostrane::Services
