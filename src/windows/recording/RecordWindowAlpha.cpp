#include "windows/recording/RecordWindowAlpha.h"

#include "platform/windows/WindowHelper.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace Ostrane::Windows {

bool RecordWindowAlpha::RequestWhereComposited(QWidget& window)
{
    const bool alpha = Platform::WindowHelper::HasCompositor();
    window.setAttribute(Qt::WA_TranslucentBackground, alpha);
    // Either way nothing but the parts paints: the black comes from the
    // window's own paint.
    window.setAttribute(Qt::WA_NoSystemBackground);
    return alpha;
}

bool RecordWindowAlpha::IsShownWithAlpha(const QWidget& window)
{
    return window.testAttribute(Qt::WA_TranslucentBackground) && Platform::WindowHelper::HasCompositor();
}

void RecordWindowAlpha::PaintBackdrop(QWidget& window, const QPaintEvent& event)
{
    if (window.testAttribute(Qt::WA_TranslucentBackground))
        return;
    // Only inside the window's cut, the part that shows: a first paint
    // touches each page of a new backing store it writes, and the rows
    // around a cut card are never written.
    QRegion shown = event.region();
    if (const QRegion cut = window.mask(); !cut.isEmpty())
        shown &= cut;
    QPainter painter(&window);
    for (const QRect& rect : shown)
        painter.fillRect(rect, Qt::black);
}

} // namespace Ostrane::Windows
