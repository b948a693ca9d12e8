#include "windows/recording/RecordWindowAlpha.h"

#include "platform/windows/WindowHelper.h"

#include <QPaintEvent>
#include <QPainter>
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
    QPainter painter(&window);
    painter.fillRect(event.rect(), Qt::black);
}

} // namespace Ostrane::Windows
