#include "core/capture/annotations/AnnotationHistory.h"

#include <stdexcept>

namespace Ostrane::Core::Capture::Annotations {

AnnotationHistory::AnnotationHistory(AnnotationDocument* document, int capacity)
    : m_document(document)
    , m_capacity(capacity < 2 ? 1 : capacity)
{
    if (!document)
        throw std::invalid_argument("document");
}

} // namespace Ostrane::Core::Capture::Annotations
