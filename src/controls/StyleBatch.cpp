#include "controls/StyleBatch.h"

#include "themes/StyleElement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace Ostrane::Controls {
namespace {

struct Pending
{
    int Depth = 0;
    bool Delivering = false;
    // In the order they first asked: ancestors before what they hold.
    QList<QPointer<QWidget>> Controls;
    // A control's place in the list; a dead entry's address may be reused.
    QHash<const QWidget*, qsizetype> Places;
};

Pending& Batch()
{
    static Pending pending;
    return pending;
}

} // namespace

StyleBatch::StyleBatch()
{
    ++Batch().Depth;
}

StyleBatch::~StyleBatch()
{
    Pending& batch = Batch();
    if (--batch.Depth > 0)
        return;
    const QList<QPointer<QWidget>> controls = std::exchange(batch.Controls, {});
    batch.Places.clear();
    // The controls restyle on a style change, as when their ancestors' looks change.
    const bool delivering = std::exchange(batch.Delivering, true);
    // The ancestors they share are read once for all of them.
    const Themes::StyleAncestorMemo ancestors;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(control, &restyle);
    }
    batch.Delivering = delivering;
}

bool StyleBatch::Delivering()
{
    return Batch().Delivering;
}

bool StyleBatch::Defer(QWidget* control)
{
    Pending& batch = Batch();
    if (batch.Depth == 0)
        return false;
    const auto place = batch.Places.constFind(control);
    if (place != batch.Places.cend() && batch.Controls.at(*place) == control)
        return true;
    batch.Places.insert(control, batch.Controls.size());
    batch.Controls.append(control);
    return true;
}

} // namespace Ostrane::Controls
