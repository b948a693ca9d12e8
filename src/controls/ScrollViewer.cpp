#include "controls/ScrollViewer.h"

#include "controls/LayoutProperties.h"
#include "controls/StackLayout.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace Ostrane::Controls {

ScrollViewer::ScrollViewer(QWidget* parent, Qt::ScrollBarPolicy vertical, Qt::ScrollBarPolicy horizontal)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(vertical);
    setHorizontalScrollBarPolicy(horizontal);
    viewport()->setAutoFillBackground(false);
}

void ScrollViewer::SetContent(QWidget* content)
{
    auto* host = new QWidget(this);
    auto* layout = new StackLayout(Qt::Vertical, host);
    layout->addWidget(content);
    m_content = content;
    setWidget(host);
    // What lies behind the viewer shows through, as behind any panel.
    host->setAutoFillBackground(false);
    // A change of the content's size hint changes this viewer's.
    host->installEventFilter(this);
}

QSize ScrollViewer::sizeHint() const
{
    const QWidget* content = widget();
    if (!content || content->isHidden())
        return {0, 0};
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        const double max = LayoutProperties::Number(this, "MaxHeight", -1);
        if (max >= 0 && size.height() > max)
            size.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    return size;
}

QSize ScrollViewer::minimumSizeHint() const
{
    // Scrolling is what lets it be smaller than its content.
    return {0, 0};
}

bool ScrollViewer::hasHeightForWidth() const
{
    return widget() && widget()->hasHeightForWidth();
}

int ScrollViewer::heightForWidth(int width) const
{
    return widget() ? widget()->heightForWidth(width) : -1;
}

bool ScrollViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Ostrane::Controls
