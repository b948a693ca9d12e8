#include "controls/ContentControl.h"

#include <QChildEvent>
#include <QVBoxLayout>

namespace Ostrane::Controls {

ContentControl::ContentControl(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void ContentControl::SetContent(QWidget* content)
{
    if (content == m_content)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (!content)
        return;
    const bool hidden = content->isHidden();
    content->setParent(this);
    m_layout->addWidget(content);
    // Reparenting hides a widget; it keeps what it was.
    content->setVisible(!hidden);
}

bool ContentControl::event(QEvent* event)
{
    if (event->type() == QEvent::ChildRemoved && static_cast<QChildEvent*>(event)->child() == m_content)
        m_content = nullptr;
    return QWidget::event(event);
}

} // namespace Ostrane::Controls
