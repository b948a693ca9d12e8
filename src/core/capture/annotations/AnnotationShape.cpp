#include "core/capture/annotations/AnnotationShape.h"

namespace Ostrane::Core::Capture::Annotations {

AnnotationShape::AnnotationShape(const QUuid& id)
    : m_id(id.isNull() ? QUuid::createUuid() : id)
{}

} // namespace Ostrane::Core::Capture::Annotations
