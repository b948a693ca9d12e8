#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/ErasureMark.h"

#include <QList>

namespace Ostrane::Core::Capture::Annotations {

// An eraser stroke: hides the parts of its target shapes and text layers
// under its marks without changing pixels. Shapes added later are untouched.
class ErasureShape final : public AnnotationShape
{
public:
    ErasureShape(const QList<QUuid>& targetShapeIds, const QList<QUuid>& targetTextIds, QList<ErasureMark> marks,
                 const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Erasure; }
    FloatRect Bounds() const override { return m_bounds; }
    AnnotationShapePtr Clone() const override;

    const QList<QUuid>& TargetShapeIds() const { return m_targetShapeIds; }
    const QList<QUuid>& TargetTextIds() const { return m_targetTextIds; }
    const QList<ErasureMark>& Marks() const { return m_marks; }

    // None when neither list held the id; else the eraser without it,
    // possibly without any target left.
    std::shared_ptr<const ErasureShape> WithoutTargets(const QUuid& shapeId, const QUuid& textId) const;

    // The same list when id is null or absent, else one without every occurrence.
    static QList<QUuid> Without(const QList<QUuid>& ids, const QUuid& id);

private:
    QList<QUuid> m_targetShapeIds;
    QList<QUuid> m_targetTextIds;
    QList<ErasureMark> m_marks;
    FloatRect m_bounds;
};

} // namespace Ostrane::Core::Capture::Annotations
