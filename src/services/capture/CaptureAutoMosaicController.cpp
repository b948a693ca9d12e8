#include "services/capture/CaptureAutoMosaicController.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "base/util/ExceptionText.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationHitTest.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/ocr/OcrTextRegionDetector.h"
#include "core/capture/selection/SelectionState.h"
#include "services/capture/CaptureAnnotationController.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureSession.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QUnhandledException>

#include <algorithm>
#include <exception>

namespace Ostrane::Services {

using Core::AppLogger;
namespace Annotations = Core::Capture::Annotations;

namespace {

QCoro::Task<void> Sleep(std::chrono::milliseconds span)
{
    co_await QCoro::sleepFor(span);
}

} // namespace

CaptureAutoMosaicController::CaptureAutoMosaicController(CaptureInteractionState& interaction,
                                                         CaptureAnnotationController& tools,
                                                         Core::Capture::SelectionState& selection,
                                                         const Core::Capture::CapturedFrame* frame,
                                                         std::shared_ptr<Core::Capture::OcrTextRegionDetector> detector)
    : m_interaction(interaction)
    , m_tools(tools)
    , m_selection(selection)
    , m_frame(frame)
    , m_detector(detector ? std::move(detector)
                          : Core::Capture::OcrTextRegionDetector::Create(&CaptureSession::GetSharedOcrService))
    , m_delay(Sleep)
{}

CaptureAutoMosaicController::~CaptureAutoMosaicController() = default;

CaptureAutoMosaicController::FloatRect CaptureAutoMosaicController::ExpandAutoMosaicRect(const FloatRect& rect,
                                                                                         const FloatRect& bounds)
{
    const float px = std::clamp(0.12f * rect.Width, 4.0f, 10.0f);
    const float py = std::clamp(0.22f * rect.Height, 4.0f, 8.0f);
    const float left = std::max(bounds.Left(), rect.Left() - px);
    const float top = std::max(bounds.Top(), rect.Top() - py);
    const float right = std::min(bounds.Right(), rect.Right() + px);
    const float bottom = std::min(bounds.Bottom(), rect.Bottom() + py);
    return {left, top, right - left, bottom - top};
}

QCoro::Task<void> CaptureAutoMosaicController::RunAutoMosaicRecognition()
{
    CaptureAnnotationSurface& surface = m_tools.Surface();
    if (!m_interaction.IsSelectionCommitted() || !m_frame || m_frame->IsDisposed() || m_frame->FullScreen().isNull()) {
        m_tools.Window().SetAutoMosaicBusy(false);
        co_return;
    }
    m_tools.Window().SetAutoMosaicBusy(true);
    ClearCandidates();
    const QRect frameRect = m_frame->VirtualRect();
    // The boxes come back in pixels of what was copied: its own origin maps
    // them back, whatever the selection does meanwhile or however far it
    // reached past the frame.
    const QRect copied = m_selection.Region().intersected(frameRect);
    if (copied.width() < 1 || copied.height() < 1) {
        m_tools.Window().SetAutoMosaicBusy(false);
        co_return;
    }
    const std::weak_ptr<int> alive = m_life;
    const double start = m_tools.Now();
    const QImage region =
        m_frame->FullScreen().copy(copied.translated(-frameRect.topLeft())).convertToFormat(QImage::Format_ARGB32);
    QList<QRectF> lines;
    std::exception_ptr failure;
    try {
        QFuture<QList<QRectF>> work = m_detector->DetectTextRegionsAsync(region, 1.0);
        lines = co_await work;
    } catch (const QUnhandledException& wrapped) {
        failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;
    if (failure) {
        AppLogger::Warn(QStringLiteral("CaptureSession.AutoMosaic: OCR 失败：") + Core::ExceptionText(failure));
        m_tools.Window().SetAutoMosaicBusy(false);
        co_return;
    }
    const double elapsed = m_tools.Now() - start;
    if (elapsed < static_cast<double>(MinBusy.count())) {
        co_await m_delay(
            std::chrono::milliseconds(static_cast<qint64>(static_cast<double>(MinBusy.count()) - elapsed)));
        if (alive.expired())
            co_return;
    }
    const FloatRect bounds(static_cast<float>(copied.x()), static_cast<float>(copied.y()),
                           static_cast<float>(copied.width()), static_cast<float>(copied.height()));
    for (const QRectF& line : lines) {
        const FloatRect screen(static_cast<float>(copied.x() + line.x()), static_cast<float>(copied.y() + line.y()),
                               static_cast<float>(line.width()), static_cast<float>(line.height()));
        const FloatRect box = ExpandAutoMosaicRect(screen, bounds);
        if (box.Width >= 2 && box.Height >= 2)
            AutoMosaicCandidates.append(box);
    }
    surface.SetAutoMosaicHighlights(AutoMosaicCandidates);
    surface.Redraw();
    AppLogger::Debug(QStringLiteral("CaptureSession.AutoMosaic: OCR 完成，count=") +
                     QString::number(AutoMosaicCandidates.size()));
    m_tools.Window().SetAutoMosaicBusy(false);
}

void CaptureAutoMosaicController::ClearCandidates()
{
    AutoMosaicCandidates.clear();
    m_tools.Surface().SetAutoMosaicHighlights({});
    m_tools.Surface().SetHoveredAutoMosaicHighlight(std::nullopt);
    m_tools.Surface().Redraw();
}

bool CaptureAutoMosaicController::TryTakeBox(FloatPoint point)
{
    const auto hit =
        std::find_if(AutoMosaicCandidates.begin(), AutoMosaicCandidates.end(),
                     [point](const FloatRect& box) { return Annotations::AnnotationHitTest::Contains(box, point); });
    if (hit == AutoMosaicCandidates.end())
        return false;
    const FloatRect box = *hit;
    AutoMosaicCandidates.erase(hit);
    CaptureAnnotationSurface& surface = m_tools.Surface();
    surface.SetAutoMosaicHighlights(AutoMosaicCandidates);
    surface.SetHoveredAutoMosaicHighlight(std::nullopt);
    surface.Redraw();
    m_tools.Undo().CommitSnapshot();
    const CaptureToolOptions options = m_tools.Options();
    const auto blur = std::make_shared<Annotations::BlurShape>(box, options.Blur, options.SelectedBlurUiLevel());
    m_tools.Document().AddShape(blur);
    m_tools.SelectBlurShape(blur->Id());
    AppLogger::Debug(QStringLiteral("CaptureSession.AutoMosaic: 点击识别框创建效果，rect=") +
                     Core::RectLogText(box.ToQRectF()) + QStringLiteral(", mode=") +
                     Annotations::MemberName(options.Blur) + QStringLiteral(", uiLevel=") +
                     QString::number(blur->UiLevel()));
    return true;
}

void CaptureAutoMosaicController::UpdateHover(FloatPoint point)
{
    std::optional<FloatRect> hovered;
    for (const FloatRect& box : AutoMosaicCandidates)
        if (Annotations::AnnotationHitTest::Contains(box, point)) {
            hovered = box;
            break;
        }
    m_tools.Surface().SetHoveredAutoMosaicHighlight(hovered);
    m_tools.Surface().Redraw();
}

} // namespace Ostrane::Services
