#pragma once

#include "core/capture/annotations/AnnotationShape.h"

#include <QList>

namespace Ostrane::Core::Capture::Annotations {

class AnnotationDocument;

// The undo container created beside a capture's document. It does not own
// the document.
class AnnotationHistory
{
public:
    // Throws std::invalid_argument without a document; capacities below 2 give 1.
    AnnotationHistory(AnnotationDocument* document, int capacity);

    AnnotationDocument* Document() const { return m_document; }
    int Capacity() const { return m_capacity; }

private:
    AnnotationDocument* m_document;
    int m_capacity;
    QList<QList<AnnotationShapePtr>> m_undo;
    QList<QList<AnnotationShapePtr>> m_redo;
};

} // namespace Ostrane::Core::Capture::Annotations
