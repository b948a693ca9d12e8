#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/FloatRect.h"

#include <QUuid>

#include <memory>

namespace Ostrane::Core::Capture::Annotations {

class AnnotationShape;
using AnnotationShapePtr = std::shared_ptr<const AnnotationShape>;

// An immutable annotation value. Every edit builds a new shape with the same
// Id, so versions of one shape are found by Id and shared freely between the
// document, undo snapshots, previews and caches.
class AnnotationShape : public std::enable_shared_from_this<AnnotationShape>
{
public:
    virtual ~AnnotationShape() = default;
    AnnotationShape& operator=(const AnnotationShape&) = delete;

    const QUuid& Id() const { return m_id; }

    virtual AnnotationShapeKind Kind() const = 0;
    // Contains everything the shape draws: hit-test prefilter, erasure
    // restriction and redraw area.
    virtual FloatRect Bounds() const = 0;
    virtual AnnotationShapePtr Clone() const = 0;

protected:
    // The null id gives a new random one.
    explicit AnnotationShape(const QUuid& id);
    AnnotationShape(const AnnotationShape&) = default;

    // This shape as a shared pointer of its own type; a copy when the shape
    // is not owned by a shared pointer.
    template<typename Shape> std::shared_ptr<const Shape> Self() const
    {
        if (auto self = weak_from_this().lock())
            return std::static_pointer_cast<const Shape>(self);
        return std::make_shared<const Shape>(static_cast<const Shape&>(*this));
    }

private:
    QUuid m_id;
};

} // namespace Ostrane::Core::Capture::Annotations
