#include "core/capture/annotations/ErasureShape.h"

namespace Ostrane::Core::Capture::Annotations {

namespace {

QList<QUuid> WithoutDuplicates(const QList<QUuid>& ids)
{
    QList<QUuid> unique;
    unique.reserve(ids.size());
    for (const QUuid& id : ids) {
        if (!unique.contains(id))
            unique.append(id);
    }
    return unique;
}

FloatRect MarksBounds(const QList<ErasureMark>& marks)
{
    if (marks.isEmpty())
        return {};
    FloatRect bounds = marks.front().Bounds;
    for (const ErasureMark& mark : marks)
        bounds = bounds.United(mark.Bounds);
    return bounds;
}

} // namespace

ErasureShape::ErasureShape(const QList<QUuid>& targetShapeIds, const QList<QUuid>& targetTextIds,
                           QList<ErasureMark> marks, const QUuid& id)
    : AnnotationShape(id)
    , m_targetShapeIds(WithoutDuplicates(targetShapeIds))
    , m_targetTextIds(WithoutDuplicates(targetTextIds))
    , m_marks(std::move(marks))
    , m_bounds(MarksBounds(m_marks))
{}

AnnotationShapePtr ErasureShape::Clone() const
{
    return std::make_shared<const ErasureShape>(*this);
}

std::shared_ptr<const ErasureShape> ErasureShape::WithoutTargets(const QUuid& shapeId, const QUuid& textId) const
{
    const QList<QUuid> shapes = Without(m_targetShapeIds, shapeId);
    const QList<QUuid> texts = Without(m_targetTextIds, textId);
    if (shapes.size() == m_targetShapeIds.size() && texts.size() == m_targetTextIds.size())
        return nullptr;
    return std::make_shared<const ErasureShape>(shapes, texts, m_marks, Id());
}

QList<QUuid> ErasureShape::Without(const QList<QUuid>& ids, const QUuid& id)
{
    if (id.isNull() || !ids.contains(id))
        return ids;
    QList<QUuid> rest = ids;
    rest.removeAll(id);
    return rest;
}

} // namespace Ostrane::Core::Capture::Annotations
