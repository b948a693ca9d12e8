#include "services/annotation/AnnotationShapeEditor.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/AnnotationHitTest.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <cmath>
#include <stdexcept>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;

namespace {

AnnotationShapePtr FindById(const AnnotationDocument* document, const QUuid& id)
{
    for (const AnnotationShapePtr& shape : document->Shapes()) {
        if (shape->Id() == id)
            return shape;
    }
    return nullptr;
}

} // namespace

AnnotationShapeEditor::AnnotationShapeEditor(Resolve resolve, SetPreview setPreview, ReplaceShape replaceShape,
                                             BeginSession beginSession, SpotlightBounds spotlightBounds)
    : m_resolve(std::move(resolve))
    , m_setPreview(std::move(setPreview))
    , m_replaceShape(std::move(replaceShape))
    , m_beginSession(std::move(beginSession))
    , m_spotlightBounds(std::move(spotlightBounds))
{
    if (!m_resolve)
        throw std::invalid_argument("resolve");
    if (!m_setPreview)
        throw std::invalid_argument("setPreview");
    if (!m_replaceShape)
        throw std::invalid_argument("replaceShape");
    if (!m_beginSession)
        throw std::invalid_argument("beginSession");
    if (!m_spotlightBounds)
        throw std::invalid_argument("spotlightBounds");
}

bool AnnotationShapeEditor::TryBeginPress(const AnnotationDocument* document, const Press& press)
{
    if (!document)
        return false;

    // A handle of the selected shape wins over every shape drawn above it.
    if (press.SelectedId) {
        if (const AnnotationShapePtr selected = FindById(document, *press.SelectedId)) {
            const AnnotationEditTarget target =
                AnnotationHitTest::HitTestEditTarget(*selected, press.Point, press.Tolerance, true);
            if (target.Kind > AnnotationEditKind::Move) {
                if (press.Begin)
                    press.Begin(selected, target.Kind);
                Start(selected, target, press);
                return true;
            }
        }
    }

    if (!press.SelectAny && !press.ToolKind && !press.TextTool)
        return false;
    bool takenByText = false;
    const AnnotationShapePtr found = FindShape(document, press, takenByText);
    if (takenByText)
        return true;
    if (!found)
        return false;
    if (press.Begin)
        press.Begin(found, AnnotationEditKind::Move);
    Start(found, {AnnotationEditKind::Move, Core::Capture::HandleDirection::None}, press);
    return true;
}

AnnotationShapePtr AnnotationShapeEditor::FindShape(const AnnotationDocument* document, const Press& press,
                                                    bool& takenByText) const
{
    const FloatPoint p = press.Point;
    const float t = press.Tolerance;
    if (press.SelectAny) {
        // Regions and counters first, then text layers, then the thin shapes.
        if (AnnotationShapePtr hit = AnnotationHitTest::FindSpotlightShapeAt(document, p))
            return hit;
        if (AnnotationShapePtr hit = AnnotationHitTest::FindBlurShapeAt(document, p))
            return hit;
        if (AnnotationShapePtr hit = AnnotationHitTest::FindCounterShapeAt(document, p, t))
            return hit;
        if (press.Text && press.Text(p)) {
            takenByText = true;
            return nullptr;
        }
        if (AnnotationShapePtr hit = AnnotationHitTest::FindArrowShapeAt(document, p, press.SelectedId, t))
            return hit;
        if (AnnotationShapePtr hit = AnnotationHitTest::FindRectangleShapeAt(document, p, t))
            return hit;
        return AnnotationHitTest::FindStrokeShapeAt(document, p, press.SelectedId, t);
    }
    if (press.TextTool) {
        takenByText = press.Text && press.Text(p);
        return nullptr;
    }
    switch (press.ToolKind.value_or(AnnotationShapeKind::Stroke)) {
    case AnnotationShapeKind::Arrow:
        return AnnotationHitTest::FindArrowShapeAt(document, p, press.SelectedId, t);
    case AnnotationShapeKind::Rectangle:
        return AnnotationHitTest::FindRectangleShapeAt(document, p, t);
    case AnnotationShapeKind::Blur:
        return AnnotationHitTest::FindBlurShapeAt(document, p);
    case AnnotationShapeKind::Spotlight:
        return AnnotationHitTest::FindSpotlightShapeAt(document, p);
    case AnnotationShapeKind::Counter:
        return AnnotationHitTest::FindCounterShapeAt(document, p, t);
    default:
        return nullptr; // strokes are reached only with select-any
    }
}

void AnnotationShapeEditor::Start(const AnnotationShapePtr& shape, const AnnotationEditTarget& target,
                                  const Press& press)
{
    m_editing = shape;
    m_target = target;
    m_pressPoint = press.Point;
    m_pending = nullptr;
    m_sessionBegun = false;
}

void AnnotationShapeEditor::Apply(FloatPoint point)
{
    if (!m_editing)
        return;
    const AnnotationShapePtr current = m_resolve(m_editing->Id());
    if (!current)
        return;
    if (!m_sessionBegun && (std::abs(point.X - m_pressPoint.X) >= SessionThreshold ||
                            std::abs(point.Y - m_pressPoint.Y) >= SessionThreshold)) {
        m_sessionBegun = true;
        m_beginSession();
    }
    std::optional<FloatRect> bounds;
    if (const std::optional<QRect> rect = m_spotlightBounds())
        bounds = FloatRect(static_cast<float>(rect->x()), static_cast<float>(rect->y()),
                           static_cast<float>(rect->width()), static_cast<float>(rect->height()));
    if (AnnotationShapePtr result =
            AnnotationGeometry::EditShape(m_editing, current, m_target, m_pressPoint, point, bounds)) {
        m_pending = std::move(result);
        m_setPreview(m_pending);
    }
}

bool AnnotationShapeEditor::Commit()
{
    const AnnotationShapePtr pending = m_pending;
    Clear();
    if (!pending)
        return false;
    m_replaceShape(pending);
    return true;
}

void AnnotationShapeEditor::Clear()
{
    m_editing = nullptr;
    m_pending = nullptr;
    m_target = {};
    m_setPreview(nullptr);
}

} // namespace Ostrane::Services
