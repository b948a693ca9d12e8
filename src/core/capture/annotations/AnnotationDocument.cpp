#include "core/capture/annotations/AnnotationDocument.h"

#include "core/capture/annotations/CounterShape.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Ostrane::Core::Capture::Annotations {

AnnotationDocument::Subscription AnnotationDocument::AddChanged(ChangedHandler handler)
{
    const std::lock_guard lock(m_subscribersMutex);
    auto next = std::make_shared<SubscriberList>(*m_subscribers);
    const Subscription id = m_nextSubscription++;
    next->push_back({id, std::move(handler)});
    m_subscribers = std::move(next);
    return id;
}

void AnnotationDocument::RemoveChanged(Subscription subscription)
{
    const std::lock_guard lock(m_subscribersMutex);
    auto next = std::make_shared<SubscriberList>(*m_subscribers);
    std::erase_if(*next, [subscription](const Subscriber& s) { return s.Id == subscription; });
    m_subscribers = std::move(next);
}

void AnnotationDocument::RaiseChanged()
{
    ++m_version;
    std::shared_ptr<const SubscriberList> subscribers;
    {
        const std::lock_guard lock(m_subscribersMutex);
        subscribers = m_subscribers;
    }
    for (const Subscriber& subscriber : *subscribers) {
        if (subscriber.Handler)
            subscriber.Handler();
    }
}

qsizetype AnnotationDocument::IndexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_shapes.size(); ++i) {
        if (m_shapes[i]->Id() == id)
            return i;
    }
    return -1;
}

void AnnotationDocument::AddShape(const AnnotationShapePtr& shape)
{
    if (!shape)
        throw std::invalid_argument("shape");
    m_shapes.append(shape->Clone());
    RaiseChanged();
}

bool AnnotationDocument::ReplaceShape(const AnnotationShapePtr& shape)
{
    if (!shape)
        throw std::invalid_argument("shape");
    const qsizetype index = IndexOf(shape->Id());
    if (index < 0)
        return false;
    m_shapes[index] = shape->Clone();
    RaiseChanged();
    return true;
}

bool AnnotationDocument::RemoveShape(const QUuid& id)
{
    const qsizetype index = IndexOf(id);
    if (index < 0)
        return false;
    m_shapes.removeAt(index);
    RaiseChanged();
    return true;
}

int AnnotationDocument::RemoveWhere(const ShapePredicate& predicate)
{
    if (!predicate)
        throw std::invalid_argument("predicate");
    const qsizetype removed = m_shapes.removeIf([&](const AnnotationShapePtr& shape) { return predicate(*shape); });
    if (removed > 0)
        RaiseChanged();
    return static_cast<int>(removed);
}

void AnnotationDocument::Clear()
{
    if (m_shapes.isEmpty())
        return;
    m_shapes.clear();
    RaiseChanged();
}

void AnnotationDocument::ReplaceAll(const QList<AnnotationShapePtr>& shapes)
{
    QList<AnnotationShapePtr> clones;
    clones.reserve(shapes.size());
    for (const AnnotationShapePtr& shape : shapes) {
        if (shape)
            clones.append(shape->Clone());
    }
    m_shapes = std::move(clones);
    RaiseChanged();
}

QList<AnnotationShapePtr> AnnotationDocument::CreateSnapshot() const
{
    QList<AnnotationShapePtr> snapshot;
    snapshot.reserve(m_shapes.size());
    for (const AnnotationShapePtr& shape : m_shapes)
        snapshot.append(shape->Clone());
    return snapshot;
}

int AnnotationDocument::NextCounterNumber(int startValue) const
{
    std::int64_t next = std::max(1, startValue);
    for (const AnnotationShapePtr& shape : m_shapes) {
        if (shape->Kind() == AnnotationShapeKind::Counter)
            next = std::max<std::int64_t>(next, static_cast<const CounterShape&>(*shape).Number() + std::int64_t{1});
    }
    return static_cast<int>(std::min<std::int64_t>(next, std::numeric_limits<int>::max()));
}

int AnnotationDocument::RenumberCountersAfterDeletion(int deletedNumber)
{
    int changed = 0;
    for (AnnotationShapePtr& shape : m_shapes) {
        if (shape->Kind() != AnnotationShapeKind::Counter)
            continue;
        const auto& counter = static_cast<const CounterShape&>(*shape);
        if (counter.Number() > deletedNumber) {
            shape = counter.WithNumber(counter.Number() - 1);
            ++changed;
        }
    }
    if (changed > 0)
        RaiseChanged();
    return changed;
}

int AnnotationDocument::ApplyCounterSerialKind(CounterSerialKind serial)
{
    int changed = 0;
    for (AnnotationShapePtr& shape : m_shapes) {
        if (shape->Kind() != AnnotationShapeKind::Counter)
            continue;
        const auto& counter = static_cast<const CounterShape&>(*shape);
        if (counter.Serial() != serial) {
            shape = counter.WithSerial(serial);
            ++changed;
        }
    }
    if (changed > 0)
        RaiseChanged();
    return changed;
}

} // namespace Ostrane::Core::Capture::Annotations
