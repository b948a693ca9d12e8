#pragma once

#include "core/capture/annotations/AnnotationShape.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Ostrane::Core::Capture::Annotations {

// The shapes of one annotated image in drawing order (index 0 at the
// bottom). The document owns its shapes: what enters is cloned, snapshots are
// clones. Used on the UI thread; only subscribing is safe from any thread.
class AnnotationDocument
{
public:
    using ChangedHandler = std::function<void()>;
    using Subscription = std::uint64_t;
    using ShapePredicate = std::function<bool(const AnnotationShape&)>;

    AnnotationDocument() = default;
    AnnotationDocument(const AnnotationDocument&) = delete;
    AnnotationDocument& operator=(const AnnotationDocument&) = delete;

    const QList<AnnotationShapePtr>& Shapes() const { return m_shapes; }
    // Incremented right before every Changed.
    std::int64_t Version() const { return m_version; }

    // Handlers run in subscription order on the thread that changed the document.
    Subscription AddChanged(ChangedHandler handler);
    void RemoveChanged(Subscription subscription);

    // Throw std::invalid_argument without a shape (or predicate); the
    // document is then unchanged.
    void AddShape(const AnnotationShapePtr& shape);
    bool ReplaceShape(const AnnotationShapePtr& shape);
    bool RemoveShape(const QUuid& id);
    int RemoveWhere(const ShapePredicate& predicate);
    void Clear();
    // Always raises Changed, even when the list was and stays empty.
    void ReplaceAll(const QList<AnnotationShapePtr>& shapes);
    QList<AnnotationShapePtr> CreateSnapshot() const;

    // The first counter gets the start value (at least 1), later ones
    // continue after the highest number present.
    int NextCounterNumber(int startValue) const;
    int RenumberCountersAfterDeletion(int deletedNumber);
    int ApplyCounterSerialKind(CounterSerialKind serial);

private:
    struct Subscriber
    {
        Subscription Id;
        ChangedHandler Handler;
    };
    using SubscriberList = std::vector<Subscriber>;

    qsizetype IndexOf(const QUuid& id) const;
    void RaiseChanged();

    QList<AnnotationShapePtr> m_shapes;
    std::int64_t m_version = 0;

    // Replaced as a whole, never changed in place, so a raise can walk its
    // copy while another thread subscribes.
    mutable std::mutex m_subscribersMutex;
    std::shared_ptr<const SubscriberList> m_subscribers = std::make_shared<const SubscriberList>();
    Subscription m_nextSubscription = 1;
};

} // namespace Ostrane::Core::Capture::Annotations
