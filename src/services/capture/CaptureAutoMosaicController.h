#pragma once

#include "core/capture/annotations/FloatPoint.h"
#include "core/capture/annotations/FloatRect.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace Ostrane::Core::Capture {
class CapturedFrame;
class OcrTextRegionDetector;
class SelectionState;
} // namespace Ostrane::Core::Capture

namespace Ostrane::Services {

class CaptureAnnotationController;
class CaptureInteractionState;

// Automatic mosaic: the lines of text inside the selection are found on the
// pool and offered as boxes; a click on a box with the mosaic tool turns it
// into one blur shape. The scan shows for at least MinBusy, so a quick answer
// does not flash. UI thread, except the detector's own work.
class CaptureAutoMosaicController
{
public:
    using FloatRect = Core::Capture::Annotations::FloatRect;
    using FloatPoint = Core::Capture::Annotations::FloatPoint;
    // Waits the given time; injectable so tests need not sleep.
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds MinBusy{1200};

    CaptureAutoMosaicController(CaptureInteractionState& interaction, CaptureAnnotationController& tools,
                                Core::Capture::SelectionState& selection, const Core::Capture::CapturedFrame* frame,
                                std::shared_ptr<Core::Capture::OcrTextRegionDetector> detector);
    ~CaptureAutoMosaicController();

    CaptureAutoMosaicController(const CaptureAutoMosaicController&) = delete;
    CaptureAutoMosaicController& operator=(const CaptureAutoMosaicController&) = delete;

    // Fire and forget: failures end as a warning with no boxes.
    QCoro::Task<void> RunAutoMosaicRecognition();
    // The manual mode: the boxes go away.
    void ClearCandidates();
    // A press with the mosaic tool: true when it hit a box and made its shape.
    bool TryTakeBox(FloatPoint point);
    void UpdateHover(FloatPoint point);

    // A found line widened by its padding table, never beyond bounds.
    static FloatRect ExpandAutoMosaicRect(const FloatRect& rect, const FloatRect& bounds);

    void SetDelay(Delay delay) { m_delay = std::move(delay); }

    // The boxes not used yet, in screen pixels, in the detector's order.
    QList<FloatRect> AutoMosaicCandidates;

private:
    CaptureInteractionState& m_interaction;
    CaptureAnnotationController& m_tools;
    Core::Capture::SelectionState& m_selection;
    const Core::Capture::CapturedFrame* m_frame;
    std::shared_ptr<Core::Capture::OcrTextRegionDetector> m_detector;
    Delay m_delay;
    // A recognition still awaited when the capture ends finds this gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace Ostrane::Services
