#pragma once

#include "core/capture/annotations/AnnotationEditTarget.h"
#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QRect>
#include <QUuid>

#include <functional>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

// One edit of an existing shape: a press grabs its body (or, on the selected
// shape, one of its handles), each drag step previews the changed shape, and
// the commit writes it back. Knows its owner only through the delegates.
// Content points throughout. UI thread.
class AnnotationShapeEditor
{
public:
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatPoint = Core::Capture::Annotations::FloatPoint;
    using Resolve = std::function<ShapePtr(const QUuid&)>;
    using SetPreview = std::function<void(const ShapePtr&)>;
    using ReplaceShape = std::function<void(const ShapePtr&)>;
    using BeginSession = std::function<void()>;
    using SpotlightBounds = std::function<std::optional<QRect>()>;
    using TextProbe = std::function<bool(FloatPoint)>;
    using BeginEdit = std::function<void(const ShapePtr&, Core::Capture::Annotations::AnnotationEditKind)>;

    // A drag must leave the press this far along an axis before the edit
    // opens its history session.
    static constexpr float SessionThreshold = 2.0f;

    // What a press may grab.
    struct Press
    {
        FloatPoint Point;
        std::optional<QUuid> SelectedId;
        // Any kind of shape, not only the current tool's.
        bool SelectAny = false;
        // Asked whether a text layer takes the press; may be empty.
        TextProbe Text;
        // Told what was grabbed; may be empty.
        BeginEdit Begin;
        float Tolerance = 1;
        std::optional<Core::Capture::Annotations::AnnotationShapeKind> ToolKind;
        bool TextTool = false;
    };

    // resolve: the document's current shape of an id, or null; setPreview:
    // shows the edited shape (null clears); replaceShape: writes the result;
    // beginSession: runs once per edit before its first change;
    // spotlightBounds: where edited shapes are kept. Throws
    // std::invalid_argument naming the first one missing.
    AnnotationShapeEditor(Resolve resolve, SetPreview setPreview, ReplaceShape replaceShape, BeginSession beginSession,
                          SpotlightBounds spotlightBounds);

    // True when a shape edit (or a text layer) took the press. A press while
    // editing starts over and drops the unwritten result.
    bool TryBeginPress(const Core::Capture::Annotations::AnnotationDocument* document, const Press& press);
    // One drag step; every step starts from the shape as it was at the press.
    void Apply(FloatPoint point);
    // True when a changed shape was written; a press without a drag writes
    // nothing.
    bool Commit();
    void Clear();

    // The shape as it was at the press; set exactly while an edit runs.
    const ShapePtr& EditingShape() const { return m_editing; }
    // The latest result, not yet written.
    const ShapePtr& PendingShape() const { return m_pending; }
    const Core::Capture::Annotations::AnnotationEditTarget& EditTarget() const { return m_target; }

private:
    ShapePtr FindShape(const Core::Capture::Annotations::AnnotationDocument* document, const Press& press,
                       bool& takenByText) const;
    void Start(const ShapePtr& shape, const Core::Capture::Annotations::AnnotationEditTarget& target,
               const Press& press);

    Resolve m_resolve;
    SetPreview m_setPreview;
    ReplaceShape m_replaceShape;
    BeginSession m_beginSession;
    SpotlightBounds m_spotlightBounds;

    ShapePtr m_editing;
    ShapePtr m_pending;
    FloatPoint m_pressPoint;
    Core::Capture::Annotations::AnnotationEditTarget m_target;
    bool m_sessionBegun = false;
};

} // namespace Ostrane::Services
